// Tests of the X font choice that need no display: the score of listed
// names against weight, slant, set width and pixel size, the choice over a
// fixed list (scalable names loaded at the wanted size), and the size
// check of the glyph image against the largest texture.
#include <gtest/gtest.h>

#include <string>

#include "graphics/render/fonts.h"
#include "graphics/render/rasterfonts.h"

namespace rasterfonts_test {

const char* const kNames[] = {
    "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1",          // 0
    "-adobe-helvetica-medium-r-normal--12-120-75-75-p-67-iso8859-1",     // 1
    "-adobe-helvetica-bold-r-normal--12-120-75-75-p-70-iso8859-1",       // 2
    "-adobe-helvetica-medium-o-normal--12-120-75-75-p-67-iso8859-1",     // 3
    "-adobe-helvetica-medium-r-normal--14-140-75-75-p-77-iso8859-1",     // 4
    "-adobe-helvetica-medium-r-condensed--12-120-75-75-p-60-iso8859-1",  // 5
    "-bitstream-charter-medium-r-normal--0-0-0-0-p-0-iso8859-1",         // 6 scalable
    "fixed",                                                             // 7 an alias
};
const int kCount = sizeof kNames / sizeof kNames[0];

TEST(FontScore, PerField) {
  struct Case {
    int name, size;
    bool bold, italic;
    int score;
  } cases[] = {
      {0, 12, false, false, 5 + 10},  // other foundry, one pixel off
      {1, 12, false, false, 0},
      {2, 12, false, false, 2},       // bold, medium wanted
      {2, 12, true, false, 0},
      {1, 12, true, false, 2},
      {3, 12, false, false, 1},       // oblique, upright wanted
      {3, 12, false, true, 0},
      {1, 12, false, true, 1},        // upright, italic wanted
      {4, 12, false, false, 20},
      {5, 12, false, false, 50},      // set width not normal
      {6, 12, false, false, 5},       // scalable: no size cost
      {6, 300, false, false, 5},
      {7, 12, false, false, 5 + 2 + 1 + 50 + 120},  // no fields: every mismatch
  };
  for (const Case& c : cases)
    EXPECT_EQ(rasterFontScore(kNames[c.name], c.size, c.bold, c.italic), c.score) << kNames[c.name];
}

TEST(FontChoice, OverAFixedList) {
  struct Case {
    int size;
    bool bold, italic;
    int index;
    const char* chosen;
  } cases[] = {
      {12, false, false, 1, kNames[1]},
      {12, true, false, 2, kNames[2]},
      {12, false, true, 3, kNames[3]},
      {14, false, false, 4, kNames[4]},
      // the other foundry at the exact size (5) before a pixel off (10);
      // of the two fives (misc and the scalable one) the earlier
      {13, false, false, 0, kNames[0]},
      // far from every fixed size: the scalable font at the wanted size
      {20, false, false, 6, "-bitstream-charter-medium-r-normal--20-0-0-0-p-0-iso8859-1"},
  };
  for (const Case& c : cases) {
    std::string chosen;
    EXPECT_EQ(chooseRasterFont(kNames, kCount, c.size, c.bold, c.italic, &chosen), c.index) << c.size;
    EXPECT_EQ(chosen, c.chosen) << c.size;
  }
}

TEST(FontChoice, EarlierNameWinsATieAndAnEmptyListGivesNone) {
  const char* const tie[] = {
      "-adobe-times-medium-r-normal--12-120-75-75-p-64-iso8859-1",
      "-adobe-helvetica-medium-r-normal--12-120-75-75-p-67-iso8859-1",
  };
  std::string chosen;
  EXPECT_EQ(chooseRasterFont(tie, 2, 12, false, false, &chosen), 0);
  EXPECT_EQ(chosen, tie[0]);
  EXPECT_EQ(chooseRasterFont(tie, 0, 12, false, false, &chosen), -1);
  EXPECT_EQ(chosen, "");
}

TEST(GlyphImage, CellsAndTheLargestTexture) {
  // A 10 x 20 cell: side 256, 25 cells to a row.
  EXPECT_EQ(gfGlyphImageSize(10, 20), 256);
  EXPECT_EQ(gfGlyphImageSize(10, 20) / 10, 25);
  struct Case {
    int w, h, maxTexture;
    bool fits;
  } cases[] = {
      {10, 20, 256, true},
      {10, 20, 255, false},
      {10, 20, 0, true},  // largest texture not yet known
      {1000, 1000, 16384, false},  // side 32768
      {700, 900, 16384, true},    // side 16384
      {1000000, 1000000, 16384, false},
      {2000000000, 2000000000, 0, false},  // no side of such a size
      {0, 20, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphImageFits(c.w, c.h, c.maxTexture), c.fits) << c.w << "x" << c.h;
}

}  // namespace rasterfonts_test
