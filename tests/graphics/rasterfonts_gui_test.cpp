// Raster fonts from the X server of the test: a glyph image wider than the
// largest texture is a failed font build, and the font builds again once
// it fits.
#include <gtest/gtest.h>

#include "tests/graphics/glviewer.h"

#include <cstring>

#include "graphics/fonts.h"
#include "graphics/glsetup.h"
#include "graphics/glwindow.h"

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

// The X error a GLX unable to use a server font leaves is explained
// once, with the font's facts, and forgotten.
TEST_F(ViewerTest, GlxFontErrorIsExplained) {
  S_FONT f;
  memset(&f, 0, sizeof f);
  f.family = 1;
  f.size = 14;
  written();
  lastXerr = (2 << 16) | (152 << 8) | 17;
  EXPECT_EQ(makeRasterFont(&f, 9), 1);
  std::string text = written();
  EXPECT_NE(text.find(" X provided font '"), std::string::npos) << text;
  EXPECT_NE(text.find(" GL/X> Apparently GLX couldn't use this font."), std::string::npos) << text;
  EXPECT_NE(text.find(" Hint> try 'xset q'"), std::string::npos) << text;
  EXPECT_EQ(lastXerr, 0);
  // Another error is not explained.
  lastXerr = (2 << 16) | (152 << 8) | 18;
  EXPECT_EQ(makeRasterFont(&f, 9), 1);
  EXPECT_EQ(written().find("GL/X>"), std::string::npos);
  lastXerr = 0;
  freeRasterFont(&f);
}

}  // namespace rasterfonts_gui_test
