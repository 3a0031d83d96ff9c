// Tests of the session's convenience queries and row changes on the
// recording fake: which statements run and which are only prepared, the
// texts built, the tables, single values and truth values read back, and
// the failures of each.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_convenience_test {

using testvalues::stringVector;
using testvalues::variantVector;
using sqlfake::codeOf;
using sqlfake::FakeSession;
using sqlfake::rowsReply;
using testshell::drain;

// A fake whose executed queries describe their result columns ("c0",
// "c1" ...) by the width of the first scripted row, as a back-end does.
class DescribedQuery : public sqlfake::FakeQuery {
public:
  using FakeQuery::FakeQuery;
  // The column list is rebuilt on each run, so running a query again does not double it. A first
  // row of two values gives the columns c0 and c1 with the types of those values.
  void execute(bool force) override {
    FakeQuery::execute(force);
    resultTypes = GVector<ResultType>(0);
    // Without a row there is nothing to take types from, and rows[0] would not exist; the list
    // then stays empty.
    if (reply.rows.empty()) return;
    for (int i = 0; i < reply.rows[0].size(); ++i)
      resultTypes.append(ResultType(KivString("c") + itoa(i), reply.rows[0][i].type(), false, 0));
  }
};

class DescribingFake : public FakeSession {
public:
  // Queries prepared through this session get typed result columns. Tests that declare a plain
  // FakeSession do without them.
  URefPointer<VekSqlQuery> createQuery(bool bindParameters) override {
    return URefPointer<VekSqlQuery>(new DescribedQuery(this, bindParameters));
  }
};

class ConvenienceTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be checked
    // here before the settings of a shell that may not be ready are touched.
    if (HasFatalFailure()) return;
    setSettingLogical("l_info", 1);
    setSettingLogical("l_warn", 1);
  }
  DescribingFake fake;
};

// A statement without rows runs only with flag 2; otherwise it is prepared
// and finalized and still answers true.
TEST_F(ConvenienceTest, StatementWithoutRowsRunsOnlyWithFlagTwo) {
  // The bit of value 2 decides: flags 1 do not run the statement, flags 3 do. Skipped statements
  // report -1 affected rows, executed ones the 7 of the fake.
  struct Case {
    unsigned flags;
    int executes;
    int affected;
  } cases[] = {{0, 0, -1}, {1, 0, -1}, {2, 1, 7}, {3, 1, 7}};
  for (const Case& c : cases) {
    FakeSession s;
    s.rowsAffected = 7;
    // Starting at 99 shows that the count is written even when the statement is not run.
    int affected = 99;
    KivTable table;
    EXPECT_TRUE(s.executeStatement("delete from t", c.flags, &table, &affected)) << c.flags;
    EXPECT_EQ(s.executes, c.executes) << c.flags;
    // The query is finalized once on both paths, run or merely prepared.
    EXPECT_EQ(s.finalizes, 1) << c.flags;
    EXPECT_EQ(affected, c.affected) << c.flags;
    EXPECT_EQ(table.columnCount(), 0) << c.flags;
    // Success leaves lastQuery null; a failed prepare keeps the text there instead.
    EXPECT_TRUE(s.lastQuery.isNull()) << c.flags;
  }
  FakeSession s;
  // queryTable follows the same rule: with flags 0 the update is prepared but not run, and the
  // table comes back without columns or rows.
  KivTable t = s.queryTable("update t set a=1", 0);
  EXPECT_EQ(s.executes, 0);
  EXPECT_EQ(t.columnCount() + t.rowCount(), 0);
}

// The caller's table already has columns p and q and one row, so the two scripted rows are added
// behind it: 1 + 2 = 3. Row 2 is therefore the second scripted one, (2, y).
TEST_F(ConvenienceTest, RowsFillANewTableOrAppendToTheCallersTable) {
  fake.answer("select a, b from t", rowsReply({variantVector({KivVariant(1), KivVariant("x")}),
                                               variantVector({KivVariant(2), KivVariant("y")})}));
  KivTable mine;
  KivStringVector n = stringVector({"p", "q"});
  GVector<KivVariantType> types(0);
  types.append(KV_Int);
  types.append(KV_String);
  mine.setColumns(n, types);
  KivVariantVector first = variantVector({KivVariant(0), KivVariant("w")});
  mine.appendRow(first, NumVector<int>());
  ASSERT_TRUE(fake.executeStatement("select a, b from t", 0, &mine, nullptr));
  ASSERT_EQ(mine.rowCount(), 3);
  EXPECT_STREQ(mine.names[0].c_str(), "p");  // the caller's names stay
  EXPECT_EQ(mine.cell(2, 0).toInt(), 2);
  EXPECT_STREQ(mine.cell(2, 1).toString().c_str(), "y");
}

