// The extra representation passes replayed in feedback: the coordinate
// axes of display origin, clash lines (bonded and 1-3 pairs left out, only
// pairs with an atom showing clashes), helix pencils along the fitted axis
// and stippled loops, lone-pair markers of an acceptor and a hydrogen, the
// torsion-strain shading of a tree bond, the residue stick-radius override
// and the molecule's chain-break switch.
#include <gtest/gtest.h>

#include "engine/io/write/colorlookup.h"
#include "tests/graphics/render/dsfeedback.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/dsextras.h"
#include "graphics/display/dslists.h"
#include "graphics/render/ballstick.h"
#include "graphics/render/spheres.h"

// Set while the scene is drawn for PostScript output (graphics/render/glsetup.cpp).
extern int vxPostScript;

namespace dsextras_gui_test {

using dsfeedback::near;
using dsfeedback::only;
using dsfeedback::Prim;
using dsfeedback::replayList;
using dsfeedback::Vertex;
using glfixture::atomLine;

// Line segments of an arrow of gf_3darrow: the shaft and six head edges;
// of a hollow one (helix pencils): the start triangle, three prism edges,
// then the head from the base centre, whose first segment (index
// kHollowTip) ends at the tip.
const size_t kArrowLines = 7, kHollowLines = 13, kHollowTip = 6;

struct Pos {
  const char* name;
  int residue;
  double x, y, z;
};

class DsExtrasTest : public glfixture::GlTest {
protected:
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    red = vkfnkr("red"), blue = vkfnkr("blue");
    ASSERT_GT(red, 0);
    ASSERT_GT(blue, 0);
  }
  void TearDown() override {
    for (auto& [atom, v] : ownVk) {
      if (atom->vk == v) atom->vk = nullptr;
      delete v;
    }
    for (auto& [ob, type] : ownType) ob->type = type;
    sh->mksfliob = nullptr;
    if (sh && sh->ext) sh->ext->oriDraw = 0;
    GlTest::TearDown();
  }
  std::string run(const char* text) {
    EXPECT_EQ(oecmbf(msncpy(text, -1), 0), 1);
    std::string e = testshell::errorsOf([] { vkEnterLoop(0); });
    return e + testshell::drain(err);
  }
  // Atoms read from PDB text, unbonded, present and placed.
  std::vector<S_AT*> make(const std::vector<Pos>& pos, const char* residue = "ala") {
    std::string text;
    for (size_t i = 0; i < pos.size(); ++i) text += atomLine(int(i) + 1, pos[i].name, residue, pos[i].residue);
    std::vector<S_AT*> list = readPdb(text);
    EXPECT_EQ(list.size(), pos.size());
    dsfeedback::unbond(list);
    for (size_t i = 0; i < list.size() && i < pos.size(); ++i) place(list[i], pos[i].x, pos[i].y, pos[i].z);
    return list;
  }
  // The object of the atoms as one with internal coordinates (restored at
  // the end).
  void treeObject(S_AT* a) {
    S_OB* ob = a->re->ml->ob;
    ownType.push_back({ob, ob->type});
    ob->type = 0;
  }
  S_VK* vkOf(S_AT* a, S_AT* parent) {
    S_VK* v = new S_VK();
    v->parent = parent;
    a->vk = v;
    ownVk.push_back({a, v});
    return v;
  }
  static void summarise() {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      ob->dsw[0] = 0;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) ob->dsw[0] |= a->dsw[0] | (a->re ? a->re->dsw[0] : 0);
    }
  }
  static bool hasColour(const Vertex& v, float r, float g, float b) {
    return std::fabs(v.rgba[0] - r) < 2e-3 && std::fabs(v.rgba[1] - g) < 2e-3 && std::fabs(v.rgba[2] - b) < 2e-3;
  }
  static bool hasColour(const Vertex& v, int index) { return hasColour(v, kr[index].r, kr[index].g, kr[index].b); }
  // Whether the line joins the two points, in either direction.
  static bool joins(const Prim& l, const S_AT* a, const S_AT* b) {
    return (near(l.v[0], a) && near(l.v[1], b)) || (near(l.v[0], b) && near(l.v[1], a));
  }
  int red = 0, blue = 0;
  std::vector<std::pair<S_AT*, S_VK*>> ownVk;
  std::vector<std::pair<S_OB*, int>> ownType;
};

