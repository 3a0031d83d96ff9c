// Coincident points of graphics objects: uniqueGrobPoints (byte-identical
// coordinates and normals merged, or coordinates alone with the normals
// averaged; linker lines where equal coordinates meet different normals)
// and the packing of a wire skin (points merged, each edge kept once).
// Points are grouped by their bytes, not by their numeric values. One pass
// in the order of the old indices finds each point's group in a hash table
// of groups, so every group is represented by its smallest old index and
// the points are compacted as they are met; the time stays linear and the
// memory touched stays near the points already read. The orders of the
// linkers (cept2) and of the edges (cell1) compare bytes as unsigned values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/objects/commands/grobmake.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobunique {

// The points being merged: position g of each array holds group g once
// the group is made (groups are numbered in the order they are met).
struct Points {
  float* xyz;
  float* norm;  // or null
  float* kr;    // or null
};

inline bool sameBytes(const float* a, const float* b) { return std::memcmp(a, b, 3 * sizeof(float)) == 0; }

inline uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

// A hash of the 12 bytes at p (and of the 12 at q when given).
inline uint64_t hashOf(const float* p, const float* q) {
  uint32_t w[6] = {0, 0, 0, 0, 0, 0};
  std::memcpy(w, p, 12);
  if (q) std::memcpy(w + 3, q, 12);
  uint64_t a = (static_cast<uint64_t>(w[0]) << 32 | w[1]) * 0x9E3779B97F4A7C15ULL;
  uint64_t b = (static_cast<uint64_t>(w[2]) << 32 | w[3]) * 0xC2B2AE3D27D4EB4FULL;
  uint64_t c = (static_cast<uint64_t>(w[4]) << 32 | w[5]) * 0x165667B19E3779F9ULL;
  return mix(a ^ (b >> 7 | b << 57) ^ (c >> 19 | c << 45));
}

// Open addressing over group numbers, keyed by the coordinate bytes and,
// with `normals`, the normal bytes of the group's point; grows at half
// load. A slot holds the group and the upper half of its hash, so that a
// probe reads another group's point only when the hashes agree. ok() is
// false after an allocation failure (reported).
class GroupTable {
public:
  GroupTable(const Points& p, bool normals) : p_(p), normals_(normals && p.norm) { resize(1 << 10); }
  ~GroupTable() { std::free(slot_); }
  GroupTable(const GroupTable&) = delete;
  GroupTable& operator=(const GroupTable&) = delete;

  bool ok() const { return slot_ != nullptr; }
  uint64_t hash(const float* xyz, const float* nr) const { return hashOf(xyz, normals_ ? nr : nullptr); }
  void prefetch(uint64_t h) const { __builtin_prefetch(slot_ + (h & mask_)); }
  // The group whose bytes equal those at xyz (and nr), of hash h, or -1.
  int find(uint64_t h, const float* xyz, const float* nr) const {
    const uint64_t tag = h >> 32;
    for (uint64_t s = h & mask_;; s = (s + 1) & mask_) {
      const uint64_t e = slot_[s];
      if (e == kEmpty) return -1;
      if (e >> 32 != tag) continue;
      const int g = static_cast<int>(e & 0xFFFFFFFFu);
      if (sameBytes(p_.xyz + 3LL * g, xyz) && (!normals_ || (nr && sameBytes(p_.norm + 3LL * g, nr)))) return g;
    }
  }
  bool insert(uint64_t h, int g) {
    if (2 * (used_ + 1) > size_ && !resize(2 * size_)) return false;
    place(h, g);
    used_++;
    return true;
  }

private:
  static const uint64_t kEmpty = ~0ULL;

  void place(uint64_t h, int g) {
    uint64_t s = h & mask_;
    while (slot_[s] != kEmpty) s = (s + 1) & mask_;
    slot_[s] = (h >> 32) << 32 | static_cast<uint32_t>(g);
  }
  bool resize(long long size) {
    uint64_t* old = slot_;
    const long long oldSize = size_;
    slot_ = NNEW(uint64_t, size);
    if (!slot_) {
      std::free(old);
      return false;
    }
    std::memset(slot_, 0xFF, sizeof(uint64_t) * static_cast<size_t>(size));
    size_ = size;
    mask_ = static_cast<uint64_t>(size - 1);
    for (long long k = 0; k < oldSize; k++) {
      if (old[k] == kEmpty) continue;
      const int g = static_cast<int>(old[k] & 0xFFFFFFFFu);
      place(hash(p_.xyz + 3LL * g, p_.norm ? p_.norm + 3LL * g : nullptr), g);
    }
    std::free(old);
    return true;
  }

