// Tests of the subsets that indexing a selection or a table makes, on a
// small object tree built in code: elements by level, index arrays in one
// ascending pass, ranges and their warnings, the temporary slots of one
// line and their limit, variable selections, table row masks; the "!" of
// selections and row subsets; and selections assigned to variables and
// returned by functions, which keep their marks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/assign.h"
#include "engine/shell/vars/evaluate.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace subset_test {

using testscript::Script;
using testscript::ScriptTest;
namespace ev = exprvalues;

// Slot of the named selection "as": the system selections hold 4 to 7.
const int kAs = 8;

class SubsetTest : public ScriptTest {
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
    int index = variable("as", WD_ASELECTION);
    sh->vaslat[index].slot = kAs;
    index = variable("vs", WD_VSELECTION);
    sh->vaslva[index].slot = kAs;
  }
  // All atoms in tree order.
  std::vector<S_AT*> atoms() {
    std::vector<S_AT*> v = objbuild::atomsOf(o1), w = objbuild::atomsOf(o2);
    v.insert(v.end(), w.begin(), w.end());
    return v;
  }
  // Marks the atoms of the given numbers (1-based over all atoms) in slot
  // s at atom level.
  void selectAtoms(int s, std::vector<int> numbers) {
    zcslat(s);
    std::vector<S_AT*> all = atoms();
    for (int n : numbers) all[n - 1]->selMask |= 1u << s;
    sh->slotLevel[s] = LEVEL_ATOM;
    a_ascend(s);
  }
  // The numbers of the atoms marked in slot s.
  std::vector<int> marked(int s) {
    std::vector<int> out;
    std::vector<S_AT*> all = atoms();
    for (size_t i = 0; i < all.size(); i++)
      if (all[i]->selMask & (1u << s)) out.push_back(static_cast<int>(i + 1));
    return out;
  }
  // Lexes and evaluates line as the loop does; the word after the command.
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
  S_OB* o1 = nullptr;
  S_OB* o2 = nullptr;
};

TEST_F(SubsetTest, AtomElementsByIndexArrayAndRange) {
  selectAtoms(kAs, {2, 4, 6, 7});
  struct Case {
    const char* line;
    std::vector<int> atoms;
  } cases[] = {
      {"print as[1]", {2}},
      {"print as[3]", {6}},
      // Beyond the elements: an empty selection and no message.
      {"print as[5]", {}},
      {"print as[{3,1}]", {6}},
      {"print as[{1,1,2}]", {2}},
      {"print as[{2,4}]", {4, 7}},
      {"print as[{9,1}]", {}},
      {"print as[2:99]", {4, 6, 7}},
      {"print as[2:3]", {4, 6}},
  };
  for (const Case& c : cases) {
    S_CMWD* w = evaluated(c.line);
    EXPECT_EQ(reported, "") << c.line;
    ASSERT_EQ(w->type, WD_ASELCONST) << c.line;
    int slot = static_cast<int>(w->code);
    EXPECT_EQ(slot, 29) << c.line;
    EXPECT_EQ(sh->slotLevel[slot], LEVEL_ATOM) << c.line;
    EXPECT_EQ(marked(slot), c.atoms) << c.line;
    // The element's ancestors carry the mark.
    for (int n : c.atoms) {
      S_AT* at = atoms()[n - 1];
      EXPECT_TRUE(at->re->selMask & (1u << slot)) << c.line;
      EXPECT_TRUE(at->re->ml->ob->selMask & (1u << slot)) << c.line;
    }
  }
  EXPECT_EQ(marked(kAs), (std::vector<int>{2, 4, 6, 7}));  // the source is untouched
}

TEST_F(SubsetTest, ResidueElementMarksItsAncestorsAndAtoms) {
  zcslat(kAs);
  o1->firstMol->firstRes->next->selMask |= 1u << kAs;  // r2
  o2->firstMol->firstRes->selMask |= 1u << kAs;        // r4
  sh->slotLevel[kAs] = LEVEL_RESIDUE;
  a_ascend(kAs);
  a_propagate(LEVEL_RESIDUE, kAs);
  S_CMWD* w = evaluated("print as[2]");
  int slot = static_cast<int>(w->code);
  EXPECT_EQ(sh->slotLevel[slot], LEVEL_RESIDUE);
  EXPECT_EQ(marked(slot), (std::vector<int>{7, 8}));
  EXPECT_TRUE(o2->selMask & (1u << slot));
  EXPECT_TRUE(o2->firstMol->selMask & (1u << slot));
  EXPECT_FALSE(o1->selMask & (1u << slot));
  // Molecules: the second marked one of marked objects.
  zcslat(kAs);
  o1->firstMol->next->selMask |= 1u << kAs;
  o2->firstMol->selMask |= 1u << kAs;
  sh->slotLevel[kAs] = LEVEL_MOLECULE;
  a_ascend(kAs);
  w = evaluated("print as[1]");
  EXPECT_EQ(marked(static_cast<int>(w->code)), (std::vector<int>{6}));
}

