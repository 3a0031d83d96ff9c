// Tests of make bond disulfide and make bond simple on internal-coordinate
// objects: bridges by distance and by two selections, the thiol hydrogens
// leaving and rejoining the atom chain, the cystine codes, names and
// restraints, the option only, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restrainty.h"
#include "engine/objects/build/ssbonds.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace ssbond_test {

using seltree::Mol;
using seltree::Res;

// Fixture for the bond commands: each test runs script lines against a shell that has the
// restraint table loaded, then inspects atoms, codes and restraint lists directly.
class SsBondTest : public testscript::ScriptTest {
protected:
  // A fatal failure in the base SetUp does not stop this one by itself, hence the early return.
  // The table has to be loaded here because restraints() turns type pointers into indexes by
  // subtracting sh->sscnty. Draining err keeps messages of the load out of the first test's
  // output.
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    testshell::errorsOf([] { rd_cnty(nullptr, 0); });
    testshell::drain(err);
    ASSERT_NE(sh->sscnty, nullptr);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    // sh can be null when the base SetUp failed. The body table is released while the shell still
    // exists, and pointer and count are cleared together so that no dangling table is left for the
    // base TearDown.
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
    }
    ScriptTest::TearDown();
  }
  // Three cysteines (the fixture object: A and B within bridging distance).
  S_OB* cysteines() { return seltree::cysteineObject(3); }
  // The atoms in the chain are tried first, so a hydrogen that has left it, such as hg of a
  // bridged cysteine, is still returned by the second loop. A name found in neither gives null,
  // which most callers dereference at once.
  S_AT* at(S_OB* ob, int residue, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == residue && !std::strcmp(a->name, name)) return a;
    // Atoms out of the chain are found through the build order.
    for (S_AT* a = obFirstAtom(ob); a; a = a->vk->chainNext)
      if (a->re->number == residue && !std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  // Restraints of an atom as "partner-residue:type-index" items.
  std::string restraints(const S_AT* a) {
    // The list ends at the entry with a null partner; a missing list and an empty one both give
    // "". The item "sg1:4" means partner sg of residue 1 with entry 4 of sh->sscnty.
    std::string s;
    for (const S_CNLI* c = a->vk->cn; c && c->partner; c++)
      s += std::string(s.empty() ? "" : " ") + c->partner->name + std::to_string(c->partner->re->number) + ":" +
           std::to_string(c->type - sh->sscnty);
    return s;
  }
  // Follows next only and compares pointers, so an atom that at() found through the build order
  // gives false here. A null atom gives false too.
  bool inChain(S_OB* ob, const S_AT* a) {
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x == a) return true;
    return false;
  }
};

TEST_F(SsBondTest, BridgeByDistanceAndAgainBySelections) {
  S_OB* v = cysteines();
  setLogical("l_info", 1);
  run("make bond disulfide\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> a_v.A/^A1/sg <--> a_v.B/^A2/sg  disulfide bond restored\n"), std::string::npos) << printed;
  S_AT* s1 = at(v, 1, "sg");
  S_AT* s2 = at(v, 2, "sg");
  S_AT* s3 = at(v, 3, "sg");
  ASSERT_NE(s1->vk->c2, nullptr);
  EXPECT_EQ(s1->vk->c2[0], s2);
  EXPECT_EQ(s2->vk->c2[0], s1);
  // The third sulphur found no partner, so it keeps code 252, the name cys and its hydrogen, while
  // the bridged ones change to 251 and cyss.
  EXPECT_EQ(s3->vk->c2, nullptr);
  EXPECT_EQ(atomCode(s1), 251);
  EXPECT_EQ(atomCode(s3), 252);
  EXPECT_STREQ(s1->re->name, "cyss");
  EXPECT_STREQ(s3->re->name, "cys");
  EXPECT_FALSE(inChain(v, at(v, 1, "hg")));
  EXPECT_TRUE(inChain(v, at(v, 3, "hg")));
  // The second sulphur holds the bridge with the kind-3 copies.
  EXPECT_EQ(restraints(s2), "sg1:4 sg1:5 cb1:2");
  EXPECT_EQ(restraints(at(v, 2, "cb")), "cb1:3 sg1:2");
  // The rebuilt bond lists hold the bridge.
  EXPECT_EQ(isBond(s1, s2), 1);
  // Only: the old bridge goes, A joins C with the S-S types themselves.
  setLogical("l_info", 0);
  // One command covers three changes: residue 2 must be restored completely, residue 1 must swap
  // its partner, and residue 3 must become bridged.
  run("make bond disulfide only local a_v.*/1 a_v.*/3\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(s2->vk->c2, nullptr);
  EXPECT_EQ(atomCode(s2), 252);
  EXPECT_STREQ(s2->re->name, "cys");
  EXPECT_FALSE(inChain(v, at(v, 1, "hg")));  // A is bridged again
  EXPECT_TRUE(inChain(v, at(v, 2, "hg")));
  EXPECT_EQ(restraints(s2), "");
  EXPECT_EQ(restraints(at(v, 2, "cb")), "");
  ASSERT_NE(s3->vk->c2, nullptr);
  EXPECT_EQ(s3->vk->c2[0], s1);
  // Compare with the first bridge: the sulphur entries are now 0 and 1 instead of 4 and 5, while
  // the cb entry has type 2 in both.
  EXPECT_EQ(restraints(s3), "sg1:0 sg1:1 cb1:2");
  EXPECT_EQ(isBond(s1, s3), 1);
  EXPECT_EQ(isBond(s1, s2), 0);
  // The noun form.
  run("make disulfide bond only\n");
  EXPECT_EQ(reported, "");
  // Without selections distance decides again, so A returns to B and C is released.
  EXPECT_EQ(s1->vk->c2[0], s2);
  EXPECT_EQ(s3->vk->c2, nullptr);
}

