// Site labels and energy rings in a real GL context, read back in
// feedback: polymer labels placed outside along the direction from the
// shown residues' centre, further per label on one residue, user offsets
// kept, chemical labels at (3, 3, 3), arrows, the box style, sites of a
// hidden polymer switched off; rings around shown torsions in the colour
// of their energy, thicker and narrower above 5.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"
#include "tests/graphics/render/glfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dslists.h"
#include "graphics/render/frame.h"
#include "graphics/render/sitelabels.h"

namespace sitelabels_gui_test {

using dsfeedback::Prim;
using dsfeedback::Vertex;

std::vector<Vertex> corners(const std::vector<Prim>& all, GLenum kind) {
  std::vector<Vertex> v;
  for (const Prim& p : all)
    if (p.kind == kind) v.insert(v.end(), p.v.begin(), p.v.end());
  return v;
}

// Four alanines of one atom each at the corners of a square in z = 0,
// (0, 0), (2, 0), (2, 2), (0, 2): the shown residues' centre is (1, 1, 0).
class SiteLabelTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string text;
    for (int i = 1; i <= 4; i++) text += glfixture::atomLine(i, "ca", "ala", i);
    a = readPdb(text);
    ASSERT_EQ(a.size(), 4u);
    const double xy[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (int i = 0; i < 4; i++) place(a[i], xy[i][0], xy[i][1], 0), a[i]->dsw[0] = DS_WIRE;
    ml = a[0]->re->ml;
    ml->ob->dsw[0] = DS_WIRE | DS_SITE;
    setLogical("GRAPHICS.siteArrow", 0);
    setPreference("SITE.displayStyle", 0);
    textLists();
  }
  // Text faces the window unturned but small, so a label's glyphs lie
  // next to its anchor (a frame makes both lists anew).
  static void textLists() {
    glNewList(6, GL_COMPILE);
    glEndList();
    glNewList(7, GL_COMPILE);
    glScaled(0.01, 0.01, 0.01);
    glEndList();
  }
  void TearDown() override {
    setLogical("GRAPHICS.siteArrow", 1);
    setPreference("SITE.displayStyle", 0);
    GlTest::TearDown();
  }
  // A shown one-range site of residues first..last with an unset offset,
  // at the list's end.
  S_SWFT* site(const char* key, int first, int last) {
    S_SWFT* s = static_cast<S_SWFT*>(calloc(1, sizeof(S_SWFT)));
    std::snprintf(s->key, sizeof s->key, "%s", key);
    s->from = first;
    s->to = last;
    setSitePoints(s, 2);
    s->ftclass = 1;
    s->kind = 'b';
    s->color = static_cast<unsigned char>(vkfnkr("green"));
    s->labelOffset[0] = SITE_OFFSET_ANEW;
    s->dsw[0] = DS_SITE;
    S_SWFT** tail = &ml->sites;
    while (*tail) tail = &(*tail)->next;
    *tail = s;
    return s;
  }
  static std::vector<Prim> sites() {
    glNewList(LIST_SITES, GL_COMPILE);
    gl_renderSites();
    glEndList();
    return dsfeedback::replayList(LIST_SITES);
  }
  // Whether a glyph of the drawn labels starts at (x, y, z).
  static bool labelAt(const std::vector<Prim>& all, double x, double y, double z) {
    for (const Vertex& v : corners(all, GL_POLYGON_TOKEN))
      if (std::fabs(v.x - x) < 0.01 && std::fabs(v.z - z) < 0.01 && std::fabs(v.y - y) < 0.3) return true;
    return false;
  }
  static double length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
  std::vector<S_AT*> a;
  S_ML* ml = nullptr;
};

