// The scene's feedback buffer as the geometry of a graphics object: the
// point pool fnPt, which merges equal vertices into the front of the buffer
// itself, and the walk that turns the buffer's points, lines and polygons
// into pooled points, line segments and fan triangles. No OpenGL here: the
// capture is graphics/grob/grobimage.*; a fuzz harness feeds the walk any array.
#ifndef VKB_ENGINE_IO_WRITE_GROBFEEDBACK_H
#define VKB_ENGINE_IO_WRITE_GROBFEEDBACK_H

// The pool of the walk in progress (module state, reset by fbGrobStart):
// the distinct vertices in order of first appearance, k floats each at the
// buffer's front: x, y, z and, unless heavy, red, green, blue.
extern int fbGrobPoints;
extern int fbGrobK;

// Starts an empty pool at the front of buffer with k = 3 (heavy) or 6.
void fbGrobStart(float* buffer, int heavy);
// The pool index of the vertex whose first float is at v: an equal vertex
// (its k floats compared byte for byte) among the last 1000 points, newest
// first, or the vertex appended as the new last point. v must lie in the
// pool's buffer at or after the pool's end, and the walk keeps it so; -1
// when it does not (nothing is written).
int fnPt(const float* v);

// Where the walk puts its primitives: room for count/15 lines of 2 ints
// (3 with heavy: the third the colour code) and count/7 triangles of 3.
struct S_FBGROB {
  int* lines;
  int* triangles;
  int nlines;
  int ntriangles;
};
// Lines and triangles room (ints) the walk of count floats needs.
long long fbGrobLineInts(int count, int heavy);
long long fbGrobTriangleInts(int count);

// Walks count floats of buffer into the pool (started here) and out's
// arrays, token by token through engine/io/write/feedbacktokens.h; the pool's
// point count is the result. Unknown token values are warned about as
// "unknown GL_TOKEN = %d" and stepped over by one float; a token that runs
// past the end (or a polygon with a negative count) ends the walk.
int fbGrobWalk(float* buffer, int count, int heavy, S_FBGROB* out);

// The colour code of a line from its first vertex's colour: 4 for red,
// 2 for green, 1 for blue above 0.5.
int fbLineColorCode(const float* vertex);

#endif