TEST_F(ConvenienceTest, PrepareFailureIsFalseReportedUnlessQuietAndKeepsTheText) {
  // Flag 1 silences the error report but does not change the answer, which is false both times.
  for (unsigned flags : {0u, 1u}) {
    FakeSession s;
    s.fail("selec 1");
    // Error text left from before is read away first, so that the search below sees nothing but
    // this statement's report.
    drain(err);
    std::string e = errorsReported([&] { EXPECT_FALSE(s.executeStatement("selec 1", flags, nullptr, nullptr)); });
    EXPECT_EQ(e.find("[1629]") != std::string::npos, flags == 0) << e;
    KivTable t = s.queryTable("selec 1", 1);
    EXPECT_EQ(t.columnCount() + t.rowCount(), 0);
    EXPECT_STREQ(s.lastQuery.c_str(), "selec 1");
  }
}

// The echo does not depend on execution: with flags 0 the delete is merely prepared, yet its text
// is printed.
TEST_F(ConvenienceTest, StatementRunnersEchoWhenAsked) {
  setSettingLogical("TOOLS.sqlDebugQueries", 1);
  testing::internal::CaptureStdout();
  fake.executeStatement("delete from t", 0, nullptr, nullptr);
  fake.simpleIntQuery("select 1");
  // Text still in the stdio buffer has to be pushed out before the capture is read.
  std::fflush(stdout);
  std::string echoed = testing::internal::GetCapturedStdout();
  setSettingLogical("TOOLS.sqlDebugQueries", 0);
  EXPECT_EQ(echoed, "SQL> delete from t\nSQL> select 1\n");
}

// With privilege 0 the table counts as missing. The caller still gets a table with the two
// requested columns, so code that reads columns by position keeps working, but it has no rows and
// nothing is logged.
TEST_F(ConvenienceTest, QueryColumnsOfAMissingTableRunsNothing) {
  fake.privilege = 0;
  GVector<KivVariantType> types(0);
  types.append(KV_Int);
  types.append(KV_String);
  KivTable t = fake.queryColumns(stringVector({"a", "b c"}), types, "t", "where a>1", 0);
  EXPECT_EQ(t.columnCount(), 2);
  EXPECT_EQ(t.rowCount(), 0);
  EXPECT_EQ(fake.logText(), "");
  // An empty list of names gives a table without columns, even though two types are passed.
  KivTable none = fake.queryColumns(KivStringVector(0), types, "t", "", 0);
  EXPECT_EQ(none.columnCount(), 0);
}

// Names go into backticks, which lets a name with a space such as "b c" stand as one column. The
// tail is joined by a single space: "where a>1" gets one added, " order by a" brings its own.
TEST_F(ConvenienceTest, QueryColumnsTexts) {
  fake.privilege = 1;
  GVector<KivVariantType> types(0);
  types.append(KV_Int);
  types.append(KV_String);
  const KivStringVector cols = stringVector({"a", "b c"});
  // The scripted row belongs to this exact text, so getting the 5 back also confirms the statement
  // that was built.
  fake.answer("select `a`,`b c` from `t` where a>1", rowsReply({variantVector({KivVariant(5), KivVariant("v")})}));
  KivTable t = fake.queryColumns(cols, types, "t", "where a>1", 0);
  ASSERT_EQ(t.rowCount(), 1);
  EXPECT_EQ(t.cell(0, 0).toInt(), 5);
  fake.queryColumns(cols, types, "t", " order by a", 0);
  NumVector<int> ids(0);
  // An empty id list is not a special case: the statement is still run, with "in ()".
  fake.queryColumnsByIds(cols, types, "t", "id", ids, 0);
  ids.append(3);
  ids.append(4);
  fake.queryColumnsByIds(cols, types, "t", "id", ids, 0);
  EXPECT_EQ(fake.logText(),
            "select `a`,`b c` from `t` where a>1|select `a`,`b c` from `t` order by a|"
            "select `a`,`b c` from `t` where `id` in ()|select `a`,`b c` from `t` where `id` in (3,4)");
}

