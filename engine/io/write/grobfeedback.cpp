// The point pool and the walk of a feedback buffer into the geometry of a
// graphics object.
#include "engine/io/write/grobfeedback.h"

#include <cstdint>
#include <cstring>

#include "engine/io/write/feedbacktokens.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"

int fbGrobPoints = 0;
int fbGrobK = 6;

namespace {

// Vertices shared by neighbouring primitives arrive close together: the
// search window keeps merging linear in the number of vertices.
const int kMergeWindow = 1000;

float* pool = nullptr;

}  // namespace

void fbGrobStart(float* buffer, int heavy) {
  pool = buffer;
  fbGrobPoints = 0;
  fbGrobK = heavy ? 3 : 6;
}

int fnPt(const float* v) {
  const int k = fbGrobK;
  float* end = pool + static_cast<long long>(fbGrobPoints) * k;
  // The pool grows over tokens already read; a vertex before its end has
  // been overwritten.
  if (!pool || v < end) return -1;
  const size_t bytes = sizeof(float) * static_cast<size_t>(k);
  const int oldest = fbGrobPoints > kMergeWindow ? fbGrobPoints - kMergeWindow : 0;
  // The x coordinate's bits first: most candidates differ there.
  uint32_t x, px;
  std::memcpy(&x, v, sizeof x);
  for (int i = fbGrobPoints - 1; i >= oldest; i--) {
    const float* p = pool + static_cast<long long>(i) * k;
    std::memcpy(&px, p, sizeof px);
    if (px == x && !std::memcmp(p, v, bytes)) return i;
  }
  std::memmove(end, v, bytes);  // may overlap the vertex itself
  return fbGrobPoints++;
}

long long fbGrobLineInts(int count, int heavy) {
  return count > 0 ? static_cast<long long>(count / 15) * (heavy ? 3 : 2) : 0;
}

long long fbGrobTriangleInts(int count) { return count > 0 ? static_cast<long long>(count / 7) * 3 : 0; }

int fbLineColorCode(const float* vertex) {
  return (vertex[3] > 0.5f ? 4 : 0) + (vertex[4] > 0.5f ? 2 : 0) + (vertex[5] > 0.5f ? 1 : 0);
}

namespace {

struct Walk {
  S_FBGROB* out;
  int heavy;
  long long lineRoom, triangleRoom;  // in lines and triangles

  bool line(const float* v) {
    const int code = heavy ? fbLineColorCode(v) : 0;  // before the pool may cover it
    const int a = fnPt(v);
    const int b = a < 0 ? -1 : fnPt(v + FB_VERTEX);
    if (b < 0) return false;
    if (a == b || out->nlines >= lineRoom) return true;
    int* slot = out->lines + static_cast<long long>(out->nlines) * (heavy ? 3 : 2);
    slot[0] = a;
    slot[1] = b;
    if (heavy) slot[2] = code;
    out->nlines++;
    return true;
  }

  void triangle(int a, int b, int c) {
    if (a == b || b == c || a == c || out->ntriangles >= triangleRoom) return;
    int* slot = out->triangles + 3LL * out->ntriangles;
    slot[0] = a;
    slot[1] = b;
    slot[2] = c;
    out->ntriangles++;
  }

  // A fan over the polygon's vertices.
  bool polygon(const float* v, int n) {
    if (n < 3) return true;
    const int p0 = fnPt(v);
    int previous = p0 < 0 ? -1 : fnPt(v + FB_VERTEX);
    if (previous < 0) return false;
    for (int j = 2; j < n; j++) {
      const int pj = fnPt(v + static_cast<long long>(j) * FB_VERTEX);
      if (pj < 0) return false;
      triangle(p0, previous, pj);
      previous = pj;
    }
    return true;
  }
};

}  // namespace

int fbGrobWalk(float* buffer, int count, int heavy, S_FBGROB* out) {
  fbGrobStart(buffer, heavy);
  out->nlines = out->ntriangles = 0;
  if (!buffer || count <= 0) return 0;
  Walk w{out, heavy, count / 15, count / 7};
  const bool warn = settingOn("l_warn");
  for (int l = 0; l < count;) {
    int token = 0;
    const int size = fbTokenSize(buffer, l, count, &token);
    if (size == 0) break;  // cut off by the buffer's end
    if (size < 0) {
      if (warn) wrwarn("unknown GL_TOKEN = %d", token);
      l++;
      continue;
    }
    const float* v = fbFirstVertex(buffer, l);
    bool ok = true;
    if (token == FB_POINT)
      ok = fnPt(v) >= 0;
    else if (token == FB_LINE || token == FB_LINE_RESET)
      ok = w.line(v);
    else if (token == FB_POLYGON)
      ok = w.polygon(v, fbVertexCount(buffer, l));
    if (!ok) break;
    l += size;
  }
  return fbGrobPoints;
}