  const Points& p_;
  bool normals_;
  uint64_t* slot_ = nullptr;
  long long size_ = 0, used_ = 0;
  uint64_t mask_ = 0;
};

// How many points ahead the loops prefetch their table slot.
const int kAhead = 16;

// Point v becomes group g = *kept (the next position) with its normal and
// colour.
inline int newGroup(Points& p, int v, int* kept) {
  const int g = (*kept)++;
  if (g != v) {
    std::memcpy(p.xyz + 3LL * g, p.xyz + 3LL * v, 3 * sizeof(float));
    if (p.norm) std::memcpy(p.norm + 3LL * g, p.norm + 3LL * v, 3 * sizeof(float));
    if (p.kr) std::memcpy(p.kr + 3LL * g, p.kr + 3LL * v, 3 * sizeof(float));
  }
  return g;
}

// The groups of points whose coordinates are shared with groups of other
// normals: scratch arrays of room for every point.
struct Shared {
  int* next = nullptr;    // per group: the next group of its coordinates, or -1
  int* groups = nullptr;  // the groups of shared coordinates
  int count = 0;
};

// Bytes as unsigned values: the coordinates, then the normals, then the
// group number (the order of the smallest old indices).
struct Cept2 {
  const Points& p;
  bool operator()(int a, int b) const {
    int c = std::memcmp(p.xyz + 3LL * a, p.xyz + 3LL * b, 12);
    if (!c) c = std::memcmp(p.norm + 3LL * a, p.norm + 3LL * b, 12);
    return c ? c < 0 : a < b;
  }
};

// Without averaging: points merge when coordinates and normals are equal.
// The table holds the first group of each coordinates; the later groups
// of the same coordinates (other normals) hang on it in a chain and are
// collected. Returns the number of groups, -1 when nothing could start.
// A table that cannot grow sets *failed, and the later points stay apart
// (the object stays whole, merely less merged).
int mergeByNormals(Points& p, int n, int* map, Shared* shared, bool* failed) {
  GroupTable table(p, false);
  if (!table.ok()) return -1;
  if (p.norm && n > 0) {
    shared->next = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n)));
    shared->groups = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n)));
    if (!shared->next || !shared->groups) return -1;
  }
  int* next = shared->next;
  int kept = 0;
  for (int v = 0; v < n; v++) {
    const float* xyz = p.xyz + 3LL * v;
    if (v + kAhead < n && !*failed) table.prefetch(table.hash(xyz + 3 * kAhead, nullptr));
    const uint64_t h = table.hash(xyz, nullptr);
    const int first = *failed ? -1 : table.find(h, xyz, nullptr);
    int g = first;
    if (first >= 0 && p.norm) {
      const float* nr = p.norm + 3LL * v;
      int last = first;
      while (g >= 0 && !sameBytes(p.norm + 3LL * g, nr)) last = g, g = next[g];
      if (g < 0) {
        g = newGroup(p, v, &kept);
        next[g] = -1;
        if (next[first] < 0) shared->groups[shared->count++] = first;
        next[last] = g;
        shared->groups[shared->count++] = g;
      }
    } else if (first < 0) {
      g = newGroup(p, v, &kept);
      if (next) next[g] = -1;
      if (!*failed && !table.insert(h, g)) *failed = true;
    }
    map[v] = g;
  }
  return kept;
}

// The linker pairs: neighbours in cept2 order with equal coordinates.
// Heap ints (they become the lines), null when there are none or after
// the allocation message (*failed set).
int* linkerLines(const Points& p, Shared* shared, int* count, bool* failed) {
  int* s = shared->groups;
  const int m = shared->count;
  *count = 0;
  if (m < 2) return nullptr;
  std::sort(s, s + m, Cept2{p});
  for (int k = 1; k < m; k++) *count += sameBytes(p.xyz + 3LL * s[k - 1], p.xyz + 3LL * s[k]);
  int* pairs = NNEW(int, 2LL * *count);
  if (!pairs) return *failed = true, nullptr;
  int* out = pairs;
  for (int k = 1; k < m; k++)
    if (sameBytes(p.xyz + 3LL * s[k - 1], p.xyz + 3LL * s[k])) *out++ = s[k - 1], *out++ = s[k];
  return pairs;
}

