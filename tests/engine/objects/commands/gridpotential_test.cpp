// Tests of the grid potential maps of the pair-sum kinds on a three-atom
// receptor: node values of every map kind against sums written out by
// hand, the clamps and the softening, the nodes beyond the receptor's
// cells, the companion maps of the carbon pass, the density map with
// excluded-volume points, the property maps, and the frame (unknown kind,
// interrupt, hint and progress lines, label, object switch, bad records).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/commands/gridpotentialfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/sourcedir.h"

namespace gridpotential_test {

using gridpotentialfixture::Atom;
using gridpotentialfixture::GridMapTest;
using gridpotentialfixture::Point;

// c1: methyl carbon (code 111, type 6) with +1; h1: hydrogen on carbon
// (code 1, MMFF 5, kept by the carbon pass) with +0.5; h2: alcohol
// hydrogen (code 2, MMFF 21, left out of the carbon pass) with -0.5.
const std::vector<Atom> kReceptor = {
    {"c1", 111, 0, 0, 0, 1.0}, {"h1", 1, 1, 0, 0, 0.5}, {"h2", 2, 0, 1, 0, -0.5}};

double d2of(const Atom& a, const Point& p) { return gridpotentialfixture::dist2(a, p); }

// Coulomb q/r shifted at 2 vwCutoff (15 A), r at least sqrt(3).
double coulomb(const Point& p) {
  double s = 0;
  for (const Atom& a : kReceptor) {
    const double d2 = d2of(a, p);
    if (d2 > 225) continue;
    s += a.q * (1 / (d2 < 3 ? std::sqrt(3.0) : std::sqrt(d2)) - 1 / 15.0);
  }
  return 332 * s;
}

// q/r^2 with r^2 at least 2, shifted at (2 vwCutoff)^2, clamped to [-20, 20].
double electrostatic(const Point& p, double factor = 1) {
  double s = 0;
  for (const Atom& a : kReceptor) {
    const double d2 = d2of(a, p);
    if (d2 <= 225) s += factor * a.q * (1 / std::fmax(d2, 2.0) - 1 / 225.0);
  }
  return std::fmax(-20, std::fmin(20, 332 * s));
}

class GridFieldsTest : public GridMapTest {
protected:
  // The value of the one-node map at p made by kind with the flags.
  float node(int kind, const Point& p, unsigned long long flags = 0) {
    S_VAMP* m = at(p);
    EXPECT_EQ(make(kind, m, flags), 1) << reported;
      return value(m, 0);
  }
  // A/(d^12 + 1) - B/(d^6 + 1) of the probe over the atoms within 7.5 A
  // (the carbon pass leaves h2 out; its metal types become 65), divided by
  // 6 and softened above 0 to v M / (M + v), M = 4.
  double vdw(int probe, const Point& p, bool carbonPass, const std::vector<Atom>& atoms = kReceptor) {
    double s = 0;
    for (const Atom& a : atoms) {
      if (carbonPass && a.name[0] == 'h' && sh->atomCodes[a.code].mmffType != 5) continue;
      const double d2 = d2of(a, p);
      if (d2 >= 56.25) continue;
      int t = sh->atomCodes[a.code].vdwType;
      if (probe != 1 && (t == 51 || t == 52 || t == 56)) t = 65;
      const double d6 = d2 * d2 * d2;
      s += pair(probe, t).a / (d6 * d6 + 1) - pair(probe, t).b / (d6 + 1);
    }
    double v = s / 6;
    return v > 0 ? v * 4 / (4 + v) : v;
  }
};

TEST_F(GridFieldsTest, NodeValuesOfEachKind) {
  receptor(kReceptor);
  const Point near{2, 0, 0}, mid{6, 0, 0}, side{0, -3.5, 0.5}, top{0, 0, 0};
  struct Case {
    const char* what;
    int kind;
    Point p;
    std::function<double()> expected;
  } cases[] = {
      {"m_el beside the receptor", TM_EL, near, [&] { return coulomb(near); }},
      {"m_el at 6 A", TM_EL, mid, [&] { return coulomb(mid); }},
      {"m_el below", TM_EL, side, [&] { return coulomb(side); }},
      {"m_ge clamped to 20", TM_GE, near, [&] { return 20.0; }},
      {"m_ge at 6 A", TM_GE, mid, [&] { return electrostatic(mid); }},
      {"m_ge below", TM_GE, side, [&] { return electrostatic(side); }},
      {"m_gh beside", TM_GH, near, [&] { return vdw(1, near, false); }},
      {"m_gh at 6 A", TM_GH, mid, [&] { return vdw(1, mid, false); }},
      {"m_gc beside, without h2", TM_GC, near, [&] { return vdw(8, near, true); }},
      {"m_gc below", TM_GC, side, [&] { return vdw(8, side, true); }},
      {"m_gc on the carbon", TM_GC, top, [&] { return vdw(8, top, true); }},
  };
  for (const Case& c : cases) EXPECT_NEAR(node(c.kind, c.p), c.expected(), 1e-4 * (1 + std::fabs(c.expected()))) << c.what;
  // The hand sums themselves: Coulomb at (2,0,0) has r = sqrt(3) for h1.
  EXPECT_NEAR(coulomb(near), 332 * ((0.5 - 1 / 15.0) + 0.5 * (1 / std::sqrt(3.0) - 1 / 15.0) -
                                     0.5 * (1 / std::sqrt(5.0) - 1 / 15.0)), 1e-9);
}

// On top of an atom the softened repulsion stays just below GRID.maxVw;
// the same holds for another maxVw; attraction is not softened.
TEST_F(GridFieldsTest, VanDerWaalsSoftening) {
  receptor(kReceptor);
  const float top = node(TM_GC, {0, 0, 0});
  EXPECT_LT(top, 4.0f);
  EXPECT_GT(top, 3.9f);
  setReal("GRID.maxVw", 2.5);
  const float lower = node(TM_GC, {0, 0, 0});
  EXPECT_LT(lower, 2.5f);
  EXPECT_GT(lower, 2.4f);
  setReal("GRID.maxVw", 4);
  const float attraction = node(TM_GC, {0, 0, 4.5});
  EXPECT_LT(attraction, 0.0f);
  EXPECT_NEAR(attraction, vdw(8, {0, 0, 4.5}, true), 1e-7);
}

// Occupancy weighting: repulsion softened per atom to e 6M/(6M + e), then
// every term times the occupancy; m_ge's charges times the occupancy too.
TEST_F(GridFieldsTest, OccupancyOption) {
  S_OB* ob = receptor(kReceptor);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->occ = 0.5f;
  const Point p{2, 0, 0};
  double s = 0;
  for (const Atom& a : kReceptor) {
    if (a.name[1] == '2') continue;
    const double d2 = d2of(a, p), d6 = d2 * d2 * d2;
    const int t = sh->atomCodes[a.code].vdwType;
    double e = pair(8, t).a / (d6 * d6 + 1) - pair(8, t).b / (d6 + 1);
    if (e > 0) e = e * 24 / (24 + e);
    s += 0.5 * e;
  }
  double v = s / 6;
  if (v > 0) v = v * 4 / (4 + v);
  EXPECT_NEAR(node(TM_GC, p, GP_OCCUPANCY), v, 1e-5);
  EXPECT_NEAR(node(TM_GE, {6, 0, 0}, GP_OCCUPANCY), electrostatic({6, 0, 0}, 0.5), 1e-4);
  // m_el has no occupancy factor.
  EXPECT_NEAR(node(TM_EL, {6, 0, 0}, GP_OCCUPANCY), coulomb({6, 0, 0}), 1e-4);
}

// Under the boundary-element method m_ge adds the induced charge of each
// atom to its charge; other methods ignore it.
TEST_F(GridFieldsTest, BoundaryChargesInElectrostatics) {
  S_OB* ob = receptor(kReceptor);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->brad = 0.25f;
  const Point p{6, 0, 0};
  double s = 0;
  for (const Atom& a : kReceptor) s += (a.q + 0.25) * (1 / d2of(a, p) - 1 / 225.0);
  setChoice("electroMethod", 3);
  EXPECT_NEAR(node(TM_GE, p), 332 * s, 1e-4);
  setChoice("electroMethod", 2);
  EXPECT_NEAR(node(TM_GE, p), electrostatic(p), 1e-4);
}

// Nodes beyond the cells next to the receptor's get 0 in every map; a node
// outside the receptor's cell but within the cut-off (the margin band of a
// box around the atoms) still sees them.
TEST_F(GridFieldsTest, NodesBeyondTheCells) {
  receptor(kReceptor);
  for (int kind : {int(TM_EL), int(TM_GE), int(TM_GH), int(TM_GC), int(TM_GP), int(GP_DENSITY)})
    EXPECT_EQ(node(kind, {40, 0, 0}), 0.0f) << kind;
  // The band: 10 A from c1 along x lies in the cell after the receptor's.
  EXPECT_NEAR(node(TM_EL, {-10, 0, 0}), coulomb({-10, 0, 0}), 1e-4);
  EXPECT_NE(node(TM_EL, {-10, 0, 0}), 0.0f);
  EXPECT_NEAR(node(TM_GE, {0, -9, 0}), electrostatic({0, -9, 0}), 1e-4);
  EXPECT_NEAR(node(TM_GH, {0, 0, 7}), vdw(1, {0, 0, 7}, false), 1e-7);
  EXPECT_NE(node(TM_GH, {0, 0, 7}), 0.0f);
}

// Only atoms marked in the source slot and of real codes count.
TEST_F(GridFieldsTest, SourceAtoms) {
  S_OB* ob = receptor(kReceptor);
  const Point p{6, 0, 0};
  const int slot = 20;
  sh->slat1 = slot;
  seltree::atomAt(ob, 0)->selMask |= 1u << slot;
  ob->selMask |= 1u << slot;
  const double only = 332 * 1.0 * (1 / 6.0 - 1 / 15.0);
  EXPECT_NEAR(node(TM_EL, p), only, 1e-4);
  sh->slat1 = 0;
  seltree::atomAt(ob, 1)->code = &sh->atomCodes[310];  // a virtual code
  EXPECT_NEAR(node(TM_EL, p), only - 332 * 0.5 * (1 / std::sqrt(37.0) - 1 / 15.0), 1e-4);
}

// The carbon pass fills m_gl (sulfur probe) unless simple, and m_gh too
// when gh and gc were both asked; the gh kind then writes nothing. Metal
// types 51, 52 and 56 count as chelated metal for carbon and sulfur only.
TEST_F(GridFieldsTest, CompanionMaps) {
  const std::vector<Atom> atoms = {{"c1", 111, 0, 0, 0}, {"fe", 281, 3, 0, 0}, {"h2", 2, 0, 2, 0}};
  receptor(atoms);
  S_VAMP* gc = box("m_gc", {2, 0, 0}, {3, 2, 1}, 0.5, 7);
  S_VAMP* gl = box("m_gl", {2, 0, 0}, {3, 2, 1}, 0.5, 7);
  S_VAMP* gh = box("m_gh", {2, 0, 0}, {3, 2, 1}, 0.5, 7);
  slot(GR_GC, 0, gc), slot(GR_GC, 1, gl), slot(GR_GH, 0, gh);
  ASSERT_EQ(make(TM_GH, gh, GP_GHGC), 1);
  EXPECT_EQ(value(gh, 0), 7.0f);
  ASSERT_EQ(make(TM_GC, gc, GP_GHGC), 1);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      const Point p{(2 + c) * 0.5, r * 0.5, 0};
      EXPECT_NEAR(value(gc, c, r), vdw(8, p, true, atoms), 1e-5) << c << r;
      EXPECT_NEAR(value(gl, c, r), vdw(21, p, true, atoms), 1e-5) << c << r;
      EXPECT_NEAR(value(gh, c, r), vdw(1, p, true, atoms), 1e-5) << c << r;
    }
  // The metal is type 51: the carbon probe takes the chelated-metal pair.
  EXPECT_EQ(sh->atomCodes[281].vdwType, 51);
  EXPECT_NE(pair(8, 65).a, pair(8, 51).a);
  // Simple: m_gc alone, the others keep their values.
  S_VAMP* gl2 = box("m_gl", {2, 0, 0}, {3, 2, 1}, 0.5, 7);
  slot(GR_GC, 1, gl2);
  ASSERT_EQ(make(TM_GC, gc, GP_SIMPLE), 1);
  EXPECT_EQ(value(gl2, 0), 7.0f);
  // A companion of another size is refused.
  S_VAMP* odd = box("m_gl", {2, 0, 0}, {2, 2, 1}, 0.5, 7);
  slot(GR_GC, 1, odd);
  EXPECT_EQ(make(TM_GC, gc, 0), 0);
  EXPECT_NE(reported.find(" map m_gl does not match the grid of map m_gc"), std::string::npos) << reported;
}

