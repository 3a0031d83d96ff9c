// dsSetView in a real GL context: an identical view is left alone, a view
// stored for another window size is enlarged along one axis, the depth
// shift follows the 37th number, the axis orientations, animations drawn
// through interpolated views, and the cap on animations asked for by a
// page.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cstring>

#include "graphics/render/lights.h"
#include "graphics/render/setview.h"

namespace setview_gui_test {

using glviewer::ViewerTest;

const unsigned long long kRedraw = 0x8000000000000ULL;

// A view with identity matrices stored for a w x h window.
void storedView(double* v, double w, double h, double depth) {
  std::memset(v, 0, GF_VIEW_SIZE * sizeof(double));
  for (int i = 0; i < 4; i++) v[GF_VIEW_MODELVIEW + 5 * i] = v[GF_VIEW_PROJECTION + 5 * i] = 1;
  v[GF_VIEW_PROJECTION + 10] = -0.5;  // a depth range for the fog rule
  v[GF_VIEW_WIDTH] = w;
  v[GF_VIEW_HEIGHT] = h;
  v[GF_VIEW_DEPTH] = depth;
}

float fogStart() {
  float f = 0;
  glGetFloatv(GL_FOG_START, &f);
  return f;
}

TEST_F(ViewerTest, IdenticalViewChangesNothing) {
  double v[GF_VIEW_SIZE];
  ASSERT_EQ(getView(v), 1);
  glFogf(GL_FOG_START, 123.0f);  // a marker that setting a view replaces
  EXPECT_EQ(dsSetView(v, nullptr, GF_VIEW_SIZE, 0, nullptr, kRedraw), 1);
  EXPECT_FLOAT_EQ(fogStart(), 123.0f);
  v[GF_VIEW_MODELVIEW + 12] += 0.5;  // moved: set again
  EXPECT_EQ(dsSetView(v, nullptr, GF_VIEW_SIZE, 0, nullptr, kRedraw), 1);
  EXPECT_NE(fogStart(), 123.0f);
  double now[GF_VIEW_SIZE];
  ASSERT_EQ(getView(now), 1);
  EXPECT_DOUBLE_EQ(now[GF_VIEW_MODELVIEW + 12], v[GF_VIEW_MODELVIEW + 12]);
}

TEST_F(ViewerTest, StoredSizeIsFittedByEnlarging) {
  ASSERT_NE(secondViewer(800, 300), nullptr);
  ASSERT_EQ(viewWidth(), 800);
  ASSERT_EQ(viewHeight(), 300);
  struct Case {
    double w, h;
    double sx, sy;
  } cases[] = {
      {400, 300, 1, 2},    // a narrower view: taller by the ratio
      {800, 300, 1, 1},    // the same size: loaded as it stands
      {1600, 300, 2, 1},   // a wider view: wider by the inverse ratio
      {800, 600, 1, 2},    // ratio 2 from the heights alone
  };
  for (const Case& c : cases) {
    double v[GF_VIEW_SIZE];
    storedView(v, c.w, c.h, 0);
    ASSERT_EQ(dsSetView(v, nullptr, GF_VIEW_SIZE, 0, nullptr, kRedraw), 1);
    double P[16];
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    EXPECT_DOUBLE_EQ(P[0], c.sx) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(P[5], c.sy) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(P[10], -0.5) << c.w << "x" << c.h;
  }
}

TEST_F(ViewerTest, DepthShiftFollowsTheCount) {
  double v[GF_VIEW_SIZE];
  storedView(v, 320, 240, 3);
  sh->ext->viewDepthShift = 7;
  ASSERT_EQ(dsSetView(v, nullptr, 37, 0, nullptr, kRedraw), 1);
  EXPECT_DOUBLE_EQ(sh->ext->viewDepthShift, 3);
  v[GF_VIEW_MODELVIEW + 13] = 1;  // not identical
  ASSERT_EQ(dsSetView(v, nullptr, 36, 0, nullptr, kRedraw), 1);
  EXPECT_DOUBLE_EQ(sh->ext->viewDepthShift, 0);
  // Fewer than the matrices and the size cannot be a view.
  v[GF_VIEW_MODELVIEW + 13] = 2;
  EXPECT_EQ(dsSetView(v, nullptr, 20, 0, nullptr, kRedraw), 0);
}

TEST_F(ViewerTest, AxisOrientations) {
  struct Case {
    const char* axis;
    double column0[3];
  } cases[] = {
      {"x", {0, 0, -1}},
      {"Y", {0, 1, 0}},
      {"z", {1, 0, 0}},
      {nullptr, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dsSetView(nullptr, nullptr, 0, 0, c.axis, kRedraw), 1);
    double M[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(M[i], c.column0[i]) << (c.axis ? c.axis : "none") << i;
  }
}

// An animation ends on its target view.
TEST_F(ViewerTest, AnimationEndsOnTheTarget) {
  double from[GF_VIEW_SIZE], to[GF_VIEW_SIZE];
  storedView(from, 320, 240, 0);
  storedView(to, 320, 240, 0);
  to[GF_VIEW_MODELVIEW + 12] = 0.25;
  ASSERT_EQ(dsSetView(from, to, 37, 60, nullptr, kRedraw), 1);
  double now[GF_VIEW_SIZE];
  ASSERT_EQ(getView(now), 1);
  EXPECT_DOUBLE_EQ(now[GF_VIEW_MODELVIEW + 12], 0.25);
}

// The frames are interpolated views: an animation interrupted at once
// stays next to its first view, not at the target nor where it was.
TEST_F(ViewerTest, InterruptedAnimationStaysNearItsStart) {
  double from[GF_VIEW_SIZE], to[GF_VIEW_SIZE];
  storedView(from, 320, 240, 0);
  storedView(to, 320, 240, 0);
  from[GF_VIEW_MODELVIEW + 12] = 0.5;
  to[GF_VIEW_MODELVIEW + 12] = 1.5;
  sh->userInterrupt = 1;
  ASSERT_EQ(dsSetView(from, to, 37, 10000, nullptr, kRedraw), 1);
  sh->userInterrupt = 0;
  double now[GF_VIEW_SIZE];
  ASSERT_EQ(getView(now), 1);
  EXPECT_NEAR(now[GF_VIEW_MODELVIEW + 12], 0.5, 0.05);
  EXPECT_GE(now[GF_VIEW_MODELVIEW + 12], 0.5);
}

TEST_F(ViewerTest, PageAnimationsAreCapped) {
  struct Case {
    int page, ms, expected;
  } cases[] = {
      {0, 500, 500}, {0, 60000, 60000}, {1, 500, 500}, {1, 10000, 10000}, {1, 60000, 10000},
  };
  for (const Case& c : cases) {
    sh->autoStartup = static_cast<unsigned char>(c.page);
    EXPECT_EQ(viewDuration(c.ms), c.expected) << c.page << " " << c.ms;
  }
  sh->autoStartup = 0;
}

}  // namespace setview_gui_test
