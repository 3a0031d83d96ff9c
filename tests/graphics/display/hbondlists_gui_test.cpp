// The hydrogen-bond lists replayed in feedback: one amide hydrogen facing a
// carbonyl oxygen drawn as a dashed line in its strength colour, its ends
// moved to the heavy atom for a hidden hydrogen, nothing for hidden atoms
// or a strength at the threshold, the labels of the length styles, the
// reset of an out-of-range threshold, and the scan of 1hpv with amide
// hydrogens added: the lines are exactly the pairs calc_hbond_ij accepts,
// in the order of the chain.
#include <gtest/gtest.h>

#include "tests/graphics/render/dsfeedback.h"
#include "tests/sourcedir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/mathhelp.h"
#include "engine/io/read/rdpdb.h"
#include "engine/io/write/colorlookup.h"
#include "engine/io/write/showchecks.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/display/hbondlists.h"

namespace hbondlists_gui_test {

using dsfeedback::only;
using dsfeedback::Prim;
using dsfeedback::replayList;
using glfixture::atomLine;

// The polygons (text glyphs) of a list in feedback, in model coordinates.
std::vector<Prim> glyphs(unsigned list) { return only(replayList(list), GL_POLYGON_TOKEN); }

// The glyphs of the label colour rgb: the ball list also holds the lit
// polygons of the bond's balls.
std::vector<Prim> glyphs(unsigned list, const float* rgb) {
  std::vector<Prim> all = glyphs(list), out;
  for (const Prim& p : all)
    if (!p.v.empty() && std::fabs(p.v[0].rgba[0] - rgb[0]) < 2e-3 && std::fabs(p.v[0].rgba[1] - rgb[1]) < 2e-3 &&
        std::fabs(p.v[0].rgba[2] - rgb[2]) < 2e-3)
      out.push_back(p);
  return out;
}

class HbondListsTest : public glfixture::GlTest {
protected:
  // An amide hydrogen 1.9 A from a carbonyl oxygen on the line of its own
  // bond: n(0,0,0) - h(1,0,0) ... o(2.9,0,0) = c(4.1,0,0) - ca(4.8,1,0).
  void SetUp() override {
    GlTest::SetUp();
    if (HasFatalFailure()) return;
    std::string text = atomLine(1, "n", "gly", 1) + atomLine(2, "hn", "gly", 1) + atomLine(3, "c", "gly", 2) +
                       atomLine(4, "o", "gly", 2) + atomLine(5, "ca", "gly", 2);
    std::vector<S_AT*> a = readPdb(text);
    ASSERT_EQ(a.size(), 5u);
    n = a[0], h = a[1], c = a[2], o = a[3], ca = a[4];
    dsfeedback::unbond(a);
    place(n, 0, 0, 0), place(h, 1, 0, 0), place(c, 4.1, 0, 0), place(o, 2.9, 0, 0), place(ca, 4.8, 1, 0);
    dsfeedback::bond(n, h, 1);
    dsfeedback::bond(c, o, 2);
    dsfeedback::bond(c, ca, 1);
    ASSERT_TRUE(h->code && o->code) << "atom codes";
    ASSERT_GT(h->code->hbondType, 1);
    ASSERT_GT(o->code->hbondType, 1);
    show({n, h, c, o, ca}, DS_WIRE | DS_HBOND);
  }
  static void show(const std::vector<S_AT*>& atoms, uint32_t bits) {
    for (S_AT* x : atoms) x->dsw[0] = bits;
    summarise();
  }
  static void summarise() {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      ob->dsw[0] = 0;
      for (S_AT* x = obFirstAtom(ob); x; x = x->next) ob->dsw[0] |= x->dsw[0];
    }
  }
  static std::vector<Prim> lines() {
    compileLists(DS_HBOND, 0);
    return only(replayList(LIST_HBONDS), GL_LINE_TOKEN);
  }
  static bool joins(const Prim& l, const S_AT* x, const S_AT* y) {
    return (dsfeedback::near(l.v[0], x) && dsfeedback::near(l.v[1], y)) ||
           (dsfeedback::near(l.v[0], y) && dsfeedback::near(l.v[1], x));
  }
  double strength() const { return calc_hbond_ij(h, o, nullptr, nullptr, 512, 1.6); }
  S_AT *n = nullptr, *h = nullptr, *c = nullptr, *o = nullptr, *ca = nullptr;
};

