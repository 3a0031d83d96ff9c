// The internal-coordinate tree: placement against an independent dihedral
// routine, the pinned root frame, rigid bodies that keep their atoms'
// captured places, negative bonds and reflex angles under rigid bond
// atoms, the singular and degenerate frames, and the torsion masters of
// phase angles.
#include "engine/objects/build/ictree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/fixvars.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace ictree_test {

using seltree::Mol;
using seltree::Res;

const double kPi = 3.141592653589793;

struct P3 {
  double x, y, z;
};
P3 at3(const S_AT* a) { return {a->x, a->y, a->z}; }
P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 cross(P3 a, P3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dist(P3 a, P3 b) { return std::sqrt(dot(sub(a, b), sub(a, b))); }
double angle(P3 a, P3 p, P3 g) {
  P3 u = sub(a, p), v = sub(g, p);
  return std::acos(dot(u, v) / std::sqrt(dot(u, u) * dot(v, v)));
}
// The IUPAC dihedral p0-p1-p2-p3: positive when, seen along p1 -> p2, the
// far bond turns clockwise from the near one.
double dihedral(P3 p0, P3 p1, P3 p2, P3 p3) {
  P3 b1 = sub(p1, p0), b2 = sub(p2, p1), b3 = sub(p3, p2);
  return std::atan2(std::sqrt(dot(b2, b2)) * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3)));
}
double wrap(double a) { return std::remainder(a, 2 * kPi); }

// One atom of a hand-made tree: parent index (-1 the third root), the
// three values, whether each is free, and a phase master index (-1: own
// torsion).
struct Node {
  int parent;
  double tor, ang, bond;
  bool freeT, freeA, freeB;
  int master = -1;
};

class TreeTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    ScriptTest::TearDown();
  }
  S_OB* build(const std::vector<Node>& nodes) {
    static const char* names[] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11"};
    std::vector<const char*> n(names, names + nodes.size());
    ob = seltree::addObject("t", 0, {Mol{"m", {Res{"ala", 1, n}}}});
    atoms.clear();
    for (size_t i = 0; i < nodes.size(); i++) atoms.push_back(seltree::atomAt(ob, static_cast<int>(i)));
    for (size_t i = 0; i < nodes.size(); i++) {
      const Node& d = nodes[i];
      S_VK* v = atoms[i]->vk;
      v->parent = d.parent < 0 ? &sh->originAtoms[2] : atoms[static_cast<size_t>(d.parent)];
      v->torsion = d.tor;
      v->angle = d.ang;
      v->bond = d.bond;
      v->tMask = d.freeT, v->aMask = d.freeA, v->bMask = d.freeB;
      v->tKind = d.master < 0 ? 1 : 0;
      v->phaseBase = d.master < 0 ? atoms[i] : atoms[static_cast<size_t>(d.master)];
    }
    sh->cuob = ob;
    return ob;
  }
  // Places every atom from its variables (all free), then puts the flags
  // back and builds the real tree from those places.
  void placeFromVariables() {
    placefree::placeWithAllFree(atoms);
  }
  std::vector<P3> places() {
    std::vector<P3> p;
    for (S_AT* a : atoms) p.push_back(at3(a));
    return p;
  }
  S_AT* parentOf(const S_AT* a) { return a->vk->parent; }
  double effectiveTorsion(const S_AT* a) {
    return a->vk->torsion + (a->vk->tKind == 0 ? a->vk->phaseBase->vk->torsion : 0);
  }
  // Bond, angle and IUPAC dihedral of every atom equal its variables.
  void expectGeometryOfVariables(const char* label) {
    for (S_AT* a : atoms) {
      S_AT* p = parentOf(a);
      S_AT* g = parentOf(p);
      S_AT* gg = parentOf(g);
      EXPECT_NEAR(dist(at3(a), at3(p)), a->vk->bond, 1e-6) << label << " " << a->name;
      EXPECT_NEAR(angle(at3(a), at3(p), at3(g)), a->vk->angle, 1e-6) << label << " " << a->name;
      EXPECT_NEAR(wrap(dihedral(at3(gg), at3(g), at3(p), at3(a)) - effectiveTorsion(a)), 0, 1e-6)
          << label << " " << a->name;
    }
  }
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  S_RB* bodyOf(const S_AT* a) { return static_cast<S_RB*>(a->vk->varEntry); }
  S_OB* ob = nullptr;
  std::vector<S_AT*> atoms;
};

