// Reading an OpenGL feedback buffer of GL_3D_COLOR tokens without GL: the
// token values, the size of the token at a position checked against the
// floats left, and the truncation of token values that any float (also
// NaN or a huge value) survives. Shared by the readers of captured scenes.
#ifndef VKB_ENGINE_IO_WRITE_FEEDBACKTOKENS_H
#define VKB_ENGINE_IO_WRITE_FEEDBACKTOKENS_H

// Token values as GL writes them (GL_PASS_THROUGH_TOKEN ...).
enum {
  FB_PASS_THROUGH = 0x700,
  FB_POINT = 0x701,
  FB_LINE = 0x702,
  FB_POLYGON = 0x703,
  FB_BITMAP = 0x704,
  FB_DRAW_PIXEL = 0x705,
  FB_COPY_PIXEL = 0x706,
  FB_LINE_RESET = 0x707
};
// Floats of one vertex: window x, y, depth z, red, green, blue, alpha.
enum { FB_VERTEX = 7 };

// A float truncated toward zero to an int; NaN gives 0, values beyond the
// int range the nearest end of it.
int fbInt(float f);

// The token at b[l] of a buffer of count floats: its truncated value in
// *token (may be null) and its size in floats, or 0 when l is outside the
// buffer or the token is cut off by its end, -1 for an unknown value.
int fbTokenSize(const float* b, int l, int count, int* token);

// Vertices of the token at b[l] whose size fbTokenSize gave (polygon: its
// count; point, bitmap, pixels: 1; lines: 2; pass-through: 0), and the
// first of them.
int fbVertexCount(const float* b, int l);
const float* fbFirstVertex(const float* b, int l);

#endif
