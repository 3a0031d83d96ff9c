// Maps on screen through the display, undisplay and colour commands with a
// GL window: a map's list replayed in GL_3D_COLOR feedback (which grid
// points are drawn, in which rainbow entries), the default bands by the
// minimum and the name, the range forms and their messages, list numbers
// with their jitter, the limit of 64 shown maps, hiding, the box, the
// centring box and the frame calling the lists.
#include "graphics/display/dsmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/center.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/frame.h"
#include "tests/graphics/display/mapgrid.h"
#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

namespace dsmap_gui_test {

using dsfeedback::Prim;
using mapgrid::gridMap;

class DsMapGui : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    if (nkr <= 0) rd_krcd(0);
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
    testshell::drain(err);
    testshell::drain(out);
  }
  // Runs text through the command loop; what it reported.
  std::string run(const std::string& text) {
    EXPECT_EQ(oecmbf(msncpy(text.c_str(), -1), 0), 1);
    std::string e = testshell::errorsOf([] { vkEnterLoop(0); });
    printed = testshell::drain(out);
    return e + testshell::drain(err);
  }
  // A map of one row: value i at grid point (i, 0, 0).
  S_VAMP* row(const char* name, const std::vector<float>& v) {
    return gridMap(name, static_cast<int>(v.size()), 1, 1, [&v](int c, int, int) { return v[c]; });
  }
  // Rainbow offset (palette index - nkr) of each grid point of a row map
  // as its list draws it, -1 where no point is drawn.
  std::vector<int> drawnRow(const S_VAMP* m, size_t n) {
    std::vector<int> offsets(n, -1);
    for (const Prim& p : dsfeedback::only(replayList(m->list), GL_POINT_TOKEN)) {
      const dsfeedback::Vertex& v = p.v[0];
      const long c = std::lround(v.x);
      EXPECT_TRUE(c >= 0 && c < static_cast<long>(n) && std::fabs(v.y) < 1e-4 && std::fabs(v.z) < 1e-4)
          << v.x << " " << v.y << " " << v.z;
      if (c < 0 || c >= static_cast<long>(n)) continue;
      EXPECT_EQ(offsets[static_cast<size_t>(c)], -1) << "grid point " << c << " drawn twice";
      offsets[static_cast<size_t>(c)] = rainbowOffset(v.rgba);
    }
    return offsets;
  }
  // The rainbow entry of a colour, -2 when it is none.
  static int rainbowOffset(const float* rgba) {
    for (int i = 0; i <= 127; i++) {
      const S_KRCD& k = kr[nkr + i];
      if (k.r == rgba[0] && k.g == rgba[1] && k.b == rgba[2]) return i;
    }
    return -2;
  }
  // Replays in the fixture's window size (a redraw sets the viewport to
  // the window's). The first points fed back after a drawn frame come
  // back shifted in y under the software driver: one point is fed back
  // first.
  template <class Draw>
  static std::vector<Prim> replay(Draw draw) {
    glViewport(0, 0, glfixture::kWidth, glfixture::kHeight);
    dsfeedback::replay([] {
      glBegin(GL_POINTS);
      glVertex3d(0, 0, 0);
      glEnd();
    });
    return dsfeedback::replay(draw);
  }
  static std::vector<Prim> replayList(int list) {
    return replay([list] {
      if (glIsList(static_cast<unsigned>(list))) glCallList(static_cast<unsigned>(list));
    });
  }
  std::string printed;
};

const char kRangeOrder[] = "[1173] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded (min>=max)";
const char kRangeLength[] = "[1172] Syntax: display map I_colors R_2_abs_min_max ; R_ disregarded";