// The normal sums of groups whose normals differ: three doubles each in
// a heap block that doubles when full.
struct Sums {
  double* v = nullptr;
  long long count = 0, room = 0;
  ~Sums() { std::free(v); }
  // A new sum starting at `members` times normal; its index or -1.
  long long add(double members, const float* normal) {
    if (count == room) {
      const long long more = room ? 2 * room : 64;
      if (!NRENEW(v, double, 3 * more)) return -1;
      room = more;
    }
    for (int c = 0; c < 3; c++) v[3 * count + c] = members * normal[c];
    return count++;
  }
};

// With averaging: points merge when their coordinates are equal; a group
// whose normals differ gets the normalised sum of all its normals (a sum
// of length zero keeps the first normal). Returns the number of groups,
// -1 when nothing could start; a failure later sets *failed as in
// mergeByNormals (a group without room for its sum keeps its normal).
int mergeAveraging(Points& p, int n, int* map, bool* failed) {
  GroupTable table(p, false);
  if (!table.ok()) return -1;
  // Per group: its members while they all share its normal, then the
  // index of its sum (sumOf; -1 before).
  int *members = nullptr, *sumOf = nullptr;
  if (p.norm && n > 0) {
    members = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n)));
    sumOf = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n)));
    if (!members || !sumOf) return -1;
  }
  Sums sums;
  int kept = 0;
  for (int v = 0; v < n; v++) {
    const float* xyz = p.xyz + 3LL * v;
    if (v + kAhead < n && !*failed) table.prefetch(table.hash(xyz + 3 * kAhead, nullptr));
    const uint64_t h = table.hash(xyz, nullptr);
    int g = *failed ? -1 : table.find(h, xyz, nullptr);
    if (g < 0) {
      g = newGroup(p, v, &kept);
      if (!*failed && !table.insert(h, g)) *failed = true;
      if (p.norm) members[g] = 1, sumOf[g] = -1;
    } else if (p.norm) {
      const float *nv = p.norm + 3LL * v, *ng = p.norm + 3LL * g;
      if (sumOf[g] < 0 && sameBytes(nv, ng)) {
        members[g]++;
      } else if (sumOf[g] >= 0 || (sumOf[g] = static_cast<int>(sums.add(members[g], ng))) >= 0) {
        // Until the sum began every member had the group's normal.
        for (int c = 0; c < 3; c++) sums.v[3LL * sumOf[g] + c] += nv[c];
      } else {
        *failed = true;
        members[g] = 0;  // no sum: sumOf stays -1 and no later member counts
      }
    }
    map[v] = g;
  }
  for (int g = 0; p.norm && g < kept; g++) {
    if (sumOf[g] < 0) continue;
    const double* v = sums.v + 3LL * sumOf[g];
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
      for (int c = 0; c < 3; c++) p.norm[3LL * g + c] = static_cast<float>(v[c] / length);
  }
  return kept;
}

// Shrinks a heap block to n items; a failure keeps the larger block after
// the message (old and new counts; none when null). Blocks in the scratch
// buffer stay as they are.
template <class T>
void shrink(T** block, long long n, const char* message, int oldCount, int newCount) {
  if (!*block || n <= 0 || isbfcm(*block)) return;
  void* p = std::realloc(*block, sizeof(T) * static_cast<size_t>(n));
  if (!p) {
    if (message) wrer(message, oldCount, newCount);
    return;
  }
  *block = static_cast<T*>(p);
}

// Renumbers `count` items of `width` ints, the first `indices` of each,
// through map; numbers outside 0..n-1 stay as they are.
void renumber(int* v, long long count, int width, int indices, const int* map, int n) {
  for (long long i = 0; v && i < count; i++)
    for (int k = 0; k < indices; k++) {
      int& x = v[i * width + k];
      if (x >= 0 && x < n) x = map[x];
    }
}

// An index pair's 8 bytes as one key read most significant first, and
// back: comparing keys compares the bytes (cell1).
uint64_t pairKey(const int* pair) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(pair);
  uint64_t v = 0;
  for (int k = 0; k < 8; k++) v = v << 8 | b[k];
  return v;
}
void pairFromKey(uint64_t key, int* pair) {
  unsigned char* b = reinterpret_cast<unsigned char*>(pair);
  for (int k = 7; k >= 0; k--, key >>= 8) b[k] = static_cast<unsigned char>(key & 0xFF);
}
bool cell1(uint64_t a, uint64_t b) { return a < b; }

}  // namespace grobunique

