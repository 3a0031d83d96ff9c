// Coincident points of graphics objects: uniqueGrobPoints (byte-identical
// coordinates and normals merged, or coordinates alone with the normals
// averaged; linker lines where equal coordinates meet different normals)
// and the packing of a wire skin (points merged, each edge kept once).
// Points are grouped by their bytes, not by their numeric values: the
// sort keys are the bytes read most significant first, so that comparing
// two keys is comparing the bytes as unsigned values (cept1, cept2, cell1).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/objects/grobmake.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/scratch.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobunique {

// One point's sort record: its 12 coordinate bytes (c0 the first eight,
// c1 the last four), its 12 normal bytes (zero without normals) and its
// old index, which ends every tie.
struct Key {
  uint64_t c0, n0;
  uint32_t c1, n1;
  int32_t index;
  int32_t pad;
};

uint64_t bytes8(const unsigned char* b) {
  uint64_t v = 0;
  for (int k = 0; k < 8; k++) v = v << 8 | b[k];
  return v;
}

uint32_t bytes4(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
         b[3];
}

void keyBytes(const float* v, uint64_t* hi, uint32_t* lo) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(v);
  *hi = bytes8(b);
  *lo = bytes4(b + 8);
}

bool sameCoordinates(const Key& a, const Key& b) { return a.c0 == b.c0 && a.c1 == b.c1; }
bool sameNormals(const Key& a, const Key& b) { return a.n0 == b.n0 && a.n1 == b.n1; }

// The coordinate bytes, then the old index.
bool cept1(const Key& a, const Key& b) {
  if (a.c0 != b.c0) return a.c0 < b.c0;
  if (a.c1 != b.c1) return a.c1 < b.c1;
  return a.index < b.index;
}

// The coordinate bytes, the normal bytes, then the old index.
bool cept2(const Key& a, const Key& b) {
  if (a.c0 != b.c0) return a.c0 < b.c0;
  if (a.c1 != b.c1) return a.c1 < b.c1;
  if (a.n0 != b.n0) return a.n0 < b.n0;
  if (a.n1 != b.n1) return a.n1 < b.n1;
  return a.index < b.index;
}

// An index pair's 8 bytes as one key, and back.
uint64_t pairKey(const int* pair) { return bytes8(reinterpret_cast<const unsigned char*>(pair)); }
void pairFromKey(uint64_t key, int* pair) {
  unsigned char* b = reinterpret_cast<unsigned char*>(pair);
  for (int k = 7; k >= 0; k--, key >>= 8) b[k] = static_cast<unsigned char>(key & 0xFF);
}
bool cell1(uint64_t a, uint64_t b) { return a < b; }

// Sort keys of the n points (normals when given) in scratch, sorted.
Key* sortedKeys(const float* points, const float* norm, int n, bool withNormals) {
  Key* keys = static_cast<Key*>(banew(sizeof(Key) * static_cast<size_t>(n > 0 ? n : 1)));
  if (!keys) return nullptr;
  for (int i = 0; i < n; i++) {
    Key& k = keys[i];
    keyBytes(points + 3LL * i, &k.c0, &k.c1);
    if (withNormals && norm) keyBytes(norm + 3LL * i, &k.n0, &k.n1);
    else k.n0 = 0, k.n1 = 0;
    k.index = i;
    k.pad = 0;
  }
  std::sort(keys, keys + n, withNormals ? cept2 : cept1);
  return keys;
}

// Moves every point that maps to itself to the next free place (points,
// and the normals and colours given, in step); any other point takes its
// representative's new place, known already because the representative
// is its run's smallest old index. Returns the new count.
int compact(int n, int* map, float* points, float* norm, float* kr) {
  int kept = 0;
  for (int v = 0; v < n; v++) {
    if (map[v] != v) {
      map[v] = map[map[v]];
      continue;
    }
    if (kept != v) {
      std::memcpy(points + 3LL * kept, points + 3LL * v, 3 * sizeof(float));
      if (norm) std::memcpy(norm + 3LL * kept, norm + 3LL * v, 3 * sizeof(float));
      if (kr) std::memcpy(kr + 3LL * kept, kr + 3LL * v, 3 * sizeof(float));
    }
    map[v] = kept++;
  }
  return kept;
}

// Shrinks a heap block to n items of size bytes; a failure keeps the
// larger block after the message (old and new counts; none when null). Blocks in
// the scratch buffer stay as they are.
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

// The growing array of linker pairs (heap: it becomes the lines).
struct Linkers {
  int* pairs = nullptr;
  int count = 0, room = 0;

  bool add(int a, int b) {
    if (count == room) {
      int* bigger = NNEW(int, 4LL * room);
      if (!bigger) return false;
      if (count) std::memcpy(bigger, pairs, sizeof(int) * 2 * static_cast<size_t>(count));
      std::free(pairs);
      pairs = bigger;
      room *= 2;
    }
    pairs[2 * count] = a;
    pairs[2 * count + 1] = b;
    count++;
    return true;
  }
};

