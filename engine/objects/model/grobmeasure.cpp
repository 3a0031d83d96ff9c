// Surface measures of graphics objects and the bounds of point sets.
// Graphics objects can come from files: a triangle that names a point
// outside the object's points is left out of every measure.
#include "engine/objects/model/grobmeasure.h"

#include <cfloat>
#include <cmath>

#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace grobmeasure {

// Grob points are stored as floats; point() widens them here, so all differences and sums are done
// in double precision.
struct V {
  double x, y, z;
};

V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(V a) { return std::sqrt(dot(a, a)); }

// Reads three consecutive floats without a range check. Vertex numbers must have passed vertices()
// first; index 0 needs hasPoints().
V point(const float* p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

bool hasPoints(const S_VAGROB* g) { return g->npoints > 0 && g->points; }
bool hasTriangles(const S_VAGROB* g) { return g->ntr > 0 && g->tr; }
bool isSolid(const S_VAGROB* g) { return g->display[0] & GROB_SOLID; }

// The vertices of triangle t; false when one lies outside the points.
bool vertices(const S_VAGROB* g, int t, int* k) {
  // On false, k is only partly filled with usable numbers, so the callers skip the triangle
  // without reading it.
  for (int j = 0; j < 3; j++) {
    k[j] = g->tr[3 * t + j];
    if (k[j] < 0 || k[j] >= g->npoints) return false;
  }
  return true;
}

// The triangle's winding normal (P1 - P0) x (P2 - P0).
V winding(const S_VAGROB* g, const int* k) {
  // The result's length is twice the triangle's area: (0,0,0), (1,0,0), (0,1,0) give (0,0,1),
  // length 1 for an area of 0.5. Callers halve their sums for this reason.
  V p0 = point(g->points, k[0]);
  return cross(point(g->points, k[1]) - p0, point(g->points, k[2]) - p0);
}

void setRout(double v) {
  int type = 0;
  S_VADB* r = static_cast<S_VADB*>(fnimnaValue("r_out", &type));
  // When r_out is not found or is not a real, the value is dropped silently; the measure itself
  // still succeeds.
  if (r && type == WD_REAL) {
    r->value = v;
    r->qualifier = DB_PLAIN;
  }
}

double trianglesArea(const S_VAGROB* g) {
  double sum = 0;
  int k[3];
  for (int t = 0; t < g->ntr; t++)
    if (vertices(g, t, k)) sum += norm(winding(g, k));
  return sum / 2;
}

// The solid angle of the triangle with unit vectors a, b, c, and the
// cosine q it comes from.
double solidAngle(V a, V b, V c, double* q) {
  // Only the cosines between the three directions are needed. For three perpendicular directions
  // all are 0, so q = 0 and the angle is pi/2, one eighth of the full 4 pi.
  double ab = dot(a, b), bc = dot(b, c), ca = dot(c, a);
  *q = (bc * bc + ca * ca + ab * ab + bc * ca + ca * ab + ab * bc + bc + ca + ab - ab * bc * ca) /
       ((1 + bc) * (1 + ca) * (1 + ab));
  // Rounding can push q slightly past -1 or 1, where acos would return NaN, so both ends are
  // clamped to their limits.
  if (*q < -1) return M_PI;
  if (*q > 1) return 0;
  return std::acos(*q);
}

}  // namespace grobmeasure

using namespace grobmeasure;

int grobArea(const S_VAGROB* g, double* area, double* ratio, unsigned long long flags) {
  if (!hasPoints(g)) return wrer("[1769] can't calculate Area of empty grob %s", g->name);
  if (!hasTriangles(g)) return wrer("[1770] can't calculate Area of not solid grob %s", g->name);
  double a = trianglesArea(g);
  setRout(a);
  if (area) *area = a;
  // The ratio is written only with this bit set. grobVolume leaves the area, not the volume, in
  // r_out, so r_out still holds an area afterwards. If it fails, *area has already been written.
  if (flags & (1ull << 61)) {
    double volume;
    if (!grobVolume(g, &volume, ratio)) return 0;
  }
  return 1;
}

