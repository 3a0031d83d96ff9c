// Internal-coordinate geometry: the round trip between placement and
// measurement with the torsion sign, the clamping of degenerate angles, the
// numbered messages, and the refresh of the molecule-placing variables.
#include "engine/objects/model/objgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/objects/model/fixvars.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace objgeom_test {

// Four loose atoms A, B, C, D and a captured message stream.
class GeomTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    std::memset(static_cast<void*>(at), 0, sizeof at);
    std::memset(static_cast<void*>(vk), 0, sizeof vk);
    const char* names[4] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; i++) {
      at[i].vk = &vk[i];
      std::strcpy(at[i].name, names[i]);
      if (i) vk[i].parent = &at[i - 1];
    }
    setLogical("l_warn", 1);
  }
  void put(int i, double x, double y, double z) {
    at[i].x = x;
    at[i].y = y;
    at[i].z = z;
  }
  // What was reported since the last call.
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  S_AT at[4];
  S_VK vk[4];
};

TEST_F(GeomTest, PlacementAndMeasurementAgreeIncludingTheTorsionSign) {
  put(0, 0.3, 1.7, -0.4);
  put(1, 0.0, 0.0, 0.0);
  put(2, 1.53, 0.1, 0.2);
  struct Case {
    double base, torsion, angle, bond;
  } cases[] = {
      {0.0, 1.0, 1.91, 1.52},  {0.0, -1.0, 1.91, 1.52}, {0.0, -2.9, 2.2, 1.1},
      {0.0, 3.0, 0.4, 0.97},   {0.0, -0.02, 1.0, 2.0},  {1.2, -0.5, 1.6, 1.3},
      {-2.0, -1.0, 2.9, 1.01},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(aftoco(&at[0], &at[1], &at[2], &at[3], c.base, c.torsion, c.angle, c.bond), 1);
    double bond = 0, angle = 0, torsion = 0;
    ASSERT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 1);
    double want = std::remainder(c.base + c.torsion, 2 * VK_PI);
    EXPECT_NEAR(bond, c.bond, 1e-12);
    EXPECT_NEAR(angle, c.angle, 1e-9);
    EXPECT_NEAR(torsion, want, 1e-9) << c.base << " + " << c.torsion;
    double p[4][3];
    for (int i = 0; i < 4; i++) {
      p[i][0] = at[i].x;
      p[i][1] = at[i].y;
      p[i][2] = at[i].z;
    }
    double b2 = 0, a2 = 0, t2 = 0;
    ASSERT_EQ(xyztoad(p[0], p[1], p[2], p[3], &b2, &a2, &t2), 1);
    EXPECT_EQ(b2, bond);
    EXPECT_EQ(a2, angle);
    EXPECT_EQ(t2, torsion);
  }
}

TEST_F(GeomTest, TorsionSignAndClampedValues) {
  // A on the x axis, B at the origin, C up the z axis.
  put(0, 1, 0, 0);
  put(1, 0, 0, 0);
  put(2, 0, 0, 1);
  struct Case {
    double x, y, z;
    double torsion;
  } cases[] = {
      {1, 0, 1, VK_TINY_ANGLE},  // cis: the tiny value, not 0
      {-1, 0, 1, VK_PI},         // trans
      {0, 1, 1, VK_PI / 2},
      {0, -1, 1, -VK_PI / 2},
      {1, -1, 2, -VK_PI / 4},
  };
  for (const Case& c : cases) {
    put(3, c.x, c.y, c.z);
    double bond = 0, angle = 0, torsion = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 1);
    EXPECT_EQ(messages(), "");
    EXPECT_NEAR(torsion, c.torsion, 1e-15) << c.x << " " << c.y << " " << c.z;
    if (c.torsion == VK_TINY_ANGLE) {
      EXPECT_EQ(torsion, VK_TINY_ANGLE);
    }
  }
}

TEST_F(GeomTest, ZeroAndStraightAnglesAndTheirWarnings) {
  // D back on the bond C-B: an angle of 0 is the tiny value; the torsion
  // is undefined and warned about.
  put(0, 1, 0, 0);
  put(1, 0, 0, 0);
  put(2, 0, 0, 1);
  put(3, 0, 0, 0.5);
  double bond = 0, angle = 0, torsion = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 1);
  EXPECT_NE(messages().find(" Warning> [182] singularity for a_//<nil>\n"), std::string::npos);
  EXPECT_EQ(angle, VK_TINY_ANGLE);
  EXPECT_EQ(bond, 0.5);
  // Four atoms on a line: the angle is pi and the torsion pi or tiny.
  put(0, 0, 0, -1);
  put(3, 0, 0, 2);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 1);
  EXPECT_NE(messages().find("[182]"), std::string::npos);
  EXPECT_EQ(angle, VK_PI);
  EXPECT_TRUE(torsion == VK_PI || torsion == VK_TINY_ANGLE) << torsion;
  // The warnings follow l_warn and never fail the call.
  setLogical("l_warn", 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 1);
  EXPECT_EQ(messages(), "");
}