// A branched chain: a2 carries a1's two children a3 and a4 (a4 a phase
// angle of a3), a5 hangs on a3.
std::vector<Node> branched() {
  return {
      {-1, 0.3, 1.9, 1.5, false, false, false},      {0, -1.1, 2.0, 1.4, false, false, false},
      {1, 2.5, 1.8, 1.3, false, false, false},       {2, 0.9, 1.95, 1.1, false, false, false},
      {2, 2.1, 1.85, 1.0, false, false, false, 3},   {3, -2.8, 2.05, 1.6, false, false, false},
  };
}

TEST_F(TreeTest, TheRootFrameIsPinned) {
  build({{-1, 1.0, 2.0, 1.5, true, true, true}});
  ASSERT_EQ(vkge(), 1);
  vkcoat();
  const S_AT* r = sh->originAtoms;
  EXPECT_EQ(r[2].x, 0.0);
  EXPECT_EQ(r[2].y, 0.0);
  EXPECT_EQ(r[2].z, 0.0);
  EXPECT_EQ(r[2].vk->bdir[0], 1.0);
  EXPECT_EQ(r[2].vk->norm[2], 1.0);
  expectGeometryOfVariables("root");
}

TEST_F(TreeTest, CoordinatesFollowTheVariables) {
  build(branched());
  placeFromVariables();
  expectGeometryOfVariables("all free");
  // Everything fixed: one fixed frame, nothing moves.
  EXPECT_EQ(sh->nrb, 1);
  std::vector<P3> before = places();
  atoms[3]->vk->torsion += 1.0;
  vkcoat();
  for (size_t i = 0; i < atoms.size(); i++) EXPECT_EQ(dist(before[i], at3(atoms[i])), 0.0) << i;
}

TEST_F(TreeTest, FreeingOneTorsionMakesOneRigidBody) {
  build(branched());
  placeFromVariables();
  ASSERT_EQ(sh->nrb, 1);
  atoms[3]->vk->tMask = 1;
  ASSERT_EQ(vkge(), 1);
  EXPECT_EQ(sh->nrb, 2);
  EXPECT_EQ(sh->nfree, 1);
  // a3, its phase sibling a4 and a5 below a3 form body 1.
  for (int i : {0, 1, 2}) EXPECT_EQ(bodyOf(atoms[static_cast<size_t>(i)]), &sh->rbli[0]) << i;
  for (int i : {3, 4, 5}) EXPECT_EQ(bodyOf(atoms[static_cast<size_t>(i)]), &sh->rbli[1]) << i;
  EXPECT_EQ(sh->rbli[1].first, atoms[3]);
  EXPECT_EQ(sh->rbli[1].first->vk->kind, 255);
  EXPECT_EQ(atoms[2]->vk->kind, 11);  // rigid, and the bond atom of body 1
  std::vector<P3> before = places();
  atoms[3]->vk->torsion += 0.8;
  vkcoat();
  // The body turned as one: its inner distances stay, the sibling's
  // torsion moved with its master, the fixed atoms stayed.
  EXPECT_NEAR(dist(at3(atoms[4]), at3(atoms[5])), dist(before[4], before[5]), 1e-9);
  EXPECT_NEAR(dist(at3(atoms[3]), at3(atoms[4])), dist(before[3], before[4]), 1e-9);
  for (int i : {0, 1, 2}) EXPECT_EQ(dist(before[static_cast<size_t>(i)], at3(atoms[static_cast<size_t>(i)])), 0.0);
  expectGeometryOfVariables("one torsion turned");
}

