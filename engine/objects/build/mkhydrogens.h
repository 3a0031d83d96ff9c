// Hydrogens of molecular objects: how many an atom lacks, where they go,
// their insertion into the atom chain and the internal-coordinate tree,
// the re-placement of existing hydrogens, and the command behind build
// hydrogen and set hydrogen.
#ifndef VKB_ENGINE_OBJECTS_BUILD_MKHYDROGENS_H
#define VKB_ENGINE_OBJECTS_BUILD_MKHYDROGENS_H

#include "engine/objects/model/objtree.h"

// At most this many hydrogens of one atom are re-placed.
const int kMaxRecalculatedHydrogens = 10;

// Adds the hydrogens the atom lacks (number < 0: counted from its element,
// formal charge and bond types; else number of them), or with mode < 0
// re-places its existing hydrogens from the present positions of its
// other neighbours. The hydrogens built or re-placed.
int mkHydrogen(S_AT* atom, int number, int mode);

// mkHydrogen for every atom of the object marked in slot, the planar
// amide and guanidinium hydrogens of Cartesian objects, and the tree
// rebuilt in internal-coordinate objects; *counter (when given) grows by
// the hydrogens built. 1, or 0 when the tree rebuild failed.
int mkHydrogens(S_OB* object, int slot, int* counter, int number, int mode);

// build hydrogen [<as>] [<i_number>] [cartesian]: adds hydrogens, or with
// cartesian (recalculate) re-places the existing ones.
int vkMkHydrogen();
// The command with recalculate forced: set hydrogen [<as>].
int vkSetHydrogen();

// Internal coordinates of every atom of the object from the present
// positions (bond, angle and torsion through cotoad), phase angles made
// relative to their masters again.
void treeFromPositions(S_OB* object);

#endif
