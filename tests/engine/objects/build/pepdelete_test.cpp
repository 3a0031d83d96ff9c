// Tests of delete bond peptide and delete bond disulfide: the split of a
// Cartesian chain before one residue (ubiquitin), the refusals, and on
// internal-coordinate objects the replaced atoms, thiol hydrogens, names,
// codes and restraints coming back as they were before the bond.
#include "engine/objects/build/pepdelete.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace pepdelete_test {

using seltree::Mol;
using seltree::Res;

class PepDeleteTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 0);
    testshell::errorsOf([] { rd_cnty(nullptr, 0); });
    testshell::drain(err);
    ASSERT_NE(sh->sscnty, nullptr);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, KF_simple);
    ScriptTest::TearDown();
  }
  S_AT* at(S_OB* ob, int residue, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->vk ? a->vk->chainNext : a->next)
      if (a->re && a->re->number == residue && !std::strcmp(a->name, name)) return a;
    return nullptr;
  }
  bool inChain(S_OB* ob, const S_AT* a) {
    for (S_AT* x = obFirstAtom(ob); x; x = x->next)
      if (x == a) return true;
    return false;
  }
  // Gives every atom the tree of a small chain: parents by name, the
  // first atom of each residue at the origin.
  void tree(S_OB* ob, const char* const* parents) { seltree::treeByParents(ob, parents); }
  void readUbiquitin() {
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_EQ(sh->cuob->firstMol->nRes, 76) << reported;
  }
};

// One residue of a Cartesian chain: the molecule ends before it and the
// rest becomes a new molecule.
TEST_F(PepDeleteTest, OneResidueSplitsACartesianChain) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  S_OB* ob = sh->cuob;
  S_RE* r4 = seltree::residueOf(ob, 4);
  S_RE* r5 = seltree::residueOf(ob, 5);
  ASSERT_NE(r5, nullptr);
  S_AT* c4 = nullptr;
  S_AT* n5 = nullptr;
  for (S_AT* a = residueAtoms(r4); a && a->re == r4; a = a->next)
    if (!std::strcmp(a->name, "c")) c4 = a;
  for (S_AT* a = residueAtoms(r5); a && a->re == r5; a = a->next)
    if (!std::strcmp(a->name, "n")) n5 = a;
  ASSERT_TRUE(c4 && n5);
  int molecules = ob->nMol;  // the chain and the waters
  ASSERT_EQ(isBond(c4, n5), 1);
  setLogical("l_info", 1);
  run("delete bond peptide a_1ubi.a/5\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> peptide bond deleted\n"), std::string::npos) << printed;
  ASSERT_EQ(ob->nMol, molecules + 1);
  S_ML* first = ob->firstMol;
  S_ML* second = first->next;
  EXPECT_EQ(first->nRes, 4);
  EXPECT_EQ(second->nRes, 72);
  EXPECT_EQ(second->firstRes, r5);
  EXPECT_EQ(r5->ml, second);
  EXPECT_EQ(r4->next, nullptr);
  EXPECT_EQ(isBond(c4, n5), 0);
  EXPECT_EQ(isBond(n5, c4), 0);
  // The residues keep their own bonds and the atom chain runs on.
  S_AT* ca5 = nullptr;
  for (S_AT* a = residueAtoms(r5); a && a->re == r5; a = a->next)
    if (!std::strcmp(a->name, "ca")) ca5 = a;
  EXPECT_EQ(isBond(n5, ca5), 1);
  EXPECT_TRUE(inChain(ob, residueAtoms(r5)));

  struct Case {
    const char* command;
    const char* message;
  } refusals[] = {
      {"delete bond peptide a_1ubi.a/1\n", "[850] nothing to delete: no previous residue"},
      {"delete bond peptide a_1ubi.a/1 a_1ubi.a/2\n", ""},
  };
  for (const Case& c : refusals) {
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
  }
  // Two selections treat extra bonds, which a Cartesian object has none of.
  EXPECT_NE(printed.find(" Info> no peptide bonds deleted\n"), std::string::npos) << printed;
  EXPECT_EQ(ob->nMol, molecules + 1);
}

