// Tests of the set forms that change geometry: variable values (cyclic
// arrays, add, fixed members, reverse), polyhedron vertices, backbone
// torsions from secondary-structure strings, hiding, coordinates from a
// matrix, and the weight strings of sequences.
#include "engine/objects/commands/setvarpos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objgeom.h"  // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/commands/setscript.h"

namespace setvarpos_test {

using testscript::Script;

// Radians per degree. Angles and torsions inside `vk` are held in radians while scripts give
// degrees, so the tests multiply by this to get a stored value and divide by it to read one back.
const double kDeg = 0.017453292519943;

// The lookups search `sh->cuob`, the current object, each time they are called. A test that builds
// a second object must put the first one back in `sh->cuob` before it uses them again.
class SetVarPosTest : public setscript::PentaAlanineTest {
protected:
  // The atom of residue number res whose torsion (kind 0), angle (1) or
  // bond (2) carries the name.
  static S_AT* varAtom(int res, const char* name, int kind = 0) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      // Atoms without variables or without a residue have no names to compare and are passed over.
      if (!a->vk || !a->re || a->re->number != res) continue;
      const char* n = kind == 0 ? a->vk->tName : kind == 1 ? a->vk->aName : a->vk->bName;
      // Four characters are compared, so for a three-letter name such as "phi" the terminating
      // null takes part and the match is exact. A name of four letters or more would match as a
      // prefix.
      if (!std::strncmp(n, name, 4)) return a;
    }
    return nullptr;
  }
  static S_AT* atom(int res, const char* name) {
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->re && a->re->number == res && !std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  // The dihedral of the atom measured on its Cartesian coordinates, degrees.
  static double measured(const S_AT* a) {
    // The torsion is rebuilt from the positions of the atom and its three ancestors, not read from
    // `vk->torsion`, so a test fails if a value is stored but the coordinates are not updated. The
    // atom therefore needs three ancestors; atoms near the root of the tree don't qualify.
    const S_AT* c = a->vk->parent;
    const S_AT* b = c->vk->parent;
    const S_AT* x = b->vk->parent;
    double bond = 0, angle = 0, torsion = 0;
    cotoad(x, b, c, a, &bond, &angle, &torsion);
    return torsion / kDeg;
  }
  static double phi(int res) { return measured(varAtom(res, "phi")); }
  static double dist(const S_AT* a, const double p[3]) {
    return std::sqrt((a->x - p[0]) * (a->x - p[0]) + (a->y - p[1]) * (a->y - p[1]) + (a->z - p[2]) * (a->z - p[2]));
  }
  // Brings a difference of angles into -180..180, so that equal directions compare as zero. A
  // measured -240 against an expected 120 gives -360, which wraps to 0.
  static double wrap(double d) { return std::remainder(d, 360.0); }
};

TEST_F(SetVarPosTest, ValuesAreCyclicAndAddTurns) {
  struct Case {
    const char* script;
    double phi2, phi3, phi4;
  } cases[] = {
      {"set v_p./2:4/phi 60.\n", 60, 60, 60},
      {"set v_p./2:4/phi 60. add\n", 120, 120, 120},
      {"set v_p./2:4/phi {10. 20.}\n", 10, 20, 10},
      {"set v_p./2:4/phi {-5.} add\n", 5, 15, 5},
  };
  // The cases build on each other and can't be reordered. 60 plus 60 gives 120; then the two
  // values {10, 20} are reused in turn over three residues, giving 10, 20, 10; the last case adds
  // -5 to those.
  for (const Case& c : cases) {
    run(c.script);
    EXPECT_EQ(reported, "") << c.script;
    EXPECT_NEAR(wrap(phi(2) - c.phi2), 0, 1e-6) << c.script;
    EXPECT_NEAR(wrap(phi(3) - c.phi3), 0, 1e-6) << c.script;
    EXPECT_NEAR(wrap(phi(4) - c.phi4), 0, 1e-6) << c.script;
  }
}

TEST_F(SetVarPosTest, AngleInDegreesBondInAngstrom) {
  run("set V_p./3/aca 100.\nset V_p./3/bca 1.7\n");  // V_: fixed variables too
  EXPECT_EQ(reported, "");
  S_AT* ca = atom(3, "ca");
  ASSERT_NE(ca, nullptr);
  // The script's 100 degrees must arrive as radians, while the bond length in the next check is
  // stored unchanged.
  EXPECT_NEAR(ca->vk->angle, 100 * kDeg, 1e-9);
  EXPECT_NEAR(ca->vk->bond, 1.7, 1e-12);
  S_AT* n = ca->vk->parent;
  double d[3] = {n->x, n->y, n->z};
  EXPECT_NEAR(dist(ca, d), 1.7, 1e-6);  // the Cartesian coordinates follow
}

