// Ambient occlusion in a real GL context: the depth forms of the colour
// command with their warnings, a mesh shut inside a closed box darkened by
// 1 - depth, an exposed sphere left near its colour, the two-pass mode
// against the single pass with a forced small channel width, the
// refusal of too many triangles, the list the torsion indicator calls
// left alone, the GL state put back, an allocation failure that changes
// nothing, and the 5/6/5 channels of a 16-bit screen.
#include <gtest/gtest.h>

#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/occlusion.h"
#include "graphics/render/redraw.h"

namespace occlusion_gui_test {

const double kPi = 3.14159265358979323846;

struct Mesh {
  std::vector<float> points;
  std::vector<int> tr;
};

// A latitude-longitude sphere of radius r about c: two poles and
// rings - 1 rings of n points; 2 n (rings - 1) triangles.
void addSphere(Mesh* m, double r, const double c[3], int rings, int n) {
  const int first = static_cast<int>(m->points.size() / 3);
  auto point = [&](double x, double y, double z) {
    m->points.push_back(static_cast<float>(c[0] + r * x));
    m->points.push_back(static_cast<float>(c[1] + r * y));
    m->points.push_back(static_cast<float>(c[2] + r * z));
  };
  point(0, 0, 1);
  for (int i = 1; i < rings; i++)
    for (int j = 0; j < n; j++) {
      const double t = kPi * i / rings, p = 2 * kPi * j / n;
      point(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    }
  point(0, 0, -1);
  const int south = first + 1 + (rings - 1) * n;
  auto ring = [&](int i, int j) { return first + 1 + (i - 1) * n + (j % n); };
  for (int j = 0; j < n; j++) m->tr.insert(m->tr.end(), {first, ring(1, j), ring(1, j + 1)});
  for (int i = 1; i + 1 < rings; i++)
    for (int j = 0; j < n; j++)
      m->tr.insert(m->tr.end(), {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j), ring(i + 1, j + 1),
                                 ring(i, j + 1)});
  for (int j = 0; j < n; j++) m->tr.insert(m->tr.end(), {south, ring(rings - 1, j + 1), ring(rings - 1, j)});
}

// The closed cube from -h to h: 8 corners, 12 triangles.
void addCube(Mesh* m, double h) {
  const int first = static_cast<int>(m->points.size() / 3);
  for (int i = 0; i < 8; i++)
    for (int k = 0; k < 3; k++) m->points.push_back(static_cast<float>((i >> k) & 1 ? h : -h));
  static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : kFaces)
    for (int t : {0, 2}) m->tr.insert(m->tr.end(), {first + f[0], first + f[1 + t / 2], first + f[2 + t / 2]});
}

const double kOrigin[3] = {0, 0, 0};

class OcclusionTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    white = sh->ext->whiteIndex;
    ASSERT_GT(white, 0);
    ASSERT_EQ(kr[white].r, 1.0f);
    g = exprvalues::newVariable<S_VAGROB>("g", WD_GROB);
    ASSERT_NE(g, nullptr);
    // The drawable takes the window's size at a swap: before that a
    // read-back beyond its first size is undefined.
    vkRedraw(1);
    glfixture::pump(20);
    vkRedraw(1);
    testshell::drain(out);
    testshell::drain(err);
  }
  void TearDown() override {
    vkAllocFailAfter(0);
    GlTest::TearDown();
  }
  // The object becomes the mesh, white, without vertex colours.
  void use(const Mesh& m) {
    free(g->points), free(g->tr), free(g->kr);
    g->points = nullptr, g->tr = nullptr, g->kr = nullptr;
    grobfixture::fill(g, m.points, m.tr);
    g->krsolid = static_cast<unsigned char>(white);
    g->display[0] = GROB_SOLID;
  }
  // A white sphere of radius 0.5 shut in a cube of side 4; its vertices
  // come after the cube's 8.
  void boxedSphere() {
    Mesh m;
    addCube(&m, 2);
    addSphere(&m, 0.5, kOrigin, 6, 8);
    use(m);
  }
  std::string run(const char* text) {
    EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    std::string e = testshell::errorsOf([] { vkEnterLoop(0); });
    return e + testshell::drain(err);
  }
  // The red share of each vertex colour (all white at the start).
  std::vector<float> reds() const {
    std::vector<float> r;
    for (int v = 0; g->kr && v < g->npoints; v++) r.push_back(g->kr[3 * v]);
    return r;
  }
  // Vertices of the triangles whose numbers (from 1) are multiples of n.
  std::set<int> cornersOfMultiples(long long n) const {
    std::set<int> v;
    for (long long t = n - 1; t < g->ntr; t += n)
      for (int k = 0; k < 3; k++) v.insert(g->tr[3 * t + k]);
    return v;
  }

  int white = 0;
  S_VAGROB* g = nullptr;
};

