// Tests of the capture parts that need no display: the gamma table, grey
// conversion, capture formats, the jitter tables, the tiled-rendering
// state and the read-back refused without a window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>

#include "graphics/render/scene.h"
#include "tests/engine/testshell.h"

namespace scene_test {

// With gamma g, entry i is 255 (i / 255)^(1/g) + 0.5 cut to a whole number: for g = 2, 128 gives
// 180.67 + 0.5, so 181; for g = 0.5 it gives 64.25 + 0.5, so 64.
TEST(GammaTable, MapsByThePowerAndLeavesNearOneAlone) {
  unsigned char t[256];
  ASSERT_TRUE(gfGammaTable(2.0, t));
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[128], 181);
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[64], 128);  // sqrt(64 / 255) 255 + 0.5 = 128.2
  ASSERT_TRUE(gfGammaTable(0.5, t));
  EXPECT_EQ(t[128], 64);
  // Values that leave the bytes untouched.
  for (double g : {1.0, 1.0005, 0.9995, 0.0, 0.0005, -2.0}) EXPECT_FALSE(gfGammaTable(g, t)) << g;
  // Just outside the band around 1 that counts as no correction: 1.0005 is refused above, 1.002
  // gets a table.
  EXPECT_TRUE(gfGammaTable(1.002, t));
}

// The weighted sum is cut, not rounded: pure red is 255 * 0.3125 = 79.69 and gives 79; (10, 20,
// 40) is 3.125 + 10 + 7.5 = 20.625 and gives 20. The weights add up to exactly 1, so white stays
// 255.
TEST(GreyPixels, WeighsThreeChannelsIntoOneByte) {
  const double weights[3] = {0.3125, 0.5, 0.1875};
  struct Case {
    unsigned char r, g, b, grey;
  } cases[] = {
      {255, 255, 255, 255}, {255, 0, 0, 79}, {0, 255, 0, 127}, {0, 0, 255, 47}, {0, 0, 0, 0}, {10, 20, 40, 20},
  };
  const int n = sizeof cases / sizeof cases[0];
  unsigned char rgb[3 * n];
  for (int i = 0; i < n; i++) rgb[3 * i] = cases[i].r, rgb[3 * i + 1] = cases[i].g, rgb[3 * i + 2] = cases[i].b;
  gfGreyPixels(rgb, n, weights);
  // Packed from the start of the buffer.
  for (int i = 0; i < n; i++) EXPECT_EQ(rgb[i], cases[i].grey) << i;
}

TEST(CaptureFormats, ComponentsPerPixel) {
  // A count of 0 marks a format that is not supported, the value 0 included.
  struct Case {
    unsigned format;
    int components;
  } cases[] = {
      {GL_RED, 1},  {GL_GREEN, 1}, {GL_BLUE, 1},  {GL_ALPHA, 1},          {GL_LUMINANCE, 1},
      {GL_RGB, 3},  {GL_BGR, 3},   {GL_RGBA, 4},  {GL_BGRA, 4},           {GL_LUMINANCE_ALPHA, 2},
      {GL_DEPTH_COMPONENT, 0},     {GL_STENCIL_INDEX, 0},                 {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(gfFormatComponents(c.format), c.components) << c.format;
}

// The table holds x, y pairs, so the last of nine passes is at indices 16 and 17. Its zero offset
// leaves the depth of the last pass unshifted.
TEST(JitterTables, NineForCapturesFiveOtherwiseLastUnjittered) {
  for (int quality : {0, 1, 2, 3, -1}) {
    int n = 0;
    const float* j = gfJitterTable(quality, &n);
    EXPECT_EQ(n, quality == 1 || quality == 2 ? 9 : 5) << quality;
    EXPECT_EQ(j[2 * (n - 1)], 0.0f);
    EXPECT_EQ(j[2 * (n - 1) + 1], 0.0f);
    // Offsets stay within half a pixel.
    for (int i = 0; i < 2 * n; i++) EXPECT_LT(std::abs(j[i]), 0.5f);
  }
}

class SceneShellTest : public testshell::ShellOutputTest {};

TEST_F(SceneShellTest, TileViewReportsTheViewWhenOff) {
  // Starting at -1 shows that the outputs are filled in even when the answer is false.
  int w = -1, h = -1, x = -1, y = -1;
  unsetTileView();
  EXPECT_FALSE(inTileView(&w, &h, &x, &y));
  EXPECT_EQ(w, 0);  // no window: a view of no size
  EXPECT_EQ(h, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  setTileView(640, 480, 320, 0);
  EXPECT_TRUE(inTileView(&w, &h, &x, &y));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 0);
  EXPECT_TRUE(inTileView(nullptr, nullptr, nullptr, nullptr));
  unsetTileView();
  EXPECT_FALSE(inTileView(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SceneShellTest, NoWindowNoImage) {
  int w = 0, h = 0;
  // A non-null start value, never dereferenced, proves that the failing call itself clears the
  // pointer.
  unsigned char* pixels = reinterpret_cast<unsigned char*>(1);
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(getScrImage(&w, &h, &pixels, 1, 0), 0); });
  EXPECT_EQ(pixels, nullptr);
  EXPECT_NE((e + testshell::drain(err)).find("[624] there is no graphics window"), std::string::npos) << e;
}

}  // namespace scene_test
