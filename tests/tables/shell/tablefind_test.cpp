// Tests of the table forms of find and move and of the result-table names:
// rows found by a logical per row copied into a new table (cells, types,
// qualifiers, no headers), the names chosen, replaced or refused, the
// find command's messages, moved rows with their cells and extras, moved
// and clamped columns. The filter expressions that name columns need the
// row evaluator: those tests are marked pending.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablefind.h"
#include "tables/shell/vektable.h"
#include "tests/engine/lexline.h"
#include "tests/tables/shell/tablescript.h"

namespace tablefind_test {

using Listed = std::vector<std::string>;
using testshell::drain;

// One column each of integers, strings and reals; the ND in the second row does not stop c from
// being real.
const char kCsv[] = "a,b,c\n1,x,0.5\n2,y,ND\n3,z,2.5\n";

// Fixture in which each test starts with a fresh table t read from kCsv and with messages switched
// on.
class FindTest : public tablescript::TableScriptTest {
protected:
  void SetUp() override {
    tablescript::TableScriptTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it must be checked
    // before the shell is used here.
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
    table("t", kCsv);
  }
  // Looks the table up by name on each call and answers null if there is none. The pointer goes
  // into the shell's table store, where deleting a table can move the others, so fetch it again
  // after such a step.
  S_VATB* record(const char* name) {
    int index = -1;
    return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
  }
  // A logical per row as the row evaluator gives it: a collection.
  static KivVariant truths(const std::vector<bool>& values) {
    KivVariantVector v(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); i++) v.r(static_cast<int>(i)) = KivVariant(static_cast<bool>(values[i]));
    return KivVariant(v);
  }
  std::string said() const { return printed + reported; }
  // Everything f printed or reported, called outside the command loop.
  std::string messagesOf(const std::function<void()>& f) {
    // Text left from earlier steps is dropped first, so the answer holds only what f wrote.
    drain(out), drain(err);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    f();
    std::string direct = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // The parts are joined stream by stream, not in the order they were written, so callers search
    // for a piece of the text or compare it with the empty string.
    return drain(out) + drain(err) + direct;
  }
};

TEST_F(FindTest, FoundRowsAreCopiedInOrder) {
  KivBitSet second(3);
  // Bits count from 0, so bit 1 selects the second row, 2,y,ND.
  second.setBit(1);
  const struct {
    const char* what;
    KivVariant found;
    Listed cells;
    const char* info;
  } cases[] = {
      {"two rows", truths({false, true, true}), {"a:i=2|3", "b:s=y|z", "c:r=ND|2.5"}, " Info> 2 records found.\n"},
      {"one row", truths({true, false, false}), {"a:i=1", "b:s=x", "c:r=0.5"}, " Info> 1 record found.\n"},
      {"no row", truths({false, false, false}), {"a:i=", "b:s=", "c:r="}, " Info> 0 records found.\n"},
      {"a logical vector", KivVariant(second), {"a:i=2", "b:s=y", "c:r=ND"}, " Info> 1 record found.\n"},
      // Values past the rows are not rows; missing ones are not found.
      {"longer", truths({false, false, true, true}), {"a:i=3", "b:s=z", "c:r=2.5"}, " Info> 1 record found.\n"},
      {"shorter", truths({true}), {"a:i=1", "b:s=x", "c:r=0.5"}, " Info> 1 record found.\n"},
      {"no logicals", KivVariant(7), {"a:i=", "b:s=", "c:r="}, " Info> 0 records found.\n"},
  };
  for (const auto& c : cases) {
    int index = -1;
    // The result of the previous case has to go first; otherwise t_s would be taken and the new
    // table would be named t_s_1.
    if (fnimna("t_s", &index) == WD_TABLE) dtTable(index, 1);
    std::string info = shown([&] { return vkCopyFoundRows(record("t"), c.found); });
    // Even when no row is found, or the value holds no logicals at all, a table with the three
    // columns and no rows is made.
    EXPECT_EQ(tablescript::listed("t_s"), c.cells) << c.what;
    EXPECT_EQ(info, c.info) << c.what;
    // The source must be unchanged after each copy.
    EXPECT_EQ(tablescript::listed("t"), (Listed{"a:i=1|2|3", "b:s=x|y|z", "c:r=0.5|ND|2.5"})) << c.what;
  }
}

TEST_F(FindTest, HeadersStayBehindAndTheFoundLineFollowsLInfo) {
  ASSERT_NE(VekTable(record("t")).addIHeader(KivString("h"), 4, -1, 0), nullptr);
  // Switching l_info off silences the line only; the three rows are copied all the same.
  setLogical("l_info", 0);
  EXPECT_EQ(shown([&] { return vkCopyFoundRows(record("t"), truths({true, true, true})); }), "");
  const S_VATB* r = record("t_s");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nHeader, 0);
  EXPECT_EQ(r->nRow, 3);
  // Starting from 1 makes sure that the 0 checked below really came from the call.
  int result = 1;
  EXPECT_NE(messagesOf([&] { result = vkCopyFoundRows(nullptr, truths({true})); }).find("table not specified."),
            std::string::npos);
  EXPECT_EQ(result, 0);
}

