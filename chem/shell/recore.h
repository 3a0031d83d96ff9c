// Scaffold cutting: the cut bonds a user marks on a 3D object with
// "_CUTPOINT_" are oriented from their outer (group) atom, marked with
// "_CUTDIR_", to their inner (core) atom; the groups outside the cuts are
// split off as one chemical, and attached to a new core at its R-group
// positions.
#ifndef VKB_CHEM_SHELL_RECORE_H
#define VKB_CHEM_SHELL_RECORE_H

#include "chem/model/chemical.h"

struct S_OB_;

// Removes "_CUTDIR_" from every bonded atom of the object, then, when at
// least two cut bonds are found and oriented by topological distance
// without conflict, sets it on the outer atom of each. False (nothing
// written) with no atoms, fewer than two cut bonds or a conflict.
bool recore_setCutDirs(S_OB_* object);
// The groups outside the object's directed cut bonds as one chemical, each
// with its inner partner atom as a stub when that atom is in the selection
// slot. Null when a cut bond is undirected or directed both ways, with
// fewer than two cut bonds, or when a group still reaches the inner side
// of another cut (a ring over a cut point).
Chemical recore_splitGroups(S_OB_* object, int slot);
// Whether recore_splitGroups with slot 0 gives a chemical.
bool recore_checkCuttingPoints(S_OB_* object);
// A copy of the linker with the groups attached: each R label, R point or
// attachment-point atom of the linker takes over the groups atom nearest
// to it in 3D. A new body owned by the caller; null when either is null.
ChemicalData* recore_insertLinker(const Chemical& groups, const Chemical& linker);

#endif
