// Angle-weighted vertex normals: a vertex gets the unit normal of each of
// its triangles times the triangle's interior angle there, then the sum is
// normalised. Angles come from the fast arctangent; the one that may be
// obtuse is π minus the other two.
#include "engine/shell/interp/grobnormal.h"

#include <cmath>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/splinegrid.h"
#include "engine/util/vkalloc.h"

namespace grobnormal {

struct Vec {
  double x, y, z;
};
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec at(const float* p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }

// The interior angles at A, B and C of a triangle with u = A - B, w = C - B
// and |u x w| = m. The cosines are proportional to |u|² - u·w, u·w and
// |w|² - u·w; the smallest of these may belong to an obtuse angle.
inline void angles(Vec u, Vec w, double m, double* out) {
  double uw = dot(u, w), d[3] = {dot(u, u) - uw, uw, dot(w, w) - uw};
  int k = 0;
  for (int i = 1; i < 3; i++)
    if (d[i] < d[k]) k = i;
  double sum = 0;
  for (int i = 0; i < 3; i++) {
    if (i == k) continue;
    out[i] = atan2my(m, d[i] > 0 ? d[i] : 0);
    sum += out[i];
  }
  out[k] = M_PI - sum;
}

float* normalsOf(S_VAGROB* g) {
  if (g->norm) return g->norm;
  long long n = 3LL * g->npoints;
  // A record in the scratch buffer keeps its arrays there.
  if (isbfcm(g)) return g->norm = static_cast<float*>(banew0(sizeof(float) * static_cast<size_t>(n)));
  return g->norm = NNEW0(float, n);
}

}  // namespace grobnormal

int mkGrobNormal(S_VAGROB* g) {
  using grobnormal::Vec;
  using grobnormal::at;
  using grobnormal::cross;
  using grobnormal::dot;
  if (!g || g->npoints <= 0 || !g->points) return 1;
  float* nv = grobnormal::normalsOf(g);
  if (!nv) return 0;
  std::memset(nv, 0, sizeof(float) * 3 * static_cast<size_t>(g->npoints));
  bool debug = settingOn("l_bug");
  for (int t = 0; g->tr && t < g->ntr; t++) {
    const int* k = g->tr + 3 * t;
    if (k[0] < 0 || k[1] < 0 || k[2] < 0 || k[0] >= g->npoints || k[1] >= g->npoints || k[2] >= g->npoints)
      continue;
    Vec a = at(g->points, k[0]), b = at(g->points, k[1]), c = at(g->points, k[2]);
    Vec u = a - b, w = c - b, n = cross(u, w);
    double m2 = dot(n, n);
    if (!(m2 > 0)) {
      if (debug) wrou(" hey! zero normal @ triple %d %d %d\n", k[0], k[1], k[2]);
      continue;
    }
    double m = std::sqrt(m2), angle[3];
    grobnormal::angles(u, w, m, angle);
    if (debug)
      wrou(" XXXXXX tri(%d,%d,%d) angles=%5.1f %5.1f %5.1f [deg]\n", k[0], k[1], k[2], angle[0] * 180 / M_PI,
           angle[1] * 180 / M_PI, angle[2] * 180 / M_PI);
    for (int j = 0; j < 3; j++) {
      float* p = nv + 3 * k[j];
      p[0] += static_cast<float>(n.x / m * angle[j]);
      p[1] += static_cast<float>(n.y / m * angle[j]);
      p[2] += static_cast<float>(n.z / m * angle[j]);
    }
  }
  for (int i = 0; i < g->npoints; i++) {
    float* p = nv + 3 * i;
    double len = std::sqrt(static_cast<double>(p[0]) * p[0] + static_cast<double>(p[1]) * p[1] +
                           static_cast<double>(p[2]) * p[2]);
    if (!(len > 0)) {
      if (debug) wrou(" hey! zero normal @ point #%d\n", i + 1);
      continue;
    }
    for (int j = 0; j < 3; j++) p[j] = static_cast<float>(p[j] / len);
  }
  return 1;
}
