// The grid of a systematic search, shared by the search loop (ssearch.cpp),
// set conf (setconf.cpp) and the side-chain placement (sidechains.cpp):
// the grid start and spacing of the Monte Carlo variables, their values
// and zones applied to the tree, and the limit on their number.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_SSGRID_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_SSGRID_H

struct S_MCVA;
struct S_RS;
struct S_RE_;

// At most this many variables take part in one search.
enum { SS_MAX_VARIABLES = 20 };

// The value of the variable's torsion, angle or bond.
double ssValue(const S_MCVA* v);
// Sets it; a torsion is wrapped into its period (2 pi / own, 2 pi
// without one).
void ssSetValue(const S_MCVA* v, double value);
// Grid starts of mcva into start[nmcva] and the spacing into *step: the
// full circle over nSsearchStep points from -3.141592643589793, or with
// vx_local ssearchStep degrees centred on the current values. The number
// of points per variable.
int ssGrid(double* start, double* step);
// Every variable of the restraint takes its centre value.
void ssApplyZone(const S_RS* zone);
// Entries of a null-terminated zone run.
int ssZoneCount(S_RS* const* run);
// The energy slots of one residue's search: slat1 its atoms, slat2 its
// atoms and those in the rigid body of the object's first atom. slots
// holds the two atom slots, taken at the first call (-1 until then). 1,
// or 0 after "too many a_selections".
int ssResidueSlots(const S_RE_* residue, int* slots);
// Whether the residue holds a variable marked in the variable slot (with
// xiOnly only torsions whose name begins with "xi").
bool ssResidueHasVariable(const S_RE_* residue, int slot, bool xiOnly);
// Marks in slot d exactly the residue's variables of slot s (with xiOnly
// only its "xi" torsions); the number marked.
int ssMarkResidue(const S_RE_* residue, int d, int s, bool xiOnly);
// The best conformation of the stack (sorted from its protected start)
// loaded. 1, or 0 after loadConf's error.
int ssLoadBest();
// Redraws when the graphics is on.
void ssRedraw();

#endif