// The pass-through values of a list replayed in feedback.
std::vector<float> passThrough(unsigned list) {
  dsfeedback::view();
  std::vector<float> buf(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D_COLOR, buf.data());
  glRenderMode(GL_FEEDBACK);
  if (glIsList(list)) glCallList(list);
  const int n = glRenderMode(GL_RENDER);
  std::vector<float> out;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buf[i++]);
    if (token == GL_PASS_THROUGH_TOKEN) out.push_back(buf[i++]);
    else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
             token == GL_COPY_PIXEL_TOKEN) i += 7;
    else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) i += 14;
    else if (token == GL_POLYGON_TOKEN) i += 1 + 7 * static_cast<int>(buf[i]);
    else break;
  }
  return out;
}

// ---- axes

TEST_F(DsExtrasTest, DisplayOriginDrawsTheAxesInTheContrastColour) {
  std::string e = run("display origin\n");
  EXPECT_EQ(e.find("Error>"), std::string::npos) << e;
  ASSERT_EQ(sh->ext->oriDraw, 1);
  const double L = settingReal("axisLength", 0);
  auto axes = [] { return only(replayList(LIST_WIRE), GL_LINE_TOKEN); };
  for (const char* bg : {"black", "white"}) {
    ASSERT_EQ(vkSetBackgroundColor(vkfnkr(bg)), 1);
    compileLists(DS_WIRE, 0);
    // The first feedback pass after the command's frame is replayed once
    // to settle (Mesa places its first line from the frame's state).
    axes();
    std::vector<Prim> lines = axes();
    // Each axis is an arrow: its shaft first, then six head edges.
    ASSERT_EQ(lines.size(), 3u * kArrowLines) << bg;
    for (int k = 0; k < 3; ++k) {
      double from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
      from[k] = -L, to[k] = L;
      const Prim& shaft = lines[kArrowLines * k];
      EXPECT_TRUE(near(shaft.v[0], from[0], from[1], from[2]) && near(shaft.v[1], to[0], to[1], to[2])) << k;
      // White on dark backgrounds, black on light ones.
      const int want = std::string(bg) == "black" ? sh->ext->whiteIndex : sh->ext->blackIndex;
      EXPECT_TRUE(hasColour(shaft.v[0], want)) << bg << " axis " << k;
    }
  }
  run("undisplay origin\n");
  EXPECT_EQ(sh->ext->oriDraw, 0);
  compileLists(DS_WIRE, 0);
  EXPECT_TRUE(axes().empty());
}

// ---- clashes

class ClashTest : public DsExtrasTest {
protected:
  void SetUp() override {
    DsExtrasTest::SetUp();
    if (HasFatalFailure()) return;
    // a0-a1-a2 a bonded chain (a0-a2 a 1-3 pair); a3 bonded to none.
    a = make({{"c", 1, 0, 0, 0}, {"c", 1, 1.5, 0, 0}, {"c", 1, 2.2, 1.3, 0}, {"c", 2, 0, 2.0, 0}});
    ASSERT_EQ(a.size(), 4u);
    dsfeedback::bond(a[0], a[1], 1);
    dsfeedback::bond(a[1], a[2], 1);
    treeObject(a[0]);
    sh->mksfliob = a[0]->re->ml->ob;  // its interaction lists exist
    sh->ext->gfClashCut = 0.82;
    ASSERT_GT(vdwRadius(a[0]), 0);
    // The 1-3 pair is close enough to clash were it not left out.
    ASSERT_LT(std::sqrt(fuatdisq(a[0], a[2])), 0.82 * 2 * vdwRadius(a[0]));
  }
  void show(std::initializer_list<int> which) {
    for (S_AT* x : a) x->dsw[0] = DS_WIRE;
    for (int i : which) a[i]->dsw[0] |= DS_CLASH;
    summarise();
  }
  std::vector<Prim> clashLines() {
    compileLists(DS_CLASH, 0);
    return only(replayList(LIST_CLASHES), GL_LINE_TOKEN);
  }
  std::vector<S_AT*> a;
};

