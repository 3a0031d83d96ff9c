// The atom pass of the energy evaluation (fugd): the constants and sums of
// one call, and the kernels it runs per atom (van der Waals, mean force,
// 1-4, hydrogen bonds, electrostatics, restraints, tethers, tethers to
// self) and after the pass (loop tethers, beta-step restraints).
// Internal to the evaluation: energy.cpp and its tests include it.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_PAIRTERMS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_PAIRTERMS_H

#include <cstdint>

struct S_AT_;
struct S_OB_;
struct S_VWSQ;
struct S_VWSQ05;

// Choice indices of the preferences the pass reads.
enum { FG_ECEPP = 0, FG_MMFF = 1, FG_VXFF = 2, FG_VEKFF = 3 };
enum { FG_COULOMB = 0, FG_DISTDEP = 1, FG_MIMEL = 2, FG_BEM = 3, FG_BORN = 4 };
enum { FG_VWEXACT = 0, FG_VWSOFT = 1, FG_VWOLDSOFT = 2, FG_VWINTERSOFT = 3 };
enum { FG_TZSIMPLE = 0, FG_TZWEIGHTED = 1, FG_TZZONLY = 2, FG_TZFUNCTION = 3 };
enum { FG_SHNONE = 0, FG_SHSPHERE = 1, FG_SHBOX = 2 };

struct S_FGPASS {
  // Settings, read once per call.
  double rc, rc2, rci, rc2i, rc6i;
  double vwWeight, f, M, S, dbuf;
  double cnWeight, cnDir, ssWeight, tzWeight, tsWeight, tsTol;
  const double* shape;  // TOOLS.tsShapeData
  int nShape, shapeKind;
  int ff, elm, vwm, tzm, nR6, mfAll, intraMolVW;
  uint32_t mask;
  int nslat;
  // Term switches.
  bool vw, l14, hb, el, cn, ss, tz, ts, mf;
  bool pairs;  // any of vw, l14, hb, el, cn, ss, mf: an atom's pair terms are asked
  // Parameter tables.
  const S_VWSQ* vwsq;
  int nvw;
  const S_VWSQ05* vwsq05;
  int nvw05;
  // Sums: V and F six times the vw and 1-4 energies.
  double V, F, ehb, eel, ecn, ess, etz, ets, emf;
};

// Reads the settings (vwSoftMaxEnergy below 0.1 is raised to 0.1 and
// written back), the switches and tables; zeroes the sums.
void fgsetup(S_FGPASS* p);
// Every term of atom a: pair terms when a is real and active, its tether
// and tethers to self always; a's own share goes to its grad at the end.
void fgatom(S_FGPASS* p, S_AT_* a);
// The same terms and sums as fgatom, each pair's energy shared half to the
// residues of its two atoms (reey), a's tethers and tethers to self whole
// to its own. Energies only: no gradient but the directional restraint's.
void fgatom1(S_FGPASS* p, S_AT_* a);
// The loop tethers of sh->lptz (into tz) and the beta-step restraints of
// sh->bsat (into cn).
void fglptz(S_FGPASS* p);
void fgbsat(S_FGPASS* p);
// The head of the tree order the evaluations walk: the object's first
// atom, or the atoms of the fixed frame that vkge ordered before it.
S_AT_* fgTreeHead(S_AT_* first);
// Clears what an evaluation adds to: the bodies' sums when the object's
// tree is the variable table's (tree), every atom's gradient from first
// on, the generalized-Born accumulators and the xr and dc terms.
void fgclear(const S_FGPASS* p, S_AT_* first, bool tree);
// The terms after the atom pass that both evaluations share: the Born
// energy into el, the loop tethers and beta-step restraints, the MMFF
// bonded terms (ffMethod "mmff" or bs active) into *bs, *bb, *to, *af.
// Returns the cell-dipole energy.
double fgafter(S_FGPASS* p, double* bs, double* bb, double* to, double* af);
// The library's bonded terms (unless ffMethod is "mmff"), the variable
// restraints and the equal-variable deviations of object ob, then
// fgtotals.
void fgfinish(const S_FGPASS* p, S_OB_* ob, double G, double dp, double bs, double bb, double to, double af);
// The pass's sums and the other terms' energies (grid G, dipole dp, bonded
// bs, bb, to, af, restraints rs) into the term table with ener, pnlt and
// func; the free variables' derivatives scaled by their weights first.
void fgtotals(const S_FGPASS* p, double G, double dp, double bs, double bb, double to, double af, double rs);

#endif
