// The ribbon sweep's resolution from GRAPHICS.quality: ring points, segments
// per residue and arrow-head segments.
#include <gtest/gtest.h>

#include "graphics/render/ribbon.h"

namespace ribbon_test {

TEST(RibbonResolution, FollowsTheQuality) {
  struct Case {
    int quality, ringPoints, segments, arrow;
  } cases[] = {
      {0, 3, 5, 2}, {1, 3, 5, 2}, {2, 3, 5, 2}, {5, 8, 5, 2}, {7, 12, 5, 2},
      {8, 14, 10, 4}, {12, 22, 10, 4}, {13, 24, 15, 6}, {20, 38, 20, 8},
  };
  for (const Case& c : cases) {
    RibbonResolution r = ribbonResolution(c.quality);
    EXPECT_EQ(r.ringPoints, c.ringPoints) << c.quality;
    EXPECT_EQ(r.segments, c.segments) << c.quality;
    EXPECT_EQ(r.arrow, c.arrow) << c.quality;
  }
}

}  // namespace ribbon_test
