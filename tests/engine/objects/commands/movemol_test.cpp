// Tests of moving and merging molecules: the chain order after links, bonds
// between molecules by distance, unique molecule names and the merging
// form of the move command.
#include "engine/objects/commands/movemol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objgeom.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/interp/treeobject.h"
#include "tests/engine/testscript.h"

namespace movemol_test {

using seltree::Mol;
using seltree::Res;

// Fixture for moving plain molecules: it gives atoms a known van der Waals radius, so the distance
// limits in the tests can be worked out by hand, and it offers helpers that build a row of
// molecules and read their order back.
class MoveMolTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // Info and warning text is off by default, so a test can expect an empty report after a good
    // command. Tests that check such text switch it on themselves.
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    // The table in place is released before the pointer is overwritten. The new one has two zeroed
    // entries, and entry 1 gets the radius 1.7. Two such atoms have the radius sum 3.4, so the
    // bond limit is 0.6 x 3.4 = 2.04 A unless a test changes the radius.
    free(sh->vwty);
    sh->vwty = NNEW0(S_VWTY, 2);
    sh->vwty[1].rvw = 1.7;
    sh->nvwty = 2;
    sh->atomCodes[1].vdwType = 1;
  }
  // Objects are deleted and links cleared while the shell still exists, so this must come before
  // the base class teardown. The test of sh covers a setup that failed early.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    clearMolLinks();
    ScriptTest::TearDown();
  }
  // Molecules of one residue "lig" (class 1) each, atoms 20 A apart.
  S_OB* molecules(const std::vector<const char*>& names, const char* residue = "lig") {
    std::vector<Mol> mols;
    int number = 1;
    // Residue numbers run from 1 in step with the names, so the second molecule's first atom is
    // addressed as B/2/c1.
    for (const char* n : names) mols.push_back(Mol{n, {Res{residue, number++, {"c1", "c2"}, 1}}});
    S_OB* ob = seltree::addObject("t", 1, mols);
    int i = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
      a->code = &sh->atomCodes[1];
      // The integer division picks the molecule and the remainder the atom: atoms 0 to 3 land at x
      // = 0, 1.5, 20 and 21.5. Neighbouring molecules are thus 18.5 A apart at their closest, far
      // beyond any bond limit until a test moves them.
      a->x = (i / 2) * 20.0 + (i % 2) * 1.5;
    }
    return ob;
  }
  // Returns the molecule names joined in list order and checks on the way that the atom chain
  // tells the same story. Names are joined without a separator, so "AB" may be one molecule or
  // two.
  std::string order(S_OB* ob) {
    std::string s;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) s += ml->name;
    // The atom chain follows the molecules.
    std::string chain;
    S_ML* last = nullptr;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // Compares molecule pointers, not names, so two molecules with one name still count twice. A
      // molecule whose atoms are split by another gives "ABA" against "AB" and fails the
      // comparison below.
      if (a->re->ml != last) chain += a->re->ml->name;
      last = a->re->ml;
      if (a->next && a->next->prev != a) ADD_FAILURE() << "broken chain";
    }
    EXPECT_EQ(chain, s);
    return s;
  }
  // Gives the first match in list order, or null when no molecule has the name.
  S_ML* mol(S_OB* ob, const char* name) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (!std::strcmp(ml->name, name)) return ml;
    return nullptr;
  }
  // The name must exist in the object, since the result of the search is used without a null test.
  S_AT* firstAtom(S_OB* ob, const char* name) { return residueAtoms(mol(ob, name)->firstRes); }
};

TEST_F(MoveMolTest, LinkedMoleculesFollowEachOther) {
  S_OB* ob = molecules({"A", "B", "C"});
  // A's second atom (not its first) to C.
  ASSERT_EQ(linkTwoMols(3, firstAtom(ob, "A")->next, firstAtom(ob, "C"), nullptr), 1);
  // C is linked to A, so it is pulled up directly behind A, and the unlinked B ends last.
  ASSERT_EQ(moveMol(-1, nullptr, nullptr, MM_SEPARATE), 1);
  EXPECT_EQ(order(ob), "ACB");
}