// The density: exp(-d^2/Rvw^2) of the atoms marked in slot 0 within 3.5 A
// and 1.5 Rvw; excluded-volume points (code 321) count without slot 0,
// with their B-factor as width and no 3.5 A limit; the sum stays within
// [-100, 100].
TEST_F(GridFieldsTest, DensityMap) {
  S_OB* ob = receptor({{"c1", 111, 0, 0, 0}, {"h1", 1, 1, 0, 0}, {"qx", 321, 0, 4, 0}});
  // The source slot is 20; the excluded-volume point is not in slot 0.
  const int source = 20;
  sh->slat1 = source;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask |= 1u << source;
  ob->selMask |= 1u << source;
  S_AT* x = seltree::atomAt(ob, 2);
  x->bfac = 3.0f;
  x->selMask = 1u << source;
  const double rc = rvwOf(111), rh = rvwOf(1);
  auto expected = [&](const Point& p) {
    double s = 0;
    const double dc = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const double dh = (p[0] - 1) * (p[0] - 1) + p[1] * p[1] + p[2] * p[2];
    const double dx = p[0] * p[0] + (p[1] - 4) * (p[1] - 4) + p[2] * p[2];
    if (dc < 12.25 && dc < 2.25 * rc * rc) s += std::exp(-dc / (rc * rc));
    if (dh < 12.25 && dh < 2.25 * rh * rh) s += std::exp(-dh / (rh * rh));
    if (dx < 2.25 * 9) s += std::exp(-dx / 9);
    return s;
  };
  for (const Point& p : {Point{0.5, 0, 0}, Point{1.5, 1, 0}, Point{0, 0.5, 0}, Point{0, 8, 0}, Point{0, 2, 0}})
    EXPECT_NEAR(node(GP_DENSITY, p), expected(p), 1e-6) << p[0] << " " << p[1];
  EXPECT_GT(node(GP_DENSITY, {0, 8, 0}), 0.0f);  // 4 A from the excluded-volume point only
  dtObject(ob, KF_simple);
  std::vector<Atom> pile(120, Atom{"c", 111, 20, 0, 0});
  receptor(pile, 1, "pile");
  sh->slat1 = 0;
  EXPECT_EQ(node(GP_DENSITY, {20, 0, 0}), 100.0f);
}

