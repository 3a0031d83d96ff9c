// The function Grob (graphics objects from numbers, keywords, selections
// and other graphics objects) and truncateGrob, the cut of a graphics
// object by a box of positions or of colours.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_FGROB_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_FGROB_H

struct S_CMWD;
struct S_VAGROB;

// Mode bit of truncateGrob: the box holds colour ranges (r1 r2 g1 g2 b1
// b2) instead of two corners (x1 y1 z1 x2 y2 z2).
enum : long long { TRUNC_BY_COLOR = 0x20 };

// Copies the part of src inside the inclusive box into dst, a fresh
// zero-filled record; its arrays go to the scratch buffer. A mesh keeps
// the triangles and lines wholly inside with their points; a point cloud
// the points inside. 1, or 0 after a failed allocation.
int truncateGrob(const S_VAGROB* src, S_VAGROB* dst, const double box[6], long long mode);

// Grob(...): the handler of the function.
int f_gROB(S_CMWD* w);

#endif
