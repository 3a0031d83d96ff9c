// The outlines of a dragged selection in the front buffer: the colour
// from the background on dark, light and mid-grey backgrounds, a rectangle
// growing and shrinking that leaves no trace of its earlier outlines over
// a scene (a red square) and at the window's edges, and lasso segments
// that stay until the next frame.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/render/redraw.h"
#include "graphics/render/selbox.h"

namespace selbox_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

const int kRed[3] = {255, 0, 0};

bool is(const Rgb& p, int r, int g, int b) { return p.r == r && p.g == g && p.b == b; }
bool sky(const Rgb& p) { return is(p, 51, 102, 153); }
bool red(const Rgb& p) { return is(p, 255, 0, 0); }

// The sky with a red square over the middle half of the window, shown.
void drawScene(glviewer::Viewer* v) {
  glviewer::squareScene(kRed, -0.5f, -0.5f, 0.5f, 0.5f, 0, static_cast<float>(v->height()) / v->width());
  setSettingLogical("l_antiAlias", 0);
  vkRedraw(1);
}

// The pixel expected where no outline is: the red square or the sky.
bool scene(const glviewer::Viewer* v, int x, int y) {
  const Rgb p = v->onScreen(x, y);
  const bool inSquare = x >= 80 && x < 240 && y >= 60 && y < 180;
  return inSquare ? red(p) : sky(p);
}

// Erasing reads the picture saved from the front buffer, which llvmpipe
// leaves stale after a swap: these tests need a driver that keeps it
// (softpipe) and are skipped on others.
class OutlineTest : public ViewerTest {
protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (HasFatalFailure()) return;
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!r || !strstr(r, "softpipe")) GTEST_SKIP() << "the front buffer is not kept by " << (r ? r : "?");
  }
};

TEST(OutlineColour, RemainderPlusHalf) {
  struct Case {
    float c, outline;
  } cases[] = {{0.2f, 0.7f}, {0.8f, 0.3f}, {0.5f, 1.0f}, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.4f, 0.9f}};
  for (const Case& c : cases) EXPECT_NEAR(gfOutlineChannel(c.c), c.outline, 1e-6) << c.c;
}

// The outline is drawn in the complement of the background whatever the
// scene shows: dark backgrounds give light outlines, light ones dark, and
// 0.5 gives white. The swap at the end leaves no front-buffer drawing
// pending when the window closes (softpipe crashes on that).
TEST_F(ViewerTest, OutlineColourOnDarkLightAndMidGreyBackgrounds) {
  S_KRCD* bg = fukrna(sh->ext->backgroundIndex);
  const S_KRCD saved = *bg;
  struct Case {
    float r, g, b;
    int outline[3];
  } cases[] = {
      {0.1f, 0.1f, 0.1f, {153, 153, 153}},
      {0.9f, 0.9f, 0.8f, {102, 102, 76}},
      {0.5f, 0.5f, 0.5f, {255, 255, 255}},
  };
  for (const Case& c : cases) {
    bg->r = c.r, bg->g = c.g, bg->b = c.b;
    drawScene(viewer);
    vkReshapeSelBox(20, 20, 60, 50, 20, 20, viewer->height(), viewer->width());
    const Rgb edge = viewer->onScreen(40, 20);
    EXPECT_NEAR(edge.r, c.outline[0], 1) << c.r;
    EXPECT_NEAR(edge.g, c.outline[1], 1) << c.g;
    EXPECT_NEAR(edge.b, c.outline[2], 1) << c.b;
  }
  *bg = saved;
  vkRedraw(1);
}

// A drag from (40, 30): out to (260, 200) across the square, back in to
// (120, 90), then beyond the window's top right corner and in again.
// After each step only the newest outline shows.
TEST_F(OutlineTest, ShrinkingRectangleLeavesNoTrace) {
  drawScene(viewer);
  const int W = viewer->width(), H = viewer->height();
  struct Step {
    int x, y;
  } steps[] = {{260, 200}, {120, 90}, {400, 300}, {100, 70}, {30, 20}};
  int px = 40, py = 30;
  for (const Step& s : steps) {
    vkReshapeSelBox(40, 30, s.x, s.y, px, py, H, W);
    const int left = std::min(40, s.x), right = std::max(40, s.x);
    const int bottom = std::min(30, s.y), top = std::max(30, s.y);
    // Every pixel of the window's rows 30, 90, 200, 239 and columns 40,
    // 120, 260, 319 either is on the newest outline or shows the scene.
    for (int row : {20, 30, 70, 90, 200, 239})
      for (int x = 0; x < W; x += 3) {
        const bool onOutline = (row == bottom || row == top) && x >= left && x <= right;
        if (onOutline) continue;
        if (x == left || x == right) continue;
        EXPECT_TRUE(scene(viewer, x, row)) << "step to " << s.x << "," << s.y << ": trace at " << x << "," << row;
      }
    for (int col : {30, 40, 100, 120, 260, 319})
      for (int y = 0; y < H; y += 3) {
        const bool onOutline = (col == left || col == right) && y >= bottom && y <= top;
        if (onOutline) continue;
        if (y == bottom || y == top) continue;
        EXPECT_TRUE(scene(viewer, col, y)) << "step to " << s.x << "," << s.y << ": trace at " << col << "," << y;
      }
    // The newest outline itself, clipped at the window.
    EXPECT_FALSE(scene(viewer, (left + std::min(right, W - 1)) / 2, bottom)) << s.x << "," << s.y;
    px = s.x, py = s.y;
  }
  // The same corner again draws nothing new.
  vkReshapeSelBox(40, 30, 30, 20, 30, 20, H, W);
  EXPECT_FALSE(scene(viewer, 35, 20));
  vkRedraw(1);
}

TEST_F(OutlineTest, LassoSegmentsStayUntilTheRedraw) {
  drawScene(viewer);
  const int W = viewer->width(), H = viewer->height();
  vkReshapeLasso(20, 20, 150, 20, 20, 20, H, W);
  vkReshapeLasso(20, 20, 150, 100, 150, 20, H, W);
  vkReshapeLasso(20, 20, 150, 100, 150, 100, H, W);  // no move: nothing
  EXPECT_FALSE(scene(viewer, 60, 20));
  EXPECT_FALSE(scene(viewer, 150, 50));
  EXPECT_FALSE(scene(viewer, 150, 90));
  EXPECT_TRUE(scene(viewer, 100, 50));
  vkRedraw(1);
  EXPECT_TRUE(scene(viewer, 60, 20));
  EXPECT_TRUE(scene(viewer, 150, 90));
}

}  // namespace selbox_gui_test
