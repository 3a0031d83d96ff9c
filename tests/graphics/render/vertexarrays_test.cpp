// Tests of the vertex-array recorder and the solid shapes that need no
// display: index lists per primitive mode, normals and colours per vertex,
// the hand-on past the 16-bit index limit, the copy into graphics objects
// (counts, local frame, where the arrays live) and the placement columns.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/solids.h"
#include "graphics/render/vertexarrays.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testshell.h"

namespace vertexarrays_test {


// Records one primitive of n vertices (vertex v at (v, 0, 0)) with the keep bit.
std::vector<int> indicesOf(int mode, int n) {
  // The keep bit leaves the recorded arrays in place after glEnd, which is what lets the index
  // list be read back below.
  VertexArray va(VA_KEEP, 1024);
  va.glBegin(mode);
  for (int v = 0; v < n; v++) va.glVertex3f(static_cast<float>(v), 0, 0);
  va.glEnd();
  // Copying widens the indices to int, so the result compares directly with the expected lists and
  // outlives the recorder.
  return std::vector<int>(va.indexData().begin(), va.indexData().end());
}

// Each row gives a mode, a vertex count and the exact index list. Shapes are broken down into
// points, lines or triangles: a quad 0 1 2 3 becomes 0 1 2 and 0 2 3, so 8 vertices give 12
// indices. Vertices too few to complete an element give an empty list, as with three vertices of a
// quad.
TEST(Recorder, IndicesPerMode) {
  struct Case {
    const char* what;
    int mode, n;
    std::vector<int> expected;
  } cases[] = {
      {"points", GL_POINTS, 3, {0, 1, 2}},
      {"lines", GL_LINES, 4, {0, 1, 2, 3}},
      {"line loop closes", GL_LINE_LOOP, 4, {0, 1, 1, 2, 2, 3, 3, 0}},
      {"line strip", GL_LINE_STRIP, 4, {0, 1, 1, 2, 2, 3}},
      {"line strip of one vertex", GL_LINE_STRIP, 1, {}},
      {"triangles", GL_TRIANGLES, 6, {0, 1, 2, 3, 4, 5}},
      // the second strip triangle swaps its first two corners, the third not
      {"triangle strip", GL_TRIANGLE_STRIP, 5, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {"strip of two vertices", GL_TRIANGLE_STRIP, 2, {}},
      {"triangle fan", GL_TRIANGLE_FAN, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"fan of two vertices", GL_TRIANGLE_FAN, 2, {}},
      {"quads", GL_QUADS, 8, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
      {"quads of three vertices", GL_QUADS, 3, {}},
      {"quad strip", GL_QUAD_STRIP, 6, {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3}},
      {"polygon", GL_POLYGON, 5, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(indicesOf(c.mode, c.n), c.expected) << c.what;
}

// The kind is what the index list describes after the breakdown, while the size belongs to the
// mode as it was begun. Quads therefore count as triangles in kind but have size 4.
TEST(Recorder, ElementKindsAndSizes) {
  struct Case {
    int mode, kind, size;
  } cases[] = {
      {GL_POINTS, VA_POINTS, 1},         {GL_LINES, VA_LINES, 2},
      {GL_LINE_LOOP, VA_LINES, 1},       {GL_LINE_STRIP, VA_LINES, 1},
      {GL_TRIANGLES, VA_TRIANGLES, 3},   {GL_TRIANGLE_STRIP, VA_TRIANGLES, 3},
      {GL_TRIANGLE_FAN, VA_TRIANGLES, 3}, {GL_QUADS, VA_TRIANGLES, 4},
      {GL_QUAD_STRIP, VA_TRIANGLES, 4},  {GL_POLYGON, VA_TRIANGLES, 1},
  };
  for (const Case& c : cases) {
    VertexArray va(VA_KEEP, 1024);
    va.glBegin(c.mode);
    // One vertex is enough, because the kind is expected to follow from the mode even when no
    // element is complete.
    va.glVertex3f(0, 0, 0);
    va.glEnd();
    EXPECT_EQ(va.elementKind(), c.kind) << c.mode;
    EXPECT_EQ(glElementSize(c.mode), c.size) << c.mode;
  }
  // Values outside the GL primitive modes, which run from 0 to 9, fall back to size 1. The
  // recorder itself reports -1 as its mode when nothing is open.
  EXPECT_EQ(glElementSize(-1), 1);
  EXPECT_EQ(glElementSize(12), 1);
}

// Indices must count all vertices kept so far, not those of the current primitive. The polygon
// takes 0 and 1, the fan 2 to 5 and the strip 6 to 9, so the fan starts its triangles at 2 and the
// strip's second triangle is 8 7 9.
TEST(Recorder, KeepBitContinuesIndicesAcrossPrimitives) {
  VertexArray va(VA_KEEP, 1024);
  va.glEnd();  // nothing open: no change
  EXPECT_TRUE(va.indexData().empty());
  va.glBegin(GL_POLYGON);  // its vertices stay but give no elements
  for (int v = 0; v < 2; v++) va.glVertex3f(0, 0, 0);
  va.glEnd();
  va.glBegin(GL_TRIANGLE_FAN);
  for (int v = 0; v < 4; v++) va.glVertex3f(0, 0, 0);
  va.glEnd();
  va.glBegin(GL_TRIANGLE_STRIP);
  for (int v = 0; v < 4; v++) va.glVertex3f(0, 0, 0);
  va.glEnd();
  std::vector<int> got(va.indexData().begin(), va.indexData().end());
  EXPECT_EQ(got, (std::vector<int>{2, 3, 4, 2, 4, 5, 6, 7, 8, 8, 7, 9}));
  // 2 + 4 + 4 vertices of three floats each: the polygon's two still occupy places although no
  // index names them.
  EXPECT_EQ(va.vertexData().size(), 30u);
  EXPECT_EQ(va.currentMode(), -1);
}

// A normal stays current until the next one is set, and each vertex stores the current one. Only
// the first normal inside a primitive also reaches back to vertices recorded before it.
TEST(Recorder, NormalsFollowTheirVertices) {
  VertexArray va(VA_KEEP, 1024);
  va.glBegin(GL_TRIANGLES);
  va.glVertex3f(0, 0, 0);  // before the first normal: gets the first one
  va.glNormal3f(0, 0, 1);
  va.glVertex3f(1, 0, 0);
  va.glNormal3f(0, 1, 0);
  va.glVertex3f(0, 1, 0);
  va.glEnd();
  va.glNormal3f(1, 0, 0);  // outside a primitive: no back-fill
  EXPECT_EQ(va.normalData(), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 1, 0}));
  va.glBegin(GL_POINTS);
  va.glVertex3f(2, 2, 2);
  va.glEnd();
  // Four vertices now have a normal each. The fourth starts at float 9 and is (1, 0, 0), so the
  // normal set between the primitives was remembered even though it changed no stored vertex.
  EXPECT_EQ(va.normalData().size(), 12u);
  EXPECT_EQ(va.normalData()[9], 1.0f);
}

// The packed value holds alpha, red, green and blue from the top byte down, while the stored bytes
// run red, green, blue, alpha. A channel of 0.5 is 127.5 of 255 and rounds up to 128. Full alpha
// makes the same dark grey differ from the mark, so that row keeps its colour.
TEST(Recorder, ColoursPackAndTheUnsetValueIsNeverStored) {
  struct Case {
    float r, g, b, a;
    uint32_t packed;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {1, 0.5f, 0, 1, 0xffff8000u, {255, 128, 0, 255}},
      {0, 0, 0, 0, 0u, {0, 0, 0, 0}},
      // packs to 0x00010101, the "no colour" mark: stored as 0
      {1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 0, 0u, {0, 0, 0, 0}},
      {1 / 255.0f, 1 / 255.0f, 1 / 255.0f, 1, 0xff010101u, {1, 1, 1, 255}},
  };
  for (const Case& c : cases) {
    VertexArray va(VA_KEEP, 1024);
    va.glBegin(GL_POINTS);
    va.gl_Color4f(c.r, c.g, c.b, c.a);
    va.glVertex3f(0, 0, 0);
    va.glEnd();
    EXPECT_EQ(va.currentColor(), c.packed);
    EXPECT_EQ(std::vector<unsigned char>(va.colorData().begin(), va.colorData().end()), c.bytes);
  }
}

TEST(Recorder, MatrixMapsVerticesWithAndNormalsWithoutTranslation) {
  // x -> y, y -> -x, translation (10, 20, 30)
  double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  // No keep bit this time: with a matrix set, the arrays are still there to read after glEnd.
  VertexArray va(0, 1024);
  // The matrix is column by column, as in GL, with the translation in elements 12 to 14. Vertex
  // (1, 0, 0) turns into (0, 1, 0) and moves to (10, 21, 30), while the normal (1, 0, 0) only
  // turns into (0, 1, 0).
  va.setMatrixSimple(m);
  va.glBegin(GL_TRIANGLES);
  va.glNormal3f(1, 0, 0);
  va.glVertex3f(1, 0, 0);
  va.glVertex3f(0, 1, 0);
  va.glVertex3f(0, 0, 1);
  va.glEnd();  // a matrix is set: indexed, not drawn
  EXPECT_EQ(va.vertexData(), (std::vector<float>{10, 21, 30, 9, 20, 30, 10, 20, 31}));
  EXPECT_EQ(va.normalData(), (std::vector<float>{0, 1, 0, 0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(va.indexData().size(), 3u);
}

// Owns the heap records that the tests fill, so a test that stops at a failed ASSERT still has
// them released.
class GrobCopy : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    nkr = 0;
    for (S_VAGROB* g : heap) {
      // The arrays go before the record that points to them. They must come from malloc or calloc,
      // so a record with scratch arrays must never be put in this list.
      free(g->points), free(g->norm), free(g->tr), free(g->kr), free(g->ll);
      free(g);
    }
    ShellOutputTest::TearDown();
  }
  // A record of the kind the shell's table holds (arrays on the heap).
  S_VAGROB* heapGrob() {
    // Zeroed memory gives null arrays and zero counts, so free ignores the arrays that a test
    // never fills.
    S_VAGROB* g = static_cast<S_VAGROB*>(calloc(1, sizeof(S_VAGROB)));
    heap.push_back(g);
    return g;
  }
  std::vector<S_VAGROB*> heap;
};

TEST_F(GrobCopy, FanGivesItsTriangle) {
  ASSERT_EQ(rd_krcd(0), 1);  // the colour table, for the colour "red"
  S_VAGROB* g = heapGrob();
  VertexArray va(VA_KEEP, 1024);
  va.glBegin(GL_TRIANGLE_FAN);
  va.glNormal3f(0, 0, 1);
  va.glVertex3f(0, 0, 0);
  va.glVertex3f(1, 0, 0);
  va.glVertex3f(0, 1, 0);
  va.glEnd();
  ASSERT_TRUE(va.copyToGrob(g));
  EXPECT_EQ(g->npoints, 3);
  EXPECT_EQ(g->ntr, 1);
  EXPECT_EQ(grobfixture::ints(g->tr, 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(grobfixture::floats(g->norm, 9), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
  int red = vkfnkr("red");
  // An unset colour field in the zeroed record is 0, so a colour number above 0 is needed for the
  // four comparisons below to prove anything.
  ASSERT_GT(red, 0);
  EXPECT_EQ(g->krsolid, red);
  EXPECT_EQ(g->krwire, red);
  EXPECT_EQ(g->krdot, red);
  EXPECT_EQ(g->krlabel, red);
}

// z range of a record's points.
void zRange(const S_VAGROB* g, float* lo, float* hi) {
  *lo = 1e30f, *hi = -1e30f;
  // A record without points leaves the range inverted, 1e30 to -1e30, so the caller's checks fail
  // instead of passing on nothing.
  for (int k = 0; k < g->npoints; k++) {
    *lo = std::min(*lo, g->points[3 * k + 2]);
    *hi = std::max(*hi, g->points[3 * k + 2]);
  }
}

// A strip or fan of n points gives n - 2 triangles. The cylinder has 10 + 10 + 20 = 40 points and
// 8 + 8 + 18 = 34 triangles; each torus ring of 18 points gives 16, and 36 x 16 = 576.
TEST_F(GrobCopy, ShapeCounts) {
  const S_DBVECT_ origin{5, 6, 7}, axis{1, 1, 0};  // ignored with a record
  struct Case {
    const char* what;
    // The shapes take different arguments, so each row wraps its call in a lambda without
    // captures, which converts to this one pointer type.
    void (*draw)(S_VAGROB*, S_DBVECT_, S_DBVECT_);
    int npoints, ntr;
    float zlo, zhi;
  } cases[] = {
      // 8 segments: caps of 10 points, a side strip of 20
      {"cylinder r 0.1 length 2 quality 5",
       [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawCylinder3d(nullptr, 5, g, 0, 0.1, 2, o, a); }, 40, 34, -1, 1},
      // 36 rings of 18 points around 8 tube segments
      {"torus radii 1 and 0.1 quality 5",
       [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawTorus3d(nullptr, 5, g, 1, 0.1, o, a); }, 648, 576, -0.1f,
       0.1f},
      // 8 longitudes, 4 bands: two caps of 8 triangles, 8 strips of 7 points
      {"sphere r 0.1 quality 5",
       [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawEllipsoid3d(nullptr, 5, g, 0, 0.1, 0.1, o, a); }, 104, 56,
       -0.1f, 0.1f},
      {"ellipsoid polar radius 2 along z",
       [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawEllipsoid3d(nullptr, 5, g, 0, 0.1, 2, o, a); }, 8 * 3 * 2 + 8 * (3 + 2 * 22), 8 * 2 + 8 * 45,
       -2, 2},
  };
  for (const Case& c : cases) {
    S_VAGROB* g = heapGrob();
    c.draw(g, origin, axis);
    EXPECT_EQ(g->npoints, c.npoints) << c.what;
    EXPECT_EQ(g->ntr, c.ntr) << c.what;
    float lo, hi;
    // The z range shows that the shape stays centred on its own origin: the cylinder of length 2
    // spans -1 to 1, although the origin passed in has z 7.
    zRange(g, &lo, &hi);
    EXPECT_NEAR(lo, c.zlo, 1e-6) << c.what;
    EXPECT_NEAR(hi, c.zhi, 1e-6) << c.what;
    // An index outside the point array would make any later reader of the record run past its end.
    for (int k = 0; k < 3 * g->ntr; k++) ASSERT_TRUE(g->tr[k] >= 0 && g->tr[k] < g->npoints) << c.what;
    ASSERT_NE(g->norm, nullptr) << c.what;
  }
}

TEST_F(GrobCopy, NormalsPointIntoTheSolid) {
  const S_DBVECT_ origin{0, 0, 0}, axis{0, 0, 1};
  struct Case {
    const char* what;
    void (*draw)(S_VAGROB*, S_DBVECT_, S_DBVECT_);
    // the point inside the solid nearest to point p
    void (*inner)(const float* p, double* q);
  } cases[] = {
      {"cylinder", [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawCylinder3d(nullptr, 5, g, 0, 0.5, 2, o, a); },
       [](const float*, double* q) { q[0] = q[1] = q[2] = 0; }},
      {"sphere", [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawEllipsoid3d(nullptr, 5, g, 0, 1, 1, o, a); },
       [](const float*, double* q) { q[0] = q[1] = q[2] = 0; }},
      {"torus", [](S_VAGROB* g, S_DBVECT_ o, S_DBVECT_ a) { drawTorus3d(nullptr, 5, g, 1, 0.25, o, a); },
       [](const float* p, double* q) {  // the centre line of the tube
         // Scaling the point's x and y to length 1 lands on the centre line, because the torus is
         // drawn with main radius 1; another radius would need a factor here. The tube radius of
         // 0.25 keeps l at 0.75 or more, so the division is never by zero.
         double l = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1]);
         q[0] = p[0] / l, q[1] = p[1] / l, q[2] = 0;
       }},
  };
  for (const Case& c : cases) {
    S_VAGROB* g = heapGrob();
    c.draw(g, origin, axis);
    // Without points the loop below would check nothing and the row would pass.
    ASSERT_GT(g->npoints, 0) << c.what;
    for (int k = 0; k < g->npoints; k++) {
      const float* p = g->points + 3 * k;
      const float* n = g->norm + 3 * k;
      double q[3];
      c.inner(p, q);
      // A positive product means that the normal leans inwards. At (1, 0, 0) on the sphere the way
      // to the centre is (-1, 0, 0), so the normal needs a negative x.
      double dot = (q[0] - p[0]) * n[0] + (q[1] - p[1]) * n[1] + (q[2] - p[2]) * n[2];
      ASSERT_GT(dot, 0) << c.what << " point " << k;
    }
  }
}

TEST_F(GrobCopy, ReplacesHeapArraysAndStaysOnTheHeap) {
  S_VAGROB* g = heapGrob();
  // The record starts with four points, two triangles and two lines of its own, all of which the
  // cylinder has to replace.
  grobfixture::fill(g, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 1, 3, 2}, {0, 3, 1, 2},
                    {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f});
  drawCylinder3d(nullptr, 5, g, 0, 0.1, 2, S_DBVECT_{0, 0, 0}, S_DBVECT_{0, 0, 1});
  EXPECT_EQ(g->npoints, 40);
  // The record outlives the command: nothing may point into scratch space.
  EXPECT_EQ(isbfcm(g->points), 0);
  EXPECT_EQ(isbfcm(g->norm), 0);
  EXPECT_EQ(isbfcm(g->tr), 0);
  // Old lines and point colours named the old points.
  EXPECT_EQ(g->ll, nullptr);
  EXPECT_EQ(g->nll, 0);
  EXPECT_EQ(g->kr, nullptr);
}

TEST_F(GrobCopy, ScratchRecordGetsScratchArrays) {
  // Where the record lives decides where its new arrays go. This one is scratch memory, so it
  // stays out of the fixture's list of records to free.
  S_VAGROB* g = static_cast<S_VAGROB*>(banew0(sizeof(S_VAGROB)));
  ASSERT_NE(g, nullptr);
  drawTorus3d(nullptr, 5, g, 1, 0.1, S_DBVECT_{0, 0, 0}, S_DBVECT_{0, 0, 1});
  EXPECT_EQ(g->npoints, 648);
  EXPECT_EQ(isbfcm(g->points), 1);
  EXPECT_EQ(isbfcm(g->norm), 1);
  EXPECT_EQ(isbfcm(g->tr), 1);
}

// Every triangle of g names three points recorded one after another
// (vertex v was recorded at (v, 0, 0)).
void expectConsecutiveCorners(const S_VAGROB* g, bool strip) {
  // The x of a corner is its recording number, so corners v, v + 1 and v + 2 span exactly 2. Whole
  // numbers of this size are exact in a float, which allows the plain comparison.
  for (int t = 0; t < g->ntr; t++) {
    float x[3];
    for (int c = 0; c < 3; c++) x[c] = g->points[3 * g->tr[3 * t + c]];
    float lo = std::min({x[0], x[1], x[2]}), hi = std::max({x[0], x[1], x[2]});
    ASSERT_EQ(hi - lo, 2.0f) << "triangle " << t;
    // Every second strip triangle has its first two corners swapped, as in 2 1 3, so the lowest
    // comes first only outside strips.
    if (!strip) {
      ASSERT_EQ(x[0], lo) << "triangle " << t;
    }
  }
}

TEST_F(GrobCopy, PastTheIndexLimitEarlierElementsAreHandedOn) {
  S_VAGROB* g = heapGrob();
  VertexArray va(VA_KEEP, 1024);
  int v = 0;
  va.glBegin(GL_TRIANGLE_FAN);
  va.glNormal3f(0, 0, 1);
  // v runs on into the triangles below, so x numbers the vertices across both primitives.
  for (int k = 0; k < 3; k++, v++) va.glVertex3f(static_cast<float>(v), 0, 0);
  va.glEnd();
  // 3 + 4 * 49,500 indices would pass 65,534: the fan is handed on first.
  testing::internal::CaptureStdout();
  va.glBegin(GL_TRIANGLES);
  for (int k = 0; k < 49500; k++, v++) va.glVertex3f(static_cast<float>(v), 0, 0);
  va.glEnd();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "flushing buffer. ix.size = 3\n");
  EXPECT_EQ(va.handedOnPoints(), 3);
  EXPECT_EQ(va.indexData().size(), 49500u);
  // The last index is 49,499 while that vertex has x 49,502, as the three points handed on no
  // longer count.
  EXPECT_EQ(va.indexData().back(), 49499);  // restarted at the pending data
  ASSERT_TRUE(va.copyToGrob(g));
  // The copy joins both parts: 3 + 49,500 points, and 1 + 16,500 triangles.
  EXPECT_EQ(g->npoints, 49503);
  EXPECT_EQ(g->ntr, 16501);
  expectConsecutiveCorners(g, false);
  // This proves that the later indices were moved up by the 3 earlier points. Unmoved ones would
  // still name consecutive points and pass the check above, but would end at 49,499.
  EXPECT_EQ(g->points[3 * g->tr[3 * 16500 + 2]], 49502.0f);
}

TEST_F(GrobCopy, LongStripIsIndexedInBatches) {
  S_VAGROB* g = heapGrob();
  VertexArray va(VA_KEEP, 1024);
  testing::internal::CaptureStdout();
  va.glBegin(GL_TRIANGLE_STRIP);
  va.glNormal3f(0, 0, 1);
  for (int v = 0; v < 50000; v++) va.glVertex3f(static_cast<float>(v), 0, 0);
  va.glEnd();
  // Batches of 21,000 vertices, each of 20,998 triangles.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "flushing buffer. ix.size = 62994\nflushing buffer. ix.size = 62994\n");
  ASSERT_TRUE(va.copyToGrob(g));
  EXPECT_EQ(g->npoints, 50000);
  // The last batch holds the remaining 8,000 vertices and gives 7,998 triangles. A full batch
  // needs 20,998 x 3 = 62,994 indices, which stays below the limit of 65,534.
  EXPECT_EQ(g->ntr, 20998 * 2 + 7998);
  expectConsecutiveCorners(g, true);
  EXPECT_EQ(g->points[3 * g->tr[3 * g->ntr - 1]], 49999.0f);
}

TEST(Placement, ColumnsFromTheAxis) {
  struct Case {
    const char* what;
    S_DBVECT_ axis;
    long flags;
    double c1[3], c2[3], c3[3];
  } cases[] = {
      {"x axis", {1, 0, 0}, 0, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
      {"z axis takes the second formula", {0, 0, 1}, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"long axis normalised", {0, 0, 3}, PLACE_NORMALIZE, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {"long axis kept", {0, 0, 3}, 0, {0, -1, 0}, {1, 0, 0}, {0, 0, 3}},
      // after the z axis: keep columns 1 and 2, or mirror column 2
      {"frame kept", {1, 0, 0}, PLACE_KEEP_FRAME, {0, -1, 0}, {1, 0, 0}, {1, 0, 0}},
      {"frame mirrored", {1, 0, 0}, PLACE_MIRROR_FRAME | PLACE_KEEP_FRAME, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // The frame is carried over from the previous call, so a placement along z first sets columns
    // 1 and 2 to known values. Without it these rows would depend on the row before.
    if (c.flags & PLACE_KEEP_FRAME) setMatrixAndColor({0, 0, 0}, {0, 0, 1}, nullptr, PLACE_CPU);
    // The kept columns are not recomputed for the new axis: in the "frame kept" row columns 2 and
    // 3 are both (1, 0, 0). Mirroring only turns the sign of column 2.
    const double* m = setMatrixAndColor({1, 2, 3}, c.axis, nullptr, c.flags | PLACE_CPU);
    for (int r = 0; r < 3; r++) {
      EXPECT_NEAR(m[r], c.c1[r], 1e-12) << c.what << " column 1 row " << r;
      EXPECT_NEAR(m[4 + r], c.c2[r], 1e-12) << c.what << " column 2 row " << r;
      EXPECT_NEAR(m[8 + r], c.c3[r], 1e-12) << c.what << " column 3 row " << r;
    }
    // Row 0 gathers the matrix's bottom row and row 1 the translation, which must equal the
    // position passed in. The trailing 1 is filler and is not compared.
    const double last[4][4] = {{m[3], m[7], m[11], m[15]}, {m[12], m[13], m[14], 1}};
    EXPECT_EQ(std::vector<double>(last[0], last[0] + 4), (std::vector<double>{0, 0, 0, 1})) << c.what;
    EXPECT_EQ(std::vector<double>(last[1], last[1] + 3), (std::vector<double>{1, 2, 3})) << c.what;
  }
}

}  // namespace vertexarrays_test
