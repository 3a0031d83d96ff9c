// make grob <map> solid: every grid cube of the index box split into five
// tetrahedra by the parity of its highest corner, each contoured into
// ordered triangles with the segments of its faces drawn once.
#include "engine/objects/contour.h"
#include "engine/objects/contourwalk.h"
#include "engine/shell/messages.h"
int grContourSolid(const ContourRequest&) { return wrer(" solid contours are not available yet"); }
