// renderInterpolatedView in a real GL context: the view at the fraction
// is loaded into GL with the fog rule applied to its projection, and
// without the redraw flag the frame goes into the back buffer unswapped.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cstring>

#include "graphics/render/interpolate.h"
#include "graphics/render/lights.h"

namespace interpolate_gui_test {

using glviewer::ViewerTest;

// Identity matrices with a translation and a projection depth scale.
void view(double* v, double tx, double depthScale) {
  std::memset(v, 0, GF_VIEW_SIZE * sizeof(double));
  for (int i = 0; i < 4; i++) v[GF_VIEW_MODELVIEW + 5 * i] = v[GF_VIEW_PROJECTION + 5 * i] = 1;
  v[GF_VIEW_MODELVIEW + 10] = -1;  // the engine's mirror in z
  v[GF_VIEW_PROJECTION + 10] = depthScale;
  v[GF_VIEW_MODELVIEW + 12] = tx;
  v[GF_VIEW_WIDTH] = 320;
  v[GF_VIEW_HEIGHT] = 240;
}

TEST_F(ViewerTest, InterpolatedViewIsLoadedWithItsFog) {
  double a[GF_VIEW_SIZE], b[GF_VIEW_SIZE];
  view(a, 0.0, -0.5);
  view(b, 1.0, -0.5);
  setSettingReal("fogStart", 0.3);
  // The frame goes into the back buffer: it is cleared to the background
  // first, whatever was there.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  float background[4];
  gfBackgroundColor(background);
  glClearColor(background[0], background[1], background[2], background[3]);
  ASSERT_EQ(renderInterpolatedView(a, b, 0.25, 0), 1);
  double M[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  EXPECT_DOUBLE_EQ(M[12], 0.25);
  EXPECT_DOUBLE_EQ(M[10], -1);
  float start = 0;
  glGetFloatv(GL_FOG_START, &start);
  EXPECT_FLOAT_EQ(start, static_cast<float>((2 - 2 * 0.3) / -0.5));
  std::vector<unsigned char> back = viewer->read(GL_BACK);
  glviewer::Rgb c = viewer->at(back, 5, 5);
  EXPECT_EQ(c.r, 51);  // the background, not the red left before
  EXPECT_EQ(c.b, 153);
}

}  // namespace interpolate_gui_test