TEST_F(ClashTest, PairsWithAShowingAtomCloserThanTheCut) {
  struct Case {
    std::vector<int> shown;
    std::set<std::pair<int, int>> lines;  // atom pairs, smaller index first
  } cases[] = {
      {{3}, {{0, 3}, {1, 3}, {2, 3}}},           // every partner of a3
      {{0}, {{0, 3}}},                           // a0's only non-bonded, non-1-3 partner
      {{0, 1, 2, 3}, {{0, 3}, {1, 3}, {2, 3}}},  // each pair once
  };
  for (const Case& c : cases) {
    show({});
    for (int i : c.shown) a[i]->dsw[0] |= DS_CLASH;
    summarise();
    std::vector<Prim> lines = clashLines();
    std::set<std::pair<int, int>> got;
    for (const Prim& l : lines)
      for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
          if (joins(l, a[i], a[j])) got.insert({i, j});
    EXPECT_EQ(lines.size(), c.lines.size()) << c.shown.size();
    EXPECT_EQ(got, c.lines) << c.shown.size();
  }
}

TEST_F(ClashTest, LineColourFollowsTheDepthOfTheClash) {
  show({0});
  std::vector<Prim> lines = clashLines();
  ASSERT_EQ(lines.size(), 1u);
  const double T = 0.82 * (vdwRadius(a[0]) + vdwRadius(a[3]));
  const S_RAINBOW* k = vkRainbow(2 * (1 - 2.0 / T));
  EXPECT_TRUE(hasColour(lines[0].v[0], k->r, k->g, k->b));
  // A looser factor: no clash at all, and no list.
  sh->ext->gfClashCut = 0.5;
  EXPECT_TRUE(clashLines().empty());
  EXPECT_FALSE(glIsList(LIST_CLASHES));
}

TEST_F(ClashTest, LabelsFollowTheClashStyleAndPostScriptTokensBracketTheRun) {
  show({3});
  auto glyphs = [] {
    compileLists(DS_CLASH, 0);
    return only(replayList(LIST_CLASHES), GL_POLYGON_TOKEN).size();
  };
  setPreference("GRAPHICS.clashStyle", 0);
  const size_t none = glyphs();
  setPreference("GRAPHICS.clashStyle", 1);  // " 2.0": distances only
  const size_t lengths = glyphs();
  setPreference("GRAPHICS.clashStyle", 2);  // " 2.0 (69 %)": and the strain
  const size_t strain = glyphs();
  setPreference("GRAPHICS.clashStyle", 0);
  EXPECT_EQ(none, 0u);
  EXPECT_GT(lengths, 0u);
  EXPECT_GT(strain, lengths);

  vxPostScript = 1;
  compileLists(DS_CLASH, 0);
  vxPostScript = 0;
  EXPECT_EQ(passThrough(LIST_CLASHES), (std::vector<float>{23, 0x38E7, 24}));
}

TEST_F(ClashTest, NothingWithoutInteractionListsOrShownClashes) {
  show({});
  EXPECT_TRUE(clashLines().empty());
  EXPECT_FALSE(glIsList(LIST_CLASHES));
  show({3});
  sh->mksfliob = nullptr;
  EXPECT_TRUE(clashLines().empty());
  EXPECT_FALSE(glIsList(LIST_CLASHES));
}

TEST_F(ClashTest, DisplayClashTakesItsFactorAndDrawsAtOnce) {
  show({});
  std::string e = run("display clash 0.9 a_\n");
  EXPECT_EQ(e.find("Error>"), std::string::npos) << e;
  EXPECT_DOUBLE_EQ(sh->ext->gfClashCut, 0.9);
  for (S_AT* x : a) EXPECT_TRUE(x->dsw[0] & DS_CLASH);
  EXPECT_EQ(only(replayList(LIST_CLASHES), GL_LINE_TOKEN).size(), 3u);
  run("undisplay clash a_\n");
  EXPECT_FALSE(glIsList(LIST_CLASHES));
}

// ---- pencils

