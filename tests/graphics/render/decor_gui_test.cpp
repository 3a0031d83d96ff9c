// The decorations in a real GL context: the Angstrom ruler's axes and
// ticks in both styles, the value and occupancy circles the frame draws
// around atoms, their labels, the zigzag point count, and the arrows of
// list 77, the graphics box and the ligand energy, chemical-error and
// pharmacophore circles read back in feedback.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glviewer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "engine/functions/objects/mathhelp.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/util/inbuffer.h"
#include "graphics/render/ballstick.h"
#include "graphics/render/decor.h"
#include "graphics/render/dsdraw_services.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/frame.h"
#include "graphics/render/redraw.h"
#include "graphics/display/strings.h"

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

TEST(DecorCircles, PharmacophoreCirclesHaveTenPointsPerAngstrom) {
  struct Case {
    double R;
    int points;
  } cases[] = {{0, 32}, {0.5, 32}, {1.2, 76}, {-1.2, 76}, {1e6, 100000}, {1e30, 100000}, {NAN, 100000}};
  for (const Case& c : cases) EXPECT_EQ(gfPharmCirclePoints(c.R), c.points) << c.R;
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

// ---- ligand energy, chemical-error and pharmacophore circles, drawn
// straight into feedback (the flat frame is the replay's view, so model
// coordinates are those of the circle)

namespace decor_gui_test {

using dsfeedback::Prim;
using dsfeedback::Vertex;

struct Drawn {
  std::vector<Vertex> points;
  std::vector<Prim> lines;
  std::vector<Vertex> glyphs;  // the label's polygon corners
};

Drawn sort(const std::vector<Prim>& all) {
  Drawn d;
  for (const Prim& p : all) {
    if (p.kind == GL_POINT_TOKEN) d.points.push_back(p.v[0]);
    else if (p.kind == GL_LINE_TOKEN) d.lines.push_back(p);
    else d.glyphs.insert(d.glyphs.end(), p.v.begin(), p.v.end());
  }
  return d;
}

double radius(const Vertex& v) { return std::hypot(v.x, v.y); }

// The corners of text printed at (x, y) of the current frame, as the
// decorations print their values.
std::vector<Vertex> label(const char* text, double x, double y) {
  return sort(dsfeedback::replay([&] {
           printString(text, 0, 0, nullptr, 0, 0, static_cast<float>(x), static_cast<float>(y), FLT_MAX);
         })).glyphs;
}

void expectSameGlyphs(const std::vector<Vertex>& got, const std::vector<Vertex>& want, const std::string& what) {
  ASSERT_FALSE(want.empty()) << what;
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); i++)
    EXPECT_TRUE(dsfeedback::near(got[i], want[i].x, want[i].y, want[i].z)) << what << " corner " << i;
}

// Every line of a zigzag circle joins a corner at R + a to one at R - a.
void expectZigzag(const std::vector<Prim>& lines, double R, double a, const std::string& what) {
  ASSERT_EQ(static_cast<int>(lines.size()), gfZigzagPoints(R)) << what;
  for (const Prim& l : lines) {
    const double r0 = radius(l.v[0]), r1 = radius(l.v[1]);
    EXPECT_NEAR(std::max(r0, r1), R + a, 1e-3) << what;
    EXPECT_NEAR(std::min(r0, r1), R - a, 1e-3) << what;
  }
}

class LigandCircleTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    // A carbon, its hydrogen and four more carbons.
    std::string text = glfixture::atomLine(1, "c1", "lig", 1) + glfixture::atomLine(2, "h1", "lig", 1);
    for (int i = 0; i < 5; i++) text += glfixture::atomLine(3 + i, ("c" + std::to_string(i + 2)).c_str(), "lig", 1);
    a = readPdb(text);
    ASSERT_EQ(a.size(), 7u);
    dsfeedback::unbond(a);
    for (S_AT* x : a) x->code = a[0]->code, x->bfac = 20, x->dsw[0] = 1;
    a[1]->code = hydrogenCode();
    ASSERT_NE(a[1]->code, nullptr);
    a[0]->re->ml->flags |= 1;
    r = circleRadius(a[0]);
  }
  static double circleRadius(const S_AT* atom) {
    return atomActualStickRadius(atom) * settingReal("GRAPHICS.occupancyRadiusRatio", 1.5) *
           settingReal("GRAPHICS.ballStickRatio", 1.8);
  }
  void TearDown() override {
    setPreference("LIGAND.energyDisplay", 3);
    GlTest::TearDown();
  }
  static S_ATCD* hydrogenCode() {
    for (int k = 0; k < VK_ATOM_CODES; k++)
      if (std::strcmp(sh->atomCodes[k].name, "h") == 0) return &sh->atomCodes[k];
    return nullptr;
  }
  Drawn draw(const S_AT* atom, unsigned long long flags) {
    return sort(dsfeedback::replay([&] { renderEnergyCircle(atom, flags); }));
  }
  std::vector<S_AT*> a;
  double r = 0;
};