// Parray cells keep their item kind and values in the copy.
TEST_F(FindTest, ParrayCellsAreCopied) {
  S_VATB* t = record("t");
  VekTable v(t);
  // The column is appended after a, b and c, so it is found at index 3 here and in the copy.
  S_VAPTAY* p = v.addParrayColumn(KivString("v"), PT_RVECTOR, -1);
  ASSERT_NE(p, nullptr);
  // A vector of two 1.5, an empty one and a single -2. The empty cell is listed as nothing between
  // its bars.
  const std::vector<NumVector<double>> items{NumVector<double>(2, 1.5), NumVector<double>(), NumVector<double>(1, -2.0)};
  for (int row = 0; row < 3; row++)
    ASSERT_TRUE(VekTable::setVariantElement(WD_PARRAYCONST, p, row, KivVariant(items[static_cast<size_t>(row)]), false));
  ASSERT_EQ(tablescript::listed("t")[3], "v:p=1.5,1.5||-2");
  // Rows 1 and 3 are taken, so the empty cell in the middle is left out and two items remain.
  ASSERT_EQ(vkCopyFoundRows(t, truths({true, false, true})), 1);
  const S_VATB* r = record("t_s");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->tbty[3], WD_PARRAYCONST);
  // The item kind has to be carried over with the cells, since the column type alone does not tell
  // that they are real vectors.
  EXPECT_EQ(static_cast<const S_VAPTAY*>(r->tb[3])->itemKind, PT_RVECTOR);
  EXPECT_EQ(tablescript::listed("t_s"), (Listed{"a:i=1|3", "b:s=x|z", "c:r=0.5|2.5", "v:p=1.5,1.5|-2"}));
}

TEST_F(FindTest, ResultNames) {
  // A variable that is no table blocks its name: asking for s is refused, while asking for the
  // name of a table overwrites that table.
  run("s = \"text\"\n");
  const struct {
    const char* base;
    const char* requested;
    const char* name;  // null: refused
    const char* reported;
    bool sourceKept;   // the table t is still there
  } cases[] = {
      {"fresh", "", "fresh", "", true},
      {"t", "", "t_1", "", true},                      // t is taken: a unique name
      {"x", "r", "r", "", true},                       // the requested name wins
      {"x", "s", nullptr, "name 's' is already used.", true},
      {"x", "t", "t", " Warning> overwriting table t.", false},
  };
  for (const auto& c : cases) {
    // The overwriting case deletes t, so the table is made again for any case that runs after it.
    if (!exists("t")) table("t", kCsv);
    KivString got;
    const std::string messages =
        messagesOf([&] { got = vkGetResultTableName(KivString(c.base), KivString(c.requested)); });
    if (c.name) EXPECT_STREQ(got.c_str(), c.name) << c.base << " " << c.requested;
    else EXPECT_TRUE(got.isNull()) << c.requested;
    if (*c.reported) EXPECT_NE(messages.find(c.reported), std::string::npos) << c.requested << ": " << messages;
    else EXPECT_EQ(messages, "") << c.base;
    // The old table is deleted while the name is being chosen, before any result exists. A caller
    // that still needs its rows must have dealt with them by then.
    EXPECT_EQ(exists("t"), c.sourceKept) << c.requested;
  }
}

