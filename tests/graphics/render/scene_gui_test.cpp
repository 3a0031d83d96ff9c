// Scene rendering and capture in a real GL context: the jittered capture
// averaged in memory (edges between the two colours, the caller's
// accumulator added into, the fade, the depth of the last pass, formats
// outside the list), screen antialiasing on a visual without accumulation
// buffer, and the window read-back at window size, in tiles and as a
// stereo pair, grey and gamma-corrected, within the budgets of page
// input. Reads of the front buffer need a driver that keeps it: CTest runs
// these tests in a program of their own under softpipe (the driver is
// chosen at the first context and would stay for every later test).
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagebudget.h"
#include "graphics/display/strings.h"
#include "graphics/render/frame.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "graphics/render/scene.h"
#include "tests/engine/testshell.h"

namespace scene_gui_test {

using glviewer::Rgb;

const int kSquare[3] = {255, 204, 0};  // the square's colour, as bytes
const int kBackground[3] = {51, 102, 153};
// The square's left edge runs through the centres of pixel column 80, so
// jittered passes cover that column only in part.
const float kLeftEdge = -0.496875f;
// Its depth: the stereo shear moves it sideways by sin(a) kDepth.
const float kDepth = 0.5f;
// The projection's x scale for the 320 x 240 window: square pixels, so the
// capture's aspect correction is the identity. Positions below are given
// in window units (x from -1 to 1 across the window).
const float kAspect = 0.75f;

class SceneTest : public glviewer::ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    // One unlit square (the font scaling of a tiled capture recompiles
    // every list but list 5).
    glviewer::squareScene(kSquare, kLeftEdge, -0.5f, 0.5f, 0.5f, kDepth, kAspect);
    setSettingReal("IMAGE.gammaCorrection", 1);
  }
  // Whether the front buffer can be read back after a swap.
  bool frontKept() {
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return r && strstr(r, "softpipe");
  }
  static Rgb pixel(const unsigned char* p, int width, int x, int y) {
    const unsigned char* q = p + (static_cast<size_t>(y) * width + x) * 3;
    return {q[0], q[1], q[2]};
  }
  static bool is(const Rgb& c, const int* rgb) { return c.r == rgb[0] && c.g == rgb[1] && c.b == rgb[2]; }
  // The image getScrImage delivers for a wanted size; empty on failure.
  std::vector<unsigned char> image(int* w, int* h, int colour = 1, int pair = 0) {
    unsigned char* p = nullptr;
    if (!getScrImage(w, h, &p, colour, pair) || !p) return {};
    size_t n = static_cast<size_t>(*w) * *h * (colour ? 3 : 1);
    std::vector<unsigned char> v(p, p + n);
    free(p);
    return v;
  }
};

TEST_F(SceneTest, CaptureAveragesTheJitteredPasses) {
  const int W = 320, H = 240;
  std::vector<unsigned char> p(W * H * 3, 0);
  std::vector<int> depth(W * H, 0);
  vkCaptureSmooth(W, H, GL_RGB, p.data(), GF_SMOOTH_CAPTURE, 0.0, depth.data(), nullptr);
  EXPECT_TRUE(is(pixel(p.data(), W, 160, 120), kSquare));
  EXPECT_TRUE(is(pixel(p.data(), W, 10, 10), kBackground));
  // The edge column: strictly between the colours in every channel that
  // differs (red and blue).
  Rgb edge = pixel(p.data(), W, 80, 120);
  EXPECT_GT(edge.r, kBackground[0]);
  EXPECT_LT(edge.r, kSquare[0]);
  EXPECT_GT(edge.b, kSquare[2]);
  EXPECT_LT(edge.b, kBackground[2]);
  // The depth of the last pass: the square's, the cleared far plane
  // elsewhere.
  EXPECT_EQ(depth[10 * W + 10], 0x7fffffff);
  EXPECT_LT(depth[120 * W + 160], 0x7fffffff);
  EXPECT_GT(depth[120 * W + 160], 0);
  // The read buffer is the back buffer again.
  GLint read = 0;
  glGetIntegerv(GL_READ_BUFFER, &read);
  EXPECT_EQ(read, GL_BACK);
}

