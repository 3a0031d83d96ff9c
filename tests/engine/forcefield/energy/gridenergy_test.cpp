// Tests of the grid-map energy terms (fugdGrid, mkGrTerms) on map records
// made by hand: the quadratic B-spline on and between nodes, the
// coefficient of every term, the exterior penalty, the margin band, layers
// and the refusals, hydrogen-bond node sums and points (placed as aftoco
// places them), surface areas and Born radii from "m_ga", the listing
// mode; finite-difference gradients of all terms on a small ligand inside
// the box, across its face and in the margin band.
#include "engine/forcefield/energy/gridenergy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/gridterms.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/pairlists.h"  // mksfli, bornSlots
#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/acceptors.h"
#include "engine/objects/build/objnames.h"  // obst
#include "engine/objects/model/objgeom.h"  // aftoco
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/sourcedir.h"

namespace gridenergy_test {

using testshell::drain;
using Field = std::function<double(double, double, double)>;

// Atom codes of the built-in table (with their MMFF94 types).
enum {
  CD_HC = 1,      // h, 5: hydrogen on carbon
  CD_HO = 2,      // ho, 21: hydroxyl hydrogen
  CD_HN = 5,      // hm, 23: hydrogen on nitrogen
  CD_HC6 = 6,     // hc, 5
  CD_O3 = 50,     // hydroxyl oxygen, 6
  CD_O2 = 80,     // carbonyl oxygen, 7
  CD_OW = 84,     // water oxygen, 70
  CD_C3 = 100,    // alkyl carbon, 1
  CD_C2 = 101,    // vinyl carbon, 2
  CD_C3M = 111,   // alkyl carbon, 1
  CD_C3E = 112,
  CD_C3H = 113,
  CD_N3 = 190,    // amine nitrogen, 8
  CD_S = 250,     // thiol sulfur, 15
  CD_SS = 251,    // sulfur, 15
  CD_F = 264,     // fluorine, 11
  CD_CL = 265,    // chlorine, 12
  CD_O2N = 73,    // oxygen, 32
};

// A box of nodes: counts, start indices and step (the same on every axis).
struct Box {
  int n[3];
  int start[3];
  double h;
};

const Box kBox = {{25, 25, 25}, {0, 0, 0}, 0.4};  // 0 to 9.6 A on each axis

// One ligand atom: name, tree parent (null: the frame), code, position,
// charge.
struct Atom {
  const char* name;
  const char* parent;
  int code;
  double x, y, z;
  double q = 0;
};

// A small ligand near the middle of kBox: two carbons with a hydroxyl, an
// amine, a thiol sulfur and a carbonyl-like oxygen.
const std::vector<Atom> kLigand = {
    {"c1", nullptr, CD_C3, 4.0, 4.5, 4.2, -0.1}, {"c2", "c1", CD_C3, 5.4, 4.6, 4.4, 0.2},
    {"o3", "c2", CD_O3, 6.0, 5.8, 4.9, -0.6},    {"h4", "o3", CD_HO, 6.9, 5.7, 5.3, 0.4},
    {"h5", "c1", CD_HC, 3.6, 3.6, 4.7, 0.05},    {"n6", "c2", CD_N3, 5.9, 3.5, 3.7, -0.8},
    {"h7", "n6", CD_HN, 6.8, 3.7, 3.3, 0.35},    {"s8", "c1", CD_S, 3.2, 5.6, 3.3, -0.2},
    {"o9", "c1", CD_O2, 3.7, 4.2, 5.6, -0.5},    {"h10", "n6", CD_HN, 5.5, 3.1, 2.9, 0.35},
};

class GridEnergyTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = 0;
  }
  // The map variable name over box: the values f at the node positions,
  // layer l (from 0) holding (l + 1) f; the header as the map maker writes
  // it.
  S_VAMP* map(const char* name, const Box& b, const Field& f, int layers = 1) {
    S_VAMP* m = &sh->vamp[variable(name, WD_MAP)];
    const long long n = static_cast<long long>(b.n[0]) * b.n[1] * b.n[2];
    m->bytes = 1024 + 4 * n * layers;
    m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
    m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
    m->layers = layers;
    int32_t* w = static_cast<int32_t*>(m->fi);
    float* r = static_cast<float*>(m->fi);
    for (int k = 0; k < 3; k++) {
      w[k] = b.n[k];
      w[4 + k] = b.start[k];
      w[7 + k] = b.n[k] - 1;
      r[10 + k] = static_cast<float>((b.n[k] - 1) * b.h);
      r[13 + k] = static_cast<float>(M_PI / 2);
      w[16 + k] = k + 1;
      r[25 + 4 * k] = static_cast<float>(b.h);
    }
    w[3] = 2;
    std::strncpy(reinterpret_cast<char*>(w + 56), name, 80);
    long long i = 0;
    for (int l = 0; l < layers; l++)
      for (int s = 0; s < b.n[2]; s++)
        for (int r2 = 0; r2 < b.n[1]; r2++)
          for (int c = 0; c < b.n[0]; c++, i++)
            m->grid[i] = static_cast<float>((l + 1) * f((b.start[0] + c) * b.h, (b.start[1] + r2) * b.h,
                                                        (b.start[2] + s) * b.h));
    return m;
  }
  S_VAMP* constant(const char* name, double v, const Box& b = kBox) {
    return map(name, b, [v](double, double, double) { return v; });
  }
  // Puts a map into a slot of the grid-term table directly (the slots
  // mkGrTerms does not relink).
  void slot(int row, int k, S_VAMP* m) { grTermTable()[row].maps[k] = m; }
  void on(std::initializer_list<int> terms) {
    for (int t : terms) sh->terms[t].active = 1;
  }
  // The ligand atoms as one residue of a new internal-coordinate object,
  // shifted by d.
  S_OB* ligand(const std::vector<Atom>& atoms, const double d[3] = nullptr) {
    std::vector<const char*> names, parents;
    for (const Atom& a : atoms) names.push_back(a.name), parents.push_back(a.parent);
    S_OB* ob = seltree::addObject("lig", 0, {seltree::Mol{"m", {seltree::Res{"lig", 1, names, 1}}}});
    seltree::treeByParents(ob, parents.data(), false);
    S_AT* x = obFirstAtom(ob);
    for (const Atom& a : atoms) {
      x->code = &sh->atomCodes[a.code];
      x->x = a.x + (d ? d[0] : 0), x->y = a.y + (d ? d[1] : 0), x->z = a.z + (d ? d[2] : 0);
      x->charge = x->vk->chargeCopy = static_cast<float>(a.q);
      x = x->next;
    }
    return ob;
  }
  S_AT* atom(int k) { return seltree::atomAt(sh->cuob, k); }
  // Only the atoms whose names begin with one of the letters are in the
  // source slot (5).
  void scoreOnly(const char* letters) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      a->selMask &= ~(1u << 5);
      if (std::strchr(letters, a->name[0])) a->selMask |= 1u << 5;
    }
    sh->slat1 = 5;
  }
  // fugdGrid with every gradient cleared first, what it reported kept.
  double grid(int listing = 0) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->vk) a->vk->grad[0] = a->vk->grad[1] = a->vk->grad[2] = 0;
    drain(err);
    drain(out);
    double e = 0;
    reported = testshell::errorsOf([&] { e = fugdGrid(listing); });
    reported += drain(err);
    printed = drain(out);
    return e;
  }
  double value(int term) { return sh->terms[term].val; }
  void setReal(const char* name, double v) { setSettingReal(name, v); }
  void choose(const char* preference, const char* word) {
    run((std::string(preference) + " = \"" + word + "\"\n").c_str());
    ASSERT_EQ(reported, "") << preference;
  }
  // The smooth fields of the gradient tests, one per map.
  void smoothMaps(const Box& b = kBox) {
    map("m_gh", b, [](double x, double y, double z) { return 1.5 * std::sin(0.7 * x + 0.3) * std::cos(0.5 * y) + 0.04 * z; });
    map("m_gc", b, [](double x, double y, double z) { return std::cos(0.6 * x - 0.4 * z) + 0.3 * std::sin(0.8 * y); });
    map("m_gl", b, [](double x, double y, double z) { return 0.8 * std::sin(0.5 * x + 0.9 * y) - 0.2 * z; });
    map("m_ge", b, [](double x, double y, double z) { return 6 * std::sin(0.4 * x) * std::cos(0.3 * y + 0.5 * z); });
    map("m_gb", b, [](double x, double y, double z) { return 1.2 * std::sin(0.9 * x + 0.4 * y) * std::cos(0.6 * z + 0.2 * x) - 0.1; });
    map("m_gs", b, [](double x, double y, double z) { return -std::exp(-0.05 * ((x - 5) * (x - 5) + (y - 4) * (y - 4) + z)); });
    map("m_g1", b, [](double x, double y, double z) { return std::sin(x) + std::cos(y) * z / 5; });
    map("m_g3", b, [](double x, double y, double z) { return 0.5 * std::cos(0.7 * x + 0.2 * y - 0.3 * z); });
    slot(GR_GE, 2, map("m_gd", b, [](double x, double y, double z) { return 0.3 * std::sin(0.5 * x + 0.5 * y + 0.5 * z); }));
    ASSERT_EQ(mkGrTerms(0), 1);
    for (int c : {CD_C3, CD_O3, CD_N3, CD_S, CD_O2}) {
      sh->atomCodes[c].prop[0] = 0.5f + 0.1f * (c % 7);
      sh->atomCodes[c].prop[2] = -0.3f;
    }
  }
};

