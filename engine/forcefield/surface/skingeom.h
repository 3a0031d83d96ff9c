// The skin surface's spherical geometry: the grid of unit-sphere points
// bsgb with its ring sizes nvxgb, the corner and triangle records of a
// patch triangulation, the advancing-front triangulation of a spherical
// patch, and the small routines around it (triangle score, rotation about
// an axis, great-circle arc corners, half-angle of a circle arc, in-plane
// point-to-triangle distance, the crossing-record comparator). Everything
// works on unit vectors from the centre of the sphere being cut.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SKINGEOM_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SKINGEOM_H

enum { BSGB_RINGS = 19, BSGB_SLOTS = 38 };

// One grid point: a unit direction and its exposure flag (positive: may
// become an inner corner of the patch being triangulated).
struct S_BSGB {
  double x, y, z;
  int flag;
};

// Slot j of ring k is bsgb[BSGB_SLOTS * k + j]; ring k at 10 k degrees
// from +z holds nvxgb[k] points.
extern S_BSGB bsgb[BSGB_RINGS * BSGB_SLOTS];
extern int nvxgb[BSGB_RINGS];

// A corner of a patch: a closed chain of next pointers is a boundary
// loop, the patch lying to the right of the travel seen from outside.
struct S_SKCORNER {
  double x, y, z;
  S_SKCORNER* prev;
  S_SKCORNER* next;
  int used;
};

// A triangle of a patch; the tag is the caller's.
struct S_SKTRIANGLE {
  S_SKCORNER* c[3];
  int tag;
};

// Small vector helpers of the skin's geometry; w may be u or v.
inline double skDot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
inline void skCross(double* w, const double* u, const double* v) {
  const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  w[0] = x, w[1] = y, w[2] = z;
}
// Dot products of unit vectors may land a rounding step beyond +-1.
inline double skClampUnit(double v) { return v > 1 ? 1 : (v < -1 ? -1 : v); }

// Fills the grid directions and ring sizes; "[2047]" for a ring that
// would not fit (never with the fixed sizes).
void mkbsgb();

// Score of the triangle with apex u over the edge (v, w): high for a wide
// apex angle and u close to both ends. atW and atV get the signed squared
// cosines of the spherical angles at w and at v.
double fusc(double* atW, double* atV, const double* u, const double* v, const double* w);

// Rows r0, r1, r2 of the right-handed rotation by alpha about the unit
// axis (x, y, z).
void clromt(double* r0, double* r1, double* r2, double x, double y, double z, double alpha);

// A rotation from clromt, applied in place to vectors.
struct SkTurn {
  double r0[3], r1[3], r2[3];
  void set(const double* axis, double alpha) { clromt(r0, r1, r2, axis[0], axis[1], axis[2], alpha); }
  void apply(double* x) const {
    const double a = skDot(r0, x), b = skDot(r1, x), c = skDot(r2, x);
    x[0] = a, x[1] = b, x[2] = c;
  }
};

// Corners of the great-circle arc from a towards b appended at *cursor
// (b itself not written), linked forward; the arc plane's unit normal,
// oriented towards c, into normal. Uses the skin probe radius sh->sfProbe.
void mkcoac(double* normal, S_SKCORNER** cursor, const double* a, const double* b, const double* c);

// Signed sine of half the angle from s to e about the circle centre c;
// the squared radius into *rr. 1 for opposite points.
double fusnvx(double* rr, const double* c, const double* s, const double* e);

// Squared in-plane distance of p from the triangle (0, a, b); 99999 for
// the corner regions and for a degenerate triangle.
double triangPointSqdist(const double* p, const double* a, const double* b);

// qsort comparator over records whose first field is a double.
int cmVertex(const void* x, const void* y);

// Triangulates the patch bounded by nLoops loops (loops[i] a corner of
// loop i or null), taking inner corners from the flagged grid points.
// Corners are appended at *cursor, never at or past cornerEnd; triangles
// written from tri[0], at most maxTri; *nTri gets their count. Finished
// loops' starts are cleared. 1, or 0 after the message of a store that
// would overflow (the triangles so far stay counted).
int triangulateSphericalPatch(int nLoops, S_SKCORNER** loops, S_SKCORNER** cursor,
                              S_SKCORNER* cornerEnd, S_SKTRIANGLE* tri, int maxTri, int* nTri);

#endif