TEST_F(GeomTest, DegenerateBondsFailWithoutDividingByZero) {
  put(0, 1, 0, 0);
  put(1, 0, 0, 0);
  put(2, 0, 0, 1);
  put(3, 0, 0, 1);  // C and D at one place
  double bond = 9, angle = 9, torsion = 9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 0);
  EXPECT_NE(messages().find("[1762] zero bond length a_//<nil>,d in cartesian_to_vek(3,4)"),
            std::string::npos);
  EXPECT_EQ(bond, 0.0);
  EXPECT_EQ(angle, 9.0);  // not yet written
  EXPECT_EQ(torsion, 9.0);
  // B and C at one place: silently 0.
  put(2, 0, 0, 0);
  put(3, 1, 1, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 0);
  EXPECT_EQ(messages(), "");
  // A and B: the same atom is absurd, two atoms at one place a warning.
  put(2, 0, 0, 1);
  put(0, 0, 0, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[1], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 0);
  EXPECT_NE(messages().find("[1764] vek-absurd in cotoad()"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoad(&at[0], &at[1], &at[2], &at[3], &bond, &angle, &torsion), 1);
  EXPECT_NE(messages().find(" Warning> [181] zero bond length a_//<nil>,b in cartesian_to_vek(1,2)\n"),
            std::string::npos);
}

TEST_F(GeomTest, PointsAndThreeAtomForms) {
  double a[3] = {1, 0, 0}, b[3] = {0, 0, 0}, c[3] = {0, 0, 1}, d[3] = {0, 0, 1};
  double bond, angle, torsion;
  testing::internal::CaptureStderr();
  EXPECT_EQ(xyztoad(a, b, c, d, &bond, &angle, &torsion), 0);
  EXPECT_NE(messages().find("[1765] zero bond length in xyztoad:  {p1=1.00 0.00 0.00, p2=0.00 0.00 "
                            "0.00, p3=0.00 0.00 1.00, p4=0.00 0.00 1.00 }"),
            std::string::npos);
  double d2[3] = {0, 0, 0.5};
  testing::internal::CaptureStderr();
  EXPECT_EQ(xyztoad(a, b, c, d2, &bond, &angle, &torsion), 1);
  EXPECT_NE(messages().find(" Warning> [183] singularity in xyztoad: {p1=1.00"), std::string::npos);

  put(1, 0, 0, 0);
  put(2, 0, 0, 1);
  put(3, 1, 0, 1);
  ASSERT_EQ(cotoap(&at[1], &at[2], &at[3], &bond, &angle), 1);
  EXPECT_EQ(bond, 1.0);
  EXPECT_NEAR(angle, VK_PI / 2, 1e-15);
  put(3, 0, 0, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cotoap(&at[1], &at[2], &at[3], &bond, &angle), 0);
  EXPECT_NE(messages().find(" Warning> zero bond length a_//<nil>,d in cartesian_to_vek(3,4)"),
            std::string::npos);
}

TEST_F(GeomTest, PlacementRefusesCollinearReferenceAtoms) {
  put(0, 0, 0, -1);
  put(1, 0, 0, 0);
  put(2, 0, 0, 1);
  put(3, 7, 7, 7);
  testing::internal::CaptureStderr();
  EXPECT_EQ(aftoco(&at[0], &at[1], &at[2], &at[3], 0, 1, 1, 1), 0);
  EXPECT_NE(messages().find("[1759] sine of planar angle of atom   a_//<nil>  is zero"), std::string::npos);
  EXPECT_EQ(at[3].x, 7.0);
}

TEST_F(GeomTest, PhaseTorsionsTakeTheirBase) {
  S_AT base{};
  S_VK baseVk{};
  base.vk = &baseVk;
  baseVk.torsion = 0.75;
  vk[3].phaseBase = &base;
  vk[3].tKind = 0;
  EXPECT_EQ(torsionBaseOf(&at[3]), 0.75);
  vk[3].tKind = 3;
  EXPECT_EQ(torsionBaseOf(&at[3]), 0.0);
}

