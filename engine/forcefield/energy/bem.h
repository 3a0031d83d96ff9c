// Boundary-element electrostatics: the dielectric boundary of the current
// object (surface elements merged into 1 A cells, one unknown per lumped
// surface atom or per element of an exact atom), its dense system matrix,
// the preconditioned biconjugate-gradient solver, the solvation and
// Coulomb energies, and the induced charges, Born radii and potentials
// derived from the boundary (bornradii.cpp).
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_BEM_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_BEM_H

#include <vector>

struct S_AT_;
struct S_VAGROB;

// One element position or normal.
struct S_FLVECT {
  float x, y, z;
};

// Fixed sizes of the boundary. The skin surface leaves at most
// BU_SURFACE_BLOCK elements per surface atom (its summary element last);
// the merged boundary keeps BU_ATOM_BLOCK per atom, at most BU_MAX_CELLS
// cells and the summary element.
enum { BU_SURFACE_BLOCK = 600, BU_ATOM_BLOCK = 100, BU_MAX_CELLS = 99 };
// 100 elements of 12 bytes per surface atom, twice, must stay addressable
// with 32-bit indices.
enum { BU_MAX_SURFACE_ATOMS = 1789568 };
// The Born radii leave the inverse in the matrix; what solves the system
// refuses it.
#define BU_INVERTED " the boundary's matrix is inverted (Born radii): build the boundary again"
// Surface atoms carry this bit of their selection mask.
enum { BU_SURFACE_BIT = 30 };

// The van der Waals radius of the atom's van der Waals type (A); 1.7 when
// the atom has no defined type.
double atomVdwRadius(const S_AT_* atom);

// The skin surface of the atoms of slot (engine/forcefield/surface/skinentry.cpp);
// mode 119 leaves the boundary elements of the surface atoms (bit 30 of
// their mask) in sh->cobuun, nrbuun and buel (block k at 600 k, its end,
// exclusive, at buix[k]), nbuat and the probe radius in sh->sfProbe.
// flags are the calling command's option bits. 1, or 0 after a message.
int mkmlsf(int slot, int slot2, int mode, unsigned long long flags);

// Builds the boundary of the atoms of slot and its system matrix; the
// command's "exact" selection (exactSlot >= 0) makes its atoms exact.
// 1, or 0 after a message with no boundary left.
int mkbuun(int slot, int exactSlot = -1);
// Solvation and Coulomb energies of the current object over the boundary
// into the "el" term, r_out and r_2out; with store set the atoms' induced
// charges go into brad. 1, or 0 after an allocation failure.
int en_bem(int store);
// Frees the boundary and clears its pointers. 1.
int dtBoundary();

// The solver and its helpers over sh->bumt (n unknowns).
void pbcg(int n, double* x, const double* b);
void atimes(const double* x, double* y, int n, int transposed);
void asolv(const double* x, double* y, int n, int transposed);
double snrm(const double* v, int kind, int n);

// Induced charge densities of the surface atoms (one unknown each) due to
// the charges of the atoms whose mask holds every bit of mask, in a new
// array of 3 nbuat doubles (the first nbuat used); null after a message,
// also for a boundary with exact atoms.
double* clbuunve(unsigned mask, double factor);
// Born radii of the real atoms of {slat1, 0} into brad from the boundary;
// bumt becomes its inverse. 1, or 0 when it cannot be inverted.
int mkBornRadii();
// Potentials (kcal/mol/e) at n points (three doubles each) or, when points
// is null, at the atoms of {probeSlot, 0} of the first object marked in
// both, due to the charges of {sourceSlot, 0} and the boundary; a new
// array of *n doubles (free), or null when no probe object is found.
double* calculatePotentials(int probeSlot, int sourceSlot, const double* points, int* n);

// The potentials of layer z of the map grid whose 1024-byte header is
// given: the induced charges of {slat2, 0} and the charges of {slat1, 0},
// neither divided by dielConst nor scaled. Layer 0 solves the charges and
// keeps them for the following layers. Null without a boundary.
float* mkPotentialLayer(const void* header, int z);
// Colours the graphics object's vertices white to blue (positive) and to
// red by the potential one probe radius times offset inside their normal;
// fast uses no induced charges and dielConstExtern. 1, or 0 after a
// message.
int krGrobPotential(S_VAGROB* grob, int fast, int offset);

// Pieces shared by the boundary's files (bem.cpp, bornradii.cpp). perAtom
// makes every surface atom one unknown; otherwise each element of an
// exact atom is an unknown of its own.
namespace bem {
struct Dielectric {
  double ei, eo, f, e;  // inside, outside, f = (eo - ei) / (2 pi (ei + eo)), e = -f
};
Dielectric dielectric();
// mkbuun after the skin surface: merging, compaction, the system and the
// debug file. 1, or 0 after a message with no boundary left.
int buildBoundary();
// Merged surface atom k: elements firstElement(k) up to its summary
// element endElement(k).
int firstElement(int k);
int endElement(int k);
bool isExact(int k);
double length(const S_FLVECT& v);
// Adds scale q (p - x).n / |p - x|^3 of a charge q at x to every unknown.
void addField(double q, const double* x, double scale, double* b, bool perAtom);
// The solution for the charges of one sign of the atoms, scaled to obey
// Gauss's law, added to sigma. 0 after an allocation failure.
int solveSign(const std::vector<S_AT_*>& charged, int sign, double factor, double* sigma, bool perAtom, int n);
// Sum of density times area over all elements.
double inducedCharge(const double* sigma, bool perAtom);
// The reaction potential of the densities at x (summary elements beyond
// 10 A).
double reactionAt(const double* sigma, const double* x, bool perAtom);
// The current object's atoms whose mask holds every bit of mask.
std::vector<S_AT_*> atomsOf(unsigned mask);
void listVector(const char* title, const double* v, int n);
}  // namespace bem

#endif
