// The skin build's atom phase on small atom sets built in code: radii of
// the types, surface atoms (lone, buried in a big atom, duplicates, the
// 80 % cover, tiny radii), the big-atom and neighbour guards with
// everything freed, the work records of each mode, the exposed flags of
// ordinary and clash skins, and the probe-position lists with their
// borrowing of the next block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/forcefield/energy/bem.h"  // S_FLVECT
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/surface/skin.h"
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace skinatoms_test {

using testshell::drain;

// Type numbers the fixture gives chosen radii (Rvw, Rvwel).
enum { T_C = 1, T_BIG = 2, T_TINY = 3, T_FOUR = 4, T_TYPES = 5 };

struct At {
  double x, y, z;
  int type;     // 0: no type
  int mol = 0;  // molecule index
};

class SkinAtomsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(vknolb(1, 0), 0);
    ASSERT_GT(sh->nvwty, static_cast<int>(T_TYPES));
    setRadii(T_C, 1.7, 1.5);
    setRadii(T_BIG, 3.0, 3.0);
    setRadii(T_TINY, 0.001, 0.001);
    setRadii(T_FOUR, 2.6, 2.6);
    for (int t = 0; t < T_TYPES; ++t) codes[t].vdwType = static_cast<int16_t>(t);
    mkbsgb();
  }
  void TearDown() override {
    while (sh && sh->firstObject) drop(sh->firstObject);
    ScriptTest::TearDown();
  }
  // Ends the pass, gives the atoms their links back, deletes the object.
  static void drop(S_OB* ob) {
    skFreePass();
    skRelinkChain(ob);
    dtObject(ob, 0);
  }
  void setRadii(int t, double rvw, double rel) {
    sh->vwty[t].rvw = rvw;
    sh->vwty[t].rel = rel;
    sh->vwty[t].defined = 1;
  }
  // An object of one residue per molecule with the atoms given, every atom
  // in slot 0 and 1; the sk fields as the entry sets them for a plain skin
  // of slot 1 (probe 1.4) in the mode given.
  S_OB* object(const std::vector<At>& atoms, int mode = SK_AREA, unsigned long long flags = 0) {
    int mols = 0;
    for (const At& a : atoms) mols = std::max(mols, a.mol + 1);
    std::vector<seltree::Mol> ms;
    std::vector<std::vector<const char*>> names(mols);
    for (const At& a : atoms) names[a.mol].push_back("c");
    static const char* molNames[] = {"a", "b", "c", "d"};
    for (int m = 0; m < mols; ++m) ms.push_back(seltree::Mol{molNames[m % 4], {seltree::Res{"xxx", 1, names[m], 4}}});
    S_OB* ob = seltree::addObject("s", 1, ms);
    // Molecules hold their atoms in order; the input is taken molecule by
    // molecule in the order given.
    std::vector<const At*> order;
    for (int m = 0; m < mols; ++m)
      for (const At& a : atoms)
        if (a.mol == m) order.push_back(&a);
    S_AT* x = obFirstAtom(ob);
    for (const At* a : order) {
      x->x = a->x, x->y = a->y, x->z = a->z;
      x->code = &codes[a->type];
      x->selMask |= 1u << 1;
      x = x->next;
    }
    setup(ob, mode, flags);
    return ob;
  }
  void setup(S_OB* ob, int mode, unsigned long long flags, double p = 1.4, double expand = 0) {
    sk.mode = mode;
    sk.flags = flags;
    sk.m1 = (1u << 1) | 1u;
    sk.m2 = (1u << 1) | 1u;
    sk.clash = (flags & SKF_CLASH) != 0;
    sk.surface = (flags & (SKF_SURFACE | SKF_CLASH)) != 0;
    sk.molecule = 0;
    sk.useElectrostatic = mode == SK_ENERGY;
    sk.expand = expand;
    sk.p = p, sk.p2 = p * p, sk.pinv = p ? 1 / p : 0;
    sk.bug = 0, sk.warn = 1, sk.info = 1;
    sk.ob = ob;
    sh->sfProbe = p;
  }
  S_AT* atom(int k) { return seltree::atomAt(sh->cuob, k); }
  // skSurfaceSearch with what it printed and reported.
  int search() {
    drain(out);
    drain(err);
    int r = 0;
    reported = testshell::errorsOf([&] { r = skSurfaceSearch(); });
    reported += drain(err);
    printed = drain(out);
    return r;
  }
  static bool surface(const S_AT* a) { return a->selMask & SK_SURFACE_FLAG; }
  // Nothing of the pass left allocated.
  static void expectFreed() {
    EXPECT_EQ(sk.lists, nullptr);
    EXPECT_EQ(sk.records, nullptr);
    EXPECT_EQ(sk.gridBuilt, 0);
    EXPECT_EQ(sk.grid.cells, nullptr);
  }
  static std::vector<int> flags() {
    std::vector<int> f;
    for (int ring = 0; ring < BSGB_RINGS; ++ring)
      for (int j = 0; j < nvxgb[ring]; ++j) f.push_back(bsgb[BSGB_SLOTS * ring + j].flag);
    return f;
  }
  static int count(S_KOCOCE** list) {
    int n = 0;
    while (list && list[n]) ++n;
    return n;
  }
  int countOf(const char* text) const {
    int n = 0;
    for (size_t at = reported.find(text); at != std::string::npos; at = reported.find(text, at + 1)) ++n;
    return n;
  }
  S_ATCD_ codes[T_TYPES] = {};
};

