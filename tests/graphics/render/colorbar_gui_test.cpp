// The colour-bar legend in a real GL context, list 81281 replayed in
// feedback: the 17 rainbow steps, the end labels (values or the user's
// labels, left or right of the bar), the zero mark only for ranges across
// zero with ends of similar size, the anchor's pick box, the styles
// without text and without bar, the frame drawing it while shown, and the
// anchor kept inside the window.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/grob/stla.h"
#include "graphics/display/strings.h"
#include "graphics/render/colorbar.h"
#include "graphics/render/frame.h"
#include "graphics/render/lights.h"

namespace colorbar_gui_test {

using dsfeedback::Prim;
using dsfeedback::Vertex;

class ColorBarTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GT(nkr, 0);
    base = nkr + 128;
    savedRainbow = nRainbow;
    nRainbow = 128;
    // A ramp that tells every entry apart: red counts the entry up.
    for (int j = 0; j < 128; j++) {
      saved[j] = kr[base + j];
      kr[base + j].r = j / 127.0f, kr[base + j].g = 0.25f, kr[base + j].b = 1 - j / 127.0f;
    }
    g = sh->ext;
    g->colorBarPos[0] = -0.5f;
    g->colorBarPos[1] = -0.2f;
    setPreference("GRAPHICS.rainbowBarStyle", 1);
    labels("");
    glShadeModel(GL_SMOOTH);
    updateFlatScreenList(1.0f);
  }
  void TearDown() override {
    if (base > 0) {
      for (int j = 0; j < 128; j++) kr[base + j] = saved[j];
      nRainbow = savedRainbow;
      setPreference("GRAPHICS.rainbowBarStyle", 3);
      labels("");
      g->colorBarRange[0] = DBL_MAX;
    }
    GlTest::TearDown();
  }
  static void labels(const char* text) {
    int type = 0;
    auto* s = static_cast<S_VAST*>(fnimnaValue("GRAPHICS.rainbowBarLabels", &type));
    ASSERT_EQ(type, WD_STRING);
    free(s->vu);
    s->vu = strdup(text);
  }
  void range(double lo, double hi) { g->colorBarRange[0] = lo, g->colorBarRange[1] = hi; }
  static std::vector<Prim> bar() {
    compileBar();
    return dsfeedback::replayList(LIST_COLOR_BAR);
  }
  // Whether a polygon is one of the bar's quads: its corners lie on the
  // bar's two edges (labels stand beside it).
  static bool isStep(const Prim& p) {
    for (const Vertex& v : p.v)
      if (std::fabs(v.x + 0.5) > 1e-4 && std::fabs(v.x + 0.47) > 1e-4) return false;
    return true;
  }
  // The glyphs of the labels by their colour's palette entry from base.
  static std::map<int, std::vector<Prim>> glyphs(const std::vector<Prim>& all) {
    std::map<int, std::vector<Prim>> out;
    for (const Prim& p : all) {
      if (p.kind != GL_POLYGON_TOKEN || isStep(p)) continue;
      out[static_cast<int>(std::lround(p.v[0].rgba[0] * 127))].push_back(p);
    }
    return out;
  }
  static std::vector<Vertex> steps(const std::vector<Prim>& all) {
    std::vector<Vertex> v;
    for (const Prim& p : all)
      if (p.kind == GL_POLYGON_TOKEN && isStep(p)) v.insert(v.end(), p.v.begin(), p.v.end());
    return v;
  }
  static double minX(const std::vector<Prim>& text) {
    double m = 1e9;
    for (const Prim& p : text)
      for (const Vertex& v : p.v) m = std::min(m, v.x);
    return m;
  }
  static double meanY(const std::vector<Prim>& text) {
    double s = 0;
    size_t n = 0;
    for (const Prim& p : text)
      for (const Vertex& v : p.v) s += v.y, n++;
    return n ? s / n : 0;
  }
  // Characters drawn: the polygons of one glyph share its left edge, and
  // every character starts further right.
  static size_t characters(const std::vector<Prim>& text) {
    std::set<long> left;
    for (const Prim& p : text) {
      double m = 1e9;
      for (const Vertex& v : p.v) m = std::min(m, v.x);
      left.insert(std::lround(m * 1e5));
    }
    return left.size();
  }

  int base = 0, savedRainbow = 0;
  S_KRCD saved[128];
  GF_WINDOW_DATA_EXT* g = nullptr;
};