// Unset offsets point away from the centre: (2k + a)/|d| times d, with k
// the labels on the residue so far and a the arrow's SITE.labelOffset.
TEST_F(SiteLabelTest, PolymerLabelsStandOutsideFurtherPerLabel) {
  struct Case {
    bool arrow;
    double first, second;  // offset lengths of two labels on residue 3
  } cases[] = {{false, 2, 4}, {true, 7, 9}};
  for (const Case& c : cases) {
    setLogical("GRAPHICS.siteArrow", c.arrow);
    S_SWFT* s1 = site("BINDING", 3, 3);
    S_SWFT* s2 = site("METAL", 3, 3);
    const std::vector<Prim> all = sites();
    for (S_SWFT* s : {s1, s2}) {
      EXPECT_FLOAT_EQ(s->labelAnchor[0], 2);
      EXPECT_FLOAT_EQ(s->labelAnchor[1], 2);
      // Along d = (1, 1, 0).
      EXPECT_NEAR(s->labelOffset[0], s->labelOffset[1], 1e-5);
      EXPECT_NEAR(s->labelOffset[2], 0, 1e-6);
      EXPECT_GT(s->labelOffset[0], 0);
    }
    EXPECT_NEAR(length(s1->labelOffset), c.first, 1e-5) << c.arrow;
    EXPECT_NEAR(length(s2->labelOffset), c.second, 1e-5) << c.arrow;
    const double h = c.first / std::sqrt(2.0);
    EXPECT_TRUE(labelAt(all, 2 + h, 2 + h, 0)) << c.arrow;
    // Placed once: the next compilation keeps both offsets.
    const float kept = s2->labelOffset[0];
    sites();
    EXPECT_FLOAT_EQ(s2->labelOffset[0], kept);
    EXPECT_NEAR(length(s1->labelOffset), c.first, 1e-5) << c.arrow;
    ml->sites = nullptr;
    free(s1);
    free(s2);
  }
}

// Residue 0 is the first residue; a residue that is not shown leaves the
// centre, which moves the direction.
TEST_F(SiteLabelTest, CentreOfTheShownResidues) {
  a[1]->dsw[0] = 0;  // (2, 0) hidden: centre (2/3, 4/3)
  S_SWFT* s = site("BINDING", 0, 0);
  sites();
  const double dx = -2.0 / 3, dy = -4.0 / 3, d = std::sqrt(dx * dx + dy * dy);
  EXPECT_NEAR(s->labelOffset[0], 2 * dx / d, 1e-5);
  EXPECT_NEAR(s->labelOffset[1], 2 * dy / d, 1e-5);
  EXPECT_FLOAT_EQ(s->labelAnchor[0], 0);
}

TEST_F(SiteLabelTest, UserOffsetIsNeverChanged) {
  S_SWFT* s = site("BINDING", 2, 2);
  s->labelOffset[0] = 1, s->labelOffset[1] = -0.5f, s->labelOffset[2] = 0.25f;
  const std::vector<Prim> all = sites();
  EXPECT_FLOAT_EQ(s->labelOffset[0], 1);
  EXPECT_FLOAT_EQ(s->labelOffset[1], -0.5f);
  EXPECT_FLOAT_EQ(s->labelOffset[2], 0.25f);
  EXPECT_FLOAT_EQ(s->labelAnchor[0], 2);
  EXPECT_TRUE(labelAt(all, 3, -0.5, 0.25));
  // Its colour is the site's.
  float green[3];
  paletteColor(vkfnkr("green"), green);
  const std::vector<Vertex> glyphs = corners(all, GL_POLYGON_TOKEN);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_NEAR(glyphs[0].rgba[1], green[1], 0.01);
}

// The arrow runs from the label to the tip at anchor + arrow end, and is
// left out when the two offsets are equal or the arrows are off.
TEST_F(SiteLabelTest, ArrowFromTheLabelToItsTip) {
  S_SWFT* s = site("BINDING", 2, 2);
  s->labelOffset[0] = 0, s->labelOffset[1] = -3, s->labelOffset[2] = 0;
  setLogical("GRAPHICS.siteArrow", 1);
  std::vector<Vertex> ends = corners(sites(), GL_LINE_TOKEN);
  auto touches = [&](double x, double y) {
    return std::any_of(ends.begin(), ends.end(), [&](const Vertex& v) { return dsfeedback::near(v, x, y, 0, 1e-3); });
  };
  EXPECT_TRUE(touches(2, -3));  // the label
  EXPECT_TRUE(touches(2, 0));   // the atom: the arrow end is (0, 0, 0)
  s->arrowEnd[1] = -3;
  EXPECT_TRUE(corners(sites(), GL_LINE_TOKEN).empty());
  s->arrowEnd[1] = 0;
  setLogical("GRAPHICS.siteArrow", 0);
  EXPECT_TRUE(corners(sites(), GL_LINE_TOKEN).empty());
}