// ---- radii and surface atoms

TEST_F(SkinAtomsTest, BaseRadiusFollowsTheRuleAndTheTypesTakeRAndT) {
  S_OB* ob = object({{0, 0, 0, T_C}});
  struct Case {
    int electrostatic;
    double expand, p, r;
  } cases[] = {{0, 0, 1.4, 1.7}, {1, 0, 1.4, 1.5}, {0, 0.5, 1.6, 2.2}, {1, 0.5, 0, 1.5}};
  for (const Case& c : cases) {
    setup(ob, SK_AREA, 0, c.p, c.expand);
    sk.useElectrostatic = c.electrostatic;
    EXPECT_DOUBLE_EQ(skBaseRadius(atom(0)), c.r);
    ASSERT_EQ(search(), 1) << reported;
    EXPECT_DOUBLE_EQ(skRadius(atom(0)), c.r + c.p);
    // After the search the test radius is R itself.
    EXPECT_DOUBLE_EQ(sh->vwty[T_C].skinTest, (c.r + c.p) * (c.r + c.p));
    skFreePass();
  }
  atom(0)->code = &codes[0];
  EXPECT_EQ(skType(atom(0)), 0);
  EXPECT_EQ(skBaseRadius(atom(0)), 0);
  EXPECT_EQ(skRadius(atom(0)), 0);
}

TEST_F(SkinAtomsTest, LoneAtomIsExposedEverywhereWithoutNeighbours) {
  S_OB* ob = object({{1, 2, 3, T_C}});
  S_AT* a = atom(0);
  a->area = 7;
  ASSERT_EQ(search(), 1) << reported;
  EXPECT_EQ(printed, " Info> finished surface search, n_of surface atoms = 1\n");
  EXPECT_EQ(sk.nSurface, 1);
  EXPECT_TRUE(surface(a));
  EXPECT_EQ(a->area, 0.0f);  // measuring modes restart the atom's share
  ASSERT_EQ(skWorkRecords(), 1);
  ASSERT_NE(skProbeList(a), nullptr);
  EXPECT_EQ(skProbeList(a)[0], nullptr);
  EXPECT_EQ(skChainPosition(a), 0);
  ASSERT_EQ(skAtomNeighbours(a), 1);
  EXPECT_EQ(sk.at, a);
  EXPECT_EQ(sk.nnb, 0);
  EXPECT_EQ(sk.surfaceIndex, 0);
  EXPECT_DOUBLE_EQ(sk.r, 1.7);
  EXPECT_DOUBLE_EQ(sk.R, 3.1);
  EXPECT_EQ(sk.A[0], 1.0);
  EXPECT_EQ(sk.A[2], 3.0);
  std::vector<int> f = flags();
  EXPECT_EQ(f.size(), 384u);
  for (size_t k = 0; k < f.size(); ++k) EXPECT_EQ(f[k], 1) << k;
  skFreePass();
  skRelinkChain(ob);
  EXPECT_EQ(a->prev, nullptr);
}

TEST_F(SkinAtomsTest, AtomInsideABigAtomIsNoSurfaceAtom) {
  // The big atom's R is 4.4; the small one's 3.1 sphere lies inside it
  // when the centres are less than 1.3 apart.
  struct Case {
    double d;
    bool small;
  } cases[] = {{0.5, false}, {1.29, false}, {1.31, true}, {3.0, true}};
  for (const Case& c : cases) {
    object({{0, 0, 0, T_BIG}, {c.d, 0, 0, T_C}});
    ASSERT_EQ(search(), 1) << reported;
    EXPECT_TRUE(surface(atom(0))) << c.d;
    EXPECT_EQ(surface(atom(1)), c.small) << c.d;
    EXPECT_EQ(sk.nbig, 1);
    EXPECT_EQ(countOf(" Warning> [222] big atom a_s.a/1/c, water-expanded radius 4.400000\n"), 1) << reported;
    drop(sh->cuob);
  }
}

