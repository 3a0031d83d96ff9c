// Tests of the colour words of commands over hand-built word lists: the
// rgb= forms and their errors, names, numbers and arrays on the rainbow
// with and without window=.
#include "engine/shell/interp/coloroptions.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/energy/colorfixture.h"
#include "tests/engine/testshell.h"
#include "tests/engine/wordline.h"

namespace coloroptions_test {

using testshell::drain;

using namespace wordline;

class ColorOptionsTest : public colorfixture::WordsPaletteTest, protected wordline::WordLine {
protected:
  // Makes "color args..." the current command.
  void line(const std::vector<Tok>& args) { build(cm_color, args); }
  // The colours vkKrOptions gives for the words, and its result.
  std::vector<int> colors(const std::vector<Tok>& args, int refuse = 0, int* result = nullptr) {
    line(args);
    S_VAIIAY* a = nullptr;
    int r = vkKrOptions(&a, refuse);
    if (result) *result = r;
    std::vector<int> v;
    for (int i = 0; a && i < a->size; i++) v.push_back(a->pt[i]);
    return v;
  }
};

TEST_F(ColorOptionsTest, RgbOptionForms) {
  struct {
    Tok value;
    int result;
    double r, g, b;
    const char* message;
  } cases[] = {
      {st("#3F0"), 1, 0.2, 1, 0, nullptr},
      {st("3F0"), 1, 0.2, 1, 0, nullptr},
      {st("#33ff00"), 1, 0.2, 1, 0, nullptr},
      {st("#33ff"), 0, 0, 0, 0, "[1162] option rgb must be followed by I|R_3rgbColor or s_HEX"},
      {ray({0.1, 0.2, 0.3}), 1, 0.1, 0.2, 0.3, nullptr},
      {iay({255, 0, 51}), 1, 1, 0, 0.2, nullptr},
      {ray({0.1, 0.2}), 0, 0, 0, 0, "[1160] option rgb must be followed by I|R_3rgbColor"},
      {iay({1, 2, 3, 4}), 0, 0, 0, 0, "[1161] option rgb must be followed by I|R_3rgbColor"},
  };
  for (const auto& c : cases) {
    line({opt(cm_rgb), c.value});
    double rgb[3] = {-1, -1, -1};
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(geopRgbKr1(rgb), c.result); });
    e += drain(err);
    if (c.message) {
      EXPECT_NE(e.find(c.message), std::string::npos) << e;
      continue;
    }
    EXPECT_EQ(e, "");
    EXPECT_NEAR(rgb[0], c.r, 1e-12);
    EXPECT_NEAR(rgb[1], c.g, 1e-12);
    EXPECT_NEAR(rgb[2], c.b, 1e-12);
  }
  line({});
  double rgb[3];
  EXPECT_EQ(geopRgbKr1(rgb), 0);
  EXPECT_EQ(geopRgbKr(), -1);
  line({opt(cm_rgb), st("#ff0000")});
  EXPECT_EQ(geopRgbKr(), vkfnkr("red"));
}

TEST_F(ColorOptionsTest, ColourWordsToPaletteIndices) {
  const int r = nkr, n = nRainbow;
  ASSERT_EQ(n, 128);
  int result = -1;
  EXPECT_EQ(colors({unk("orange")}), std::vector<int>{7});
  EXPECT_EQ(colors({unk("nocolour")}, 0, &result), std::vector<int>{254});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(colors({ii(5)}), std::vector<int>{r + 5});
  EXPECT_EQ(colors({ii(133)}), std::vector<int>{r + 5});
  EXPECT_EQ(colors({ii(10), opt(cm_window), iay({0, 10})}), std::vector<int>{r + n - 1});
  EXPECT_EQ(colors({ii(5), opt(cm_window), ray({10, 0})}), std::vector<int>{r + 63});
  EXPECT_EQ(colors({db(7.9)}), std::vector<int>{r + 7});
  // Refused numbers, and a real beside a distance keyword, give no colour.
  EXPECT_EQ(colors({ii(5)}, 1), std::vector<int>{-1});
  EXPECT_EQ(colors({db(7.9), kw(cm_distance)}), std::vector<int>{-1});
  // An integer after the keyword string is not a colour.
  EXPECT_EQ(colors({kw(cm_string), ii(5)}), std::vector<int>{-1});
  EXPECT_EQ(colors({}), std::vector<int>{-1});
  EXPECT_EQ(colors({opt(cm_rgb), st("#ffff00")}), std::vector<int>{120});
}

TEST_F(ColorOptionsTest, ArraysSpanTheRainbow) {
  const int r = nkr, n = nRainbow;
  EXPECT_EQ(colors({iay({0, 5, 10})}), (std::vector<int>{r, r + 63, r + n - 1}));
  EXPECT_DOUBLE_EQ(sh->ext->colorBarRange[0], 0);
  EXPECT_DOUBLE_EQ(sh->ext->colorBarRange[1], 10);
  // Equal members map to the middle; the real array warns.
  EXPECT_EQ(colors({iay({4, 4})}), (std::vector<int>{r + 63, r + 63}));
  EXPECT_EQ(drain(err) + drain(out), "");
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(colors({ray({2.5, 2.5})}), (std::vector<int>{r + 63, r + 63})); });
  EXPECT_NE((e + drain(err) + drain(out)).find(" Warning> [114] real array has all members equal"), std::string::npos);
  EXPECT_EQ(colors({iay({1, 130}), kw(cm_exact)}), (std::vector<int>{r + 1, r + 2}));
  EXPECT_EQ(colors({iay({0, 10}), kw(cm_inverse)}), (std::vector<int>{r, r + n - 1}));
  EXPECT_DOUBLE_EQ(sh->ext->colorBarRange[1], -10);
  int result = -1;
  EXPECT_EQ(colors({iay({})}, 0, &result), std::vector<int>{});
  EXPECT_EQ(result, 0);
}

// Window edges: equal ends make the range end - 1 to end, values outside
// the range take its ends, a window of the wrong length is ignored, and
// negative numbers without a window still land in the rainbow.
TEST_F(ColorOptionsTest, WindowEdges) {
  const int r = nkr, n = nRainbow;
  struct {
    std::vector<Tok> words;
    int colour;
  } cases[] = {
      {{ii(5), opt(cm_window), iay({5, 5})}, r + n - 1},
      {{ii(4), opt(cm_window), iay({5, 5})}, r},
      {{ii(-3), opt(cm_window), iay({0, 10})}, r},
      {{ii(30), opt(cm_window), iay({0, 10})}, r + n - 1},
      {{ii(7), opt(cm_window), iay({0, 10})}, r + 89},
      {{db(2.5), opt(cm_window), ray({0, 10})}, r + 31},
      {{ii(5), opt(cm_window), iay({0, 10, 20})}, r + 5},
      {{ii(-1)}, r + n - 1},
      {{ii(-129)}, r + n - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(colors(c.words), std::vector<int>{c.colour}) << c.colour - r;
}

}  // namespace coloroptions_test