// Filters that name no column give the same rows under any evaluator.
TEST_F(FindTest, FindCommandNamesItsResult) {
  run("s = \"text\"\n");
  // The cases build on each other and must keep their order. The first leaves t_s, so the second
  // gets t_s_1; the third replaces t_s by name; the fourth is refused and makes nothing, so t_s_2
  // never appears.
  const struct {
    const char* command;
    const char* said;
    const char* made;    // a table that must now exist
    const char* absent;  // one that must not
  } cases[] = {
      {"find t filter=\"0 > 1\"\n", " Info> 0 records found.", "t_s", "t_s_1"},
      {"find t filter=\"0 > 1\"\n", " Info> 0 records found.", "t_s_1", "t_s_2"},
      {"find t filter=\"0 > 1\" name=\"t_s\"\n", " Warning> overwriting table t_s.", "t_s", "t_s_2"},
      {"find t filter=\"0 > 1\" name=\"s\"\n", "name 's' is already used.", "t_s_1", "t_s_2"},
      {"find t filter=\"0 > 1\" name=\"u\"\n", " Info> 0 records found.", "u", "t_s_2"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(said().find(c.said), std::string::npos) << c.command << said();
    EXPECT_TRUE(exists(c.made)) << c.command;
    EXPECT_FALSE(exists(c.absent)) << c.command;
    // A result without rows still has the columns of the source in their order.
    EXPECT_EQ(order(c.made), "a,b,c") << c.command;
  }
  // The refused name must leave the string variable s as it was.
  EXPECT_EQ(fnimna("s", nullptr), WD_STRING);
  // The source itself as the result: its found rows replace it.
  run("find t filter=\"0 > 1\" name=\"t\"\n");
  EXPECT_NE(said().find(" Warning> overwriting table t."), std::string::npos) << said();
  EXPECT_EQ(tablescript::listed("t"), (Listed{"a:i=", "b:s=", "c:r="}));
}

// name= of a table made before the source: deleting it moves the source
// down the table store; name= of the source: its found rows replace it.
TEST_F(FindTest, NamedResultReplacesAnEarlierTableOrTheSource) {
  // The table u is made first so that it lies before v in the store.
  table("u", "a\n5\n");
  table("v", kCsv);
  const struct {
    const char* name;
    KivVariant found;
    Listed result;
    Listed v;  // the source afterwards
  } cases[] = {
      {"u", truths({false, true, true}), {"a:i=2|3", "b:s=y|z", "c:r=ND|2.5"}, {"a:i=1|2|3", "b:s=x|y|z", "c:r=0.5|ND|2.5"}},
      {"v", truths({true, false, true}), {"a:i=1|3", "b:s=x|z", "c:r=0.5|2.5"}, {"a:i=1|3", "b:s=x|z", "c:r=0.5|2.5"}},
  };
  for (const auto& c : cases) {
    int result = 0;
    const std::string said = messagesOf([&] {
      // The line is only lexed, not run, which lets vkCopyFoundRows read its name= argument while
      // the test supplies the found rows itself. The source is looked up after the lexing, at the
      // moment of the call.
      if (lexline::lexLine(std::string("find name=\"") + c.name + "\"")) result = vkCopyFoundRows(record("v"), c.found);
      sh->command = nullptr;
    });
    EXPECT_EQ(result, 1) << c.name << said;
    EXPECT_NE(said.find(std::string(" Warning> overwriting table ") + c.name + "."), std::string::npos) << said;
    EXPECT_EQ(tablescript::listed(c.name), c.result) << c.name;
    // In the first case v must come through the deletion of u with all its rows. In the second, v
    // is the result, so both checks expect the two rows found.
    EXPECT_EQ(tablescript::listed("v"), c.v) << c.name;
  }
}

TEST_F(FindTest, FindCommandErrors) {
  // A missing filter and an empty one give the same complaint; a filter that cannot be evaluated
  // is reported with "in expression: ".
  const struct {
    const char* command;
    const char* reported;
  } cases[] = {
      {"find t\n", "query not specified. \n find <T_> filter=<s_expression> [name=<s_tablename>]\n"},
      {"find t filter=\"\"\n", "query not specified."},
      {"find t filter=\"1 +\"\n", "in expression: "},
      {"find t filter=\"nocolumn > 1\"\n", "in expression: unknown identifier 'nocolumn'"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    // A find that fails must not leave a half-made result table behind.
    EXPECT_FALSE(exists("t_s")) << c.command;
  }
}

// ROW counts from 1, so "ROW != 2" keeps the rows with a equal to 1 and 3.
TEST_F(FindTest, FiltersOverColumns) {
  const struct {
    const char* filter;
    Listed cells;
    const char* info;
  } cases[] = {
      {"a > 1", {"a:i=2|3", "b:s=y|z", "c:r=ND|2.5"}, " Info> 2 records found.\n"},
      {"b == 'x'", {"a:i=1", "b:s=x", "c:r=0.5"}, " Info> 1 record found.\n"},
      {"a > 9", {"a:i=", "b:s=", "c:r="}, " Info> 0 records found.\n"},
      {"ROW != 2", {"a:i=1|3", "b:s=x|z", "c:r=0.5|2.5"}, " Info> 2 records found.\n"},
  };
  for (const auto& c : cases) {
    // Each case after the first replaces the table f, so nothing has to be deleted between them.
    run((std::string("find t filter=\"") + c.filter + "\" name=\"f\"\n").c_str());
    EXPECT_EQ(tablescript::listed("f"), c.cells) << c.filter;
    EXPECT_NE(printed.find(c.info), std::string::npos) << c.filter << printed;
  }
}

TEST_F(FindTest, MoveRow) {
  const Listed unmoved{"a:i=1|2|3", "b:s=x|y|z", "c:r=0.5|ND|2.5"};
  // The order matters: the first move turns 1|2|3 into 3|1|2, and the second takes the 3 from row
  // 1 back to the end, which restores the table for the rest. A missing position is handled as 0
  // and so is out of range.
  const struct {
    const char* command;
    Listed cells;
    const char* reported;
  } cases[] = {
      {"move t[3] 1\n", {"a:i=3|1|2", "b:s=z|x|y", "c:r=2.5|0.5|ND"}, ""},
      {"move t[1] 3\n", unmoved, ""},
      {"move t[2] 2\n", unmoved, ""},
      {"move t[2] 9\n", unmoved,
       "[3958] new row position 9 for 1 row outside range [1,3]. Syntax:\n  move a_molecule"},
      {"move t[2] 0\n", unmoved, "[3958] new row position 0 for 1 row outside range [1,3]."},
      {"move t[2]\n", unmoved, "[3958] new row position 0 for 1 row outside range [1,3]."},
      {"move t[{1,3}] 2\n", unmoved, "[3960] cannot move 2 rows. Select one row. Syntax:\n  move a_molecule"},
      {"move t 1\n", unmoved, "[3960] cannot move 3 rows."},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(tablescript::listed("t"), c.cells) << c.command;
    if (*c.reported) EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    else EXPECT_EQ(reported, "") << c.command;
  }
  VekTable e;
  // A table without rows has its own message, since no row is selected at all.
  e.makeInShell(KivString("e"), 0, false);
  ASSERT_NE(e.addIarrayColumn(KivString("a"), -1), nullptr);
  run("move e 1\n");
  EXPECT_NE(reported.find("[3959] no rows selected in table e. Syntax:"), std::string::npos) << reported;
  EXPECT_EQ(vkMoveTableRow(nullptr, 0, ""), 0);
}

TEST_F(FindTest, MovedRowKeepsItsExtrasAndMarksTheTable) {
  S_VATB* t = record("t");
  VekTable v(t);
  ASSERT_TRUE(v.allocRowex());
  // Only the first row is marked, so the label shows where that row's extra record ends up.
  static_cast<S_ROW_EX*>(t->rowex)[0].label = 5;
  // The flag is cleared so that finding it set afterwards proves that the move did it.
  t->flags &= ~static_cast<unsigned int>(VA_MODIFIED);
  run("move t[1] 3\n");
  EXPECT_EQ(reported, "");
  t = record("t");
  // Row 1 goes to index 2 and the other two shift up, so index 0 now has the unmarked extra of the
  // old second row.
  EXPECT_EQ(static_cast<S_ROW_EX*>(t->rowex)[2].label, 5);
  EXPECT_EQ(static_cast<S_ROW_EX*>(t->rowex)[0].label, 0);
  EXPECT_TRUE(t->flags & VA_MODIFIED);
  EXPECT_EQ(tablescript::listed("t"), (Listed{"a:i=2|3|1", "b:s=y|z|x", "c:r=ND|2.5|0.5"}));
}

TEST_F(FindTest, MoveColumn) {
  // Each case starts from the order the previous one left. Places count from 1 and 99 is cut to
  // the last, giving a,c,b; the last case moves b to where it already is and changes nothing.
  const struct {
    const char* command;
    const char* order;
  } cases[] = {
      {"move t.b 99\n", "a,c,b"},
      {"move t.b 1\n", "b,a,c"},
      {"move t.b 3\n", "a,c,b"},
      {"move t.a 2\n", "c,a,b"},
      {"move t.b 3\n", "c,a,b"},
  };
  for (const auto& c : cases) {
    run(c.command);
    EXPECT_EQ(order("t"), c.order) << c.command;
    EXPECT_EQ(reported, "") << c.command;
  }
  // Below the first place: first; the cells go with the column.
  S_VATB* t = record("t");
  // Called directly, the function takes the array itself and not its name. The order is c,a,b, so
  // tb[2] is b, and -4 is raised to the first place.
  EXPECT_EQ(vkMoveTableCol(t->tb[2], -4), 1);
  EXPECT_EQ(order("t"), "b,c,a");
  EXPECT_EQ(tablescript::listed("t"), (Listed{"b:s=x|y|z", "c:r=0.5|ND|2.5", "a:i=1|2|3"}));
  EXPECT_TRUE(t->flags & VA_MODIFIED);
  // An array that is no table column: nothing, silently.
  run("ia = {1,2}\n");
  int type = 0;
  void* array = fnimnaValue("ia", &type);
  ASSERT_EQ(type, WD_IARRAY);
  // Earlier text is dropped so that the check below covers only the two refused calls.
  drain(err);
  EXPECT_EQ(vkMoveTableCol(array, 0), 0);
  EXPECT_EQ(vkMoveTableCol(nullptr, 0), 0);
  EXPECT_EQ(drain(err), "");
}

}  // namespace tablefind_test