TEST_F(SkinAtomsTest, AtomOfRadiusFourIsBigForEveryone) {
  // R = 2.5 + 1.5 = 4.0: in the big-atom list, so a small atom sees it.
  setRadii(T_FOUR, 2.5, 2.5);
  object({{0, 0, 0, T_FOUR}, {5.0, 0, 0, T_C}});
  setup(sh->cuob, SK_AREA, 0, 1.5);
  ASSERT_EQ(search(), 1) << reported;
  ASSERT_EQ(sk.nbig, 1);
  EXPECT_EQ(sk.wkli[0], atom(0));
  ASSERT_EQ(skWorkRecords(), 1);
  ASSERT_EQ(skAtomNeighbours(atom(1)), 1);
  ASSERT_EQ(sk.nnb, 1);
  EXPECT_EQ(sk.nbli[0], atom(0));
  ASSERT_EQ(skAtomNeighbours(atom(0)), 1);
  ASSERT_EQ(sk.nnb, 1);
  EXPECT_EQ(sk.nbli[0], atom(1));
  EXPECT_NE(reported.find(" Warning> [222] big atom a_s.a/1/c, water-expanded radius 4.000000\n"), std::string::npos)
      << reported;
}

TEST_F(SkinAtomsTest, CoincidentAtomsSkipEachOtherInTheSearch) {
  object({{0, 0, 0, T_C}, {0, 0, 0, T_C}});
  atom(1)->name[0] = 'o';
  ASSERT_EQ(search(), 1) << reported;
  // Each would bury the other; skipped, both are surface atoms.
  EXPECT_TRUE(surface(atom(0)));
  EXPECT_TRUE(surface(atom(1)));
  EXPECT_EQ(countOf("skipping duplicate atom a_s.a/1/o\n"), 1) << reported;
  EXPECT_EQ(countOf("skipping duplicate atom a_s.a/1/c\n"), 1) << reported;
  sk.warn = 0;
  ASSERT_EQ(search(), 1);
  EXPECT_EQ(reported, "");
}

// Twelve neighbours on the icosahedron's vertices at distance d.
std::vector<At> icosahedron(double d) {
  std::vector<At> v = {{0, 0, 0, T_C}};
  const double g = (1 + std::sqrt(5.0)) / 2, s = d / std::sqrt(1 + g * g);
  for (int a = -1; a <= 1; a += 2)
    for (int b = -1; b <= 1; b += 2) {
      v.push_back({0, a * s, b * g * s, T_C});
      v.push_back({a * s, b * g * s, 0, T_C});
      v.push_back({b * g * s, 0, a * s, T_C});
    }
  return v;
}

TEST_F(SkinAtomsTest, CoverCountsAtEightyPercentOfTheNeighboursRadius) {
  // At 2.46 the 0.8 R spheres (2.48) of the neighbours cover the centre
  // atom's sphere; at 4.7 the full spheres still would, the 0.8 R ones
  // leave the face and edge middles open.
  struct Case {
    double d;
    bool centre;
  } cases[] = {{2.46, false}, {4.7, true}};
  for (const Case& c : cases) {
    object(icosahedron(c.d));
    ASSERT_EQ(search(), 1) << reported;
    EXPECT_EQ(surface(atom(0)), c.centre) << c.d;
    for (int k = 1; k <= 12; ++k) EXPECT_TRUE(surface(atom(k))) << c.d << " " << k;
    EXPECT_EQ(sk.nSurface, c.centre ? 13 : 12);
    drop(sh->cuob);
  }
}

TEST_F(SkinAtomsTest, AtomsWithoutTypeSelectionOrRadiusTakeNoPart) {
  struct Case {
    double rvw;
    bool surface;
  } cases[] = {{0.001, false}, {0.0099, false}, {0.0101, true}};
  for (const Case& c : cases) {
    setRadii(T_TINY, c.rvw, c.rvw);
    object({{0, 0, 0, T_TINY}});
    ASSERT_EQ(search(), 1) << reported;
    EXPECT_EQ(surface(atom(0)), c.surface) << c.rvw;
    drop(sh->cuob);
  }
  // An untyped atom neither becomes a surface atom nor buries one; an
  // atom outside both slots (S1 = S2 = slot 1 here) does neither.
  object({{0, 0, 0, 0}, {0.3, 0, 0, T_C}, {10, 0, 0, T_C}, {10.3, 0, 0, T_C}});
  atom(3)->selMask &= ~(1u << 1);
  atom(3)->selMask |= SK_SURFACE_FLAG;  // a stale flag of an earlier call
  ASSERT_EQ(search(), 1) << reported;
  EXPECT_FALSE(surface(atom(0)));
  EXPECT_TRUE(surface(atom(1)));
  EXPECT_TRUE(surface(atom(2)));
  EXPECT_FALSE(surface(atom(3)));
  EXPECT_EQ(sk.nSurface, 2);
}

