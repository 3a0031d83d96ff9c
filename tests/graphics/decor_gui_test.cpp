// The decorations in a real GL context: the Angstrom ruler's axes and
// ticks in both styles, the value and occupancy circles the frame draws
// around atoms, their labels, the zigzag point count, and the arrows of
// list 77 and the graphics box read back in feedback.
#include <gtest/gtest.h>

#include "tests/graphics/dsfeedback.h"
#include "tests/graphics/glviewer.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/io/rdpdb.h"
#include "engine/objects/objtree.h"
#include "engine/util/inbuffer.h"
#include "graphics/ballstick.h"
#include "graphics/decor.h"
#include "graphics/dsdraw_services.h"
#include "engine/shell/vkvars.h"
#include "graphics/redraw.h"

namespace decor_gui_test {

using glviewer::Rgb;
using glviewer::ViewerTest;

void choose(const char* name, int value) {
  auto* p = glviewer::setting<S_VAPREF>(name, WD_PREFERENCE);
  ASSERT_NE(p, nullptr) << name;
  p->current = value;
}

bool background(const Rgb& p) { return p.r == 51 && p.g == 102 && p.b == 153; }
bool white(const Rgb& p) { return p.r == 255 && p.g == 255 && p.b == 255; }

// No lighting or fog; the projection scales one Angstrom to (sx, sy)
// window units.
void view(double sx, double sy) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScaled(sx, sy, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  vkFog(0);
  setSettingLogical("l_antiAlias", 0);
}

struct Pixel {
  int x, y;
  bool ruler;  // drawn in the foreground (white on the dark sky)
  const char* what;
};

// Ticks every Angstrom: with P[0] = 0.1 one Angstrom is 16 pixels across
// the 320-pixel window. P[5] = 0.5 makes h = 0.05, so the top ticks hang
// 8.4 pixels below y = 0.999 (row 239.9), those at multiples of 5
// 12 pixels. With P[5] = 0.05 (6 pixels per Angstrom up) the vertical
// ticks of the centre axis reach 2.2 pixels left of x = 0 (column 160),
// those at multiples of 5 3.2 and of 10 5.1 pixels.
TEST_F(ViewerTest, RulerTicksEveryAngstromAlongItsAxes) {
  struct Case {
    const char* style;
    int choice;
    double sx, sy;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"sides", 1, 0.1, 0.5,
       {{176, 234, true, "top tick at 1 A"},
        {144, 234, true, "top tick at -1 A"},
        {168, 234, false, "between ticks"},
        {224, 230, false, "short tick at 4 A ends above"},
        {240, 230, true, "tick at 5 A is longer"},
        {176, 5, true, "bottom tick at 1 A"},
        {168, 5, false, "between bottom ticks"},
        {1, 100, true, "left axis"},
        {318, 100, true, "right axis"},
        {100, 1, true, "bottom axis"},
        {160, 120, false, "no axis through the centre"}}},
      {"center", 2, 0.1, 0.05,
       {{160, 90, true, "vertical axis"},
        {100, 120, true, "horizontal axis"},
        {1, 100, false, "no left axis"},
        {318, 100, false, "no right axis"},
        {155, 180, true, "tick at 10 A reaches 5 pixels"},
        {155, 60, true, "tick at -10 A"},
        {155, 126, false, "tick at 1 A is short"},
        {157, 150, true, "tick at 5 A reaches 3 pixels"},
        {155, 150, false, "but not 5"}}},
      {"no ruler", 0, 0.1, 0.5,
       {{176, 234, false, "no tick"}, {1, 100, false, "no axis"}}},
  };
  for (const Case& c : cases) {
    view(c.sx, c.sy);
    choose("GRAPHICS.rulerStyle", c.choice);
    vkRedraw(1);
    for (const Pixel& p : c.pixels) {
      Rgb got = viewer->onScreen(p.x, p.y);
      if (p.ruler)
        EXPECT_TRUE(white(got)) << c.style << ": " << p.what << " at " << p.x << "," << p.y;
      else
        EXPECT_TRUE(background(got)) << c.style << ": " << p.what << " at " << p.x << "," << p.y;
    }
  }
  choose("GRAPHICS.rulerStyle", 0);
}