class PencilTest : public DsExtrasTest {
protected:
  // Twelve residues with "ca" on an ideal helix about z (2.3 Angstrom,
  // 100 degrees and 1.5 Angstrom per residue) and "c" beside it, inside
  // the feedback view (|z| < 10).
  void SetUp() override {
    DsExtrasTest::SetUp();
    if (HasFatalFailure()) return;
    std::vector<Pos> pos;
    for (int k = 1; k <= 12; ++k) {
      const double t = k * 100 * M_PI / 180;
      pos.push_back({"ca", k, 2.3 * std::cos(t), 2.3 * std::sin(t), z(k)});
      pos.push_back({"c", k, 3.3 * std::cos(t + 0.4), 3.3 * std::sin(t + 0.4), z(k) + 0.5});
    }
    atoms = make(pos);
    ASSERT_EQ(atoms.size(), 24u);
    for (S_AT* x : atoms) res.push_back(x->re);
    res.erase(std::unique(res.begin(), res.end()), res.end());
    ASSERT_EQ(res.size(), 12u);
    for (S_RE* r : res) r->dsw[0] = DS_RIBBON, r->ribbonColor = static_cast<unsigned char>(red), r->ss = '_';
    summarise();
    setPreference("ribbonStyle", 2);
  }
  void TearDown() override {
    setPreference("ribbonStyle", 4);
    DsExtrasTest::TearDown();
  }
  std::vector<Prim> pencils() {
    compileLists(DS_RIBBON, 0);
    return only(replayList(LIST_PENCILS), GL_LINE_TOKEN);
  }
  const S_AT* c(int k) { return atoms[2 * (k - 1) + 1]; }
  static double z(int k) { return 1.5 * k - 9; }
  std::vector<S_AT*> atoms;
  std::vector<S_RE*> res;
};

TEST_F(PencilTest, HelixPencilRunsAlongTheFittedAxisLoopsAreLines) {
  for (int k = 3; k <= 10; ++k) res[k - 1]->ss = 'H';
  res[2]->ribbonColor = static_cast<unsigned char>(blue);  // the helix's first residue
  std::vector<Prim> lines = pencils();
  // The pencil first (a hollow arrow), then the loops before and after
  // the helix.
  ASSERT_EQ(lines.size(), kHollowLines + 2);
  // The pencil: from the first alpha carbon's projection to the last's,
  // the centre of its start triangle and its tip.
  dsfeedback::Vertex start{0, 0, 0, {}};
  for (int i = 0; i < 3; ++i)
    start.x += lines[i].v[0].x / 3, start.y += lines[i].v[0].y / 3, start.z += lines[i].v[0].z / 3;
  const dsfeedback::Vertex tip = lines[kHollowTip].v[1];
  EXPECT_TRUE(near(start, 0, 0, z(3), 0.1)) << start.x << " " << start.y << " " << start.z;
  EXPECT_TRUE(near(tip, 0, 0, z(10), 0.1)) << tip.x << " " << tip.y << " " << tip.z;
  EXPECT_TRUE(hasColour(lines[0].v[0], blue));
  // The loop before it starts at the first residue's carbonyl carbon; the
  // one after it ends at the last residue's, in the colour of its first
  // residue.
  EXPECT_TRUE(near(lines[kHollowLines].v[0], c(1), 1e-3));
  EXPECT_TRUE(near(lines[kHollowLines].v[1], start.x, start.y, start.z));
  const Prim& loop = lines[kHollowLines + 1];
  EXPECT_TRUE(near(loop.v[0], tip.x, tip.y, tip.z));
  EXPECT_TRUE(near(loop.v[1], c(12), 1e-3));
  EXPECT_TRUE(hasColour(loop.v[1], red));
  // Pencils carry no text; numbers put the residue numbers at both ends.
  EXPECT_TRUE(only(replayList(LIST_PENCILS), GL_POLYGON_TOKEN).empty());
  setPreference("ribbonStyle", 3);
  vxPostScript = 1;
  compileLists(DS_RIBBON, 0);
  vxPostScript = 0;
  EXPECT_FALSE(only(replayList(LIST_PENCILS), GL_POLYGON_TOKEN).empty());
  EXPECT_EQ(only(replayList(LIST_PENCILS), GL_LINE_TOKEN).size(), kHollowLines + 2);
  // The stippled loops bracketed for PostScript; the number texts' tokens,
  // each text ended by a marker 0.
  std::vector<float> tokens = passThrough(LIST_PENCILS);
  std::vector<float> stipple;
  for (float t : tokens)
    if (t != 16 && t != 0) stipple.push_back(t);
  EXPECT_EQ(stipple, (std::vector<float>{23, 0xC3C3, 24}));
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), 16.0f), 2);
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), 0.0f), 2);
}

