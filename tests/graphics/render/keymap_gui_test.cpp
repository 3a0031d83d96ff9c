// The key map's switches on a real GL context: side-by-side stereo halves
// the view and gives the projection back, hardware stereo excludes it and
// does nothing in up-and-down mode, perspective toggles.
#include "graphics/render/keymap.h"

#include <X11/X.h>

#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "tests/graphics/render/glfixture.h"

namespace keymap_gui_test {

using glfixture::GlTest;
using glfixture::kHeight;
using glfixture::kWidth;

class KeyMapGlTest : public GlTest {
protected:
  void TearDown() override {
    vxSbsStereo = vxHdwStereo = 0;
    LeftWindowWidth = LeftWindowHeight = 0;
    stereoMode = savedMode;
    GlTest::TearDown();
  }
  int savedMode = stereoMode;
};

TEST_F(KeyMapGlTest, SideBySideStereoHalvesTheViewAndGivesItBack) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(0.5, 0.8, 0.25);
  glMatrixMode(GL_MODELVIEW);
  const std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  // No desktop GUI is ready: the answer is false either way.
  EXPECT_FALSE(KeyPressEvent('s', ControlMask));
  EXPECT_EQ(vxSbsStereo, 1);
  EXPECT_EQ(LeftWindowWidth, kWidth / 2);
  const std::vector<double> half = matrix(GL_PROJECTION_MATRIX);
  EXPECT_DOUBLE_EQ(half[0], P[0]);
  EXPECT_DOUBLE_EQ(half[5], P[5] / 2);
  EXPECT_DOUBLE_EQ(half[10], P[10]);
  EXPECT_FALSE(KeyPressEvent('s', ControlMask));
  EXPECT_EQ(vxSbsStereo, 0);
  EXPECT_EQ(LeftWindowWidth, 0);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), P);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
}

TEST_F(KeyMapGlTest, HardwareStereoExcludesSideBySide) {
  const std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  stereoMode = 1;  // line interleaved
  KeyPressEvent('s', ControlMask);
  ASSERT_EQ(vxSbsStereo, 1);
  EXPECT_FALSE(KeyPressEvent('s', Mod1Mask));
  EXPECT_EQ(vxHdwStereo, 1);
  EXPECT_EQ(vxSbsStereo, 0);
  EXPECT_EQ(LeftWindowWidth, 0);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), P);
  EXPECT_NE(stereoStencilPattern(), nullptr);
  // Side by side switches hardware stereo off again.
  KeyPressEvent('s', ControlMask);
  EXPECT_EQ(vxHdwStereo, 0);
  EXPECT_EQ(vxSbsStereo, 1);
  KeyPressEvent('s', ControlMask);
  KeyPressEvent('s', Mod1Mask);
  ASSERT_EQ(vxHdwStereo, 1);
  KeyPressEvent('s', Mod1Mask);
  EXPECT_EQ(vxHdwStereo, 0);
  // Up-and-down stereo needs a second window: nothing happens.
  stereoMode = 0;
  KeyPressEvent('s', Mod1Mask);
  EXPECT_EQ(vxHdwStereo, 0);
  // Ctrl+Alt+S is side-by-side stereo.
  stereoMode = 1;
  KeyPressEvent('s', ControlMask | Mod1Mask);
  EXPECT_EQ(vxSbsStereo, 1);
  EXPECT_EQ(vxHdwStereo, 0);
}

TEST_F(KeyMapGlTest, CtrlPTogglesPerspective) {
  const int was = vxPerspect;
  const std::vector<double> P = matrix(GL_PROJECTION_MATRIX);
  EXPECT_TRUE(KeyPressEvent('p', ControlMask));
  EXPECT_EQ(vxPerspect, !was);
  EXPECT_NE(matrix(GL_PROJECTION_MATRIX), P);
  EXPECT_TRUE(KeyPressEvent('p', ControlMask));
  EXPECT_EQ(vxPerspect, was);
  EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), P);
}

}  // namespace keymap_gui_test
