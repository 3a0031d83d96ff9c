// The solid shapes built on the vertex-array recorder: cylinders, cones,
// tori, ellipsoids, circles and pre-compiled sticks, each made in a local
// frame (axis along z) and placed by one matrix from an origin and an axis.
#ifndef VKB_GRAPHICS_RENDER_SOLIDS_H
#define VKB_GRAPHICS_RENDER_SOLIDS_H

struct S_VAGROB;

struct S_DBVECT_ {
  double x, y, z;
};

// Placement flags.
enum : long {
  PLACE_NORMALIZE = 0x8,            // normalise the axis before use
  PLACE_KEEP_FRAME = 0x4000000,     // keep columns 1 and 2
  PLACE_MIRROR_FRAME = 0x10000000,  // negate column 2, keep column 1
  PLACE_UNLIT = 0x40000000,         // glColor4fv instead of materials; wire ellipsoid
  PLACE_CPU = 0x0200000000000000L   // no glMultMatrixd: the recorder transforms
};

// Builds the process-wide placement matrix (column-major: columns 1 and 2
// perpendicular to the axis, column 3 the axis, column 4 the origin),
// multiplies the GL matrix with it unless PLACE_CPU, sets the colour or
// material, and returns its 16 doubles.
double* setMatrixAndColor(S_DBVECT_ origin, S_DBVECT_ axis, const float* colour, long flags);

// With a graphics object the shape is written into it in its local frame
// (no placement, no colour); otherwise it is drawn.
void drawCylinder3d(const float* colour, int quality, S_VAGROB* grob, long flags, double radius, double length,
                    S_DBVECT_ origin, S_DBVECT_ axis);
void drawCone3d(const float* colour, int, void*, double radius, double height, S_DBVECT_ origin, S_DBVECT_ axis);
void drawTorus3d(const float* colour, int quality, S_VAGROB* grob, double majorRadius, double tubeRadius,
                 S_DBVECT_ origin, S_DBVECT_ axis);
void drawEllipsoid3d(const float* colour, int quality, S_VAGROB* grob, long flags, double equatorialRadius,
                     double polarRadius, S_DBVECT_ origin, S_DBVECT_ axis);
void drawCircle3d(const float* colour, int, double radius, S_DBVECT_ origin, S_DBVECT_ axis);
// Calls stick list `list` (a unit stick from the origin to z = -1) placed
// at origin along vector, in palette colour `colour`.
void drawStick3d(int colour, int list, S_DBVECT_ origin, S_DBVECT_ vector);

#endif