// Property maps: each existing map k sums weight k of the code times
// exp(-d^2/sigma^2) within vwCutoff (sigma = GRID.gpGaussianRadius); the
// pharmacophore points 315-320 count, other virtual codes do not, a
// direction point counts unless it directs an acceptor or aromatic point,
// and an aromatic point with a direction reaches along it.
TEST_F(GridFieldsTest, PropertyMaps) {
  for (int k = 0; k < 7; ++k) sh->atomCodes[111].prop[k] = static_cast<float>(k + 1);
  sh->atomCodes[315].prop[0] = 10;
  sh->atomCodes[317].prop[1] = 20;
  sh->atomCodes[322].prop[2] = 30;
  sh->atomCodes[310].prop[0] = 1000;
  S_OB* ob = receptor({{"c1", 111, 0, 0, 0}, {"qa", 315, 0, 1, 0}, {"qm", 317, 1, 0, 0}, {"qv", 322, 1, 0, 1},
                       {"vb", 310, 0, 0, 1}, {"qv2", 322, 0, 1, 1}, {"qv3", 322, 3, 0, 0}});
  seltree::bond(seltree::atomAt(ob, 2), seltree::atomAt(ob, 3));  // qv directs qm
  seltree::bond(seltree::atomAt(ob, 5), seltree::atomAt(ob, 1));  // qv2 directs qa
  S_VAMP* g1 = box("m_g1", {4, 0, 0}, {1, 1, 1}, 0.5);
  S_VAMP* g2 = box("m_g2", {4, 0, 0}, {1, 1, 1}, 0.5);
  S_VAMP* g3 = box("m_g3", {4, 0, 0}, {1, 1, 1}, 0.5);
  slot(GR_GP, 0, g1), slot(GR_GP, 1, g2), slot(GR_GP, 2, g3);
  ASSERT_EQ(make(TM_GP, g1, 0), 1);
  // The node (2,0,0): c1 and qa at d^2 4 and 5, the lone direction point
  // qv3 at 1; qm at 1 directed along z, |(A - P) x (V - A)|^2 = 1 taken off.
  auto g = [](double d2) { return std::exp(-d2 / 1.44); };
  EXPECT_NEAR(value(g1, 0), 1 * g(4) + 10 * g(5), 1e-6);
  EXPECT_NEAR(value(g2, 0), 2 * g(4) + 20 * g(0), 1e-6);
  EXPECT_NEAR(value(g3, 0), 3 * g(4) + 30 * g(1), 1e-6);
  // Without the direction the aromatic point is an ordinary one.
  seltree::atomAt(ob, 3)->code = &sh->atomCodes[111];
  ASSERT_EQ(make(TM_GP, g1, 0), 1);
  EXPECT_NEAR(value(g2, 0), 2 * g(4) + 2 * g(2) + 20 * g(1), 1e-6);
}