// Step i sits 0.025 i above the anchor, 0.03 wide, in entry
// base + (nRainbow - 1) i / 16.
TEST_F(ColorBarTest, SeventeenStepsOfTheRainbow) {
  for (int n : {128, 17, 5}) {
    nRainbow = n;
    std::vector<Vertex> v = steps(bar());
    ASSERT_FALSE(v.empty()) << n;
    std::vector<bool> seen(17, false);
    for (const Vertex& p : v) {
      const double i = (p.y + 0.2) / 0.025;
      const int k = static_cast<int>(std::lround(i));
      ASSERT_NEAR(i, k, 1e-3) << n;
      ASSERT_TRUE(k >= 0 && k <= 16) << n;
      seen[static_cast<size_t>(k)] = true;
      EXPECT_TRUE(std::fabs(p.x + 0.5) < 1e-4 || std::fabs(p.x + 0.47) < 1e-4) << p.x;
      const int entry = (n - 1) * k / 16;
      EXPECT_NEAR(p.rgba[0], kr[base + entry].r, 1e-3) << n << " step " << k;
    }
    for (int k = 0; k <= 16; k++) EXPECT_TRUE(seen[static_cast<size_t>(k)]) << n << " step " << k;
  }
  nRainbow = 128;
  // The last step takes the last colour.
  std::vector<Vertex> v = steps(bar());
  auto top = std::max_element(v.begin(), v.end(), [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
  EXPECT_NEAR(top->rgba[0], 1, 1e-3);
}

// The anchor entry of the string table gets the bar's place and its box
// in pixels, for the label picker.
TEST_F(ColorBarTest, AnchorCarriesThePickBox) {
  bar();
  const S_STLA& a = g->strings[GF_BAR_STRING];
  EXPECT_FLOAT_EQ(a.x, -0.5f);
  EXPECT_FLOAT_EQ(a.y, -0.2f);
  EXPECT_FLOAT_EQ(a.z, -0.9999f);
  EXPECT_EQ(a.ascent, 48);  // ceil(0.4 x 240 / 2)
  EXPECT_EQ(a.descent, 0);
  EXPECT_EQ(a.width, 5);    // ceil(0.03 x 320 / 2)
}

// Values at the ends, "%.3g", in the end colours, right of the bar; the
// zero mark only between ends within a factor of about ten, and never
// with labels.
TEST_F(ColorBarTest, EndLabelsAndTheZeroMark) {
  struct Case {
    double lo, hi;
    const char* labels;
    size_t bottom, top;  // characters at the ends
    double f;            // zero mark's place, -1 none
  } cases[] = {
      {-1, 1, "", 2, 1, 0.5},
      {-1, 100, "", 2, 3, -1},
      {-1, 5, "", 2, 1, 1.0 / 6},
      {-10, 0.5, "", 3, 3, -1},
      {1, 5, "", 1, 1, -1},
      {-1, 1, "lo/hi", 2, 2, -1},
      {0.001234, 123456, "", 7, 8, -1},  // 0.00123 and 1.23e+05
  };
  for (const Case& c : cases) {
    range(c.lo, c.hi);
    labels(c.labels);
    const std::vector<Prim> all = bar();
    std::map<int, std::vector<Prim>> text = glyphs(all);
    const size_t groups = text.size();
    EXPECT_EQ(characters(text[0]), c.bottom) << c.lo << " " << c.hi;
    EXPECT_EQ(characters(text[127]), c.top) << c.lo << " " << c.hi;
    const double right = -0.5 + 0.03 + 5.0 / 320;
    EXPECT_NEAR(minX(text[0]), right, 1e-3);
    EXPECT_NEAR(minX(text[127]), right, 1e-3);
    EXPECT_LT(std::fabs(meanY(text[0]) + 0.2), 0.05);
    EXPECT_LT(std::fabs(meanY(text[127]) - 0.2), 0.05);
    const std::vector<Prim> ticks = dsfeedback::only(all, GL_LINE_TOKEN);
    if (c.f < 0) {
      EXPECT_TRUE(ticks.empty()) << c.lo << " " << c.hi;
      EXPECT_EQ(groups, 2u) << c.lo << " " << c.hi;
      continue;
    }
    ASSERT_EQ(ticks.size(), 1u) << c.lo << " " << c.hi;
    const double y = -0.2 + 0.4 * c.f;
    EXPECT_NEAR(ticks[0].v[0].y, y, 1e-4);
    EXPECT_NEAR(std::max(ticks[0].v[0].x, ticks[0].v[1].x), -0.47 + 4.0 / 320, 1e-4);
    EXPECT_NEAR(std::min(ticks[0].v[0].x, ticks[0].v[1].x), -0.5 - 4.0 / 320, 1e-4);
    // The "0" in entry base + int(nRainbow f).
    const std::vector<Prim>& zero = text[static_cast<int>(128 * c.f)];
    EXPECT_EQ(characters(zero), 1u) << c.lo << " " << c.hi;
    EXPECT_LT(std::fabs(meanY(zero) - y), 0.05);
  }
}

// Three labels show the first at the bottom and the last at the top; one
// label is no labels, and without a range nothing is written.
TEST_F(ColorBarTest, UserLabels) {
  struct Case {
    const char* labels;
    bool range;
    size_t bottom, top;
  } cases[] = {
      {"low/mid/high", false, 3, 4},
      {"low/mid/high", true, 3, 4},
      {"single", true, 2, 3},  // -1 and 100
      {"single", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    labels(c.labels);
    g->colorBarRange[0] = DBL_MAX;
    if (c.range) range(-1, 100);
    std::map<int, std::vector<Prim>> text = glyphs(bar());
    EXPECT_EQ(text.size(), size_t(c.bottom ? 2 : 0)) << c.labels << " " << c.range;  // mid is not drawn
    EXPECT_EQ(characters(text[0]), c.bottom) << c.labels << " " << c.range;
    EXPECT_EQ(characters(text[127]), c.top) << c.labels << " " << c.range;
  }
}

// Style left puts a label its width left of the anchor; "no text" draws
// the bar alone; "no bar" deletes the list.
TEST_F(ColorBarTest, Styles) {
  range(-1, 100);
  setPreference("GRAPHICS.rainbowBarStyle", 0);
  std::map<int, std::vector<Prim>> text = glyphs(bar());
  const S_FONT* atom = &g->labelFonts[GF_ATOM_FONT];
  EXPECT_NEAR(minX(text[0]), -0.5 - 2.0 * textWidth("-1", atom, nullptr) / 320, 1e-3);
  EXPECT_NEAR(minX(text[127]), -0.5 - 2.0 * textWidth("100", atom, nullptr) / 320, 1e-3);

  setPreference("GRAPHICS.rainbowBarStyle", 2);
  std::vector<Prim> all = bar();
  EXPECT_TRUE(glyphs(all).empty());
  EXPECT_FALSE(steps(all).empty());

  setPreference("GRAPHICS.rainbowBarStyle", 3);
  compileBar();
  EXPECT_FALSE(glIsList(LIST_COLOR_BAR));
}

// The frame calls the list while the bar is shown; deleting the bar's
// entry switches it off.
TEST_F(ColorBarTest, FrameShowsTheBarWhileOn) {
  auto barDrawn = [this] {
    std::vector<Prim> all = dsfeedback::replay([] { vkRender(GF_FULL_RENDER, 0); });
    for (const Prim& p : all)
      if (p.kind == GL_POLYGON_TOKEN && std::fabs(p.v[0].rgba[1] - 0.25f) < 1e-3 &&
          std::fabs(p.v[0].rgba[0] + p.v[0].rgba[2] - 1) < 1e-3)
        return true;
    return false;
  };
  bar();
  g->barOn = 1;
  EXPECT_TRUE(barDrawn());
  EXPECT_TRUE(stla_delete(GF_BAR_STRING));
  EXPECT_EQ(g->barOn, 0);
  EXPECT_FALSE(barDrawn());
}

// The anchor moves so that the widest label fits: right of x = t - 0.98
// for style left, left of 0.95 - t for style right, t = 2 m / W.
TEST_F(ColorBarTest, AutopositionKeepsLabelsInside) {
  labels("short/a much longer label");
  const double t = 2.0 * textWidth("a much longer label", &g->labelFonts[GF_ATOM_FONT], nullptr) / 320;
  ASSERT_GT(t, 0.1);
  struct Case {
    int style;
    float x;
    double expected;
  } cases[] = {
      {0, -1.0f, t - 0.98}, {0, 0.5f, 0.5}, {1, 0.99f, 0.95 - t}, {1, -0.5f, -0.5}, {2, -1.0f, -1.0},
  };
  for (const Case& c : cases) {
    setPreference("GRAPHICS.rainbowBarStyle", c.style);
    g->colorBarPos[0] = c.x;
    autopositionRainbowBar();
    EXPECT_NEAR(g->colorBarPos[0], c.expected, 1e-5) << c.style << " " << c.x;
  }
  // Without labels the anchor stays.
  labels("");
  setPreference("GRAPHICS.rainbowBarStyle", 0);
  g->colorBarPos[0] = -1.0f;
  autopositionRainbowBar();
  EXPECT_FLOAT_EQ(g->colorBarPos[0], -1.0f);
}

}  // namespace colorbar_gui_test