TEST_F(PencilTest, SegmentsFollowTheResidueCodesAndTheRibbon) {
  struct Case {
    const char* ss;        // codes of residues 1..12
    size_t pencils, loops;  // lines of the pencils and arrows drawn, loop lines
    bool ribbon;            // residues shown as ribbon
  } cases[] = {
      {"__HHHHHHHH__", kHollowLines, 2, true},
      {"__HH________", 0, 1, true},   // a helix shorter than segMinLength joins the coil
      {"__EEEE__HHHH", kArrowLines + kHollowLines, 2, true},   // loop, strand arrow, loop, helix pencil
      {"__HHHHHHHH__", 0, 0, false},  // nothing shown: nothing drawn
  };
  for (const Case& t : cases) {
    for (int k = 0; k < 12; ++k) res[k]->ss = t.ss[k], res[k]->dsw[0] = t.ribbon ? uint32_t(DS_RIBBON) : 0u;
    summarise();
    if (!t.ribbon) {
      // The object still shows something, so that it is walked.
      atoms[0]->dsw[0] = DS_WIRE;
      summarise();
    }
    std::vector<Prim> lines = pencils();
    EXPECT_EQ(lines.size(), t.pencils + t.loops) << t.ss;
    atoms[0]->dsw[0] = 0;
  }
  setPreference("ribbonStyle", 0);
  compileLists(DS_RIBBON, 0);
  EXPECT_FALSE(glIsList(LIST_PENCILS));
}

TEST_F(PencilTest, DisplayRibbonDrawsPencilsInThatStyle) {
  for (int k = 3; k <= 10; ++k) res[k - 1]->ss = 'H';
  for (S_RE* r : res) r->dsw[0] = 0;
  summarise();
  std::string e = run("display ribbon a_\n");
  EXPECT_EQ(e.find("Error>"), std::string::npos) << e;
  EXPECT_TRUE(res[0]->dsw[0] & DS_RIBBON);
  EXPECT_EQ(only(replayList(LIST_PENCILS), GL_LINE_TOKEN).size(), kHollowLines + 2);
  EXPECT_FALSE(glIsList(LIST_RIBBONS));
}

// ---- lone pairs

TEST_F(DsExtrasTest, LonePairMarkersOfACarbonylOxygenAndAHydrogen) {
  std::vector<S_AT*> a = make({{"ca", 1, -0.8, 1.2, 0}, {"c", 1, 0, 0, 0}, {"o", 1, 1.23, 0, 0}});
  std::vector<S_AT*> oh = make({{"og", 2, 0, -5, 0}, {"hg", 2, 0, -4, 0}}, "ser");
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(oh.size(), 2u);
  a.insert(a.end(), oh.begin(), oh.end());
  dsfeedback::bond(a[0], a[1], 1);
  dsfeedback::bond(a[1], a[2], 2);
  dsfeedback::bond(a[3], a[4], 1);
  treeObject(a[0]);
  treeObject(a[3]);
  // The side-chain hydroxyl hydrogen's code (MMFF type 21, not the
  // non-polar 5).
  a[4]->code = &sh->atomCodes[23];
  ASSERT_EQ(a[4]->code->mmffType, 21);
  for (S_AT* x : a) x->dsw[0] = DS_WIRE;
  a[2]->dsw[0] |= DS_HBOND;
  a[4]->dsw[0] |= DS_HBOND;
  summarise();
  setPreference("GRAPHICS.hbondLonePairDisplay", 1);
  compileLists(DS_HBOND, 0);
  setPreference("GRAPHICS.hbondLonePairDisplay", 0);
  std::vector<Prim> lines = only(replayList(LIST_HBONDS), GL_LINE_TOKEN);
  ASSERT_FALSE(lines.empty());
  // The oxygen's two lone pairs lie in the plane of the carbonyl, 1.7
  // Angstrom out at the acceptor angle from the C=O bond.
  const double angle = (atomCode(a[2]) == 81 ? 140 : 120) * M_PI / 180;
  const double lx = 1.23 - 1.7 * std::cos(angle), ly = 1.7 * std::sin(angle);
  int near1 = 0, near2 = 0, nearH = 0;
  const float* grey = &kr[vkfnkr("grey")].r;
  const float* orange = &kr[vkfnkr("orange")].r;
  for (const Prim& l : lines)
    for (const Vertex& v : l.v) {
      const double d1 = std::hypot(std::hypot(v.x - lx, v.y - ly), v.z);
      const double d2 = std::hypot(std::hypot(v.x - lx, v.y + ly), v.z);
      const double dh = std::hypot(std::hypot(v.x, v.y + 4 - 1.7), v.z);
      const bool lonePair = d1 < 0.81 || d2 < 0.81;
      near1 += d1 < 0.81, near2 += d2 < 0.81, nearH += !lonePair && dh < 1.01;
      if (lonePair) {
        EXPECT_TRUE(hasColour(v, grey[0], grey[1], grey[2]));
      } else if (dh < 1.01) {
        EXPECT_TRUE(hasColour(v, orange[0], orange[1], orange[2]));
      } else {
        ADD_FAILURE() << "stray vertex " << v.x << " " << v.y << " " << v.z;
      }
    }
  EXPECT_GT(near1, 0);
  EXPECT_GT(near2, 0);
  EXPECT_GT(nearH, 0);
}

