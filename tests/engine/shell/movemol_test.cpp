// Tests of moving and merging molecules: the chain order after links, bonds
// between molecules by distance, unique molecule names and the merging
// form of the move command.
#include "engine/shell/movemol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/forcefield/vdw.h"
#include "engine/objects/bondtype.h"
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/seltree.h"
#include "tests/engine/testscript.h"

namespace movemol_test {

using seltree::Mol;
using seltree::Res;

// Builds small objects with atoms at chosen distances, then moves, links or bonds their molecules,
// by direct calls or by console commands. The molecules helper lays them out along x, too far
// apart to bond, and a test shifts single atoms to bring two of them close. The order helper reads
// the molecule list back and checks that the atom chain agrees with it. SetUp gives the atoms a
// known van der Waals radius, on which the bonding limits depend, and silences info and warnings;
// tests that check such messages switch them on again.
class MoveMolTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    free(sh->vwty);
    sh->vwty = NNEW0(S_VWTY, 2);
    sh->vwty[1].rvw = 1.7;
    sh->nvwty = 2;
    sh->atomCodes[1].vdwType = 1;
  }
  // The loop ends only because dtObject unlinks the object from the shell's list.
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    clearMolLinks();
    ScriptTest::TearDown();
  }
  // Molecules of one residue "lig" (class 1) each, atoms 20 A apart.
  S_OB* molecules(const std::vector<const char*>& names, const char* residue = "lig") {
    std::vector<Mol> mols;
    int number = 1;
    // Residue numbers run on across the molecules, A having 1 and B having 2, so a residue can be
    // looked up by its number alone.
    for (const char* n : names) mols.push_back(Mol{n, {Res{residue, number++, {"c1", "c2"}, 1}}});
    S_OB* ob = seltree::addObject("t", 1, mols);
    int i = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
      a->code = &sh->atomCodes[1];
      // The integer division gives both atoms of a molecule the same offset: A has x = 0 and 1.5,
      // B has 20 and 21.5.
      a->x = (i / 2) * 20.0 + (i % 2) * 1.5;
    }
    return ob;
  }
  std::string order(S_OB* ob) {
    std::string s;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) s += ml->name;
    // The atom chain follows the molecules.
    std::string chain;
    S_ML* last = nullptr;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      // A name is added only when the molecule changes, so a molecule whose atoms were split up in
      // the chain would appear twice and differ from the list.
      if (a->re->ml != last) chain += a->re->ml->name;
      last = a->re->ml;
      if (a->next && a->next->prev != a) ADD_FAILURE() << "broken chain";
    }
    EXPECT_EQ(chain, s);
    return s;
  }
  S_ML* mol(S_OB* ob, const char* name) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (!std::strcmp(ml->name, name)) return ml;
    return nullptr;
  }
  // The named molecule must exist, since mol returns null for an unknown name and the result is
  // used unchecked.
  S_AT* firstAtom(S_OB* ob, const char* name) { return residueAtoms(mol(ob, name)->firstRes); }
};

TEST_F(MoveMolTest, LinkedMoleculesFollowEachOther) {
  S_OB* ob = molecules({"A", "B", "C"});
  // A's second atom (not its first) to C.
  ASSERT_EQ(linkTwoMols(3, firstAtom(ob, "A")->next, firstAtom(ob, "C"), nullptr), 1);
  // C is linked to A, so it moves up behind A and B, which has no link, falls to the end.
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
  // L is linked first and also stands first in the object, so the expected order AML can come only
  // from residue 5 being lower than residue 10.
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
  // The first two gaps lie 0.01 A on either side of the limit. The third is so short that it must
  // give a warning instead of a bond.
  struct Case {
    double gap;  // between A's c2 and B's c1
    bool bonded;
    bool warned;
  } cases[] = {{1.79, true, false}, {1.81, false, false}, {0.3, false, true}};
  for (const Case& c : cases) {
    S_OB* ob = molecules({"A", "B"});
    S_AT* a2 = firstAtom(ob, "A")->next;
    S_AT* b1 = firstAtom(ob, "B");
    b1->x = a2->x + c.gap;
    // The second atom moves along to keep its 1.5 A distance within B.
    b1->next->x = b1->x + 1.5;
    int n = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(moveMol(-1, nullptr, &n, MM_SEPARATE | MM_FIND_BONDS), 1);
    // Joins stderr with both shell streams, so the warning is found whichever way it was written.
    std::string e = testing::internal::GetCapturedStderr() + testshell::drain(err) + testshell::drain(out);
    EXPECT_EQ(isBond(a2, b1), c.bonded) << c.gap;
    EXPECT_EQ(n, c.bonded ? 1 : 0) << c.gap;
    EXPECT_EQ(e.find("[4114] atoms a_t.A/1/c2 <-> a_t.B/2/c1 TOO CLOSE at 0.30A") != std::string::npos, c.warned) << e;
    // Each case starts again with a single object named t.
    dtObject(ob, KF_simple);
  }
}

TEST_F(MoveMolTest, WatersAndOtherAlternateLocationsTakeNoPart) {
  for (int variant = 0; variant < 2; variant++) {
    S_OB* ob = molecules({"A", "B"}, variant ? "lig" : "hoh");
    S_AT* a2 = firstAtom(ob, "A")->next;
    S_AT* b1 = firstAtom(ob, "B");
    // With radius 1.7 the limit is 0.6 x 3.4 = 2.04 A, so a gap of 1.5 A would bond if the atoms
    // were not excluded.
    b1->x = a2->x + 1.5;
    b1->next->x = b1->x + 30;
    if (variant) a2->altLoc = 'A', b1->altLoc = 'B';
    ASSERT_EQ(moveMol(-1, nullptr, nullptr, MM_SEPARATE | MM_FIND_BONDS), 1);
    EXPECT_EQ(isBond(a2, b1), 0) << variant;
    dtObject(ob, KF_simple);
  }
}

TEST_F(MoveMolTest, UniqueMoleculeNames) {
  S_OB* ob = molecules({"a", "a1", "a3", "b"});
  // The new number follows the highest one in use: a3 leads to a4, and the free a2 is not filled.
  EXPECT_STREQ(s_uqmlna(ob, "a"), "a4");
  EXPECT_STREQ(s_uqmlna(ob, "  b"), "b1");
  EXPECT_STREQ(s_uqmlna(ob, "zz"), "zz");
  // A name of 31 characters fills the 32-byte field with its end mark, so the added digit has to
  // replace the last character.
  snprintf(mol(ob, "b")->name, 32, "%s", std::string(31, 'x').c_str());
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
  // Reads the same as before the merge, but now stands for the molecules "AB" and "C"; the residue
  // count below tells the two apart.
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
  // The object u already has a B, so the arriving one is renamed B1.
  EXPECT_EQ(order(u), "BB1");
  EXPECT_EQ(order(t), "AC");
  // The moved molecule must point to its new owner, not just stand in its list.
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
  b1->x = firstAtom(ob, "A")->next->x + 1.6;
  // B's own atoms stay 1.5 A apart, which yields the second of the two intramolecular bonds; the
  // first is inside A.
  b1->next->x = b1->x + 1.5;
  setLogical("l_info", 1);
  run("make bond a_t.\n");
  EXPECT_EQ(printed,
            " Info> making a bond a_t.A/1/c2 <-> a_t.B/2/c1 at 1.60\n"
            " Info> 2 intramolecular and 1 INTERmolecular bonds created\n");
  EXPECT_EQ(isBond(firstAtom(ob, "A")->next, b1), 1);
}

}  // namespace movemol_test
