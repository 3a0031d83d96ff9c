// Equal-variable groups: plain means, couplings, the crystal-cell rules,
// setting one variable through its group, and the normalisation of
// variables into their ranges.
#include "engine/objects/model/eqvars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objgeom.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace eqvars_test {

using seltree::Mol;
using seltree::Res;

constexpr double kDeg = VK_PI / 180.0;

class EqTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::vector<const char*> names;
    static const char* all[] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11",
                                "m12", "m13", "m14", "m15", "m16", "m17"};
    for (const char* n : all) names.push_back(n);
    ob = seltree::addObject("k", 0, {Mol{"a", {Res{"ala", 1, names}}}});
    for (S_AT* a = seltree::atomAt(ob, 0); a; a = a->next) {
      a->vk->tMask = a->vk->aMask = a->vk->bMask = 1;
      a->vk->tKind = 1;
      a->vk->bond = 1.5;
      a->vk->angle = 1.9;
    }
  }
  void TearDown() override {
    if (sh) {
      for (S_OB* o = sh->firstObject; o; o = o->next) freeEqGroups(o);
      freeEqCouplings();
    }
    ScriptTest::TearDown();
  }
  S_AT* at(int i) { return seltree::atomAt(ob, i); }
  S_EQGR* group(int relation, int kind, std::vector<int> members) {
    std::vector<S_AT*> m;
    for (int i : members) m.push_back(at(i));
    m.push_back(nullptr);
    return addEqGroup(ob, relation, kind, m.data());
  }
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  S_OB* ob = nullptr;
};

TEST_F(EqTest, PlainGroupsTakeTheLeaderOrTheirMean) {
  struct Case {
    int kind;
    double a, b;
    double mean;
  } cases[] = {
      {0, 350 * kDeg, 10 * kDeg, 0.0},  // the circular mean, not 180 degrees
      {0, 170 * kDeg, -170 * kDeg, VK_PI},
      {1, 80 * kDeg, 100 * kDeg, 90 * kDeg},
      {0, -100 * kDeg, -80 * kDeg, 270 * kDeg},
      {2, 1.0, 2.0, 1.5},
  };
  for (const Case& c : cases) {
    freeEqGroups(ob);
    S_EQGR* g = group(EQ_PLAIN, c.kind, {0, 1});
    ASSERT_TRUE(g);
    *varValue(at(0), c.kind) = c.a;
    *varValue(at(1), c.kind) = c.b;
    eqAllImpose();
    EXPECT_NEAR(*varValue(at(0), c.kind), c.mean, 1e-12) << c.a << " " << c.b;
    EXPECT_EQ(*varValue(at(1), c.kind), *varValue(at(0), c.kind));
    *varValue(at(0), c.kind) = c.a;
    *varValue(at(1), c.kind) = c.b;
    eqAllImposeFirst();
    EXPECT_EQ(*varValue(at(1), c.kind), c.a);
  }
}

// A coupling of n points: member 1 follows the leader's torsion with its
// angle, member 2 with its bond, along cubic pieces.
class CouplingTest : public EqTest {
protected:
  void SetUp() override {
    EqTest::SetUp();
    if (HasFatalFailure()) return;
    S_EQCP* cp = NEW0(S_EQCP);
    cp->n = 5;
    cp->period = static_cast<float>(2 * VK_PI / 3);
    cp->nMembers = 3;
    cp->kinds = NNEW0(int32_t, 3);
    cp->kinds[1] = 1;
    cp->kinds[2] = 2;
    cp->coef = NNEW0(float, 3 * 5 * 6);
    for (int j = 1; j < 3; j++)
      for (int i = 0; i < 5; i++) {
        float* c = cp->coef + (j * 5 + i) * 6;
        c[0] = 0.5f * j;  // f^3
        c[1] = -0.25f;    // f^2
        c[2] = 0.1f * i;  // f
        c[3] = 1.0f + i + j;
      }
    sh->eqCouplings = NNEW0(S_EQCP*, 2);
    sh->neqCouplings = 2;
    sh->eqCouplings[1] = cp;
    g = group(1, 0, {0, 1, 2});
  }
  // The member value the cubic gives for leader value x.
  double expected(int j, double x) {
    double p = static_cast<float>(2 * VK_PI / 3);
    double r = std::remainder(x - p / 2, p);
    double u = 4 * (r / p + 0.5);
    int i = static_cast<int>(std::floor(u));
    double f = u - i;
    return ((0.5 * j * f - 0.25) * f + 0.1 * i) * f + 1.0 + i + j;
  }
  S_EQGR* g = nullptr;
};