TEST_F(SetVarPosTest, MessagesCountVariables) {
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"set v_p./2:4/phi 60.\n", " Info> 3 variables have been reset to the specified value(s)\n", nullptr},
      {"set v_p./2/phi 60.\n", " Info> 1 variable has been reset to the specified value(s)\n", nullptr},
      {"set v_p./2/phi & v_p./3/phi 60.\n", "", " Warning> [308] empty variable selection\n"},
      {"set v_p./2/phi\n", "", "[2570] wrong arguments of  set  command"},
  };
  // The second script sets residue 2 to the 60 degrees it already has from the first, and it is
  // still counted. An intersection with no members gives a warning, whereas a missing value is an
  // error.
  CHECK_SCRIPTS(scripts);
}

// A fixed member is set all the same; the free set and the selection are
// the same afterwards.
TEST_F(SetVarPosTest, FixedMemberIsSetAndFixStatesSurvive) {
  run("fix v_p./3/phi\n");
  S_AT* f = varAtom(3, "phi");
  // Bit 0 of a mask means the variable is free. This makes sure that `fix` took effect; otherwise
  // the rest of the test would prove nothing about fixed members.
  ASSERT_FALSE(f->vk->tMask & 1u);
  std::vector<uint32_t> before;
  // Records the free bit of the torsion, angle and bond of each atom that has variables. Both
  // snapshots walk the same atom list in the same order, so comparing the vectors compares
  // variable by variable.
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) before.insert(before.end(), {a->vk->tMask & 1u, a->vk->aMask & 1u, a->vk->bMask & 1u});
  run("set V_p./2:4/phi -70.\n");
  EXPECT_EQ(reported, "");
  for (int r = 2; r <= 4; r++) EXPECT_NEAR(wrap(phi(r) + 70), 0, 1e-6) << r;
  std::vector<uint32_t> after;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if (a->vk) after.insert(after.end(), {a->vk->tMask & 1u, a->vk->aMask & 1u, a->vk->bMask & 1u});
  EXPECT_EQ(before, after);
}

// reverse keeps the far end of the molecule in place; without it the
// start stays.
TEST_F(SetVarPosTest, ReverseKeepsTheFarEnd) {
  // Both passes turn the same object, so the second starts from the shape the first one left. That
  // is why the reference positions are taken again inside the loop, before each run.
  for (bool reverse : {false, true}) {
    S_AT* first = atom(1, "ca");
    S_AT* last = atom(5, "ca");
    double p1[3] = {first->x, first->y, first->z}, p5[3] = {last->x, last->y, last->z};
    run(reverse ? "set v_p./3/phi 30. add reverse\n" : "set v_p./3/phi 30. add\n");
    EXPECT_EQ(reported, "");
    if (reverse) {
      EXPECT_LT(dist(last, p5), 1e-3);
      // The lower bound shows that the other end really moved. Without it a command that did
      // nothing would pass the check above.
      EXPECT_GT(dist(first, p1), 0.1);
    } else {
      EXPECT_LT(dist(first, p1), 1e-6);
      EXPECT_GT(dist(last, p5), 0.1);
    }
  }
}

