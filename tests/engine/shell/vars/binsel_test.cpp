// Tests of the selection operators on a small object tree built in code:
// union, intersection, difference and exclusive or at the larger level,
// equality, mark strings, boxes with their bounds in either order, and
// variable selections with variable and atom selections; named operands
// keep their marks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace binsel_test {

using testscript::ScriptTest;

const int kS1 = 8, kS2 = 9;

class BinselTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    // o1: m0 (r1: n ca c, r2: n ca), m1 (r3: o); o2: m2 (r4: ca cb).
    o1 = objbuild::makeObject("o1", {{{{"n", 0}, {"ca", 0}, {"c", 0}}, {{"n", 0}, {"ca", 0}}}, {{{"o", 0}}}}, 0);
    o2 = objbuild::makeObject("o2", {{{{"ca", 0}, {"cb", 0}}}}, 0);
    o1->next = o2;
    sh->firstObject = o1;
    sh->lastObject = sh->cuob = o2;
    countObject();
    std::vector<S_AT*> all = atoms();
    for (size_t i = 0; i < all.size(); i++) all[i]->x = all[i]->y = all[i]->z = static_cast<double>(i + 1);
    sh->vaslat[variable("s1", WD_ASELECTION)].slot = kS1;
    sh->vaslat[variable("s2", WD_ASELECTION)].slot = kS2;
    sh->vaslva[variable("v1", WD_VSELECTION)].slot = kS1;
    sh->vaslva[variable("v2", WD_VSELECTION)].slot = kS2;
  }
  std::vector<S_AT*> atoms() {
    std::vector<S_AT*> v = objbuild::atomsOf(o1), w = objbuild::atomsOf(o2);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  }
  void selectAtoms(int s, std::vector<int> numbers) {
    zcslat(s);
    std::vector<S_AT*> all = atoms();
    for (int n : numbers) all[n - 1]->selMask |= 1u << s;
    sh->slotLevel[s] = LEVEL_ATOM;
    a_ascend(s);
  }
  // Marks whole residues (1-based in tree order) at residue level.
  void selectResidues(int s, std::vector<int> numbers) {
    zcslat(s);
    std::vector<S_RE*> res;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next) res.push_back(re);
    for (int n : numbers) res[static_cast<size_t>(n - 1)]->selMask |= 1u << s;
    sh->slotLevel[s] = LEVEL_RESIDUE;
    a_propagate(LEVEL_RESIDUE, s);
    a_ascend(s);
  }
  std::vector<int> marked(int s) {
    std::vector<int> out;
    std::vector<S_AT*> all = atoms();
    for (size_t i = 0; i < all.size(); i++)
      if (all[i]->selMask & (1u << s)) out.push_back(static_cast<int>(i + 1));
    return out;
  }
  S_CMWD* evaluated(const char* line, int expected = 1) {
    freeTokenCache(sh->historyCurrent ? sh->historyCurrent->tokens : nullptr);
    if (sh->historyCurrent) sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    sh->tmpAtomSlot = sh->tmpVarSlot = 29;
    sh->rowMaskCounter = 1;
    EXPECT_EQ(azcmll(), 1) << line;
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    std::string e = testshell::errorsOf([&] { EXPECT_EQ(vkpcll(), expected) << line; });
    reported = e + testshell::drain(err);
    return sh->command ? sh->command->next : nullptr;
  }
  void TearDown() override {
    for (int i = 0; sh && i < sh->nSequences; i++) {
      free(sh->vase[i].se);
      sh->vase[i].se = nullptr;
    }
    ScriptTest::TearDown();
  }
  S_OB* o1 = nullptr;
  S_OB* o2 = nullptr;
};