// Without colour numbers: ten bands, the two middle ones empty; reversed
// for "_ge", "_el" and "_gb" maps; -5..5 for "_ge" and "_el", -1..1 for
// "_gb", else -w..w; a map whose minimum is 0 shows its top three bands.
TEST_F(DsMapGui, DefaultBandsByMinimumAndName) {
  const std::vector<float> spread = {-4.5f, -3.5f, -0.5f, 0.5f, 1.5f, 4.5f};
  const struct {
    const char* name;
    std::vector<float> values;
    std::vector<int> offsets;
  } cases[] = {
      {"m_plain", spread, {0, 18, -1, -1, 72, 127}},
      {"m_a_ge", spread, {127, 108, -1, -1, 54, 0}},
      {"m_a_el", spread, {127, 108, -1, -1, 54, 0}},
      {"m_a_gb", {-3, -0.3f, 0.1f, 0.3f, 3}, {127, 72, -1, 54, 0}},
      {"m_plain2", {-3, -0.3f, 0.1f, 0.3f, 3}, {0, -1, -1, -1, 127}},
      {"m_zero", {0, 3, 4, 6, 8, 9}, {-1, -1, 0, 63, 127, 127}},
  };
  for (const auto& c : cases) {
    S_VAMP* m = row(c.name, c.values);
    EXPECT_EQ(run(std::string("display ") + c.name + "\n"), "") << c.name;
    ASSERT_GE(m->list, MAP_FIRST_LIST) << c.name;
    EXPECT_EQ(drawnRow(m, c.values.size()), c.offsets) << c.name;
    EXPECT_NE(m->dsw[0] & 0x800, 0u);
    EXPECT_NE(m->dsw[sh->ext->gfPlane] & 0x800, 0u);
    run(std::string("undisplay ") + c.name + "\n");
  }
  setLogical("l_info", 1);
  row("m_told", spread);
  run("display m_told\n");
  EXPECT_EQ(printed, " Info> default colors { 1 2 3 4 0 0 5 6 7 8 } [0 is transparent]\n");
}