// The box style labels a one-residue site only; every site's box is kept
// in its record.
TEST_F(SiteLabelTest, BoxStyleLabelsOneResidueSitesOnly) {
  setPreference("SITE.displayStyle", 1);
  S_SWFT* one = site("BINDING", 2, 2);
  S_SWFT* two = site("SITE", 1, 3);
  const std::vector<Prim> all = sites();
  EXPECT_TRUE(one->labelOffset[0] < SITE_OFFSET_UNSET);
  EXPECT_TRUE(two->labelOffset[0] > SITE_OFFSET_UNSET);
  const float box[6] = {0, 0, 0, 2, 2, 0};
  for (int k = 0; k < 6; k++) EXPECT_FLOAT_EQ(two->box[k], box[k]) << k;
  // Only the first site's label: its glyphs lie right of x = 2.
  for (const Vertex& v : corners(all, GL_POLYGON_TOKEN)) EXPECT_GT(v.x, 1.99);
  EXPECT_FALSE(corners(all, GL_POLYGON_TOKEN).empty());
  setPreference("SITE.displayStyle", 0);
  sites();
  EXPECT_TRUE(two->labelOffset[0] < SITE_OFFSET_UNSET);
}

TEST_F(SiteLabelTest, SitesThatDrawNothing) {
  struct Case {
    const char* what;
    int first, last;
    unsigned flags;
    uint32_t shown;
  } cases[] = {
      {"not shown", 2, 2, 1, 0},
      {"no residue flags", 2, 2, 0x10, DS_SITE},
      {"past the chain", 2, 5, 1, DS_SITE},
      {"before the chain", -1, 2, 1, DS_SITE},
  };
  for (const Case& c : cases) {
    S_SWFT* s = site("SITE", c.first, c.last);
    s->ftclass = static_cast<unsigned char>(c.flags);
    s->dsw[0] = c.shown;
    EXPECT_TRUE(sites().empty()) << c.what;
    EXPECT_TRUE(s->labelOffset[0] > SITE_OFFSET_UNSET) << c.what;
    ml->sites = nullptr;
    free(s);
  }
  // The label style "none" draws no site at all.
  site("SITE", 2, 2);
  setPreference("SITE.labelStyle", 0);
  EXPECT_TRUE(sites().empty());
  setPreference("SITE.labelStyle", 1);
  EXPECT_FALSE(sites().empty());
}

// A polymer without a shown residue loses the shown bit of its sites in
// word 0 and in the current plane.
TEST_F(SiteLabelTest, HiddenPolymerSwitchesItsSitesOff) {
  S_SWFT* s = site("BINDING", 2, 2);
  const int plane = sh->ext->gfPlane;
  s->dsw[plane] = DS_SITE | 1;
  for (S_AT* x : a) x->dsw[0] = 0;
  EXPECT_TRUE(sites().empty());
  EXPECT_EQ(s->dsw[0] & DS_SITE, 0u);
  EXPECT_EQ(s->dsw[plane], 1u);
}

// A chemical's unset offset becomes (3, 3, 3) from its named atom, or
// from the first residue's representative atom.
TEST_F(SiteLabelTest, ChemicalLabelsAtThreeThreeThree) {
  std::string text = glfixture::atomLine(11, "c1", "lig", 1) + glfixture::atomLine(12, "o2", "lig", 1);
  std::vector<S_AT*> b = readPdb(text);
  ASSERT_EQ(b.size(), 2u);
  place(b[0], -4, 0, 0);
  place(b[1], -4, -3, 1);
  S_ML* chem = b[0]->re->ml;
  chem->ob->dsw[0] = DS_WIRE;
  ml->ob->dsw[0] = 0;  // the polymer's object is hidden
  S_ML* polymer = ml;
  ml = chem;
  S_SWFT* plain = site("BINDING", 1, 1);
  S_SWFT* named = site("METAL", 1, 1);
  std::snprintf(named->atom, sizeof named->atom, "o2");
  S_SWFT* user = site("SITE", 1, 1);
  user->labelOffset[0] = 0, user->labelOffset[1] = 1, user->labelOffset[2] = 0;
  const std::vector<Prim> all = sites();
  for (S_SWFT* s : {plain, named})
    for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(s->labelOffset[k], 3) << s->key;
  EXPECT_FLOAT_EQ(plain->labelAnchor[1], 0);
  EXPECT_FLOAT_EQ(named->labelAnchor[1], -3);
  EXPECT_FLOAT_EQ(user->labelOffset[1], 1);
  EXPECT_TRUE(labelAt(all, -1, 3, 3));
  EXPECT_TRUE(labelAt(all, -1, 0, 4));
  EXPECT_TRUE(labelAt(all, -4, 1, 0));
  ml = polymer;
}

