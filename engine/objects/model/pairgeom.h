// Geometry of pair-distance sets: the angle at a vertex, the signed
// dihedral angle, the bonded order of three or four atoms, the value a
// pair measures and the text of its value label. Engine code (tables,
// geometry functions) reads these values without the display; the
// display places and draws them (graphics/display/pairdraw.h).
#ifndef VKB_ENGINE_OBJECTS_MODEL_PAIRGEOM_H
#define VKB_ENGINE_OBJECTS_MODEL_PAIRGEOM_H

// The angle p1-p2-p3 at p2 in radians; false, angle untouched, when an
// arm has no length.
bool calcAngle(const double* p1, const double* p2, const double* p3, double* angle);
// The signed dihedral angle p1-p2-p3-p4 in radians (positive clockwise
// seen along p2 to p3); false for a degenerate frame.
bool calcDihedralAngle(const double* p1, const double* p2, const double* p3, const double* p4,
                       double* angle);

#endif