TEST_F(ViewerTest, RulerTakesTheColourThatStandsOutFromTheBackground) {
  view(0.1, 0.5);
  choose("GRAPHICS.rulerStyle", 1);
  EXPECT_EQ(gfForegroundIndex(), sh->ext->whiteIndex);
  S_KRCD* bg = fukrna(sh->ext->backgroundIndex);
  const S_KRCD saved = *bg;
  bg->r = bg->g = bg->b = 0.9f;
  EXPECT_EQ(gfForegroundIndex(), sh->ext->blackIndex);
  vkRedraw(1);
  const S_KRCD* fg = fukrna(sh->ext->blackIndex);
  Rgb tick = viewer->onScreen(176, 234);
  EXPECT_NEAR(tick.r, 255 * fg->r, 1);
  EXPECT_NEAR(tick.g, 255 * fg->g, 1);
  EXPECT_NEAR(tick.b, 255 * fg->b, 1);
  EXPECT_FALSE(white(tick));
  *bg = saved;
  choose("GRAPHICS.rulerStyle", 0);
}

// One atom at the origin with the occupancy and B-factor given (six
// columns each).
S_OB_* readAtom(const char* occupancy, const char* bfactor) {
  std::string text = "ATOM      1  CA  ALA A   1       0.000   0.000   0.000";
  text += occupancy;
  text += bfactor;
  text += "\n";
  bstropen(text.c_str());
  bftolw();
  testing::internal::CaptureStderr();
  int ok = rd_pdb("", 0, "t", PDB_MEMORY, nullptr);
  testing::internal::GetCapturedStderr();
  return ok ? sh->lastObject : nullptr;
}

// Whether any pixel within 2 of (x, y) is not the background.
bool drawnNear(glviewer::Viewer* v, int x, int y) {
  for (int dx = -2; dx <= 2; dx++)
    for (int dy = -2; dy <= 2; dy++)
      if (!background(v->onScreen(x + dx, y + dy))) return true;
  return false;
}