// The decomposition places atoms where placing every atom from its
// variables does, also with negative bonds and reflex angles on the rigid
// bond atoms of other bodies.
TEST_F(TreeTest, RigidBodiesAgreeWithAtomByAtomPlacement) {
  struct Case {
    const char* label;
    std::vector<Node> nodes;
    int kind11;  // an atom that must be rigid and a bond atom of another body
  } cases[] = {
      {"plain", branched(), -1},
      // a2 is rigid in the fixed frame and the bond atom of a3's body; its
      // own bond atom a1 has the negative bond.
      {"negative bond under a rigid bond atom",
       {{-1, 0.3, 1.9, 1.5, false, false, false},
        {0, -1.1, 2.0, -1.4, false, false, false},
        {1, 2.5, 1.8, 1.3, false, false, false},
        {2, 0.9, 1.95, 1.1, true, false, false},
        {3, 1.7, 2.2, 1.2, false, false, false},
        {4, -0.4, 1.7, 1.0, true, false, false}},
       2},
      // The same inside a movable body: a3 rigid under a2's negative bond.
      {"negative bond under a rigid bond atom of a body",
       {{-1, 0.3, 1.9, 1.5, true, true, true},
        {0, -1.1, 2.0, 1.4, true, false, false},
        {1, 2.5, 1.8, -1.3, false, false, false},
        {2, 0.9, 1.95, 1.1, false, false, false},
        {3, -2.0, 1.6, 1.2, true, false, false}},
       3},
      {"reflex angle of a rigid bond atom",
       {{-1, 0.3, 1.9, 1.5, true, false, false},
        {0, -1.1, 4.0, 1.4, false, false, false},
        {1, 2.5, 1.8, 1.3, true, false, false},
        {2, 0.9, 5.0, 1.1, false, false, false},
        {3, -2.0, 1.6, 1.2, true, false, false}},
       1},
  };
  for (const Case& c : cases) {
    build(c.nodes);
    placeFromVariables();
    if (c.kind11 >= 0) {
      EXPECT_EQ(atoms[static_cast<size_t>(c.kind11)]->vk->kind, 11) << c.label;
    }
    std::vector<P3> captured = places();
    vkcoat();
    for (size_t i = 0; i < atoms.size(); i++) EXPECT_NEAR(dist(captured[i], at3(atoms[i])), 0, 1e-9) << c.label << i;
    // Turn every free torsion and compare with the atom-by-atom placement.
    for (S_AT* a : atoms)
      if (a->vk->tMask & 1) a->vk->torsion += 0.7;
    vkcoat();
    std::vector<P3> rigid = places();
    placeFromVariables();
    for (size_t i = 0; i < atoms.size(); i++) EXPECT_NEAR(dist(rigid[i], at3(atoms[i])), 0, 1e-6) << c.label << i;
    dtObject(ob, 0);
  }
}

TEST_F(TreeTest, ANearZeroAngleWarnsAndIsReplaced) {
  setLogical("l_warn", 1);
  build({{-1, 0.3, 1.9, 1.5, true, true, true}, {0, 0.2, 0.0, 1.2, true, true, true}});
  ASSERT_EQ(vkge(), 1);
  testing::internal::CaptureStderr();
  vkcoat();
  std::string e = messages();
  EXPECT_EQ(e, " Warning> [54] SINGULARITY at a_t.m/^A1/a1\n");
  EXPECT_EQ(atoms[1]->vk->angle, 1.1754943508222875e-37);
  EXPECT_FALSE(std::isnan(atoms[1]->x));
  atoms[1]->vk->angle = -1e-40;
  testing::internal::CaptureStderr();
  vkcoat();
  messages();
  EXPECT_EQ(atoms[1]->vk->angle, -1.1754943508222875e-37);
}