TEST_F(PepDeleteTest, OneResidueOfAnInternalCoordinateObjectIsRefused) {
  S_OB* v = seltree::addObject("p", 0, {Mol{"X", {Res{"gly", 1, {"n", "ca", "c"}, 0}, Res{"gly", 2, {"n", "ca"}, 0}}}});
  const char* parents[5] = {nullptr, "n", "ca", nullptr, "n"};
  tree(v, parents);
  run("delete bond peptide a_p.X/2\n");
  EXPECT_NE(reported.find("[851] not implemented yet"), std::string::npos) << reported;
  EXPECT_EQ(v->nMol, 1);
  run("delete bond peptide a_p.X/1\n");
  EXPECT_NE(reported.find("[850] nothing to delete: no previous residue"), std::string::npos) << reported;
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  run("delete bond peptide\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
  run("delete bond disulfide\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
}

// A built tripeptide closed into a ring and opened again: the terminal
// oxygen and the two amine hydrogens come back, one residue is refused.
TEST_F(PepDeleteTest, ABuiltChainIsClosedAndOpenedAgain) {
  ASSERT_EQ(rd_rety(0, KF_simple), 1);
  run("build string \"AGA\" name=\"cyc\"\n");
  S_OB* v = sh->cuob;
  ASSERT_NE(v, nullptr) << reported;
  int atoms = 0;
  for (S_AT* a = obFirstAtom(v); a; a = a->next) atoms++;
  setLogical("l_info", 1);
  run("make bond peptide a_cyc.a/3/c a_cyc.a/1/n\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> 3 atoms have been reduced: a_cyc.a/^A3/oxt a_cyc.a/^A1/h2,h3\n"), std::string::npos)
      << printed;
  for (const char* name : {"h2", "h3"}) EXPECT_FALSE(inChain(v, at(v, 1, name))) << name;
  run("delete bond peptide a_cyc.a/3/c a_cyc.a/1/n\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> peptide bond deleted\n"), std::string::npos) << printed;
  int after = 0;
  for (S_AT* a = obFirstAtom(v); a; a = a->next) after++;
  EXPECT_EQ(after, atoms);
  for (const char* name : {"h2", "h3"}) EXPECT_TRUE(inChain(v, at(v, 1, name))) << name;
  EXPECT_TRUE(inChain(v, at(v, 3, "oxt")));
  EXPECT_EQ(isBond(at(v, 3, "c"), at(v, 1, "n")), 0);
  EXPECT_EQ(isBond(at(v, 3, "c"), at(v, 3, "oxt")), 1);
  run("delete bond peptide a_cyc.a/2\n");
  EXPECT_NE(reported.find("[851] not implemented yet"), std::string::npos) << reported;
}

// The carbonyl c of X joined to the n of Y replaced oxt and h2; deleting
// the bond brings them back and drops the extra bond and its restraints.
TEST_F(PepDeleteTest, DeletingAPeptideBondRestoresTheReplacedAtoms) {
  S_OB* v = seltree::addObject("p", 0, {Mol{"X", {Res{"gly", 1, {"ca", "c", "o", "oxt"}, 0}}},
                                        Mol{"Y", {Res{"gly", 2, {"n", "h", "h2", "ca"}, 0}}}});
  const char* parents[8] = {nullptr, "ca", "c", "c", nullptr, "n", "n", "n"};
  tree(v, parents);
  S_AT* c = at(v, 1, "c");
  S_AT* n = at(v, 2, "n");
  S_AT* oxt = at(v, 1, "oxt");
  S_AT* h2 = at(v, 2, "h2");
  oxt->dsw[0] = 0;
  c->dsw[0] = 0x5;
  n->dsw[0] = 0x9;
  setLogical("l_info", 0);
  run("make bond peptide a_p.X/1/c a_p.Y/2/n\n");
  ASSERT_EQ(reported, "");
  ASSERT_FALSE(inChain(v, oxt));
  ASSERT_FALSE(inChain(v, h2));
  ASSERT_EQ(isBond(c, n), 1);
  setLogical("l_info", 1);
  run("delete bond peptide a_p.X/1/c a_p.Y/2/n\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> peptide bond deleted\n"), std::string::npos) << printed;
  EXPECT_EQ(c->vk->c2, nullptr);
  EXPECT_EQ(n->vk->c2, nullptr);
  for (const char* name : {"c", "o", "ca"}) EXPECT_EQ(at(v, 1, name)->vk->cn, nullptr) << name;
  EXPECT_TRUE(inChain(v, oxt));
  EXPECT_TRUE(inChain(v, h2));
  EXPECT_EQ(oxt->prev, at(v, 1, "o"));
  EXPECT_EQ(h2->prev, at(v, 2, "h"));
  EXPECT_TRUE(oxt->selMask & 1u);
  EXPECT_TRUE(h2->selMask & 1u);
  // Shown as the atom before it in build order.
  EXPECT_EQ(oxt->dsw[0], at(v, 1, "o")->dsw[0]);
  EXPECT_EQ(isBond(c, n), 0);
  EXPECT_EQ(isBond(c, oxt), 1);
  EXPECT_EQ(isBond(n, h2), 1);
  // Nothing is left to delete.
  run("delete bond peptide a_p.X/1/c a_p.Y/2/n\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> no peptide bonds deleted\n"), std::string::npos) << printed;
}

