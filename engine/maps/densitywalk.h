// The body of densityImages: the whole-cell images of one symmetry image
// of an atom that reach a submap, and the submap points within the
// profile's reach of each, with squared distances carried by differences.
#ifndef VKB_ENGINE_MAPS_DENSITYWALK_H
#define VKB_ENGINE_MAPS_DENSITYWALK_H

#include <cmath>

#include "engine/maps/densitymodel.h"

namespace densitywalk {

// The first and last submap index along an axis whose points lie within
// h (fractional) of the coordinate v; first > last when there are none.
// Limits are clamped in double so that wild coordinates cannot overflow.
inline void indexRange(double v, double lo, double h, int N, int count, int* first, int* last) {
  double a = std::ceil((v - lo - h) * N), b = std::floor((v - lo + h) * N);
  if (a < 0) a = 0;
  if (b > count - 1) b = count - 1;
  if (!(a <= b)) {
    *first = 1, *last = 0;
    return;
  }
  *first = static_cast<int>(a), *last = static_cast<int>(b);
}

// v moved by whole cells into [from, from + 1).
inline double intoCell(double v, double from) { return v - std::floor(v - from); }

}  // namespace densitywalk

template <class Visit>
int densityImages(const S_DFRAME& f, const double* op, const double* x, const S_DPROF& p, int firstOnly,
                  Visit&& visit) {
  const double reach2 = p.rho2[0];
  const double h[3] = {p.reach * f.half[0], p.reach * f.half[1], p.reach * f.half[2]};
  double s[3];
  for (int i = 0; i < 3; i++) s[i] = op[4 * i] * x[0] + op[4 * i + 1] * x[1] + op[4 * i + 2] * x[2] + op[4 * i + 3];
  for (int i = 0; i < 3; i++) {
    s[i] = densitywalk::intoCell(s[i], f.lo[i] - h[i]);
    if (i < 2 && s[i] > f.hi[i] + h[i]) return 0;
  }
  if (!(s[0] == s[0] && s[1] == s[1] && s[2] == s[2])) return 0;
  const double gxx = f.G[0][0], gyy = f.G[1][1], gzz = f.G[2][2];
  const double gxy = f.G[0][1], gxz = f.G[0][2], gyz = f.G[1][2];
  const double ux = 1.0 / f.N[0], uy = 1.0 / f.N[1], uz = 1.0 / f.N[2];
  // Along a row the squared distance grows by d1, which grows by ddx.
  const double ddx = 2 * gxx * ux * ux;
  int images = 0;
  for (double zz = s[2]; zz <= f.hi[2] + h[2]; zz += 1)
    for (double yy = s[1]; yy <= f.hi[1] + h[1]; yy += 1)
      for (double xx = s[0]; xx <= f.hi[0] + h[0]; xx += 1) {
        images++;
        int i0, i1, j0, j1, k0, k1;
        densitywalk::indexRange(xx, f.lo[0], h[0], f.N[0], f.count[0], &i0, &i1);
        densitywalk::indexRange(yy, f.lo[1], h[1], f.N[1], f.count[1], &j0, &j1);
        densitywalk::indexRange(zz, f.lo[2], h[2], f.N[2], f.count[2], &k0, &k1);
        if (i0 <= i1 && j0 <= j1 && k0 <= k1) {
          for (int k = k0; k <= k1; k++) {
            const double dz = f.lo[2] + k * uz - zz;
            const long long zbase = k * f.stride[2];
            // The plane's offset: its first row's squared distance scaled by
            // zfactor2 while the differences along the plane are not.
            double planeOffset = 0;
            if (f.zfactor2 != 1) {
              const double dy = f.lo[1] + j0 * uy - yy, dx = f.lo[0] + i0 * ux - xx;
              const double r2 = gxx * dx * dx + gyy * dy * dy + gzz * dz * dz +
                                2 * (gxy * dx * dy + gxz * dx * dz + gyz * dy * dz);
              planeOffset = (f.zfactor2 - 1) * r2;
            }
            for (int j = j0; j <= j1; j++) {
              const double dy = f.lo[1] + j * uy - yy;
              // Along the row r2(dx) = gxx dx^2 + 2 b dx + c; its least value
              // over the whole line decides whether any point is near.
              const double b = gxy * dy + gxz * dz;
              const double c = gyy * dy * dy + gzz * dz * dz + 2 * gyz * dy * dz + planeOffset;
              const double least = c - b * b / gxx;
              if (!(least < reach2)) continue;
              // The points of the row inside the reach: dx within w of -b/gxx.
              const double w = std::sqrt((reach2 - least) / gxx), centre = -b / gxx;
              int a0, a1;
              densitywalk::indexRange(xx + centre, f.lo[0], w, f.N[0], f.count[0], &a0, &a1);
              if (a0 < i0) a0 = i0;
              if (a1 > i1) a1 = i1;
              if (a0 > a1) continue;
              double dx = f.lo[0] + a0 * ux - xx;
              double r2 = gxx * dx * dx + 2 * b * dx + c;
              double d1 = gxx * (2 * dx * ux + ux * ux) + 2 * b * ux;
              long long index = zbase + j * f.stride[1] + a0 * f.stride[0];
              for (int i = a0; i <= a1; i++) {
                if (r2 < reach2) visit(index, r2, dx, dy, dz);
                r2 += d1;
                d1 += ddx;
                dx += ux;
                index += f.stride[0];
              }
            }
          }
        }
        if (firstOnly) return images;
      }
  return images;
}

#endif
