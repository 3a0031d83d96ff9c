// Tests of the rigid moves: the move set translated and rotated with its
// following graphics objects and the reference points, the rotation into
// world axes, the random rigid move of a molecule (rnmlmv) and its centre
// and spread (clmlct), in a Cartesian object and through the placing
// variables of an internal-coordinate object.
#include "engine/objects/model/rigidmove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"

namespace rigidmove_test {

using buildfixture::distance;
using seltree::Mol;
using seltree::Res;

class RigidMoveTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // The engine seeds on first use; the tests seed after that.
    dbrnnu(0, 1);
    double* p = moveRefPoints();
    for (int i = 0; i < 9; i++) p[i] = i % 4 == 0 ? 1 : 0;
  }
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    BuildScriptTest::TearDown();
  }
  // A Cartesian object: a bent three-atom molecule and a lone atom.
  S_OB* cartesian() {
    S_OB* ob = seltree::addObject("c", 1, {Mol{"m", {Res{"wat", 1, {"o", "h1", "h2"}}}},
                                           Mol{"n", {Res{"ion", 2, {"na"}}}}});
    const double xyz[4][3] = {{1, 2, 3}, {1.9, 2.3, 3.1}, {0.7, 2.9, 2.8}, {-4, 5, 1}};
    S_AT* a = seltree::atomAt(ob, 0);
    for (int i = 0; i < 4; i++, a = a->next) a->x = xyz[i][0], a->y = xyz[i][1], a->z = xyz[i][2];
    return ob;
  }
  // A graphics object of one point (1, 2, 3) with the normal (1, 0, 0),
  // following the molecules when follow is set.
  S_VAGROB* grob(const char* name, bool follow) {
    int index = -1;
    EXPECT_EQ(mkshva(name, WD_GROB, &index), 1);
    if (index < 0) return nullptr;
    S_VAGROB* g = &sh->vagrob[index];
    g->points = static_cast<float*>(calloc(3, sizeof(float)));
    g->norm = static_cast<float*>(calloc(3, sizeof(float)));
    g->points[0] = 1, g->points[1] = 2, g->points[2] = 3;
    g->norm[0] = 1;
    g->npoints = 1;
    if (follow) g->flags |= GROB_CONNECTED;
    return g;
  }
  static void mark(S_OB* ob, S_ML* ml) {
    ob->selMask |= 4u;
    ml->selMask |= 4u;
  }
  static std::vector<double> positions(S_AT* from, S_AT* end = nullptr) {
    std::vector<double> p;
    for (S_AT* a = from; a && a != end; a = a->next) p.insert(p.end(), {a->x, a->y, a->z});
    return p;
  }
};

static void expectNear3(const double* got, const double* want, const std::string& what) {
  for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " " << i;
}

