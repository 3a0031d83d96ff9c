// The state of one conformational search shared by the Monte Carlo
// command, its moves and the systematic search: the run's option flags, the Monte Carlo variables
// with their zone lists, the saved values, the temperatures and the
// residue-energy arrays, and the entry points each family offers the
// others. The state lives from a run's set-up to its clean-up.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_MCSTATE_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_MCSTATE_H

#include <cstdint>

struct S_AT_;
struct S_ML_;
struct S_RS;

// One Monte Carlo variable: a torsion, angle or bond of an atom's
// internal-coordinate record, in atom-chain order and per atom torsion
// before angle before bond.
struct S_MCVA {
  S_AT_* at;        // atom whose record holds the variable
  S_RS** zone;      // start of its null-terminated run in wkrs, null: none
  S_ML_* ml;        // molecule of a rigid-body variable, else null
  double cumbf;     // running sum of B-factors (bfactor)
  int32_t ty;       // MV_TOR, MV_ANG, MV_BOND
  int32_t loop;     // 0; in a loop the last member's index, negated at the first
  float tabu[3];    // taboo counts of the torsion's three sectors (new)
};

enum { MV_TOR = 0, MV_ANG = 1, MV_BOND = 2 };

// Option flags of the run (montecarlo's words; ssearch sets the few it
// uses).
extern int vx_mc, vx_tabu, vx_reverse, vx_output, vx_dash, vx_residue, vx_fastmc, vx_bfactor,
    vx_occupancy, vx_loop, vx_heavy, vx_map, vx_tautomer, vx_racemic, vx_tcycle, vx_local, vx_localStep,
    vx_super, vx_tether, vx_site;
// Atom-selection masks: the atoms kept in place (superimpose, tether,
// reverse) and the switchable residues (site, water); lcsl is the slot of
// the local-deformation zone (local).
extern uint32_t sl_super, sl_site;
extern int lcsl;
// Variable-selection slots: the Monte Carlo variables and the saved free
// flags.
extern int numcsl, olfesl;
// The Monte Carlo variables and the zone array (restraint pointers, every
// variable's zones a null-terminated run; nrsva entries).
extern S_MCVA* mcva;
extern int nmcva;
extern S_RS** wkrs;
extern int nrsva;
// Values of the Monte Carlo and free variables of the last accepted
// state, in atom-chain order (torsion, angle, bond per atom); nolva
// entries.
extern double* olva;
extern int nolva;
// Boltzmann factors kT of the run and of local deformations; the
// temperature cycle [tMax, tMin, tPeriod, tPhase].
extern double tkcu, tklo, tMax, tMin, tPeriod, tPhase;
// Residue-energy choice: mean energies, their RMSDs (both owned by the
// command's arrays) and one running sum per residue (owned).
extern double *re_ener, *re_sigm, *re_work;
// Switching energy of the residues switched off (added to every energy of
// the run) and their number.
extern double mcCorrection;
extern int nSwitchedOff;

// ---- the variables and moves (mcvariables.cpp, mcmoves.cpp, mclocal.cpp)

// Builds mcva from the variables marked in the variable slot and, with
// l_bpmc and variable restraints on the object, the zone lists. 1, or 0
// after an error.
int mkmcva(int slot);
// Forms the local-deformation loops over the residues of atom slot lcsl.
// 1, or 0 after an error.
int mkmcloops();
// One Monte Carlo move: *old the old value, *code the move code. 1, or 0
// after an error (the run ends).
int mcmfva(double* old, int* code);
// The beta-strand pairing step for the variable's atom. 1 after a step, 0
// when none applies.
int doBetaStep(S_AT_* atom, int* code, S_MCVA* v);
// The zone of v's list nearest to the current values: its position in
// wkrs, -1 without zones.
int nearestZone(const S_MCVA* v);
// Releases mcva and wkrs.
void dtmcva();

// ---- the Monte Carlo command (montecarlo.cpp, mcsetup.cpp, mcescape.cpp, fastmin.cpp)

// The escape action (choice of rejectAction and its siblings: 0 random,
// 1 heat, 2 stackjump, 3 cross, 4 exit). *energy is the energy of the last
// accepted state and may be replaced. 1 when the run is to stop.
int vkmcrr(int action, double* energy, unsigned long long flags);
// Crossing of stack conformations. The new entry's index, or 0.
int crossConf(int level, unsigned long long flags);
// The fast local minimisation over the variables with large gradients;
// slot is a free variable slot for the saved free flags. 1, or 0 after an
// error.
int fumiFast(int slot);

// ---- the systematic search (ssearch.cpp, setconf.cpp, sidechains.cpp)

// Flags of ssearch.
enum : unsigned {
  SS_CENTRED = 1u, SS_APPEND = 2u, SS_FAST = 4u, SS_SILENT = 8u, SS_SHORT = 16u
};
// One systematic search over the current mcva. 1, or 0 on out-of-memory.
int ssearch(int fastSlot, uint32_t mask, double* best, unsigned flags);
// set conf: one numbered grid point.
int vkSetConf();
// Residue-by-residue search of side-chain torsions.
int placeSideChains();

#endif