TEST_F(LigandCircleTest, EnergyCircleFollowsTheDisplayStyle) {
  enum Shape { NONE, DOTTED, ZIGZAG };
  struct Case {
    const char* what;
    int style;
    double E;
    Shape shape;
    const char* text;  // null: no label
  } cases[] = {
      {"0.3 circle", 0, 0.3, DOTTED, nullptr},
      {"0.3 circle+label", 1, 0.3, DOTTED, "0.3"},
      {"0.3 label only", 2, 0.3, NONE, "0.3"},
      {"0.3 label+clashes", 3, 0.3, NONE, "0.3"},
      {"2 circle", 0, 2.0, ZIGZAG, nullptr},
      {"2 label only", 2, 2.0, NONE, "2."},
      {"2 label+clashes", 3, 2.0, ZIGZAG, "2."},
      {"0.5 is not above", 0, 0.5, DOTTED, nullptr},
      {"-3 circle", 0, -3.0, DOTTED, nullptr},
  };
  for (const Case& c : cases) {
    setPreference("LIGAND.energyDisplay", c.style);
    a[0]->bfac = static_cast<float>(20 + c.E);
    Drawn d = draw(a[0], 0);
    EXPECT_EQ(d.points.size(), c.shape == DOTTED ? static_cast<size_t>(gfCirclePoints(r)) : 0u) << c.what;
    for (const Vertex& v : d.points) EXPECT_NEAR(radius(v), r, 1e-3) << c.what;
    if (c.shape == ZIGZAG)
      expectZigzag(d.lines, r, std::min(0.08 * c.E, 0.26) * r, c.what);
    else
      EXPECT_TRUE(d.lines.empty()) << c.what;
    if (c.text)
      expectSameGlyphs(d.glyphs, label(c.text, 0.7071 * r / 1.25, 0.7071 * r / 1.25), c.what);
    else
      EXPECT_TRUE(d.glyphs.empty()) << c.what;
    // The colour runs from blue at -10 through green to red at 6.7.
    const S_RAINBOW want = *vkRainbow((c.E + 10) * 0.06);
    const Vertex* any = !d.points.empty() ? &d.points[0] : !d.lines.empty() ? &d.lines[0].v[0] : nullptr;
    if (any) {
      EXPECT_NEAR(any->rgba[0], want.r, 0.01) << c.what;
      EXPECT_NEAR(any->rgba[1], want.g, 0.01) << c.what;
      EXPECT_NEAR(any->rgba[2], want.b, 0.01) << c.what;
    }
  }
}

TEST_F(LigandCircleTest, AmplitudeGrowsWithTheEnergyUpToAQuarterOfTheRadius) {
  setPreference("LIGAND.energyDisplay", 0);
  for (double E : {1.0, 3.0, 3.25, 10.0}) {
    a[0]->bfac = static_cast<float>(20 + E);
    expectZigzag(draw(a[0], 0).lines, r, (E * 0.08 < 0.26 ? E * 0.08 : 0.26) * r, "E " + std::to_string(E));
  }
}

TEST_F(LigandCircleTest, HydrogenEnergyIsFoldedIntoItsHeavyAtom) {
  dsfeedback::bond(a[0], a[1], 1);
  a[0]->bfac = 20.3f;
  a[1]->bfac = 20.4f;
  EXPECT_NEAR(gfLigandEnergy(a[0]), 0.7, 1e-5);
  EXPECT_NEAR(gfLigandEnergy(a[1]), 0.4, 1e-5);
  // 0.3 alone would be a dotted circle; with its hydrogen it is a zigzag.
  setPreference("LIGAND.energyDisplay", 1);
  Drawn d = draw(a[0], 0);
  EXPECT_TRUE(d.points.empty());
  expectZigzag(d.lines, r, 0.08 * 0.7 * r, "heavy atom");
  expectSameGlyphs(d.glyphs, label("0.7", 0.7071 * r / 1.25, 0.7071 * r / 1.25), "heavy atom");
  // The hydrogen itself: its own (thinner) circle without a label, or
  // nothing at all when only labels are shown.
  d = draw(a[1], 0);
  EXPECT_EQ(d.points.size(), static_cast<size_t>(gfCirclePoints(circleRadius(a[1]))));
  EXPECT_TRUE(d.glyphs.empty());
  for (int style : {2, 3}) {
    setPreference("LIGAND.energyDisplay", style);
    d = draw(a[1], 0);
    EXPECT_TRUE(d.points.empty() && d.lines.empty() && d.glyphs.empty()) << style;
  }
}