TEST_F(GridFieldsTest, UnknownKind) {
  receptor(kReceptor);
  S_VAMP* m = at({0, 0, 0});
  EXPECT_EQ(make(1, m, 0), 0);
  EXPECT_NE(reported.find("[1960] vek-absurd in mkGridPotential: term=14"), std::string::npos) << reported;
  EXPECT_EQ(make(99, m, 0), 0);
  EXPECT_NE(reported.find("[1960] vek-absurd in mkGridPotential: term=99"), std::string::npos) << reported;
}

// An interrupt stops the node loops: the call still succeeds, the values
// are left as they were and the interrupt is cleared.
TEST_F(GridFieldsTest, Interrupt) {
  receptor(kReceptor);
  S_VAMP* m = box("m_ge", {0, 0, 0}, {4, 4, 4}, 0.5, -3);
  sh->userInterrupt = 1;
  EXPECT_EQ(make(TM_GE, m, 0), 1);
  EXPECT_EQ(value(m, 3, 3, 3), -3.0f);
  EXPECT_EQ(sh->userInterrupt, 0);
}

// With l_info the progress line of every section and the done line; with
// l_warn as well, the hint above 8,000,000 node-atom pairs. The label
// names the map.
TEST_F(GridFieldsTest, LinesAndLabel) {
  receptor(kReceptor);
  setLogical("l_info", 1);
  S_VAMP* m = box("m_el", {0, 0, 0}, {1, 1, 2}, 0.5);
  ASSERT_EQ(make(TM_EL, m, 0), 1);
  EXPECT_EQ(printed, "\r m_ge... 0.0%\r m_ge...50.0%\r m_el... done \n");
  EXPECT_STREQ(static_cast<const char*>(m->fi) + 224, "m_el");
  S_VAMP* big = box("m_ge", {0, 0, 0}, {200, 200, 70}, 0.5);
  sh->userInterrupt = 1;
  ASSERT_EQ(make(TM_GE, big, 0), 1);
  EXPECT_EQ(printed.find("     Hints:"), std::string::npos);
  setLogical("l_warn", 1);
  sh->userInterrupt = 1;
  ASSERT_EQ(make(TM_GE, big, 0), 1);
  EXPECT_EQ(printed.rfind("     Hints: 1. interrupt with ^\\;  2. decrease the box;  3. increase the r_gridStep argument\n", 0), 0u)
      << printed;
}

