// Colour texts and triples to palette slots with the built-in colour text:
// names with trailing words, the "#" and "rgb" forms, the sentinels -2 and
// -3, the nearest-colour search and the fading by occupancy and B-factor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/forcefield/coloroptions.h"
#include "engine/forcefield/colortable.h"
#include "engine/forcefield/libframe.h"
#include "engine/objects/objtree.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/vkshell.h"
#include "tests/engine/testshell.h"

namespace colorlookup_test {

class ColorLookupTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    nkr = 0;
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
    ASSERT_EQ(rd_krcd(0), 1);
    testshell::drain(out);
  }
  void TearDown() override {
    nkr = 0;
    ShellOutputTest::TearDown();
  }
};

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

TEST_F(ColorLookupTest, TheMinusThreeAnswerNeverIndexesThePalette) {
  // Background and rainbow lines read the palette at the answer: -3 is
  // refused there like a name that is no colour.
  nkr = 0;
  krFirstRead = 1;
  krTextOverride(
      "color red #ff0000\ncolor white #ffffff\nbackground bg_Color\nrainbow 0 bg_Color\n"
      "rainbow 1 red\nmode 1 Left\n");
  std::string e = testshell::errorsOf([] { EXPECT_EQ(rd_krcd(0), 1); });
  e += testshell::drain(err) + testshell::drain(out);
  krTextOverride(nullptr);
  EXPECT_NE(e.find(" Warning> [6] invalid color bg_Color for background"), std::string::npos) << e;
  EXPECT_NE(e.find(" Warning> [10] invalid color bg_Color in rainbow disregarded"), std::string::npos)
      << e;
  EXPECT_EQ(sh->ext->backgroundIndex, 0);
}

TEST_F(ColorLookupTest, UserRainbowRewritesItsOwnHundredAndTwentyEightEntries) {
  for (S_KRCD& k : kr) {
    std::strcpy(k.name, "keep");
    k.r = k.g = k.b = k.a = 0.25f;
  }
  const int saved = nkr;
  nkr = 100;
  setUserRainbow("blue/white/red", 1);
  nkr = saved;
  for (int i = 0; i < KR_SIZE; i++) {
    const bool inside = i >= 228 && i <= 355;
    const bool untouched = kr[i].r == 0.25f && kr[i].g == 0.25f && kr[i].b == 0.25f && kr[i].a == 0.25f;
    EXPECT_EQ(untouched, !inside) << i;
    EXPECT_STREQ(kr[i].name, "keep") << i;
  }
  // The ramp runs from blue through white to red.
  EXPECT_GT(kr[228].b, 0.9f);
  EXPECT_LT(kr[228].r, 0.1f);
  EXPECT_GT(kr[355].r, 0.9f);
  EXPECT_LT(kr[355].b, 0.1f);
  EXPECT_GT(kr[292].g, 0.9f);
}

}  // namespace colorlookup_test
