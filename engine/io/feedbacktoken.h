// Tokens of an OpenGL feedback buffer of the type for three-dimensional
// coordinates with colour: their codes and sizes, and the reader that
// every walker of such a buffer takes them through. The buffer may come
// from anywhere (a capture cut off at its limit, a fuzz input): the
// reader checks each token's whole size against the floats left and never
// converts a float that does not fit an int.
#ifndef VKB_ENGINE_IO_FEEDBACKTOKEN_H
#define VKB_ENGINE_IO_FEEDBACKTOKEN_H

// Token codes (GL_PASS_THROUGH_TOKEN ... GL_LINE_RESET_TOKEN).
enum {
  FB_PASS_THROUGH = 1792,
  FB_POINT = 1793,
  FB_LINE = 1794,
  FB_POLYGON = 1795,
  FB_BITMAP = 1796,
  FB_DRAW_PIXEL = 1797,
  FB_COPY_PIXEL = 1798,
  FB_LINE_RESET = 1799
};
// A vertex: window x, y (pixels), depth z (0 near to 1 far), red, green,
// blue, alpha.
enum { FB_VERTEX_FLOATS = 7 };

// One token as read at a position of the buffer.
struct S_FBTOKEN {
  int code;             // the truncated first float (FB_* for a known token)
  int known;            // 1 for one of the eight token codes
  long long size;       // floats the token takes; 1 for an unknown value
  int nvertices;        // vertices it carries (a polygon's count n)
  const float* vertex;  // its first vertex, or null
  int marker;           // pass-through: the truncated marker value
};

// A float truncated toward zero as the token values are read; NaN gives 0,
// values beyond the int range the nearest end of it.
int fbTruncate(float value);

// Reads the token at buffer[at] of a buffer of count floats (0 <= at <
// count). 1 when it can be used: a known token that lies wholly inside
// the buffer (a polygon's 2 + 7n floats checked before anything of it is
// read), or an unknown value (known 0, size 1, to be stepped over). 0 when
// the walk must end: a known token that runs past the buffer's end or a
// polygon with a count below 0; t->size is then the floats it would need
// (-1 for a negative count).
int fbReadToken(const float* buffer, int count, int at, S_FBTOKEN* t);

#endif