// The source atoms' object is current while the map is made, and the
// current object comes back afterwards.
TEST_F(GridFieldsTest, SourceInAnotherObject) {
  S_OB* first = receptor({{"c1", 111, 50, 0, 0, 3.0}}, 1, "first");
  S_OB* second = receptor(kReceptor, 1, "second");
  sh->cuob = first;
  const int slot = 21;
  for (S_AT* a = obFirstAtom(second); a; a = a->next) a->selMask |= 1u << slot;
  second->selMask |= 1u << slot;
  sh->slat1 = slot;
  EXPECT_NEAR(node(TM_EL, {6, 0, 0}), coulomb({6, 0, 0}), 1e-4);
  EXPECT_EQ(sh->cuob, first);
}

// A record whose value block is shorter than its header says, or whose
// axis words are not a permutation of 1-3, is refused.
TEST_F(GridFieldsTest, BadRecords) {
  receptor(kReceptor);
  S_VAMP* m = box("m_el", {0, 0, 0}, {2, 2, 2}, 0.5);
  m->bytes -= 4;
  EXPECT_EQ(make(TM_EL, m, 0), 0);
  EXPECT_NE(reported.find(" map m_el does not hold the grid its header describes"), std::string::npos) << reported;
  m->bytes += 4;
  static_cast<int32_t*>(m->fi)[17] = 1;
  EXPECT_EQ(make(TM_EL, m, 0), 0);
  static_cast<int32_t*>(m->fi)[17] = 2;
  static_cast<int32_t*>(m->fi)[0] = 0x7fffffff;
  static_cast<int32_t*>(m->fi)[1] = 0x7fffffff;
  EXPECT_EQ(make(TM_EL, m, 0), 0);
}