TEST_F(SubsetTest, RangeOutsideTheElementsWarnsAtItsLevel) {
  selectAtoms(kAs, {1, 2, 3});
  setLogical("l_warn", 1);
  S_CMWD* w = evaluated("print as[7:9]");
  EXPECT_EQ(marked(static_cast<int>(w->code)), std::vector<int>{});
  EXPECT_NE(reported.find(" Warning> [2231] index (7) of selection  as  out of range [1:3]\n"), std::string::npos)
      << reported;
  setLogical("l_warn", 0);
  evaluated("print as[7:9]");
  EXPECT_EQ(reported, "");
}

TEST_F(SubsetTest, SelectionIndexFaults) {
  selectAtoms(kAs, {1, 2, 3});
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"print as[0]", "[2198] index (0) of selection  as  less than 1"},
      {"print as[0:2]", "[2226] one or both indexes [0:2] of selection  as  less than 1"},
      {"print as[2:0]", "[2226] one or both indexes [2:0] of selection  as  less than 1"},
      {"print as[3:2]", "[2227] the second index is greater than the first [3:2] in selection  as"},
      {"print vs[0]", "[2204] index (0) of selection  vs  less than 1"},
      {"print vs[1:0]", "[2233] one or both indexes [1:0] of selection  vs  less than 1"},
      {"print vs[3:2]", "[2234] the second index is greater than the first [3:2] in selection  vs"},
      {"print vs[{1}]", "[2214] wrong index expression"},
  };
  for (const Case& c : cases) {
    evaluated(c.line, 0);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.line << " reported: " << reported;
  }
  sh->slotLevel[kAs] = 0;
  evaluated("print as[1]", 0);
  EXPECT_NE(reported.find("[2203] vek-absurd in atom_select[i]"), std::string::npos) << reported;
  evaluated("print as[1:2]", 0);
  EXPECT_NE(reported.find("[2232] vek-absurd in atom_select[i]"), std::string::npos) << reported;
}

// With k named atom selections the temporaries 29 down to k + 4 serve one
// line; the next one is refused.
TEST_F(SubsetTest, TemporarySlotsOfOneLine) {
  selectAtoms(kAs, {1});
  int k = sh->nAtomSelections;
  int available = 26 - k;
  std::string line = "print";
  for (int i = 0; i < available; i++) line += " as[1]";
  S_CMWD* w = evaluated(line.c_str());
  for (int slot = 29; slot >= k + 4; slot--, w = w->next) {
    ASSERT_NE(w, nullptr) << slot;
    EXPECT_EQ(w->code, slot) << reported;
  }
  evaluated((line + " as[1]").c_str(), 0);
  EXPECT_NE(reported.find("too many a_selections"), std::string::npos) << reported;
  // The next line starts again at 29.
  run("print 1\n");
  EXPECT_EQ(sh->tmpAtomSlot, 29);
}

