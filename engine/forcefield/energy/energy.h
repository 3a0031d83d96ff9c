// The energy of the current internal-coordinate object: the term numbers
// of the shell's term table, the evaluation with Cartesian gradients and
// their conversion into derivatives of the free variables (fugd), the
// entries that rebuild coordinates and lists first (opfu, opfuli) or
// minimise (fumi), and the term routines the evaluation calls outside its
// pair pass.
//
// Energies in kcal/mol, lengths in Angstrom, angles in radians. Every
// routine works on sh->cuob over the rigid bodies vkge built (sh->rbli)
// and the lists mksfli built (engine/forcefield/energy/pairlists.h).
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_ENERGY_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_ENERGY_H

#include <cstdint>

struct S_VK;
struct S_NWTOTY;

// Rows of the term table (sh->terms), in table order.
enum E_TERM {
  TM_VW, TM_14, TM_HB, TM_EL, TM_TO, TM_AF, TM_BB, TM_BS, TM_CN, TM_SS, TM_TZ, TM_RS, TM_XR,
  TM_GH, TM_GC, TM_GB, TM_GE, TM_GS, TM_GP, TM_DC, TM_MF, TM_NM, TM_EN, TM_SF, TM_TS, TM_DP,
  TM_FUNC, TM_ENER, TM_PNLT
};

// ---- evaluation (energy.cpp, pairterms.cpp) ----
// Evaluates every active term of the current object: writes each term's
// energy and the totals func, ener, pnlt into sh->terms, the atoms'
// Cartesian gradients into S_VK::grad, the bodies' sums and derivatives
// into S_RB, and the free variables' derivatives where sh->vafe points.
// Returns func. Coordinates and lists must be current; nothing is checked.
double fugd();
// Folds the bodies' sums onto their parents and turns them into the
// derivatives of each body's torsion, angle and bond (S_RB::place).
void convertg2Gf2F();

// ---- entries (energyentry.cpp) ----
// Rebuilds coordinates (redrawing while minimising with the display on)
// and evaluates: fugd's value.
double opfu();
// Rebuilds coordinates, builds the lists of the active terms for the two
// atom-selection slots and evaluates. 1, or 0 when the set-up failed (its
// error reported).
int opfuli(int slot1, int slot2);
// Minimises the current object with up to n energy calls, then evaluates
// the terms too expensive for every step (MIMEL and boundary-element
// electrostatics, surface Born radii, surface and entropy). Options: bit
// 24 the minimiser's progress marks, bit 50 an interrupted run raises the
// shell's interrupt flag. The total function value, or 0 after an error.
double fumi(int n, unsigned long long options);

// ---- covalent, torsion and variable-restraint terms (bondedterms.cpp, mmffbonded.cpp, varterms.cpp) ----
// Torsion, bond-stretching, angle-bending and phase-angle energies on the
// free variables of the bodies whose first atom is in mask; derivatives
// into S_RB::place. Adds to the four sums.
void optoblafbs(uint32_t mask, double* to, double* bs, double* bb, double* af);
// The same kinds in Cartesian form over the object's exbl, exap, exto and
// exop lists (out-of-plane energy into af); gradients into S_VK::grad.
void opMMFFbonded(double* bs, double* bb, double* to, double* af);
// Energy and derivative of a six-term Fourier torsion series at the
// effective torsion whose sine and cosine v holds.
void opeyto(const S_NWTOTY* type, const S_VK* v, double* e, double* g);
// Energy and derivative of torsion type `type` (< 800 cosine and wells,
// >= 800 tabulated) of v's torsion; may add to the derivative of the bond
// atom's torsion.
void opeyto_old(S_VK* v, int type, double* e, double* g);
// Variable restraints (rs) and the MMFF94 chirality restraint: the energy.
double opvars(uint32_t mask);
// Folds tied and dependent variables' derivatives onto their masters;
// the energy of tabulated masters (added to to).
double opdeva();

// ---- generalized Born and cell dipole (gbterms.cpp) ----
// The generalized-Born electrostatic energy over the electrostatic lists;
// gradients into S_VK::grad (the Born radii's through bornSlots).
double opelBorn(uint32_t mask);
// The energy of the dipole moment of the crystal cell held by the first
// cell group of the object's equal-variable list, 0 without one.
double opxrdp();

// ---- grid-map terms (gridenergy.cpp, mkGrTerms in gridenergy.h) ----
// The active grid-map terms (gh, gc, gb, ge, gs, gp) of the atoms of the
// source slot sh->slat1 in the current object: their sum, each term's
// energy into the table, gradients added to S_VK::grad; surface areas (and
// generalized-Born radii) from "m_ga" when sf (or ge under generalized
// Born) is active. perAtom != 0 relinks the maps by name first and stores
// per-atom weighted energies as B-factors.
double fugdGrid(int perAtom);

// ---- generalized-Born radii from dot surfaces (surfaceborn.cpp) ----
// Born radii of the atoms of slot1 from a dot surface of the atoms of
// slot1 and slot2 into S_AT::brad. 1, or 0 when no surface was made.
int mkSurfaceBorn(int slot1, int slot2);

#endif
