// display box in a window: the red box's edges lie where its corners, the
// numbers of the command, project, and nowhere else.
#include "graphics/display/dsbox.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/vkalloc.h"
#include "tests/graphics/render/glviewer.h"

namespace dsbox_gui_test {

using glviewer::Rgb;

class DsBoxGui : public glviewer::ViewerTest {
protected:
  void run(const char* text) {
    ASSERT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    vkEnterLoop(0);
  }
  // 0.08 of the window's half-width per Angstrom, the point (5, 5, 5) at
  // the middle: x = 160 + 12.8 (X - 5) pixels, y = 120 + 9.6 (Y - 5).
  static void boxView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(0.08, 0.08, 0.08);
    glTranslated(-5, -5, -5);
  }
  static int px(double x) { return static_cast<int>(160 + 12.8 * (x - 5) + 0.5); }
  static int py(double y) { return static_cast<int>(120 + 9.6 * (y - 5) + 0.5); }
  static bool red(const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
  // Some pixel within two of (x, y) is red.
  bool redNear(int x, int y) const {
    for (int dy = -2; dy <= 2; dy++)
      for (int dx = -2; dx <= 2; dx++)
        if (red(viewer->onScreen(x + dx, y + dy))) return true;
    return false;
  }
};

TEST_F(DsBoxGui, RedBoxEdgesAtTheGivenCorners) {
  setSettingLogical("l_antiAlias", 0);
  vkFog(0);
  struct Case {
    const char* text;
    double x0, y0, x1, y1;
  } cases[] = {
      {"display box {0.,0.,0.,10.,10.,10.} red\n", 0, 0, 10, 10},
      {"display box {2.,1.,0.,7.,9.,10.} red\n", 2, 1, 7, 9},
  };
  for (const Case& c : cases) {
    boxView();
    run(c.text);
    EXPECT_EQ(sh->ext->boxOn, 1) << c.text;
    const int xl = px(c.x0), xr = px(c.x1), yb = py(c.y0), yt = py(c.y1);
    // Points on the four edges that face the viewer, away from the
    // corners and from the axis marks through the middle.
    const int xm = (3 * xl + xr) / 4, ym = (3 * yb + yt) / 4;
    EXPECT_TRUE(redNear(xm, yb)) << c.text << " bottom edge";
    EXPECT_TRUE(redNear(xm, yt)) << c.text << " top edge";
    EXPECT_TRUE(redNear(xl, ym)) << c.text << " left edge";
    EXPECT_TRUE(redNear(xr, ym)) << c.text << " right edge";
    // Inside and outside the box: the background.
    EXPECT_FALSE(red(viewer->onScreen((xl + xm) / 2, (yb + ym) / 2))) << c.text;
    EXPECT_FALSE(red(viewer->onScreen(xl - 8, ym))) << c.text;
    EXPECT_FALSE(red(viewer->onScreen(xr + 8, ym))) << c.text;
    EXPECT_FALSE(red(viewer->onScreen(xm, yt + 8))) << c.text;
  }
  // undisplay box: gone from the screen.
  run("undisplay box\n");
  EXPECT_FALSE(redNear(px(3), py(1)));
}

}  // namespace dsbox_gui_test