TEST_F(LigandCircleTest, NothingWithoutTheMoleculesEnergyMark) {
  setPreference("LIGAND.energyDisplay", 1);
  a[0]->bfac = 25;
  a[0]->re->ml->flags &= ~1u;
  EXPECT_TRUE(dsfeedback::replay([&] { renderEnergyCircle(a[0], 0); }).empty());
}

TEST_F(LigandCircleTest, ChemicalErrorOnlyWhereChargeOrValenceIsBroken) {
  S_ATCD* pharm = &sh->atomCodes[GF_PHARM_FIRST_CODE];
  struct Case {
    const char* what;
    int bonds;        // to a[2], a[3], ...
    unsigned order;   // code of the first bond
    int charge12;
    bool virtualLast; // the last neighbour is a pharmacophore point
    double excess;    // < 0: none
  } cases[] = {
      {"four single bonds", 4, 1, 0, false, -1},
      {"five bonds", 5, 1, 0, false, 1},
      {"stored code 0 is single", 5, 0, 0, false, 1},
      {"double bond and three singles", 4, 2, 0, false, 1},
      {"aromatic code counts one", 4, 5, 0, false, -1},
      {"positive carbon", 3, 1, 12, false, 1},
      {"half charge below", 4, 1, -6, false, 0.5},
      {"a point's bond is not counted", 5, 1, 0, true, -1},
  };
  for (const Case& c : cases) {
    dsfeedback::unbond(a);
    for (int i = 0; i < c.bonds; i++) dsfeedback::bond(a[0], a[2 + i], i == 0 ? c.order : 1);
    a[0]->fcharge12 = static_cast<signed char>(c.charge12);
    if (c.virtualLast) a[1 + c.bonds]->code = pharm;
    double d = -1;
    const int broken = gfChemicalError(a[0], &d);
    EXPECT_EQ(broken, c.excess >= 0) << c.what;
    if (broken) {
      EXPECT_NEAR(d, c.excess, 1e-9) << c.what;
    }
    Drawn drawn = sort(dsfeedback::replay([&] { renderEnergyCircle(a[0], 1ULL << 59); }));
    EXPECT_TRUE(drawn.points.empty() && drawn.glyphs.empty()) << c.what;
    if (broken) {
      const double R = r / ((settingReal("GRAPHICS.occupancyRadiusRatio", 1.5) + 1) * 0.5);
      expectZigzag(drawn.lines, R, std::min(0.08 * (d + 0.8), 0.26) * R, c.what);
    } else {
      EXPECT_TRUE(drawn.lines.empty()) << c.what;
    }
    a[1 + c.bonds]->code = a[2]->code;
  }
  a[0]->fcharge12 = 0;
}

// The frame in feedback: one Angstrom is 0.1 of the window half in the
// projection and the modelview is the identity, so the flat per-atom frame
// reads back in Angstrom.
std::vector<Prim> frame() {
  return dsfeedback::replay([] {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(dsfeedback::kScale, dsfeedback::kScale, dsfeedback::kScale);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    vkRender(GF_FULL_RENDER, 0);
  });
}

void setText(const char* name, const char* text) {
  int type = 0;
  auto* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  ASSERT_EQ(type, WD_STRING) << name;
  if (s->vu != sh->emptyText) free(s->vu);
  s->vu = msncpy(text, -1);
}