// Two bonds of a cyclic dipeptide go in one command; without a selection
// the current object is treated.
TEST_F(PepDeleteTest, TwoPeptideBondsAreCountedInTheMessage) {
  S_OB* v = seltree::addObject("p", 0,
                               {Mol{"X", {Res{"gly", 1, {"n", "h", "h2", "ca", "c", "o", "oxt"}, 0}}},
                                Mol{"Y", {Res{"gly", 2, {"n", "h", "h2", "ca", "c", "o", "oxt"}, 0}}}});
  const char* parents[14] = {nullptr, "n", "n", "n", "ca", "c", "c", nullptr, "n", "n", "n", "ca", "c", "c"};
  tree(v, parents);
  setLogical("l_info", 0);
  run("make bond peptide a_p.X/1/c a_p.Y/2/n\n");
  ASSERT_EQ(reported, "");
  run("make bond peptide a_p.Y/2/c a_p.X/1/n\n");
  ASSERT_EQ(reported, "");
  setLogical("l_info", 1);
  run("delete bond peptide\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> peptide bonds deleted\n"), std::string::npos) << printed;
  for (int r : {1, 2})
    for (const char* name : {"h2", "oxt"}) EXPECT_TRUE(inChain(v, at(v, r, name))) << r << name;
}

// A bridge made by distance and deleted: the thiol hydrogens return, the
// names and codes are those of cysteine again, the bridge restraints go.
TEST_F(PepDeleteTest, DeletingADisulfideRestoresBothCysteines) {
  S_OB* v = seltree::cysteineObject(2);
  setLogical("l_info", 0);
  run("make bond disulfide\n");
  ASSERT_EQ(reported, "");
  S_AT* s1 = at(v, 1, "sg");
  S_AT* s2 = at(v, 2, "sg");
  ASSERT_NE(s1->vk->c2, nullptr);
  ASSERT_STREQ(s1->re->name, "cyss");
  ASSERT_FALSE(inChain(v, at(v, 1, "hg")));
  // A restraint of another kind on the CB stays.
  S_AT* cb1 = at(v, 1, "cb");
  S_CNLI other{};
  other.type = &sh->sscnty[8];
  other.partner = at(v, 2, "cb");
  other.active = 1;
  ASSERT_NE(addRestraint(cb1, other), 0);
  setLogical("l_info", 1);
  run("delete bond disulfide a_v.A/1 a_v.B/2\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> disulfide bond deleted\n"), std::string::npos) << printed;
  for (S_AT* s : {s1, s2}) {
    EXPECT_EQ(s->vk->c2, nullptr);
    EXPECT_EQ(atomCode(s), 252);
    EXPECT_STREQ(s->re->name, "cys");
    EXPECT_TRUE(!s->vk->cn || !s->vk->cn[0].partner);
  }
  EXPECT_TRUE(!at(v, 2, "cb")->vk->cn || !at(v, 2, "cb")->vk->cn[0].partner);
  ASSERT_NE(cb1->vk->cn, nullptr);
  EXPECT_EQ(cb1->vk->cn[0].type, &sh->sscnty[8]);
  EXPECT_EQ(cb1->vk->cn[1].partner, nullptr);
  for (int r : {1, 2}) {
    S_AT* hg = at(v, r, "hg");
    EXPECT_TRUE(inChain(v, hg)) << r;
    EXPECT_TRUE(hg->selMask & 1u) << r;
  }
  EXPECT_EQ(isBond(s1, s2), 0);
  run("delete bond disulfide\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> no disulfide bonds deleted\n"), std::string::npos) << printed;
}

}  // namespace pepdelete_test