// display site shows the sites and the site list holds their labels.
TEST_F(SiteLabelTest, DisplaySiteDrawsTheLabels) {
  S_SWFT* s = site("BINDING", 3, 3);
  s->dsw[0] = 0;
  EXPECT_EQ(oecmbf(msncpy("display site\n", -1), 0), 1);
  const std::string e = testshell::errorsOf([] { vkEnterLoop(0); }) + testshell::drain(err);
  EXPECT_EQ(e.find("Error>"), std::string::npos) << e;
  EXPECT_NE(s->dsw[0] & DS_SITE, 0u);
  textLists();
  const std::vector<Prim> all = dsfeedback::replayList(LIST_SITES);
  EXPECT_TRUE(labelAt(all, 2 + std::sqrt(2.0), 2 + std::sqrt(2.0), 0)) << corners(all, GL_POLYGON_TOKEN).size();
}

// ---- energy rings

// Atoms a0 (0, 0, 0), a1 (1.5, 0, 0), a2 (2, 1.4, 0) of an object with
// internal coordinates: a2's torsion turns about a1-a0, so its ring is
// centred at (0.75, 0, 0) around the x axis.
class EnergyRingTest : public glfixture::GlTest {
public:  // the cases' changes reach the members

  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string text;
    const char* names[3] = {"c1", "c2", "c3"};
    for (int i = 0; i < 3; i++) text += glfixture::atomLine(i + 1, names[i], "ala", 1);
    a = readPdb(text);
    ASSERT_EQ(a.size(), 3u);
    place(a[0], 0, 0, 0);
    place(a[1], 1.5, 0, 0);
    place(a[2], 2, 1.4, 0);
    ob = a[0]->re->ml->ob;
    savedType = ob->type;
    ob->type = 0;
    vk[0].parent = nullptr;
    vk[1].parent = a[0];
    vk[2].parent = a[1];
    for (int i = 0; i < 3; i++) a[i]->vk = &vk[i];
    vk[2].tKind = 1;
    vk[2].tNum = kType;
    ASSERT_NE(sh->toty, nullptr);
    saved = sh->toty[kType];
    savedCount = sh->ntoty;
    sh->ntoty = std::max(sh->ntoty, kType + 1);
    sh->toty[kType].n = 1;
    sh->toty[kType].angle = 0;
    show(DS_WIRE | DS_BALL);
  }
  void TearDown() override {
    if (sh && sh->toty && !a.empty()) {
      sh->toty[kType] = saved;
      sh->ntoty = savedCount;
      for (S_AT* x : a) x->vk = nullptr;
      ob->type = savedType;
    }
    setPreference("GRAPHICS.varRingColorStyle", 0);
    GlTest::TearDown();
  }
  void show(uint32_t kinds) {
    for (S_AT* x : a) x->dsw[0] = kinds;
    a[2]->dsw[0] |= DS_TORSION_LABEL;
    ob->dsw[0] = kinds | DS_TORSION_LABEL;
  }
  // E = barrier (1 + cos torsion).
  void torsion(double barrier, double angle) {
    sh->toty[kType].a = barrier;
    vk[2].torsion = angle;
  }
  static double fromAxis(const Vertex& v) { return std::sqrt(v.y * v.y + v.z * v.z); }
  static const int kType = 1;
  std::vector<S_AT*> a;
  S_OB* ob = nullptr;
  int savedType = 0;
  S_VK vk[3] = {};
  S_TOTY saved = {};
  int savedCount = 0;
};

TEST_F(EnergyRingTest, RadiusThicknessAndColourFollowTheEnergy) {
  const double least = 0.09 + 0.0625;  // GRAPHICS.stickRadius and the margin
  struct Case {
    const char* what;
    double barrier, angle;
    float rgb[3];
    double radius, thickness;
  } cases[] = {
      {"energy 7", 3.5, 0, {1, 0, 0}, 1 / 4.25 - 0.01, 0.0725},
      {"energy 0", 3.5, M_PI, {0, 1, 0}, 1 / 4.25, 0.0625},
      {"energy 2.5", 3.5, std::acos(-2.0 / 7), {0.8f, 0.8f, 0}, 1 / 4.25, 0.0625},
      {"low barrier", 0.5, M_PI, {0, 1, 0}, 0.5, 0.0625},
      {"narrow ring raised", 20, M_PI, {0, 1, 0}, least, 0.0625},
  };
  for (const Case& c : cases) {
    torsion(c.barrier, c.angle);
    // Wire: a circle of radius r in the ring's colour.
    std::vector<Vertex> circle = corners(dsfeedback::replay([] { dsLabelsEnergy(DS_WIRE); }), GL_LINE_TOKEN);
    ASSERT_FALSE(circle.empty()) << c.what;
    for (const Vertex& v : circle) {
      EXPECT_NEAR(v.x, 0.75, 1e-3) << c.what;
      EXPECT_NEAR(fromAxis(v), c.radius, 1e-3) << c.what;
      for (int k = 0; k < 3; k++) EXPECT_NEAR(v.rgba[k], c.rgb[k], 0.01) << c.what << " " << k;
    }
    // Ball and stick: a torus of tube thickness t about that radius, its
    // material the ring's colour.
    std::vector<Vertex> torus = corners(dsfeedback::replay([] { dsLabelsEnergy(DS_BALL); }), GL_POLYGON_TOKEN);
    ASSERT_FALSE(torus.empty()) << c.what;
    double in = 1e9, out = 0, wide = 0;
    for (const Vertex& v : torus) {
      in = std::min(in, fromAxis(v)), out = std::max(out, fromAxis(v));
      wide = std::max(wide, std::fabs(v.x - 0.75));
    }
    EXPECT_NEAR(in, c.radius - c.thickness, 1e-3) << c.what;
    EXPECT_NEAR(out, c.radius + c.thickness, 1e-3) << c.what;
    EXPECT_NEAR(wide, c.thickness, 1e-3) << c.what;
    float diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    for (int k = 0; k < 3; k++) EXPECT_NEAR(diffuse[k], c.rgb[k], 0.01) << c.what << " " << k;
  }
}