TEST_F(SubsetTest, VariableElementsInTheirOrder) {
  zcslva(kAs);
  std::vector<S_AT*> all = atoms();
  uint32_t bit = 1u << kAs;
  all[0]->vk->tMask |= bit;  // torsion of the first atom
  all[0]->vk->bMask |= bit;  // and its bond length
  all[2]->vk->aMask |= bit;  // the third atom's bond angle
  struct Case {
    const char* line;
    int atom;    // 1-based, 0: none
    int which;   // 0 torsion, 1 angle, 2 bond length
  } cases[] = {{"print vs[1]", 1, 0}, {"print vs[2]", 1, 2}, {"print vs[3]", 3, 1}, {"print vs[4]", 0, 0}};
  for (const Case& c : cases) {
    S_CMWD* w = evaluated(c.line);
    ASSERT_EQ(w->type, WD_VSELCONST) << c.line;
    uint32_t mark = 1u << w->code;
    int found = 0;
    for (size_t i = 0; i < all.size(); i++) {
      uint32_t m[3] = {all[i]->vk->tMask, all[i]->vk->aMask, all[i]->vk->bMask};
      for (int v = 0; v < 3; v++)
        if (m[v] & mark) {
          found++;
          EXPECT_EQ(static_cast<int>(i + 1), c.atom) << c.line;
          EXPECT_EQ(v, c.which) << c.line;
        }
    }
    EXPECT_EQ(found, c.atom ? 1 : 0) << c.line;
  }
  S_CMWD* w = evaluated("print vs[2:3]");
  uint32_t mark = 1u << w->code;
  EXPECT_TRUE(all[0]->vk->bMask & mark);
  EXPECT_TRUE(all[2]->vk->aMask & mark);
  EXPECT_FALSE(all[0]->vk->tMask & mark);
}

TEST_F(SubsetTest, TableRowSubsets) {
  S_VATB* t = ev::table("t", {7, 8, 9}, {0.5, 1.5, 2.5}, {"r1", "r2", "r3"});
  S_CMWD* w = evaluated("print t[2] t[{1,3,3}] t[2:0]");
  EXPECT_EQ(reported, "");
  // Successive subsets of one line take consecutive bits from bit 1.
  ASSERT_EQ(w->type, WD_TABLECONST);
  EXPECT_EQ(w->code, 1);
  EXPECT_EQ(w->value, t);
  EXPECT_EQ(w->next->code, 2);
  EXPECT_EQ(w->next->next->code, 3);
  EXPECT_EQ(ev::rowsWithBit(t, 1), (std::vector<int>{2}));
  EXPECT_EQ(ev::rowsWithBit(t, 2), (std::vector<int>{1, 3}));
  EXPECT_EQ(ev::rowsWithBit(t, 3), (std::vector<int>{2, 3}));
  // "!" makes a new subset of the other rows and leaves the first alone.
  w = evaluated("print !t[2]");
  EXPECT_EQ(w->code, 2);
  EXPECT_EQ(ev::rowsWithBit(t, 2), (std::vector<int>{1, 3}));
  EXPECT_EQ(ev::rowsWithBit(t, 1), (std::vector<int>{2}));
  const Script faults[] = {
      {"print t[0]\n", "", "[2195] index 0 of table t out of range [1:3]"},
      {"print (t[1]).n\n", "7 \n", nullptr},
      {"print t[{2,4}]\n", "", "[2213] -member #2 of index array (index=4) is out of range [1:3]"},
      {"print t[4:5]\n", "", "[2182] index of table  t  out of range [1:3]"},
  };
  CHECK_SCRIPTS(faults);
  // A table bound to a database is not indexed here.
  t->indexHeader = reinterpret_cast<S_IXHD*>(t);
  run("print t[1]\n");
  t->indexHeader = nullptr;
  EXPECT_NE(reported.find("[2214] wrong index expression"), std::string::npos) << reported;
}

TEST_F(SubsetTest, NegatedSelectionsUseATemporarySlot) {
  selectAtoms(kAs, {1, 2, 3, 4, 5});
  S_CMWD* w = evaluated("print !as");
  ASSERT_EQ(w->type, WD_ASELCONST);
  int slot = static_cast<int>(w->code);
  EXPECT_EQ(slot, 29);
  EXPECT_EQ(marked(slot), (std::vector<int>{6, 7, 8}));
  EXPECT_EQ(marked(kAs), (std::vector<int>{1, 2, 3, 4, 5}));
  // Residues with an unmarked atom stay marked after an atom inversion.
  EXPECT_TRUE(o1->firstMol->next->firstRes->selMask & (1u << slot));
  EXPECT_FALSE(o1->firstMol->firstRes->selMask & (1u << slot));
  // An index result is itself a temporary: inverted in its own slot.
  w = evaluated("print !as[2]");
  EXPECT_EQ(w->code, 29);
  EXPECT_EQ(marked(29), (std::vector<int>{1, 3, 4, 5, 6, 7, 8}));
  // A literal is parsed into a temporary slot and inverted there; the
  // named selections keep their marks.
  selectAtoms(4, {1});  // as_out
  w = evaluated("print !a_1.//ca");
  ASSERT_EQ(w->type, WD_ASELCONST);
  EXPECT_EQ(w->code, 29);
  EXPECT_EQ(marked(4), (std::vector<int>{1}));
  EXPECT_EQ(marked(kAs), (std::vector<int>{1, 2, 3, 4, 5}));
  zcslva(kAs);
  atoms()[0]->vk->tMask |= 1u << kAs;
  w = evaluated("print !vs");
  ASSERT_EQ(w->type, WD_VSELCONST);
  EXPECT_FALSE(atoms()[0]->vk->tMask & (1u << w->code));
  EXPECT_TRUE(atoms()[0]->vk->aMask & (1u << w->code));
  EXPECT_TRUE(atoms()[0]->vk->tMask & (1u << kAs));
}