TEST_F(CouplingTest, MembersFollowTheLeaderPeriodically) {
  // Leader values off the table's ends, where the pieces meet.
  for (double x : {-2.0, -0.3, 0.2, 0.7, 1.0, 2.5}) {
    at(0)->vk->torsion = x;
    eqImpose(g);
    double angle = at(1)->vk->angle, bond = at(2)->vk->bond;
    EXPECT_NEAR(angle, expected(1, x), 1e-6) << x;
    EXPECT_NEAR(bond, expected(2, x), 1e-6) << x;
    at(0)->vk->torsion = x + 2 * VK_PI / 3;
    eqAllImpose();
    EXPECT_NEAR(at(1)->vk->angle, angle, 1e-5) << x;
    EXPECT_NEAR(at(2)->vk->bond, bond, 1e-5) << x;
  }
}

TEST_F(CouplingTest, OnlyTheLeaderIsSetThroughItsGroup) {
  S_EQGR* plain = group(EQ_PLAIN, 0, {5, 6, 7});
  ASSERT_TRUE(plain);
  eqOneImpose(at(6), 0, 0.25);
  for (int i : {5, 6, 7}) EXPECT_EQ(at(i)->vk->torsion, 0.25);
  // A dependent of the coupling is refused; the coupling's kind is the
  // leader's torsion.
  at(1)->vk->torsion = 9.0;
  testing::internal::CaptureStderr();
  eqOneImpose(at(1), 0, 0.5);
  EXPECT_NE(messages().find("attempt to change dependent variable"), std::string::npos);
  EXPECT_EQ(at(1)->vk->torsion, 9.0);
  eqOneImpose(at(0), 0, 0.5);
  EXPECT_EQ(at(0)->vk->torsion, 0.5);
  EXPECT_NEAR(at(1)->vk->angle, expected(1, 0.5), 1e-6);
  // An atom in no group of that kind: nothing happens.
  double before = at(9)->vk->angle;
  eqOneImpose(at(9), 1, 3.0);
  EXPECT_EQ(at(9)->vk->angle, before);
}

// Cell vectors as bond, angle and torsion: M0..M2 the cell, later members
// derived. Each member's chain neighbours are tied to it too.
class CellTest : public EqTest {
protected:
  void SetUp() override {
    EqTest::SetUp();
    if (HasFatalFailure()) return;
    // Members are every other atom so that each has its own neighbour.
    g = group(EQ_CELL, 2, {0, 2, 4, 6, 8, 10, 12, 14, 16});
    ASSERT_TRUE(g);
  }
  S_VK* m(int i) { return g->members[i]->vk; }
  S_EQGR* g = nullptr;
};

TEST_F(CellTest, DerivedVectorsAreSumsAndDifferencesOfTheCell) {
  m(0)->bond = 5.0, m(0)->angle = 1.2, m(0)->torsion = 0.4;
  m(1)->bond = 3.0, m(1)->angle = 0.3;
  m(2)->bond = 4.0, m(2)->angle = 1.7;
  eqImpose(g);
  EXPECT_EQ(m(1)->torsion, 0.0);
  EXPECT_EQ(m(2)->torsion, 0.0);
  EXPECT_NEAR(m(2)->angle, 0.17453292519943, 1e-15);
  // M3 = M1 + M2 and M4 = M1 - M2 as plane vectors at their angles.
  auto length = [](double a, double al, double b, double bl, double s) {
    double x = a * std::cos(al) + s * b * std::cos(bl), y = a * std::sin(al) + s * b * std::sin(bl);
    return std::sqrt(x * x + y * y);
  };
  EXPECT_NEAR(m(3)->bond, length(3.0, 0.3, 4.0, m(2)->angle, 1), 1e-12);
  EXPECT_NEAR(m(4)->bond, length(3.0, 0.3, 4.0, m(2)->angle, -1), 1e-12);
  EXPECT_EQ(m(3)->torsion, 0.0);
  // The neighbour after each member: torsion pi, the angle of its parent.
  S_AT* n = g->members[1]->next;
  EXPECT_EQ(n->vk->torsion, VK_PI);
  EXPECT_EQ(n->vk->angle, g->members[1]->vk->angle);
  // Any of the first three members may be set, later ones not.
  eqOneImpose(g->members[2], 2, 4.5);
  EXPECT_EQ(m(2)->bond, 4.5);
  EXPECT_NEAR(m(3)->bond, length(3.0, 0.3, 4.5, m(2)->angle, 1), 1e-12);
  testing::internal::CaptureStderr();
  eqOneImpose(g->members[3], 2, 1.0);
  EXPECT_NE(messages().find("attempt to change dependent variable"), std::string::npos);
}