TEST_F(SkinAtomsTest, EnvironmentSlotDecidesWhatBuries) {
  // The centre atom alone is the skin's; its icosahedron is environment.
  object(icosahedron(2.46));
  for (int k = 1; k <= 12; ++k) atom(k)->selMask = 1u | (1u << 2);
  atom(0)->selMask = 1u | (1u << 1) | (1u << 2);
  sk.m2 = (1u << 2) | 1u;
  ASSERT_EQ(search(), 1) << reported;
  EXPECT_FALSE(surface(atom(0)));
  EXPECT_EQ(sk.nSurface, 0);
  sk.m2 = sk.m1;
  ASSERT_EQ(search(), 1) << reported;
  EXPECT_TRUE(surface(atom(0)));
}

// Every atom of 1ubi against all-pairs distances: the grid finds each
// neighbour within R + Rj, and an atom is a surface atom exactly when
// some point of set 2 escapes the 0.8 Rj spheres of those neighbours.
TEST_F(SkinAtomsTest, UbiquitinMatchesAllPairsSearch) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\" mute\n").c_str());
  ASSERT_NE(sh->cuob, nullptr) << reported;
  setup(sh->cuob, SK_AREA, 0);
  sk.m1 = sk.m2 = 1u;
  sk.info = 0;
  ASSERT_EQ(search(), 1) << reported;
  ASSERT_EQ(skWorkRecords(), 1);
  std::vector<S_AT*> all;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (skType(a)) all.push_back(a);
  ASSERT_GT(all.size(), 600u);
  const float* set = sh->unitSphereSet[2];
  const int points = static_cast<int>((sh->unitSphereSet[3] - set) / 4);
  ASSERT_EQ(points, 234);
  auto d2 = [](const double* x, const S_AT* b) {
    return (x[0] - b->x) * (x[0] - b->x) + (x[1] - b->y) * (x[1] - b->y) + (x[2] - b->z) * (x[2] - b->z);
  };
  int surfaces = 0;
  for (S_AT* a : all) {
    const double c[3] = {a->x, a->y, a->z};
    const double R = skRadius(a);
    std::vector<S_AT*> near;
    for (S_AT* b : all) {
      const double Rb = skRadius(b);
      if (b != a && d2(c, b) < (R + Rb) * (R + Rb)) near.push_back(b);
    }
    bool open = near.empty();
    for (int k = 0; k < points && !open; ++k) {
      const float* u = set + 4 * k;
      const double x[3] = {c[0] + R * u[0], c[1] + R * u[1], c[2] + R * u[2]};
      bool covered = false;
      for (S_AT* b : near) covered = covered || d2(x, b) < 0.64 * skRadius(b) * skRadius(b);
      open = !covered;
    }
    EXPECT_EQ(surface(a), open) << atst(a);
    if (!surface(a)) continue;
    ++surfaces;
    ASSERT_EQ(skAtomNeighbours(a), 1);
    std::vector<S_AT*> got(sk.nbli, sk.nbli + sk.nnb);
    std::sort(got.begin(), got.end());
    std::sort(near.begin(), near.end());
    EXPECT_EQ(got, near) << atst(a);
  }
  EXPECT_EQ(surfaces, sk.nSurface);
  EXPECT_GT(surfaces, 200);
}

// ---- guards

TEST_F(SkinAtomsTest, ThreeHundredthBigAtomFailsWithEverythingFreed) {
  for (int big : {299, 300}) {
    std::vector<At> v;
    for (int k = 0; k < big; ++k) v.push_back({10.0 * (k % 20), 10.0 * (k / 20), 0, T_BIG});
    v.push_back({0, 0, 5, T_C});
    object(v);
    sk.warn = 0;
    char* top = sh->scratchTop;
    const int r = search();
    if (big == 299) {
      EXPECT_EQ(r, 1) << reported;
      EXPECT_EQ(sk.nbig, 299);
      EXPECT_EQ(sk.nSurface, 300);
      skFreePass();
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_NE(reported.find("[2051]  skin> too many big atoms"), std::string::npos) << reported;
      expectFreed();
    }
    EXPECT_EQ(sh->scratchTop, top) << big;  // no grid left in the scratch area
    drop(sh->cuob);
  }
}