// The integer query is strict and succeeds for a single row with a single integer column. The
// string query is lenient: it takes the first cell of the first row as text and uses the fallback
// for no row, a null value or a failed statement.
TEST_F(ConvenienceTest, SingleValues) {
  // 5000000000 does not fit in 32 bits, so a narrowed result would show up.
  fake.answer("one", rowsReply({variantVector({KivVariant(int64_t(5000000000LL))})}));
  fake.answer("two rows", rowsReply({variantVector({KivVariant("first")}), variantVector({KivVariant("second")})}));
  fake.answer("two columns", rowsReply({variantVector({KivVariant(1), KivVariant(2)})}));
  fake.answer("none", rowsReply({}));
  fake.answer("text", rowsReply({variantVector({KivVariant("abc")})}));
  fake.answer("null", rowsReply({variantVector({KivVariant()})}));
  fake.fail("bad");
  struct Case {
    const char* text;
    bool isInt;
    long long value;
    const char* string;
  } cases[] = {
      {"one", true, 5000000000LL, "5000000000"},
      {"two rows", false, -1, "first"},
      {"two columns", false, -1, "1"},
      {"none", false, -1, "fallback"},
      {"text", false, -1, "abc"},
      {"null", false, -1, "fallback"},
      {"bad", false, -1, "fallback"},
  };
  for (const Case& c : cases) {
    // A failing integer query must leave the caller's variable alone, hence the -1 expected in
    // those cases.
    int64_t v = -1;
    EXPECT_EQ(fake.simpleIntQuery(c.text, &v), c.isInt) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    // The default -7 differs from the -1 above, so the two ways of reporting no value cannot be
    // confused.
    EXPECT_EQ(fake.simpleIntQueryIfExists(c.text, -7), c.isInt ? c.value : -7) << c.text;
    EXPECT_STREQ(fake.simpleStringQuery(c.text, "fallback").c_str(), c.string) << c.text;
  }
  // No reply is scripted for this statement, and a missing maximum is given as 0.
  EXPECT_EQ(fake.maxPkey("t", "id"), 0);
  EXPECT_NE(fake.logText().find("select Max(`id`) from `t`"), std::string::npos);
  KivStringVector col = fake.simpleVectorQuery("two rows", 0);
  ASSERT_EQ(col.size(), 2);
  EXPECT_STREQ(col[1].c_str(), "second");
  // Column 1 does not exist in a one-column reply. As with a failed statement, the result is a
  // null vector, not an empty one.
  EXPECT_TRUE(fake.simpleVectorQuery("two rows", 1).isNull());
  EXPECT_TRUE(fake.simpleVectorQuery("bad", 0).isNull());
}