// T R T^t for T a quarter turn about x and R one about z: a quarter turn
// about -y; the translation row T t.
TEST_F(RigidMoveTest, ARotationInWorldAxes) {
  const double t[16] = {1, 0, 0, 9, 0, 0, -1, 9, 0, 1, 0, 9, 1, 2, 3, 9};
  const double r[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  const double want[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, -3, 2, 1};
  double out[16];
  mtRotate(out, r, t);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(out[i], want[i], 1e-12) << i;
  // In place.
  double same[16];
  memcpy(same, t, sizeof same);
  mtRotate(same, r, same);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(same[i], want[i], 1e-12) << i;
}

// The move set moves, the rest stays: marked molecule, lone unmarked
// molecule, following and other graphics object, reference points, and the
// normals turn with a rotation only.
TEST_F(RigidMoveTest, MovesOfTheMoveSet) {
  struct Case {
    const char* name;
    int kind;  // 0 translation, 1 rotation, 2 inverse rotation
    double x[3], n[3];  // where (1, 0, 0) goes, where the normal (1, 0, 0) turns
  };
  // Translation: 2 Rz(90) applied to (1, 2, 3) is (-4, 2, 6). Rotation:
  // Rz(90), column (1, 2, 3), fourth row s = (4, 5, 6).
  const Case cases[] = {
      {"translation", 0, {-3, 2, 6}, {1, 0, 0}},
      {"rotation", 1, {1, 3, 3}, {0, 1, 0}},
      {"inverse rotation", 2, {1, -10, 0}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    S_OB* ob = cartesian();
    S_AT* o = seltree::atomAt(ob, 0);
    o->x = 1, o->y = 0, o->z = 0;
    mark(ob, ob->firstMol);
    const std::string tag = std::to_string(c.kind);
    S_VAGROB* follows = grob(("g_f" + tag).c_str(), true);
    S_VAGROB* stays = grob(("g_s" + tag).c_str(), false);
    ASSERT_TRUE(follows && stays);
    const std::vector<double> lone = positions(seltree::atomAt(ob, 3));
    const double h1 = distance(o, o->next), h2 = distance(o->next, o->next->next);
    if (c.kind == 0) {
      double t[16] = {0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
      ASSERT_EQ(atTranslate(1, 2, 3, t), 1);
      const double want[3] = {-4, 2, 6};
      expectNear3(t + 12, want, "translation row");
    } else {
      const double t[16] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 4, 5, 6, 1};
      ASSERT_EQ(atRotateConnected(t, c.kind == 2), 1);
    }
    const double at[3] = {o->x, o->y, o->z};
    expectNear3(at, c.x, "marked atom");
    EXPECT_NEAR(distance(o, o->next), h1, 1e-9);
    EXPECT_NEAR(distance(o->next, o->next->next), h2, 1e-9);
    EXPECT_EQ(positions(seltree::atomAt(ob, 3)), lone);
    // The point (1, 2, 3) of the following object goes where the map takes
    // it: (1, 0, 0) plus the image of (0, 2, 3) under the linear part.
    const double p[3] = {follows->points[0], follows->points[1], follows->points[2]};
    const double shiftP[3] = {p[0] - c.x[0], p[1] - c.x[1], p[2] - c.x[2]};
    const double wantShift[3][3] = {{0, 2, 3}, {-2, 0, 3}, {2, 0, 3}};
    expectNear3(shiftP, wantShift[c.kind], "following point");
    const double nrm[3] = {follows->norm[0], follows->norm[1], follows->norm[2]};
    expectNear3(nrm, c.n, "following normal");
    EXPECT_FLOAT_EQ(stays->points[0], 1);
    EXPECT_FLOAT_EQ(stays->points[1], 2);
    EXPECT_FLOAT_EQ(stays->points[2], 3);
    EXPECT_FLOAT_EQ(stays->norm[0], 1);
    // The first reference point starts at (1, 0, 0) too.
    expectNear3(moveRefPoints(), c.x, "reference point");
    double* rp = moveRefPoints();
    for (int i = 0; i < 9; i++) rp[i] = i % 4 == 0 ? 1 : 0;
    ob->selMask = 0;
  }
}

// Two internal-coordinate objects in the move set: the molecule whose
// placing bond is fixed stays, the other is translated and rotated rigidly
// through its placing variables alone; the current object is current
// again afterwards.
TEST_F(RigidMoveTest, AFixedPlacingVariableKeepsAnInternalMoleculeInPlace) {
  run("build string \"se 0 acet ala cmet\" name=\"fixed\"\nunfix V_//*\n"
      "build string \"se 0 acet ala cmet\" name=\"moving\"\nunfix V_//*\n");
  S_OB* moving = sh->cuob;
  ASSERT_NE(moving, nullptr) << reported;
  S_OB* fixed = sh->firstObject;
  ASSERT_NE(fixed, moving);
  setVarFree(fixed->firstMol->firstRes->firstAtom, 2, false);
  mark(fixed, fixed->firstMol);
  mark(moving, moving->firstMol);
  S_AT* first = moving->firstMol->firstRes->firstAtom;
  std::vector<S_AT*> atoms;
  for (S_AT* a = first->next->next->next; a; a = a->next) atoms.push_back(a);
  ASSERT_GT(atoms.size(), 10u);
  std::vector<double> inner;
  for (size_t i = 1; i < atoms.size(); i++) inner.push_back(atoms[i]->vk->torsion), inner.push_back(atoms[i]->vk->angle);
  const std::vector<double> before = positions(atoms[0]);
  const std::vector<double> still = positions(fixed->firstMol->firstRes->firstAtom, first);
  double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(atTranslate(1.5, -2, 0.5, t), 1) << reported;
  EXPECT_EQ(sh->cuob, moving);
  const std::vector<double> after = positions(atoms[0]);
  const double shift[3] = {1.5, -2, 0.5};
  for (size_t i = 0; i < after.size(); i++) EXPECT_NEAR(after[i] - before[i], shift[i % 3], 1e-6) << i;
  for (size_t i = 1; i < atoms.size(); i++) {
    EXPECT_NEAR(atoms[i]->vk->torsion, inner[2 * (i - 1)], 1e-9) << atoms[i]->name;
    EXPECT_NEAR(atoms[i]->vk->angle, inner[2 * (i - 1) + 1], 1e-9) << atoms[i]->name;
  }
  const std::vector<double> now = positions(fixed->firstMol->firstRes->firstAtom, first);
  ASSERT_EQ(now.size(), still.size());
  for (size_t i = 0; i < now.size(); i++) EXPECT_NEAR(now[i], still[i], 1e-9) << i;
  // A rotation follows the same rule for molecules that begin with the
  // first virtual atom, as built molecules do.
  ASSERT_EQ(fixed->firstMol->firstRes->firstAtom->code - sh->atomCodes, 302);
  const double d = distance(atoms[0], atoms.back()), e = distance(atoms[2], atoms[10]);
  const std::vector<double> turned = positions(atoms[0]);
  const double c = std::cos(0.5), sn = std::sin(0.5);
  const double r[16] = {c, -sn, 0, 1, sn, c, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1};
  ASSERT_EQ(atRotateConnected(r, 0), 1) << reported;
  const std::vector<double> rotated = positions(atoms[0]);
  for (size_t i = 0; i < rotated.size(); i += 3) {
    const double want[3] = {c * turned[i] - sn * turned[i + 1] + 1, sn * turned[i] + c * turned[i + 1],
                            turned[i + 2] - 1};
    for (int k = 0; k < 3; k++) EXPECT_NEAR(rotated[i + k], want[k], 1e-6) << i / 3;
  }
  EXPECT_NEAR(distance(atoms[0], atoms.back()), d, 1e-6);
  EXPECT_NEAR(distance(atoms[2], atoms[10]), e, 1e-6);
  for (size_t i = 1; i < atoms.size(); i++)
    EXPECT_NEAR(atoms[i]->vk->torsion, inner[2 * (i - 1)], 1e-9) << atoms[i]->name;
  const std::vector<double> kept = positions(fixed->firstMol->firstRes->firstAtom, first);
  for (size_t i = 0; i < kept.size(); i++) EXPECT_NEAR(kept[i], still[i], 1e-9) << i;
}

TEST_F(RigidMoveTest, CentreAndSpreadOfAMolecule) {
  S_OB* ob = cartesian();
  double c[3], g = -1;
  clmlct(ob->firstMol, &c[0], &c[1], &c[2], &g);
  EXPECT_NEAR(c[0], 3.6 / 3, 1e-12);
  EXPECT_NEAR(c[1], 7.2 / 3, 1e-12);
  EXPECT_NEAR(c[2], 8.9 / 3, 1e-12);
  double q = 0;
  for (S_AT* a = seltree::atomAt(ob, 0); a != seltree::atomAt(ob, 3); a = a->next)
    q += (a->x - c[0]) * (a->x - c[0]) + (a->y - c[1]) * (a->y - c[1]) + (a->z - c[2]) * (a->z - c[2]);
  EXPECT_NEAR(g, q / 3, 1e-12);
  // The lone atom has no spread; a molecule without atoms gives zeros.
  clmlct(ob->firstMol->next, &c[0], &c[1], &c[2], &g);
  EXPECT_DOUBLE_EQ(c[0], -4);
  EXPECT_NEAR(g, 0, 1e-12);
  S_ML empty{};
  clmlct(&empty, &c[0], &c[1], &c[2], &g);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 0);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(g, 0);
}

TEST_F(RigidMoveTest, ACartesianMoveIsRigidAndWithinTheShift) {
  S_OB* ob = cartesian();
  S_AT *o = seltree::atomAt(ob, 0), *h1 = o->next, *h2 = h1->next, *na = h2->next;
  const double d1 = distance(o, h1), d2 = distance(o, h2), d3 = distance(h1, h2);
  srand48(17);
  for (int k = 0; k < 20; k++) {
    double c0[3], c1[3], g;
    clmlct(ob->firstMol, &c0[0], &c0[1], &c0[2], &g);
    const std::vector<double> lone = positions(na);
    ASSERT_EQ(rnmlmv(ob->firstMol, 1.5), 1);
    clmlct(ob->firstMol, &c1[0], &c1[1], &c1[2], &g);
    EXPECT_NEAR(distance(o, h1), d1, 1e-9);
    EXPECT_NEAR(distance(o, h2), d2, 1e-9);
    EXPECT_NEAR(distance(h1, h2), d3, 1e-9);
    // The centre moves by the translation, at most the shift.
    EXPECT_LE(std::sqrt((c1[0] - c0[0]) * (c1[0] - c0[0]) + (c1[1] - c0[1]) * (c1[1] - c0[1]) +
                        (c1[2] - c0[2]) * (c1[2] - c0[2])),
              1.5 + 1e-9);
    EXPECT_EQ(positions(na), lone);  // the other molecule stays
  }
}

TEST_F(RigidMoveTest, ALoneAtomIsOnlyTranslatedAndShiftZeroMovesNothing) {
  S_OB* ob = cartesian();
  S_AT* na = seltree::atomAt(ob, 3);
  // A one-atom molecule draws no rotation: the draws after the
  // translation's are untouched.
  srand48(23);
  ASSERT_EQ(rnmlmv(ob->firstMol->next, 2.0), 1);
  const double next = drand48();
  srand48(23);
  double d[3], len;
  do {
    for (double& x : d) x = dbrnnu(-1, 1);
    len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  } while (!(len > 0));
  const double u = dbrnnu(0, 1);
  EXPECT_DOUBLE_EQ(drand48(), next);
  EXPECT_NEAR(na->x, -4 + d[0] * 2.0 * std::pow(u, 0.33333) / len, 1e-12);
  EXPECT_NEAR(na->y, 5 + d[1] * 2.0 * std::pow(u, 0.33333) / len, 1e-12);
  EXPECT_NEAR(na->z, 1 + d[2] * 2.0 * std::pow(u, 0.33333) / len, 1e-12);
  // Shift 0: neither translation nor rotation.
  const std::vector<double> before = positions(seltree::atomAt(ob, 0));
  ASSERT_EQ(rnmlmv(ob->firstMol, 0), 1);
  EXPECT_EQ(positions(seltree::atomAt(ob, 0)), before);
}

TEST_F(RigidMoveTest, AnInternalCoordinateMoveGoesThroughThePlacingVariables) {
  run("build string \"se 0 acet ala cmet\" name=\"aan\"\nunfix V_//*\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  ASSERT_EQ(vkge(), 1);
  vkcoat();
  S_ML* ml = sh->cuob->firstMol;
  S_AT* first = ml->firstRes->firstAtom;
  std::vector<S_AT*> atoms;
  for (S_AT* a = first->next->next->next; a; a = a->next) atoms.push_back(a);
  const std::vector<double> before = positions(first);
  // Shift 0 leaves every coordinate where it was.
  srand48(5);
  ASSERT_EQ(rnmlmv(ml, 0), 1);
  const std::vector<double> same = positions(first);
  ASSERT_EQ(same.size(), before.size());
  for (size_t i = 0; i < before.size(); i++) EXPECT_NEAR(same[i], before[i], 1e-9) << i;
  // A move keeps the molecule's shape and changes only placing variables.
  std::vector<double> inner;
  for (S_AT* a : atoms) inner.push_back(a->vk->torsion), inner.push_back(a->vk->angle);
  const double d = distance(atoms[0], atoms.back()), e = distance(atoms[2], atoms[10]);
  ASSERT_EQ(rnmlmv(ml, 2.0), 1);
  EXPECT_NEAR(distance(atoms[0], atoms.back()), d, 1e-6);
  EXPECT_NEAR(distance(atoms[2], atoms[10]), e, 1e-6);
  double moved = 0;
  const std::vector<double> after = positions(first);
  for (size_t i = 9; i < after.size(); i++) moved = std::max(moved, std::fabs(after[i] - before[i]));
  EXPECT_GT(moved, 1e-3);
  // Past the three placing atoms the variables are as they were.
  for (size_t i = 1; i < atoms.size(); i++) {
    EXPECT_DOUBLE_EQ(atoms[i]->vk->torsion, inner[2 * i]) << atoms[i]->name;
    EXPECT_DOUBLE_EQ(atoms[i]->vk->angle, inner[2 * i + 1]) << atoms[i]->name;
  }
}

// A move in an internal-coordinate object that is not the current one is
// flagged under l_bug; its placing variables still follow.
TEST_F(RigidMoveTest, AMoveOutsideTheCurrentObjectIsFlaggedUnderDebug) {
  run("build string \"se 0 acet ala cmet\" name=\"aside\"\nunfix V_//*\n");
  S_OB* aside = sh->cuob;
  ASSERT_NE(aside, nullptr) << reported;
  ASSERT_EQ(vkge(), 1);
  S_AT* u = aside->firstMol->firstRes->firstAtom;
  const double bond = u->vk->bond;
  sh->cuob = cartesian();
  testshell::drain(out);
  setLogical("l_bug", 1);
  srand48(3);
  ASSERT_EQ(rnmlmv(aside->firstMol, 2.0), 1);
  setLogical("l_bug", 0);
  EXPECT_NE(testshell::drain(out).find(" bug> beware!!\n"), std::string::npos);
  EXPECT_NE(u->vk->bond, bond);
  sh->cuob = aside;
  testshell::drain(out);
  srand48(3);
  setLogical("l_bug", 1);
  ASSERT_EQ(rnmlmv(aside->firstMol, 2.0), 1);
  setLogical("l_bug", 0);
  EXPECT_EQ(testshell::drain(out).find("beware"), std::string::npos);
}

TEST_F(RigidMoveTest, AFixedPlacingVariableKeepsItsValue) {
  run("build string \"se 0 acet ala cmet\" name=\"aan\"\nunfix V_//*\n");
  ASSERT_NE(sh->cuob, nullptr);
  S_AT* u = sh->cuob->firstMol->firstRes->firstAtom;
  setVarFree(u, 2, false);
  ASSERT_EQ(vkge(), 1);
  const double bond = u->vk->bond, torsion = u->vk->torsion;
  srand48(8);
  ASSERT_EQ(rnmlmv(sh->cuob->firstMol, 2.0), 1);
  EXPECT_EQ(u->vk->bond, bond);
  EXPECT_NE(u->vk->torsion, torsion);
}

}  // namespace rigidmove_test