TEST_F(SsBondTest, SimpleBondAndRefusals) {
  // Runs before any object is built, since the message expected here depends on there being none.
  run("make bond disulfide\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
  S_OB* v = cysteines();
  setLogical("l_info", 1);
  run("make bond simple a_v.A/1/cb a_v.C/3/cb\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> a_v.A/^A1/cb <--> a_v.C/^A3/cb  bond formed\n"), std::string::npos) << printed;
  EXPECT_EQ(at(v, 1, "cb")->vk->c2[0], at(v, 3, "cb"));
  EXPECT_EQ(at(v, 3, "cb")->vk->c2[0], at(v, 1, "cb"));
  EXPECT_EQ(isBond(at(v, 1, "cb"), at(v, 3, "cb")), 1);
  // Adding w makes it the current object, so v has to be put back before the refusals run.
  seltree::addObject("w", 1, {Mol{"X", {Res{"lig", 9, {"x"}, 1}}}});
  sh->cuob = v;
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"make bond disulfide a_v.*/1 a_w.\n", "[1939] nothing is selected in the current object"},
      {"make bond simple a_v.*/1 a_v.C/3/cb\n", "[842] single atom must be selected in the 1st selection"},
      {"make bond simple a_v.A/1/cb a_v.C/9/cb\n", "[1939] nothing is selected in the current object"},
      {"make bond peptide a_v.A/1/cb a_v.C/3/cb\n", "[844] C and N/S atoms must be selected for peptide bond, not cb and cb"},
      {"make bond disulfide a_w.\n", "[2765] Current object is NOT a true VEK-object"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    // Each case starts with v current. The last one is nevertheless refused for the kind of w, the
    // object its selection names.
    sh->cuob = v;
  }
}

// The carbonyl c of X joins the n of Y: the second oxygen of X and the
// second hydrogen of Y are replaced and leave the atom chain.
TEST_F(SsBondTest, PeptideBondReplacesAtoms) {
  S_OB* v = seltree::addObject("p", 0, {Mol{"X", {Res{"gly", 1, {"ca", "c", "o", "oxt"}, 0}}},
                                        Mol{"Y", {Res{"gly", 2, {"n", "h", "h2", "ca"}, 0}}}});
  // One entry per atom in build order: X holds indexes 0 to 3 and Y 4 to 7. The two nulls are the
  // roots, ca of X and n of Y.
  const char* parents[8] = {nullptr, "ca", "c", "c", nullptr, "n", "n", "n"};
  seltree::treeByParents(v, parents);
  S_AT* c = at(v, 1, "c");
  S_AT* n = at(v, 2, "n");
  struct Case {
    const char* command;
    const char* message;
  } refusals[] = {
      {"make bond peptide a_p.X/1/c a_p.X/1/ca\n", "[844] C and N/S atoms must be selected for peptide bond"},
      {"make bond peptide a_p.X/1/c a_p.Y/2/h\n", "[844]"},
  };
  for (const Case& r : refusals) {
    run(r.command);
    EXPECT_NE(reported.find(r.message), std::string::npos) << r.command << reported;
  }
  setLogical("l_info", 1);
  // The selections are given as n, then c, yet the message and the bond come out as c to n: the
  // atoms' kinds settle their roles, not the order typed.
  run("make bond peptide a_p.Y/2/n a_p.X/1/c\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> 2 atoms have been reduced: a_p.X/^A1/oxt a_p.Y/^A2/h2\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Info> a_p.X/^A1/c <--> a_p.Y/^A2/n  peptide bond formed\n"), std::string::npos) << printed;
  EXPECT_EQ(c->vk->c2[0], n);
  EXPECT_EQ(n->vk->c2[0], c);
  S_AT* o = at(v, 1, "o");
  EXPECT_EQ(atomCode(c), 121);
  EXPECT_EQ(atomCode(o), 81);
  EXPECT_EQ(atomCode(n), 211);
  EXPECT_EQ(atomCode(at(v, 2, "h")), 11);
  EXPECT_DOUBLE_EQ(o->vk->bond, 1.23);
  EXPECT_FALSE(inChain(v, at(v, 1, "oxt")));
  EXPECT_FALSE(inChain(v, at(v, 2, "h2")));
  EXPECT_TRUE(inChain(v, at(v, 2, "ca")));
  // The lists hold partners across the new bond only. Repeating the command below must leave these
  // three entries, not append a second set.
  EXPECT_EQ(restraints(c), "n2:8 ca2:12 h2:9");
  EXPECT_EQ(restraints(o), "h2:11 n2:10");
  EXPECT_EQ(restraints(at(v, 1, "ca")), "n2:12 ca2:14");
  EXPECT_EQ(isBond(c, n), 1);
  EXPECT_EQ(isBond(c, at(v, 1, "oxt")), 0);
  // Made again: nothing changes.
  run("make bond peptide a_p.X/1/c a_p.Y/2/n\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(restraints(c), "n2:8 ca2:12 h2:9");
}