// ---- interpolation

TEST_F(GridEnergyTest, QuadraticSplineOnAndBetweenNodes) {
  // Nine nodes per axis, step 0.5: node i at 0.5 i.
  const Box b = {{9, 9, 9}, {0, 0, 0}, 0.5};
  auto delta = [](double x, double y, double z) { return x == 2.0 && y == 2.0 && z == 2.0 ? 1.0 : 0.0; };
  auto linear = [](double x, double y, double z) { return 1 + 2 * x - y + 0.5 * z; };
  auto square = [](double x, double, double) { return x * x; };
  struct Case {
    const char* what;
    Field f;
    double x, y, z;
    double expected;
  } cases[] = {
      // An atom on a node reads 1/8, 3/4, 1/8 along each axis.
      {"on the node", delta, 2.0, 2.0, 2.0, 0.75 * 0.75 * 0.75},
      {"one node away", delta, 2.5, 2.0, 2.0, 0.125 * 0.75 * 0.75},
      {"a diagonal node away", delta, 2.5, 1.5, 2.5, 0.125 * 0.125 * 0.125},
      {"half way", delta, 2.25, 2.0, 2.0, 0.5 * 0.75 * 0.75},
      {"between nodes", delta, 2.1, 2.2, 1.9, 0.71 * 0.59 * 0.71},
      // Linear fields come back exactly; x^2 gains h^2 / 4.
      {"linear", linear, 1.37, 2.71, 0.93, 1 + 2 * 1.37 - 2.71 + 0.5 * 0.93},
      {"square", square, 1.37, 2.0, 2.0, 1.37 * 1.37 + 0.25 * 0.25},
  };
  on({TM_GC});
  ligand({{"c", nullptr, CD_C3, 0, 0, 0}});
  for (const Case& c : cases) {
    map("m_gc", b, c.f);
    ASSERT_EQ(mkGrTerms(0), 1);
    atom(0)->x = c.x, atom(0)->y = c.y, atom(0)->z = c.z;
    EXPECT_NEAR(grid(), c.expected, 1e-6) << c.what;
    EXPECT_NEAR(value(TM_GC), c.expected, 1e-6) << c.what;
    EXPECT_EQ(reported, "") << c.what;
  }
  // The gradient of the linear field is its slope.
  map("m_gc", b, linear);
  mkGrTerms(0);
  atom(0)->x = 1.37, atom(0)->y = 2.71, atom(0)->z = 0.93;
  grid();
  EXPECT_NEAR(atom(0)->vk->grad[0], 2, 1e-5);
  EXPECT_NEAR(atom(0)->vk->grad[1], -1, 1e-5);
  EXPECT_NEAR(atom(0)->vk->grad[2], 0.5, 1e-5);
}