TEST_F(HbondListsTest, DashedLineInTheStrengthColour) {
  const double q = strength();
  ASSERT_GT(q, 1.0);
  ASSERT_LT(q, 2.0);
  std::vector<Prim> l = lines();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(joins(l[0], h, o));
  S_RAINBOW k = *vkRainbow(1 - (q - 1.0) / (2.0 - 1.0));
  for (const auto& v : l[0].v) {
    EXPECT_NEAR(v.rgba[0], k.r, 2e-3);
    EXPECT_NEAR(v.rgba[1], k.g, 2e-3);
    EXPECT_NEAR(v.rgba[2], k.b, 2e-3);
  }
  // The list dashes the line: the stipple pattern it leaves behind.
  glLineStipple(1, 0xFFFF);
  glCallList(LIST_HBONDS);
  GLint pattern = 0;
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  EXPECT_EQ(pattern, 0x7E7E);
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  // Without wire at an end no line; the ball pass has the bond but draws
  // no row of balls for wire-only ends, so both lists go.
  EXPECT_FALSE(glIsList(LIST_HBONDS2));
}

// Which atoms show what, against the line drawn.
TEST_F(HbondListsTest, ShownAtomsDecideTheLine) {
  const struct {
    const char* what;
    uint32_t hBits, oBits, nBits;
    bool line;
    bool fromN;  // the hydrogen's end drawn at its nitrogen
  } cases[] = {
      {"both wire", DS_WIRE | DS_HBOND, DS_WIRE | DS_HBOND, DS_WIRE | DS_HBOND, true, false},
      {"hydrogen hidden", DS_HBOND, DS_WIRE | DS_HBOND, DS_WIRE | DS_HBOND, true, true},
      {"hydrogen and nitrogen hidden", DS_HBOND, DS_WIRE | DS_HBOND, DS_HBOND, false, false},
      {"oxygen hidden", DS_WIRE | DS_HBOND, DS_HBOND, DS_WIRE | DS_HBOND, false, false},
      {"oxygen as stick", DS_WIRE | DS_HBOND, DS_STICK | DS_HBOND, DS_WIRE | DS_HBOND, false, false},
      {"no hbond bit on either", DS_WIRE, DS_WIRE, DS_WIRE, false, false},
      {"hbond bit on the oxygen only", DS_WIRE, DS_WIRE | DS_HBOND, DS_WIRE, true, false},
      // The oxygen comes after the hydrogen: only the oxygen's scan meets it.
      {"hbond bit on the hydrogen only", DS_WIRE | DS_HBOND, DS_WIRE, DS_WIRE, false, false},
      {"nothing shown", 0, 0, 0, false, false},
  };
  for (const auto& t : cases) {
    for (S_AT* x : {c, ca}) x->dsw[0] = DS_WIRE;
    h->dsw[0] = t.hBits, o->dsw[0] = t.oBits, n->dsw[0] = t.nBits;
    summarise();
    std::vector<Prim> l = lines();
    ASSERT_EQ(l.size(), t.line ? 1u : 0u) << t.what;
    if (t.line) {
      EXPECT_TRUE(joins(l[0], t.fromN ? n : h, o)) << t.what;
    }
    EXPECT_EQ(glIsList(LIST_HBONDS) == GL_TRUE, t.line) << t.what;
  }
}