// The values 0 and 1 count as truth values, be they integer, real or logical. The integer 2, the
// text "1" and null raise 4194, and the message names the type. Two columns raise 4193 even though
// both hold a 1, and a reply without rows raises 4133. Code 0 means no error.
TEST_F(ConvenienceTest, TruthOfAQuery) {
  struct Case {
    KivVariantVector value;
    int code;
    bool truth;
    const char* text;
  } cases[] = {
      {variantVector({KivVariant(0)}), 0, false, ""},
      {variantVector({KivVariant(1)}), 0, true, ""},
      {variantVector({KivVariant(1.0)}), 0, true, ""},
      {variantVector({KivVariant(true)}), 0, true, ""},
      {variantVector({KivVariant(2)}), 4194, false, "query2bool: ty=2 value=2"},
      {variantVector({KivVariant("1")}), 4194, false, "query2bool: ty=1"},
      {variantVector({KivVariant()}), 4194, false, "query2bool: ty=0"},
      {variantVector({KivVariant(1), KivVariant(1)}), 4193, false, "Data: # Select-items is not 1"},
  };
  for (const Case& c : cases) {
    // The cases share the text "q", so a new session keeps their replies apart.
    FakeSession s;
    s.answer("q", rowsReply({c.value}));
    URefPointer<VekSqlQuery> q = s.prepareQuery("q", 0);
    bool truth = false;
    std::string text;
    // The assignment sits inside the call, so truth keeps its false when an error is raised.
    EXPECT_EQ(codeOf([&] { truth = s.query2bool(*q); }, &text), c.code) << c.text;
    EXPECT_EQ(truth, c.truth) << c.text;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  fake.answer("empty", rowsReply({}));
  URefPointer<VekSqlQuery> q = fake.prepareQuery("empty", 0);
  std::string text;
  EXPECT_EQ(codeOf([&] { fake.query2bool(*q); }, &text), 4133);
  EXPECT_NE(text.find("Data is not found"), std::string::npos) << text;
}

// Only column 0 is read, so the rows may differ in width, and the integer 7 arrives as the text
// "7".
TEST_F(ConvenienceTest, FirstColumnAsTexts) {
  fake.answer("q", rowsReply({variantVector({KivVariant("a"), KivVariant(1)}), variantVector({KivVariant(7)})}));
  URefPointer<VekSqlQuery> q = fake.prepareQuery("q", 0);
  // The query is run here before it is read, whereas query2bool above is handed one that has only
  // been prepared.
  q->execute(false);
  KivStringVector v = fake.query2kivStringVector(*q);
  ASSERT_EQ(v.size(), 2);
  EXPECT_STREQ(v[0].c_str(), "a");
  EXPECT_STREQ(v[1].c_str(), "7");
}

// Two kinds of failure leave different traces. Three names for two values are refused before a
// statement is built, so the log is empty and id keeps its -1. A statement that fails when run
// sets id to 0.
TEST_F(ConvenienceTest, InsertWritesLiteralsAndGivesTheNewId) {
  fake.insertId = 41;
  int64_t id = -1;
  EXPECT_FALSE(
      fake.insertIntoTable("t", stringVector({"a", "b", "c"}), variantVector({KivVariant(1), KivVariant("x")}), &id));
  EXPECT_EQ(id, -1);
  EXPECT_EQ(fake.logText(), "");
  EXPECT_TRUE(
      fake.insertIntoTable("t", stringVector({"a", "b"}), variantVector({KivVariant(1), KivVariant("x")}), &id));
  EXPECT_EQ(id, 41);
  fake.fail("insert into `t` (`a`) values (2)");
  EXPECT_FALSE(fake.insertIntoTable("t", stringVector({"a"}), variantVector({KivVariant(2)}), &id));
  EXPECT_EQ(id, 0);
  // The overload with a key adds the key column and its value behind the others.
  EXPECT_TRUE(fake.insertIntoTable("t", "id", 9, stringVector({"a"}), variantVector({KivVariant(3)})));
  EXPECT_EQ(fake.logText(), "insert into `t` (`a`,`b`) values (1,x)|insert into `t` (`a`) values (2)|"
                            "insert into `t` (`a`,`id`) values (3,9)");
}

// Row 2 fails, so row 3 is not sent. The log shows no rollback: the insert of row 1 is not undone
// by this call.
TEST_F(ConvenienceTest, InsertOfATableStopsAtTheFirstFailure) {
  KivTable rows;
  GVector<KivVariantType> types(1, KV_Int);
  rows.setColumns(stringVector({"a"}), types);
  for (int i = 1; i <= 3; ++i) rows.appendRow(variantVector({KivVariant(i)}), NumVector<int>());
  fake.fail("insert into `t` (`a`) values (2)");
  EXPECT_FALSE(fake.insertIntoTable("t", rows));
  EXPECT_EQ(fake.logText(), "insert into `t` (`a`) values (1)|insert into `t` (`a`) values (2)");
  // A table without rows has nothing that could fail and answers true.
  KivTable empty;
  EXPECT_TRUE(fake.insertIntoTable("t", empty));
}

// A column name can no longer rewrite the statement: names are escaped and
// values bound, the key too.
TEST_F(ConvenienceTest, UpdateEscapesNamesAndBindsValues) {
  fake.rowsAffected = 1;
  int affected = -5;
  // Two names for one value are refused before any statement is built, and the caller's count
  // stays at -5.
  EXPECT_FALSE(
      fake.updateInTable("t", "molid", 3, stringVector({"a", "b"}), variantVector({KivVariant(1)}), &affected));
  EXPECT_EQ(affected, -5);
  EXPECT_EQ(fake.logText(), "");
  ASSERT_TRUE(fake.updateInTable("t", "molid", int64_t(5000000000LL), stringVector({"X=99,molid", "b"}),
                                 variantVector({KivVariant("it's"), KivVariant(2)}), &affected));
  EXPECT_EQ(affected, 1);
  // The whole of "X=99,molid" sits inside one pair of backticks and is thus a single column name.
  // The key takes the number after the last value: two values, so ?3.
  const std::string text = "update `t` set `X=99,molid`=?1,`b`=?2 where `molid`=?3";
  EXPECT_EQ(fake.logText(), text);
  const auto& bound = fake.schemaBindings[text];
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_STREQ(bound[0].second.toString().c_str(), "it's");
  EXPECT_EQ(bound[1].second.toInt(), 2);
  // Recorded positions count from 0 and the parameters in the text from 1, so ?3 is position 2.
  EXPECT_EQ(bound[2].first, 2);
  EXPECT_EQ(bound[2].second.toInt(), 5000000000LL);
  // The failure is tied to the text. The next call binds other values but uses the same names,
  // builds the same text and so runs into it; the count is again left untouched.
  fake.fail(text);
  affected = -5;
  EXPECT_FALSE(fake.updateInTable("t", "molid", 1, stringVector({"X=99,molid", "b"}),
                                  variantVector({KivVariant(1), KivVariant(2)}), &affected));
  EXPECT_EQ(affected, -5);
}

// Two deleted rows answer false just like none, although the statement has run, so false does not
// mean that the table is unchanged.
TEST_F(ConvenienceTest, DeleteAnswersWhetherExactlyOneRowWent) {
  struct Case {
    int affected;
    bool answer;
  } cases[] = {{0, false}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    FakeSession s;
    s.rowsAffected = c.affected;
    EXPECT_EQ(s.deleteFromTable("t", "id", 4), c.answer) << c.affected;
    EXPECT_EQ(s.logText(), "delete from `t` where `id`=4");
  }
  // Emptying a whole table is not held to the one-row rule.
  EXPECT_TRUE(fake.deleteFromTableAll("t"));
  EXPECT_EQ(fake.logText(), "delete from `t`");
}

// The id is bound as the parameter of each query, and the queries run in the order of the vector
// until one of them answers a row.
TEST_F(ConvenienceTest, PreparedQueriesRunForAnIdInOrder) {
  fake.answer("bad", rowsReply({variantVector({KivVariant(1)})}));
  GVector<URefPointer<VekSqlQuery>> queries(0);
  queries.append(fake.prepareQuery("delete from a where id=?1", 0));
  queries.append(fake.prepareQuery("delete from b where id=?1", 0));
  EXPECT_TRUE(fake.executePraparedQueriesForId(queries, 12));
  auto* a = static_cast<sqlfake::FakeQuery*>(queries[0].get());
  ASSERT_EQ(a->bound.size(), 1u);
  EXPECT_EQ(a->bound[0].second.toInt(), 12);
  // Inserting at the front moves the other two up, so the delete from b is now at position 2.
  queries.insertAt(0, fake.prepareQuery("bad", 0));
  static_cast<sqlfake::FakeQuery*>(queries[0].get())->execute(false);
  auto* b = static_cast<sqlfake::FakeQuery*>(queries[2].get());
  // The binding of 12 from the first run is removed, so an empty list afterwards proves that 13
  // never reached this query.
  b->bound.clear();
  EXPECT_FALSE(fake.executePraparedQueriesForId(queries, 13));  // a row answered: the rest not run
  EXPECT_TRUE(b->bound.empty());
  // An empty vector of queries counts as success.
  EXPECT_TRUE(fake.executePraparedQueriesForId(GVector<URefPointer<VekSqlQuery>>(0), 1));
}

// No transaction has been started on the session, and the call raises 4182.
TEST_F(ConvenienceTest, RealToIntegerNeedsATransaction) {
  SqlColumn c("c", SqlColumn::String(), true, 10, false, true, KivString());
  EXPECT_EQ(codeOf([&] { fake.real2integer("", "t", c); }), 4182);
}

}  // namespace vksql_convenience_test