TEST_F(CellTest, NormalisationShortensTheCellVectors) {
  setLogical("l_info", 1);
  m(0)->bond = 9.0, m(0)->angle = 1.3, m(0)->torsion = 1.1;
  m(1)->bond = 8.0, m(1)->angle = 0.2;
  m(2)->bond = 3.0, m(2)->angle = 2.0;
  eqImpose(g);
  ASSERT_LT(m(4)->bond, m(1)->bond);  // a shorter vector exists
  sh->cuob = ob;
  sdfeva(0);
  for (int i : {3, 4}) {
    EXPECT_LE(m(1)->bond, m(i)->bond + 1e-9) << i;
    EXPECT_LE(m(2)->bond, m(i)->bond + 1e-9) << i;
  }
  for (int i = 5; i <= 8; i++) EXPECT_LE(m(0)->bond, m(i)->bond + 1e-9) << i;
  EXPECT_NE(testshell::drain(out).find("Info> adjusting cell vector 2 to minimimal dimensions 8.000000 > "),
            std::string::npos);
}

// ---- ranges

class RangeTest : public EqTest {
protected:
  void SetUp() override {
    EqTest::SetUp();
    if (HasFatalFailure()) return;
    // vkge replaces the table, so it lives on the heap as vkge's own.
    table = NNEW0(S_RB, 6);
    table[0].first = &sh->originAtoms[0];
    for (int i = 0; i < 4; i++) {
      table[i + 1].first = at(i);
      at(i)->vk->varEntry = &table[i + 1];
      at(i)->vk->phaseBase = at(i);
    }
    sh->rbli = table;
    sh->nrb = 5;
    sh->cuob = ob;
  }
  void TearDown() override {
    free(sh->rbli);
    sh->rbli = nullptr;
    sh->nrb = 0;
    EqTest::TearDown();
  }
  S_RB* table = nullptr;
};

TEST_F(RangeTest, FreeVariablesComeIntoTheirCanonicalRanges) {
  struct Case {
    int kind;  // torsion periodicity
    double torsion, angle;
    bool free;
    double wantTorsion, wantAngle;
  } cases[] = {
      {3, 3.5, 1.0, true, 3.5 - 2 * VK_PI / 3 * std::rint(3.5 * 3 / (2 * VK_PI)), 1.0},
      {1, 3.5, 7.0, true, 3.5 - 2 * VK_PI, 7.0 - 2 * VK_PI},
      {2, -2.0, -6.5, true, -2.0 + VK_PI, -6.5 + 2 * VK_PI},
      {3, 3.5, 7.0, false, 3.5, 7.0},
  };
  for (size_t i = 0; i < 4; i++) {
    const Case& c = cases[i];
    S_VK* v = at(static_cast<int>(i))->vk;
    v->tKind = static_cast<signed char>(c.kind);
    v->torsion = c.torsion;
    v->angle = c.angle;
    for (int k = 0; k < 3; k++) setVarFree(at(static_cast<int>(i)), k, c.free);
  }
  sdfeva(0);
  for (size_t i = 0; i < 4; i++) {
    S_VK* v = at(static_cast<int>(i))->vk;
    EXPECT_NEAR(v->torsion, cases[i].wantTorsion, 1e-12) << i;
    EXPECT_NEAR(v->angle, cases[i].wantAngle, 1e-12) << i;
  }
  EXPECT_NEAR(at(0)->vk->torsion, -0.68879, 1e-5);
}

TEST_F(RangeTest, NegativeLengthsAreRepairedOnlyWhenAsked) {
  setLogical("l_warn", 1);
  at(2)->vk->bond = -1.2;
  testing::internal::CaptureStderr();
  sdfeva(0);
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(at(2)->vk->bond, -1.2);
  testing::internal::CaptureStderr();
  sdfeva(4);
  std::string e = messages();
  EXPECT_NE(e.find(" Warning> [3908] negative bond length or angle for a_k.a/^A1/m2. Correcting variables\n"),
            std::string::npos)
      << e;
  EXPECT_EQ(e.find("[2796]"), std::string::npos);
  EXPECT_GT(at(2)->vk->bond, 0.0);
  for (int i = 0; i < 4; i++)
    for (int k = 0; k < 3; k++) EXPECT_TRUE(varFree(at(i), k));
}

// The repair recomputes the variables from the Cartesian positions with
// the tree rebuilt around it.
TEST_F(RangeTest, NegativeLengthsAreRecomputedFromCoordinates) {
  at(2)->vk->bond = -1.2;
  setVarFree(at(3), 1, false);
  sdfeva(4);
  EXPECT_GT(at(2)->vk->bond, 0.0);
  EXPECT_FALSE(varFree(at(3), 1));
}

}  // namespace eqvars_test