// ---- coefficients

TEST_F(GridEnergyTest, EachTermWeighsItsMapByItsRule) {
  // Constant maps of distinct values; each case one atom in the box.
  constant("m_gh", 1);
  constant("m_gc", 2);
  constant("m_gl", 3);
  constant("m_ge", 5);
  slot(GR_GE, 2, constant("m_gd", 7));
  constant("m_gs", 11);
  constant("m_g1", 13);
  constant("m_g3", 17);
  ASSERT_EQ(mkGrTerms(0), 1);
  const double tension = 0.012, diel = 4.0;
  const double vC = sh->hdty[sh->atomCodes[CD_C3].hydrationType].volume;
  const double vF = sh->hdty[sh->atomCodes[CD_F].hydrationType].volume;
  ASSERT_NE(vC, 0);
  sh->atomCodes[CD_C3].prop[0] = 2, sh->atomCodes[CD_C3].prop[2] = -1;
  struct Case {
    const char* what;
    Atom a;
    int term;
    double expected;
  } cases[] = {
      {"C-H hydrogen", {"h", nullptr, CD_HC, 4, 4, 4}, TM_GH, 1.0},
      {"polar hydrogen counts half", {"h", nullptr, CD_HO, 4, 4, 4}, TM_GH, 0.5},
      {"carbon reads m_gc", {"c", nullptr, CD_C3, 4, 4, 4}, TM_GC, 2.0},
      {"water oxygen counts twice", {"o", nullptr, CD_OW, 4, 4, 4}, TM_GC, 4.0},
      {"sulfur (Rvw 1.8) reads m_gl", {"s", nullptr, CD_S, 4, 4, 4}, TM_GC, 3.0},
      {"charge over dielConst with desolvation", {"c", nullptr, CD_C3, 4, 4, 4, 0.6}, TM_GE,
       0.6 / diel * 5 + 1.38 * vC / diel * 7},
      {"desolvation without charge", {"f", nullptr, CD_F, 4, 4, 4, 0}, TM_GE, 1.38 * vF / diel * 7},
      {"alkyl carbon code 111", {"c", nullptr, CD_C3M, 4, 4, 4}, TM_GS, tension * 11 * 11},
      {"alkyl carbon code 112", {"c", nullptr, CD_C3E, 4, 4, 4}, TM_GS, tension * 10 * 11},
      {"alkyl carbon code 113", {"c", nullptr, CD_C3H, 4, 4, 4}, TM_GS, tension * 7 * 11},
      {"alkyl carbon", {"c", nullptr, CD_C3, 4, 4, 4}, TM_GS, tension * 10 * 11},
      {"vinyl carbon: class 2", {"c", nullptr, CD_C2, 4, 4, 4}, TM_GS, tension * 6 * 11},
      {"carbonyl carbon has no class", {"c", nullptr, 121, 4, 4, 4}, TM_GS, 0},
      {"fluorine", {"f", nullptr, CD_F, 4, 4, 4}, TM_GS, tension * 4 * 11},
      {"chlorine", {"cl", nullptr, CD_CL, 4, 4, 4}, TM_GS, tension * 13 * 11},
      {"thiol sulfur", {"s", nullptr, CD_S, 4, 4, 4}, TM_GS, 0},
      {"sulfur code 251", {"s", nullptr, CD_SS, 4, 4, 4}, TM_GS, tension * 5 * 11},
      {"oxygen has no class", {"o", nullptr, CD_O3, 4, 4, 4}, TM_GS, 0},
      {"property maps with their weights", {"c", nullptr, CD_C3, 4, 4, 4}, TM_GP, -(2 * 13 + -1 * 17)},
  };
  on({TM_GH, TM_GC, TM_GE, TM_GS, TM_GP});
  for (const Case& c : cases) {
    ligand({c.a});
    const double e = grid();
    EXPECT_NEAR(value(c.term), c.expected, 1e-5) << c.what;
    EXPECT_NEAR(e, value(TM_GH) + value(TM_GC) + value(TM_GE) + value(TM_GS) + value(TM_GP), 1e-9) << c.what;
    EXPECT_EQ(reported, "") << c.what;
    dtObject(sh->cuob, 0);
  }
}

TEST_F(GridEnergyTest, OccupancyAndGpWeightsScaleTheTerms) {
  constant("m_gc", 2);
  constant("m_g1", 3);
  ASSERT_EQ(mkGrTerms(0), 1);
  sh->atomCodes[CD_C3].prop[0] = 1;
  on({TM_GC, TM_GP});
  ligand({{"c", nullptr, CD_C3, 4, 4, 4}});
  atom(0)->occ = 0.25f;
  grid();
  EXPECT_NEAR(value(TM_GC), 2.0, 1e-6);
  EXPECT_NEAR(value(TM_GP), -3.0, 1e-6);
  choose("GRID.weight", "occupancy");
  static_cast<S_VADBAY*>(settingRecord("gpWeights", WD_RARRAY))->pt[0] = 0.5;
  grid();
  EXPECT_NEAR(value(TM_GC), 0.5, 1e-6);
  EXPECT_NEAR(value(TM_GP), -0.375, 1e-6);
}