TEST_F(SetVarPosTest, GridVertices) {
  run("unfix V_p./3/aca\n");  // planar angles are fixed after the build
  const Script scripts[] = {
      {"set V_p./3/aca,phi grid 5 4\n", "", "[2599] vertex number 5 out of range [1:4]"},
      {"set V_p./3/aca,phi grid 1 5\n", "", "[2598] wrong number of verteces 5. Allowed numbers are 4 6 8 12 20"},
      {"set v_p./3/phi grid 2 4\n", "", "[2600] a free planar angle and a free torsion are not specified"},
      {"set V_p./3/aca grid 2\n", "", "[2570] wrong arguments of  set  command"},
  };
  // The refusals cover a vertex number above the count, a count that belongs to none of the
  // allowed polyhedra, a selection with no planar angle, and a missing vertex count.
  CHECK_SCRIPTS(scripts);
  S_AT* ca = atom(3, "ca");
  S_AT* t = varAtom(3, "phi");
  // Kept because vertex 1 gives no torsion of its own, so the old one must survive. It is compared
  // as an exact double below, since nothing should have rewritten it.
  double torsion = t->vk->torsion;
  run("set V_p./3/aca,phi grid 1 4\n");  // the pole: the angle only
  // The pole is set to 3 degrees, not to 0.
  EXPECT_NEAR(ca->vk->angle, 3 * kDeg, 1e-12);
  EXPECT_DOUBLE_EQ(t->vk->torsion, torsion);
  struct Case {
    int k, n;
    double angle, torsion;
  } cases[] = {{3, 4, 109.47122063449069, 120}, {7, 8, 109.47122063449069, 300}, {9, 12, 116.53, 180},
               {17, 20, 142.6, 108}};
  // 109.4712 degrees is the tetrahedral angle, acos(-1/3); it serves both vertex 3 of 4 and vertex
  // 7 of 8, with different torsions. The tolerance is 1e-9, so the command has to use the very
  // numbers listed here, including 116.53 and 142.6.
  for (const Case& c : cases) {
    run(("set V_p./3/aca,phi grid " + std::to_string(c.k) + " " + std::to_string(c.n) + "\n").c_str());
    EXPECT_NEAR(ca->vk->angle, c.angle * kDeg, 1e-9) << c.k << " " << c.n;
    EXPECT_NEAR(t->vk->torsion, c.torsion * kDeg, 1e-9) << c.k << " " << c.n;
  }
}

TEST_F(SetVarPosTest, SecondaryStructureString) {
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"set a_p./1:3 \"HX\"\n", "",
       "[2588] unexpected character X in s_SStructure (use _,E[antipar.],e[parallel],H,G,I,P,L only)"},
      {"set a_p./2/ca \"H\"\n", "", "[2589] wrong selection level. Syntax:\n  set <as_N> <M_3xN> [mute]"},
      {"set a_p./2:4 \"H\"\n", "", " Warning> [2590] Nof(rs_)!=Length(s_SStructure) (3 and 1). Multiplying to HHH\n"},
      {"set a_p./2:3 \"EEE\"\n", "", " Warning> [307] Nof(rs_)!=Length(s_SStructure) (2 and 3)\n"},
  };
  // The scripts run in order on one object. The single "H" is repeated over residues 2 to 4, then
  // "EEE" overwrites residues 2 and 3 and its third letter goes unused. Residue 4 is thus left as
  // H and residue 2 as E, which the checks below rely on.
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(atom(4, "ca")->re->ss, 'H');
  EXPECT_EQ(atom(2, "ca")->re->ss, 'E');
  // H stands for phi -62 and psi -41, and E for phi -139. The checks add or subtract the expected
  // value so that a correct result wraps to zero.
  EXPECT_NEAR(wrap(phi(4) + 62), 0, 1e-6);
  EXPECT_NEAR(wrap(measured(varAtom(4, "psi")) + 41), 0, 1e-6);
  EXPECT_NEAR(wrap(phi(2) + 139), 0, 1e-6);
  double before = phi(3);
  // Letters are matched to residues by place: 2 takes `e` (phi -119), 3 takes `_`, and 4 takes `L`
  // (phi +57).
  run("set a_p./2:4 \"e_L\"\n");
  EXPECT_NEAR(wrap(phi(2) + 119), 0, 1e-6);
  EXPECT_NEAR(wrap(phi(3) - before), 0, 1e-9);  // '_' leaves the residue alone
  EXPECT_NEAR(wrap(phi(4) - 57), 0, 1e-6);
}

TEST_F(SetVarPosTest, HideAndUnhide) {
  setLogical("l_info", 1);
  const Script scripts[] = {
      {"set a_p./1:2/n,ca,c,o,cb off\n", " Info> 10 atoms hidden\n", nullptr},
      {"set a_p./1/n on\n", " Info> 1 atoms unhidden\n", nullptr},
  };
  // Five names in two residues make the 10 hidden atoms. The second script brings back only the
  // nitrogen of residue 1.
  CHECK_SCRIPTS(scripts);
  // Bit 0 of `selMask` is set while an atom is shown. Residue 3 was never selected and must still
  // have it.
  EXPECT_TRUE(atom(1, "n")->selMask & 1u);
  EXPECT_FALSE(atom(1, "ca")->selMask & 1u);
  EXPECT_TRUE(atom(3, "ca")->selMask & 1u);
}

