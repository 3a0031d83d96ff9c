// The decimation of a triangle mesh: a neighbour table built once from the
// sorted corners, optional diagonal flips that lower the surface area,
// then collapses of the shortest edges (border points never move) in
// ascending order of each triangle's shortest edge, and the compaction of
// triangles and points; udsotr keeps an order array sorted after one key
// changed.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "engine/objects/commands/compresscmd.h"
#include "engine/objects/commands/grobmake.h"  // uniqueGrobPoints
#include "engine/objects/grob/grob.h"      // killGrobGraph
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "engine/util/vkalloc.h"

namespace compressgrob {

const float kOut = FLT_MAX;  // the key of a triangle out of play
const int kFanMax = 50;      // triangles a fan list holds

// The working state of one decimation.
struct Mesh {
  S_VAGROB* g;
  int ntr;
  std::vector<int> nb;     // three neighbour triangles per triangle, -1 none
  std::vector<float> key;  // squared shortest edge, kOut out of play
  double limit;            // the squared minimum edge length
  // Triangles still to look at as candidates, smallest key first (ties by
  // index); queued tells which hold a current entry.
  std::priority_queue<std::pair<float, int>, std::vector<std::pair<float, int>>, std::greater<std::pair<float, int>>>
      pending;
  std::vector<unsigned char> queued;
  std::vector<int> ringA, ringB;  // the points around a and b of a candidate
};

int* corners(Mesh& m, int t) { return m.g->tr + 3LL * t; }
bool contains(Mesh& m, int t, int p) {
  const int* v = corners(m, t);
  return v[0] == p || v[1] == p || v[2] == p;
}

// A triangle whose three indexes are distinct points of the object.
bool wellFormed(const S_VAGROB* g, int t) {
  const int* v = g->tr + 3LL * t;
  for (int c = 0; c < 3; c++)
    if (v[c] < 0 || v[c] >= g->npoints) return false;
  return v[0] != v[1] && v[1] != v[2] && v[2] != v[0];
}
bool validIndexes(const S_VAGROB* g, int t) {
  const int* v = g->tr + 3LL * t;
  for (int c = 0; c < 3; c++)
    if (v[c] < 0 || v[c] >= g->npoints) return false;
  return true;
}

double squaredDistance(const float* a, const float* b) {
  double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// The smallest squared edge (edges 0-1, 1-2, 2-0).
float shortestEdge(Mesh& m, int t) {
  const int* v = corners(m, t);
  const float* p = m.g->points;
  double d = std::min(squaredDistance(p + 3LL * v[0], p + 3LL * v[1]),
                      std::min(squaredDistance(p + 3LL * v[1], p + 3LL * v[2]), squaredDistance(p + 3LL * v[2], p + 3LL * v[0])));
  return static_cast<float>(d);
}

int nofNeighbours(Mesh& m, int t) {
  int n = 0;
  for (int k = 0; k < 3; k++) n += m.nb[3 * static_cast<size_t>(t) + k] >= 0;
  return n;
}

// Into the first free slot; a fourth neighbour takes the third slot.
void addNeighbour(Mesh& m, int t, int u) {
  int* s = &m.nb[3 * static_cast<size_t>(t)];
  for (int k = 0; k < 3; k++)
    if (s[k] < 0) {
      s[k] = u;
      return;
    }
  s[2] = u;
}

// Replaces the slot holding from by to; false when no slot holds it.
bool replaceNeighbour(Mesh& m, int t, int from, int to) {
  int* s = &m.nb[3 * static_cast<size_t>(t)];
  for (int k = 0; k < 3; k++)
    if (s[k] == from) {
      s[k] = to;
      return true;
    }
  return false;
}

// Triangles sharing an edge, found from the corners grouped by point: for
// each corner, the later triangles of its point that hold one of the
// triangle's higher points.
void buildNeighbours(Mesh& m) {
  const int np = m.g->npoints;
  std::vector<int> start(static_cast<size_t>(np) + 1, 0);
  for (int t = 0; t < m.ntr; t++)
    if (wellFormed(m.g, t))
      for (int c = 0; c < 3; c++) start[static_cast<size_t>(corners(m, t)[c]) + 1]++;
  for (int p = 0; p < np; p++) start[static_cast<size_t>(p) + 1] += start[static_cast<size_t>(p)];
  std::vector<int> byPoint(static_cast<size_t>(start[static_cast<size_t>(np)]));
  std::vector<int> at(start.begin(), start.end() - 1);
  for (int t = 0; t < m.ntr; t++)
    if (wellFormed(m.g, t))
      for (int c = 0; c < 3; c++) byPoint[static_cast<size_t>(at[static_cast<size_t>(corners(m, t)[c])]++)] = t;
  for (int p = 0; p < np; p++) {
    const int from = start[static_cast<size_t>(p)], to = start[static_cast<size_t>(p) + 1];
    for (int i = from; i < to; i++) {
      const int t = byPoint[static_cast<size_t>(i)];
      const int* v = corners(m, t);
      for (int j = i + 1; j < to; j++) {
        const int u = byPoint[static_cast<size_t>(j)];
        bool shares = false;
        for (int c = 0; c < 3 && !shares; c++) shares = v[c] > p && contains(m, u, v[c]);
        if (!shares) continue;
        addNeighbour(m, t, u);
        addNeighbour(m, u, t);
      }
    }
  }
}

// The corner of t that is neither a nor b.
int thirdPoint(Mesh& m, int t, int a, int b) {
  const int* v = corners(m, t);
  for (int c = 0; c < 3; c++)
    if (v[c] != a && v[c] != b) return v[c];
  return -1;
}

// The two points t and u share, a first in t's order; false when they do
// not share exactly two.
bool sharedEdge(Mesh& m, int t, int u, int* a, int* b) {
  const int* v = corners(m, t);
  int found[3], n = 0;
  for (int c = 0; c < 3; c++)
    if (contains(m, u, v[c])) found[n++] = v[c];
  if (n != 2) return false;
  *a = found[0], *b = found[1];
  return true;
}

// The neighbour of t other than skip that holds both points, or -1.
int neighbourWith(Mesh& m, int t, int skip, int p, int q) {
  for (int k = 0; k < 3; k++) {
    int n = m.nb[3 * static_cast<size_t>(t) + k];
    if (n >= 0 && n != skip && contains(m, n, p) && contains(m, n, q)) return n;
  }
  return -1;
}

double crossLength(const float* o, const float* x, const float* y) {
  double ux = x[0] - o[0], uy = x[1] - o[1], uz = x[2] - o[2];
  double vx = y[0] - o[0], vy = y[1] - o[1], vz = y[2] - o[2];
  double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  return std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Flips the diagonal of t and u where the two triangles on the other
// diagonal have the smaller total area. 1 flipped, 0 not, -1 after the
// report of a slot that does not match the mesh.
int flipPair(Mesh& m, int t, int u) {
  int a, b;
  if (!sharedEdge(m, t, u, &a, &b)) return wrer("Vek-absurd"), -1;
  const int c = thirdPoint(m, t, a, b), d = thirdPoint(m, u, a, b);
  if (c < 0 || d < 0 || c == d) return 0;
  const float* p = m.g->points;
  const float *A = p + 3LL * a, *B = p + 3LL * b, *C = p + 3LL * c, *D = p + 3LL * d;
  double other = crossLength(A, C, D) + crossLength(B, C, D);
  double now = crossLength(A, B, C) + crossLength(A, B, D);
  // |(A-C) x (A-D)| is the length of the cross product at A, likewise at B.
  if (settingOn("l_bug")) wrou(">>>> %f %f\n", other, now);
  if (!(other < now)) return 0;
  // t keeps the shared point that its order puts first: t = (x, y, C) with
  // x -> y the shared edge in t's order keeps x.
  int* tv = corners(m, t);
  int first = a, second = b;
  for (int k = 0; k < 3; k++)
    if (tv[k] == b && tv[(k + 1) % 3] == a) first = b, second = a;
  const int x = neighbourWith(m, t, u, second, c);  // t's side that goes to u
  const int z = neighbourWith(m, u, t, first, d);   // u's side that goes to t
  for (int k = 0; k < 3; k++)
    if (tv[k] == second) tv[k] = d;
  int* uv = corners(m, u);
  for (int k = 0; k < 3; k++)
    if (uv[k] == first) uv[k] = c;
  // x and z change sides: out of their old triangle's slots first, so that
  // the new slot is a free one.
  if (x >= 0) replaceNeighbour(m, t, x, -1);
  if (z >= 0) replaceNeighbour(m, u, z, -1);
  if (x >= 0) {
    if (!replaceNeighbour(m, x, t, u)) return wrer(" VEK-absurd "), -1;
    addNeighbour(m, u, x);
  }
  if (z >= 0) {
    if (!replaceNeighbour(m, z, u, t)) return wrer(" VEK-absurd "), -1;
    addNeighbour(m, t, z);
  }
  return 1;
}

// One pass of flips over the triangles in index order. 1, or 0 after the
// report of an inconsistent slot.
int flipAll(Mesh& m) {
  int flipped = 0;
  for (int t = 0; t < m.ntr; t++)
    for (int k = 0; k < 3; k++) {
      int u = m.nb[3 * static_cast<size_t>(t) + k];
      if (u < 0) continue;
      int r = flipPair(m, t, u);
      if (r < 0) return 0;
      flipped += r;
    }
  if (settingOn("l_info")) wrou(" Info> %d triangle pairs flipped\n", flipped);
  return 1;
}

// Queues t as a candidate when its key can take part.
void offer(Mesh& m, int t) {
  if (t < 0 || m.queued[static_cast<size_t>(t)]) return;
  float k = m.key[static_cast<size_t>(t)];
  if (!(k <= m.limit)) return;
  m.queued[static_cast<size_t>(t)] = 1;
  m.pending.push({k, t});
}

// t changed (points, key or neighbours): it, its neighbours and theirs
// may have become candidates or partners.
void touched(Mesh& m, int t) {
  offer(m, t);
  for (int k = 0; k < 3; k++) {
    int n = m.nb[3 * static_cast<size_t>(t) + k];
    if (n < 0) continue;
    offer(m, n);
    for (int j = 0; j < 3; j++) offer(m, m.nb[3 * static_cast<size_t>(n) + j]);
  }
}

void setKey(Mesh& m, int t, float k) {
  if (m.key[static_cast<size_t>(t)] == k) return;
  m.key[static_cast<size_t>(t)] = k;
  m.queued[static_cast<size_t>(t)] = 0;  // the old entry is stale now
}

// The two neighbours of t other than t2 share a point besides t's third
// point: collapsing would fold the mesh.
bool tetrahedral(Mesh& m, int t, int t2, int a, int b) {
  int side[2], n = 0;
  for (int k = 0; k < 3; k++) {
    int x = m.nb[3 * static_cast<size_t>(t) + k];
    if (x >= 0 && x != t2 && n < 2) side[n++] = x;
  }
  if (n < 2) return false;
  const int c = thirdPoint(m, t, a, b);
  const int* v = corners(m, side[0]);
  for (int i = 0; i < 3; i++)
    if (v[i] != c && contains(m, side[1], v[i])) return true;
  return false;
}

// The partner of candidate t: a later triangle of equal key with three
// neighbours sharing an edge with it; -1 when there is none or the pair
// would fold the mesh.
int partner(Mesh& m, int t, int* a, int* b) {
  if (nofNeighbours(m, t) < 3) return -1;
  const float k = m.key[static_cast<size_t>(t)];
  int best = -1;
  for (int s = 0; s < 3; s++) {
    int u = m.nb[3 * static_cast<size_t>(t) + s];
    if (u < 0 || u <= t || m.key[static_cast<size_t>(u)] != k || nofNeighbours(m, u) < 3) continue;
    int x, y;
    if (!sharedEdge(m, t, u, &x, &y)) continue;
    if (best < 0 || u < best) best = u, *a = x, *b = y;
  }
  if (best < 0) return -1;
  if (tetrahedral(m, t, best, *a, *b) || tetrahedral(m, best, t, *a, *b)) {
    if (settingOn("l_bug")) wrwarn("found a tetrahedral configuration\n");
    return -1;
  }
  return best;
}

// The fan of triangles around point p from t away from t2: 1 closed
// (t2 reached), 0 open (the border reached; t2's other neighbour holding p
// ends the list), -1 when the fan would exceed kFanMax triangles or the
// walk does not close (after the warning for an overlong fan).
int walkFan(Mesh& m, int p, int t, int t2, std::vector<int>* fan, const char* warning) {
  fan->clear();
  int prev = t2, cur = t;
  auto full = [&]() {
    if (static_cast<int>(fan->size()) < kFanMax) return false;
    if (settingOn("l_warn")) wrwarn(warning, static_cast<int>(fan->size()));
    return true;
  };
  for (;;) {
    int next = -1;
    for (int k = 0; k < 3 && next < 0; k++) {
      int n = m.nb[3 * static_cast<size_t>(cur) + k];
      if (n >= 0 && n != prev && n != cur && contains(m, n, p)) next = n;
    }
    if (next == t2) return fan->empty() ? -1 : 1;
    if (next == t) return -1;  // a loop that misses t2: the links are not a fan
    if (next < 0) break;
    if (full()) return -1;
    fan->push_back(next);
    prev = cur, cur = next;
  }
  for (int k = 0; k < 3; k++) {
    int n = m.nb[3 * static_cast<size_t>(t2) + k];
    if (n >= 0 && n != t && contains(m, n, p)) {
      if (full()) return -1;
      fan->push_back(n);
      break;
    }
  }
  return fan->empty() ? -1 : 0;
}

// The points around p: of t, t2 and the triangles met walking round p from
// t away from t2 and, when that reaches the border, from t2 away from t.
// False when the walk grows beyond two fans.
bool pointsAround(Mesh& m, int p, int t, int t2, std::vector<int>* ring) {
  ring->clear();
  auto take = [&](int x) {
    for (int c = 0; c < 3; c++)
      if (corners(m, x)[c] != p) ring->push_back(corners(m, x)[c]);
  };
  take(t), take(t2);
  int walked = 0;
  for (int side = 0; side < 2; side++) {
    int prev = side ? t : t2, cur = side ? t2 : t;
    for (;;) {
      int next = -1;
      for (int k = 0; k < 3 && next < 0; k++) {
        int n = m.nb[3 * static_cast<size_t>(cur) + k];
        if (n >= 0 && n != prev && n != cur && contains(m, n, p)) next = n;
      }
      if (next == t2 || next == t) return true;  // closed round p
      if (next < 0) break;
      if (++walked > 2 * kFanMax) return false;
      take(next);
      prev = cur, cur = next;
    }
  }
  return true;
}

// Collapsing ab keeps the mesh a surface only when the points around a and
// around b have no point in common besides the far corners c and d of t
// and t2: another common point would give its edge to a third triangle.
bool linkAllows(Mesh& m, int t, int t2, int a, int b, std::vector<int>& ra, std::vector<int>& rb) {
  if (!pointsAround(m, a, t, t2, &ra) || !pointsAround(m, b, t, t2, &rb)) return false;
  const int c = thirdPoint(m, t, a, b), d = thirdPoint(m, t2, a, b);
  std::sort(rb.begin(), rb.end());
  for (int q : ra)
    if (q != a && q != b && q != c && q != d && std::binary_search(rb.begin(), rb.end(), q)) return false;
  return true;
}

void removeTriangle(Mesh& m, int t) {
  int* v = corners(m, t);
  v[0] = v[1] = v[2] = -1;
  setKey(m, t, kOut);
  for (int k = 0; k < 3; k++) m.nb[3 * static_cast<size_t>(t) + k] = -1;
}

void replacePoint(Mesh& m, const std::vector<int>& fan, int from, int to) {
  for (int t : fan) {
    int* v = corners(m, t);
    for (int c = 0; c < 3; c++)
      if (v[c] == from) v[c] = to;
  }
}

// Point a takes the midpoint of a and b, the normalised sum of their
// normals and the mean of their colours.
void mergeInto(S_VAGROB* g, int a, int b) {
  float* p = g->points;
  for (int c = 0; c < 3; c++) p[3LL * a + c] = 0.5f * (p[3LL * a + c] + p[3LL * b + c]);
  if (g->norm) {
    float* n = g->norm;
    double s[3], l = 0;
    for (int c = 0; c < 3; c++) s[c] = n[3LL * a + c] + n[3LL * b + c], l += s[c] * s[c];
    l = l > 0 ? std::sqrt(l) : 1;
    for (int c = 0; c < 3; c++) n[3LL * a + c] = static_cast<float>(s[c] / l);
  }
  if (g->kr)
    for (int c = 0; c < 3; c++) g->kr[3LL * a + c] = 0.5f * (g->kr[3LL * a + c] + g->kr[3LL * b + c]);
}

void rekey(Mesh& m, const std::vector<int>& fan) {
  for (int t : fan) setKey(m, t, shortestEdge(m, t));
}

// One candidate pair: collapses edge ab, or takes a border pair out of
// play, or refuses a collapse whose fans cannot be relinked or that would
// give an edge to more than two triangles.
void collapse(Mesh& m, int t, int t2, int a, int b, std::vector<int>& fa, std::vector<int>& fb) {
  const int ra = walkFan(m, a, t, t2, &fa, "too many neighboring triangles (%d)\n");
  const int rb = ra < 0 ? -1 : walkFan(m, b, t, t2, &fb, " Warning> too many neighboring triangles (%d)\n");
  if (ra < 0 || rb < 0) return;  // the pair stays as it is
  if (ra == 0 && rb == 0) {
    setKey(m, t, kOut);
    setKey(m, t2, kOut);
    return;
  }
  if (!linkAllows(m, t, t2, a, b, m.ringA, m.ringB)) return;  // the pair stays as it is
  const int faFirst = fa.front(), faLast = fa.back(), fbFirst = fb.front(), fbLast = fb.back();
  removeTriangle(m, t);
  removeTriangle(m, t2);
  replaceNeighbour(m, faFirst, t, fbFirst);
  replaceNeighbour(m, fbFirst, t, faFirst);
  replaceNeighbour(m, faLast, t2, fbLast);
  replaceNeighbour(m, fbLast, t2, faLast);
  if (rb == 0) {
    replacePoint(m, fa, a, b);  // b lies on the border and stays put
    rekey(m, fa);
  } else {
    replacePoint(m, fb, b, a);
    rekey(m, fb);
    if (ra == 1) {
      mergeInto(m.g, a, b);
      rekey(m, fa);
    }
  }
  for (int x : fa) touched(m, x);
  for (int x : fb) touched(m, x);
}

// Removes the deleted triangles and the points no triangle uses, in their
// old order; the lines go. False after an allocation report.
bool compact(S_VAGROB* g) {
  int nt = 0;
  for (int t = 0; t < g->ntr; t++)
    if (validIndexes(g, t)) std::memmove(g->tr + 3LL * nt++, g->tr + 3LL * t, 3 * sizeof(int));
  g->ntr = nt;
  std::vector<int> newIndex(static_cast<size_t>(g->npoints), -1);
  for (long long i = 0; i < 3LL * nt; i++) newIndex[static_cast<size_t>(g->tr[i])] = 0;
  int np = 0;
  for (int p = 0; p < g->npoints; p++) {
    if (newIndex[static_cast<size_t>(p)] < 0) continue;
    newIndex[static_cast<size_t>(p)] = np;
    std::memmove(g->points + 3LL * np, g->points + 3LL * p, 3 * sizeof(float));
    if (g->norm) std::memmove(g->norm + 3LL * np, g->norm + 3LL * p, 3 * sizeof(float));
    if (g->kr) std::memmove(g->kr + 3LL * np, g->kr + 3LL * p, 3 * sizeof(float));
    np++;
  }
  for (long long i = 0; i < 3LL * nt; i++) g->tr[i] = newIndex[static_cast<size_t>(g->tr[i])];
  g->npoints = np;
  killGrobLines(g, false);
  return true;
}

int compress(S_VAGROB* g, double minEdge) {
  if (!(minEdge > 0)) return wrer("[1063] minimal edge length should be positive");
  killGrobGraph(g, false);
  const bool smooth = gecmop(cm_smooth);
  if (smooth && !uniqueGrobPoints(1, g)) return 0;
  if (!g->tr || !g->points || g->ntr <= 0) {
    if (settingOn("l_info")) wrou(" Info> can not compress '%s'. It does not have trianges\n", g->name);
    return 1;
  }
  Mesh m;
  m.g = g;
  m.ntr = g->ntr;
  m.limit = minEdge * minEdge;
  m.nb.assign(3 * static_cast<size_t>(m.ntr), -1);
  buildNeighbours(m);
  if (smooth && !flipAll(m)) return 0;
  m.key.assign(static_cast<size_t>(m.ntr), kOut);
  m.queued.assign(static_cast<size_t>(m.ntr), 0);
  for (int t = 0; t < m.ntr; t++)
    if (wellFormed(g, t)) m.key[static_cast<size_t>(t)] = shortestEdge(m, t);
  // The first candidates in one heap build rather than a push each.
  std::vector<std::pair<float, int>> first;
  for (int t = 0; t < m.ntr; t++)
    if (m.key[static_cast<size_t>(t)] <= m.limit) {
      first.push_back({m.key[static_cast<size_t>(t)], t});
      m.queued[static_cast<size_t>(t)] = 1;
    }
  m.pending = decltype(m.pending)(std::greater<std::pair<float, int>>(), std::move(first));

  const bool progress = settingOn("l_warn"), bug = settingOn("l_bug");
  std::vector<int> fa, fb;
  fa.reserve(kFanMax), fb.reserve(kFanMax);
  for (int iteration = 0; iteration < m.ntr && !sh->userInterrupt;) {
    // The first candidate in key order.
    int t = -1, t2 = -1, a = -1, b = -1;
    while (!m.pending.empty() && t2 < 0) {
      std::pair<float, int> e = m.pending.top();
      m.pending.pop();
      t = e.second;
      if (!m.queued[static_cast<size_t>(t)] || m.key[static_cast<size_t>(t)] != e.first) continue;
      m.queued[static_cast<size_t>(t)] = 0;
      t2 = partner(m, t, &a, &b);
    }
    if (t2 < 0) break;
    if (bug) wrou("tr> %d %f %d %f\n", t, m.key[static_cast<size_t>(t)], t2, m.key[static_cast<size_t>(t2)]);
    collapse(m, t, t2, a, b, fa, fb);
    if (progress) cdots(iteration == 0 ? " Compressing grob" : ".", m.ntr);
    iteration++;
  }
  const int before = g->ntr;
  compact(g);
  if (settingOn("l_info"))
    wrou(" Info> Grob %s compressed from %d to %d triangles (min.edge=%.1f)\n", g->name, before, g->ntr, minEdge);
  setSettingReal("r_out", g->ntr);
  setSettingInteger("i_out", g->npoints);
  if (progress) done("done!\n");
  g->display[0] |= GROB_RECOMPILE;
  return 1;
}

}  // namespace compressgrob

int vkCompressGrob(S_VAGROB* grob, double minEdge) { return grob ? compressgrob::compress(grob, minEdge) : 0; }

void udsotr(int* order, int count, int position, const float* key) {
  if (!order || !key || position < 0 || position >= count) return;
  const int moved = order[position];
  const float k = key[moved];
  if (position + 1 < count && k > key[order[position + 1]]) {
    // To the right: before the first later entry above k.
    int lo = position + 1, hi = count;
    if (!(key[order[count - 1]] > k)) lo = count;
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (key[order[mid]] > k) hi = mid;
      else lo = mid + 1;
    }
    std::memmove(order + position, order + position + 1, static_cast<size_t>(lo - 1 - position) * sizeof(int));
    order[lo - 1] = moved;
  } else if (position > 0 && k < key[order[position - 1]]) {
    // To the left: at the first earlier entry above k.
    int lo = 0, hi = position;
    if (key[order[0]] > k) hi = 0;
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (key[order[mid]] > k) hi = mid;
      else lo = mid + 1;
    }
    std::memmove(order + lo + 1, order + lo, static_cast<size_t>(position - lo) * sizeof(int));
    order[lo] = moved;
  }
}