TEST_F(DsExtrasTest, LonePairOfALinearNitrileIsSkippedSilently) {
  // C-C#N on a line: the nitrogen's references are collinear.
  std::vector<S_AT*> a = make({{"c1", 1, 0, 0, 0}, {"c2", 1, 1.46, 0, 0}, {"n3", 1, 2.62, 0, 0}}, "lig");
  ASSERT_EQ(a.size(), 3u);
  dsfeedback::bond(a[0], a[1], 1);
  dsfeedback::bond(a[1], a[2], 3);
  treeObject(a[0]);
  for (S_AT* x : a) x->dsw[0] = DS_WIRE | DS_HBOND;
  summarise();
  a[2]->code = &sh->atomCodes[198];  // the nitrile nitrogen
  ASSERT_EQ(a[2]->code->mmffType, 42);
  setPreference("GRAPHICS.hbondLonePairDisplay", 1);
  const std::string e = testshell::errorsOf([] { compileLists(DS_HBOND, 0); });
  setPreference("GRAPHICS.hbondLonePairDisplay", 0);
  EXPECT_EQ(e, "");
  EXPECT_TRUE(replayList(LIST_HBONDS).empty());
}

// ---- torsion strain

TEST_F(DsExtrasTest, StrainShadesAFreeTwofoldTreeTorsion) {
  std::vector<S_AT*> a = make({{"cb", 1, 0, 0, 0}, {"cg", 1, 1.5, 0, 0}, {"cd", 1, 2, 1.4, 0}});
  ASSERT_EQ(a.size(), 3u);
  dsfeedback::bond(a[0], a[1], 1);
  treeObject(a[0]);
  vkOf(a[1], a[0]);
  S_VK* next = vkOf(a[2], a[1]);  // holds the torsion about a1-a0
  ASSERT_EQ(a[1]->next, a[2]);
  const int t = 1;
  ASSERT_NE(sh->toty, nullptr);
  const S_TOTY saved = sh->toty[t];
  const int savedCount = sh->ntoty;
  sh->ntoty = std::max(sh->ntoty, t + 1);
  sh->toty[t].n = 2, sh->toty[t].a = 1.0;
  next->tNum = t;
  a[0]->dsw[0] = DS_STICK;
  a[1]->dsw[0] = DS_STICK | DS_TORSION_LABEL;
  a[0]->stickColor = a[1]->stickColor = static_cast<unsigned char>(red);
  summarise();
  const int F = stickFacets(static_cast<int>(settingInteger("GRAPHICS.quality", 5)));
  struct Case {
    double torsion;
    unsigned mask;   // the torsion's variable mask: bit 0 free
    int fold;
    bool shaded;
    float strain;    // red part of the texture environment colour
  } cases[] = {
      {M_PI / 2, 1, 2, true, 1},  // across: fully strained
      {M_PI, 1, 2, true, 0},      // trans: relaxed
      {M_PI / 4, 1, 2, true, 0.5},
      {M_PI / 2, 0, 2, false, 0},  // fixed torsion
      {M_PI / 2, 1, 3, false, 0},  // threefold
  };
  for (const Case& c : cases) {
    next->torsion = c.torsion, next->tMask = c.mask, sh->toty[t].n = c.fold;
    compileLists(DS_STICK, 0);
    // One stick either way: a shaded one replaces the plain one (two at
    // the same place would hide the shading behind the plain stick).
    const size_t tri = dsfeedback::solidTriangles(replayList(LIST_STICKS));
    EXPECT_EQ(tri, size_t(2 * F)) << c.torsion << " " << c.mask << " " << c.fold;
    const float unset[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, unset);
    glCallList(LIST_STICKS);
    float env[4];
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, env);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    if (!c.shaded) {
      EXPECT_FLOAT_EQ(env[0], 0.25f) << c.torsion << " " << c.mask << " " << c.fold;
      continue;
    }
    EXPECT_NEAR(env[0], c.strain, 1e-4) << c.torsion;
    EXPECT_NEAR(env[1], 1 - c.strain, 1e-4) << c.torsion;
  }
  sh->toty[t] = saved;
  sh->ntoty = savedCount;
}