TEST_F(TreeTest, AZeroBondUnderABodyHeadFails) {
  build({{-1, 0.3, 1.9, 1.5, true, true, true}, {0, 0.2, 1.9, 1.2, true, false, false},
         {1, 0.2, 1.9, 1.2, false, false, false}});
  atoms[1]->x = atoms[0]->x, atoms[1]->y = atoms[0]->y, atoms[1]->z = atoms[0]->z;
  testing::internal::CaptureStderr();
  EXPECT_EQ(vkge(), 0);
  EXPECT_NE(messages().find("[860] zero bond length between atoms a_t.m/^A1/a0 and a_t.m/^A1/a1 in "
                            "calculate_rotation_matrix()"),
            std::string::npos);
}

// Bond atom, angle atom and the atom on one line: the frame is taken
// perpendicular with one warning, and nothing becomes NaN.
TEST_F(TreeTest, CollinearAtomsGetAPerpendicularFrame) {
  setLogical("l_warn", 1);
  build({{-1, 0.3, 1.9, 1.5, true, true, true},
         {0, 0.2, 1.9, 1.2, true, true, true},
         {1, 0.2, kPi, 1.2, true, false, false},
         {2, 1.0, 1.9, 1.0, false, false, false},
         {3, 1.0, 1.9, 1.0, false, false, false}});
  atoms[2]->vk->tMask = atoms[2]->vk->aMask = 1;
  // a2's angle of pi puts it on the line a0-a1: each vkge warns once.
  testing::internal::CaptureStderr();
  placeFromVariables();
  EXPECT_EQ(messages(), " Warning> [57] collinear bond and angle atoms at a_t.m/^A1/a2: a perpendicular frame is taken\n");
  std::vector<P3> before = places();
  testing::internal::CaptureStderr();
  ASSERT_EQ(vkge(), 1);
  vkcoat();
  EXPECT_EQ(messages(), " Warning> [57] collinear bond and angle atoms at a_t.m/^A1/a2: a perpendicular frame is taken\n");
  for (size_t i = 0; i < atoms.size(); i++) {
    EXPECT_FALSE(std::isnan(atoms[i]->x) || std::isnan(atoms[i]->y) || std::isnan(atoms[i]->z)) << i;
    EXPECT_NEAR(dist(before[i], at3(atoms[i])), 0, 1e-6) << i;
  }
}

TEST_F(TreeTest, PhaseAnglesFindTheirMasters) {
  build(branched());
  atoms[3]->vk->phaseBase = nullptr;
  atoms[4]->vk->phaseBase = nullptr;
  mkadat(ob);
  EXPECT_EQ(atoms[3]->vk->phaseBase, atoms[3]);
  EXPECT_EQ(atoms[4]->vk->phaseBase, atoms[3]);
  // A phase angle alone under its bond atom becomes its own torsion.
  std::strcpy(atoms[5]->vk->tName, "fxy");
  atoms[5]->vk->tKind = 0;
  for (int info : {0, 1}) {
    atoms[5]->vk->tKind = 0;
    atoms[5]->vk->tName[0] = 'f';
    atoms[5]->vk->torsion = 0.5;
    setLogical("l_info", static_cast<unsigned char>(info));
    testing::internal::CaptureStderr();
    mkadat(ob);
    std::string e = messages() + testshell::drain(out);
    EXPECT_EQ(atoms[5]->vk->tKind, 1);
    EXPECT_EQ(atoms[5]->vk->phaseBase, atoms[5]);
    EXPECT_STREQ(atoms[5]->vk->tName, "txy");
    EXPECT_DOUBLE_EQ(atoms[5]->vk->torsion, 0.5 + kPi);
    EXPECT_EQ(e.find("[53] terminal phase angle at  a_t.m/^A1/a5  redefined to the torsion") != std::string::npos,
              info == 1)
        << e;
  }
}

TEST_F(TreeTest, ACyclicChainIsCut) {
  setLogical("l_warn", 1);
  build(branched());
  atoms.back()->next = atoms.front();
  testing::internal::CaptureStderr();
  mkadat(ob);
  EXPECT_NE(messages().find(" Warning> cyclic pointers found. Fixed.\n"), std::string::npos);
  EXPECT_EQ(atoms.back()->next, nullptr);
}

}  // namespace ictree_test