// Atom 0 of slot 1 at the origin; n environment atoms (slot 2 only) in a
// ball of radius 0.3 around (2, 0, 0), then copies copies of atom 0.
std::vector<At> crowd(int n, int copies) {
  std::vector<At> v = {{0, 0, 0, T_C}};
  srand(7);
  for (int k = 0; k < n; ++k) {
    double p[3];
    do
      for (double& c : p) c = 0.6 * rand() / RAND_MAX - 0.3;
    while (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 0.09);
    v.push_back({2 + p[0], p[1], p[2], T_C});
  }
  for (int k = 0; k < copies; ++k) v.push_back({0, 0, 0, T_C});
  return v;
}

TEST_F(SkinAtomsTest, MoreThanFourThousandNeighboursFailEitherSearch) {
  struct Case {
    int n, copies;
    int searched;            // skSurfaceSearch's result
    const char* message;     // of the search or of the neighbours
  } cases[] = {
      {4000, 0, 1, nullptr},  // exactly 4000: allowed
      {4001, 0, 0, "[2052]  skin> too dense protein around atom a_s.a/1/c . Analyze generated conformations\n"
                   " and make sure that soft vw is not used with the \"el\" term"},
      // The copies are duplicates to the search, neighbours to the second.
      {3990, 20, 1, "[2054]  skin> atoms are too dense around atom a_s.a/1/c ."},
  };
  for (const Case& c : cases) {
    object(crowd(c.n, c.copies));
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) a->selMask = 1u | (1u << 2);
    atom(0)->selMask |= 1u << 1;
    sk.m2 = (1u << 2) | 1u;
    sk.warn = 0;
    ASSERT_EQ(search(), c.searched) << c.n << reported;
    if (!c.searched) {
      EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
      expectFreed();
    } else {
      ASSERT_TRUE(surface(atom(0)));
      ASSERT_EQ(skWorkRecords(), 1);
      drain(err);
      int r = 0;
      reported = testshell::errorsOf([&] { r = skAtomNeighbours(atom(0)); }) + drain(err);
      EXPECT_EQ(r, c.message ? 0 : 1) << c.n;
      if (c.message) {
        EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
        expectFreed();
      } else {
        EXPECT_EQ(sk.nnb, 4000);
      }
    }
    drop(sh->cuob);
  }
}

TEST_F(SkinAtomsTest, MissingUnitSphereSetFailsTheSearch) {
  object({{0, 0, 0, T_C}});
  ASSERT_EQ(search(), 1);
  float* set = sh->unitSphereSet[2];
  sh->unitSphereSet[2] = nullptr;
  EXPECT_EQ(search(), 0);
  sh->unitSphereSet[2] = set;
  EXPECT_NE(reported.find("[2052a] can not build skin with selected atoms and waterRadius = 1.4"), std::string::npos)
      << reported;
  expectFreed();
}

// ---- work records

TEST_F(SkinAtomsTest, WorkRecordsOfEachMode) {
  struct Case {
    int mode;
    unsigned long long flags;
    bool elements, vertices, colours;
  } cases[] = {
      {SK_AREA, 0, false, false, false},
      {SK_ENERGY, 0, true, false, false},
      {SK_GROB, 0, false, true, false},
      {SK_GROB, SKF_COLOR, false, true, false},
      {SK_GROB, SKF_COLOR | SKF_SURFACE, false, true, true},
      {SK_GROB, SKF_COLOR | SKF_CLASH, false, true, true},
  };
  for (const Case& c : cases) {
    // Three atoms, the middle one buried: surface atoms at 0 and 2.
    object({{0, 0, 0, T_C}, {20, 0, 0, T_BIG}, {20.5, 0, 0, T_C}, {40, 0, 0, T_C}}, c.mode, c.flags);
    sk.warn = 0;
    // Arrays of an earlier call: replaced by the mode's own, else kept.
    float* oldVertices = sh->coskvx = static_cast<float*>(malloc(12));
    S_FLVECT* oldElements = sh->cobuun = static_cast<S_FLVECT*>(malloc(12));
    ASSERT_EQ(search(), 1) << reported;
    ASSERT_EQ(sk.nSurface, 3);
    ASSERT_EQ(skWorkRecords(), 1);
    EXPECT_EQ(sk.maxRecords, 12);
    EXPECT_EQ(sk.nRecords, 0);
    // Blocks in chain order: the chain position, then the empty list.
    const S_AT* s[3] = {atom(0), atom(1), atom(3)};
    const long long pos[3] = {0, 1, 3};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(skProbeList(s[k]), sk.lists + SK_BLOCK * k + 1);
      EXPECT_EQ(skChainPosition(s[k]), pos[k]);
    }
    EXPECT_EQ(skProbeList(atom(2)), nullptr);
    EXPECT_EQ(skChainPosition(atom(2)), 2);
    ASSERT_EQ(skAtomNeighbours(atom(3)), 1);
    EXPECT_EQ(sk.surfaceIndex, 2);
    EXPECT_EQ(sh->cobuun != oldElements, c.elements) << c.mode;
    EXPECT_EQ(sh->buix != nullptr, c.elements) << c.mode;
    if (c.elements) {
      ASSERT_NE(sh->buix, nullptr);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(sh->buix[k], 600 * k);
      EXPECT_EQ(sh->buel[3 * 600 - 1], 0.0f);
      EXPECT_EQ(sh->nrbuun[3 * 600 - 1].z, 0.0f);
    }
    EXPECT_EQ(sh->coskvx != oldVertices, c.vertices) << c.mode;
    EXPECT_EQ(sh->nrskvx != nullptr, c.vertices) << c.mode;
    EXPECT_EQ(sh->krskvx != nullptr, c.colours) << c.mode << " " << c.flags;
    if (c.vertices) {
      EXPECT_EQ(sk.vertexCapacity, 450 * 3 + 1000);
      EXPECT_EQ(sh->coskvx[3 * sk.vertexCapacity - 1], 0.0f);
      EXPECT_EQ(sh->nskvx, 0);
    }
    skFreePass();
    expectFreed();
    skRelinkChain(sh->cuob);
    const S_AT* prev = nullptr;
    for (const S_AT* a = obFirstAtom(sh->cuob); a; prev = a, a = a->next) EXPECT_EQ(a->prev, prev);
    free(sh->coskvx), free(sh->nrskvx), free(sh->krskvx);
    sh->coskvx = sh->nrskvx = sh->krskvx = nullptr;
    free(sh->cobuun), free(sh->nrbuun), free(sh->buel), free(sh->buix);
    sh->cobuun = sh->nrbuun = nullptr;
    sh->buel = nullptr;
    sh->buix = nullptr;
    drop(sh->cuob);
  }
}

