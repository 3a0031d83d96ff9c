// The token reader of OpenGL feedback buffers.
#include "engine/io/feedbacktoken.h"

#include <climits>

// Decodes one feedback token per call: the code picks the size and vertex count, and the vertex
// pointer and marker are filled only once that size fits the floats left.
int fbTruncate(float value) {
  if (!(value == value)) return 0;
  // INT_MAX has no exact float, so the bound is 2^31; casting a float beyond int is undefined.
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

int fbReadToken(const float* buffer, int count, int at, S_FBTOKEN* t) {
  *t = S_FBTOKEN{};
  const long long left = static_cast<long long>(count) - at;
  t->code = fbTruncate(buffer[at]);
  int first = 1;  // float offset of the first vertex
  switch (t->code) {
    case FB_PASS_THROUGH:
      t->size = 2;
      break;
    case FB_POINT:
    case FB_BITMAP:
    case FB_DRAW_PIXEL:
    case FB_COPY_PIXEL:
      t->size = 1 + FB_VERTEX_FLOATS;
      t->nvertices = 1;
      break;
    case FB_LINE:
    case FB_LINE_RESET:
      t->size = 1 + 2 * FB_VERTEX_FLOATS;
      t->nvertices = 2;
      break;
    case FB_POLYGON: {
      t->known = 1;
      // A polygon code in the last float has no count after it to read.
      if (left < 2) {
        t->size = 2;
        return 0;
      }
      int n = fbTruncate(buffer[at + 1]);
      if (n < 0) {
        t->size = -1;
        return 0;
      }
      // Widened before multiplying: a count of 400000000 gives 2800000002 floats, more than an int
      // holds.
      t->size = 2 + static_cast<long long>(FB_VERTEX_FLOATS) * n;
      t->nvertices = n;
      first = 2;
      break;
    }
    default:
      t->size = 1;
      return 1;
  }
  t->known = 1;
  if (t->size > left) return 0;
  if (t->code == FB_PASS_THROUGH) t->marker = fbTruncate(buffer[at + 1]);
  if (t->nvertices > 0) t->vertex = buffer + at + first;
  return 1;
}
