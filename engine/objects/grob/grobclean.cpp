// Point and triangle clean-up of graphics objects: merging points closer
// than 1e-4, orienting triangles over shared edges, points reordered per
// hierarchy leaf, permutations applied in place along their cycles, and
// the unique vertices of face lists.
#include "engine/objects/grob/grobclean.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivsort.h"
#include "base/values/numvector.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobclean {

const float kTolerance = 1e-4f;

// A reference to one point's coordinates. The order compares coordinates
// with a tolerance and then the colour bytes; it is no strict weak order,
// which the system's quicksort tolerates (its scans stop at the range
// ends) where std::sort would not.
struct GrobPoint {
  const float* p = nullptr;
  static long long krdelta;  // floats from points to kr, 0 without colours

  bool operator<(const GrobPoint& o) const {
    for (int k = 0; k < 3; k++)
      if (std::fabs(p[k] - o.p[k]) >= kTolerance) return p[k] < o.p[k];
    if (!krdelta) return false;
    return memcmp(p + krdelta, o.p + krdelta, 3 * sizeof(float)) < 0;
  }
};
long long GrobPoint::krdelta = 0;

template <class T>
T* newArray(long long n, bool scratch, const char* type) {
  if (n <= 0) n = 1;
  void* p = scratch ? banew(static_cast<size_t>(n) * sizeof(T)) : vkNNew(sizeof(T), n, type, __FILE__, __LINE__);
  return static_cast<T*>(p);
}

void release(void* p, bool scratch) {
  if (!scratch) free(p);
}

// Rewrites every index of v that names a point through map: the first
// `indices` of each item of `width` ints (a line's colour code stays).
void renumber(int* v, long long n, const int* map, int npoints, int width = 1, int indices = 1) {
  for (long long i = 0; v && i < n; i++)
    if (i % width < indices && v[i] >= 0 && v[i] < npoints) v[i] = map[v[i]];
}

// Position of point x in triangle t (the first match), or -1.
int positionIn(const int* t, int x) { return t[0] == x ? 0 : t[1] == x ? 1 : t[2] == x ? 2 : -1; }

bool holds(const int* t, int x) { return positionIn(t, x) >= 0; }

// Whether the edge x -> y runs the same way in s and in t.
bool sameWay(const int* s, const int* t, int x, int y) {
  int ds = positionIn(s, y) - positionIn(s, x), dt = positionIn(t, y) - positionIn(t, x);
  return ((ds - dt) % 3 + 3) % 3 == 0;
}

}  // namespace grobclean

bool sortUniquePoints(S_VAGROB* g, bool scratch) {
  using namespace grobclean;
  if (!g || !g->points || g->npoints <= 0) return true;
  int n = g->npoints;
  std::vector<GrobPoint> refs(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) refs[static_cast<size_t>(i)].p = g->points + 3LL * i;
  GrobPoint::krdelta = g->kr ? g->kr - g->points : 0;
  kivSort(refs.data(), 0, n - 1, 1);

  std::vector<int> map(static_cast<size_t>(n));
  int kept = 0;
  for (int k = 0; k < n; k++) {
    const float* p = refs[static_cast<size_t>(k)].p;
    bool duplicate = false;
    if (k > 0) {
      const float* q = refs[static_cast<size_t>(k) - 1].p;
      duplicate = std::fabs(p[0] - q[0]) < kTolerance && std::fabs(p[1] - q[1]) < kTolerance &&
                  std::fabs(p[2] - q[2]) < kTolerance &&
                  (!g->kr || memcmp(p + GrobPoint::krdelta, q + GrobPoint::krdelta, 3 * sizeof(float)) == 0);
    }
    map[static_cast<size_t>((p - g->points) / 3)] = duplicate ? kept - 1 : kept++;
  }
  GrobPoint::krdelta = 0;

  float* points = newArray<float>(3LL * kept, scratch, "float");
  float* norm = points && g->norm ? newArray<float>(3LL * kept, scratch, "float") : nullptr;
  float* kr = points && g->kr ? newArray<float>(3LL * kept, scratch, "float") : nullptr;
  if (!points || (g->norm && !norm) || (g->kr && !kr)) {
    release(points, scratch), release(norm, scratch), release(kr, scratch);
    return false;
  }
  for (int i = 0; i < n; i++) {
    long long to = 3LL * map[static_cast<size_t>(i)], from = 3LL * i;
    memcpy(points + to, g->points + from, 3 * sizeof(float));
    if (norm) memcpy(norm + to, g->norm + from, 3 * sizeof(float));
    if (kr) memcpy(kr + to, g->kr + from, 3 * sizeof(float));
  }
  renumber(g->tr, g->tr ? 3LL * g->ntr : 0, map.data(), n);
  renumber(g->ll, g->ll ? static_cast<long long>(grobLineInts(g)) * g->nll : 0, map.data(), n, grobLineInts(g), 2);
  release(g->points, scratch), release(g->norm, scratch), release(g->kr, scratch);
  g->points = points;
  g->norm = norm;
  g->kr = kr;
  g->npoints = kept;
  g->flags |= VA_MODIFIED;
  if (settingOn("l_info")) wrou(" Info> %d redundant points removed.\n", n - kept);
  return true;
}