TEST_F(SkinAtomsTest, RelinkKeepsTheFirstAtomsLinkFromBeforeThePass) {
  S_OB* ob = object({{0, 0, 0, T_C}, {10, 0, 0, T_C}});
  S_AT before;  // a cut chain's first atom has a real predecessor
  atom(0)->prev = &before;
  ASSERT_EQ(search(), 1);
  ASSERT_EQ(skWorkRecords(), 1);
  EXPECT_NE(atom(0)->prev, &before);
  skFreePass();
  skRelinkChain(ob);
  EXPECT_EQ(atom(0)->prev, &before);
  EXPECT_EQ(atom(1)->prev, atom(0));
  atom(0)->prev = nullptr;
}

// ---- exposed directions

TEST_F(SkinAtomsTest, ExposedFlagsOfOrdinaryAndClashSkins) {
  // The pole of ring 0 points at b (another molecule) at +z, the pole of
  // ring 18 at c (same molecule) at -z, 3 A away on either side.
  struct Case {
    unsigned long long flags;
    bool withC;
    int north, south;  // flags at +z and -z
  } cases[] = {
      {0, false, 0, 1},
      {0, true, 0, 0},
      {SKF_CLASH, false, 1, 0},
      {SKF_CLASH, true, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<At> v = {{0, 0, 0, T_C, 0}, {0, 0, 3, T_C, 1}};
    if (c.withC) v.push_back({0, 0, -3, T_C, 0});
    object(v, SK_DISPLAY, c.flags);
    ASSERT_EQ(search(), 1) << reported;
    ASSERT_TRUE(surface(atom(0)));
    ASSERT_EQ(skWorkRecords(), 1);
    ASSERT_EQ(skAtomNeighbours(atom(0)), 1);
    EXPECT_EQ(sk.nnb, c.withC ? 2 : 1);
    std::vector<int> f = flags();
    EXPECT_EQ(f.front(), c.north) << c.flags << c.withC;
    EXPECT_EQ(f.back(), c.south) << c.flags << c.withC;
    // With b alone, every flag follows b's test: b buries a point where
    // d^2 - 0.2 h < R^2; a point is inside b where d^2 + 0.2 h < R^2.
    if (!c.withC || (c.flags & SKF_CLASH)) {
      int k = 0, band = 0;
      for (int ring = 0; ring < BSGB_RINGS; ++ring)
        for (int j = 0; j < nvxgb[ring]; ++j, ++k) {
          const S_BSGB& u = bsgb[BSGB_SLOTS * ring + j];
          const double x[3] = {3.1 * u.x, 3.1 * u.y, 3.1 * u.z - 3};
          const double d2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
          const double vu = x[0] * u.x + x[1] * u.y + x[2] * u.z;
          const double h = std::sqrt(std::max(0.0, d2 - vu * vu));
          const bool inside = d2 + 0.2 * h < 3.1 * 3.1, buried = d2 - 0.2 * h < 3.1 * 3.1;
          band += inside != buried;
          EXPECT_EQ(f[k], (c.flags & SKF_CLASH) ? inside : !buried) << ring << " " << j;
        }
      EXPECT_GT(band, 0);  // points where the sign of 0.2 h decides
    }
    drop(sh->cuob);
  }
}

TEST_F(SkinAtomsTest, LoneAtomOfAClashSkinHasNoExposedFlag) {
  object({{0, 0, 0, T_C}, {2, 0, 0, T_C}}, SK_DISPLAY, SKF_CLASH);
  ASSERT_EQ(search(), 1) << reported;
  ASSERT_EQ(skWorkRecords(), 1);
  ASSERT_EQ(skAtomNeighbours(atom(0)), 1);
  EXPECT_EQ(sk.nnb, 1);
  for (int f : flags()) EXPECT_EQ(f, 0);
  EXPECT_TRUE(skChainBefore(atom(0), atom(1)));
  EXPECT_FALSE(skChainBefore(atom(1), atom(0)));
  EXPECT_FALSE(skOtherMolecule(atom(0), atom(1)));
}

TEST_F(SkinAtomsTest, GridAtomsAreThoseOfTheCellsAroundAPoint) {
  object({{0, 0, 0, T_C}, {1, 0, 0, T_C}, {2, 0, 0, 0}, {30, 0, 0, T_C}});
  ASSERT_EQ(search(), 1);
  S_AT* got[4];
  const double at[3] = {0.5, 0, 0};
  EXPECT_EQ(skGridAtoms(at, got, 4), 2);  // the untyped atom is left out
  EXPECT_TRUE((got[0] == atom(0) && got[1] == atom(1)) || (got[0] == atom(1) && got[1] == atom(0)));
  EXPECT_EQ(skGridAtoms(at, got, 1), -1);
  const double far[3] = {500, 0, 0}, nan[3] = {NAN, 0, 0};
  EXPECT_EQ(skGridAtoms(far, got, 4), 0);
  EXPECT_EQ(skGridAtoms(nan, got, 4), 0);
}

TEST_F(SkinAtomsTest, GridAtomsReachAcrossTheGapOfASparseGrid) {
  // Two atoms 300000 A apart: the grid leaves out the empty slabs between
  // them. A point in the empty slab next to either atom finds it.
  object({{0, 0, 0, T_C}, {300000, 0, 0, T_C}});
  ASSERT_EQ(search(), 1) << reported;
  ASSERT_GT(sk.grid.gapLength, 1000);
  S_AT* got[4];
  struct Case {
    double x;
    int atom;  // -1: none
  } cases[] = {{8, 0}, {300000 - 3, 1}, {3, 0}, {30, -1}, {150000, -1}};
  for (const Case& c : cases) {
    const double p[3] = {c.x, 0, 0};
    const int n = skGridAtoms(p, got, 4);
    ASSERT_EQ(n, c.atom < 0 ? 0 : 1) << c.x;
    if (n) {
      EXPECT_EQ(got[0], atom(c.atom)) << c.x;
    }
  }
  EXPECT_EQ(sk.nSurface, 2);
}

// ---- probe positions

class SkinProbeStoreTest : public SkinAtomsTest {
protected:
  // n surface atoms 10 A apart and, last, one atom without skin.
  void atoms(int n) {
    std::vector<At> v;
    for (int k = 0; k < n; ++k) v.push_back({10.0 * k, 0, 0, T_C});
    v.push_back({10.0 * n, 0, 0, T_TINY});
    object(v);
    ASSERT_EQ(search(), 1);
    ASSERT_EQ(sk.nSurface, n);
    ASSERT_EQ(skWorkRecords(), 1);
    x = atom(n);
    ASSERT_EQ(skProbeList(x), nullptr);
  }
  // k records of a (and the atom without skin) at distinct centres.
  void store(S_AT* a, int k) {
    drain(err);
    reported = testshell::errorsOf([&] {
      for (int i = 0; i < k; ++i) {
        const double c[3] = {a->x, 1.0 + 0.01 * next++, 0};
        skStoreProbe(c, a, x, x);
      }
    });
    reported += drain(err);
  }
  S_AT* x = nullptr;
  int next = 0;
};

TEST_F(SkinProbeStoreTest, NineteenthPositionBorrowsTheNextBlocksWord) {
  atoms(13);
  S_AT* a0 = atom(0);
  S_AT* a1 = atom(1);
  store(a0, 18);
  EXPECT_EQ(count(skProbeList(a0)), 18);
  EXPECT_EQ(skProbeList(a1), sk.lists + SK_BLOCK + 1);
  store(a0, 1);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(count(skProbeList(a0)), 19);
  // The next block moved up by one word: header and (empty) list.
  EXPECT_EQ(skProbeList(a1), sk.lists + SK_BLOCK + 2);
  EXPECT_EQ(skChainPosition(a1), 1);
  EXPECT_EQ(count(skProbeList(a1)), 0);
  store(a1, 2);
  EXPECT_EQ(count(skProbeList(a1)), 2);
  EXPECT_EQ(count(skProbeList(a0)), 19);
  // Twice: the block moves again while it has a free word at its end.
  store(a0, 1);
  EXPECT_EQ(count(skProbeList(a0)), 20);
  EXPECT_EQ(skProbeList(a1), sk.lists + SK_BLOCK + 3);
  EXPECT_EQ(count(skProbeList(a1)), 2);
  EXPECT_EQ(skChainPosition(a1), 1);
  for (int k = 0; k < 20; ++k) EXPECT_EQ(skProbeList(a0)[k], &sk.records[k < 19 ? k : 21]);
  EXPECT_EQ(sk.nRecords, 22);
}

TEST_F(SkinProbeStoreTest, FullListsDropThePositionWithTheirMessage) {
  atoms(13);
  S_AT* a0 = atom(0);
  S_AT* a1 = atom(1);
  S_AT* last = atom(12);
  // The second block has no free word: [2046], the first list unchanged.
  store(a1, 18);
  store(a0, 18);
  EXPECT_EQ(reported, "");
  store(a0, 1);
  EXPECT_NE(reported.find("[2046]  skin> too many centers, skipping some.."), std::string::npos) << reported;
  EXPECT_EQ(count(skProbeList(a0)), 18);
  EXPECT_EQ(count(skProbeList(a1)), 18);
  EXPECT_EQ(skProbeList(a1), sk.lists + SK_BLOCK + 1);
  // The record store: 3 (n + 1) = 42 records, [2058] at 3 n - 1 = 38.
  EXPECT_EQ(sk.nRecords, 37);
  store(last, 1);
  EXPECT_EQ(countOf("[2058] too many centers in a_s."), 1) << reported;
  store(last, 4);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sk.nRecords, 42);
  store(last, 3);  // beyond the store: lost without a word
  EXPECT_EQ(sk.nRecords, 42);
  EXPECT_EQ(count(skProbeList(last)), 5);
}

