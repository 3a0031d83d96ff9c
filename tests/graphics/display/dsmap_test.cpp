// Graphics objects coloured by a map through the colour command (vertex
// colours from the trilinear map value, strictly inside the grid, in the
// bands of the colour numbers or the defaults, with a blend colour), the
// range messages, and the refusals of showing and hiding maps.
#include "graphics/display/dsmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/engine/testscript.h"
#include "tests/graphics/display/mapgrid.h"

namespace dsmap_test {

using mapgrid::gridMap;

class DsMapTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    rd_krcd(0);
    testshell::drain(err);
  }
  // The graphics object name with points (x, y, z, ...), grey vertex
  // colours unless bare.
  S_VAGROB* grob(const char* name, const std::vector<float>& points, bool bare = false) {
    S_VAGROB* g = &sh->vagrob[variable(name, WD_GROB)];
    std::vector<float> grey(points.size(), 0.5f);
    grobfixture::fill(g, points, {}, {}, bare ? std::vector<float>() : grey);
    return g;
  }
  static std::vector<float> rgb(int index) { return {kr[index].r, kr[index].g, kr[index].b}; }
  static std::vector<float> vertex(const S_VAGROB* g, int i) {
    return g->kr ? std::vector<float>(g->kr + 3 * i, g->kr + 3 * i + 3) : std::vector<float>();
  }
};

const std::vector<float> kGrey = {0.5f, 0.5f, 0.5f};