TEST_F(GridFieldsTest, CountOfPropertyMaps) {
  EXPECT_EQ(n_gp_maps(), 1);
  sh->atomCodes[111].prop[2] = 0.5f;
  EXPECT_EQ(n_gp_maps(), 3);
  sh->atomCodes[121].prop[6] = -1.0f;
  EXPECT_EQ(n_gp_maps(), 7);
  sh->atomCodes[121].prop[6] = 0;
  sh->atomCodes[499].prop[6] = 1.0f;  // beyond the codes read, or undefined
  sh->atomCodes[499].defined = 0;
  EXPECT_EQ(n_gp_maps(), 3);
}

// Through the map command: gh and gc make m_gh, m_gc and m_gl in one pass;
// gp makes as many property maps as the weights set by set type property
// need.
TEST_F(GridFieldsTest, ThroughTheMapCommand) {
  receptor(kReceptor);
  run("make map potential \"gh,gc\" {-2.,-2.,-2.,2.,2.,2.} 0.5\n");
  auto map = [](const char* name) {
    int type = 0;
    S_VAMP* m = static_cast<S_VAMP*>(fnimnaValue(name, &type));
    return type == WD_MAP ? m : nullptr;
  };
  ASSERT_NE(map("m_gc"), nullptr) << reported;
  ASSERT_NE(map("m_gl"), nullptr);
  ASSERT_NE(map("m_gh"), nullptr);
  // Node (2, 0, 0) of the box from -2 A at 0.5 A.
  EXPECT_NEAR(value(map("m_gc"), 8, 4, 4), vdw(8, {2, 0, 0}, true), 1e-5);
  EXPECT_NEAR(value(map("m_gl"), 8, 4, 4), vdw(21, {2, 0, 0}, true), 1e-5);
  EXPECT_NEAR(value(map("m_gh"), 8, 4, 4), vdw(1, {2, 0, 0}, true), 1e-5);
  run("set type property only {111} {1.,0.,2.}\nmake map potential \"gp\" {-2.,-2.,-2.,2.,2.,2.} 0.5\n");
  ASSERT_NE(map("m_g3"), nullptr) << reported;
  EXPECT_EQ(map("m_g4"), nullptr);
  EXPECT_NEAR(value(map("m_g3"), 8, 4, 4), 2 * std::exp(-4 / 1.44), 1e-6);
  EXPECT_NEAR(value(map("m_g1"), 8, 4, 4), std::exp(-4 / 1.44), 1e-6);
  EXPECT_EQ(value(map("m_g2"), 8, 4, 4), 0.0f);
}