// The depth forms of the colour command. The cube's inner sphere is hidden
// from every direction, so its vertices get 1 - depth; out of range depths
// warn, 1.5 acting as 1 and -0.2 changing nothing.
TEST_F(OcclusionTest, DepthFormsOfTheColourCommand) {
  const struct Case {
    const char* line;
    const char* warning;
    bool changes;
    double inner;  // factor of the hidden vertices
  } cases[] = {
      {"color g accessibility 0.8\n", "", true, 0.2},
      {"color g accessibility\n", "", true, 0.2},  // the default depth
      {"color g accessibility 0.\n", "", true, 1},
      {"color g accessibility 1.\n", "", true, 0},
      {"color g accessibility 1.5\n", " Warning> occlusion 1.500000 out of range 0.:1.\n", true, 0},
      {"color g accessibility -0.2\n", " Warning> occlusion -0.200000 out of range 0.:1.\n", false, 1},
  };
  for (const Case& c : cases) {
    boxedSphere();
    EXPECT_EQ(run(c.line), c.warning) << c.line;
    if (!c.changes) {
      EXPECT_EQ(g->kr, nullptr) << c.line;
      EXPECT_EQ(g->display[0], static_cast<unsigned>(GROB_SOLID)) << c.line;
      continue;
    }
    ASSERT_NE(g->kr, nullptr) << c.line;
    EXPECT_TRUE(g->display[0] & 0x10) << c.line;
    const std::vector<float> r = reds();
    for (int v = 8; v < g->npoints; v++) {
      EXPECT_NEAR(r[v], c.inner, 1e-6) << c.line << " inner vertex " << v;
      EXPECT_EQ(g->kr[3 * v + 1], r[v]) << c.line;
      EXPECT_EQ(g->kr[3 * v + 2], r[v]) << c.line;
    }
    // The cube's corners see half their surroundings or more from outside.
    for (int v = 0; v < 8; v++) EXPECT_GT(r[v], 1 - 0.5 * (1 - c.inner) - 1e-6) << c.line << " corner " << v;
  }
}

TEST_F(OcclusionTest, ColourCommandRefusals) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"color accessibility 0.5\n", "[1143] no grobs to color"},
      {"color g potential\n", "[3138] Boundary is not calculated"},
  };
  for (const auto& c : cases) {
    boxedSphere();
    const std::string e = run(c.line);
    EXPECT_NE(e.find(c.error), std::string::npos) << c.line << e;
    EXPECT_EQ(g->kr, nullptr) << c.line;
  }
}