TEST_F(GridEnergyTest, GcMethodsChooseTheHeavyAtomFactor) {
  constant("m_gc", 2);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GC});
  ligand({{"c", nullptr, CD_C3, 4, 4, 4}});
  atom(0)->brad = 1.75f;
  const double element = sh->vwty[sh->atomCodes[CD_C3].vdwType].element;
  ASSERT_EQ(element, 6);
  struct Case {
    const char* method;
    double expected;
  } cases[] = {{"vw", 2.0}, {"density", -6 * 2.0}, {"field", 1.75 * 2.0}};
  for (const Case& c : cases) {
    choose("gcMethod", c.method);
    grid();
    EXPECT_NEAR(value(TM_GC), c.expected, 1e-6) << c.method;
  }
}

TEST_F(GridEnergyTest, HeavyAtomsAboveFourFifthsOfMaxVwAreCounted) {
  on({TM_GC, TM_GH});
  ligand({{"c", nullptr, CD_C3, 4, 4, 4}, {"o", nullptr, CD_O3, 5, 5, 5}, {"h", nullptr, CD_HC, 4.5, 4.5, 4.5}});
  struct Case {
    double value;
    double count;
  } cases[] = {{3.5, 2}, {3.1, 0}, {-5, 0}};
  for (const Case& c : cases) {
    constant("m_gc", c.value);
    constant("m_gh", 10);
    mkGrTerms(0);
    grid();
    EXPECT_EQ(settingReal("r_2out", -1), c.count) << c.value;
  }
}

// ---- outside the box

TEST_F(GridEnergyTest, MissingNodesReadThePenaltyAndFarAtomsGetMaxVw) {
  // A zero map from 0 to 4 A, step 0.5; the atoms leave it along -x.
  const Box b = {{9, 9, 9}, {0, 0, 0}, 0.5};
  constant("m_gc", 0, b);
  constant("m_gh", 0, b);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GC, TM_GH});
  ligand({{"c", nullptr, CD_C3, 0, 2, 2}, {"h", nullptr, CD_HC, 0, 2, 2}});
  const double P = 4.0;
  struct Case {
    double beyond;  // distance below the lower x face
    double expected;
  } cases[] = {
      {0.0, P / 8}, {0.25, P / 2}, {0.5, 7 * P / 8}, {0.74, P * (1 - 0.5 * 0.02 * 0.02)}, {0.76, P}, {30, P},
  };
  for (const Case& c : cases) {
    atom(0)->x = atom(1)->x = -c.beyond;
    grid();
    EXPECT_NEAR(value(TM_GC), c.expected, 1e-6) << c.beyond;
    EXPECT_NEAR(value(TM_GH), c.expected, 1e-6) << c.beyond;
    if (c.beyond > 1) {
      EXPECT_EQ(atom(0)->vk->grad[0], 0);
      EXPECT_EQ(atom(1)->vk->grad[0], 0);
    }
  }
  choose("GRID.gcghExteriorPenalty", "zero");
  for (const Case& c : cases) {
    atom(0)->x = atom(1)->x = -c.beyond;
    EXPECT_EQ(grid(), 0) << c.beyond;
  }
}

TEST_F(GridEnergyTest, AcceptorPseudoAtomsTakePartInGbOnly) {
  // Code 310 is virtual: it is scored all the same, but only by gb, and
  // far out it takes no van der Waals penalty.
  constant("m_gc", 2);
  constant("m_gb", -1);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GC, TM_GB});
  setLogical("l_ecep", 0);
  ligand({{"ob", nullptr, 310, 4, 4, 4}, {"ob", nullptr, 310, 40, 4, 4}});
  EXPECT_NEAR(grid(), -1.0, 1e-6);  // an acceptor by its name, on the -1 map
  EXPECT_EQ(value(TM_GC), 0);
  // Outside the structure (mask bit 0 clear) it is still scored.
  scoreOnly("o");
  atom(0)->selMask &= ~1u;
  EXPECT_NEAR(grid(), -1.0, 1e-6);
}

TEST_F(GridEnergyTest, MarginBandRampsUpThroughPenaltyNodes) {
  // Margin 2 A at step 0.5: M = 2.75, M - 2h = 1.75.
  const Box b = {{9, 9, 9}, {0, 0, 0}, 0.5};
  constant("m_gc", 0, b);
  ASSERT_EQ(mkGrTerms(0), 1);
  setReal("GRID.margin", 2.0);
  on({TM_GC});
  ligand({{"c", nullptr, CD_C3, 0, 2, 2}});
  const double P = 4.0;
  struct Case {
    double beyond;
    double expected;
  } cases[] = {
      {0.5, 0},                       // inner: the missing nodes read 0
      {1.0, 0},                       // margin zone
      {1.7, 0},
      {1.9, P * 0.5 * 0.3 * 0.3},     // far node penalty, t = 0.2
      {2.0, P / 8},                   // far node penalty, on a node
      {2.25, P / 2},                  // half way, the far node at weight 1/2
      {2.5, 7 * P / 8},               // the nearest node too
      {2.7, P * (1 - 0.5 * 0.1 * 0.1)},
      {2.8, P},                       // beyond the margin
  };
  for (const Case& c : cases) {
    atom(0)->x = -c.beyond;
    grid();
    EXPECT_NEAR(value(TM_GC), c.expected, 1e-6) << c.beyond;
  }
  // 2.3 A beyond either face: both nodes on the far side are penalty nodes.
  for (double x : {-2.3, 4.0 + 2.3}) {
    atom(0)->x = x;
    grid();
    EXPECT_NEAR(value(TM_GC), P * (0.59 + 0.005), 1e-6) << x;
  }
}

// ---- refusals