TEST_F(MoveMolTest, LowerResidueNumberComesFirst) {
  S_OB* ob = seltree::addObject("t", 1,
                                {Mol{"A", {Res{"ala", 5, {"n", "ca"}, 0}, Res{"ala", 10, {"n", "ca"}, 0}}},
                                 Mol{"L", {Res{"lig", 20, {"c1"}, 1}}}, Mol{"M", {Res{"lig", 21, {"c1"}, 1}}}});
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->code = &sh->atomCodes[1];
  S_AT* at5 = seltree::residueOf(ob, 5)->firstAtom->next;
  S_AT* at10 = seltree::residueOf(ob, 10)->firstAtom->next;
  // The link at residue 10 is made first and the one at residue 5 second. M still has to come
  // before L, which shows that the residue number decides and not the order of linking.
  ASSERT_EQ(linkTwoMols(3, at10, firstAtom(ob, "L"), nullptr), 1);
  ASSERT_EQ(linkTwoMols(3, at5, firstAtom(ob, "M"), nullptr), 1);
  ASSERT_EQ(moveMol(-1, nullptr, nullptr, MM_SEPARATE), 1);
  EXPECT_EQ(order(ob), "AML");
  EXPECT_EQ(isBond(at5, firstAtom(ob, "M")), 1);
}

TEST_F(MoveMolTest, DistanceSearchBondsCloseMoleculesAndWarnsOnOverlaps) {
  setLogical("l_warn", 1);
  // Radius 1.5: the limit 0.6 x 3.0 = 1.8 A lies inside the extents'
  // widening (0.96 A on each side).
  sh->vwty[1].rvw = 1.5;
  struct Case {
    double gap;  // between A's c2 and B's c1
    bool bonded;
    // 1.79 is just under the limit of 1.8 and bonds, 1.81 is just over and does not. At 0.3 the
    // atoms overlap, which brings a warning instead of a bond.
    bool warned;
  } cases[] = {{1.79, true, false}, {1.81, false, false}, {0.3, false, true}};
  for (const Case& c : cases) {
    S_OB* ob = molecules({"A", "B"});
    S_AT* a2 = firstAtom(ob, "A")->next;
    S_AT* b1 = firstAtom(ob, "B");
    b1->x = a2->x + c.gap;
    // The second atom moves along, so B keeps its inner distance of 1.5 and c1 stays its atom
    // nearest to A.
    b1->next->x = b1->x + 1.5;
    int n = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(moveMol(-1, nullptr, &n, MM_SEPARATE | MM_FIND_BONDS), 1);
    // The text is gathered from standard error and both shell channels, so the check does not
    // depend on which of them carries the warning.
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    EXPECT_EQ(isBond(a2, b1), c.bonded) << c.gap;
    EXPECT_EQ(n, c.bonded ? 1 : 0) << c.gap;
    // Compares found with expected, so the two cases without an overlap also prove that no such
    // warning appears.
    EXPECT_EQ(e.find("[4114] atoms a_t.A/1/c2 <-> a_t.B/2/c1 TOO CLOSE at 0.30A") != std::string::npos, c.warned) << e;
    dtObject(ob, KF_simple);
  }
}

// Variant 0 uses water residues, variant 1 ordinary ones whose close atoms carry different
// alternate locations. The gap of 1.5 A is below the 2.04 A limit, so distance alone would have
// bonded them.
TEST_F(MoveMolTest, WatersAndOtherAlternateLocationsTakeNoPart) {
  for (int variant = 0; variant < 2; variant++) {
    S_OB* ob = molecules({"A", "B"}, variant ? "lig" : "hoh");
    S_AT* a2 = firstAtom(ob, "A")->next;
    S_AT* b1 = firstAtom(ob, "B");
    b1->x = a2->x + 1.5;
    // Puts B's other atom 30 A away, leaving a2 and b1 as the one close pair between the
    // molecules.
    b1->next->x = b1->x + 30;
    if (variant) a2->altLoc = 'A', b1->altLoc = 'B';
    ASSERT_EQ(moveMol(-1, nullptr, nullptr, MM_SEPARATE | MM_FIND_BONDS), 1);
    EXPECT_EQ(isBond(a2, b1), 0) << variant;
    dtObject(ob, KF_simple);
  }
}