// The circles lie in the flat frame of the atom at the window centre, one
// Angstrom being 160 pixels across and 120 up (identity matrices).
TEST_F(ViewerTest, ValueAndOccupancyCirclesAroundShownAtoms) {
  struct Case {
    const char* what;
    const char* occupancy;
    const char* bfactor;
    int occupancyDisplay, valueCircles;
    uint32_t display;
    double radius;  // 0: nothing on the circle
  } cases[] = {
      // 0.5 atan(100 / 100) = 0.3927.
      {"B 100 value circle", "  1.00", "100.00", 0, 2, 1, 0.3927},
      {"B 0.5 is too small", "  1.00", "  0.50", 0, 2, 1, 0},
      {"occupancy value circle", "  0.50", " 10.00", 0, 3, 1, 0.5 * std::atan(0.5)},
      {"not wire or ball", "  1.00", "100.00", 0, 2, 2, 0},
      {"partial atom occupancy circle", "  0.50", " 10.00", 1, 0, 1, -1},
      {"full atom no occupancy circle", "  1.00", " 10.00", 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    view(1, 1);
    S_OB_* ob = readAtom(c.occupancy, c.bfactor);
    ASSERT_NE(ob, nullptr) << c.what;
    ob->dsw[0] = c.display;
    S_AT_* a = obFirstAtom(ob);
    a->dsw[0] = c.display;
    choose("GRAPHICS.occupancyDisplay", c.occupancyDisplay);
    choose("GRAPHICS.atomValueCircles", c.valueCircles);
    double R = c.radius < 0 ? atomActualStickRadius(a) * settingReal("GRAPHICS.occupancyRadiusRatio", 1.5) *
                                  settingReal("GRAPHICS.ballStickRatio", 1.8)
                            : c.radius;
    vkRedraw(1);
    const double probe = R > 0 ? R : 0.3927;
    // The circle's first point (angle 0) and its second, 20 points per
    // Angstrom of circumference.
    const double t = 2 * M_PI / gfCirclePoints(probe);
    EXPECT_EQ(drawnNear(viewer, static_cast<int>(160 + probe * 160), 120), R > 0) << c.what;
    EXPECT_EQ(drawnNear(viewer, static_cast<int>(160 + probe * std::cos(t) * 160),
                        static_cast<int>(120 + probe * std::sin(t) * 120)),
              R > 0)
        << c.what;
    // Inside the circle, off the label, stays clear.
    EXPECT_TRUE(background(viewer->onScreen(160 - static_cast<int>(probe * 80), 120))) << c.what;
    ob->dsw[0] = 0;
    a->dsw[0] = 0;
    a->selMask &= ~1u;
  }
  choose("GRAPHICS.occupancyDisplay", 0);
  choose("GRAPHICS.atomValueCircles", 0);
}

TEST_F(ViewerTest, ValueCircleRadiusGrowsOnBallsAndShrinksForNegativeValues) {
  S_OB_* ob = readAtom("  1.00", "100.00");
  ASSERT_NE(ob, nullptr);
  S_AT_* a = obFirstAtom(ob);
  const double ball = atomActualStickRadius(a) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  struct Case {
    uint32_t display;
    float field;
    int style;
    double radius;
  } cases[] = {
      {1, 0, 2, 0.5 * std::atan(1.0)},
      {8, 0, 2, 0.5 * std::atan(1.0) + ball},
      {8, -0.5f, 1, 0.5 * std::atan(-0.5) + ball},
      {1, 0.005f, 1, 0},
      {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    a->dsw[0] = c.display;
    a->uVal = c.field;
    EXPECT_NEAR(gfValueCircleRadius(a, c.style), c.radius, 1e-6) << c.display << " " << c.field << " " << c.style;
  }
}

TEST(DecorLabels, FinalZeroIsDropped) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"%.1f", 2.0, "2."}, {"%.2f", 0.5, "0.5"}, {"%.1f", 0.25, "0.2"},
      {"%.1f", -1.04, "-1."}, {"%.2f", 0.75, "0.75"}, {"%.1f", 10.0, "10."},
  };
  for (const Case& c : cases) EXPECT_EQ(gfValueLabel(c.format, c.value), c.text) << c.value;
}

TEST(DecorCircles, ZigzagCirclesHaveAnEvenNumberOfCorners) {
  // Plain circles: floor(2 pi R 20) + 1 points.
  struct Case {
    double R;
    int plain, zigzag;
  } cases[] = {
      {0.5, 63, 32}, {0.3, 38, 20}, {0.0, 1, 2}, {1.0, 126, 64}, {0.25, 32, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gfCirclePoints(c.R), c.plain) << c.R;
    EXPECT_EQ(gfZigzagPoints(c.R), c.zigzag) << c.R;
  }
}

// ---- arrows, read back in feedback (model units, 10 per window half)

class ArrowTest : public glfixture::GlTest {};

double distanceToAxis(const double* p, const double* q, const dsfeedback::Vertex& v) {
  double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]}, w[3] = {v.x - p[0], v.y - p[1], v.z - p[2]};
  const double L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double t = (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / L;
  return std::sqrt(std::max(0.0, w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - t * t));
}