int uniqueGrobPoints(int average, S_VAGROB* g) {
  namespace gu = grobunique;
  if (!g) return 0;
  const bool info = settingOn("l_info");
  if (info) wrou(" Info> packing vertices...");
  const int n = g->points ? g->npoints : 0;
  // A skin's triangles are the identity over its vertices: that array
  // itself maps old to new numbers and so becomes the triangle list.
  const bool skin = n > 0 && sh->coskvx && g->points == sh->coskvx && g->tr;
  int* scratchMap = skin ? nullptr : static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n > 0 ? n : 1)));
  int* map = skin ? g->tr : scratchMap;
  if (!map) return 0;
  gu::Points p{g->points, g->norm, g->kr};
  gu::Shared shared;
  bool failed = false;
  const int kept =
      average ? gu::mergeAveraging(p, n, map, &failed) : gu::mergeByNormals(p, n, map, &shared, &failed);
  if (kept < 0) {
    if (scratchMap) bfree(scratchMap);
    return 0;
  }
  if (info) wrou(" sorted...");
  int linkers = 0;
  int* pairs = average ? nullptr : gu::linkerLines(p, &shared, &linkers, &failed);
  if (kept < n) {
    gu::shrink(&g->points, 3LL * kept, "[1954] vek-absurd: counique: freeing %d->%d failed", n, kept);
    gu::shrink(&g->norm, 3LL * kept, "[1955] vek-absurd: nrunique: freeing %d->%d failed", n, kept);
    gu::shrink(&g->kr, 3LL * kept, "[1955] vek-absurd: krunique: freeing %d->%d failed", n, kept);
  }
  g->npoints = kept;
  g->flags |= VA_MODIFIED;
  if (!skin) gu::renumber(g->tr, g->tr ? g->ntr : 0, 3, 3, map, n);
  if (pairs) {
    if (!isbfcm(g->ll)) std::free(g->ll);
    g->ll = pairs;
    g->nll = linkers;
    g->lineCodes = 0;
  } else {
    gu::renumber(g->ll, g->ll ? g->nll : 0, grobLineInts(g), 2, map, n);
  }
  if (scratchMap) bfree(scratchMap);
  if (failed) return 0;
  if (info) wrou(" done!\n");
  wrou(" Info> %d redundant points removed in grob %s (%d to %d)\n", n - kept, g->name, n, kept);
  return 1;
}

int packSkinWire(S_VAGROB* g, int* index) {
  namespace gu = grobunique;
  const bool info = settingOn("l_info");
  if (info) wrou(" Info> packing vertices...");
  const int n = g->points ? g->npoints : 0;
  gu::Points p{g->points, nullptr, g->kr};
  bool failed = false;
  const int kept = gu::mergeAveraging(p, n, index, &failed);
  if (kept < 0) return 0;
  if (info) wrou(" sorted...");
  if (kept < n) {
    gu::shrink(&g->points, 3LL * kept, "[1952] vek-absurd: coskvx: freeing %d->%d failed", n, kept);
    gu::shrink(&g->kr, 3LL * kept, nullptr, n, kept);
  }
  g->npoints = kept;
  // Triangle k's edges go to 6k .. 6k+5, from the last triangle to the
  // first, so that no corner is overwritten before it is read.
  const int triangles = n / 3, pairs = 3 * triangles;
  for (int t = triangles - 1; t >= 0; t--) {
    int c[3] = {index[3 * t], index[3 * t + 1], index[3 * t + 2]};
    std::sort(c, c + 3);
    int* e = index + 6LL * t;
    e[0] = c[0], e[1] = c[1], e[2] = c[0], e[3] = c[2], e[4] = c[1], e[5] = c[2];
  }
  uint64_t* edge = static_cast<uint64_t*>(banew(sizeof(uint64_t) * static_cast<size_t>(pairs > 0 ? pairs : 1)));
  if (!edge) return 0;
  for (int k = 0; k < pairs; k++) edge[k] = gu::pairKey(index + 2LL * k);
  std::sort(edge, edge + pairs, gu::cell1);
  const int lines = static_cast<int>(std::unique(edge, edge + pairs) - edge);
  for (int k = 0; k < lines; k++) gu::pairFromKey(edge[k], index + 2LL * k);
  bfree(edge);
  g->ll = index;
  g->nll = lines;
  g->lineCodes = 0;
  if (lines < pairs)
    gu::shrink(&g->ll, 2LL * lines, "[1953] vek-absurd: lines: freeing %d->%d failed", pairs, lines);
  if (failed) return 0;
  if (info) wrou(" done!\n");
  return 1;
}
