// The skin's small spherical routines: the unit-sphere grid, the triangle
// score, the rotation about an axis, great-circle arc corners, the
// half-angle of a circle arc, the point-to-triangle distance and the
// crossing-record comparator. The triangulation itself is in
// skintriang.cpp.
#include "engine/forcefield/surface/skingeom.h"

#include <cmath>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

// Supplies the spherical geometry that the patch build rests on: a grid of directions, rotation
// matrices, arc corners, and measures of angle and distance. mkbsgb must fill the global grid
// before a patch reads it, as build() does ahead of its passes. mkcoac turns its points with
// clromt and takes its step from sh->sfProbe, so the probe radius has to be stored first. The
// remaining routines depend only on their arguments.
S_BSGB bsgb[BSGB_RINGS * BSGB_SLOTS];
int nvxgb[BSGB_RINGS];

namespace skingeom {

const double kPi = 3.14159265358979323846;

}  // namespace skingeom

// Point counts follow the ring's circumference, which keeps the spacing roughly even: ring 2 gives
// 3 x 0.342 / 0.174 = 5.9, cut to 5 and doubled to 10, and the equator gets 34. The poles hold one
// point each. Flags are left as they were.
void mkbsgb() {
  const double step = 10.0 * skingeom::kPi / 180.0;
  const double s10 = std::sin(step);
  for (int k = 0; k < BSGB_RINGS; k++) {
    double th = k * step;
    int n = 1;
    if (k > 0 && k < BSGB_RINGS - 1) {
      // The small slack keeps 3 sin(10)/sin(10) from truncating to 2.
      n = 2 * (int)(3.0 * std::sin(th) / s10 + 1e-9);
    }
    if (n > BSGB_SLOTS) {
      wrer("[2047]  skin> vek-absurd");
      n = BSGB_SLOTS;
    }
    nvxgb[k] = n;
    double st = std::sin(th), ct = std::cos(th);
    for (int j = 0; j < n; j++) {
      double ph = 2.0 * skingeom::kPi * j / n;
      S_BSGB& q = bsgb[BSGB_SLOTS * k + j];
      q.x = std::sin(ph) * st;
      q.y = std::cos(ph) * st;
      q.z = ct;
    }
  }
}

double fusc(double* atW, double* atV, const double* u, const double* v, const double* w) {
  double a = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
  double b = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
  double c = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
  // The 1e-8 keeps the divisors above zero when two corners coincide.
  double e = std::sqrt((1 - a * a) * (1 - b * b) + 1e-8);
  double pw = a - b * c, pv = b - c * a;
  *atW = std::fabs(pw) * pw / ((1 - b * b) * (1 - c * c) + 1e-8);
  *atV = std::fabs(pv) * pv / ((1 - c * c) * (1 - a * a) + 1e-8);
  // The cosine of the apex angle may pass 1 by rounding: no negative root.
  double h = 0.5 * (1 - (c - a * b) / e);
  double g = std::sqrt(h > 0 ? h : 0);
  // g is the sine of half the apex angle. The smaller cosine belongs to the farther end, so the
  // score turns negative once that end is over 60 degrees away. With a = b = 0.9 and a right angle
  // at u it is 0.707 x 0.8 = 0.57.
  return g * (2 * (a < b ? a : b) - 1);
}

// The axis must have unit length; a zero axis gives cos(alpha) times the identity, which is no
// rotation.
void clromt(double* r0, double* r1, double* r2, double x, double y, double z, double alpha) {
  double c = std::cos(alpha), s = std::sin(alpha), g = 1 - c;
  r0[0] = g * x * x + c;
  r0[1] = g * x * y - s * z;
  r0[2] = g * x * z + s * y;
  r1[0] = g * x * y + s * z;
  r1[1] = g * y * y + c;
  r1[2] = g * y * z - s * x;
  r2[0] = g * x * z - s * y;
  r2[1] = g * y * z + s * x;
  r2[2] = g * z * z + c;
}

