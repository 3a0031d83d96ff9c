// Raster fonts from the X server of the test: a glyph image wider than the
// largest texture is a failed font build, and the font builds again once
// it fits.
#include <gtest/gtest.h>

#include "tests/graphics/glviewer.h"

#include <cstring>

#include "graphics/fonts.h"
#include "graphics/glsetup.h"

namespace rasterfonts_gui_test {

using glviewer::ViewerTest;

TEST_F(ViewerTest, GlyphImageWiderThanTheLargestTextureFailsTheBuild) {
  S_FONT f;
  memset(&f, 0, sizeof f);
  f.family = 1;
  f.size = 14;
  const int largest = gfMaxTextureSize;
  gfMaxTextureSize = 32;
  EXPECT_EQ(makeRasterFont(&f, 9), 0);
  EXPECT_EQ(f.valid, 0);
  EXPECT_FALSE(glIsList(gfFontList(9, 'A')));
  gfMaxTextureSize = largest;
  EXPECT_EQ(makeRasterFont(&f, 9), 1);
  EXPECT_EQ(f.valid, 1);
  EXPECT_TRUE(glIsList(gfFontList(9, 'A')));
  freeRasterFont(&f);
}

TEST_F(ViewerTest, FontOfAnImpossibleSizeIsNotBuilt) {
  S_FONT f;
  memset(&f, 0, sizeof f);
  f.family = 1;
  f.size = 3e9f;  // no integer pixel size
  EXPECT_EQ(makeRasterFont(&f, 9), 0);
  EXPECT_EQ(f.valid, 0);
  freeRasterFont(&f);
}

}  // namespace rasterfonts_gui_test
