// Tests of the move command through the command loop on records the test
// builds (an alignment of five sequences, a parray of five items, a table
// of five rows) and of set index on the display order of tables.
#include "engine/shell/interp/movecmd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/values/kivvariantvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/pitem.h"
#include "tests/sourcedir.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace movecmd_test {

// The helpers below build records whose rows or items carry the digits 1 to 5. The order overloads
// read them back as one string, so each case can state a whole arrangement such as 31245.
class MoveTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the check is needed to
    // keep the next statement from running on a shell that did not come up.
    if (HasFatalFailure()) return;
    // Off for every test, as the cases take an empty reported as the sign that a command
    // succeeded.
    setLogical("l_info", 0);
  }
  void TearDown() override {
    exprvalues::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  // Five one-letter sequences s1 .. s5 aligned without gaps; row k holds
  // k in every column so that the rows can be followed.
  S_VAAL* fiveSequences() {
    std::vector<S_VASE*> members;
    std::vector<std::vector<int>> rows;
    for (int k = 1; k <= 5; k++) {
      members.push_back(exprvalues::sequence(("s" + std::to_string(k)).c_str(), "AC"));
      // Two columns per row, one for each letter of "AC".
      rows.push_back({k, k});
    }
    return exprvalues::alignment("al", members, rows);
  }
  // Takes the name from its second character on, so s3 adds 3. The check inside fails when a move
  // shifts se without al. It reads a single digit, so names past s9 would not work here.
  std::string order(const S_VAAL* a) {
    std::string s;
    for (int k = 0; k < a->nseq; k++) {
      s += a->se[k]->name + 1;
      EXPECT_EQ(a->al[k][0], a->se[k]->name[1] - '0') << "row " << k;
    }
    return s;
  }
  // A parray of five collections whose entry "n" is 1 .. 5.
  S_VAPTAY* fiveItems() {
    S_VAPTAY* p = exprvalues::newVariable<S_VAPTAY>("P_v", WD_PARRAY);
    p->pt = NNEW0(void*, 5);
    for (int i = 0; i < 5; i++) {
      KivVariantMap* m = new KivVariantMap();
      (*m)["n"] = KivVariant(static_cast<int64_t>(i + 1));
      p->pt[i] = m;
    }
    p->size = 5;
    // Matches what the slots hold: order casts each of them to KivVariantMap without looking at
    // the kind.
    p->itemKind = PT_COLLECTION;
    return p;
  }
  std::string order(const S_VAPTAY* p) {
    std::string s;
    for (int i = 0; i < p->size; i++) s += std::to_string((*static_cast<KivVariantMap*>(p->pt[i]))["n"].toInt());
    return s;
  }
  // Relies on the integers being column 0 and the texts column 2, so it can be used only while the
  // columns stand in their first order. The texts must have moved with the integers: a goes with
  // 1, e with 5. Column 1 is not looked at.
  std::string order(const S_VATB* t) {
    std::string s;
    const S_VAIIAY* n = static_cast<const S_VAIIAY*>(t->tb[0]);
    const S_VASTAY* text = static_cast<const S_VASTAY*>(t->tb[2]);
    for (int i = 0; i < t->nRow; i++) {
      s += std::to_string(n->pt[i]);
      EXPECT_EQ(text->pt[i][0] - 'a' + 1, n->pt[i]) << "row " << i;
    }
    return s;
  }
};