// ---- residue stick radius and chain breaks

TEST_F(DsExtrasTest, ResidueStickRadiusOverridesBelowOnePointFive) {
  std::vector<S_AT*> a = make({{"cb", 1, 0, 0, 0}});
  ASSERT_EQ(a.size(), 1u);
  a[0]->dsw[0] = DS_BALL;
  a[0]->ballColor = static_cast<unsigned char>(red);
  summarise();
  const double base = settingReal("GRAPHICS.stickRadius", 0), ratio = settingReal("GRAPHICS.ballStickRatio", 0);
  struct Case {
    uint16_t hundredths;
    double radius;
  } cases[] = {{0, base}, {30, 0.3}, {149, 1.49}, {150, base}};
  for (const Case& c : cases) {
    a[0]->re->stickRadius = c.hundredths;
    EXPECT_NEAR(dsBaseStickRadius(a[0]->re), c.radius, 1e-9) << c.hundredths;
    EXPECT_NEAR(atomActualStickRadius(a[0]), c.radius, 1e-9) << c.hundredths;
    compileLists(DS_BALL, 0);
    double hi = 0;
    for (const Prim& p : only(replayList(LIST_BALLS), GL_POLYGON_TOKEN))
      for (const Vertex& v : p.v) hi = std::max(hi, std::hypot(std::hypot(v.x, v.y), v.z));
    EXPECT_NEAR(hi, std::floor(100 * c.radius * ratio) / 100, 0.011) << c.hundredths;
  }
}

TEST_F(DsExtrasTest, MoleculeFlagSuppressesChainBreakMarks) {
  // Residues 10 and 14, 8 Angstrom apart with a bond length of 8: a break.
  std::vector<S_AT*> a = make({{"c", 10, 0, 0, 0}, {"c", 14, 8, 0, 0}});
  ASSERT_EQ(a.size(), 2u);
  dsfeedback::bond(a[0], a[1], 1);
  vkOf(a[0], nullptr)->bond = 8;
  vkOf(a[1], nullptr)->bond = 8;
  for (S_AT* x : a) x->dsw[0] = DS_WIRE, x->wireColor = static_cast<unsigned char>(red);
  summarise();
  setPreference("GRAPHICS.chainBreakStyle", 1);
  auto lines = [] {
    compileLists(DS_WIRE, 0);
    return only(replayList(LIST_WIRE), GL_LINE_TOKEN).size();
  };
  EXPECT_EQ(lines(), 5u);  // two stubs, three dashes
  a[0]->re->ml->flags |= ML_NO_CHAIN_BREAKS;
  EXPECT_EQ(lines(), 0u);
  EXPECT_FALSE(dsChainBreaksMarked(a[0]));
  a[0]->re->ml->flags &= ~ML_NO_CHAIN_BREAKS;
  EXPECT_TRUE(dsChainBreaksMarked(a[0]));
}

}  // namespace dsextras_gui_test