// A range of two values sets the bands (min = max: -5..5); a reversed
// range or one of another length is disregarded with its message and the
// defaults apply; colour numbers spread over the rainbow by the largest;
// auto keeps the bands one rms wide around the mean. The colour command
// shows a map the same way.
TEST_F(DsMapGui, RangesColourNumbersAndTheirMessages) {
  const std::vector<int> defaults = {-1, -1, -1, -1, 0, 0, 63, 63, 127, 127};
  const struct {
    const char* words;
    const char* message;
    std::vector<int> offsets;
  } cases[] = {
      {"{0. 9.}", nullptr, {-1, -1, -1, -1, -1, -1, -1, 0, 63, 127}},
      {"{2. 2.}", nullptr, {-1, -1, -1, 0, 63, 127, 127, 127, 127, 127}},
      {"{1. 0.5}", kRangeOrder, defaults},
      {"R_bad", kRangeOrder, defaults},
      {"{1. 2. 3.}", kRangeLength, defaults},
      {"{1 0 0 0 0 0 0 0 0 2} {0. 9.}", nullptr, {0, -1, -1, -1, -1, -1, -1, -1, -1, 127}},
      {"{1 2 3 4 5 6 7 8 9 10} auto", nullptr, {42, 42, 56, 56, 56, 70, 70, 70, 84, 84}},
      {"{1}", nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  run("R_bad = {1. 0.5}\n");
  S_VAMP* m = row("m_r", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  for (const char* verb : {"display", "color"}) {
    for (const auto& c : cases) {
      const std::string text = std::string(verb) + " m_r " + c.words + "\n";
      const std::string e = run(text);
      if (c.message)
        EXPECT_NE(e.find(c.message), std::string::npos) << text << e;
      else
        EXPECT_EQ(e, "") << text;
      EXPECT_EQ(m->list, MAP_FIRST_LIST) << text;  // shown again in its own list
      EXPECT_EQ(drawnRow(m, 10), c.offsets) << text;
    }
  }
  EXPECT_EQ(run("display m_r {1. 2. 3.}\n").find("(min>=max)"), std::string::npos);
}

// Lists go to the lowest free number; list 13 + k is shifted by 0.025
// along axis k mod 3, down for even k and up for odd k; the 65th shown map
// is refused, and hiding any map frees its number. Hiding a hidden map
// succeeds and changes nothing; a list number outside 13..76 is refused.
TEST_F(DsMapGui, ListNumbersJitterAndTheLimit) {
  auto cube = [](const char* name) { return gridMap(name, 2, 2, 2, [](int, int, int) { return 1.0f; }); };
  const struct {
    const char* name;
    double dx, dy, dz;
  } shifts[] = {{"m_j0", 0, 0, 0}, {"m_j1", 0, 0.025, 0}, {"m_j2", 0, 0, -0.025}, {"m_j3", 0.025, 0, 0}};
  for (const auto& s : shifts) cube(s.name);
  setLogical("l_info", 1);
  EXPECT_EQ(run("display m_j0 m_j1 m_j2 m_j3 {1}\n"), "");
  EXPECT_EQ(printed,
            " Info> adding jitter for map 1 m_j1\n Info> adding jitter for map 2 m_j2\n"
            " Info> adding jitter for map 3 m_j3\n");
  setLogical("l_info", 0);
  for (size_t k = 0; k < 4; k++) {
    const S_VAMP* m = &sh->vamp[0];
    for (int i = 0; i < sh->nMaps; i++)
      if (!strcmp(sh->vamp[i].name, shifts[k].name)) m = &sh->vamp[i];
    EXPECT_EQ(m->list, MAP_FIRST_LIST + static_cast<int>(k));
    auto points = dsfeedback::only(replayList(m->list), GL_POINT_TOKEN);
    ASSERT_EQ(points.size(), 8u) << shifts[k].name;
    EXPECT_TRUE(dsfeedback::near(points[0].v[0], shifts[k].dx, shifts[k].dy, shifts[k].dz, 1e-4))
        << shifts[k].name << " " << points[0].v[0].x << " " << points[0].v[0].y << " " << points[0].v[0].z;
  }
  // 60 more fill the 64 lists.
  std::string names;
  for (int i = 0; i < 60; i++) {
    const std::string name = "m_f" + std::to_string(i);
    cube(name.c_str());
    names += " " + name;
  }
  EXPECT_EQ(run("display" + names + " {1}\n"), "");
  for (int n = MAP_FIRST_LIST; n <= MAP_LAST_LIST; n++) EXPECT_TRUE(glIsList(static_cast<unsigned>(n))) << n;
  S_VAMP* extra = cube("m_extra");
  EXPECT_NE(run("display m_extra {1}\n").find("[3977] displayed map limit reached. Undisplay some"),
            std::string::npos);
  EXPECT_EQ(extra->list, 0);
  EXPECT_EQ(extra->dsw[0] & 0x800, 0u);
  EXPECT_EQ(run("undisplay m_j2\n"), "");
  EXPECT_EQ(run("display m_extra {1}\n"), "");
  EXPECT_EQ(extra->list, MAP_FIRST_LIST + 2);
  // Twice hidden, and every map hidden though some are hidden already.
  EXPECT_EQ(run("undisplay m_extra\nundisplay m_extra\n"), "");
  EXPECT_EQ(extra->list, 0);
  EXPECT_EQ(extra->dsw[0] & 0x800, 0u);
  EXPECT_EQ(run("undisplay map\n"), "");
  for (int n = MAP_FIRST_LIST; n <= MAP_LAST_LIST; n++) EXPECT_FALSE(glIsList(static_cast<unsigned>(n))) << n;
  for (int i = 0; i < sh->nMaps; i++) EXPECT_EQ(sh->vamp[i].dsw[0] & 0x800, 0u) << sh->vamp[i].name;
  extra->list = 99;
  EXPECT_NE(run("undisplay m_extra\n").find(" unknown map list"), std::string::npos);
}

// The box: corners at column 0 or nx (nx - 1 in space group 19), row 0 or
// ny, section 0 or nz, in rainbow entry 64; "m_gh" also gets a red box
// 0.1 + GRID.margin larger; none without GRAPHICS.displayMapBox.
TEST_F(DsMapGui, MapBox) {
  const struct {
    const char* name;
    int group;
    bool box;
    size_t lines;
    double farX;
  } cases[] = {
      {"m_b", 1, true, 12, 3}, {"m_b", 19, true, 12, 2}, {"m_gh", 1, true, 24, 3}, {"m_b", 1, false, 0, 0}};
  for (const auto& c : cases) {
    S_VAMP* m = gridMap(c.name, 3, 2, 2, [](int, int, int) { return 0.0f; });
    mapgrid::setSpaceGroup(m, c.group);
    setLogical("GRAPHICS.displayMapBox", c.box);
    EXPECT_EQ(run(std::string("display ") + c.name + " {1} {0. 1.}\n"), "");
    auto lines = dsfeedback::only(replayList(m->list), GL_LINE_TOKEN);
    ASSERT_EQ(lines.size(), c.lines) << c.name << " " << c.group;
    if (!c.box) continue;
    double hi = -1e9;
    for (size_t i = 0; i < 12; i++)
      for (const auto& v : lines[i].v) {
        hi = std::max(hi, v.x);
        EXPECT_EQ(rainbowOffset(v.rgba), 64);
      }
    EXPECT_NEAR(hi, c.farX, 1e-4) << c.name << " " << c.group;
    if (c.lines == 24) {
      const int red = vkfnkr("red");
      double lo = 1e9;
      for (size_t i = 12; i < 24; i++)
        for (const auto& v : lines[i].v) {
          lo = std::min(lo, v.y);
          EXPECT_FLOAT_EQ(v.rgba[0], kr[red].r);
          EXPECT_FLOAT_EQ(v.rgba[1], kr[red].g);
        }
      EXPECT_NEAR(lo, -0.1, 1e-4);
    }
    run(std::string("undisplay ") + c.name + "\n");
  }
}

// Centring counts a shown map by its first and last grid points; a shown
// map makes the screen not empty; the frame calls the lists of shown maps
// only; display only hides the other maps, display all shows the current
// one.
TEST_F(DsMapGui, CentringBoxFrameAndOnly) {
  S_VAMP* m = gridMap("m_c", 3, 2, 4, [](int, int, int) { return 1.0f; }, 2, -3, 1);
  clgfsz(-1);
  ctMap(m);
  EXPECT_TRUE(gfBoxEmpty());  // not shown
  EXPECT_EQ(run("display m_c {1}\n"), "");
  clgfsz(-1);
  ctMap(m);
  const float* b = sh->ext->bbox;
  EXPECT_EQ((std::vector<float>(b, b + 6)), (std::vector<float>{2, -3, 1, 4, -2, 4}));
  // View-aligned: all eight corners turned by the saved rotation (45
  // degrees about z), not only the first and last grid points.
  const double c = std::sqrt(0.5);
  const double turn[16] = {c, c, 0, 0, -c, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::copy(turn, turn + 16, mtStatic);
  clgfsz(-1);
  ndsgfat = 0;
  ctMapStatic(m);
  EXPECT_EQ(ndsgfat, 8);
  const std::vector<double> turned = {4 * c, -c, 1, 7 * c, 2 * c, 4};
  for (int i = 0; i < 6; i++) EXPECT_NEAR(b[i], turned[static_cast<size_t>(i)], 1e-5) << i;
  auto cloud = [] {
    return dsfeedback::only(replay([] { vkRender(GF_FULL_RENDER, 0); }), GL_POINT_TOKEN).size();
  };
  EXPECT_FALSE(isEmptyScreen());
  EXPECT_EQ(cloud(), 24u);
  run("undisplay m_c\n");
  EXPECT_EQ(cloud(), 0u);
  EXPECT_TRUE(isEmptyScreen());
  S_VAMP* other = gridMap("m_o", 2, 1, 1, [](int, int, int) { return 1.0f; });
  EXPECT_EQ(run("display m_c {1}\ndisplay only m_o {1}\n"), "");
  EXPECT_EQ(m->list, 0);
  EXPECT_EQ(m->dsw[0] & 0x800, 0u);
  EXPECT_EQ(other->list, MAP_FIRST_LIST);
  EXPECT_EQ(cloud(), 2u);
  // display all shows the current map (the one made last) and goes on.
  ASSERT_EQ(sh->currentMap, other);
  EXPECT_EQ(run("undisplay map\ndisplay all\n"), "");
  EXPECT_EQ(other->list, MAP_FIRST_LIST);
  EXPECT_EQ(m->list, 0);
}

}  // namespace dsmap_gui_test