TEST_F(SkinProbeStoreTest, LastListRunsIntoTheSpareBlockThenStops) {
  atoms(13);
  S_AT* last = atom(12);
  store(last, 38);  // 19 words of its block and 19 of the spare one
  EXPECT_EQ(countOf("[2045]"), 0) << reported;
  EXPECT_EQ(count(skProbeList(last)), 38);
  store(last, 1);
  EXPECT_NE(reported.find("[2045]  skin> too many centers, skipping some.."), std::string::npos) << reported;
  EXPECT_EQ(count(skProbeList(last)), 38);
  EXPECT_EQ(skProbeList(last) + 38, sk.lists + SK_BLOCK * 14 - 1);
}

TEST_F(SkinProbeStoreTest, PositionGoesToEachSurfaceAtomsListOnce) {
  atoms(6);
  S_AT* a = atom(0);
  S_AT* b = atom(1);
  S_AT* c = atom(2);
  const double p[3] = {1, 2, 3};
  skStoreProbe(p, a, b, c);
  ASSERT_EQ(sk.nRecords, 1);
  const S_KOCOCE& r = sk.records[0];
  EXPECT_EQ(r.a1, a);
  EXPECT_EQ(r.a2, b);
  EXPECT_EQ(r.a3, c);
  EXPECT_EQ(r.z, 3.0);
  for (S_AT* s : {a, b, c}) {
    ASSERT_EQ(count(skProbeList(s)), 1);
    EXPECT_EQ(skProbeList(s)[0], &r);
  }
  // The same three atoms in another order within 1e-6 A^2: nothing new;
  // just beyond, a new record.
  struct Case {
    double dz;
    int records;
  } cases[] = {{0.0, 1}, {0.0009, 1}, {0.0011, 2}};
  for (const Case& k : cases) {
    const double q[3] = {1, 2, 3 + k.dz};
    skStoreProbe(q, a, c, b);
    EXPECT_EQ(sk.nRecords, k.records) << k.dz;
  }
  // With an atom without list no duplicate test is made.
  const double q[3] = {5, 5, 5};
  skStoreProbe(q, a, b, x);
  skStoreProbe(q, a, b, x);
  EXPECT_EQ(sk.nRecords, 4);
  EXPECT_EQ(count(skProbeList(a)), 4);
  EXPECT_EQ(count(skProbeList(b)), 4);
  EXPECT_EQ(count(skProbeList(c)), 2);
}

}  // namespace skinatoms_test
