// Tests of the GL set-up parts that need no display: the extension-word
// test, the driver flags from the renderer string, the stipple patterns,
// the palette lookup and the background colour.
#include <cstring>
#include <gtest/gtest.h>

#include "engine/forcefield/energy/colortable.h"
#include "engine/shell/interp/gfstate.h"
#include "graphics/render/glsetup.h"
#include "tests/engine/testshell.h"

namespace glsetup_test {

TEST(ExtensionList, MatchesWholeWordsOnly) {
  const char* list = "GL_EXT_a GL_ARB_texture_non_power_of_two GL_ARB_multitexture";
  struct Case {
    const char* name;
    bool expected;
  } cases[] = {
      {"GL_EXT_a", true},                          // at the start
      {"GL_ARB_multitexture", true},               // at the end
      {"GL_ARB_texture_non_power_of_two", true},   // in the middle
      {"GL_ARB_texture", false},                   // a prefix of a word
      {"EXT_a", false},                            // a suffix of a word
      {"GL_EXT", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(extensionListHas(list, c.name), c.expected) << c.name;
  // A hit that is not a word does not hide a later one that is.
  EXPECT_TRUE(extensionListHas("GL_ARB_texture_x GL_ARB_texture", "GL_ARB_texture"));
  EXPECT_FALSE(extensionListHas(nullptr, "GL_EXT_a"));
}

TEST(DriverFlags, FromRendererString) {
  struct Case {
    const char* renderer;
    int quadro, intel;
  } cases[] = {
      {"NVIDIA Quadro4 980 XGL", 1, 0},
      {"Mesa Intel(R) UHD Graphics", 0, 1},
      {"mesa intel graphics", 0, 0},  // case-sensitive
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0},
      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    vxQuadro4 = vxIntelGraphics = 7;
    gfSetDriverFlags(c.renderer);
    EXPECT_EQ(vxQuadro4 != 0, c.quadro != 0) << (c.renderer ? c.renderer : "null");
    EXPECT_EQ(vxIntelGraphics != 0, c.intel != 0) << (c.renderer ? c.renderer : "null");
  }
}

TEST(Stipple, FiveRepeatedMotifs) {
  memset(gfStipple, 0, sizeof gfStipple);
  itStipple();
  const unsigned char first[GF_STIPPLES][2] = {
      {0x55, 0xAA}, {0xAA, 0xAA}, {0xEE, 0xBB}, {0xCC, 0x33}, {0x66, 0x99}};
  for (int p = 0; p < GF_STIPPLES; p++) {
    EXPECT_EQ(gfStipple[p][0], first[p][0]) << p;
    EXPECT_EQ(gfStipple[p][4], first[p][1]) << p;
    for (int row = 0; row < 32; row++) {
      for (int b = 1; b < 4; b++) EXPECT_EQ(gfStipple[p][row * 4 + b], gfStipple[p][row * 4]);
      if (row >= 8) {
        EXPECT_EQ(gfStipple[p][row * 4], gfStipple[p][(row % 8) * 4]);
      }
    }
  }
  EXPECT_EQ(gfStipple[2][3 * 4], 0x77);
}

class PaletteTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    nkr = 0;
    ShellOutputTest::TearDown();
  }
};

TEST_F(PaletteTest, EmptyPaletteReportsAndBackgroundIsBlack) {
  nkr = 0;
  S_KRCD* found = reinterpret_cast<S_KRCD*>(1);
  std::string text = testshell::errorsOf([&] { found = fukrna(3); });
  EXPECT_EQ(found, nullptr);
  EXPECT_NE(text.find("[626] colors are not loaded"), std::string::npos) << text;
  float rgba[4] = {9, 9, 9, 9};
  gfBackgroundColor(rgba);
  EXPECT_EQ(rgba[0], 0);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 0);
  EXPECT_EQ(rgba[3], 1);
}

TEST_F(PaletteTest, IndexWrapsAndBackgroundFollowsIndex) {
  S_KRCD colors[3] = {{"black", 0, 0, 0, 1}, {"white", 1, 1, 1, 1}, {"red", 1, 0, 0, 1}};
  std::memcpy(kr, colors, sizeof colors);
    nkr = 3;
  EXPECT_STREQ(fukrna(4)->name, "white");
  EXPECT_STREQ(fukrna(-1)->name, "red");
  sh->ext->backgroundIndex = 5;
  float rgba[4];
  gfBackgroundColor(rgba);
  EXPECT_EQ(rgba[0], 1);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[2], 0);
}

}  // namespace glsetup_test