TEST_F(SceneTest, CallersAccumulatorIsAddedIntoAndFadeBlendsTheBackground) {
  const int W = 320, H = 240, S = W * H * 3;
  std::vector<unsigned char> p(S, 0);
  // Nine passes: 90 more in every float lifts every byte by 10.
  std::vector<float> acc(S, 90.0f);
  vkCaptureSmooth(W, H, GL_RGB, p.data(), GF_SMOOTH_CAPTURE, 0.0, nullptr, acc.data());
  Rgb c = pixel(p.data(), W, 10, 10);
  EXPECT_EQ(c.r, kBackground[0] + 10);
  EXPECT_EQ(c.b, kBackground[2] + 10);
  // Half faded: the square halfway to the background.
  vkCaptureSmooth(W, H, GL_RGB, p.data(), GF_SMOOTH_CAPTURE, 0.5, nullptr, nullptr);
  c = pixel(p.data(), W, 160, 120);
  for (int k = 0; k < 3; k++) EXPECT_NEAR((&c.r)[k], (kSquare[k] + kBackground[k]) / 2.0, 1.0) << k;
  EXPECT_TRUE(is(pixel(p.data(), W, 10, 10), kBackground));
}

TEST_F(SceneTest, FormatOutsideTheListLeavesThePixels) {
  std::vector<unsigned char> p(64 * 64 * 4, 0xAB);
  for (unsigned format : {static_cast<unsigned>(GL_DEPTH_COMPONENT), 0u}) {
    vkCaptureSmooth(64, 64, format, p.data(), GF_SMOOTH_CAPTURE, 0.0, nullptr, nullptr);
    for (unsigned char b : p) ASSERT_EQ(b, 0xAB) << format;
  }
  // One component a pixel: the red channel.
  vkCaptureSmooth(64, 64, GL_RED, p.data(), GF_SMOOTH_CAPTURE, 0.0, nullptr, nullptr);
  EXPECT_EQ(p[0], kBackground[0]);
  EXPECT_EQ(p[64 * 64], 0xAB);
}