// An object whose interaction lists are current: each atom meets only the
// partners of its list, whatever the chain order, and a hidden hydrogen is
// drawn at the parent of its internal-coordinate record.
TEST_F(HbondListsTest, InteractionListsGiveThePartners) {
  S_OB* ob = n->re->ml->ob;
  const int type = ob->type;
  std::vector<S_VK> records(5);
  S_AT* all[] = {n, h, c, o, ca};
  for (int i = 0; i < 5; ++i) all[i]->vk = &records[i];
  records[1].parent = n, records[2].parent = ca, records[3].parent = c;
  S_AT* partners[] = {o, nullptr};
  S_AT* none[] = {nullptr};
  const struct {
    const char* what;
    S_AT** hList;  // the hydrogen's list
    uint32_t hBits, oBits;
    S_AT* hParent;
    bool line;
    S_AT* from;
  } cases[] = {
      {"the hydrogen's list names the later oxygen", partners, DS_WIRE | DS_HBOND, DS_WIRE, n, true, h},
      {"an empty list", none, DS_WIRE | DS_HBOND, DS_WIRE | DS_HBOND, n, false, nullptr},
      {"no list", nullptr, DS_WIRE | DS_HBOND, DS_WIRE | DS_HBOND, n, false, nullptr},
      {"the list of an atom without the bit", partners, DS_WIRE, DS_WIRE | DS_HBOND, n, false, nullptr},
      {"hidden hydrogen at its tree parent", partners, DS_HBOND, DS_WIRE, ca, true, ca},
  };
  ob->type = 0;
  sh->mksfliob = ob;
  for (const auto& t : cases) {
    records[1].hbList = t.hList;
    records[1].parent = t.hParent;
    for (S_AT* x : all) x->dsw[0] = DS_WIRE;
    h->dsw[0] = t.hBits, o->dsw[0] = t.oBits;
    summarise();
    std::vector<Prim> l = lines();
    EXPECT_EQ(l.size(), t.line ? 1u : 0u) << t.what;
    if (t.line && l.size() == 1) {
      EXPECT_TRUE(joins(l[0], t.from, o)) << t.what;
    }
  }
  sh->mksfliob = nullptr;
  ob->type = type;
  for (S_AT* x : all) x->vk = nullptr;
}

// The threshold is strict and an out-of-range one goes back to 1.
TEST_F(HbondListsTest, ThresholdIsStrictAndResetWhenOutOfRange) {
  const double q = strength();
  const struct {
    double m;
    bool line;
    double after;
    bool warned;
  } cases[] = {
      {q, false, q, false}, {q - 0.01, true, q - 0.01, false}, {0, true, 0, false},
      {2.5, true, 1.0, true}, {-1, true, 1.0, true},
  };
  setLogical("l_warn", 1);
  for (const auto& t : cases) {
    setSettingReal("GRAPHICS.hbondMinStrength", t.m);
    testshell::drain(out), testshell::drain(err);
    EXPECT_EQ(lines().size(), t.line ? 1u : 0u) << t.m;
    const std::string reported = testshell::drain(out) + testshell::drain(err);
    EXPECT_DOUBLE_EQ(settingReal("GRAPHICS.hbondMinStrength", -5), t.after) << t.m;
    EXPECT_EQ(reported.find("GRAPHICS.hbondMinStrength beyond legal range of 0. and 1.99 (resetting it 1.)") !=
                  std::string::npos,
              t.warned)
        << t.m << reported;
  }
}

// Sticks get the ball list kept and no line.
TEST_F(HbondListsTest, SticksKeepTheBallListAndDrawNoLine) {
  show({n, h, c, o, ca}, DS_STICK | DS_HBOND);
  EXPECT_EQ(lines().size(), 0u);
  EXPECT_FALSE(glIsList(LIST_HBONDS));
  EXPECT_TRUE(glIsList(LIST_HBONDS2));
}

// The label of each style at the bond's midpoint in skyblue, in both
// passes; the length and angle form is the longer text.
TEST_F(HbondListsTest, LengthStylesLabelTheBond) {
  show({n, h, c, o, ca}, DS_STICK | DS_WIRE | DS_HBOND);
  float sky[4] = {1, 1, 1, 1};
  const int k = vkfnkr("skyblue");
  sky[0] = kr[k].r, sky[1] = kr[k].g, sky[2] = kr[k].b;
  size_t polygons[3] = {0, 0, 0};
  for (int style : {0, 1, 2}) {
    setPreference("GRAPHICS.hbondStyle", style);
    compileLists(DS_HBOND, 0);
    for (unsigned list : {LIST_HBONDS, LIST_HBONDS2}) {
      std::vector<Prim> g = list == LIST_HBONDS ? glyphs(list) : glyphs(list, sky);
      if (list == LIST_HBONDS) polygons[style] = g.size();
      if (style == 0) {
        EXPECT_TRUE(g.empty()) << list;
        continue;
      }
      ASSERT_FALSE(g.empty()) << style << " " << list;
      double x0 = 1e9;
      for (const Prim& p : g)
        for (const auto& v : p.v) x0 = std::min(x0, v.x);
      EXPECT_NEAR(x0, (h->x + o->x) / 2, 0.3) << style;
      EXPECT_NEAR(g[0].v[0].rgba[0], sky[0], 2e-3);
      EXPECT_NEAR(g[0].v[0].rgba[1], sky[1], 2e-3);
      EXPECT_NEAR(g[0].v[0].rgba[2], sky[2], 2e-3);
    }
  }
  EXPECT_GT(polygons[2], polygons[1]);
  setPreference("GRAPHICS.hbondStyle", 0);
}