TEST_F(GridEnergyTest, LayerBeyondTheMapsFails) {
  constant("m_gc", 1);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GC});
  ligand({{"c", nullptr, CD_C3, 4, 4, 4}});
  setInteger("grid4Dlayer", 2);
  EXPECT_EQ(grid(), 0);
  EXPECT_NE(reported.find("layer number 2 out of range 1:1"), std::string::npos) << reported;
  EXPECT_EQ(value(TM_GC), 0);
  // A map of three layers: layer 2 holds twice the values.
  map("m_gc", kBox, [](double, double, double) { return 1.0; }, 3);
  mkGrTerms(0);
  EXPECT_NEAR(grid(), 2.0, 1e-6);
  EXPECT_EQ(reported, "");
  setInteger("grid4Dlayer", 4);
  EXPECT_EQ(grid(), 0);
  EXPECT_NE(reported.find("layer number 4 out of range 1:3"), std::string::npos) << reported;
}

TEST_F(GridEnergyTest, WrongAxisOrderIsRefused) {
  S_VAMP* m = constant("m_gc", 1);
  int32_t* w = static_cast<int32_t*>(m->fi);
  w[16] = 3, w[17] = 2, w[18] = 1;
  ASSERT_EQ(mkGrTerms(0), 1);
  constant("m_gh", 1);
  mkGrTerms(0);
  on({TM_GC, TM_GH});
  ligand({{"h", nullptr, CD_HC, 4, 4, 4}});
  EXPECT_EQ(grid(), 0);
  EXPECT_NE(reported.find("[3422] unsupported map type: XYZ (X-sections). Reformat to the ZYX type (Z-sections)"),
            std::string::npos)
      << reported;
  EXPECT_EQ(value(TM_GH), 0);
}

TEST_F(GridEnergyTest, MissingFirstMapSwitchesItsTermOff) {
  constant("m_gh", 1);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GC, TM_GH, TM_GB});
  ligand({{"h", nullptr, CD_HC, 4, 4, 4}});
  EXPECT_NEAR(grid(), 1.0, 1e-6);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->terms[TM_GC].active, 0);
  EXPECT_EQ(sh->terms[TM_GB].active, 0);
  EXPECT_EQ(sh->terms[TM_GH].active, 1);
}

TEST_F(GridEnergyTest, MapsThatDoNotFitAreNotRead) {
  constant("m_gh", 1);
  // A map on another grid.
  const Box other = {{10, 25, 25}, {0, 0, 0}, 0.4};
  constant("m_gc", 1, other);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GC, TM_GH});
  ligand({{"h", nullptr, CD_HC, 4, 4, 4}});
  EXPECT_EQ(grid(), 0);
  EXPECT_NE(reported.find("[2985]  All potential maps used should have the same dimensions"), std::string::npos)
      << reported;
  // A header that claims more nodes than the record holds: as if missing.
  S_VAMP* gc = constant("m_gc", 1);
  static_cast<int32_t*>(gc->fi)[2] = 1000;
  mkGrTerms(0);
  EXPECT_NEAR(grid(), 1.0, 1e-6);
  EXPECT_EQ(sh->terms[TM_GC].active, 0);
  // Layers the values do not hold.
  on({TM_GC});
  gc = constant("m_gc", 1);
  gc->layers = 2;
  mkGrTerms(0);
  EXPECT_NEAR(grid(), 1.0, 1e-6);
  EXPECT_EQ(sh->terms[TM_GC].active, 0);
}

// ---- hydrogen bonds

TEST_F(GridEnergyTest, HydrogenBondsAtTheAtomOrAtItsPoints) {
  ligand(kLigand);
  // The gb map: a constant; the atoms' hydrogen-bond energies by mode.
  struct Case {
    const char* what;
    double v;
    bool oldMaps, ecep;
    const char* atoms;  // which atoms score, by first letter of their names
    double expected;
  } cases[] = {
      // Donor node sums (old maps) count positive nodes: h4, h7, h10.
      {"donor sums", 1.0, true, false, "h", -3.0},
      {"donor sums ignore negative nodes", -1.0, true, false, "h", 0.0},
      // Acceptor node sums count negative nodes: o3, o9, n6 (type 8), s8.
      {"acceptor sums", -1.0, false, false, "nos", -4.0},
      // Donor points on the positive map: one each.
      {"donor points", 1.0, false, false, "h", -3.0},
      // Acceptor points: o3 1, o9 2, n6 1, s8 2, each -1.
      {"acceptor points", -1.0, true, true, "nos", -6.0},
      {"acceptor points need negative nodes", 1.0, true, true, "nos", 0.0},
  };
  for (const Case& c : cases) {
    constant("m_gb", c.v);
    ASSERT_EQ(mkGrTerms(0), 1);
    setLogical("l_oldMaps", c.oldMaps);
    setLogical("l_ecep", c.ecep);
    on({TM_GB});
    scoreOnly(c.atoms);
    EXPECT_NEAR(grid(), c.expected, 1e-5) << c.what;
    EXPECT_EQ(reported, "") << c.what;
  }
  sh->slat1 = 0;
}

TEST_F(GridEnergyTest, HydrogenBondFactorsAndExclusions) {
  constant("m_gb", 1.0);
  ASSERT_EQ(mkGrTerms(0), 1);
  on({TM_GB});
  // A C-H hydrogen and the hydrogen of code 6 are no donors.
  setLogical("l_oldMaps", 1);
  ligand({{"h", nullptr, CD_HC6, 4, 4, 4}, {"h", nullptr, CD_HC, 4.5, 4, 4}, {"h", nullptr, CD_HO, 5, 4, 4}});
  EXPECT_NEAR(grid(), -1.0, 1e-6);
  dtObject(sh->cuob, 0);
  constant("m_gb", -1.0);
  mkGrTerms(0);
  setLogical("l_ecep", 1);
  // Three directions count 0.66 each: an oxygen on phosphorus (MMFF 25).
  const int p25 = sh->mmff2atcd[25];
  ASSERT_GT(p25, 0);
  struct Case {
    const char* what;
    int code, parentCode;
    double expected;
  } cases[] = {
      {"carbonyl oxygen: two points", CD_O2, CD_C3, -2.0},
      {"on phosphorus: three points at 0.66", CD_O2, p25, -3 * 0.66},
      {"atom code 73 counts half", CD_O2N, CD_C3, -2 * 0.5},
  };
  for (const Case& c : cases) {
    ligand({{"c1", nullptr, CD_C3, 4, 4, 4}, {"c2", "c1", c.parentCode, 5.4, 4.2, 4.1}, {"o3", "c2", c.code, 6.1, 5.3, 4.3}});
    scoreOnly("o");
    EXPECT_NEAR(grid(), c.expected, 1e-5) << c.what;
    dtObject(sh->cuob, 0);
  }
}

