// grobMerge: one graphics object appended to another. The merged blocks
// are built whole and then replace the target's, so a failure leaves the
// target as it was and an object can be merged with itself.
#include "engine/shell/vars/grobmerge.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobmerge {

const unsigned int kGrobFlag = 0x1000;

// The new block of n floats (or ints), or null after the message.
template <class T>
T* block(long long n, int inScratch, const char* pointer) {
  if (n <= 0) n = 1;
  void* p = inScratch ? banew(static_cast<size_t>(n) * sizeof(T))
                      : vkRenew(nullptr, sizeof(T), n, pointer, "float", "vkassign", __LINE__);
  return static_cast<T*>(p);
}

void release(void* p, int inScratch) {
  if (!inScratch) free(p);
}

int largest(const S_VAGROB* g) {
  int m = g->krsolid;
  if (g->krwire > m) m = g->krwire;
  if (g->krdot > m) m = g->krdot;
  return m;
}

bool sameColors(const S_VAGROB* a, const S_VAGROB* b) {
  return a->krsolid == b->krsolid && a->krwire == b->krwire && a->krdot == b->krdot;
}

// n points' colours: the object's own, else its palette colour (or, for
// first given, the colour of first[0..2]) for every point.
void fillColors(float* out, const S_VAGROB* g, long long n, const float* first) {
  if (g->kr) {
    memcpy(out, g->kr, sizeof(float) * static_cast<size_t>(3 * n));
    return;
  }
  float rgb[3];
  if (first) memcpy(rgb, first, sizeof rgb);
  else paletteColor(largest(g), rgb);
  for (long long i = 0; i < n; i++) memcpy(out + 3 * i, rgb, sizeof rgb);
}

// Whether the merge gives per-point colours.
bool wantColors(const S_VAGROB* t, const S_VAGROB* v) {
  return t->kr || v->kr || !sameColors(t, v);
}

}  // namespace grobmerge

int grobMerge(S_VAGROB* t, const S_VAGROB* v, int mode, int inScratch) {
  using namespace grobmerge;
  long long a = t->points && t->npoints > 0 ? t->npoints : 0;
  long long b = v->points && v->npoints > 0 ? v->npoints : 0;
  long long ta = t->tr && t->ntr > 0 ? t->ntr : 0;
  long long tb = v->tr && v->ntr > 0 ? v->ntr : 0;
  long long la = t->ll && t->nll > 0 ? t->nll : 0;
  long long lb = v->ll && v->nll > 0 ? v->nll : 0;
  long long n = a + b, triangles = ta + tb, lines = la + lb;
  // The joined lines keep their colour codes when every line has one.
  const bool codes = lines > 0 && (t->lineCodes || !la) && (v->lineCodes || !lb);
  const int width = codes ? 3 : 2;
  if (n > INT_MAX / 3 || triangles > INT_MAX / 3 || lines > INT_MAX / width)
    return wrer("[4045] joined array too long: %lld elements", n > triangles ? n : triangles);

  bool normals = mode == GROB_MERGE_OPERATOR ? t->norm && v->norm : t->norm || v->norm;
  bool colors = wantColors(t, v);
  float* points = block<float>(3 * n, inScratch, "(p2grob->points)");
  float* norm = points && normals ? block<float>(3 * n, inScratch, "p2grob->norm") : nullptr;
  float* kr = points && colors && (!normals || norm) ? block<float>(3 * n, inScratch, "p2grob->kr") : nullptr;
  int* tri = nullptr;
  int* seg = nullptr;
  bool ok = points && (!normals || norm) && (!colors || kr);
  if (ok && triangles) ok = (tri = block<int>(3 * triangles, inScratch, "p2grob->tr")) != nullptr;
  if (ok && lines) ok = (seg = block<int>(width * lines, inScratch, "p2grob->ll")) != nullptr;
  if (!ok) {
    release(points, inScratch), release(norm, inScratch), release(kr, inScratch), release(tri, inScratch);
    release(seg, inScratch);
    return 0;
  }

  if (a) memcpy(points, t->points, sizeof(float) * static_cast<size_t>(3 * a));
  if (b) memcpy(points + 3 * a, v->points, sizeof(float) * static_cast<size_t>(3 * b));
  if (norm) {
    // A side without normals contributes zero vectors (the append only).
    memset(norm, 0, sizeof(float) * static_cast<size_t>(3 * n));
    if (a && t->norm) memcpy(norm, t->norm, sizeof(float) * static_cast<size_t>(3 * a));
    if (b && v->norm) memcpy(norm + 3 * a, v->norm, sizeof(float) * static_cast<size_t>(3 * b));
  }
  if (kr) {
    fillColors(kr, t, a, nullptr);
    // Appended points without colours of their own take the target's
    // first colour; the operator gives them the value's palette colour.
    const float* first = mode == GROB_MERGE_APPEND && a ? kr : nullptr;
    fillColors(kr + 3 * a, v, b, v->kr ? nullptr : first);
  }
  if (tri) {
    if (ta) memcpy(tri, t->tr, sizeof(int) * static_cast<size_t>(3 * ta));
    for (long long i = 0; i < 3 * tb; i++) tri[3 * ta + i] = v->tr[i] + static_cast<int>(a);
  }

  if (seg) {
    const int wa = grobLineInts(t), wb = grobLineInts(v);
    for (long long i = 0; i < la; i++)
      for (int k = 0; k < width; k++) seg[width * i + k] = t->ll[wa * i + k];
    for (long long i = 0; i < lb; i++)
      for (int k = 0; k < width; k++) seg[width * (la + i) + k] = v->ll[wb * i + k] + (k < 2 ? static_cast<int>(a) : 0);
  }

  release(t->points, inScratch), release(t->norm, inScratch), release(t->kr, inScratch);
  release(t->tr, inScratch), release(t->ll, inScratch);
  t->points = points;
  t->norm = norm;
  t->kr = kr;
  t->tr = tri;
  t->npoints = static_cast<int>(n);
  t->ntr = static_cast<int>(triangles);
  t->ll = seg;
  t->nll = static_cast<int>(lines);
  t->lineCodes = codes ? 1 : 0;
  if (mode == GROB_MERGE_APPEND && (v->flags & kGrobFlag)) t->flags |= kGrobFlag;
  return 1;
}