TEST_F(MoveMolTest, UniqueMoleculeNames) {
  S_OB* ob = molecules({"a", "a1", "a3", "b"});
  // The number follows the highest one in use: with a, a1 and a3 present the answer is a4,
  // although a2 is free.
  EXPECT_STREQ(s_uqmlna(ob, "a"), "a4");
  // Leading blanks are dropped before the name is compared. A name not yet in use, as in the next
  // check, comes back unchanged.
  EXPECT_STREQ(s_uqmlna(ob, "  b"), "b1");
  EXPECT_STREQ(s_uqmlna(ob, "zz"), "zz");
  snprintf(mol(ob, "b")->name, 32, "%s", std::string(31, 'x').c_str());
  // A name of 31 characters has no room for a suffix, so its last character gives way to the digit
  // and the length stays 31.
  EXPECT_STREQ(s_uqmlna(ob, std::string(31, 'x').c_str()), (std::string(30, 'x') + "1").c_str());
}

TEST_F(MoveMolTest, MoveCommandMergesAdjacentMolecules) {
  S_OB* ob = molecules({"A", "B", "C"});
  run("move a_t.A,C\n");
  EXPECT_NE(reported.find(" UNFINISHED. Can not merge non-adjacent molecules"), std::string::npos) << reported;
  EXPECT_EQ(order(ob), "ABC");
  run("move a_t.A,C only\n");
  EXPECT_EQ(reported, "");
  run("move a_t.A,B \"AB\"\n");
  EXPECT_EQ(reported, "");
  // The merged molecule is called AB and C follows, so the string reads as it did before the
  // merge. The residue count and the owner of residue 2 below are what prove that A and B became
  // one.
  EXPECT_EQ(order(ob), "ABC");
  EXPECT_EQ(ob->firstMol->nRes, 2);
  EXPECT_EQ(seltree::residueOf(ob, 2)->ml, ob->firstMol);
}

TEST_F(MoveMolTest, MoveCommandMovesMoleculesAfterATargetOrIntoAnObject) {
  S_OB* t = molecules({"A", "B", "C"});
  run("move a_t.C a_t.A\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(order(t), "ACB");
  S_OB* u = seltree::addObject("u", 1, {Mol{"B", {Res{"lig", 9, {"x"}, 1}}}});
  run("move a_t.B a_u.\n");
  EXPECT_EQ(reported, "");
  // The target already has a molecule B, so the incoming one is renamed B1.
  EXPECT_EQ(order(u), "BB1");
  EXPECT_EQ(order(t), "AC");
  EXPECT_EQ(u->firstMol->next->ob, u);
  // The last molecules of an object: the emptied object goes.
  run("move a_t.A,C a_u.\n");
  // From here on t points to a deleted object and must not be used.
  EXPECT_EQ(sh->firstObject, u);
  EXPECT_EQ(order(u), "BB1AC");
  run("move a_u.B a_u.B\n");
  EXPECT_NE(reported.find("[982] cannot attach branch starting with a_B to itself"), std::string::npos) << reported;
}

TEST_F(MoveMolTest, MakeBondObjectBondsInsideAndBetweenMolecules) {
  S_OB* ob = molecules({"A", "B"});
  S_AT* b1 = firstAtom(ob, "B");
  // At 1.6 A the pair is within the 2.04 A limit. Each molecule also has its own c1-c2 pair at 1.5
  // A, which gives the two intramolecular bonds in the expected text.
  b1->x = firstAtom(ob, "A")->next->x + 1.6;
  b1->next->x = b1->x + 1.5;
  setLogical("l_info", 1);
  run("make bond a_t.\n");
  EXPECT_EQ(printed,
            " Info> making a bond a_t.A/1/c2 <-> a_t.B/2/c1 at 1.60\n"
            " Info> 2 intramolecular and 1 INTERmolecular bonds created\n");
  EXPECT_EQ(isBond(firstAtom(ob, "A")->next, b1), 1);
}

// Internal-coordinate objects: A (a1 a2 a3) and B (b1 b2) hang from the
// origin, C (c1 c2) from b2; every variable free, each set from the
// positions, so that placing the atoms from their variables moves none.
class MoveTreeTest : public MoveMolTest {
protected:
  void TearDown() override {
    if (sh) {
      // The pointer and its count are reset together, so the base teardown does not meet a freed
      // table.
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
    }
    MoveMolTest::TearDown();
  }
  // Each row gives an atom, its parent and its position; a null parent means the origin. The
  // parent of c1 is b2, so C is a branch of B although it is a molecule of its own.
  S_OB* abc() {
    return treeobject::tree("v", {Mol{"A", {Res{"lig", 1, {"a1", "a2", "a3"}, 1}}}, Mol{"B", {Res{"lig", 2, {"b1", "b2"}, 1}}},
                      Mol{"C", {Res{"lig", 3, {"c1", "c2"}, 1}}}},
                {{"a1", nullptr, 1.0, 0.2, 0.3},
                 {"a2", "a1", 2.0, 1.0, 0.1},
                 {"a3", "a2", 3.1, 0.9, 1.0},
                 {"b1", nullptr, 0.5, 3.0, -1.0},
                 {"b2", "b1", 1.2, 4.0, -0.5},
                 {"c1", "b2", 2.0, 4.8, 0.4},
                 {"c2", "c1", 3.0, 5.1, 1.2}});
  }
  // Atom names are unique across the molecules of these trees, so a name alone identifies an atom.
  S_AT* atom(S_OB* ob, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  std::vector<double> positions(S_OB* ob) {
    std::vector<double> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) v.insert(v.end(), {a->x, a->y, a->z});
    return v;
  }
  // Places the current object from its variables: nothing may have moved.
  void expectPlacedAsBefore(S_OB* ob, std::vector<double> before, const char* what) {
    // The two placing calls take no object, so the one to rebuild has to be made current first.
    sh->cuob = ob;
    ASSERT_EQ(vkge(), 1) << what;
    vkcoat();
    std::vector<double> after = positions(ob);
    // A move reorders the atom chain, so the coordinates are compared as sorted lists. The
    // tolerance allows for rounding when positions are recomputed from the variables.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    ASSERT_EQ(after.size(), before.size()) << what;
    for (size_t i = 0; i < after.size(); i++) EXPECT_NEAR(after[i], before[i], 1e-9) << what << " " << i;
    // The build chain runs with the atom chain.
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      EXPECT_EQ(a->vk->chainNext, a->next) << what << " " << a->name;
      EXPECT_EQ(a->vk->chainPrev, a->prev) << what << " " << a->name;
    }
  }
};