int fixGrobNormals(S_VAGROB* g) {
  using namespace grobclean;
  if (!g) return 0;
  if (!sortUniquePoints(g, false)) return 0;
  // A count without points behind it names no point a triangle could use.
  int n = g->points ? g->npoints : 0, ntr = g->tr ? g->ntr : 0;
  int* tr = g->tr;
  auto valid = [&](int t) {
    const int* c = tr + 3LL * t;
    return c[0] >= 0 && c[0] < n && c[1] >= 0 && c[1] < n && c[2] >= 0 && c[2] < n;
  };
  // The incidence lists in one block: a triangle's three points stay the
  // same when it is reversed, so every list's length is known up front.
  std::vector<int> start(static_cast<size_t>(n) + 1, 0), fill, lists;
  for (int t = 0; t < ntr; t++)
    if (valid(t))
      for (int j = 0; j < 3; j++) start[static_cast<size_t>(tr[3LL * t + j]) + 1]++;
  for (int p = 0; p < n; p++) start[static_cast<size_t>(p) + 1] += start[static_cast<size_t>(p)];
  fill.assign(start.begin(), start.end() - 1);
  lists.resize(static_cast<size_t>(start[static_cast<size_t>(n)]));
  auto listOf = [&](int p, int& first, int& length) {
    first = start[static_cast<size_t>(p)];
    length = fill[static_cast<size_t>(p)] - first;
  };

  long long duplicates = 0, reversed = 0;
  for (int t = 0; t < ntr; t++) {
    if (!valid(t)) continue;
    int* c = tr + 3LL * t;
    auto reverse = [&]() {
      int b = c[1];
      c[1] = c[2];
      c[2] = b;
      reversed++;
    };
    int a = c[0], first, length;
    listOf(a, first, length);
    for (int k = 0; k < length; k++) {
      const int* s = tr + 3LL * lists[static_cast<size_t>(first + k)];
      bool second = holds(s, c[1]), third = holds(s, c[2]);
      if (second) {
        if (third) duplicates++;
        if (sameWay(s, c, a, c[1])) reverse();
      }
      if (third && sameWay(s, c, a, c[2])) reverse();
    }
    for (int k = 0;; k++) {
      listOf(c[1], first, length);
      if (k >= length) break;
      const int* s = tr + 3LL * lists[static_cast<size_t>(first + k)];
      if (holds(s, c[2]) && sameWay(s, c, c[1], c[2])) reverse();
    }
    for (int j = 0; j < 3; j++) lists[static_cast<size_t>(fill[static_cast<size_t>(c[j])]++)] = t;
  }
  if (reversed) g->flags |= VA_MODIFIED;

  if (settingOn("l_info")) {
    bool any = false;
    for (int p = 0; p < n; p++) {
      if (start[static_cast<size_t>(p) + 1] != start[static_cast<size_t>(p)]) continue;
      wrou(any ? ",%d" : " Info> points %d", p);
      any = true;
    }
    if (any) wrou(" are not used.\n");
    if (duplicates > 0) wrou(" Info> %lld duplicate triangles found.\n", duplicates);
    if (reversed > 0) wrou(" Info> %lld triangles reversed.\n", reversed);
  }
  return 1;
}

void makeCyclesArray(int n, int* v) {
  // In one pass: a cycle starts at its smallest position, where the pass
  // meets it first. Its members keep their values (the next position),
  // marked by -2n until the pass reaches them; its last member gets minus
  // the next cycle's start, or 0 after the last cycle. Values from -n to 0
  // at positions above 0 are such last members.
  if (n <= 0) return;
  const long long mark = 2LL * n;
  int last = -1, firstStart = 0;
  for (int i = 0; i < n; i++) {
    long long x = v[i];
    if (x < -n) {
      v[i] = static_cast<int>(x + mark);
      continue;
    }
    if (x == i || (i > 0 && x <= 0) || x >= n) continue;
    if (last >= 0) v[last] = -i;
    else firstStart = i;
    int k = i;
    for (int steps = 0; steps < n; steps++) {
      int next = v[k];
      if (next == i || next < 0 || next >= n) break;
      if (k != i) v[k] = static_cast<int>(next - mark);
      k = next;
    }
    v[k] = 0;
    last = k;
  }
  if (firstStart > 0 && v[0] == 0) v[0] = -firstStart;
}

void applyCycles(int n, const int* chain, int* e, int width) {
  if (n <= 0 || width <= 0 || width > 16) return;
  int spare[16];
  int k = chain[0] < 0 ? -chain[0] : chain[0] > 0 ? 0 : -1;
  while (k > 0 || (k == 0 && chain[0] > 0)) {
    int s = k;
    memcpy(spare, e + static_cast<long long>(width) * s, sizeof(int) * static_cast<size_t>(width));
    for (int steps = 0; chain[k] > 0 && chain[k] < n && steps < n; steps++) {
      memcpy(e + static_cast<long long>(width) * k, e + static_cast<long long>(width) * chain[k],
             sizeof(int) * static_cast<size_t>(width));
      k = chain[k];
    }
    memcpy(e + static_cast<long long>(width) * k, spare, sizeof(int) * static_cast<size_t>(width));
    int next = -chain[k];
    if (next <= s || next >= n) break;  // cycles start in ascending order
    k = next;
  }
}