// A molecule hanging on three reference atoms, as the tree builder links
// one: the placing variables of its first atom U, of X (after U) and of Y
// (after X).
class PlacingTest : public GeomTest {
protected:
  void SetUp() override {
    GeomTest::SetUp();
    if (HasFatalFailure()) return;
    put(0, 0.1, 1.2, 0.3);
    put(1, -0.2, 0.1, 0.05);
    put(2, 1.1, -0.3, 0.4);
    std::memset(static_cast<void*>(mol), 0, sizeof mol);
    std::memset(static_cast<void*>(mvk), 0, sizeof mvk);
    const double xyz[3][3] = {{2.0, 0.5, 1.1}, {2.7, 1.6, 0.8}, {3.9, 1.2, 2.0}};
    for (int i = 0; i < 3; i++) {
      mol[i].vk = &mvk[i];
      mol[i].x = xyz[i][0];
      mol[i].y = xyz[i][1];
      mol[i].z = xyz[i][2];
      mvk[i].phaseBase = &mol[i];
      mvk[i].tKind = 1;
      if (i < 2) mol[i].next = &mol[i + 1];
    }
    mvk[0].parent = &at[2];
    mvk[1].parent = &mol[0];
    mvk[2].parent = &mol[1];
  }
  S_AT mol[3];
  S_VK mvk[3];
};

TEST_F(PlacingTest, FreeAllRefreshesTheSixPlacingVariablesSilently) {
  testing::internal::CaptureStderr();
  vtVaUpdate(&mol[0], true);
  EXPECT_EQ(messages(), "");
  double b, a, t;
  ASSERT_EQ(cotoad(&at[0], &at[1], &at[2], &mol[0], &b, &a, &t), 1);
  EXPECT_EQ(mvk[0].bond, b);
  EXPECT_EQ(mvk[0].angle, a);
  EXPECT_EQ(mvk[0].torsion, t);
  ASSERT_EQ(cotoad(&at[1], &at[2], &mol[0], &mol[1], &b, &a, &t), 1);
  EXPECT_EQ(mvk[1].angle, a);
  EXPECT_EQ(mvk[1].torsion, t);
  EXPECT_EQ(mvk[1].bond, 0.0);  // X's bond is not a placing variable
  ASSERT_EQ(cotoad(&at[2], &mol[0], &mol[1], &mol[2], &b, &a, &t), 1);
  EXPECT_EQ(mvk[2].torsion, t);
  EXPECT_EQ(mvk[2].angle, 0.0);
  for (int k = 0; k < 3; k++) EXPECT_TRUE(varFree(&mol[0], k));
  EXPECT_TRUE(varFree(&mol[1], 0) && varFree(&mol[1], 1) && !varFree(&mol[1], 2));
  EXPECT_TRUE(varFree(&mol[2], 0) && !varFree(&mol[2], 1));
}

TEST_F(PlacingTest, FixedPlacingVariablesKeepTheirValuesAndWarn) {
  vtVaUpdate(&mol[0], true);
  mvk[0].bond = 42.0;
  mvk[1].torsion = -3.0;
  mvk[0].angle = 0.0;
  setVarFree(&mol[0], 2, false);
  setVarFree(&mol[1], 0, false);
  testing::internal::CaptureStderr();
  vtVaUpdate(&mol[0], false);
  EXPECT_EQ(messages(), " Warning> [184] some virtual variables are fixed. Hint: unfix V_//?vt*\n");
  EXPECT_EQ(mvk[0].bond, 42.0);
  EXPECT_EQ(mvk[1].torsion, -3.0);
  EXPECT_NE(mvk[0].angle, 0.0);  // free, refreshed
}