// On 1ubi (tests/data/pdb), every node of a box across the protein agrees
// with sums over all its atoms: the cells around a node hold every atom
// within the cut-offs. With l_bug the van der Waals kinds list their values.
TEST_F(GridFieldsTest, UbiquitinAgainstAllAtoms) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  std::vector<Atom> atoms;
  int k = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next, ++k) {
    if (!(a->selMask & 1u) || isVirtual(a)) continue;
    a->charge = static_cast<float>((k % 7 - 3) * 0.1);
    atoms.push_back({a->name, atomCode(a), a->x, a->y, a->z, a->charge});
  }
  ASSERT_GT(atoms.size(), 500u);
  S_VAMP* el = box("m_el", {10, 10, 5}, {9, 8, 7}, 2.5);
  S_VAMP* gc = box("m_gc", {10, 10, 5}, {9, 8, 7}, 2.5);
  slot(GR_GC, 1, nullptr);
  ASSERT_EQ(make(TM_EL, el, 0), 1) << reported;
  ASSERT_EQ(make(TM_GC, gc, 0), 1) << reported;
  for (int s = 0; s < 7; ++s)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 9; ++c) {
        const Point p{(10 + c) * 2.5, (10 + r) * 2.5, (5 + s) * 2.5};
        double q = 0;
        for (const Atom& a : atoms) {
          const double d2 = d2of(a, p);
          if (d2 <= 225) q += a.q * (1 / (d2 < 3 ? std::sqrt(3.0) : std::sqrt(d2)) - 1 / 15.0);
        }
        EXPECT_NEAR(value(el, c, r, s), 332 * q, 1e-3 * (1 + std::fabs(332 * q))) << c << " " << r << " " << s;
        const double v = vdw(8, p, true, atoms);
        EXPECT_NEAR(value(gc, c, r, s), v, 1e-4 * (1 + std::fabs(v))) << c << " " << r << " " << s;
      }
  // The box lies across the protein: repulsion at some nodes, attraction at others.
  float lo = 0, hi = 0;
  for (long long i = 0; i < 9 * 8 * 7; ++i) lo = std::fmin(lo, gc->grid[i]), hi = std::fmax(hi, gc->grid[i]);
  EXPECT_LT(lo, -0.1f);
  EXPECT_GT(hi, 1.0f);
  S_VAMP* two = box("m_gc", {10, 10, 5}, {2, 1, 1}, 2.5);
  setLogical("l_bug", 1);
  ASSERT_EQ(make(TM_GC, two, 0), 1);
  char expected[128];
  std::snprintf(expected, sizeof expected, "0 0 0 %f\n0 0 1 %f\n", double(value(two, 0)), double(value(two, 1)));
  EXPECT_NE(printed.find(expected), std::string::npos) << printed;
}

}  // namespace gridpotential_test