TEST_F(GridEnergyTest, HydrogenBondPointsArePlacedAsAftocoPlacesThem) {
  // On v = x (donors, positive nodes) and v = -x (acceptors) a point's S is
  // minus its x coordinate, the field being linear.
  ligand(kLigand);
  on({TM_GB});
  setLogical("l_oldMaps", 0);
  setLogical("l_ecep", 0);
  map("m_gb", kBox, [](double x, double, double) { return x; });
  ASSERT_EQ(mkGrTerms(0), 1);
  S_AT scratch{};
  double expected = 0;
  for (int k : {3, 6, 9}) {
    S_AT* h = atom(k);
    S_AT* p = h->vk->parent;
    ASSERT_EQ(aftoco(p->vk->parent, p, h, &scratch, 0, 0, 179 * M_PI / 180, 0.6), 1);
    expected -= scratch.x;
  }
  EXPECT_NEAR(grid(), expected, 1e-5);
  // Acceptors with l_ecep: 1.2 A from the atom without old maps.
  setLogical("l_ecep", 1);
  map("m_gb", kBox, [](double x, double, double) { return -x; });
  mkGrTerms(0);
  // The donors' points find no positive node now.
  expected = 0;
  for (int k : {2, 5, 7, 8}) {
    S_AT* a = atom(k);
    double angle = 0, step = 0;
    S_AT *r1 = nullptr, *r2 = nullptr;
    const int n = calcAcceptorParams(a, &angle, &step, &r1, &r2);
    ASSERT_GT(n, 0) << a->name;
    for (int i = 1; i <= n; i++) {
      ASSERT_EQ(aftoco(r2, r1, a, &scratch, 0, i * step, angle, 1.2), 1);
      expected -= scratch.x;
    }
  }
  EXPECT_NEAR(grid(), expected, 1e-5);
  // With l_bug each acceptor point is listed.
  setLogical("l_bug", 1);
  grid();
  EXPECT_NE(printed.find("ATOM    1 C    ACC A   1    "), std::string::npos) << printed;
  EXPECT_NE(printed.find("ATOM    2 C    ACC A   1    "), std::string::npos) << printed;
  setLogical("l_bug", 0);
}

// ---- gradients

TEST_F(GridEnergyTest, GradientsOfAllTermsMatchFiniteDifferences) {
  struct Case {
    const char* what;
    bool oldMaps, ecep, occupancy;
    double margin;
    double shift[3];
    const char* gcMethod;
  } cases[] = {
      {"inside, old maps, acceptor points", true, true, false, 0, {0, 0, 0}, "vw"},
      {"inside, donor points, acceptor sums", false, false, false, 0, {0, 0, 0}, "vw"},
      {"inside, all points, occupancy", false, true, true, 0, {0.13, -0.21, 0.17}, "density"},
      // s8, h5 and o9 within 1.5 steps below the lower x face.
      {"across the face", false, true, false, 0, {-3.5, 0, 0}, "field"},
      // Margin 2 at step 0.4: M = 2.6, band 1.8 to 2.6 beyond: s8 and h5
      // in the band, c1 and o9 in the margin zone.
      {"margin band", true, true, false, 2.0, {-5.45, 0, 0}, "vw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    smoothMaps();
    setLogical("l_oldMaps", c.oldMaps);
    setLogical("l_ecep", c.ecep);
    choose("GRID.weight", c.occupancy ? "occupancy" : "constant");
    choose("gcMethod", c.gcMethod);
    setReal("GRID.margin", c.margin);
    on({TM_GH, TM_GC, TM_GE, TM_GB, TM_GS, TM_GP});
    ligand(kLigand, c.shift);
    int k = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next, k++) {
      a->occ = 0.5f + 0.05f * k;
      a->brad = 1.2f + 0.1f * k;
    }
    const double e = grid();
    EXPECT_NE(e, 0);
    EXPECT_EQ(reported, "");
    for (int t : {TM_GH, TM_GC, TM_GE, TM_GB, TM_GS, TM_GP}) EXPECT_NE(value(t), 0) << sh->terms[t].code;
    auto m = gradcheck::cartesianMismatches(obFirstAtom(sh->cuob), [&] { return grid(); });
    EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
    dtObject(sh->cuob, 0);
  }
}

// ---- accessibility and Born radii

TEST_F(GridEnergyTest, SurfaceAreasComeFromTheAccessibilityMap) {
  S_VAMP* ga = map("m_ga", kBox, [](double x, double y, double z) { return 0.1 * x + 0.05 * y + 0.02 * z; });
  slot(GR_GE, 1, ga);
  on({TM_SF});
  ligand({{"c", nullptr, CD_C3, 4, 3, 2}, {"o", nullptr, CD_O3, 40, 3, 2}});
  EXPECT_EQ(grid(), 0);
  EXPECT_NEAR(atom(0)->area, 0.4 + 0.15 + 0.04, 1e-6);
  EXPECT_EQ(atom(1)->area, 1.0f);  // the outside cell
  // Without sf and generalized Born nothing reads the map.
  sh->terms[TM_SF].active = 0;
  atom(0)->area = 7;
  grid();
  EXPECT_EQ(atom(0)->area, 7.0f);
}

