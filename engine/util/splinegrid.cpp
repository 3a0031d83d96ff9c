// Natural cubic splines, the fast arctangent and the map-grid conversions.
#include "engine/util/mapheader.h"
#include "engine/util/splinegrid.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/shell/interp/messages.h"

// Fits and evaluates cubic curves, approximates an angle and converts points between map grid and
// Cartesian space. spline must run before splint, which needs its y2 together with the same x, y
// and n. The forward loop eliminates a tridiagonal system, leaving factors in y2 and partial
// results in u; the backward loop turns them into second derivatives. grtoco and cotogr read start
// indices, axis codes and matrix from the header on each call, so nothing is kept between calls.
void spline(const float* x, const float* y, int n, float* y2, float* u) {
  if (n < 1) return;
  y2[0] = u[0] = 0;
  for (int i = 1; i < n - 1; i++) {
    float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    float p = sig * y2[i - 1] + 2;
    y2[i] = (sig - 1) / p;
    double d = static_cast<double>(y[i + 1] - y[i]) / (x[i + 1] - x[i]) -
               static_cast<double>(y[i] - y[i - 1]) / (x[i] - x[i - 1]);
    u[i] = static_cast<float>((6 * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p);
  }
  y2[n - 1] = 0;
  for (int k = n - 2; k >= 0; k--) y2[k] = y2[k] * y2[k + 1] + u[k];
}

void splint(const float* x, const float* y, const float* y2, int n, double t, float* value) {
  if (n < 1) return;
  int lo = 0, hi = n - 1;
  // For t outside the knots the search ends in the first or last interval, whose cubic is then
  // extrapolated. With knots 0, 1, 2, 3 and t = 2, lo goes 0, 1, 2 and the interval is 2 to 3.
  while (hi - lo > 1) {
    int k = (hi + lo) / 2;
    if (x[k] > t) hi = k;
    else lo = k;
  }
  double h = static_cast<double>(x[hi]) - x[lo];
  if (h == 0) {
    *value = y[lo];
    return;
  }
  double a = (x[hi] - t) / h, b = (t - x[lo]) / h;
  *value = static_cast<float>(a * y[lo] + b * y[hi] +
                              ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * h * h / 6);
}

double atan2my(double a, double b) {
  const double c1 = 1.0585801332748215, c2 = -0.2731819698773733;
  // Dividing the smaller value by the larger keeps q within 1. The branches meet at a = b, since
  // c1 + c2 is pi / 4.
  if (b > a) {
    double q = a / b;
    return q * (c1 + c2 * q);
  }
  if (a == 0) return 0;  // a = b = 0: no direction
  double q = b / a;
  return M_PI / 2 - q * (c1 + c2 * q);
}

namespace splinegrid {

float cell(const void* header, int row, int column) {
  float v;
  std::memcpy(&v, static_cast<const char*>(header) + 4 * (MAPW_SKWMAT + 3 * row + column), 4);
  return v;
}

bool axesValid(const int32_t* k) {
  for (int s = 0; s < 3; s++)
    if (k[s] < 1 || k[s] > 3) return false;
  return true;
}

}  // namespace splinegrid

int grtoco(const void* header, double* point, double a, double b, double c) {
  using splinegrid::cell;
  int32_t k[3] = {mapHeaderWord(header, MAPW_MAPC), mapHeaderWord(header, MAPW_MAPC + 1), mapHeaderWord(header, MAPW_MAPC + 2)};
  if (!splinegrid::axesValid(k))
    // In 64 bits: a stored axis word may be the most negative int.
    return wrer(" assertion failed. index beyond range %lld %lld %lld\n", k[2] - 1LL, k[1] - 1LL, k[0] - 1LL);
  double p[3];
  // The axis code picks the slot: with codes 2, 1, 3 the column index c lands in p[1] and the row
  // index b in p[0].
  p[k[2] - 1] = mapHeaderWord(header, MAPW_NCSTART + 2) + a;
  p[k[1] - 1] = mapHeaderWord(header, MAPW_NCSTART + 1) + b;
  p[k[0] - 1] = mapHeaderWord(header, MAPW_NCSTART) + c;
  if (mapHeaderWord(header, MAPW_SKEWED)) {
    point[0] = cell(header, 0, 0) * p[0] + cell(header, 0, 1) * p[1] + cell(header, 0, 2) * p[2];
    point[1] = cell(header, 1, 1) * p[1] + cell(header, 1, 2) * p[2];
  } else {
    point[0] = cell(header, 0, 0) * p[0];
    point[1] = cell(header, 1, 1) * p[1];
  }
  point[2] = cell(header, 2, 2) * p[2];
  return 1;
}

int cotogr(const void* header, const double* point, int* index, int mode) {
  using splinegrid::cell;
  int32_t k[3] = {mapHeaderWord(header, MAPW_MAPC), mapHeaderWord(header, MAPW_MAPC + 1), mapHeaderWord(header, MAPW_MAPC + 2)};
  double m11 = cell(header, 0, 0), m22 = cell(header, 1, 1), m33 = cell(header, 2, 2);
  if (!splinegrid::axesValid(k) || m11 == 0 || m22 == 0 || m33 == 0) return 0;
  // Back-substitution of the upper triangle: exact for skewed cells too.
  double g[3];
  g[2] = point[2] / m33;
  g[1] = point[1] / m22;
  g[0] = point[0] / m11;
  if (mapHeaderWord(header, MAPW_SKEWED)) {
    // y needs the finished g[2] and x needs both, so this order is fixed.
    g[1] = (point[1] - cell(header, 1, 2) * g[2]) / m22;
    g[0] = (point[0] - cell(header, 0, 1) * g[1] - cell(header, 0, 2) * g[2]) / m11;
  }
  int out[3];
  for (int s = 2; s >= 0; s--) {
    double v = g[k[s] - 1], origin = mapHeaderWord(header, MAPW_NCSTART + s);
    // Truncation acts on the distance from the start index: v = -2.5 with origin -5 gives 2, where
    // truncating v first would give 3.
    double r = mode == 1 ? std::floor(v) - origin : mode == 2 ? std::ceil(v) - origin : std::trunc(v - origin);
    // Out of the integer range there is no grid index.
    if (!(std::fabs(r) < 2147483647.0)) return 0;
    out[k[s] - 1] = static_cast<int>(r);
  }
  // Copied once all three fit, so a return of 0 leaves index untouched.
  std::memcpy(index, out, sizeof out);
  return 1;
}