TEST(HbondLabelTextTest, LengthAngleAndMark) {
  const struct {
    int style;
    double d, angle;
    const char* text;
  } cases[] = {
      {1, 1.9, 0, " 1.9 *"},           {1, 2.3, 0, " 2.3  "},
      {1, 1.9, 0.9, " 1.9  "},         {1, 1.85, 0.1, " 1.9 *"},
      {2, 1.9, M_PI, " 1.9 (180) "},   {2, 1.6, 0.2, " 1.6 (11)*"},
      {0, 1.9, 0, ""},                 {2, 12345678901.0, M_PI, " 12345678901.0 (180"},
  };
  for (const auto& t : cases) {
    char out[HBOND_LABEL_SIZE];
    EXPECT_EQ(hbondLabelText(out, t.style, t.d, t.angle), static_cast<int>(std::strlen(t.text))) << t.text;
    EXPECT_STREQ(out, t.text);
  }
}

// ---- the scan of 1hpv

// 1hpv with an amide hydrogen 1.01 A from each nitrogen that follows a
// carbon of the same chain, on the bisector away from C and CA.
std::string withAmideHydrogens(const std::string& path) {
  std::ifstream in(path);
  std::string line, out;
  std::vector<std::string> records;
  while (std::getline(in, line)) records.push_back(line);
  struct P { double x, y, z; };
  auto at = [](const std::string& r) {
    return P{std::stod(r.substr(30, 8)), std::stod(r.substr(38, 8)), std::stod(r.substr(46, 8))};
  };
  std::map<std::string, P> lastC;  // by chain
  int serial = 90000;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string& r = records[i];
    out += r + "\n";
    if (r.compare(0, 4, "ATOM") != 0) continue;
    const std::string name = r.substr(12, 4), chain = r.substr(21, 1), res = r.substr(17, 3);
    if (name == " C  ") lastC[chain] = at(r);
    if (name != " N  " || res == "PRO" || !lastC.count(chain)) continue;
    // The CA of this residue is the next record.
    if (i + 1 >= records.size() || records[i + 1].substr(12, 4) != " CA ") continue;
    const P nn = at(r), cc = lastC[chain], aa = at(records[i + 1]);
    double u[3] = {nn.x - cc.x, nn.y - cc.y, nn.z - cc.z}, v[3] = {nn.x - aa.x, nn.y - aa.y, nn.z - aa.z};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    double w[3];
    for (int k = 0; k < 3; ++k) w[k] = u[k] / lu + v[k] / lv;
    const double lw = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    char h[100];
    std::snprintf(h, sizeof h, "ATOM  %5d  HN  %s %s%s    %8.3f%8.3f%8.3f  1.00  0.00           H", ++serial,
                  res.c_str(), chain.c_str(), r.substr(22, 4).c_str(), nn.x + 1.01 * w[0] / lw,
                  nn.y + 1.01 * w[1] / lw, nn.z + 1.01 * w[2] / lw);
    // After the residue's N, CA, C, O is not needed: the chain order of
    // the hydrogen is where the reader puts it.
    out += std::string(h) + "\n";
  }
  return out;
}

class HbondScanTest : public glfixture::GlTest {};

// The reference: the quadratic scan of the chain, pair by pair.
std::vector<std::pair<S_AT*, S_AT*>> acceptedPairs(S_OB* ob, double m) {
  std::vector<std::pair<S_AT*, S_AT*>> out;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->dsw[0] & DS_HBOND) || !a->code || a->code->hbondType <= 1) continue;
    for (S_AT* p = obFirstAtom(ob); p != a; p = p->next) {
      if (!p->code || p->code->hbondType <= 1) continue;
      if (a->name[0] != 'h' && p->name[0] != 'h') continue;
      bool bonded = false;
      for (S_AT** b = a->nb; b && *b; ++b) bonded |= *b == p;
      if (bonded) continue;
      if (calc_hbond_ij(a, p, nullptr, nullptr, 512, 1.6) > m) out.push_back({a, p});
    }
  }
  return out;
}