TEST_F(BinselTest, AtomSelectionsAtTheLargerLevel) {
  struct Case {
    const char* line;
    std::vector<int> atoms;
    int level;
  } cases[] = {
      {"print s1 | s2", {1, 2, 3, 4, 7}, LEVEL_ATOM},
      {"print s1 & s2", {2}, LEVEL_ATOM},
      {"print s1 - s2", {1, 7}, LEVEL_ATOM},
      {"print s1 ^ s2", {1, 3, 4, 7}, LEVEL_ATOM},
      // A residue selection with an atom selection works on atoms.
      {"print s2 & s1", {2}, LEVEL_ATOM},
  };
  selectAtoms(kS1, {1, 2, 7});
  selectAtoms(kS2, {2, 3, 4});
  for (const Case& c : cases) {
    S_CMWD* w = evaluated(c.line);
    EXPECT_EQ(reported, "") << c.line;
    ASSERT_EQ(w->type, WD_ASELCONST) << c.line;
    int slot = static_cast<int>(w->code);
    EXPECT_NE(slot, kS1) << c.line;
    EXPECT_NE(slot, kS2) << c.line;
    EXPECT_EQ(marked(slot), c.atoms) << c.line;
    EXPECT_EQ(sh->slotLevel[slot], c.level) << c.line;
  }
  // The named operands keep their marks.
  EXPECT_EQ(marked(kS1), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(marked(kS2), (std::vector<int>{2, 3, 4}));
  // Residue 1 with the object-level selection that atom 4 marked: at
  // residue level, residue 2 (atom 4's) carries the mark too.
  selectResidues(kS1, {1});
  selectAtoms(kS2, {4});
  sh->slotLevel[kS2] = LEVEL_OBJECT;
  S_CMWD* w = evaluated("print s1 | s2");
  ASSERT_EQ(w->type, WD_ASELCONST);
  EXPECT_EQ(sh->slotLevel[w->code], LEVEL_RESIDUE);
  EXPECT_EQ(marked(static_cast<int>(w->code)), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(BinselTest, EqualityAndComparisons) {
  selectAtoms(kS1, {1, 2});
  selectAtoms(kS2, {1, 2});
  run("print s1 == s2 s1 != s2\n");
  EXPECT_EQ(printed, "yes no \n");
  selectAtoms(kS2, {1});
  run("print s1 == s2 (s1 - s2) == s2 (s1 ^ s2) == (s1 - s2) s1 == s1\n");
  EXPECT_EQ(printed, "no no yes yes \n");
}

TEST_F(BinselTest, MarkStringsAndBoxes) {
  selectAtoms(kS1, {1, 2, 3, 4, 5});
  struct Case {
    const char* line;
    std::vector<int> atoms;
  } cases[] = {
      // Read round: "1-" keeps every other marked atom.
      {"print s1 & \"1-\"", {1, 3, 5}},
      {"print s1 & \"x 0x\"", {1, 4, 5}},
      {"print s1 & {2.,2.,2.,4.,4.,4.}", {2, 3, 4}},
      // Bounds in either order and included.
      {"print s1 & {4.,4.,4.,2.,2.,2.}", {2, 3, 4}},
      {"print s1 & {10.,10.,10.,20.,20.,20.}", {}},
  };
  for (const Case& c : cases) {
    S_CMWD* w = evaluated(c.line);
    EXPECT_EQ(reported, "") << c.line;
    ASSERT_EQ(w->type, WD_ASELCONST) << c.line;
    EXPECT_EQ(marked(static_cast<int>(w->code)), c.atoms) << c.line;
  }
  EXPECT_EQ(marked(kS1), (std::vector<int>{1, 2, 3, 4, 5}));
  // A box of another length has no rule.
  evaluated("print s1 & {1.,2.}", 0);
  EXPECT_NE(reported.find("[2134] impossible arithmetics"), std::string::npos) << reported;
  // A residue selection marked by a string stays at residue level.
  selectResidues(kS1, {1, 2, 3, 4});
  S_CMWD* w = evaluated("print s1 & \"-1\"");
  ASSERT_EQ(w->type, WD_ASELCONST);
  EXPECT_EQ(sh->slotLevel[w->code], LEVEL_RESIDUE);
  EXPECT_EQ(marked(static_cast<int>(w->code)), (std::vector<int>{4, 5, 7, 8}));
}

TEST_F(BinselTest, Sequences) {
  // Residues in tree order: r1 A, r2 C (molecule m0), r3 A (m1), r4 A (o2);
  // then r3 becomes a residue outside sequences.
  std::vector<S_RE*> res;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) res.push_back(re);
  ASSERT_EQ(res.size(), 4u);
  const char codes[] = "ACAA";
  for (size_t i = 0; i < 4; i++) res[i]->rety = seltree::typeOf(0, codes[i]);
  auto sequence = [&](const char* name, const char* letters) {
    S_VASE* q = &sh->vase[variable(name, WD_SEQUENCE)];
    q->se = msncpy(letters, -1);
    q->length = static_cast<int>(std::strlen(letters));
  };
  sequence("ac", "AC");
  sequence("c", "C");
  struct Case {
    const char* line;
    std::vector<int> atoms;
  } cases[] = {
      // A match keeps its residues; a molecule ending in a partial match
      // loses the rest.
      {"print s1 & ac", {1, 2, 3, 4, 5}},
      {"print s1 & c", {4, 5}},
  };
  selectResidues(kS1, {1, 2, 3, 4});
  sh->slotLevel[kS1] = LEVEL_OBJECT;
  for (const Case& k : cases) {
    S_CMWD* w = evaluated(k.line);
    EXPECT_EQ(reported, "") << k.line;
    ASSERT_EQ(w->type, WD_ASELCONST) << k.line;
    EXPECT_EQ(sh->slotLevel[w->code], LEVEL_RESIDUE) << k.line;
    EXPECT_EQ(marked(static_cast<int>(w->code)), k.atoms) << k.line;
  }
  // A residue outside sequences loses the mark and starts no match.
  res[0]->rety = seltree::typeOf(1, 'A');
  S_CMWD* w = evaluated("print s1 & ac");
  EXPECT_EQ(marked(static_cast<int>(w->code)), (std::vector<int>{}));
  selectAtoms(kS1, {1});
  evaluated("print s1 & c", 0);
  EXPECT_NE(reported.find("[2174] No arithmetics action is taken"), std::string::npos) << reported;
}

TEST_F(BinselTest, VariableSelections) {
  std::vector<S_AT*> all = atoms();
  ASSERT_NE(all[0]->vk, nullptr);
  auto setVars = [&](int s, std::vector<int> numbers) {
    for (S_AT* a : all) a->vk->tMask &= ~(1u << s), a->vk->aMask &= ~(1u << s), a->vk->bMask &= ~(1u << s);
    for (int n : numbers) all[static_cast<size_t>(n - 1)]->vk->tMask |= 1u << s;
  };
  auto torsions = [&](int s) {
    std::vector<int> out;
    for (size_t i = 0; i < all.size(); i++)
      if (all[i]->vk->tMask & (1u << s)) out.push_back(static_cast<int>(i + 1));
    return out;
  };
  setVars(kS1, {1, 2});
  setVars(kS2, {2, 3});
  S_CMWD* w = evaluated("print v1 | v2");
  ASSERT_EQ(w->type, WD_VSELCONST) << reported;
  EXPECT_EQ(torsions(static_cast<int>(w->code)), (std::vector<int>{1, 2, 3}));
  w = evaluated("print v1 & v2");
  ASSERT_EQ(w->type, WD_VSELCONST) << reported;
  EXPECT_EQ(torsions(static_cast<int>(w->code)), (std::vector<int>{2}));
  EXPECT_EQ(torsions(kS1), (std::vector<int>{1, 2}));
  run("print v1 == v2 v1 == v1 v1 != v2\n");
  EXPECT_EQ(printed, "no yes yes \n");
  // With an atom selection: bits set, inverted or cleared by the atoms.
  selectAtoms(kS2, {2, 4});
  w = evaluated("print v1 | s2");
  ASSERT_EQ(w->type, WD_VSELCONST) << reported;
  EXPECT_EQ(torsions(static_cast<int>(w->code)), (std::vector<int>{1, 2, 4}));
  w = evaluated("print v1 ^ s2");
  EXPECT_EQ(torsions(static_cast<int>(w->code)), (std::vector<int>{1, 4}));
  w = evaluated("print v1 & s2");
  EXPECT_EQ(torsions(static_cast<int>(w->code)), (std::vector<int>{2}));
  EXPECT_EQ(torsions(kS1), (std::vector<int>{1, 2}));
  evaluated("print s2 & v1", 0);
  EXPECT_NE(reported.find("[2134] impossible arithmetics"), std::string::npos) << reported;
}

}  // namespace binsel_test