// An exposed convex surface sees about all of its surroundings: the
// factors stay near 1, and the information lines tell the layout and the
// range of the visible shares.
TEST_F(OcclusionTest, ExposedSphereStaysNearItsColour) {
  Mesh m;
  addSphere(&m, 3, kOrigin, 16, 24);
  use(m);
  setLogical("l_info", 1);
  ASSERT_EQ(ambientOcclusion(g, 0, 1.0), 1);
  const std::string said = testshell::drain(out);
  GLint red = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  EXPECT_NE(said.find(" Info> n_alpha_bitplanes=0 n_bitplanes_used=" + std::to_string(red) + "\n"), std::string::npos)
      << said;
  EXPECT_NE(said.find(" Info> ambientOcclusion depth=1.000000 . Grob range=["), std::string::npos) << said;
  for (float r : reds()) EXPECT_GT(r, 0.9f);
  // The quiet flag silences the information lines.
  use(m);
  ASSERT_EQ(ambientOcclusion(g, occlusion::AO_QUIET, 1.0), 1);
  EXPECT_EQ(testshell::drain(out), "");
}

// With 2 bits a channel one pass holds 63 numbers: the 156 triangles take
// two passes, and every vertex gets the single pass's colour except those
// of triangles 64 and 128, whose low parts read as background.
TEST_F(OcclusionTest, TwoPassesAgreeWithOne) {
  Mesh m;
  addCube(&m, 2);
  addSphere(&m, 1.2, kOrigin, 7, 12);  // 144 triangles, after the cube's 12
  use(m);
  ASSERT_EQ(g->ntr, 156);
  ASSERT_EQ(ambientOcclusion(g, 0, 0.8), 1);
  const std::vector<float> single = reds();
  use(m);
  setLogical("l_info", 1);
  ASSERT_EQ(occlusion::ambientOcclusionAs(g, 0, 0.8, {2, 3}), 1);
  const std::string said = testshell::drain(out);
  EXPECT_NE(said.find(" Info> big grob (156 triangles), few graphics bits (2). Switching to two-pass mode\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(testshell::drain(err), "");
  const std::vector<float> twice = reds();
  ASSERT_EQ(twice.size(), single.size());
  const std::set<int> uncounted = cornersOfMultiples(64);
  for (size_t v = 0; v < twice.size(); v++) {
    if (uncounted.count(static_cast<int>(v)))
      EXPECT_LE(twice[v], single[v] + 1e-6) << v;
    else
      EXPECT_EQ(twice[v], single[v]) << v;
  }
}

// One bit a channel holds at most 2^6 - 1 triangles in two passes.
TEST_F(OcclusionTest, TooManyTrianglesAreRefused) {
  Mesh m;
  addSphere(&m, 1, kOrigin, 5, 8);  // 64 triangles
  use(m);
  const std::string e = testshell::errorsOf([&] { EXPECT_EQ(occlusion::ambientOcclusionAs(g, 0, 0.8, {1, 3}), 0); });
  EXPECT_NE((e + testshell::drain(err))
                .find("grob g has too many triangles (64) to calculate occlusion. Try to compress it first"),
            std::string::npos)
      << e;
  EXPECT_EQ(g->kr, nullptr);
  EXPECT_FALSE(g->display[0] & 0x10);
}

// The GL state the tests compare: enables, clear colour, matrices and their
// stacks, pixel packing, read buffer, viewport, shade model.
std::vector<double> glState() {
  std::vector<double> st;
  for (GLenum cap : {GL_LIGHTING, GL_FOG, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_DITHER, GL_TEXTURE_2D,
                     GL_CLIP_PLANE0, GL_SCISSOR_TEST, GL_STENCIL_TEST})
    st.push_back(glIsEnabled(cap));
  for (GLenum which : {GL_COLOR_CLEAR_VALUE, GL_PROJECTION_MATRIX, GL_MODELVIEW_MATRIX}) {
    double v[16] = {0};
    glGetDoublev(which, v);
    st.insert(st.end(), v, v + 16);
  }
  for (GLenum which : {GL_MATRIX_MODE, GL_PROJECTION_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH, GL_PACK_ALIGNMENT,
                       GL_READ_BUFFER, GL_SHADE_MODEL, GL_DEPTH_FUNC}) {
    GLint v = 0;
    glGetIntegerv(which, &v);
    st.push_back(v);
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  st.insert(st.end(), viewport, viewport + 4);
  return st;
}

// The frame calls list 9 while the mouse is connected to a torsion; the
// index drawing uses lists of its own and leaves no list behind. The GL
// state afterwards is that of a plain redraw from the same state.
TEST_F(OcclusionTest, TorsionListAndGlStateStay) {
  glNewList(9, GL_COMPILE);
  glBegin(GL_POINTS);
  glVertex3f(0.25f, 0.5f, 0);
  glEnd();
  glEndList();
  auto prepare = [] {
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glClearColor(0.2f, 0.4f, 0.6f, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, glfixture::kWidth, glfixture::kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(0.1, 0.1, 0.1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30, 0, 1, 0);
  };
  std::vector<GLuint> lists;
  for (GLuint list = 1; list < 200; list++)
    if (glIsList(list)) lists.push_back(list);
  prepare();
  vkRedraw(1);
  const std::vector<double> redrawn = glState();
  boxedSphere();
  prepare();
  ASSERT_EQ(ambientOcclusion(g, 0, 0.8), 1);
  EXPECT_EQ(glState(), redrawn);
  std::vector<GLuint> after;
  for (GLuint list = 1; list < 200; list++)
    if (glIsList(list)) after.push_back(list);
  EXPECT_EQ(after, lists);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  const std::vector<dsfeedback::Prim> drawn = dsfeedback::replayList(9);
  ASSERT_EQ(drawn.size(), 1u);
  ASSERT_EQ(drawn[0].v.size(), 1u);
  EXPECT_TRUE(dsfeedback::near(drawn[0].v[0], 0.25, 0.5, 0));
  glDeleteLists(9, 1);
}

// Out of memory for any of the buffers: the shell's message, the object
// and the GL state as they were.
TEST_F(OcclusionTest, AllocationFailureChangesNothing) {
  boxedSphere();
  glEnable(GL_LIGHTING);
  GLint depth = 0, before = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
  vkAllocFailAfter(1);
  const std::string e = testshell::errorsOf([&] { EXPECT_EQ(ambientOcclusion(g, 0, 0.8), 0); });
  vkAllocFailAfter(0);
  EXPECT_NE((e + testshell::drain(err)).find("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW("), std::string::npos)
      << e;
  EXPECT_EQ(g->kr, nullptr);
  EXPECT_FALSE(g->display[0] & 0x10);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, before);
  glDisable(GL_LIGHTING);
  // The same object afterwards works.
  ASSERT_EQ(ambientOcclusion(g, 0, 0.8), 1);
  EXPECT_NEAR(reds()[8], 0.2, 1e-6);
}

// On a 16-bit screen (5/6/5) the layout is b = 5, k = 3: the colours read
// back still name their triangles. Runs where the visual has 5 red bits.
TEST_F(OcclusionTest, SixteenBitScreen) {
  GLint red = 0;
  glGetIntegerv(GL_RED_BITS, &red);
  if (red != 5) GTEST_SKIP() << "the visual has " << red << " red bits; needs a 16-bit X screen (5/6/5)";
  boxedSphere();
  setLogical("l_info", 1);
  ASSERT_EQ(ambientOcclusion(g, 0, 0.8), 1);
  const std::string said = testshell::drain(out);
  EXPECT_NE(said.find("n_bitplanes_used=5\n"), std::string::npos) << said;
  EXPECT_EQ(testshell::drain(err), "");
  const std::vector<float> r = reds();
  for (int v = 8; v < g->npoints; v++) EXPECT_NEAR(r[v], 0.2, 1e-6) << v;
  Mesh m;
  addSphere(&m, 3, kOrigin, 16, 24);  // 720 triangles: numbers beyond the first channel
  use(m);
  ASSERT_EQ(ambientOcclusion(g, 0, 1.0), 1);
  EXPECT_EQ(testshell::drain(err), "");
  for (float f : reds()) EXPECT_GT(f, 0.9f);
}

}  // namespace occlusion_gui_test
