// The geodesic sphere: the twenty faces of an icosahedron (poles on the z
// axis, two pentagonal rings at z = -+1/sqrt(5)) split into s^2 triangles
// each, the shared edge and corner points kept once, every point moved
// onto the unit sphere.
#include "engine/functions/science/geosphere.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"

namespace geosphere {

struct V3 {
  double x, y, z;
};

V3 mix(const V3& a, const V3& b, const V3& c, int i, int j, int s) {
  const double u = static_cast<double>(i) / s, v = static_cast<double>(j) / s;
  return {a.x + (b.x - a.x) * u + (c.x - a.x) * v, a.y + (b.y - a.y) * u + (c.y - a.y) * v,
          a.z + (b.z - a.z) * u + (c.z - a.z) * v};
}

// The twelve corners: 0 the pole at -z, 1..5 the lower ring, 6..10 the
// upper ring (turned by 36 degrees), 11 the pole at +z.
std::vector<V3> corners() {
  std::vector<V3> c;
  c.push_back({0., 0., -1.});
  const double z = 1. / std::sqrt(5.), r = 2. / std::sqrt(5.);
  for (int k = 0; k < 5; k++) {
    const double a = 2. * M_PI * k / 5.;
    c.push_back({r * std::cos(a), r * std::sin(a), -z});
  }
  for (int k = 0; k < 5; k++) {
    const double a = 2. * M_PI * k / 5. + M_PI / 5.;
    c.push_back({r * std::cos(a), r * std::sin(a), z});
  }
  c.push_back({0., 0., 1.});
  return c;
}

// The faces, wound the same way round (outwards): the cap around the
// lower pole, the middle band, the cap around the upper pole.
std::vector<int> faces() {
  std::vector<int> f;
  for (int k = 0; k < 5; k++) {
    const int l0 = 1 + k, l1 = 1 + (k + 1) % 5, u0 = 6 + k, u1 = 6 + (k + 1) % 5;
    f.insert(f.end(), {0, l1, l0});
    f.insert(f.end(), {l0, l1, u0});
    f.insert(f.end(), {l1, u1, u0});
    f.insert(f.end(), {11, u0, u1});
  }
  return f;
}

// A point of the subdivision by its place on the integer lattice of the
// corners' edges: shared points of two faces meet at one key.
struct Key {
  long long k;
  bool operator==(const Key& o) const { return k == o.k; }
};
struct KeyHash {
  size_t operator()(const Key& k) const { return std::hash<long long>()(k.k); }
};

}  // namespace geosphere

int geoSphereParts(int quality) { return quality > 2 ? (2 * quality) / 3 - 1 : 1; }

int grSphereIndex(int quality, S_VAGROB* g, double radius) {
  using namespace geosphere;
  if (!g) return 0;
  const long long s = geoSphereParts(quality);
  const long long nv = 10 * s * s + 2, nt = 20 * s * s;
  // Points, normals and triangles: 24 bytes a point and 12 a triangle.
  const unsigned long long bytes = static_cast<unsigned long long>(nv) * 24ull + static_cast<unsigned long long>(nt) * 12ull;
  if (s > 10000 || !pageMayAllocate(bytes)) return 0;
  float* pts = static_cast<float*>(banew0(sizeof(float) * 3 * static_cast<size_t>(nv)));
  float* nrm = pts ? static_cast<float*>(banew0(sizeof(float) * 3 * static_cast<size_t>(nv))) : nullptr;
  int* tri = nrm ? static_cast<int*>(banew0(sizeof(int) * 3 * static_cast<size_t>(nt))) : nullptr;
  if (!tri) return 0;
  const std::vector<V3> c = corners();
  const std::vector<int> f = faces();
  // A lattice point of a face is keyed by its position as a combination
  // of the twelve corners in steps of 1/s: the sorted corner pair or
  // triple with the steps, the same from every face that shares it.
  std::unordered_map<Key, int, KeyHash> seen;
  seen.reserve(static_cast<size_t>(nv) * 2);
  int count = 0;
  auto point = [&](int fa, int fb, int fc, int i, int j) {
    // The corners with their weights in steps, zero weights left out,
    // in corner order: the same list from every face through the point.
    std::pair<int, long long> cw[3] = {{fa, s - i - j}, {fb, i}, {fc, j}};
    std::sort(cw, cw + 3);
    const long long base = 12 * (s + 1) + 1;
    long long key = 0;
    for (const auto& e : cw)
      if (e.second) key = key * base + e.first * (s + 1) + e.second + 1;
    auto it = seen.find(Key{key});
    if (it != seen.end()) return it->second;
    const V3 v = mix(c[static_cast<size_t>(fa)], c[static_cast<size_t>(fb)], c[static_cast<size_t>(fc)], i, j,
                     static_cast<int>(s));
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const double u[3] = {v.x / len, v.y / len, v.z / len};
    // The points lie at -radius times the normal, so that the normals
    // point to the centre.
    for (int k = 0; k < 3; k++) {
      nrm[3 * count + k] = static_cast<float>(u[k]);
      pts[3 * count + k] = static_cast<float>(-radius * u[k]);
    }
    seen.emplace(Key{key}, count);
    return count++;
  };
  long long t = 0;
  for (size_t q = 0; q < f.size(); q += 3) {
    const int a = f[q], b = f[q + 1], cc = f[q + 2];
    for (int i = 0; i < s; i++)
      for (int j = 0; i + j < s; j++) {
        const int p00 = point(a, b, cc, i, j), p10 = point(a, b, cc, i + 1, j), p01 = point(a, b, cc, i, j + 1);
        tri[3 * t] = p00, tri[3 * t + 1] = p10, tri[3 * t + 2] = p01;
        t++;
        if (i + j < s - 1) {
          const int p11 = point(a, b, cc, i + 1, j + 1);
          tri[3 * t] = p10, tri[3 * t + 1] = p11, tri[3 * t + 2] = p01;
          t++;
        }
      }
  }
  g->points = pts;
  g->norm = nrm;
  g->tr = tri;
  g->npoints = count;
  g->ntr = static_cast<int>(t);
  g->ll = nullptr;
  g->nll = 0;
  g->kr = nullptr;
  g->flags |= GROB_ORDERED_TRIPLES;
  return count;
}
