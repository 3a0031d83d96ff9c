// Token sizes of a feedback buffer, each checked against the floats left
// before a caller reads the token.
#include "engine/io/write/feedbacktokens.h"

#include <climits>

int fbInt(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483520.0f) return INT_MAX;
  if (f <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(f);
}

int fbTokenSize(const float* b, int l, int count, int* token) {
  if (token) *token = 0;
  if (!b || l < 0 || l >= count) return 0;
  const int t = fbInt(b[l]);
  if (token) *token = t;
  const int left = count - l;
  int size;
  switch (t) {
    case FB_PASS_THROUGH: size = 2; break;
    case FB_POINT:
    case FB_BITMAP:
    case FB_DRAW_PIXEL:
    case FB_COPY_PIXEL: size = 1 + FB_VERTEX; break;
    case FB_LINE:
    case FB_LINE_RESET: size = 1 + 2 * FB_VERTEX; break;
    case FB_POLYGON: {
      if (left < 2) return 0;
      const int n = fbInt(b[l + 1]);
      // A negative count or one beyond the floats left is cut off.
      if (n < 0 || n > (left - 2) / FB_VERTEX) return 0;
      size = 2 + FB_VERTEX * n;
      break;
    }
    default: return -1;
  }
  return size <= left ? size : 0;
}

int fbVertexCount(const float* b, int l) {
  switch (fbInt(b[l])) {
    case FB_POINT:
    case FB_BITMAP:
    case FB_DRAW_PIXEL:
    case FB_COPY_PIXEL: return 1;
    case FB_LINE:
    case FB_LINE_RESET: return 2;
    case FB_POLYGON: return fbInt(b[l + 1]);
    default: return 0;
  }
}

const float* fbFirstVertex(const float* b, int l) { return b + l + (fbInt(b[l]) == FB_POLYGON ? 2 : 1); }
