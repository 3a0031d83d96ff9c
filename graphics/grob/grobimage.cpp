// The shown scene as a graphics object: the feedback capture with unlit
// colours, the target variable, and the pooled geometry taken back to
// model coordinates (the walk itself is engine/io/write/grobfeedback.*).
#include "graphics/grob/grobimage.h"

#include <cstring>

#include "engine/functions/objects/vekname.h"
#include "engine/io/write/grobfeedback.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dsgrob.h"
#include "graphics/render/redraw.h"

namespace {

bool anyShown(const S_VAGROB* g) {
  for (unsigned int w : g->display)
    if (w) return true;
  return false;
}

// The target record: the named variable made or emptied, or a new
// "g_visible..." one. A replaced object that was shown is hidden first
// and keeps, in its flag word, the representation to show again.
S_VAGROB* target(const char* name) {
  unsigned int keep = 0;
  int index = -1;
  if (name) {
    if (fnimna(name, &index) == WD_GROB && index >= 0 && anyShown(&sh->vagrob[index])) {
      undsGrob(&sh->vagrob[index], 0);
      keep = sh->vagrob[index].flags & GROB_KEEP_ALL;
    }
  } else {
    name = makeVekName("g_visible", -1, MKNAME_UNIQUE);
  }
  char copy[VA_NAME_SIZE];
  std::strncpy(copy, name, VA_NAME_MAX);  // makeVekName's buffer is shared
  copy[VA_NAME_MAX] = '\0';
  index = -1;
  if (!mkshva(copy, WD_GROB, &index) || index < 0) return nullptr;
  S_VAGROB* g = &sh->vagrob[index];
  freeGrob(g);
  g->flags |= keep;
  return g;
}

// Heap arrays of the object, with the standard message naming the type.
template <class T>
T* block(long long n, const char* type) {
  if (n <= 0) return nullptr;
  return static_cast<T*>(vkNew(sizeof(T) * static_cast<size_t>(n), type, __FILE__, __LINE__));
}

// Model coordinates of the pool's window points through the capture
// matrix (column-major, affine), and their colours without heavy.
bool storePoints(S_VAGROB* g, const float* pool, int n, int k, const double* m) {
  g->points = block<float>(3LL * n, "float");
  if (n > 0 && !g->points) return false;
  if (k == 6) {
    g->kr = block<float>(3LL * n, "float");
    if (n > 0 && !g->kr) return false;
  }
  for (int i = 0; i < n; i++) {
    const float* p = pool + static_cast<long long>(i) * k;
    const double x = p[0], y = p[1], z = p[2];
    float* q = g->points + 3LL * i;
    q[0] = static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]);
    q[1] = static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]);
    q[2] = static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14]);
    if (k == 6) std::memcpy(g->kr + 3LL * i, p + 3, 3 * sizeof(float));
  }
  g->npoints = n;
  return true;
}

bool storeIndices(int** to, const int* from, long long n) {
  *to = block<int>(n, "int");
  if (n > 0 && !*to) return false;
  if (n > 0) std::memcpy(*to, from, sizeof(int) * static_cast<size_t>(n));
  return true;
}

}  // namespace

S_VAGROB* vkMkGrobImage(const char* name) {
  const int heavy = gecmop(cm_heavy) ? 1 : 0;
  int count = 0;
  double m[16];
  // Light 0 is purely ambient white during the capture: unlit colours.
  float* buffer = gfRedraw(1, &count, m, 1);
  if (!buffer) return nullptr;
  S_FBGROB geometry{};
  const long long lineInts = fbGrobLineInts(count, heavy), triangleInts = fbGrobTriangleInts(count);
  if (lineInts > 0 && !(geometry.lines = static_cast<int*>(banew(sizeof(int) * lineInts)))) return nullptr;
  if (triangleInts > 0 && !(geometry.triangles = static_cast<int*>(banew(sizeof(int) * triangleInts))))
    return nullptr;
  S_VAGROB* g = target(name);
  if (!g) return nullptr;
  const int n = fbGrobWalk(buffer, count, heavy, &geometry);
  if (!storePoints(g, buffer, n, fbGrobK, m)) return nullptr;
  g->nll = geometry.nlines;
  g->ntr = geometry.ntriangles;
  g->lineCodes = static_cast<unsigned char>(heavy);
  if (!storeIndices(&g->ll, geometry.lines, static_cast<long long>(geometry.nlines) * (heavy ? 3 : 2)) ||
      !storeIndices(&g->tr, geometry.triangles, 3LL * geometry.ntriangles)) {
    g->nll = g->ntr = 0;
    g->lineCodes = 0;
    return nullptr;
  }
  // A heap buffer stays with the window state (sh->ext->feedback), which
  // the pickers reuse and the shell frees; scratch goes with the command.
  if (settingOn("l_info"))
    wrou(" Info> grob \"%s\" created from image (%d points, %d lines, %d triangles)\n", g->name,
         g->npoints, g->nll, g->ntr);
  return g;
}
