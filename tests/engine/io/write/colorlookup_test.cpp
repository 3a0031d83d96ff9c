// Colour texts and triples to palette slots with the built-in colour text:
// names with trailing words, the "#" and "rgb" forms, the sentinels -2 and
// -3, the nearest-colour search and the fading by occupancy and B-factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/forcefield/energy/colorfixture.h"
#include "tests/engine/testshell.h"

namespace colorlookup_test {

// The built-in palette read with the display gamma 1.
using ColorLookupTest = colorfixture::PaletteTest;

TEST_F(ColorLookupTest, TextsToSlots) {
  ASSERT_STREQ(kr[4].name, "red");
  ASSERT_STREQ(kr[19].name, "black");
  struct Case {
    const char* text;
    int slot;
  } cases[] = {
      {"red", 4},        {"red ", 4},        {"red 0.5", 4},     {"red\t", 4},
      {"Red", -2},       {"redx", -2},       {"#ff0000", 4},     {"#FF0000", 4},
      {"#f00", 4},       {"rgbff0000", 4},   {"RGBF00", 4},      {"#ff0000 and more", 4},
      {"#000000", 19},   {"unset", 0},       {"#ff00", -2},      {"#ff0000ff", -2},
      {"#", -2},         {"rgb", -2},        {"#gg0000", 19},    {"bg_Color", -3},
      {"bgxC", -3},      {"bgColor", -2},    {"bg", -2},         {"", -2},
      {"darkseagreen1", 44},  // named twice: the lower slot
  };
  for (const Case& c : cases) EXPECT_EQ(vkfnkr(c.text), c.slot) << '"' << c.text << '"';
}

TEST_F(ColorLookupTest, NearestSlotSkipsSlotZeroAndTakesTheLowestOfEqualOnes) {
  for (int i = 1; i < nkr && i < 127; i++) {
    const double rgb[3] = {kr[i].r, kr[i].g, kr[i].b};
    const int found = vkfnkr3(rgb);
    // The slot itself, or a lower one of the same colour.
    EXPECT_LE(found, i) << kr[i].name;
    EXPECT_EQ(kr[found].r, kr[i].r) << kr[i].name;
    EXPECT_EQ(kr[found].g, kr[i].g) << kr[i].name;
    EXPECT_EQ(kr[found].b, kr[i].b) << kr[i].name;
  }
  const float white[3] = {1, 1, 1};
  EXPECT_EQ(vkfnkr3f(white), 1);
  const double nan[3] = {std::nan(""), 0, 0};
  EXPECT_EQ(vkfnkr3(nan), 1);
}

TEST_F(ColorLookupTest, FadingByOccupancyAndBFactor) {
  S_AT atom;
  std::memset(&atom, 0, sizeof atom);
  atom.occ = 1;
  atom.bfac = 20;
  EXPECT_EQ(krCorrectColorByB(0, &atom), 0);    // full occupancy, low B: unchanged
  EXPECT_EQ(krCorrectColorByB(200, &atom), 200);  // even a rainbow slot
  EXPECT_EQ(krCorrectColorByB(4, nullptr), 1);  // no atom: nearest to white
  // Occupancy 0.5 gives the factor 0.53: red moves to (1, 0.47, 0.47).
  atom.occ = 0.5;
  const double pink[3] = {1, 0.47, 0.47};
  EXPECT_EQ(krCorrectColorByB(4, &atom), vkfnkr3(pink));
  EXPECT_NE(krCorrectColorByB(4, &atom), 4);
}

// The built-in palette read with the display gamma 1, as the colour
// words' tests read it.
using ColorOptionsTest = colorfixture::WordsPaletteTest;

TEST_F(ColorOptionsTest, NearestPaletteColour) {
  const double white[3] = {1, 1, 1}, nearBlue[3] = {0, 0.3, 0.98}, black[3] = {0, 0, 0};
  EXPECT_EQ(vkfnkr3(white), 1);
  EXPECT_EQ(vkfnkr3(nearBlue), 3);
  EXPECT_EQ(vkfnkr3(black), 19);  // entry 0 is never chosen
}

}  // namespace colorlookup_test