int grobVolume(const S_VAGROB* g, double* volume, double* ratio) {
  if (!hasPoints(g)) return wrer("[1771] can't calculate Volume of empty grob %s", g->name);
  if (!hasTriangles(g)) {
    // Without triangles, a grob flagged solid counts as a success with volume and ratio 0; any
    // other one is an error.
    if (!isSolid(g)) return wrer("[1772] can't calculate Volume of grob %s : it is not solid", g->name);
    if (volume) *volume = 0;
    if (ratio) *ratio = 0;
    setRout(0);
    return 1;
  }
  // Heights are taken from the grob's first point rather than from the coordinate origin. For a
  // closed surface the choice does not change the volume, and it keeps the products small for a
  // grob far from the origin.
  V o = point(g->points, 0), sum = {0, 0, 0};
  double contributions = 0, area = 0;
  int k[3];
  for (int t = 0; t < g->ntr; t++) {
    if (!vertices(g, t, k)) continue;
    V n = winding(g, k);
    // This is six times the signed volume of the tetrahedron spanned by o and the triangle. With
    // corners (0,0,0), (1,0,0), (0,1,0), (0,0,1), the three faces through o give 0 and the fourth
    // gives 1 or -1, hence a volume of 1/6 in size.
    double c = dot(point(g->points, k[0]) - o, n);
    area += norm(n);
    // A normal at the first vertex that agrees with the winding turns the
    // triangle around: the normals say where outside is.
    if (g->norm && dot(point(g->norm, k[0]), n) > 0) {
      contributions -= c;
      sum = sum - n;
    } else {
      contributions += c;
      sum = sum + n;
    }
  }
  area /= 2;
  double v = contributions * 0.16666666666666666;
  // The sum holds normals of double length while area is already halved: a lone triangle gives a
  // ratio of 2, and a closed surface gives 0 because its normals cancel.
  double envelope = norm(sum);
  double r = area > 0 ? envelope / area : 0;
  setRout(area);
  if (settingOn("l_warn")) {
    // Comparing squares puts the limit at a ratio of 0.001. The warnings do not change the results
    // or the return value.
    if (envelope * envelope > 1e-6 * area * area)
      wrwarn(" Warning> [185] Volume(%s) may be improperly calculated: envelope test failed; Sum(normals)/area=%f\n",
             g->name, r);
    else if (!g->norm && !isSolid(g))
      wrwarn(" Warning> [186] Volume(%s) may be improperly calculated: envelope test OK, but no in/outside criterion\n",
             g->name);
  }
  if (settingOn("l_bug")) wrou(" info> area=%f volume=%f\n", area, v);
  if (volume) *volume = v;
  if (ratio) *ratio = r;
  return 1;
}

int grobInside(const S_VAGROB* g, const double* p, double* value) {
  if (!hasPoints(g)) return wrer("[1771] can't calculate Volume of empty grob %s", g->name);
  if (!hasTriangles(g)) {
    // This case returns 0 without a message and leaves *value unwritten.
    if (isSolid(g)) return 0;
    return wrer("[1772] can't calculate inside of grob %s : it is not solid", g->name);
  }
  V x = {p[0], p[1], p[2]};
  bool debug = settingOn("l_bug");
  double sum = 0;
  int k[3];
  for (int t = 0; t < g->ntr; t++) {
    if (!vertices(g, t, k)) continue;
    V u[3];
    for (int j = 0; j < 3; j++) {
      u[j] = point(g->points, k[j]) - x;
      double d = norm(u[j]);
      // A point exactly on a vertex has no direction to it, and the division below would be by
      // zero.
      if (d == 0) return wrer("point is on the grob surface");
      u[j] = {u[j].x / d, u[j].y / d, u[j].z / d};
    }
    double q;
    double omega = solidAngle(u[0], u[1], u[2], &q);
    // u[0] points from x to the triangle, so a positive dot product means the triangle faces away
    // from x. Seen from inside a closed surface all angles then add up; from outside, the near and
    // far sides cancel.
    V orientation = g->norm ? point(g->norm, k[0]) : winding(g, k);
    if (dot(orientation, u[0]) <= 0) omega = -omega;
    if (debug) {
      wrou(" info> c1,c2,c3=%f %f %f %f\n", dot(u[0], u[1]), dot(u[1], u[2]), dot(u[2], u[0]), omega);
      wrou(" info> qf=%f\n", q);
    }
    sum += omega;
  }
  if (debug) wrou(" info> area=%f\n", sum);
  *value = std::fabs(sum);
  return 1;
}

int box_and_sphere(const S_VAMT* m, int slot, double* cx, double* cy, double* cz, double* r2, double* xmin,
                   double* xmax, double* ymin, double* ymax, double* zmin, double* zmax) {
  // Every point in turn, for the centre first and for the radius then.
  auto each = [&](auto f) {
    if (m) {
      // A matrix without data or with fewer than three columns yields no points, which ends in a
      // return of 0.
      for (int r = 0; m->mt && m->cols >= 3 && r < m->rows; r++) f(V{m->mt[r][0], m->mt[r][1], m->mt[r][2]});
      return;
    }
    if (slot < 0 || slot >= VK_SLOTS) return;
    for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) f(V{a->x, a->y, a->z});
  };
  // The bounds start reversed, so the first point replaces all six of them.
  V sum = {0, 0, 0}, lo = {FLT_MAX, FLT_MAX, FLT_MAX}, hi = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  long n = 0;
  each([&](V p) {
    sum = sum + p;
    lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
    hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    n++;
  });
  // Leaves before the division by n and before any output is written.
  if (!n) return 0;
  V c = {sum.x / n, sum.y / n, sum.z / n};
  // The radius needs the finished centre, hence a second pass, skipped when r2 is null. The centre
  // is the mean of the points, not the middle of the box: x = 0, 0, 3 gives centre 1 and r2 = 4.
  if (r2) {
    double far = 0;
    each([&](V p) { far = std::fmax(far, dot(p - c, p - c)); });
    *r2 = far;
  }
  if (cx) *cx = c.x;
  if (cy) *cy = c.y;
  if (cz) *cz = c.z;
  if (xmin) *xmin = lo.x;
  if (xmax) *xmax = hi.x;
  if (ymin) *ymin = lo.y;
  if (ymax) *ymax = hi.y;
  if (zmin) *zmin = lo.z;
  if (zmax) *zmax = hi.z;
  return 1;
}