// The value v = c + 3r + 9s of a 3 x 3 x 3 grid starting at column 2,
// one colour number per unit of value: at a grid point the vertex takes
// the point's band, between grid points the trilinear value's; vertices on
// the grid's faces or outside keep their colour.
TEST_F(DsMapTest, VertexColoursFromInterpolatedValues) {
  run("color g_t map\n");
  EXPECT_NE(reported.find("[1144] insufficient arguments"), std::string::npos) << reported;
  S_VAGROB* g = grob("g_t", {3, 1, 1, 3.4f, 1.3f, 1.2f, 3.2f, 1.3f, 1.4f, 2.5f, 0.5f, 0.25f, 2, 0, 0, 4, 1, 1, 7, 7, 7});
  run("color g_t map\n");
  EXPECT_NE(reported.find("[1176] no map"), std::string::npos) << reported;
  gridMap("m_lin", 3, 3, 3, [](int c, int r, int s) { return static_cast<float>(c + 3 * r + 9 * s); }, 2);
  std::string numbers = "{";
  for (int k = 1; k <= 27; k++) numbers += " " + std::to_string(k);
  numbers += "}";
  run(("color g_t map m_lin " + numbers + " {0. 26.}\n").c_str());
  EXPECT_EQ(reported, "");
  // 27 numbers: number k is rainbow entry (k - 1) * (127 div 26).
  const struct {
    int vertex;
    int band;  // -1: unchanged
  } cases[] = {{0, 13}, {1, 16}, {2, 18}, {3, 4}, {4, -1}, {5, -1}, {6, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(vertex(g, c.vertex), c.band < 0 ? kGrey : rgb(nkr + 4 * c.band)) << c.vertex;
}

// Without colour numbers only the bands above 3 and 4 rms take colour
// (rainbow entries 28 and 127); a blend colour mixes by the rainbow
// position; a name that is no colour fails without a message; vertex
// colours are made from the shown colour when missing.
TEST_F(DsMapTest, DefaultBandsBlendAndNewVertexColours) {
  gridMap("m_peak", 3, 3, 3, [](int c, int r, int s) { return c == 1 && r == 1 && s == 1 ? 100.0f : 0.0f; });
  S_VAGROB* g = grob("g_p", {1, 1, 1, 1.25f, 1, 1, 0.5f, 1, 1});
  setLogical("l_info", 1);
  run("color g_p map m_peak\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, " Info> default: color {0 0 0 0 0,0 0 0 3 10} (blue 3..4 Sigma, red >4 Sigma)\n");
  setLogical("l_info", 0);
  EXPECT_EQ(vertex(g, 0), rgb(nkr + 127));
  EXPECT_EQ(vertex(g, 1), rgb(nkr + 28));
  EXPECT_EQ(vertex(g, 2), kGrey);

  S_VAGROB* b = grob("g_b", {1, 1, 1, 1.25f, 1, 1});
  run("color g_b map m_peak nosuchcolour\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(vertex(b, 0), kGrey);
  run("color g_b map m_peak red\n");
  const int red = vkfnkr("red");
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(b->kr[i], static_cast<float>(0.5 * 0 / 127.0 + rgb(red)[i] * 127 / 127.0));
    EXPECT_FLOAT_EQ(b->kr[3 + i], static_cast<float>(0.5 * 99 / 127.0 + rgb(red)[i] * 28 / 127.0));
  }

  S_VAGROB* bare = grob("g_n", {1, 1, 1, 0, 0, 0}, true);
  bare->krsolid = static_cast<unsigned char>(vkfnkr("green"));
  bare->display[0] = GROB_SOLID;
  run("color g_n map m_peak\n");
  EXPECT_EQ(vertex(bare, 0), rgb(nkr + 127));
  EXPECT_EQ(vertex(bare, 1), rgb(vkfnkr("green")));
}

// Ranges other than two values min < max are disregarded with their
// message, and the bands stay one rms wide around the mean.
TEST_F(DsMapTest, RangeMessagesOfTheMapColouring) {
  gridMap("m_peak", 3, 3, 3, [](int c, int r, int s) { return c == 1 && r == 1 && s == 1 ? 100.0f : 0.0f; });
  const struct {
    const char* range;
    const char* message;
  } cases[] = {
      {"{1. 2. 3.}", "[1177] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded\n"},
      {"{2. 2.}", "[1178] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded (min>=max)"},
      {"{3. 2.}", "[1178] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded (min>=max)"},
  };
  for (const auto& c : cases) {
    S_VAGROB* g = grob("g_r", {1, 1, 1, 1.25f, 1, 1});
    run((std::string("color g_r map m_peak ") + c.range + "\n").c_str());
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.range << ": " << reported;
    EXPECT_EQ(vertex(g, 0), rgb(nkr + 127)) << c.range;
    EXPECT_EQ(vertex(g, 1), rgb(nkr + 28)) << c.range;
  }
}

// A map whose header promises more values than it holds is no map, even
// when the product of its sizes passes any integer; hiding needs a named
// map.
TEST_F(DsMapTest, RefusalsOfShowingAndHiding) {
  S_VAMP* m = gridMap("m_short", 2, 2, 2, [](int, int, int) { return 1.0f; });
  static_cast<int32_t*>(m->fi)[0] = 1000;
  // Sizes whose product passes any integer.
  S_VAMP* huge = gridMap("m_huge", 2, 2, 2, [](int, int, int) { return 1.0f; });
  for (int w = 0; w < 3; w++) static_cast<int32_t*>(huge->fi)[w] = 2147483647;
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[] { return dsMap(nullptr, nullptr, nullptr, 0); }, "[1171] no map"},
      {[m] { return dsMap(m, nullptr, nullptr, 0); }, "[1171] no map"},
      {[huge] { return dsMap(huge, nullptr, nullptr, 0); }, "[1171] no map"},
      {[] { return unds_map(nullptr); }, "[1174] no map"},
      {[] {
         S_VAMP scratch{};
         std::strcpy(scratch.name, "m_short");
         scratch.list = MAP_FIRST_LIST;
         return unds_map(&scratch);
       },
       "[1175] Can only work with named maps"},
  };
  for (const auto& c : cases) {
    int result = -1;
    const std::string e = testshell::errorsOf([&] { result = c.call(); }) + testshell::drain(err);
    EXPECT_EQ(result, 0) << c.message;
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
  }
  EXPECT_EQ(m->dsw[0], 0u);
  EXPECT_EQ(m->list, 0);
}

}  // namespace dsmap_test