TEST_F(ArrowTest, HeadSizeMinusOneOnTenAngstromsIsOneAndAHalfLongAndWide) {
  struct Case {
    double p[3], q[3];
  } cases[] = {
      {{-5, 0, 0}, {5, 0, 0}},
      {{0, -5, 0}, {0, 5, 0}},
      {{0, 0, -5}, {0, 0, 5}},
      {{-3, -4, 0}, {3, 4, 0}},
  };
  for (const Case& c : cases) {
    double base[3][3];
    gfArrowHead(c.p, c.q, -1, base);
    for (auto& b : base) {
      const double along = std::sqrt((c.q[0] - b[0]) * (c.q[0] - b[0]) + (c.q[1] - b[1]) * (c.q[1] - b[1]) +
                                     (c.q[2] - b[2]) * (c.q[2] - b[2]));
      dsfeedback::Vertex v{b[0], b[1], b[2], {}};
      const double r = distanceToAxis(c.p, c.q, v);
      EXPECT_NEAR(r, 1.5, 1e-9) << c.q[0] << c.q[1] << c.q[2];
      EXPECT_NEAR(std::sqrt(along * along - r * r), 1.5, 1e-9) << c.q[0] << c.q[1] << c.q[2];
    }
    // Three points at 120 degrees: their centre lies on the axis.
    dsfeedback::Vertex centre{(base[0][0] + base[1][0] + base[2][0]) / 3, (base[0][1] + base[1][1] + base[2][1]) / 3,
                              (base[0][2] + base[1][2] + base[2][2]) / 3, {}};
    EXPECT_NEAR(distanceToAxis(c.p, c.q, centre), 0, 1e-6);
  }
  // A positive size puts the base at that fraction, the radius 0.12 L (1 - s).
  const double p[3] = {0, 0, 0}, q[3] = {0, 0, 8};
  double base[3][3];
  gfArrowHead(p, q, 0.75, base);
  EXPECT_NEAR(base[0][2], 6, 1e-9);
  EXPECT_NEAR(std::hypot(base[0][0], base[0][1]), 0.12 * 8 * 0.25, 1e-9);
  // A short arrow with a negative size has its base halfway.
  const double r[3] = {0, 2, 0};
  gfArrowHead(p, r, -1, base);
  EXPECT_NEAR(base[0][1], 1, 1e-9);
}

TEST_F(ArrowTest, ArrowListOpensDrawsClosesAndGoes) {
  const double p[3] = {-5, 0, 0}, q[3] = {5, 0, 0};
  gf_3darrow("i", -1, nullptr, nullptr, 0);
  gf_3darrow("d", -1, p, q, -1);
  gf_3darrow("c", -1, nullptr, nullptr, 0);
  ASSERT_TRUE(glIsList(77));
  std::vector<dsfeedback::Prim> lines = dsfeedback::only(dsfeedback::replayList(77), GL_LINE_TOKEN);
  // Shaft, tip to each base point, the three base edges.
  int shaft = 0, toTip = 0, base = 0;
  for (const auto& l : lines) {
    const auto &a = l.v[0], &b = l.v[1];
    auto at = [](const dsfeedback::Vertex& v, double x) { return std::fabs(v.x - x) < 1e-3; };
    if ((at(a, -5) && at(b, 5)) || (at(a, 5) && at(b, -5))) shaft++;
    else if ((at(a, 5) && at(b, 3.5)) || (at(a, 3.5) && at(b, 5))) toTip++;
    else if (at(a, 3.5) && at(b, 3.5)) base++;
  }
  EXPECT_EQ(shaft, 1);
  EXPECT_EQ(toTip, 3);
  EXPECT_EQ(base, 3);
  EXPECT_EQ(shaft + toTip + base, static_cast<int>(lines.size()));
  // The hollow form adds the prism of the shaft: 3 edges along it and the
  // start triangle.
  gf_3darrow("i", -1, nullptr, nullptr, 0);
  gf_3darrow("H", -1, p, q, -1);
  gf_3darrow("c", -1, nullptr, nullptr, 0);
  lines = dsfeedback::only(dsfeedback::replayList(77), GL_LINE_TOKEN);
  int along = 0;
  for (const auto& l : lines)
    if (std::fabs(l.v[0].x + 5) < 1e-3 && std::fabs(l.v[1].x - 3.5) < 1e-3) along++;
  EXPECT_EQ(along, 3);
  gf_3darrow("k", -1, nullptr, nullptr, 0);
  EXPECT_FALSE(glIsList(77));
}

}  // namespace decor_gui_test

