// The C interface over colour interpolators: the given value range wins
// over one in the description, discrete lookups, palette indices of the
// colours, and interpolators without colours.
#include "graphics/render/groblists.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/io/rainbow.h"
#include "engine/forcefield/energy/colortable.h"
#include "tests/engine/forcefield/energy/colorfixture.h"

namespace groblists_test {

using GrobColorTest = colorfixture::PaletteTest;

// Whether palette entry index has (about) that colour.
bool paletteHas(int index, float r, float g, float b) {
  return index > 0 && index < KR_SIZE && std::fabs(kr[index].r - r) < 0.02 && std::fabs(kr[index].g - g) < 0.02 &&
         std::fabs(kr[index].b - b) < 0.02;
}

TEST_F(GrobColorTest, InterpolatorsOverAGivenRange) {
  // The range 0 to 10 replaces the description's -5:5.
  ColorInterpolator* c = mkColorInterpolator("red/blue,-5:5", 0, 10);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(colorInterpolatorGetNumColors(c), 2);
  struct Case {
    double value;
    float rgba[4];
  } cases[] = {
      {0, {1, 0, 0, 1}},
      {10, {0, 0, 1, 1}},
      {5, {0.5f, 0, 0.5f, 1}},
      {-3, {1, 0, 0, 1}},  // clamped below
      {25, {0, 0, 1, 1}},  // and above
  };
  for (const Case& k : cases) {
    float rgba[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(colorInterpolatorGetColorRGBA(c, rgba, k.value)) << k.value;
    for (int i = 0; i < 4; i++) EXPECT_NEAR(rgba[i], k.rgba[i], 1e-3) << k.value << " " << i;
    if (k.value != 5) {
      EXPECT_TRUE(paletteHas(colorInterpolatorGetColor(c, k.value), k.rgba[0], k.rgba[1], k.rgba[2])) << k.value;
    }
  }
  freeColorInterpolator(c);
}

TEST_F(GrobColorTest, DiscreteInterpolatorsStepThroughTheirColours) {
  ColorInterpolator* d = mkDiscreteColorInterpolator("red/white/blue");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(colorInterpolatorGetNumColors(d), 3);
  EXPECT_TRUE(paletteHas(colorInterpolatorGetColor(d, 0), 1, 0, 0));
  EXPECT_TRUE(paletteHas(colorInterpolatorGetColor(d, 1), 1, 1, 1));
  EXPECT_TRUE(paletteHas(colorInterpolatorGetColor(d, 2), 0, 0, 1));
  EXPECT_TRUE(paletteHas(colorInterpolatorGetColor(d, 4), 1, 1, 1));  // 4 mod 3
  freeColorInterpolator(d);
}

TEST_F(GrobColorTest, NoColoursGiveNoColour) {
  ColorInterpolator none;
  const ColorInterpolator* all[] = {nullptr, &none};
  for (const ColorInterpolator* c : all) {
    float rgba[4] = {-1, -1, -1, -1};
    EXPECT_EQ(colorInterpolatorGetNumColors(c), 0);
    EXPECT_FALSE(colorInterpolatorGetColorRGBA(c, rgba, 0.5));
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[3], 1);
    EXPECT_EQ(colorInterpolatorGetColor(c, 0.5), 0);
  }
  freeColorInterpolator(nullptr);
}

}  // namespace groblists_test