bool VekGrob::reorderPoints(const NumVector<int>& order) {
  using namespace grobclean;
  if (!grob) return false;
  S_VAGROB* g = grob;
  int m = order.size();
  for (int k = 0; k < m; k++)
    if (order[k] < 0 || order[k] >= g->npoints || !g->points) return false;
  bool scratch = isbfcm(g);
  float* points = newArray<float>(3LL * m, scratch, "float");
  float* norm = points && g->norm ? newArray<float>(3LL * m, scratch, "float") : nullptr;
  float* kr = points && g->kr ? newArray<float>(3LL * m, scratch, "float") : nullptr;
  if (!points || (g->norm && !norm) || (g->kr && !kr)) {
    release(points, scratch), release(norm, scratch), release(kr, scratch);
    return false;
  }
  for (int k = 0; k < m; k++) {
    long long to = 3LL * k, from = 3LL * order[k];
    memcpy(points + to, g->points + from, 3 * sizeof(float));
    if (norm) memcpy(norm + to, g->norm + from, 3 * sizeof(float));
    if (kr) memcpy(kr + to, g->kr + from, 3 * sizeof(float));
  }
  release(g->points, scratch), release(g->norm, scratch), release(g->kr, scratch);
  g->points = points;
  g->norm = norm;
  g->kr = kr;
  g->npoints = m;
  g->flags |= VA_MODIFIED;
  return true;
}

bool VekGrob::arrangePointsByGroupedTriangles() {
  if (!grob || !grob->points) return false;
  S_VAGROB* g = grob;
  killGrobLines(g, isbfcm(g));
  int n = g->npoints, ntr = g->tr ? g->ntr : 0;
  std::vector<int> map(static_cast<size_t>(n > 0 ? n : 0), -1);
  std::vector<char> done(static_cast<size_t>(ntr), 0);
  NumVector<int> order;
  // A corner's point gets a new index unless it has one from this leaf.
  auto place = [&](int c, int floor) {
    int& p = g->tr[c];
    if (p < 0 || p >= n) return;
    int& to = map[static_cast<size_t>(p)];
    if (to < 0 || to < floor) {
      to = order.size();
      order.append(p);
    }
    p = to;
  };
  if (g->graph) {
    GrobNode* nodes = g->graph->nodes.refData();
    for (int i = 0; i < g->graph->nodes.size(); i++) {
      GrobNode& leaf = nodes[i];
      if (!leaf.isLeaf()) continue;
      leaf.firstPoint = order.size();
      for (int t = leaf.firstTr; leaf.ntr > 0 && t >= 0 && t < leaf.firstTr + leaf.ntr && t < ntr; t++) {
        if (done[static_cast<size_t>(t)]) continue;
        done[static_cast<size_t>(t)] = 1;
        for (int j = 0; j < 3; j++) place(3 * t + j, leaf.firstPoint);
      }
      leaf.npoints = order.size() - leaf.firstPoint;
    }
  }
  // Triangles outside every leaf (all of them without a hierarchy) must
  // still name the points they use after the reordering.
  for (int t = 0; t < ntr; t++)
    if (!done[static_cast<size_t>(t)])
      for (int j = 0; j < 3; j++) place(3 * t + j, 0);
  if (g->graph) g->graph->buildNodeIndexes();
  return reorderPoints(order);
}

bool VertexOrderer::orderBy(const KivUniqueIndex<GrobVertex>& index) {
  int n = index.count();
  positions = GVector<float>(3 * n);
  normals = normals_ ? GVector<float>(3 * n) : GVector<float>();
  textures = textures_ ? GVector<float>(2 * n) : GVector<float>();
  allTextured = textures_ != nullptr;
  const KivMap<GrobVertex, int>& map = index.map();
  for (auto it = map.begin(); it != map.end(); ++it) {
    const GrobVertex& k = it.key();
    int a = it.value();
    if (a < 0 || a >= n || k.position < 0 || k.position >= npositions_) return false;
    memcpy(positions.refData() + 3LL * a, positions_ + 3LL * k.position, 3 * sizeof(float));
    if (normals_) {
      if (k.normal < 0 || k.normal >= nnormals_) return false;
      memcpy(normals.refData() + 3LL * a, normals_ + 3LL * k.normal, 3 * sizeof(float));
    }
    if (!textures_) continue;
    if (k.texture < 0 || k.texture >= ntextures_) {
      if (k.texture != -1) return false;
      allTextured = false;
      continue;
    }
    textures.r(2 * a) = textures_[3LL * k.texture];
    textures.r(2 * a + 1) = textures_[3LL * k.texture + 1];
  }
  return true;
}
