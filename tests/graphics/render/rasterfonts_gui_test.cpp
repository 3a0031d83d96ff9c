// Raster fonts from the X server of the test: every glyph whole in its
// cell of the glyph image; a glyph image wider than the largest texture is
// a failed font build, and the font builds again once it fits.
#include <gtest/gtest.h>

#include "tests/graphics/render/glviewer.h"

#include <cstring>
#include <vector>

#include "graphics/render/fonts.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"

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

// Every printable character lands in its own cell of the glyph image with
// all of its ink: its inked rows span its ascent and descent, for
// the plain, bold and italic fonts (the server's fonts carry ink metrics).
TEST_F(ViewerTest, EveryGlyphKeepsAllItsRowsInItsCell) {
  for (int style = 0; style < 3; ++style) {
    S_FONT f;
    memset(&f, 0, sizeof f);
    f.family = 1;
    f.size = 14;
    f.style = style;
    ASSERT_EQ(makeRasterFont(&f, 9), 1) << style;
    ASSERT_NE(f.texture, 0u);
    const int E = f.textureSize;
    std::vector<unsigned char> image(size_t(E) * E);
    glBindTexture(GL_TEXTURE_2D, f.texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, image.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const int w = int(f.cellWidth * E + 0.5f), h = int(f.cellHeight * E + 0.5f);
    int inked = 0;
    for (int c = '!'; c <= '~'; ++c) {
      const int top = (c / f.perRow) * h, left = (c % f.perRow) * w;
      int first = -1, last = -2;  // the inked rows' span
      for (int y = top; y < top + h && y < E; ++y) {
        bool ink = false;
        for (int x = left; x < left + w && x < E; ++x) ink = ink || image[size_t(y) * E + x];
        if (ink && first < 0) first = y;
        if (ink) last = y;
      }
      const int rows = last - first + 1;
      EXPECT_EQ(rows, f.charAscent[c] + f.charDescent[c]) << "style " << style << " '" << char(c) << "'";
      inked += rows > 0;
    }
    EXPECT_EQ(inked, '~' - '!' + 1) << style;
    freeRasterFont(&f);
  }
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