TEST_F(SceneTest, ScreenAntialiasWithoutAccumulationKeepsTheLastPass) {
  GLint accumRed = 0;
  glGetIntegerv(GL_ACCUM_RED_BITS, &accumRed);
  if (accumRed > 0) GTEST_SKIP() << "the visual has an accumulation buffer";
  while (glGetError() != GL_NO_ERROR) {
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  vkRenderScene(1, 0, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  std::vector<unsigned char> b = viewer->read(GL_BACK);
  EXPECT_TRUE(is(viewer->at(b, 160, 120), kSquare));
  EXPECT_TRUE(is(viewer->at(b, 10, 10), kBackground));
  // No average: the edge column holds one colour or the other.
  Rgb edge = viewer->at(b, 80, 120);
  EXPECT_TRUE(is(edge, kSquare) || is(edge, kBackground)) << edge.r << " " << edge.g << " " << edge.b;
  // The projection is the caller's again.
  double P[16];
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  EXPECT_EQ(P[0], kAspect);
  EXPECT_EQ(P[12], 0);
}

TEST_F(SceneTest, WindowSizeImageSmoothAndPlain) {
  for (int smooth : {1, 0}) {
    if (!smooth && !frontKept()) GTEST_SKIP() << "front buffer reads need softpipe";
    setSettingLogical("l_antiAlias", smooth);
    vkRedraw(1);
    int w = 0, h = 0;
    std::vector<unsigned char> p = image(&w, &h);
    ASSERT_EQ(w, 320) << smooth;
    ASSERT_EQ(h, 240) << smooth;
    ASSERT_EQ(p.size(), 320u * 240 * 3);
    EXPECT_TRUE(is(pixel(p.data(), w, 160, 120), kSquare)) << smooth;
    EXPECT_TRUE(is(pixel(p.data(), w, 300, 20), kBackground)) << smooth;
    // Asking for the window's size reads it once, like 0 x 0.
    w = 320, h = 240;
    EXPECT_EQ(image(&w, &h).size(), 320u * 240 * 3);
  }
}

TEST_F(SceneTest, TwiceTheWindowIsFourTilesLowerLeftFirst) {
  for (int smooth : {1, 0}) {
    if (!smooth && !frontKept()) GTEST_SKIP() << "front buffer reads need softpipe";
    setSettingLogical("l_antiAlias", smooth);
    setSettingLogical("l_info", 1);
    written();
    int w = 640, h = 480;
    std::vector<unsigned char> p = image(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    ASSERT_EQ(p.size(), 640u * 480 * 3);
    // Scaled by two about the middle: the square spans x 160 to 480 and y
    // 120 to 360; each quarter is one tile.
    EXPECT_TRUE(is(pixel(p.data(), w, 200, 150), kSquare)) << smooth;   // tile (0, 0)
    EXPECT_TRUE(is(pixel(p.data(), w, 100, 100), kBackground)) << smooth;
    EXPECT_TRUE(is(pixel(p.data(), w, 440, 150), kSquare)) << smooth;   // tile (1, 0)
    EXPECT_TRUE(is(pixel(p.data(), w, 200, 330), kSquare)) << smooth;   // tile (0, 1)
    EXPECT_TRUE(is(pixel(p.data(), w, 440, 330), kSquare)) << smooth;   // tile (1, 1)
    EXPECT_TRUE(is(pixel(p.data(), w, 600, 450), kBackground)) << smooth;
    EXPECT_TRUE(is(pixel(p.data(), w, 320, 400), kBackground)) << smooth;
    EXPECT_NE(written().find("Preparing high-resolution image"), std::string::npos);
    // The window's projection and tile state come back.
    double P[16];
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    EXPECT_EQ(P[0], kAspect);
    EXPECT_EQ(P[12], 0);
    EXPECT_FALSE(inTileView(nullptr, nullptr, nullptr, nullptr));
  }
}

// A tiled picture leaves the graphic strings out, says so once, and gives
// their shown words back.
TEST_F(SceneTest, TiledImageLeavesStringsOutAndRestoresThem) {
  setSettingLogical("l_antiAlias", 1);
  S_STLA* label = stla_add("hello", 2, 1, 0, 20, -0.9f, 0.9f);
  ASSERT_NE(label, nullptr);
  label->dsw[0] = 0x5;
  written();
  int w = 640, h = 480;
  EXPECT_EQ(image(&w, &h).size(), 640u * 480 * 3);
  const std::string out = written();
  const char* kWarning = "[14] string labels will not be included in the image";
  ASSERT_NE(out.find(kWarning), std::string::npos) << out;
  EXPECT_EQ(out.find(kWarning, out.find(kWarning) + 1), std::string::npos) << out;
  EXPECT_EQ(stla_get(0)->dsw[0], 0x5u);
  // Hidden strings give no warning and stay hidden.
  stla_get(0)->dsw[0] = 0x4;
  written();
  w = 640, h = 480;
  image(&w, &h);
  EXPECT_EQ(written().find(kWarning), std::string::npos);
  EXPECT_EQ(stla_get(0)->dsw[0], 0x4u);
  stla_delete(0);
}

TEST_F(SceneTest, WiderImageKeepsTheScaleAndCentres) {
  setSettingLogical("l_antiAlias", 1);
  int w = 480, h = 240;
  std::vector<unsigned char> p = image(&w, &h);
  ASSERT_EQ(p.size(), 480u * 240 * 3);
  // s = 1: the 160-pixel square sits in the middle, x 160 to 320; the
  // second column is half a window wide.
  EXPECT_TRUE(is(pixel(p.data(), w, 165, 120), kSquare));
  EXPECT_TRUE(is(pixel(p.data(), w, 315, 120), kSquare));
  EXPECT_TRUE(is(pixel(p.data(), w, 150, 120), kBackground));
  EXPECT_TRUE(is(pixel(p.data(), w, 330, 120), kBackground));
  EXPECT_TRUE(is(pixel(p.data(), w, 470, 230), kBackground));
}

TEST_F(SceneTest, StereoPairIsTwiceTheWindowWide) {
  if (!frontKept()) GTEST_SKIP() << "front buffer reads need softpipe";
  setSettingLogical("l_info", 1);
  written();
  int w = 100, h = 100;  // the size asked for does not matter
  std::vector<unsigned char> p = image(&w, &h, 1, 1);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 240);
  ASSERT_EQ(p.size(), 640u * 240 * 3);
  // The front buffer follows the swaps: the self test passes.
  EXPECT_NE(written().find(" Info> GL implementation checks ok"), std::string::npos);
  EXPECT_EQ(vxScrewed, 0);
  // Plain view on the left, the sheared one on the right.
  EXPECT_TRUE(is(pixel(p.data(), w, 160, 120), kSquare));
  EXPECT_TRUE(is(pixel(p.data(), w, 320 + 160, 120), kSquare));
  EXPECT_TRUE(is(pixel(p.data(), w, 5, 5), kBackground));
  EXPECT_TRUE(is(pixel(p.data(), w, 635, 235), kBackground));
  // The shear moves the square's left edge in the right half by sin(a)
  // times its eye depth (the frame's depth offset puts it at -0.5), in
  // pixels 160 kAspect per unit.
  int leftPlain = 0, leftSheared = 0;
  while (!is(pixel(p.data(), w, leftPlain, 120), kSquare) && leftPlain < 320) leftPlain++;
  while (!is(pixel(p.data(), w, 320 + leftSheared, 120), kSquare) && leftSheared < 320) leftSheared++;
  EXPECT_NEAR(leftPlain, 80, 1);
  EXPECT_NEAR(leftSheared - leftPlain, -160 * kAspect * std::sin(6 * M_PI / 180) * 0.5, 1.5);
}

TEST_F(SceneTest, GreyAndGammaOfTheImage) {
  setSettingLogical("l_antiAlias", 1);
  struct Case {
    float clear[3];
    int colour;
    double gamma;
    int expected;
  } cases[] = {
      {{1, 0, 0}, 0, 1, 79},            // grey by the default weights
      {{1, 1, 1}, 0, 1, 255},
      {{128 / 255.f, 128 / 255.f, 128 / 255.f}, 1, 2.0, 181},
      {{128 / 255.f, 128 / 255.f, 128 / 255.f}, 1, 1.0005, 128},
      {{128 / 255.f, 128 / 255.f, 128 / 255.f}, 1, 0, 128},
      {{1, 0, 0}, 0, 2.0, 142},         // grey first, then gamma: 79 -> 142
  };
  glDeleteLists(5, 1);
  for (const Case& c : cases) {
    glClearColor(c.clear[0], c.clear[1], c.clear[2], 1);
    setSettingReal("IMAGE.gammaCorrection", c.gamma);
    int w = 0, h = 0;
    std::vector<unsigned char> p = image(&w, &h, c.colour);
    ASSERT_EQ(p.size(), 320u * 240 * (c.colour ? 3 : 1)) << c.expected;
    EXPECT_EQ(p[0], c.expected) << c.gamma;
    EXPECT_EQ(p[p.size() / 2 + 1], c.expected) << c.gamma;
    EXPECT_EQ(p.back(), c.expected) << c.gamma;
  }
}

// Under the page mark a tiled picture keeps to the page call's budgets:
// one whose buffer outgrows the memory budget is refused, one that outruns
// the time stops at its first tile; the window's projection and tile state
// come back either way, and unmarked the same pictures are made.
TEST_F(SceneTest, PagePicturesKeepToThePageBudgets) {
  setSettingLogical("l_antiAlias", 1);
  S_VAII* memory = glviewer::setting<S_VAII>("PAGE.memoryBudgetMb", WD_INTEGER);
  S_VAII* time = glviewer::setting<S_VAII>("PAGE.timeBudgetMs", WD_INTEGER);
  ASSERT_TRUE(memory && time);
  struct Case {
    long long mb, ms;
    int w, h;
    const char* message;
  } cases[] = {
      {1, 10000, 960, 720, "[3265] a script from a web page may take no more than 1 MB for its values"},
      {256, 0, 640, 480, "[3266] a script from a web page ran for more than 0 s and was stopped"},
  };
  for (const Case& c : cases) {
    memory->value = c.mb;
    time->value = c.ms;
    for (unsigned char page : {1, 0}) {
      sh->autoStartup = page;
      pageBudgetEnter();
      written();
      int w = c.w, h = c.h;
      size_t made = 0;
      const std::string out = testshell::errorsOf([&] { made = image(&w, &h).size(); }) + written();
      pageBudgetLeave();
      sh->autoStartup = 0;
      EXPECT_EQ(made, page ? 0u : static_cast<size_t>(c.w) * c.h * 3) << c.message;
      EXPECT_EQ(out.find(c.message) != std::string::npos, page == 1) << out;
      double P[16];
      glGetDoublev(GL_PROJECTION_MATRIX, P);
      EXPECT_EQ(P[0], kAspect);
      EXPECT_EQ(P[12], 0);
      EXPECT_FALSE(inTileView(nullptr, nullptr, nullptr, nullptr));
    }
  }
}

}  // namespace scene_gui_test