TEST_F(GridEnergyTest, BornRadiiAndTheirGradientsUnderGeneralizedBorn) {
  choose("electroMethod", "generalized Born");
  map("m_ge", kBox, [](double x, double y, double) { return 0.5 * x - 0.2 * y; });
  map("m_ga", kBox, [](double x, double y, double z) { return 2 + std::sin(0.5 * x) + 0.3 * std::cos(0.4 * y + 0.2 * z); });
  map("m_gd", kBox, [](double, double, double) { return 0.0; });
  on({TM_GE, TM_EL});
  ligand(kLigand);
  S_AT* far = atom(9);
  far->x = 60;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->bfac = 30;
  // The lists in generalized-Born mode give every atom its Born slots.
  drain(err);
  ASSERT_EQ(mksfli(0, 0, 0), 1) << drain(err);
  ASSERT_NE(bornSlots(atom(0)), nullptr);
  grid();
  EXPECT_EQ(reported, "");
  const double area = atom(0)->area;
  EXPECT_GT(area, 1);
  EXPECT_NEAR(atom(0)->brad, 1 / (area / 30 + 0.05), 1e-5);
  // Beyond the box the outside cell holds 0: the radius of a buried atom.
  EXPECT_EQ(far->area, 0.0f);
  EXPECT_NEAR(far->brad, 20, 1e-5);
  EXPECT_EQ(bornSlots(far)[0], 0.0f);
  // dR/dx, dR/dy, dR/dz against central differences of the radius.
  for (int k : {0, 2, 4, 7}) {
    S_AT* a = atom(k);
    grid();
    const float* s = bornSlots(a);
    double analytic[3] = {s[0], s[1], s[2]};
    for (int c = 0; c < 3; c++) {
      double* x = c == 0 ? &a->x : c == 1 ? &a->y : &a->z;
      const double h = 1e-3, x0 = *x;
      *x = x0 + h;
      grid();
      const double up = a->brad;
      *x = x0 - h;
      grid();
      const double down = a->brad;
      *x = x0;
      EXPECT_NEAR(analytic[c], (up - down) / (2 * h), 2e-3 * std::fabs(analytic[c]) + 1e-3) << a->name << c;
    }
  }
}

// ---- listing mode and relinking

TEST_F(GridEnergyTest, ListingModeRelinksAndWritesWeightedAtomEnergies) {
  constant("m_gh", 1);
  constant("m_gc", 2);
  constant("m_ge", 4);
  on({TM_GH, TM_GC, TM_GE});
  ligand({{"c", nullptr, CD_C3, 4, 4, 4, 0.8}, {"h", nullptr, CD_HC, 4.5, 4, 4, 0.2}, {"h", nullptr, CD_HC, 40, 4, 4}});
  ASSERT_EQ(grTermTable()[GR_GC].maps[0], nullptr);
  // The plain evaluation finds no maps in the table and switches the terms
  // off.
  EXPECT_EQ(grid(), 0);
  EXPECT_EQ(sh->terms[TM_GC].active, 0);
  on({TM_GH, TM_GC, TM_GE});
  const double e = grid(1);
  EXPECT_NE(grTermTable()[GR_GC].maps[0], nullptr);
  const double ge1 = 0.8 / 4 * 4, ge2 = 0.2 / 4 * 4;
  EXPECT_NEAR(e, 2 + ge1 + 1 + ge2 + 4.0, 1e-6);
  // gc, gh and gb weights 1, ge 0.2, plus 20.
  EXPECT_NEAR(atom(0)->bfac, 2 + 0.2 * ge1 + 20, 1e-5);
  EXPECT_NEAR(atom(1)->bfac, 1 + 0.2 * ge2 + 20, 1e-5);
  EXPECT_NEAR(atom(2)->bfac, 4.0 + 20, 1e-5);
  EXPECT_TRUE(sh->cuob->firstMol->flags & 0x10000u);
  EXPECT_NEAR(sh->cuob->firstMol->firstRes->reey, e, 1e-5);
  run("LIGAND.gcWeight = 3.\n");
  grid(1);
  EXPECT_NEAR(atom(0)->bfac, 3 * 2 + 0.2 * ge1 + 20, 1e-5);
}

TEST_F(GridEnergyTest, RelinkingKeepsSlotsWithoutAMapVariable) {
  S_VAMP* gc = constant("m_gc", 1);
  S_VAMP* ga = constant("m_ga", 1);
  slot(GR_GE, 1, nullptr);
  slot(GR_GH, 0, ga);  // a record under another name
  ASSERT_EQ(mkGrTerms(0), 1);
  EXPECT_EQ(grTermTable()[GR_GC].maps[0], gc);
  EXPECT_EQ(grTermTable()[GR_GH].maps[0], ga);  // no "m_gh": kept
  EXPECT_EQ(grTermTable()[GR_GE].maps[1], nullptr);  // "m_ga" is not relinked
  run("m_gh = 5\n");  // a real named m_gh is no map
  mkGrTerms(0);
  EXPECT_EQ(grTermTable()[GR_GH].maps[0], ga);
}


// ---- the 1hpv ligand through the command loop

