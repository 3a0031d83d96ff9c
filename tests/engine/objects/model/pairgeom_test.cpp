// Tests of the values pairs measure: angles and signed dihedrals of known
// geometries, the bonded order of three and four atoms whatever order they
// are stored in, the value of a pair from its resolved atoms, the arc
// radius of planar angles and the value-label texts of every kind.
#include "engine/objects/model/pairgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objdelete.h"
#include "engine/objects/model/pairdist.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "seltree.h"
#include "tests/engine/testshell.h"

namespace pairgeom_test {

const double kDeg = 180 / M_PI;

struct P3 {
  double x, y, z;
  const double* v() const { return &x; }
};

TEST(PairGeomAngleTest, AnglesOfKnownGeometries) {
  struct Case {
    const char* what;
    P3 p1, p2, p3;
    bool ok;
    double degrees;
  } cases[] = {
      {"right angle", {1, 0, 0}, {0, 0, 0}, {0, 2, 0}, true, 90},
      {"straight line", {-1, 0, 0}, {0, 0, 0}, {3, 0, 0}, true, 180},
      {"tetrahedral", {1, 1, 1}, {0, 0, 0}, {-1, -1, 1}, true, std::acos(-1.0 / 3) * kDeg},
      {"both arms along one line", {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, true, 0},
      {"first point on the vertex", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, false, 0},
      {"last point on the vertex", {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double angle = -7;
    EXPECT_EQ(calcAngle(c.p1.v(), c.p2.v(), c.p3.v(), &angle), c.ok);
    if (c.ok)
      EXPECT_NEAR(angle * kDeg, c.degrees, 1e-9);
    else
      EXPECT_EQ(angle, -7);  // untouched
  }
}

// The axis runs from B (origin) to C (0, 0, 1); A lies on +x.
TEST(PairGeomAngleTest, DihedralsAreSignedAlongTheMiddleBond) {
  struct Case {
    const char* what;
    P3 d;
    bool ok;
    double degrees;
  } cases[] = {
      {"cis", {1, 0, 1}, true, 0},
      {"trans", {-1, 0, 1}, true, 180},
      {"clockwise quarter", {0, 1, 1}, true, 90},
      {"anticlockwise quarter", {0, -1, 1}, true, -90},
      {"clockwise sixty", {0.5, std::sqrt(0.75), 1}, true, 60},
      {"last atom on the axis", {0, 0, 2}, false, 0},
  };
  const P3 a{1, 0, 0}, b{0, 0, 0}, c{0, 0, 1};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    double angle = -7;
    EXPECT_EQ(calcDihedralAngle(a.v(), b.v(), c.v(), k.d.v(), &angle), k.ok);
    if (k.ok) {
      EXPECT_NEAR(angle * kDeg, k.degrees, 1e-9);
    }
  }
  const P3 onAxis{0, 0, -1};
  double angle = 0;
  EXPECT_FALSE(calcDihedralAngle(onAxis.v(), b.v(), c.v(), a.v(), &angle));
}

TEST(PairGeomAngleTest, ArcRadiusFollowsTheShorterArmWithinItsLimits) {
  struct Case {
    double a, b, radius;
  } cases[] = {
      {1.0, 5.0, 0.3}, {4.0, 4.0, 0.6}, {2.0, 2.0, 0.4}, {2.5, 10.0, 0.5},
      {0.0, 3.0, 0.3}, {NAN, 2.0, 0.6}, {2.0, NAN, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    const double w1[3] = {c.a, 0, 0}, w2[3] = {0, c.b, 0};
    EXPECT_NEAR(AtomPair::planarAngleArcRadius(w1, w2), c.radius, 1e-12);
  }
}

// Atoms built in code: one object of one residue whose atoms a0..a3 sit at
// the corners of a chain A-B-C-D with a dihedral of 60 degrees.
class PairGeomTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    ob = seltree::addObject("aa", 1, {seltree::Mol{"m", {seltree::Res{"ala", 1, {"a0", "a1", "a2", "a3"}}}}});
    for (int i = 0; i < 4; i++) at[i] = seltree::atomAt(ob, i);
    place(at[0], 1, 0, 0);
    place(at[1], 0, 0, 0);
    place(at[2], 0, 0, 1.5);
    place(at[3], 0.5, std::sqrt(0.75), 1.5);
  }
  void TearDown() override {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ShellTest::TearDown();
  }
  static void place(S_AT* a, double x, double y, double z) {
    a->x = x;
    a->y = y;
    a->z = z;
  }
  void bond(int i, int j) {
    ASSERT_EQ(growBondBlock(at[i]->re, at[i], at[j], 1), 1);
    ASSERT_EQ(growBondBlock(at[j]->re, at[j], at[i], 1), 1);
  }
  void bondChain() {
    bond(0, 1);
    bond(1, 2);
    bond(2, 3);
  }
  static AtomDescr ref(int position) {
    AtomDescr d;
    d.obIndex = 0;
    d.atomIndex = position;
    return d;
  }
  void setString(const char* name, const char* text) {
    int type = 0;
    auto* r = static_cast<S_VAST*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_STRING) << name;
    free(r->vu);
    r->vu = text ? strdup(text) : nullptr;
  }
  // A set of one pair over the stored positions, resolved.
  VekPairDist resolved(AdistType kind, std::vector<int> positions) {
    VekPairDist set;
    set.type = kind;
    set.qAddObject(ob);
    AtomPair p;
    if (positions.size() == 2) p = AtomPair(ref(positions[0]), ref(positions[1]), Vek2DLabel(), 0xA00);
    if (positions.size() == 3) p = AtomPair(ref(positions[0]), ref(positions[1]), ref(positions[2]), 0x201);
    if (positions.size() == 4)
      p = AtomPair(ref(positions[0]), ref(positions[1]), ref(positions[2]), ref(positions[3]), 0x200);
    set.qAddPair(p);
    set.buildCache();
    return set;
  }
  S_OB* ob = nullptr;
  S_AT* at[4] = {};
};

// The chain A-B-C-D stored in every order of its atoms: the bonded order
// found always walks the chain, so the dihedral is that of A-B-C-D (or of
// its reverse, which is the same).
TEST_F(PairGeomTest, DihedralOfAChainWhateverTheStoredOrder) {
  bondChain();
  struct Case {
    const char* what;
    int stored[4];  // atoms of the chain at positions 0..3
    int order[4];   // the order found, in stored positions
  } cases[] = {
      {"A B C D", {0, 1, 2, 3}, {0, 1, 2, 3}}, {"B A C D", {1, 0, 2, 3}, {1, 0, 2, 3}},
      {"A C B D", {0, 2, 1, 3}, {0, 2, 1, 3}}, {"A D B C", {0, 3, 1, 2}, {0, 2, 3, 1}},
      {"A B D C", {0, 1, 3, 2}, {0, 1, 3, 2}}, {"B D A C", {1, 3, 0, 2}, {1, 3, 0, 2}},
      {"D C B A", {3, 2, 1, 0}, {0, 1, 2, 3}}, {"C A D B", {2, 0, 3, 1}, {1, 3, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S_AT* atoms[4];
    for (int k = 0; k < 4; k++) atoms[k] = at[c.stored[k]];
    double angle = 0;
    int order[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(AtomPair::calcBondedDihedralAngle(atoms, &angle, order, false));
    for (int k = 0; k < 4; k++) EXPECT_EQ(order[k], c.order[k]) << k;
    EXPECT_NEAR(angle * kDeg, 60, 1e-9);
  }
  // In the given order the atoms are taken as they stand.
  S_AT* swapped[4] = {at[1], at[0], at[2], at[3]};
  double given = 0;
  ASSERT_TRUE(AtomPair::calcBondedDihedralAngle(swapped, &given, nullptr, true));
  EXPECT_GT(std::fabs(given * kDeg - 60), 1);
}

TEST_F(PairGeomTest, DihedralNeedsThreeBondsAndEveryAtom) {
  bond(0, 1);
  bond(1, 2);
  S_AT* atoms[4] = {at[0], at[1], at[2], at[3]};
  double angle = -7;
  EXPECT_FALSE(AtomPair::calcBondedDihedralAngle(atoms, &angle, nullptr, false));
  EXPECT_EQ(angle, -7);
  EXPECT_EQ(resolved(ADIST_TORSION, {0, 1, 2, 3}).pairs[0].value(), 0);
  bond(2, 3);
  atoms[2] = nullptr;
  EXPECT_FALSE(AtomPair::calcBondedDihedralAngle(atoms, &angle, nullptr, false));
}

TEST_F(PairGeomTest, PlanarOrderPutsTheCommonAtomInTheMiddle) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> bonds;
    bool ordered;
    bool ok;
    int order[3];
    double degrees;  // the angle at the middle atom of the order
  } cases[] = {
      {"vertex stored second", {{0, 1}, {1, 2}}, false, true, {0, 1, 2}, 90},
      {"vertex stored third", {{1, 2}, {2, 0}}, false, true, {1, 2, 0}, std::atan2(1, 1.5) * kDeg},
      {"vertex stored first", {{2, 0}, {0, 1}}, false, true, {2, 0, 1}, std::atan2(1.5, 1) * kDeg},
      {"one bond only", {{0, 1}}, false, false, {0, 0, 0}, 0},
      {"no bond, order given", {}, true, true, {0, 1, 2}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& b : c.bonds) bond(b.first, b.second);
    S_AT* atoms[3] = {at[0], at[1], at[2]};
    double angle = -7;
    int order[3] = {-1, -1, -1};
    EXPECT_EQ(AtomPair::calcBondedPlanarAngle(atoms, &angle, order, c.ordered), c.ok);
    if (c.ok) {
      for (int k = 0; k < 3; k++) EXPECT_EQ(order[k], c.order[k]) << k;
      EXPECT_NEAR(angle * kDeg, c.degrees, 1e-9);
    }
    for (int i = 0; i < 3; i++)
      while (at[i]->nb && at[i]->nb[0]) dropBondEntry(at[i], at[i]->nb[0]);
  }
  S_AT* missing[3] = {at[0], nullptr, at[2]};
  double angle = 0;
  EXPECT_FALSE(AtomPair::calcBondedPlanarAngle(missing, &angle, nullptr, true));
}

TEST_F(PairGeomTest, ValueOfAPairFromItsAtoms) {
  bondChain();
  struct Case {
    const char* what;
    AdistType kind;
    std::vector<int> positions;
    double value;
  } cases[] = {
      {"distance", ADIST_DISTANCE, {0, 2}, std::sqrt(1 + 2.25)},
      {"planar angle in the stored order", ADIST_ANGLE, {0, 1, 2}, 90},
      {"planar angle at an unbonded vertex", ADIST_ANGLE, {1, 0, 2}, std::atan2(1.5, 1) * kDeg},
      {"torsion stored B A C D", ADIST_TORSION, {1, 0, 2, 3}, 60},
      {"torsion stored D C B A", ADIST_TORSION, {3, 2, 1, 0}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(resolved(c.kind, c.positions).pairs[0].value(), c.value, 1e-9);
  }
  // An unresolved pair, and a group of five, measure nothing.
  VekPairDist set;
  set.qAddObject(ob);
  set.qAddPair(AtomPair(ref(0), ref(1), Vek2DLabel(), 0xA00));
  EXPECT_EQ(set.pairs[0].value(), 0);
  AtomPair group;
  for (int k = 0; k < 5; k++) group.atoms.append(ref(k % 4));
  EXPECT_EQ(group.value(), 0);
}

TEST_F(PairGeomTest, ValueTextsOfEveryKind) {
  bondChain();
  struct Case {
    const char* what;
    AdistType kind;
    std::vector<int> positions;
    const char* format;
    const char* text;  // null: the null string
  } cases[] = {
      {"distance, shell default", ADIST_DISTANCE, {0, 2}, nullptr, " 1.8"},
      {"distance, empty format", ADIST_DISTANCE, {0, 2}, "", "1.8"},
      {"distance, own format", ADIST_DISTANCE, {0, 2}, "%.3f A", "1.803 A"},
      {"hydrogen bond", ADIST_HBOND, {1, 2}, "", "1.5"},
      {"planar angle", ADIST_ANGLE, {0, 1, 2}, "", "90.0"},
      {"planar angle, vertex on an arm", ADIST_ANGLE, {1, 1, 2}, "", nullptr},
      {"torsion, signed", ADIST_TORSION, {3, 2, 1, 0}, "%.0f", "60"},
      {"torsion, degenerate", ADIST_TORSION, {0, 1, 1, 3}, "", nullptr},
      {"atom group", ADIST_GROUP, {0, 1}, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.format) setString("GRAPHICS.distanceLabelFormat", c.format);
    KivString t = resolved(c.kind, c.positions).pairs[0].getBondLabel(c.kind);
    if (!c.text)
      EXPECT_TRUE(t.isNull()) << t.c_str();
    else
      EXPECT_STREQ(t.c_str(), c.text);
  }
  // A pi-like distance under an empty format reads 3.1.
  setString("GRAPHICS.distanceLabelFormat", "");
  place(at[3], 3.14159, 0, 0);
  EXPECT_STREQ(resolved(ADIST_DISTANCE, {1, 3}).pairs[0].getBondLabel(ADIST_DISTANCE).c_str(), "3.1");
}

// The value text of a restraint is its distance with its bounds, and its
// weight when that is neither 0 nor 1; the lower bound 0 is written "0.".
TEST_F(PairGeomTest, RestraintTextsShowBoundsAndWeight) {
  struct Case {
    float lower, upper, weight;
    const char* text;
  } cases[] = {
      {2.0f, 4.0f, 1.0f, "1.50 2.0:4.0"},
      {2.0f, 4.0f, 2.0f, "1.50 2.0:4.0 w2.0"},
      {0.0f, 3.5f, 1.0f, "1.50 0.:3.5"},
      {0.0f, 3.5f, 0.0f, "1.50 0.:3.5"},
      {-1.0f, 3.5f, 0.5f, "1.50 0.:3.5 w0.5"},
      {NAN, 3.5f, 1.0f, "1.50 nan:3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VekPairDist set = resolved(ADIST_DRESTRAINT, {1, 2});
    AtomPair& p = set.pairs.r(0);
    p.lowerBound = c.lower;
    p.upperBound = c.upper;
    p.weight = c.weight;
    EXPECT_STREQ(p.getBondLabel(ADIST_DRESTRAINT).c_str(), c.text);
  }
}

}  // namespace pairgeom_test