// Without the hydrogen nothing is replaced.
TEST_F(SsBondTest, PeptideBondWithAMissingPartIsRefused) {
  S_OB* v = seltree::addObject("p", 0, {Mol{"X", {Res{"gly", 1, {"ca", "c", "o", "oxt"}, 0}}},
                                        Mol{"Y", {Res{"gly", 2, {"n", "ca"}, 0}}}});
  const char* parents[6] = {nullptr, "ca", "c", "c", nullptr, "n"};
  seltree::treeByParents(v, parents);
  run("make bond peptide a_p.X/1/c a_p.Y/2/n\n");
  EXPECT_NE(reported.find("[845] H bonded to a_p.Y/^A2/n not found"), std::string::npos) << reported;
  EXPECT_TRUE(inChain(v, at(v, 1, "oxt")));
  // The oxygen could have been replaced before the missing hydrogen was noticed; its chain place
  // and selection bit show that it was not.
  EXPECT_TRUE(at(v, 1, "oxt")->selMask & 1);
  EXPECT_EQ(at(v, 1, "c")->vk->c2, nullptr);
}

// Memory running out at either end of the new bond leaves no half bond
// and nothing replaced.
TEST_F(SsBondTest, PeptideBondWithoutMemoryChangesNothing) {
  struct Case {
    int failAfter;
    // With 1 the list of c cannot be allocated; with 2 that succeeds and the list of n fails, so
    // the end already written at c has to be undone.
    const char* member;
  } cases[] = {{1, "pCat->vk->c2"}, {2, "pNat->vk->c2"}};
  for (const Case& k : cases) {
    S_OB* v = seltree::addObject("p", 0, {Mol{"X", {Res{"gly", 1, {"ca", "c", "o", "oxt"}, 0}}},
                                          Mol{"Y", {Res{"gly", 2, {"n", "h", "h2", "ca"}, 0}}}});
    const char* parents[8] = {nullptr, "ca", "c", "c", nullptr, "n", "n", "n"};
    seltree::treeByParents(v, parents, false);
    S_AT* c = at(v, 1, "c");
    S_AT* n = at(v, 2, "n");
    // mkpebo is called directly and finds its atoms by selection slot, so the bits a command would
    // set are set by hand.
    c->selMask |= slotBit(20);
    n->selMask |= slotBit(21);
    int made = 1;
    // Armed only after the object is built, as building it could use up the count, and disarmed
    // before the checks.
    vkAllocFailAfter(k.failAfter);
    std::string e = testshell::errorsOf([&] { made = mkpebo(v, 20, 21, false); });
    vkAllocFailAfter(0);
    EXPECT_EQ(made, 0) << k.failAfter;
    EXPECT_NE(e.find(k.member), std::string::npos) << k.failAfter << e;
    // A list that was allocated but holds no partner is accepted as well as a null one.
    EXPECT_TRUE(!c->vk->c2 || !c->vk->c2[0]) << k.failAfter;
    EXPECT_TRUE(!n->vk->c2 || !n->vk->c2[0]) << k.failAfter;
    EXPECT_TRUE(inChain(v, at(v, 1, "oxt"))) << k.failAfter;
    EXPECT_TRUE(inChain(v, at(v, 2, "h2"))) << k.failAfter;
    EXPECT_TRUE(at(v, 2, "h2")->selMask & 1u) << k.failAfter;
    EXPECT_NE(atomCode(c), 121) << k.failAfter;
    // Each pass builds its own object p, so this one is deleted first.
    dtObject(v, KF_simple);
  }
}

}  // namespace ssbond_test