// tests/data/mol2/LIG_1HPV.mol2 (the ligand of pdb 1hpv: 35 heavy atoms and
// 35 hydrogens) read and converted, every charge 1.
class GridLigandTest : public GridEnergyTest {
protected:
  void SetUp() override {
    GridEnergyTest::SetUp();
    if (HasFatalFailure()) return;
    run(("read mol2 \"" + testsource::sourceDir() + "/tests/data/mol2/LIG_1HPV.mol2\"\nconvert\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_EQ(sh->cuob->type, 0);
    residues = std::string(obst(sh->cuob)) + "/*";
    run(("set charge " + std::string(obst(sh->cuob)) + "//* 1\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // A box of step h around the ligand with pad nodes beyond its atoms.
  Box around(double h, int pad) {
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      const double c[3] = {a->x, a->y, a->z};
      for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    }
    Box b{};
    b.h = h;
    for (int k = 0; k < 3; k++) {
      b.start[k] = static_cast<int>(std::floor(lo[k] / h)) - pad;
      b.n[k] = static_cast<int>(std::ceil(hi[k] / h)) + pad - b.start[k] + 1;
    }
    return b;
  }
  // Energy over the ligand's residues for the terms; r_out.
  double energy(const char* terms) {
    run(("print Energy(" + residues + " \"" + terms + "\")\n").c_str());
    return settingReal("r_out", 0);
  }
  // The sum computed outside (tools/forcefield/peer_gridsum.py) of the
  // ligand's charges on map ge of box b: its stored values, the atoms.
  bool peerSum(const S_VAMP* ge, const Box& b, double* peer) {
    const std::string file = home + "/ge.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%d %d %d %.17g %.17g %.17g %.17g %.17g\n", b.n[0], b.n[1], b.n[2], b.h, b.start[0] * b.h,
                 b.start[1] * b.h, b.start[2] * b.h, settingReal("dielConst", 0));
    const long long n = static_cast<long long>(b.n[0]) * b.n[1] * b.n[2];
    for (long long i = 0; i < n; i++) std::fprintf(f, "%.9g\n", ge->grid[i]);
    int atoms = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      if (isVirtual(a)) continue;  // the converted object's frame atoms
      std::fprintf(f, "%.17g %.17g %.17g %.9g\n", a->x, a->y, a->z, a->vk->chargeCopy);
      atoms++;
    }
    std::fclose(f);
    EXPECT_EQ(atoms, 70);
    const std::string command =
        "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/forcefield/peer_gridsum.py' '" + file + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    const bool read = std::fscanf(p, "ge %lf", peer) == 1;
    pclose(p);
    return read;
  }
  std::string residues;
};

TEST_F(GridLigandTest, ElectrostaticGridEnergyMatchesTheSumComputedOutside) {
  const Box b = around(0.375, 3);
  S_VAMP* ge = map("m_ge", b, [](double x, double y, double z) {
    return 3 * std::sin(0.37 * x + 0.2) * std::cos(0.29 * y - 0.1 * z) + 0.05 * x;
  });
  double peer = 0;
  ASSERT_TRUE(peerSum(ge, b, &peer));
  const double ours = energy("ge");
  EXPECT_EQ(reported, "");
  EXPECT_NE(peer, 0);
  EXPECT_NEAR(ours, peer, 1e-4 * std::fabs(peer));
  EXPECT_NEAR(value(TM_GE), peer, 1e-4 * std::fabs(peer));
}

// The map made by the map command from the 1hpv protease with -0.5 on the
// four Asp 25 carboxylate oxygens and 0 elsewhere, read at the converted
// inhibitor's atoms (charges 1) as the sum computed outside reads it.
TEST_F(GridLigandTest, ElectrostaticGridEnergyOnTheReceptorsMap) {
  const char* receptor = "/usr/share/pymol/data/tut/1hpv.pdb";
  ASSERT_EQ(access(receptor, R_OK), 0) << receptor << " is missing: install pymol-data";
  S_OB* ligand = sh->cuob;
  run((std::string("read pdb \"") + receptor + "\" mute\nset charge a_1hpv.//* 0.\n"
       "set charge a_1hpv.*/25/od* -0.5\nmake map potential \"ge\" a_1hpv.//* {1.,8.,-3.,18.,24.,21.}\n"
       "set object " + std::string(obst(ligand)) + "\n")
          .c_str());
  ASSERT_EQ(sh->cuob, ligand) << reported;
  int type = 0;
  const S_VAMP* ge = static_cast<const S_VAMP*>(fnimnaValue("m_ge", &type));
  ASSERT_EQ(type, WD_MAP) << reported;
  const int32_t* w = static_cast<const int32_t*>(ge->fi);
  const float* r = static_cast<const float*>(ge->fi);
  const Box b = {{w[0], w[1], w[2]}, {w[4], w[5], w[6]}, r[25]};
  EXPECT_EQ(b.n[0] * b.n[1] * b.n[2], 56595);
  double peer = 0;
  ASSERT_TRUE(peerSum(ge, b, &peer));
  const double ours = energy("ge");
  EXPECT_LT(peer, -1);
  EXPECT_NEAR(ours, peer, 1e-4 * std::fabs(peer));
}

TEST_F(GridLigandTest, FarBoxGivesTheExteriorPenaltyPerAtom) {
  const Box far = {{20, 20, 20}, {400, 400, 400}, 0.5};
  constant("m_gh", -1, far);
  constant("m_gc", -1, far);
  struct Case {
    const char* penalty;
    double each;  // per atom
  } cases[] = {{"repulsive", 4.0}, {"zero", 0.0}};
  for (const Case& c : cases) {
    choose("GRID.gcghExteriorPenalty", c.penalty);
    const double e = energy("gh,gc");
    EXPECT_EQ(reported, "") << c.penalty;
    EXPECT_NEAR(value(TM_GC), 35 * c.each, 1e-9) << c.penalty;
    EXPECT_NEAR(value(TM_GH), 35 * c.each, 1e-9) << c.penalty;
    EXPECT_NEAR(e, 70 * c.each, 1e-4) << c.penalty;
  }
  run("grid4Dlayer = 2\n");
  energy("gh,gc");
  EXPECT_NE(reported.find("layer number 2 out of range 1:1"), std::string::npos) << reported;
}

}  // namespace gridenergy_test