namespace decor_gui_test {

class GboxTest : public glfixture::GlTest {
protected:
  // A graphics object of the given points; the test keeps the floats.
  S_VAGROB* grob(const char* name, std::vector<float>& points, bool boxed) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1) << name;
    S_VAGROB* g = &sh->vagrob[index];
    g->points = points.data();
    g->npoints = static_cast<int>(points.size() / 3);
    if (boxed) g->display[0] |= 0x2000;
    made.push_back(g);
    return g;
  }
  void TearDown() override {
    for (S_VAGROB* g : made) g->points = nullptr, g->npoints = 0;
    GlTest::TearDown();
  }
  std::vector<S_VAGROB*> made;
};

TEST_F(GboxTest, BoxSurroundsTheBoxedObjectsOnly) {
  std::vector<float> a = {1, 2, 3, -1, 5, 0.5f}, b = {-9, -9, -9, 9, 9, 9};
  grob("a", a, true);
  grob("b", b, false);
  rebuildGrobBox();
  const double* box = sh->ext->gbox;
  const double want[6] = {-1, 2, 0.5, 1, 5, 3};
  for (int k = 0; k < 6; k++) EXPECT_DOUBLE_EQ(box[k], want[k]) << k;
  EXPECT_TRUE(sh->ext->boxOn);
  // With no boxed object the box is empty and draws nothing.
  made[0]->display[0] &= ~0x2000u;
  rebuildGrobBox();
  EXPECT_GT(box[0], box[3]);
  EXPECT_TRUE(dsfeedback::replay([] { renderGbox(); }).empty());
}

// Twelve edges and three axis segments of 2.1 A through the centre.
TEST_F(GboxTest, TwelveEdgesAndThreeAxisSegments) {
  double* box = sh->ext->gbox;
  const double corners[6] = {-2, -1, -3, 4, 3, 1};
  for (int k = 0; k < 6; k++) box[k] = corners[k];
  sh->ext->gboxLabel = 0;
  std::vector<dsfeedback::Prim> lines = dsfeedback::only(dsfeedback::replay([] { renderGbox(); }), GL_LINE_TOKEN);
  ASSERT_EQ(lines.size(), 15u);
  const double centre[3] = {1, 1, -1}, size[3] = {6, 4, 4};
  int edges[3] = {0, 0, 0}, axes[3] = {0, 0, 0};
  for (const auto& l : lines) {
    const double d[3] = {l.v[1].x - l.v[0].x, l.v[1].y - l.v[0].y, l.v[1].z - l.v[0].z};
    for (int k = 0; k < 3; k++) {
      const int o1 = (k + 1) % 3, o2 = (k + 2) % 3;
      if (std::fabs(d[o1]) > 1e-3 || std::fabs(d[o2]) > 1e-3) continue;
      const double at[3] = {l.v[0].x, l.v[0].y, l.v[0].z};
      if (std::fabs(std::fabs(d[k]) - size[k]) < 1e-3) edges[k]++;
      if (std::fabs(std::fabs(d[k]) - 2.1) < 1e-3 && std::fabs(at[o1] - centre[o1]) < 1e-3 &&
          std::fabs(at[o2] - centre[o2]) < 1e-3 && std::fabs(at[k] + d[k] / 2 - centre[k]) < 1e-3)
        axes[k]++;
    }
  }
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(edges[k], 4) << k;
    EXPECT_EQ(axes[k], 1) << k;
  }
  for (int k = 0; k < 3; k++) box[k] = FLT_MAX, box[3 + k] = -FLT_MAX;
}

}  // namespace decor_gui_test