TEST_F(SetVarPosTest, BitVectorShowsByPlace) {
  // The digits go to the selected atoms in order: 1 to n, 1 to ca, 0 to c. A one shows the atom
  // and a zero hides it.
  run("set a_p./1/n,ca,c Parray(logical {\"110L\"})\n");
  EXPECT_EQ(reported, "");
  EXPECT_TRUE(atom(1, "n")->selMask & 1u);
  EXPECT_TRUE(atom(1, "ca")->selMask & 1u);
  EXPECT_FALSE(atom(1, "c")->selMask & 1u);
  run("set a_p./2/n,ca,c Parray(logical {\"1L\"})\n");  // places beyond the vector: hidden
  EXPECT_TRUE(atom(2, "n")->selMask & 1u);
  EXPECT_FALSE(atom(2, "ca")->selMask & 1u);
  EXPECT_FALSE(atom(2, "c")->selMask & 1u);
}

// The selected atoms take the rows; the others stay where they were.
TEST_F(SetVarPosTest, MatrixMovesSelectedAtomsOnly) {
  S_AT* ca2 = atom(2, "ca");
  S_AT* cb1 = atom(1, "cb");
  // The positions are copied before the command runs, because the pointers would afterwards show
  // the new coordinates.
  double target[3] = {ca2->x, ca2->y, ca2->z};
  double keep[3] = {cb1->x, cb1->y, cb1->z};
  run("set a_p./1/ca Xyz(a_p./2/ca)\n");
  EXPECT_EQ(reported, "");
  EXPECT_LT(dist(atom(1, "ca"), target), 1e-6);
  EXPECT_LT(dist(cb1, keep), 1e-6);
  // Two rows against three selected atoms, so the sizes don't agree and the command must refuse.
  matrix("m2", 2, 3, {0, 0, 0, 1, 1, 1});
  const Script scripts[] = {
      {"set a_p./1/n,ca,c m2\n", "", "[2592] Nof(sel.atoms)*3 matrix expected. Syntax:\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// Tether targets: the tethered atom goes onto its target and the untethered
// ones stay.
TEST_F(SetVarPosTest, TetheredAtomsGoToTheirTargets) {
  // Building "q" makes it the current object, so the first one is remembered here and made current
  // again before its atoms are looked up.
  S_OB* p = sh->cuob;
  run("build string \"se ala ala\" name=\"q\"\n");
  S_OB* q = sh->cuob;
  ASSERT_NE(q, p);
  S_AT* target = nullptr;
  for (S_AT* a = obFirstAtom(q); a; a = a->next)
    if (a->re->number == 1 && !std::strcmp(a->name, "cb")) target = a;
  ASSERT_NE(target, nullptr);
  // Moves the target away from its built position, so the final check can't pass merely because
  // both atoms started at the same place.
  target->x += 2.0;
  sh->cuob = p;
  S_AT* cb = atom(1, "cb");
  S_AT* ca = atom(3, "ca");
  double keep[3] = {ca->x, ca->y, ca->z};
  cb->vk->tetherTo = target;
  setLogical("l_info", 1);
  // `mute` drops the line with the count but not the first message. The second run finds the atom
  // already on its target and still counts it.
  run("set a_p./1/cb mute\n");
  EXPECT_EQ(printed, " Info> assigning coordinates from the target atoms..\n");
  run("set a_p./1/cb\n");
  EXPECT_EQ(printed, " Info> assigning coordinates from the target atoms..\n Info> 1 tethered atoms reset to the target coordinates\n");
  double t[3] = {target->x, target->y, target->z};
  EXPECT_LT(dist(cb, t), 1e-6);
  EXPECT_LT(dist(ca, keep), 1e-6);
  // The target lies in another object, yet the command must leave the current object as it was.
  EXPECT_EQ(sh->cuob, p);
  cb->vk->tetherTo = nullptr;
}

// Tree mode: the backbone tethered to a copy whose torsions turned takes the
// copy's shape, and the untethered side chains and oxygens follow.
TEST_F(SetVarPosTest, TreeModeFollowsTheTetheredBackbone) {
  S_OB* p = sh->cuob;
  run("build string \"se ala ala ala ala ala\" name=\"q\"\n");
  S_OB* q = sh->cuob;
  run("set v_q./3/phi 40. add\nset v_q./3/psi -30. add\n");
  ASSERT_EQ(reported, "");
  // Shifting the whole copy means that matching torsions alone are not enough: the start of the
  // chain has to be placed as well.
  for (S_AT* a = obFirstAtom(q); a; a = a->next) a->x += 3.0, a->z -= 1.0;  // the start moves too
  auto find = [](const S_OB* ob, const S_AT* like) -> S_AT* {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == like->re->number && !std::strcmp(a->name, like->name)) return a;
    return nullptr;
  };
  // Only n, ca and c get a tether. The remaining atoms have none, so they can reach the copy's
  // positions only by being carried along with the tree.
  for (S_AT* a = obFirstAtom(p); a; a = a->next)
    if (a->vk && (!std::strcmp(a->name, "n") || !std::strcmp(a->name, "ca") || !std::strcmp(a->name, "c")))
      a->vk->tetherTo = find(q, a);
  sh->cuob = p;
  run("set a_p.//n,ca,c tree\n");
  EXPECT_EQ(reported, "");
  double worst = 0;
  for (S_AT* a = obFirstAtom(p); a; a = a->next) {
    // Virtual atoms are left out, so the comparison covers real atoms only.
    if (isVirtual(a)) continue;
    S_AT* b = find(q, a);
    double t[3] = {b->x, b->y, b->z};
    // Keeping the largest distance lets one bound cover all the real atoms, tethered or not.
    worst = std::max(worst, dist(a, t));
  }
  EXPECT_LT(worst, 1e-3);  // without tree the untethered atoms stay behind
  for (S_AT* a = obFirstAtom(p); a; a = a->next)
    if (a->vk) a->vk->tetherTo = nullptr;
}

// A vt1 atom moves its molecule's frame; the real atoms keep their places.
TEST_F(SetVarPosTest, Vt1PlacementKeepsRealAtoms) {
  S_AT* vt1 = atom(1, "vt1");
  ASSERT_NE(vt1, nullptr);
  S_AT* ca = atom(2, "ca");
  double keep[3] = {ca->x, ca->y, ca->z};
  run("set a_p./1/vt1 {1. 2. 3.}\n");
  EXPECT_EQ(reported, "");
  double want[3] = {1, 2, 3};
  EXPECT_LT(dist(vt1, want), 1e-6);
  EXPECT_LT(dist(ca, keep), 1e-4);
  // A vt1 atom takes a single vector of three numbers, so two numbers bring a message of its own
  // and not the one about matrix size.
  const Script scripts[] = {
      {"set a_p./1/vt1 {1. 2.}\n", "", "[2594] 3D vector expected. Syntax:\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// ---- a converted (non-VEK) object: 1ubi

class SetUbiquitinTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    // A fatal failure in the base setup only returns from that function, so it has to be tested
    // here before the structure is read.
    if (HasFatalFailure()) return;
    readUbiquitin();
    ubi = sh->firstObject;
  }
  // Takes the object as an argument, unlike the lookup of the peptide tests, because a test here
  // works with two objects at once.
  S_AT* atom(const S_OB* ob, int res, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re && a->re->number == res && !std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  S_OB* ubi = nullptr;
};

TEST_F(SetUbiquitinTest, CoordinatesAndRefusals) {
  S_AT* n2 = atom(ubi, 2, "n");
  S_AT* ca2 = atom(ubi, 2, "ca");
  double wantN[3] = {n2->x, n2->y, n2->z}, wantCa[3] = {ca2->x, ca2->y, ca2->z};
  run("set a_1ubi.a/1/n,ca Xyz(a_1ubi.a/2/n,ca)\n");
  EXPECT_EQ(reported, "");
  S_AT* n1 = atom(ubi, 1, "n");
  S_AT* ca1 = atom(ubi, 1, "ca");
  EXPECT_NEAR(n1->x, wantN[0], 1e-4);  // the matrix holds floats
  EXPECT_NEAR(n1->z, wantN[2], 1e-4);
  EXPECT_NEAR(ca1->y, wantCa[1], 1e-4);
  setLogical("l_info", 0);
  const Script scripts[] = {
      {"set a_1ubi.a/1/n,ca,c Xyz(a_1ubi.a/2/n,ca)\n", "", "[2592] Nof(sel.atoms)*3 matrix expected. Syntax:"},
      {"set a_1ubi.a/1:3 \"HX\"\n", "",
       "[2588] unexpected character X in s_SStructure (use _,E[antipar.],e[parallel],H,G,I,P,L only)"},
      {"set a_1ubi.a/1:3 \"HHH\"\n", "", "[2591] skipping a_1ubi. : non-VEK object"},
  };
  // "HX" is refused for its letter although the object could not take a secondary structure
  // anyway, so the string is checked before the kind of object. A valid "HHH" then reaches the
  // object check.
  CHECK_SCRIPTS(scripts);
}

// A VEK object tethered to the converted one writes its coordinates back.
TEST_F(SetUbiquitinTest, ConvertedObjectTakesTetheredCoordinates) {
  run("build string \"se ala ala\" name=\"p\"\n");
  S_OB* p = sh->cuob;
  ASSERT_NE(p, ubi);
  S_AT* from = atom(p, 1, "ca");
  S_AT* to = atom(ubi, 1, "ca");
  // The tether sits on the VEK atom, but the coordinates travel along it to the converted one: the
  // first selection receives and the second gives.
  from->vk->tetherTo = to;
  setLogical("l_info", 1);
  run("set a_1ubi.a/1/ca a_p./1/ca\n");
  EXPECT_EQ(printed, " Info> 1 atoms reset to the coordinates of tethered object\n");
  // Exact equality holds here because these coordinates don't pass through a matrix of floats.
  EXPECT_DOUBLE_EQ(to->x, from->x);
  EXPECT_DOUBLE_EQ(to->z, from->z);
  // Now the tether points at the atom named first in the next script, so that script is refused
  // for the kind of object and not for a missing tether.
  from->vk->tetherTo = atom(p, 2, "ca");
  const Script scripts[] = {
      {"set a_p./2/ca a_p./1/ca\n", "", "1st selection must be in non-VEK object"},
      {"set a_1ubi.a/1/ca a_p./9/ca\n", "", "empty 2nd selection"},
      {"set a_p./1/ca a_1ubi.a/1/ca\n", "", "2nd selection in VEK object expected"},
  };
  CHECK_SCRIPTS(scripts);
  from->vk->tetherTo = nullptr;
}

// ---- sequence weights

class SeqAreaTest : public testscript::ScriptTest {
protected:
  S_VASE* sequence(const char* name, const char* letters) {
    S_VASE* s = &sh->vase[variable(name, WD_SEQUENCE)];
    s->se = msncpy(letters, -1);
    s->length = static_cast<int>(std::strlen(letters));
    return s;
  }
  // A sequence without its own weights gives "(none)", which can't be confused with an empty
  // weight string.
  static std::string ac(const S_VASE* s) { return s && s->seex && s->seex->ac ? s->seex->ac : "(none)"; }
};

TEST_F(SeqAreaTest, WeightsEncodeAndRefuse) {
  S_VASE* sq = sequence("sq", "ACDEF");
  S_VASE* other = sequence("other", "ACDEF");
  setLogical("l_info", 1);
  setLogical("l_warn", 1);
  const Script scripts[] = {
      {"set area sq 1.\n",
       " Info> relative accessible area or positional weights set for sequence  sq\n Info> all weights are set to "
       "1.00\n",
       nullptr},
      {"set area sq {1. 0. 0.5 2.5 1.} \n",
       " Info> relative accessible area or positional weights set for sequence  sq\n",
       " Warning> [304] too large weights are truncated to 2.37. Max observed weight=2.50\n"},
  };
  CHECK_SCRIPTS(scripts);
  // One byte per residue: weight 0 is 33 and weight 1 is 126, so a unit spans 93 steps. 0.5 gives
  // 46.5, cut to 46, and 2.5 is capped at 255. The lowest code is above zero, so no weight can end
  // the string early.
  std::string want = {static_cast<char>(126), static_cast<char>(33), static_cast<char>(33 + 46),
                      static_cast<char>(255), static_cast<char>(126)};
  EXPECT_EQ(ac(sq), want);
  EXPECT_EQ(ac(other), "(none)");  // the other sequence keeps the shared default
  const Script refusals[] = {
      {"set area sq {1., -0.25, 0.5, 0.5, 0.5}\n", "",
       "[2573] negative weights. Min weight=-0.25. Set positive weights around value of 1."},
      {"set area sq 2.5\n", "", "[2574] weight 2.50 out of range, use values between 0. and 2.37"},
      {"set area sq {1. 1.}\n", "", "[2576] area/weight array and sequence have different lengths: 2 vs 5"},
  };
  // A single weight of 2.5 is refused, though the same value inside an array was only capped. A
  // negative weight is refused, and so is an array shorter than the sequence.
  CHECK_SCRIPTS(refusals);
  EXPECT_EQ(ac(sq), want);  // refusals change nothing
  run("set area sq {1. 1. 1. 1. 1. 0. 0.}\n");  // a longer array is cut to the sequence
  EXPECT_EQ(ac(sq), std::string(5, static_cast<char>(126)));
}

}  // namespace setvarpos_test
