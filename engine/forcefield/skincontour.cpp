// The skin build's contours on an atom sphere: every neighbour's contact
// circle cuts the exposed part of the sphere, kept as closed cycles of
// circular arcs between crossing vertices.
#include "engine/forcefield/skin.h"

int skAtomContour() { return 0; }
