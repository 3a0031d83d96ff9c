// Tests of Color through the command loop: colour scales, nearest palette
// names, colour maps with and without a range, per-point colours of
// graphics objects, palette names, the background and image names.
#include <gtest/gtest.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/colorlookup.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fcolorfn_test {

using testscript::Script;

// Fixture for Color. Each test starts with a palette freshly read at display gamma 1 and with
// information and warning messages off, so that printed and reported texts hold just what the
// script itself causes.
class ColorFnTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    nkr = 0;
    // The gamma has to be set before rd_krcd reads the palette, or the entries would be read under
    // another gamma.
    if (double* gamma = ffReal("displayGamma")) *gamma = 1;
    ASSERT_EQ(rd_krcd(0), 1);
    // Output left over from set-up is dropped, so it cannot mix with the text of the first script.
    testshell::drain(out);
  }
  void TearDown() override {
    nkr = 0;
    ScriptTest::TearDown();
  }
};

const char* const kHelp =
    "[1141] wrong arguments in function Color. Rgb matrix or color names. Syntax:\n Color( grob ) => M_Nx3_rgb\n";

// With eight names the step for {0. 5. 10.} is 10 / 8 = 1.25, so 5 gives index 4, while 10 would
// give 8 and is held at the last index, 7. Two names over 0 to 3 have step 1.5, hence a a b b.
// Equal values have no range and take _blue, the middle name. An index outside the palette gives
// an empty name, not an error.
TEST_F(ColorFnTest, ScalesMapsAndNames) {
  Script scripts[] = {
      // Index floor((v - lo) / step): 0, 4 and 7 of the eight names.
      {"print Color({0. 5. 10.})\n", "_red _blue _black \n", nullptr},
      {"print Color({5.})\n", "_blue \n", nullptr},
      {"print Color({2. 2. 2.})\n", "_blue _blue _blue \n", nullptr},
      {"print Color({0. 1. 2. 3.} {\"a\" \"b\"})\n", "a a b b \n", nullptr},
      {"print Nof(Color(Rarray(0)))\n", "0 \n", nullptr},
      {"print Color(0.5 \"blue/white/red\")\n", "1. 1. 1. \n", nullptr},
      {"print Color(0.5 \"blue/white/red\" 0. 1.)\n", "1. 1. 1. \n", nullptr},
      {"print Color(0. \"blue/white/red\")\n", "0. 0. 1. \n", nullptr},
      {"print Color(0.5 \"blue/white/red\" 1. 0.)\n", "", " invalid range specified: (1.000000,0.000000)"},
      {"print Color(\"x\")\n", "", kHelp},
      {"print Color(system 0) == \"\"\n", "no \n", nullptr},
      {"print Color(system 1000)\n", " \n", nullptr},
      {"print Color(system -1)\n", " \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

// The same statement stands twice because each row holds one expected text, and both the notice
// and the syntax help must be reported.
TEST_F(ColorFnTest, SelectionsAreNotActive) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  Script scripts[] = {
      {"print Color(a_1ubi.)\n", "", "[1140] Not active yet"},
      {"print Color(a_1ubi.)\n", "", kHelp},
  };
  check(scripts, 2);
}

TEST_F(ColorFnTest, PaletteNamesAndNearestColours) {
  run("print Nof(Color(system))\n");
  // The listed names are one fewer than nkr.
  EXPECT_EQ(printed, std::to_string(nkr - 1) + " \n");
  const int white = vkfnkr("white");
  ASSERT_GT(white, 0);
  run(("print Color(system " + std::to_string(white) + ")\n").c_str());
  EXPECT_EQ(printed, "white \n");
  // A row of white's own colour finds white, or an entry of the same
  // colour listed before it.
  S_VAMT* m = exprvalues::matrix("m", 1, 3);
  m->mt[0][0] = kr[white].r, m->mt[0][1] = kr[white].g, m->mt[0][2] = kr[white].b;
  run("s = Color(m)\nprint s[1]\n");
  // Printed text ends in a space and a newline, and these two characters are cut off before the
  // name is looked up.
  const int found = vkfnkr(printed.substr(0, printed.size() - 2).c_str());
  ASSERT_GT(found, 0) << printed;
  EXPECT_LE(found, white);
  EXPECT_EQ(kr[found].r, kr[white].r);
  // Fewer than three columns name no colour.
  exprvalues::matrix("m2", 2, 2);
  run("s = Color(m2)\n");
  EXPECT_NE(reported.find("[1141] wrong arguments in function Color."), std::string::npos) << reported;
}

TEST_F(ColorFnTest, GrobColoursPerPointOrOwnColour) {
  Script scripts[] = {
      // The solid box's points are green.
      {"m = Color(Grob(\"BOX\" {1. 1. 1.}))\nprint Nof(m) m[1]\n", "36 0. 1. 0. \n", nullptr},
  };
  check(scripts, 1);
  run("m = Color(Grob(\"cell\" {1. 1. 1.}))\nprint Nof(m)\n");
  EXPECT_EQ(printed, "8 \n") << reported;
}

// The answer is # with six upper-case hex digits, and an image made without a colour gives black.
// The channels of #1020A0 all differ, so swapped channels would show.
TEST_F(ColorFnTest, ImagesGiveTheirFirstPixel) {
  Script scripts[] = {
      {"print Color(Image(1 1 \"white\") background)\n", "#FFFFFF \n", nullptr},
      {"print Color(Image(3 2) background)\n", "#000000 \n", nullptr},
      {"print Color(Image(1 1 \"#1020A0\") background)\n", "#1020A0 \n", nullptr},
  };
  check(scripts, sizeof scripts / sizeof scripts[0]);
}

}  // namespace fcolorfn_test