// Taking 3 out of 12345 leaves 1245, and place 1 puts it in front: 31245. Place 5, a place past
// the end, 0 and no place at all each put it last: 12453. Only the negative place is refused.
TEST_F(MoveTest, TheThirdOfFiveSequencesToEachPlace) {
  const struct {
    const char* command;
    const char* order;
    const char* reported;
  } cases[] = {
      {"move al s3 1\n", "31245", ""},
      {"move al s3 5\n", "12453", ""},
      {"move al s3 9\n", "12453", ""},
      {"move al s3\n", "12453", ""},
      {"move al s3 0\n", "12453", ""},
      {"move al s3 -1\n", "12345", " new seq. position -1 beyond limits. Syntax:\n  move a_molecule"},
      {"move al s3 3\n", "12345", ""},
      {"move al\n", "12345", "Syntax:\n  move a_molecule"},
  };
  for (const auto& c : cases) {
    // Built anew on each pass, so every expected order starts from 12345 and the cases can be
    // reordered freely.
    S_VAAL* a = fiveSequences();
    run(c.command);
    EXPECT_EQ(order(a), c.order) << c.command;
    // An empty expectation has to be compared for equality, since a search for an empty string
    // succeeds in whatever was reported.
    if (*c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << ": " << reported;
    else EXPECT_EQ(reported, "") << c.command;
    // Clears the records of this pass, because the next one builds them again under the same
    // names.
    run("delete al\n");
    exprvalues::freeSequenceTexts();
    run("delete s1 s2 s3 s4 s5\n");
  }
  S_VAAL* a = fiveSequences();
  // The sequence exists but is no member of al, so the message is about membership and not about
  // an unknown name.
  exprvalues::sequence("other", "A");
  run("move al other 1\n");
  EXPECT_NE(reported.find(" sequence 'other' not found in alignment 'al'"), std::string::npos) << reported;
  EXPECT_EQ(order(a), "12345");
}

// The cases share one parray and build on each other: 12345 becomes 31245, then the item at place
// 1, the 3, goes to place 5 and gives 12453. The refused commands after that must leave 12453
// untouched.
TEST_F(MoveTest, ParrayItemsMoveBetweenPlacesInRange) {
  S_VAPTAY* p = fiveItems();
  const struct {
    const char* command;
    const char* order;
    const char* reported;
  } cases[] = {
      {"move P_v 3 1\n", "31245", ""},
      {"move P_v 1 5\n", "12453", ""},
      {"move P_v 6 1\n", "12453", "[3958] position 6 outside range [1,5]. Syntax:"},
      {"move P_v 1 9\n", "12453", "[3958] position 9 outside range [1,5]. Syntax:"},
      // One place only: a parray that is no column is refused.
      {"move P_v 2\n", "12453", "Syntax:\n  move a_molecule"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(order(p), c.order) << c.command;
    if (*c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << ": " << reported;
    else EXPECT_EQ(reported, "") << c.command;
  }
}

// The row cases also run in sequence on one table. Unlike the place of a sequence, a row place of
// 0 or one past the end is refused. Naming the whole table selects all five rows, which is too
// many.
TEST_F(MoveTest, TableRowsAndColumns) {
  S_VATB* t = exprvalues::table("T", {1, 2, 3, 4, 5}, {1., 2., 3., 4., 5.}, {"a", "b", "c", "d", "e"});
  const struct {
    const char* command;
    const char* order;
    const char* reported;
  } cases[] = {
      {"move T[3] 1\n", "31245", ""},
      {"move T[1] 5\n", "12453", ""},
      {"move T[2] 0\n", "12453", "[3958] new row position 0 for 1 row outside range [1,5]."},
      {"move T[2] 6\n", "12453", "[3958] new row position 6 for 1 row outside range [1,5]."},
      {"move T 2\n", "12453", "[3960] cannot move 5 rows. Select one row. Syntax:\n  move a_molecule"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(order(t), c.order) << c.command;
    if (*c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << ": " << reported;
    else EXPECT_EQ(reported, "") << c.command;
  }
  // order skips the real column, so its ends are checked here: with rows 12453 it must begin with
  // 1 and end with 3.
  const S_VADBAY* x = static_cast<const S_VADBAY*>(t->tb[1]);
  EXPECT_EQ(x->pt[0], 1.);
  EXPECT_EQ(x->pt[4], 3.);
  // Kept from before the column moves, so that the checks compare the column records themselves
  // and not just their names.
  void* n = t->tb[0];
  void* s = t->tb[2];
  run("move T.s 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->tb[0], s);
  EXPECT_EQ(t->tb[1], n);
  // The type codes in tbty run parallel to tb and have to move along with the columns.
  EXPECT_EQ(t->tbty[0], WD_SARRAYCONST);
  // A place past the last column puts the column last.
  run("move T.s 4\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(t->tb[2], s);
  EXPECT_EQ(t->tbty[2], WD_SARRAYCONST);
  // Brings s to the front again, so that the last check can tell whether the refused move to place
  // 0 changed anything.
  run("move T.s 1\n");
  run("move T.x 0\n");
  EXPECT_NE(reported, "");
  EXPECT_EQ(t->tb[0], s);
}

TEST_F(MoveTest, SetIndexRenumbersTheDisplayOrder) {
  S_VATB* t[3];
  for (int i = 0; i < 3; i++) t[i] = exprvalues::table(("T" + std::to_string(i + 1)).c_str(), {1}, {1.}, {"a"});
  // Lists the positions in the sequence T1, T2, T3: 231 means that T1 is second, T2 third and T3
  // first.
  auto orders = [&] {
    std::string s;
    for (S_VATB* r : t) s += std::to_string(r->taborder);
    return s;
  };
  // Numbering starts from whatever the tables had.
  t[0]->taborder = 7, t[1]->taborder = 8, t[2]->taborder = 9;
  run("set index T3 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(orders(), "231");
  // A position past the number of tables means the last one, so T3 ends up with 3.
  run("set index T3 10\n");
  EXPECT_EQ(orders(), "123");
  run("set index T2 1\n");
  EXPECT_EQ(orders(), "213");
  // The last entry is a script of two lines: the first creates the integer i, so the second fails
  // on its type and not on a missing variable.
  const struct {
    const char* command;
    const char* reported;
  } errors[] = {
      {"set index T1\n", "wrong arguments. Syntax:\n  set index <var> i_pos [left|rght]\n"},
      {"set index 2\n", "wrong arguments. Syntax:"},
      {"i = 1\nset index i 1\n", "unsupported type"},
  };
  for (const auto& e : errors) {
    run(e.command);
    EXPECT_NE(reported.find(e.reported), std::string::npos) << e.command << ": " << reported;
  }
  EXPECT_EQ(orders(), "213");
  // Positions are held within the tables present: 0 gives 1, and 99 gives 3 for the three tables.
  EXPECT_EQ(orderByPos(WD_TABLE, 0), 1);
  EXPECT_EQ(orderByPos(WD_TABLE, 99), 3);
}

TEST_F(MoveTest, MoleculeMergesTheSelectedMoleculesIntoOne) {
  run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
  S_OB* ob = sh->firstObject;
  ASSERT_NE(ob, nullptr) << reported;
  run("move molecule\n");
  EXPECT_NE(reported.find("Syntax:\n  move a_molecule"), std::string::npos) << reported;
  // Taken after the refused command, so the count below reflects the merge alone: two molecules
  // become one.
  const int before = ob->nMol;
  run("move molecule a_1ubi.wa,wa2\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(ob->nMol, before - 1);
  std::string names;
  // Stops once twelve characters are collected, which is after the fourth name here. That is
  // enough to see that wa kept its place and wa2 is gone.
  for (S_ML* ml = ob->firstMol; ml && names.size() < 12; ml = ml->next) names += ml->name, names += ' ';
  EXPECT_EQ(names, "a wa wa3 wa4 ");
}

TEST_F(MoveTest, SetIndexOfStringsCountsOnlyTheTabbedOnes) {
  S_VAST* s[3];
  for (int i = 0; i < 3; i++) s[i] = exprvalues::string(("s" + std::to_string(i + 1)).c_str(), "x");
  s[0]->flags |= VA_HTML_TEXT, s[2]->flags |= VA_HTML_TEXT;  // s2 takes no part
  s[0]->taborder = 1, s[1]->taborder = 5, s[2]->taborder = 2;
  // s3 goes from 2 to 1 and pushes s1 from 1 to 2, while the 5 of s2 is neither renumbered nor
  // counted.
  run("set index s3 1\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(s[2]->taborder, 1);
  EXPECT_EQ(s[0]->taborder, 2);
  EXPECT_EQ(s[1]->taborder, 5);
}

// The tree forms on tree columns are tested with the trees
// (tests/learn/cluster/treecmds_test.cpp).
TEST_F(MoveTest, SetTreeWantsATreeArray) {
  run("set tree \"x\"\n");
  EXPECT_NE(reported.find("tree not specified."), std::string::npos) << reported;
}

}  // namespace movecmd_test