// Assigning a selection moves its marks into the target's slot: the first
// slot from 4 to 21 that no named selection holds.
TEST_F(SubsetTest, AssignedSelectionsKeepTheirMarks) {
  selectAtoms(kAs, {2, 4, 6});
  run("s2 = as[2:3]\n");
  EXPECT_EQ(reported, "");
  int index = -1;
  ASSERT_EQ(fnimna("s2", &index), WD_ASELECTION);
  int slot = sh->vaslat[index].slot;
  EXPECT_EQ(slot, kAs + 1);
  EXPECT_EQ(sh->slotLevel[slot], LEVEL_ATOM);
  EXPECT_EQ(marked(slot), (std::vector<int>{4, 6}));
  // A second assignment reuses the target's slot.
  run("s2 = as[1]\n");
  EXPECT_EQ(sh->vaslat[index].slot, slot);
  EXPECT_EQ(marked(slot), (std::vector<int>{2}));
  // A function's return value outlives the call's variables.
  run("function pick as_x\nreturn as_x[2]\nendfunction\ns3 = pick(as)\n");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(fnimna("s3", &index), WD_ASELECTION);
  EXPECT_EQ(marked(sh->vaslat[index].slot), (std::vector<int>{4}));
  EXPECT_EQ(marked(kAs), (std::vector<int>{2, 4, 6}));
}

// A function called inside a line does not hand out the slots of the
// line's earlier temporaries again.
TEST_F(SubsetTest, FunctionsInsideALineKeepItsTemporaries) {
  selectAtoms(kAs, {2, 4, 6});
  run("function pick as_x\nreturn as_x[2]\nendfunction\n");
  S_CMWD* w = evaluated("print as[1] pick(as)");
  EXPECT_EQ(reported, "");
  ASSERT_EQ(w->type, WD_ASELCONST);
  ASSERT_EQ(w->next->type, WD_ASELCONST);
  EXPECT_EQ(w->code, 29);
  EXPECT_NE(w->next->code, 29);
  EXPECT_EQ(marked(static_cast<int>(w->code)), (std::vector<int>{2}));
  EXPECT_EQ(marked(static_cast<int>(w->next->code)), (std::vector<int>{4}));
}

// The one-word display names the level of the selection's slot.
TEST_F(SubsetTest, SelectionDisplayNamesTheLevel) {
  selectAtoms(kAs, {1});
  struct Case {
    int level;
    const char* shown;
  } cases[] = {{LEVEL_ATOM, "  as               a_atom\n"},
               {LEVEL_RESIDUE, "  as               a_residue\n"},
               {LEVEL_OBJECT, "  as               a_object\n"},
               {LEVEL_NONE, "  as               a_?\n"}};
  for (const Case& c : cases) {
    sh->slotLevel[kAs] = c.level;
    evaluated("as");
    EXPECT_EQ(vkShAssign(), 1);
    EXPECT_EQ(testshell::drain(out), c.shown);
  }
}

TEST_F(SubsetTest, VariableSelectionAssignment) {
  zcslva(kAs);
  atoms()[1]->vk->aMask |= 1u << kAs;
  run("w2 = vs\n");
  EXPECT_EQ(reported, "");
  int index = -1;
  ASSERT_EQ(fnimna("w2", &index), WD_VSELECTION);
  int slot = sh->vaslva[index].slot;
  EXPECT_NE(slot, kAs);
  EXPECT_TRUE(atoms()[1]->vk->aMask & (1u << slot));
  EXPECT_FALSE(atoms()[0]->vk->aMask & (1u << slot));
}

}  // namespace subset_test