// A molecule moved rigidly away comes back onto the frame saved for one of
// its atoms.
TEST_F(GeomTest, ReverseToPutsTheMoleculeBackOnItsSavedFrame) {
  for (int i = 0; i < 3; i++) {
    sh->originAtoms[i].x = i == 1;
    sh->originAtoms[i].y = i == 2;
    sh->originAtoms[i].z = 0;
    if (i) sh->originAtoms[i].vk->parent = &sh->originAtoms[i - 1];
  }
  S_OB* ob = seltree::addObject("m", 0, {seltree::Mol{"a", {seltree::Res{"ala", 1, {"n", "ca", "c", "o"}}}}});
  const double xyz[4][3] = {{2.0, 0.5, 1.1}, {2.7, 1.6, 0.8}, {3.9, 1.2, 2.0}, {4.4, 2.3, 2.6}};
  S_AT* a[4];
  for (int i = 0; i < 4; i++) {
    a[i] = seltree::atomAt(ob, i);
    a[i]->x = xyz[i][0];
    a[i]->y = xyz[i][1];
    a[i]->z = xyz[i][2];
    a[i]->vk->phaseBase = a[i];
    a[i]->vk->tKind = 1;
  }
  S_AT* u = a[3];
  for (S_AT* s : {a[1], a[2], a[3]}) {
    s->vk->savedPos[0] = static_cast<float>(s->x);
    s->vk->savedPos[1] = static_cast<float>(s->y);
    s->vk->savedPos[2] = static_cast<float>(s->z);
  }
  // Rotate by 90 degrees about z and shift.
  for (S_AT* s : a) {
    double x = s->x, y = s->y;
    s->x = -y + 5;
    s->y = x - 1;
    s->z += 2;
  }
  for (int k = 0; k < 3; k++) setVarFree(a[0], k, true);
  setVarFree(a[1], 0, true);
  setVarFree(a[1], 1, true);
  setVarFree(a[2], 0, true);
  ASSERT_EQ(vkReverseTo(u), 1);
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(a[i]->x, xyz[i][0], 1e-5) << i;
    EXPECT_NEAR(a[i]->y, xyz[i][1], 1e-5) << i;
    EXPECT_NEAR(a[i]->z, xyz[i][2], 1e-5) << i;
  }
  // The placing variables follow the new coordinates.
  double b, an, t;
  ASSERT_EQ(cotoad(&sh->originAtoms[0], &sh->originAtoms[1], &sh->originAtoms[2], a[0], &b, &an, &t), 1);
  EXPECT_EQ(a[0]->vk->bond, b);
  EXPECT_EQ(a[0]->vk->torsion, t);
  // A frame whose atoms coincide cannot be inverted.
  a[2]->x = a[3]->x;
  a[2]->y = a[3]->y;
  a[2]->z = a[3]->z;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkReverseTo(u), 0);
  EXPECT_NE(messages().find("Singular matrix in g-j inversion"), std::string::npos);
}

// vtUpdate refreshes the molecules hanging on a first virtual atom and
// keeps the phase torsion of a later molecule relative to its base.
TEST_F(GeomTest, UpdateKeepsMoleculeStartPhasesRelative) {
  for (int i = 0; i < 3; i++) {
    sh->originAtoms[i].x = i == 1;
    sh->originAtoms[i].y = i == 2;
    sh->originAtoms[i].z = 0.3 * i;
    if (i) sh->originAtoms[i].vk->parent = &sh->originAtoms[i - 1];
  }
  S_OB* ob = seltree::addObject(
      "m", 0,
      {seltree::Mol{"a", {seltree::Res{"vt", 1, {"v1", "v2", "v3"}}}},
       seltree::Mol{"b", {seltree::Res{"vt", 2, {"w1", "w2", "w3"}}}}});
  S_AT* u1 = seltree::atomAt(ob, 0);
  S_AT* u2 = seltree::atomAt(ob, 3);
  const double xyz[6][3] = {{2.0, 0.5, 1.1},  {2.7, 1.6, 0.8}, {3.1, 2.2, 1.9},
                            {-1.0, 2.0, 0.5}, {-1.5, 3.0, 1.5}, {-2.5, 3.1, 1.2}};
  for (int i = 0; i < 6; i++) {
    S_AT* s = seltree::atomAt(ob, i);
    s->x = xyz[i][0];
    s->y = xyz[i][1];
    s->z = xyz[i][2];
    s->vk->phaseBase = s;
    s->vk->tKind = 1;
    for (int k = 0; k < 3; k++) setVarFree(s, k, true);
    s->code = &sh->atomCodes[s == u1 || s == u2 ? 302 : 303];
  }
  u2->vk->parent = &sh->originAtoms[2];
  u2->vk->phaseBase = u1;
  u2->vk->tKind = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask |= 4;
  testing::internal::CaptureStderr();
  vtUpdate(4);
  messages();  // the coordinate rebuild is not built yet
  double b, a, t1, t2;
  ASSERT_EQ(cotoad(&sh->originAtoms[0], &sh->originAtoms[1], &sh->originAtoms[2], u1, &b, &a, &t1), 1);
  ASSERT_EQ(cotoad(&sh->originAtoms[0], &sh->originAtoms[1], &sh->originAtoms[2], u2, &b, &a, &t2), 1);
  EXPECT_EQ(u1->vk->torsion, t1);
  EXPECT_NEAR(u2->vk->torsion, t2 - t1, 1e-15);
  EXPECT_EQ(u2->vk->bond, b);
}

}  // namespace objgeom_test