// The representative's normal becomes the normalised sum of the run's
// normals; a sum of length zero leaves it as it was.
void averageNormals(const Key* keys, int first, int last, int rep, float* norm) {
  double s[3] = {0, 0, 0};
  for (int k = first; k <= last; k++) {
    const float* v = norm + 3LL * keys[k].index;
    s[0] += v[0], s[1] += v[1], s[2] += v[2];
  }
  double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  if (!(length > 0)) return;
  for (int c = 0; c < 3; c++) norm[3LL * rep + c] = static_cast<float>(s[c] / length);
}

// Walks the sorted keys in runs of identical coordinates and maps every
// member to its run's smallest old index. Without averaging a change of
// normals inside the coordinates ends the run with a linker pair. false
// when the linker array could not grow.
bool mapRuns(const Key* keys, int n, int average, float* norm, int* map, Linkers* linkers) {
  int k = 0;
  while (k < n) {
    int last = k, smallest = keys[k].index;
    bool differing = false;
    while (last + 1 < n && sameCoordinates(keys[last + 1], keys[k])) {
      if (!sameNormals(keys[last], keys[last + 1])) {
        if (!average) {
          if (!linkers->add(keys[last].index, keys[last + 1].index)) return false;
          break;
        }
        differing = true;
      }
      last++;
      smallest = std::min(smallest, keys[last].index);
    }
    for (int r = k; r <= last; r++) map[keys[r].index] = smallest;
    if (differing && norm) averageNormals(keys, k, last, smallest, norm);
    k = last + 1;
  }
  return true;
}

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
  gu::Linkers linkers;
  if (!average) {
    linkers.room = n / 30 + 1;
    linkers.pairs = NNEW(int, 2LL * linkers.room);
  }
  gu::Key* keys = map && (average || linkers.pairs) ? gu::sortedKeys(g->points, g->norm, n, true) : nullptr;
  auto release = [&]() {
    if (keys) bfree(keys);
    if (scratchMap) bfree(scratchMap);
  };
  if (!keys || !map) {
    std::free(linkers.pairs);
    release();
    return 0;
  }
  if (!skin)
    for (int v = 0; v < n; v++) map[v] = v;
  if (info) wrou(" sorted...");
  if (!gu::mapRuns(keys, n, average, g->norm, map, &linkers)) {
    std::free(linkers.pairs);
    release();
    return 0;
  }
  const int kept = gu::compact(n, map, g->points, g->norm, g->kr);
  if (kept < n) {
    gu::shrink(&g->points, 3LL * kept, "[1954] vek-absurd: counique: freeing %d->%d failed", n, kept);
    gu::shrink(&g->norm, 3LL * kept, "[1955] vek-absurd: nrunique: freeing %d->%d failed", n, kept);
    gu::shrink(&g->kr, 3LL * kept, "[1955] vek-absurd: krunique: freeing %d->%d failed", n, kept);
  }
  if (!skin) gu::renumber(g->tr, g->tr ? g->ntr : 0, 3, 3, map, n);
  if (linkers.count) {
    gu::shrink(&linkers.pairs, 2LL * linkers.count, "[1956] vek-absurd: LINKERS: freeing %d->%d failed",
               linkers.room, linkers.count);
    gu::renumber(linkers.pairs, linkers.count, 2, 2, map, n);
    if (!isbfcm(g->ll)) std::free(g->ll);
    g->ll = linkers.pairs;
    g->nll = linkers.count;
    g->lineCodes = 0;
  } else {
    std::free(linkers.pairs);
    gu::renumber(g->ll, g->ll ? g->nll : 0, grobLineInts(g), 2, map, n);
  }
  release();
  if (info) wrou(" done!\n");
  wrou(" Info> %d redundant points removed in grob %s (%d to %d)\n", n - kept, g->name, n, kept);
  g->npoints = kept;
  g->flags |= VA_MODIFIED;
  return 1;
}

int packSkinWire(S_VAGROB* g, int* index) {
  namespace gu = grobunique;
  const bool info = settingOn("l_info");
  if (info) wrou(" Info> packing vertices...");
  const int n = g->points ? g->npoints : 0;
  gu::Key* keys = gu::sortedKeys(g->points, nullptr, n, false);
  if (!keys) return 0;
  if (info) wrou(" sorted...");
  for (int k = 0; k < n;) {
    int last = k, smallest = keys[k].index;
    while (last + 1 < n && gu::sameCoordinates(keys[last + 1], keys[k]))
      smallest = std::min(smallest, keys[++last].index);
    for (int r = k; r <= last; r++) index[keys[r].index] = smallest;
    k = last + 1;
  }
  bfree(keys);
  const int kept = gu::compact(n, index, g->points, nullptr, g->kr);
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
  for (int p = 0; p < pairs; p++) edge[p] = gu::pairKey(index + 2LL * p);
  std::sort(edge, edge + pairs, gu::cell1);
  const int lines = static_cast<int>(std::unique(edge, edge + pairs) - edge);
  for (int p = 0; p < lines; p++) gu::pairFromKey(edge[p], index + 2LL * p);
  bfree(edge);
  g->ll = index;
  g->nll = lines;
  g->lineCodes = 0;
  if (lines < pairs)
    gu::shrink(&g->ll, 2LL * lines, "[1953] vek-absurd: lines: freeing %d->%d failed", pairs, lines);
  if (info) wrou(" done!\n");
  return 1;
}