TEST_F(EnergyRingTest, ValueStyleTakesTheLabelColour) {
  torsion(3.5, 0);
  a[2]->varLabelColor = static_cast<unsigned char>(vkfnkr("blue"));
  setPreference("GRAPHICS.varRingColorStyle", 1);
  std::vector<Vertex> circle = corners(dsfeedback::replay([] { dsLabelsEnergy(DS_WIRE); }), GL_LINE_TOKEN);
  ASSERT_FALSE(circle.empty());
  float blue[3];
  paletteColor(vkfnkr("blue"), blue);
  for (int k = 0; k < 3; k++) EXPECT_NEAR(circle[0].rgba[k], blue[k], 0.01) << k;
}

TEST_F(EnergyRingTest, RingsOnlyOnShownRotatableTorsions) {
  torsion(3.5, 0);
  struct Case {
    const char* what;
    int kind;
    void (*change)(EnergyRingTest*);
  } cases[] = {
      {"no torsion label", DS_WIRE, [](EnergyRingTest* t) { t->a[2]->dsw[0] &= ~DS_TORSION_LABEL; }},
      {"not rotatable", DS_WIRE, [](EnergyRingTest* t) { t->vk[2].tKind = 0; }},
      {"bond atom hidden", DS_WIRE, [](EnergyRingTest* t) { t->a[0]->dsw[0] = DS_BALL; }},
      {"object without variable labels", DS_WIRE, [](EnergyRingTest* t) { t->ob->dsw[0] = DS_WIRE | DS_BALL; }},
      {"no internal coordinates", DS_BALL, [](EnergyRingTest* t) { t->ob->type = 1; }},
      {"other kind", DS_STICK, [](EnergyRingTest* t) { t->show(DS_STICK); }},
  };
  for (const Case& c : cases) {
    show(DS_WIRE | DS_BALL);
    vk[2].tKind = 1;
    ob->type = 0;
    const int kind = c.kind;
    EXPECT_FALSE(dsfeedback::replay([kind] { dsLabelsEnergy(kind == DS_STICK ? int(DS_WIRE) : kind); }).empty()) << c.what;
    c.change(this);
    EXPECT_TRUE(dsfeedback::replay([kind] { EXPECT_EQ(dsLabelsEnergy(kind), 1); }).empty()) << c.what;
  }
  ob->type = 0;
}

// The frame draws the rings with the wire and ball-and-stick passes for
// every variable label style but "value only".
TEST_F(EnergyRingTest, FrameDrawsTheRingsUnlessValuesOnly) {
  torsion(3.5, 0);  // red
  auto redLines = [] {
    size_t n = 0;
    for (const Prim& p : dsfeedback::replay([] { vkRender(GF_FULL_RENDER, 0); }))
      if (p.kind == GL_LINE_TOKEN && p.v[0].rgba[0] > 0.99f && p.v[0].rgba[1] < 0.01f) n++;
    return n;
  };
  setPreference("varLabelStyle", 4);  // rings only
  EXPECT_GT(redLines(), 0u);
  setPreference("varLabelStyle", 5);
  EXPECT_EQ(redLines(), 0u);
  setPreference("varLabelStyle", 0);
}

}  // namespace sitelabels_gui_test