TEST_F(LigandCircleTest, FrameDrawsLigandCirclesForShownLigandAtoms) {
  S_ML* ml = a[0]->re->ml;
  ml->ob->dsw[0] = 1;
  for (int i = 0; i < 5; i++) dsfeedback::bond(a[0], a[2 + i], 1);  // an error too
  a[0]->bfac = 20.3f;
  setPreference("LIGAND.energyDisplay", 0);
  setText("LIGAND.selection", "a_t.");
  struct Case {
    const char* what;
    bool ligand, energy, errors;
    uint32_t display;
    bool dotted, zigzag;
  } cases[] = {
      {"energy", true, true, false, 1, true, false},
      {"errors", true, false, true, 1, false, true},
      {"both", true, true, true, 8, true, true},
      {"neither state", true, false, false, 1, false, false},
      {"not a ligand", false, true, true, 1, false, false},
      {"not shown", true, true, true, 0, false, false},
  };
  for (const Case& c : cases) {
    setText("LIGAND.selection", c.ligand ? "a_t." : "");
    setLogical("LIGAND.energyDisplayState", c.energy);
    setLogical("LIGAND.chemicalErrorDisplayState", c.errors);
    for (S_AT* x : a) x->dsw[0] = 0;
    a[0]->dsw[0] = c.display;
    r = circleRadius(a[0]);  // ligands' sticks are thicker
    Drawn d = sort(frame());
    size_t onCircle = 0;
    for (const Vertex& v : d.points) onCircle += std::fabs(radius(v) - r) < 1e-3;
    EXPECT_EQ(onCircle, c.dotted ? static_cast<size_t>(gfCirclePoints(r)) : 0u) << c.what;
    EXPECT_EQ(d.lines.empty(), !c.zigzag) << c.what;
  }
  setLogical("LIGAND.energyDisplayState", 0);
  setLogical("LIGAND.chemicalErrorDisplayState", 0);
  setText("LIGAND.selection", "");
}

TEST_F(LigandCircleTest, FrameDrawsThePointRadiusOnBallsOnly) {
  S_AT* p = a[2];
  p->re->ml->ob->dsw[0] = 1;
  p->bfac = 0;
  struct Case {
    bool point;
    uint32_t display;
    bool drawn;
  } cases[] = {{true, 8, true}, {true, 9, true}, {true, 1, false}, {false, 8, false}};
  for (const Case& c : cases) {
    p->code = c.point ? &sh->atomCodes[GF_PHARM_FIRST_CODE] : a[3]->code;
    p->dsw[0] = c.display;
    Drawn d = sort(frame());
    size_t onCircle = 0;
    for (const Vertex& v : d.points) onCircle += std::fabs(radius(v) - 0.5) < 1e-3;
    EXPECT_EQ(onCircle, c.drawn ? 32u : 0u) << c.point << " " << c.display;
  }
  p->code = a[3]->code;
}

TEST_F(LigandCircleTest, PharmacophorePointRadiusCircle) {
  S_AT* p = a[2];
  struct Case {
    int type;
    float radius;
    double R;
    int points;  // 0: nothing drawn
    const char* text;
  } cases[] = {
      {0, 0, 0.5, 32, "0.5"},
      {2, 1.2f, 1.2, 76, "1.2"},   // floor(2 pi 1.2 10) + 1
      {7, 2.0f, 2.0, 126, "2."},
      {4, 1.0f, 0, 0, nullptr},    // positive and negative points: none
      {5, 1.0f, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    p->code = &sh->atomCodes[GF_PHARM_FIRST_CODE + c.type];
    ASSERT_EQ(gfPharmType(p), c.type);
    p->bfac = c.radius;
    Drawn d = sort(dsfeedback::replay([&] { renderPharmAreaCircle(p); }));
    ASSERT_EQ(static_cast<int>(d.points.size()), c.points) << c.type;
    if (!c.points) {
      EXPECT_TRUE(d.lines.empty() && d.glyphs.empty()) << c.type;
      continue;
    }
    for (const Vertex& v : d.points) EXPECT_NEAR(radius(v), c.R, 1e-3) << c.type;
    ASSERT_EQ(d.lines.size(), 1u) << c.type;
    EXPECT_TRUE(dsfeedback::near(d.lines[0].v[0], 0, 0, 0)) << c.type;
    EXPECT_TRUE(dsfeedback::near(d.lines[0].v[1], 0.7071 * c.R, 0.7071 * c.R, 0)) << c.type;
    expectSameGlyphs(d.glyphs, label(c.text, 0.7071 * c.R / 2, 0.7071 * c.R / 2), std::to_string(c.type));
  }
  // A radius that is not a number draws nothing.
  p->code = &sh->atomCodes[GF_PHARM_FIRST_CODE];
  p->bfac = NAN;
  EXPECT_TRUE(dsfeedback::replay([&] { renderPharmAreaCircle(p); }).empty());
  p->code = a[3]->code;
  EXPECT_EQ(gfPharmType(p), -1);
  EXPECT_TRUE(dsfeedback::replay([&] { renderPharmAreaCircle(p); }).empty());
}

}  // namespace decor_gui_test
