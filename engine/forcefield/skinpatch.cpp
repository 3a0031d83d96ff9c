// The skin build's spherical patches: the convex loops and patch of an
// atom, the proper concave patches at its contour corners, and the concave
// patches of improper probe positions.
#include "engine/forcefield/skin.h"

int buildConvexLoops() { return 0; }
int triangulateConvexPatch() { return 0; }
int buildConcavePatches() { return 0; }
int triangulateImproperPatch(const S_KOCOCE*) { return 0; }