TEST_F(MoveTreeTest, BranchHangsOnATerminalAtomWithoutMoving) {
  S_OB* v = abc();
  std::vector<double> before = positions(v);
  setLogical("l_warn", 1);
  run("move a_v.C a_v.A/1/a3\n");
  EXPECT_NE(reported.find(" Warning> [3670] deleting a bond a_v.C/3/c1--a_v.B/2/b2\n"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" Warning> [93] creating a bond a_v.C/3/c1--a_v.A/1/a3\n"), std::string::npos) << reported;
  EXPECT_EQ(order(v), "ACB");
  S_AT* c1 = atom(v, "c1");
  EXPECT_EQ(c1->vk->parent, atom(v, "a3"));
  EXPECT_EQ(isBond(c1, atom(v, "a3")), 1);
  EXPECT_EQ(isBond(c1, atom(v, "b2")), 0);
  // As the first atom hung on a3, c1 is its own phase base, so its torsion is not measured from
  // another atom's.
  EXPECT_EQ(c1->vk->tKind, 1);
  EXPECT_EQ(c1->vk->phaseBase, c1);
  expectPlacedAsBefore(v, before, "C on a3");
  // The lead molecule goes behind C: B takes the lead torsion.
  before = positions(v);
  // Both torsions are read before the move, because the move changes the one of b1.
  double leadTorsion = atom(v, "a1")->vk->torsion, bTorsion = atom(v, "b1")->vk->torsion;
  run("move a_v.A a_v.B/2/b2\n");
  EXPECT_EQ(order(v), "BAC");  // C hangs from A and went along
  S_AT* b1 = atom(v, "b1");
  EXPECT_EQ(b1->vk->tKind, 1);
  EXPECT_EQ(b1->vk->phaseBase, b1);
  // The torsion of b1 was an offset from that of a1. Once b1 leads, it has to hold the full angle,
  // the sum of the two, or B would turn when placed.
  EXPECT_NEAR(b1->vk->torsion, bTorsion + leadTorsion, 1e-12);
  EXPECT_EQ(atom(v, "a1")->vk->parent, atom(v, "b2"));
  expectPlacedAsBefore(v, before, "A on b2");
}
TEST_F(MoveTreeTest, BranchesThatCannotMove) {
  S_OB* v = abc();
  molecules({"X"});
  // Building the plain object t must not decide which object is current, so v is set again.
  sh->cuob = v;
  // Every refused command must leave the tree as it was, which lets all cases share it. C hangs
  // from b2, so c2 lies inside the branch of B, and b2 is no terminal atom because it carries c1.
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"move a_v.A a_v.A/1/a3\n", "[984] cannot attach branch starting with a_A to itself"},
      {"move a_v.B a_v.C/3/c2\n", "[985] cannot attach branch, starting with a_B, to its inner branch a_C"},
      {"move a_v.A a_v.B/2/b2\n", "[979] can connect molecule to the terminal atom only, usually hydrogen"},
      {"move a_v.A a_v.B\n", "[978] changing molecular order is active for non-VEK object only"},
      {"move a_v.A a_t.\n", "[981] cannot move VEK molecule to the non-VEK object"},
      {"move a_t.X a_v.\n", "[980] cannot move non-VEK molecule to the VEK object"},
      {"move a_t.X a_v.A/1/a3\n", "[980] cannot move non-VEK molecule to the VEK object"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_EQ(order(v), "ABC") << c.command;
  }
}

