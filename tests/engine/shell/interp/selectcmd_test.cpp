// Tests of the select command's variable, graphics-object and alignment
// forms and of unselect, through the command loop on records the test
// builds.
#include "engine/shell/interp/selectcmd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/objects/model/objdelete.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/shell/vars/pairsets.h"
#include "tests/engine/testscript.h"

namespace selectcmd_test {

using seltree::Mol;
using seltree::Res;

// The tests keep pointers to the records they build, send scripts through the command loop with
// run(), and then read the selection marks straight from those records. What a command writes is
// compared as text in printed and reported.
class SelectTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // next line would run on a shell that was not set up.
    if (HasFatalFailure()) return;
    // With l_info at 0 a test need not expect the " Info>" count lines; PairsByTheirAtoms turns it
    // on again to compare them.
    setLogical("l_info", 0);
  }
  void TearDown() override {
    exprvalues::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  // Gives one digit per record in array order, so "101" means the first and third are selected. It
  // takes any record type with a flags word that uses VA_SELECTED.
  template <class T>
  std::string selected(T* const* records, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += (records[i]->flags & VA_SELECTED) ? '1' : '0';
    return s;
  }
};

TEST_F(SelectTest, SequencesByNameOrAll) {
  S_VASE* s[3] = {exprvalues::sequence("s1", "A"), exprvalues::sequence("s2", "C"), exprvalues::sequence("s3", "D")};
  // The rows share the three sequences and run in order, each starting from the flags the row
  // before left. A name list adds to the selection: {"s2"} turns "101" into "111", while the same
  // list with only gives "010". The last row holds two commands, so all are selected before s1 is
  // dropped. Reordering rows changes the expected flags.
  const struct {
    const char* command;
    const char* flags;
  } cases[] = {
      {"select sequence\n", "111"},
      {"select off sequence\n", "000"},
      {"select sequence {\"s1\" \"s3\"}\n", "101"},
      {"select sequence {\"s2\"}\n", "111"},
      {"select sequence only {\"s2\"}\n", "010"},
      {"select sequence\nselect off sequence {\"s1\"}\n", "011"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(selected(s, 3), c.flags) << c.command;
  }
}

TEST_F(SelectTest, HelpPrintsTheSyntax) {
  run("select help\n");
  // rfind with position 0 can match only at the start, so the help must begin with this text.
  EXPECT_EQ(printed.rfind("Syntax:\n select [off] [<s_namePattern>]", 0), 0u) << printed;
  EXPECT_NE(printed.find(" select <treeArray> center\n"), std::string::npos);
  EXPECT_EQ(reported, "");
}

TEST_F(SelectTest, WholeKindsOfVariables) {
  S_VATB* t[2] = {exprvalues::table("T1", {1}, {1.}, {"a"}), exprvalues::table("T2", {1}, {1.}, {"a"})};
  run("select table\n");
  EXPECT_EQ(selected(t, 2), "11");
  run("select off table\n");
  EXPECT_EQ(selected(t, 2), "00");
  // The word table selects the whole kind, but naming a single table is refused with its own
  // message; a plain number gets the syntax text instead.
  run("select T1\n");
  EXPECT_NE(reported.find("[3317] not yet available"), std::string::npos) << reported;
  run("select 5\n");
  EXPECT_NE(reported.find("Wrong arguments. Syntax:\n select [off]"), std::string::npos) << reported;
}

// The selection mark of pair-distance sets: the pairs whose atoms are all
// in the selection get it, the others of the visited sets lose it.
TEST_F(SelectTest, PairsByTheirAtoms) {
  S_OB* ob = pairsets::object();
  // The middle pair starts out marked, so the first expected "100" shows both that pair {0,1}
  // gains the mark and that pair {1,2} loses it.
  VekPairDist* d = pairsets::set("dd", ob, ADIST_DISTANCE, {{0, 1}, {1, 2}, {2, 3}}, {0, APB_SELECTED, 0});
  VekPairDist* h = pairsets::set("hh", ob, ADIST_HBOND, {{0, 1}, {2, 3}});
  setLogical("l_info", 1);
  auto marks = [](const VekPairDist* s) {
    std::string m;
    for (const AtomPair& p : s->pairs) m += (p.flags & APB_SELECTED) ? '1' : '0';
    return m;
  };
  // Marks carry over from row to row, and a command touches only the sets it visits: select hbond
  // leaves dd at "100". Atom indices count from 0 and residues from 1, so /3:4 covers atoms 2 and
  // 3 and marks the pair {2,3}. In the last row /4 holds just one atom of {2,3}, so no pair
  // qualifies and dd loses all its marks.
  const struct {
    const char* command;
    const char* printed;
    const char* distance;
    const char* hbond;
  } cases[] = {
      {"select distance a_pp./1:2\n", " Info> 1 distance pair selected.\n", "100", "00"},
      {"select hbond a_pp./3:4\n", " Info> 1 hbond selected.\n", "100", "01"},
      {"select distance\n", " Info> 3 distance pairs selected.\n", "111", "01"},
      {"select hh a_pp./1:4\n", " Info> 2 hydrogen bonds selected.\n", "111", "11"},
      {"select dd a_pp./4\n", " Info> 0 distance pairs selected.\n", "000", "11"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(reported, "") << c.command;
    EXPECT_EQ(printed, c.printed) << c.command;
    EXPECT_EQ(marks(d), c.distance) << c.command;
    EXPECT_EQ(marks(h), c.hbond) << c.command;
  }
  // A label array whose one item is null gives the command nothing to mark, which it reports as an
  // error.
  exprvalues::parray("ee", PT_LABEL3D, {nullptr});
  run("select ee\n");
  EXPECT_NE(reported.find("no valid label/distance item found."), std::string::npos) << reported;
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
}

TEST_F(SelectTest, GraphicsObjectsByWildcard) {
  S_VAGROB* g[3] = {exprvalues::newVariable<S_VAGROB>("abc", WD_GROB), exprvalues::newVariable<S_VAGROB>("ab", WD_GROB),
                    exprvalues::newVariable<S_VAGROB>("xab", WD_GROB)};
  // xab is selected beforehand so that "110" proves a pattern also clears the objects it does not
  // match.
  g[2]->flags |= VA_SELECTED;
  run("select grob \"ab*\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(selected(g, 3), "110");
  // With a pattern, off selects the complement: abc and ab are cleared and xab, cleared by the
  // command before, is set again.
  run("select off grob \"ab*\"\n");
  EXPECT_EQ(selected(g, 3), "001");
  run("select grob \"?ab\"\n");
  EXPECT_EQ(selected(g, 3), "001");
  // The unclosed bracket makes the pattern invalid, and the flags stay as they were.
  run("select grob \"[ab\"\n");
  EXPECT_NE(reported.find("error in regular expression: '"), std::string::npos) << reported;
  EXPECT_EQ(selected(g, 3), "001");
  run("select grob\n");
  EXPECT_EQ(selected(g, 3), "111");
  // Off with a plain name changes that object alone, unlike the pattern form above.
  run("select off ab\n");
  EXPECT_EQ(selected(g, 3), "101");
  // Without a graphics object unselect fails and says nothing.
  run("unselect\ni_ok = 1\n");
  EXPECT_EQ(reported, "");
}

TEST_F(SelectTest, AResidueSelectionCarriedAcrossAnAlignment) {
  S_VASE* s1 = exprvalues::sequence("s1", "AAA");
  S_VASE* s2 = exprvalues::sequence("s2", "AAA");
  // Columns: 0 both, 1 a gap in s2, 2 both, 3 a gap in s1.
  S_VAAL* al = exprvalues::alignment("al", {s1, s2}, {{0, 1, 2, -1}, {0, -1, 1, 2}});
  S_OB* obs[2];
  for (int k = 0; k < 2; k++) {
    obs[k] = seltree::addObject(k ? "o2" : "o1", 1,
                                {Mol{"a", {Res{"ala", 1, {"ca"}}, Res{"ala", 2, {"ca"}}, Res{"ala", 3, {"ca"}}}}});
    // These links tie each molecule to its row of the alignment.
    obs[k]->firstMol->seq = k ? s2 : s1;
    obs[k]->firstMol->ali = al;
  }
  // Residues 1 and 2 of o1 have indices 0 and 1, in columns 0 and 1. Column 0 leads to index 0 in
  // s2, which is residue 1 of o2; column 1 has -1 there.
  run("as_x = a_o1.a/1,2\nselect al as_x\n");
  EXPECT_EQ(reported, "");
  int index = -1;
  // Fatal on purpose: the index is used on vaslat next, and -1 would read before the array.
  ASSERT_EQ(fnimna("as_x", &index), WD_ASELECTION);
  const uint32_t bit = slotBit(sh->vaslat[index].slot);
  std::string marks;
  for (int r = 1; r <= 3; r++) marks += (seltree::residueOf(obs[1], r)->selMask & bit) ? '1' : '0';
  EXPECT_EQ(marks, "100");  // the gap column carries nothing
  // The mark must also reach the object above the residue and the atom below it.
  EXPECT_TRUE(obs[1]->selMask & bit);
  EXPECT_TRUE(residueAtoms(seltree::residueOf(obs[1], 1))->selMask & bit);
  // The molecules only borrow the sequences and the alignment, which are shell variables, so the
  // links are cut before teardown.
  for (S_OB* ob : obs) {
    ob->firstMol->seq = nullptr;
    ob->firstMol->ali = nullptr;
  }
}

}  // namespace selectcmd_test
