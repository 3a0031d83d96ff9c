// The least form of the graphics-object copy: the record's own blocks
// (points, normals, per-point colours, triangles) copied with the counts
// that size them; the subsystem's labels, materials and hierarchy do not
// exist yet.
#include "engine/shell/grobs_services.h"

#include <cstdlib>
#include <cstring>

#include "engine/shell/scratch.h"
#include "engine/shell/vkvars.h"
#include "engine/util/vkalloc.h"

namespace grobs_services {

// A copy of n elements of from (null for none); false when it could not
// be had.
template <class T>
bool copyBlock(T** to, const T* from, long long n, int inScratch) {
  *to = nullptr;
  if (!from || n <= 0) return true;
  size_t bytes = static_cast<size_t>(n) * sizeof(T);
  void* p = inScratch ? banew(bytes) : vkNNew(sizeof(T), n, "float", "vkassign", __LINE__);
  if (!p) return false;
  memcpy(p, from, bytes);
  *to = static_cast<T*>(p);
  return true;
}

}  // namespace grobs_services

int grob_copy(S_VAGROB* t, const S_VAGROB* s, int inScratch) {
  using grobs_services::copyBlock;
  *t = *s;
  // None of the source's blocks may stay in the target, even half way.
  t->points = t->norm = t->kr = nullptr;
  t->triangles = nullptr;
  long long points = s->nPoints > 0 ? 3LL * s->nPoints : 0;
  long long triangles = s->nTriangles > 0 ? 3LL * s->nTriangles : 0;
  bool ok = copyBlock(&t->points, s->points, points, inScratch) &&
            copyBlock(&t->norm, s->norm, points, inScratch) && copyBlock(&t->kr, s->kr, points, inScratch) &&
            copyBlock(&t->triangles, s->triangles, triangles, inScratch);
  if (ok) return 1;
  if (!inScratch) {
    free(t->points);
    free(t->norm);
    free(t->kr);
    free(t->triangles);
  }
  t->points = t->norm = t->kr = nullptr;
  t->triangles = nullptr;
  t->nPoints = t->nLines = t->nTriangles = 0;
  return 0;
}