// Into another object: the branch hangs from the origin behind the last
// molecule, its torsion measured from the lead one's; the emptied object
// goes.
TEST_F(MoveTreeTest, BranchMovesIntoAnotherObject) {
  S_OB* v = abc();
  S_OB* w = treeobject::tree("w", {Mol{"A", {Res{"lig", 7, {"d1", "d2", "d3"}, 1}}}},
                 {{"d1", nullptr, -2.0, 1.0, 2.0}, {"d2", "d1", -2.5, 2.2, 2.6}, {"d3", "d2", -3.5, 2.0, 3.4}});
  std::vector<double> before = positions(v), moved = positions(w);
  // The expected positions are those of both objects, since the atoms of w must keep their places
  // after joining v.
  before.insert(before.end(), moved.begin(), moved.end());
  sh->cuob = v;
  run("move a_w.A a_v.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->firstObject, v);
  EXPECT_EQ(v->next, nullptr);
  EXPECT_EQ(order(v), "ABCA1");
  S_AT* d1 = atom(v, "d1");
  EXPECT_EQ(d1->re->ml->ob, v);
  EXPECT_EQ(d1->vk->parent, &sh->originAtoms[2]);
  EXPECT_EQ(d1->vk->tKind, 0);
  // d1 hangs from the origin like a1 but does not lead, so its torsion is an offset from that of
  // a1.
  EXPECT_EQ(d1->vk->phaseBase, atom(v, "a1"));
  expectPlacedAsBefore(v, before, "into v");
}

// A molecule of one converted object moved into another: the branch's
// bonds to the origin atoms, which belong to no residue, are not the bonds
// it leaves behind (the move used to read the origin's residue and crash).
class MoveConvertedTest : public buildfixture::BuildScriptTest {};
TEST_F(MoveConvertedTest, AMoleculeOfOneConvertedObjectMovesIntoAnother) {
  const std::string src = testsource::sourceDir();
  // Both objects come from the same file. The second is read under another name to keep them
  // apart, and each is converted before the move.
  run(("read pdb \"" + src + "/examples/ala.pdb\"\nconvert a_ala. \"b\"\n" + "read pdb \"" + src +
       "/examples/ala.pdb\" name=\"two\"\nconvert a_two. \"c\"\nmove a_c. a_b.\n")
          .c_str());
  S_OB* b = nullptr;
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (!std::strcmp(o->name, "b")) b = o;
  ASSERT_NE(b, nullptr) << reported;
  int molecules = 0;
  for (S_ML* ml = b->firstMol; ml; ml = ml->next, molecules++) EXPECT_EQ(ml->ob, b);
  EXPECT_EQ(molecules, 2) << reported;
  for (S_AT* a = obFirstAtom(b); a; a = a->next) {
    if (a->next) {
      // Walks the joined chain over the seam between the two molecules, where a back pointer would
      // be left wrong if the move relinked one direction alone.
      EXPECT_EQ(a->next->prev, a);
    }
  }
}

}  // namespace movemol_test