void mkcoac(double* normal, S_SKCORNER** cursor, const double* a, const double* b, const double* c) {
  double th = std::acos(skClampUnit(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]));
  double nx = a[1] * b[2] - a[2] * b[1];
  double ny = a[2] * b[0] - a[0] * b[2];
  double nz = a[0] * b[1] - a[1] * b[0];
  double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len > 0) nx /= len, ny /= len, nz /= len;
  // Only the returned normal is flipped towards c. The rotation below keeps the unflipped axis,
  // since that one turns a towards b.
  double side = c[0] * nx + c[1] * ny + c[2] * nz > 0 ? 1 : -1;
  normal[0] = side * nx;
  normal[1] = side * ny;
  normal[2] = side * nz;

  double p = sh->sfProbe;
  double sigma = skingeom::kPi / 3;
  if (p > 0 && 0.5 / p < sigma) sigma = 0.5 / p;
  // The even count g keeps each step below sigma. For p = 1.4 and th = 1.5, sigma is 0.357, f is 2
  // and g is 6, so the steps are 0.25. coacCorners repeats this formula to reserve room, as
  // nothing here checks capacity; change both together.
  int f = (int)(th / (2 * sigma));
  int g = 2 * f + 2;

  double r0[3], r1[3], r2[3];
  clromt(r0, r1, r2, nx, ny, nz, th / g);
  S_SKCORNER* k = *cursor;
  k->x = a[0], k->y = a[1], k->z = a[2];
  for (int i = 1; i < g; i++) {
    S_SKCORNER* q = k + 1;
    q->x = r0[0] * k->x + r0[1] * k->y + r0[2] * k->z;
    q->y = r1[0] * k->x + r1[1] * k->y + r1[2] * k->z;
    q->z = r2[0] * k->x + r2[1] * k->y + r2[2] * k->z;
    k->next = q;
    q->prev = k;
    k = q;
  }
  *cursor += g > 1 ? g : 1;
}

double fusnvx(double* rr, const double* c, const double* s, const double* e) {
  double d[3], sv[3];
  for (int i = 0; i < 3; i++) {
    d[i] = e[i] - c[i];
    // sv is the sum of both radii and so points along the bisector of the arc; its angle to d is
    // half the arc.
    sv[i] = (s[i] - c[i]) + d[i];
  }
  double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double ss = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
  *rr = dd;
  if (ss < 1e-9) return 1;
  double x[3] = {sv[1] * d[2] - sv[2] * d[1], sv[2] * d[0] - sv[0] * d[2],
                 sv[0] * d[1] - sv[1] * d[0]};
  double den = std::sqrt(dd * ss);
  if (!(den > 0)) return 0;  // a circle of no radius
  double f = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / den;
  if (f > 1) f = 1;  // the callers take asin of it
  if (c[0] == 0 && c[1] == 0 && c[2] == 0) return f;
  // The sign tells the turning sense about c. A quarter turn gives 0.707; three quarters gives
  // -0.707, which skArcAngle doubles to -90 degrees and lifts to 270.
  double sg = c[0] * x[0] + c[1] * x[1] + c[2] * x[2];
  return sg > 0 ? f : (sg < 0 ? -f : 0);
}

double triangPointSqdist(const double* p, const double* a, const double* b) {
  double uu = a[0] * a[0] + a[1] * a[1] + a[2] * a[2];
  double ww = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  double uw = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  double pu = p[0] * a[0] + p[1] * a[1] + p[2] * a[2];
  double pw = p[0] * b[0] + p[1] * b[1] + p[2] * b[2];
  double det = uu * ww - uw * uw;
  // Collinear or repeated centres: no plane to measure in, the point is far.
  if (!(det > 1e-12 * uu * ww)) return 99999;
  // s and t are the coordinates of p along a and b; h is its squared distance from the origin
  // corner.
  double s = (pu * ww - pw * uw) / det;
  double t = (pw * uu - pu * uw) / det;
  double h = s * s * uu + t * t * ww + 2 * s * t * uw;
  if (s + t > 1) {
    if (!(s > 0 && t > 0)) return 99999;
    double s1 = s - 1;
    // Beyond the edge from a to b, Pythagoras gives the squared distance to that edge's line: e is
    // (p - a) dot (b - a). For unit a and b at right angles and p = a + b, it is 1 - 1/2 = 0.5.
    double e = (s1 - t) * uw - s1 * uu + t * ww;
    return s1 * s1 * uu + t * t * ww + 2 * s1 * t * uw - e * e / (uu + ww - 2 * uw);
  }
  if (s >= 0 && t >= 0) return 0;
  if (s >= 0) return h - pu * pu / uu;
  if (t > 0) return h - pw * pw / ww;
  return 99999;
}

int cmVertex(const void* x, const void* y) {
  double u = *(const double*)x, v = *(const double*)y;
  // Compared rather than subtracted, because a difference such as 0.3 would become 0 as an int and
  // read as equal.
  return u > v ? 1 : (u < v ? -1 : 0);
}