TEST_F(HbondScanTest, LinesOf1hpvAreThePairsTheStrengthAccepts) {
  const std::string path = testing::TempDir() + "1hpv_hn.pdb";
  const std::string entry = testsource::sourceDir() + "/examples/1hpv.pdb";
  const std::string text = withAmideHydrogens(entry);
  ASSERT_FALSE(text.empty()) << entry;
  std::ofstream(path) << text;
  const std::string e = testshell::errorsOf([&] { rd_pdb(path.c_str(), 0, "hpv", 0, nullptr); });
  std::vector<S_AT*> atoms;
  S_OB* last = sh->firstObject;
  while (last && last->next) last = last->next;
  for (S_AT* a = last ? obFirstAtom(last) : nullptr; a; a = a->next) {
    a->selMask |= 1, a->re->selMask |= 1, a->re->ml->selMask |= 1;
    atoms.push_back(a);
  }
  if (last) last->selMask |= 1;
  ASSERT_GT(atoms.size(), 1631u) << e;
  S_OB* ob = atoms[0]->re->ml->ob;
  int hydrogens = 0;
  for (S_AT* a : atoms) hydrogens += a->name[0] == 'h' && a->nb && a->nb[0] && a->nb[0]->name[0] == 'n';
  ASSERT_GT(hydrogens, 150) << "amide hydrogens bonded to their nitrogen";
  const struct {
    const char* what;
    double m;
    char chain;  // atoms of this chain show hydrogen bonds; 0: all
    double far;  // the last atom (a water oxygen) moved this far along x
  } cases[] = {
      {"all atoms, threshold 1", 1.0, 0, 0},
      {"all atoms, threshold 0.5", 0.5, 0, 0},
      {"all atoms, threshold 1.6", 1.6, 0, 0},
      {"all atoms, threshold 0.05", 0.05, 0, 0},
      {"all atoms, threshold 0", 0.0, 0, 0},
      {"chain a, threshold 1", 1.0, 'a', 0},
      {"a water 1e7 A away, threshold 1", 1.0, 0, 1e7},
  };
  // The scene is 1hpv scaled into the feedback window around its centre.
  double centre[3] = {0, 0, 0};
  for (S_AT* a : atoms) centre[0] += a->x, centre[1] += a->y, centre[2] += a->z;
  for (double& x : centre) x /= static_cast<double>(atoms.size());
  const double s = 0.12;  // 1hpv's atoms within 80 A of the centre
  S_AT* water = atoms.back();
  ASSERT_STREQ(water->re->name, "hoh");
  const double waterX = water->x;
  for (const auto& t : cases) {
    water->x = waterX + t.far;
    for (S_AT* a : atoms) a->dsw[0] = DS_WIRE | (!t.chain || a->re->ml->chain == t.chain ? uint32_t(DS_HBOND) : 0u);
    ob->dsw[0] = DS_WIRE | DS_HBOND;
    setSettingReal("GRAPHICS.hbondMinStrength", t.m);
    const std::vector<std::pair<S_AT*, S_AT*>> expected = acceptedPairs(ob, t.m);
    compileLists(DS_HBOND, 0);
    std::vector<Prim> l = only(dsfeedback::replay([&] {
                                 glScaled(s, s, s);
                                 glTranslated(-centre[0], -centre[1], -centre[2]);
                                 if (glIsList(LIST_HBONDS)) glCallList(LIST_HBONDS);
                               }),
                               GL_LINE_TOKEN);
    ASSERT_EQ(l.size(), expected.size()) << t.what;
    EXPECT_GT(expected.size(), 0u) << t.what;
    for (size_t i = 0; i < l.size(); ++i) {
      const S_AT *a = expected[i].first, *p = expected[i].second;
      auto back = [&](const dsfeedback::Vertex& v, const S_AT* x) {
        return std::fabs(v.x / s + centre[0] - x->x) < 0.05 && std::fabs(v.y / s + centre[1] - x->y) < 0.05 &&
               std::fabs(v.z / s + centre[2] - x->z) < 0.05;
      };
      EXPECT_TRUE(back(l[i].v[0], a) && back(l[i].v[1], p)) << t.what << " pair " << i;
    }
  }
}

}  // namespace hbondlists_gui_test
