// Tests of the query base on the recording fake back-end: the row step and
// its limits, one-row reads, 64-bit ids, the result columns, copying rows
// into generic and shell tables, and the row buffer byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivdate.h"
#include "base/values/kivvariant.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksqlquery.h"
#include "tables/shell/vektable.h"
#include "tests/base/values/testbytes.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_query_test {

using sqlfake::codeOf;
using testbytes::hexOf;
using testbytes::HexLower;
using sqlfake::FakeSession;
using testvalues::variantVector;
typedef VekQuery::ResultType ResultType;

class QueryTest : public testshell::ShellOutputTest {
protected:
  // A prepared query on the session whose text yields the rows.
  URefPointer<VekSqlQuery> rows(const char* text, std::vector<KivVariantVector> values) {
    // A later call with the same text replaces the earlier rows, which the loops over cases rely
    // on. The reply is registered before the query is prepared.
    session.answer(text, sqlfake::rowsReply(std::move(values)));
    return session.prepareQuery(text, 4);
  }
  // The integer in each row equals its position counted from 1, so tests can derive the expected
  // value from the row index.
  std::vector<KivVariantVector> threeRows() {
    return {variantVector({KivVariant(1), KivVariant("a")}), variantVector({KivVariant(2), KivVariant("b")}),
            variantVector({KivVariant(3), KivVariant("c")})};
  }
  // The session is a member of the fixture, so it outlives the queries that the tests hold as
  // locals.
  FakeSession session;
};

TEST_F(QueryTest, StepCountsRowsAndRefusesToRunPastTheEnd) {
  URefPointer<VekSqlQuery> q = rows("select n from t", threeRows());
  q->execute(false);
  int seen = 0;
  while (q->step()) {
    // After a successful step the values are loaded into the query's row by a separate call, and
    // getRow_() reads them from there.
    q->setRow(4);
    EXPECT_EQ(q->getRow_()[0].rawInt(), ++seen);
  }
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(q->rowCount, 3u);
  // The step that finds no further row returns false and moves the status to Completed; it does
  // not add to the row count, which stays 3.
  EXPECT_EQ(q->status, VekQuery::Completed);
  std::string text;
  // A false step is the end of the result. One more call is an error, so a loop must not step
  // again after it has seen false.
  EXPECT_EQ(codeOf([&] { q->step(); }, &text), 5004);
  EXPECT_EQ(text, "status >= COMPLETED");
  // unExecute makes it runnable again.
  q->unExecute();
  EXPECT_EQ(q->status, VekQuery::Prepared);
  // Running again starts from the first row and counts from zero, so the count after one step is 1
  // and not 4.
  q->execute(false);
  EXPECT_TRUE(q->step());
  EXPECT_EQ(q->rowCount, 1u);
}

TEST_F(QueryTest, OneRowReads) {
  struct Case {
    int rows;
    bool checkSingle;
    bool answer;
    int code;  // error of setOneRow
    int status;
  } cases[] = {
      {0, false, false, 0, VekQuery::Completed},
      {0, true, false, 0, VekQuery::Completed},
      {1, true, true, 0, VekQuery::Completed},
      {1, false, true, 0, VekQuery::Executing},
      {2, false, true, 0, VekQuery::Executing},
      {2, true, false, 4167, VekQuery::Executing},
  };
  for (const Case& c : cases) {
    std::vector<KivVariantVector> values;
    for (int i = 0; i < c.rows; ++i) values.push_back(variantVector({KivVariant(10 + i)}));
    URefPointer<VekSqlQuery> q = rows("select n from t", values);
    // The value stays false when setOneRow throws, because the assignment is never reached. That
    // is why the case with code 4167 expects false.
    bool answer = false;
    std::string text;
    EXPECT_EQ(codeOf([&] { answer = q->setOneRow(c.checkSingle); }, &text), c.code) << c.rows << c.checkSingle;
    if (c.code) {
      EXPECT_EQ(text, "TOO_MANY_ROWS");
    }
    EXPECT_EQ(answer, c.answer) << c.rows << c.checkSingle;
    EXPECT_EQ(q->status, c.status) << c.rows << c.checkSingle;
    if (c.answer) {
      // The first row must still be in place after the search for a second one; its value is 10,
      // while a second row would hold 11.
      EXPECT_EQ(q->row[0].rawInt(), 10);
    }
  }
  // A one-row query fails at the second row, not at the first.
  URefPointer<VekSqlQuery> q = rows("select n from t", threeRows());
  // The flag puts the same limit on plain stepping: the first step succeeds and the next raises
  // 4167 when it meets another row.
  q->oneRow = true;
  q->execute(false);
  EXPECT_TRUE(q->step());
  EXPECT_EQ(codeOf([&] { q->step(); }), 4167);

  q = rows("select n from t", {});
  std::string text;
  // The argument is the name of the thing sought, and the error text is made by adding " is not
  // found" to it.
  EXPECT_EQ(codeOf([&] { q->getOneRow("molecule 7"); }, &text), 4133);
  EXPECT_EQ(text, "molecule 7 is not found");
  q = rows("select n from t", threeRows());
  // Further rows are no error for getOneRow as called here: three are available and the first is
  // returned.
  EXPECT_EQ(q->getOneRow("molecule 7")[1].stringRef(), KivString("a"));
}

// Ids keep all 64 bits: row ids beyond 2^31 are common.
TEST_F(QueryTest, GetIdReadsTheFirstValueOfTheNextRow) {
  // Cut to 32 bits, this number would become 5, and the 4294967296 used below would become 0, so a
  // narrowed id cannot pass.
  const int64_t big = (static_cast<int64_t>(1) << 40) + 5;
  struct Case {
    std::vector<KivVariantVector> rows;
    int64_t id;
  } cases[] = {
      {{variantVector({KivVariant(big), KivVariant("x")})}, big},
      {{variantVector({KivVariant(-3)})}, -3},
      {{variantVector({KivVariant(static_cast<int64_t>(4294967296LL))})}, 4294967296LL},
      {{}, 0},
  };
  for (const Case& c : cases) {
    URefPointer<VekSqlQuery> q = rows("select max(id) from t", c.rows);
    // An empty result gives 0, so a caller cannot tell it from a stored id of 0 by the value
    // alone.
    EXPECT_EQ(q->getId(), c.id);
    // getId marks the query as a one-row query, a setting that remains on the object afterwards.
    EXPECT_TRUE(q->oneRow);
  }
}

TEST_F(QueryTest, ColumnsAndTheEmptyTableOfThem) {
  URefPointer<VekSqlQuery> q = rows("select n, s from t", {});
  // The fake leaves the result types empty after preparing, so the count is 0 until the test
  // appends them by hand.
  EXPECT_EQ(q->columns(nullptr, nullptr), 0);
  q->resultTypes.append(ResultType("n", KV_Int, false, 0));
  q->resultTypes.append(ResultType("s", KV_String, false, 12));
  q->resultTypes.append(ResultType("d", KV_Date, false, 0));
  EXPECT_EQ(q->columns(nullptr, nullptr), 3);
  KivStringVector names;
  // Both output lists start with wrong contents, one name too many and seven types, to show that
  // they are replaced and cut to size and not appended to.
  names.append("old");
  GVector<KivVariantType> types(7, KV_Chemical);
  EXPECT_EQ(q->columns(&names, nullptr), 3);
  EXPECT_EQ(types.size(), 7);
  EXPECT_EQ(q->columns(&names, &types), 3);
  ASSERT_EQ(names.size(), 3);
  ASSERT_EQ(types.size(), 3);
  EXPECT_EQ(names[0], KivString("n"));
  EXPECT_EQ(names[2], KivString("d"));
  EXPECT_EQ(types[0], KV_Int);
  EXPECT_EQ(types[1], KV_String);
  EXPECT_EQ(types[2], KV_Date);

  // The table gets its columns from resultTypes, so those must be filled in before this call. It
  // has no rows yet.
  KivTable t = q->createTable();
  EXPECT_EQ(t.columnCount(), 3);
  EXPECT_EQ(t.rowCount(), 0);
  EXPECT_EQ(t.columnType(1), KV_String);
}

TEST_F(QueryTest, FillTableStopsAtTheRowLimit) {
  struct Case {
    unsigned maxRows;
    bool answer;
    // A limit of 0 means no limit. The result is true when the rows ran out, so a limit of 3 on
    // three rows is still true, while 2 leaves a row behind and gives false.
    int rows;
  } cases[] = {{0, true, 3}, {2, false, 2}, {3, true, 3}, {1, false, 1}};
  for (const Case& c : cases) {
    URefPointer<VekSqlQuery> q = rows("select n, s from t", threeRows());
    // These types describe the columns that createTable() makes below and have to match the two
    // values in each row.
    q->resultTypes.append(ResultType("n", KV_Int, false, 0));
    q->resultTypes.append(ResultType("s", KV_String, false, 1));
    q->execute(false);
    KivTable t = q->createTable();
    EXPECT_EQ(q->fillTable(t, c.maxRows), c.answer) << c.maxRows;
    ASSERT_EQ(t.rowCount(), c.rows) << c.maxRows;
    // The last row present holds its own number, which shows that the first rows were kept and in
    // their order.
    EXPECT_EQ(t.cell(c.rows - 1, 0).rawInt(), c.rows);
    EXPECT_EQ(t.cell(0, 1).stringRef(), KivString("a"));
  }
}

class ShellTableTest : public QueryTest {
protected:
  // An empty shell table T with an integer column a and a string column b.
  VekTable table() {
    // The column types matter to the tests: a text that is no number can be stored in b but not in
    // a. No rows are added here.
    VekTable t;
    t.makeInShell(KivString("T"), 0, false);
    EXPECT_FALSE(t.isNull());
    t.addIarrayColumn("a", -1);
    t.addSarrayColumn("b", -1);
    return t;
  }
};

TEST_F(ShellTableTest, FillTableAppendsRowsToAShellTable) {
  struct Case {
    unsigned maxRows;
    bool answer;
    int rows;
  } cases[] = {{0, true, 3}, {2, false, 2}};
  for (const Case& c : cases) {
    URefPointer<VekSqlQuery> q = rows("select a, b from t", threeRows());
    // No result types are set for this query: the shell table already has its columns, and values
    // go to them by position.
    q->execute(false);
    VekTable t = table();
    EXPECT_EQ(q->fillTable(t, c.maxRows), c.answer);
    S_VATB* r = t.record();
    ASSERT_EQ(r->nRow, c.rows);
    for (int i = 0; i < c.rows; ++i) {
      // A cell is read through two parallel arrays of the record, the column's type and its data,
      // which must be taken at the same index.
      EXPECT_EQ(VekTable::elementAsVariant(r->tbty[0], r->tb[0], i).rawInt(), i + 1);
      EXPECT_EQ(VekTable::elementAsVariant(r->tbty[1], r->tb[1], i).toString(), KivString(std::string(1, 'a' + i).c_str()));
    }
    // Each case makes a table under the same name T, so the old one is removed from the shell
    // before the next round.
    VekTable::killInShell(t);
  }
}

TEST_F(ShellTableTest, FillTableNamesTheColumnAndRowThatCannotTakeAValue) {
  // The second row puts "many" into the integer column, so the first row is stored and the failure
  // comes at row 2.
  URefPointer<VekSqlQuery> q = rows("select a, b from t", {variantVector({KivVariant(1), KivVariant("x")}),
                                                          variantVector({KivVariant("many"), KivVariant("y")})});
  q->execute(false);
  VekTable t = table();
  std::string text;
  EXPECT_EQ(codeOf([&] { q->fillTable(t, 0); }, &text), 5091);
  // The row in the message is counted from 1, while the cell index used below is counted from 0.
  EXPECT_EQ(text, "Cannot populate column \"a\" for row 2 of VEK table \"T\"");
  // The rows before stay.
  EXPECT_EQ(VekTable::elementAsVariant(t.record()->tbty[0], t.record()->tb[0], 0).rawInt(), 1);

  q = rows("select a, b from t", threeRows());
  q->execute(false);
  // A table object with no shell table behind it cannot take a row. The failure has its own code,
  // 5090, and the table name in the text is empty.
  VekTable none;
  EXPECT_EQ(codeOf([&] { q->fillTable(none, 0); }, &text), 5090);
  EXPECT_EQ(text, "Cannot append a row to VEK table \"\"");
}

// Rows are made ahead a block at a time: whatever ends the filling, the
// table has exactly the rows filled, each column as long as the table.
TEST_F(ShellTableTest, FillTableLeavesNoRowsMadeAhead) {
  // The filled count is the table's full length at the end, including rows present before: 2
  // existing rows and 100 new ones make 102.
  struct Case {
    int before;  // rows in the table already
    int rows;    // rows of the result
    unsigned maxRows;
    int bad;  // the row whose integer does not convert (1-based), 0: none
    int filled;
  } cases[] = {
      {0, 300, 0, 0, 300}, {0, 65, 0, 0, 65},    {0, 300, 200, 0, 200}, {0, 300, 64, 0, 64},
      {2, 100, 0, 0, 102}, {0, 300, 0, 150, 150}, {0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<KivVariantVector> values;
    // The second column repeats the row number as text, so both columns can be checked against the
    // same index.
    for (int i = 1; i <= c.rows; ++i)
      values.push_back(variantVector({i == c.bad ? KivVariant("many") : KivVariant(i), KivVariant(itoa(i))}));
    URefPointer<VekSqlQuery> q = rows("select a, b from t", values);
    q->execute(false);
    VekTable t = table();
    // The earlier rows must be there before filling starts, since the new ones have to be placed
    // after them.
    ASSERT_TRUE(t.insertRows(0, c.before, false));
    int code = 0;
    // With a bad row fillTable throws, so the inner expectation is not evaluated and the code is
    // what counts. In the other cases the limits lie below the row count, so true is expected just
    // where there is no limit.
    code = codeOf([&] { EXPECT_EQ(q->fillTable(t, c.maxRows), c.maxRows == 0) << c.rows << " " << c.maxRows; });
    EXPECT_EQ(code, c.bad ? 5091 : 0) << c.rows;
    S_VATB* r = t.record();
    ASSERT_EQ(r->nRow, c.filled) << c.rows << " " << c.maxRows;
    // The table's row count and the length of each column are stored separately, so spare rows
    // could be left in one and not in the other. Both are checked.
    for (int k = 0; k < r->nCol; ++k) EXPECT_EQ(static_cast<const S_VAAY*>(r->tb[k])->size, c.filled) << k;
    // The row that failed still counts as part of the table: with row 150 bad the table has 150
    // rows, but only the 149 before it hold complete values to compare.
    const int good = c.bad ? c.filled - 1 : c.filled;
    // New rows begin after the existing ones, so with 2 rows before, index 2 holds the value 1.
    for (int i = c.before; i < good; ++i) {
      ASSERT_EQ(VekTable::elementAsVariant(r->tbty[0], r->tb[0], i).rawInt(), i - c.before + 1) << i;
      ASSERT_EQ(VekTable::elementAsVariant(r->tbty[1], r->tb[1], i).toString(), itoa(i - c.before + 1)) << i;
    }
    VekTable::killInShell(t);
  }
}

// ---- the row buffer

TEST(ResultTypeTest, MadeAndGrownResultTypes) {
  EXPECT_EQ(ResultType("s", KV_String, false, 9).size, 9u);
  // A size is kept for strings alone of these two types: the 9 given for the integer is dropped
  // and reads as 0.
  EXPECT_EQ(ResultType("n", KV_Int, false, 9).size, 0u);
  GVector<ResultType> grown;
  grown.resize(2);
  EXPECT_TRUE(grown[1].name.isNull());
  // Elements made by growing the vector carry type 31, which is no valid column type, so one that
  // was never filled in is refused by getSize.
  EXPECT_EQ(grown[1].type, 31);
  EXPECT_FALSE(grown[1].lob);
  EXPECT_EQ(grown[1].size, 0u);
}

TEST_F(QueryTest, RowBufferByteForByte) {
  URefPointer<VekSqlQuery> q = rows("select s, n from t", {});
  q->resultTypes.append(ResultType("s", KV_String, false, 5));
  q->resultTypes.append(ResultType("n", KV_Int, false, 0));
  // A column takes one flag byte and its slot. The string slot is 8 bytes of length plus the
  // declared 5, the integer slot 8, so the row is 1 + 13 + 1 + 8 = 23 bytes.
  ASSERT_EQ(q->getResultTypesSize(), 23u);
  char buffer[24];
  // The buffer is one byte longer than the row. Its last byte must still be 55 afterwards, which
  // shows that writing stops at the row's end, and the fill shows that unused text bytes are
  // really zeroed.
  std::memset(buffer, 0x55, sizeof buffer);
  q->writeResultTypes(buffer, variantVector({KivVariant("ab"), KivVariant(7)}));
  // Flag 01, length 2 with its lowest byte first, "ab" padded with three zeros, then flag 01 and
  // the integer 7.
  EXPECT_EQ(hexOf(buffer, 24, HexLower),
            "01 02 00 00 00 00 00 00 00 61 62 00 00 00 01 07 00 00 00 00 00 00 00 55");
  KivVariantVector back = q->readResultTypes(buffer);
  ASSERT_EQ(back.size(), 2);
  EXPECT_EQ(back[0].stringRef(), KivString("ab"));
  EXPECT_EQ(back[1].rawInt(), 7);
  // Null values: flag 0 and a zero slot.
  std::memset(buffer, 0x55, sizeof buffer);
  q->writeResultTypes(buffer, variantVector({KivVariant(), KivVariant()}));
  EXPECT_EQ(hexOf(buffer, 24, HexLower),
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55");
  back = q->readResultTypes(buffer);
  EXPECT_TRUE(back[0].isNull());
  EXPECT_TRUE(back[1].isNull());
}

TEST(ResultTypeTest, ValuesComeBackFromTheirSlots) {
  KivDate date;
  date.year = 2024;
  date.month = 2;
  date.day = 4;
  date.hour = 6;
  date.minute = 7;
  date.second = 8;
  // The last field is given a value on purpose, so that the test can see it dropped on the way
  // through the slot.
  date.spare = 9;
  KivDate plain = date;
  plain.spare = 0;
  struct Case {
    ResultType type;
    KivVariant value;
    KivVariant back;
    uint64_t slot;
  } cases[] = {
      {ResultType("r", KV_Real, false, 0), KivVariant(-2.5), KivVariant(-2.5), 8},
      {ResultType("n", KV_Int, false, 0), KivVariant(-(static_cast<int64_t>(1) << 40)),
       KivVariant(-(static_cast<int64_t>(1) << 40)), 8},
      {ResultType("s", KV_String, false, 3), KivVariant("abc"), KivVariant("abc"), 11},
      {ResultType("s", KV_String, false, 3), KivVariant(""), KivVariant(""), 11},
      // The eighth date byte is not carried.
      {ResultType("d", KV_Date, false, 0), KivVariant(date), KivVariant(plain), 8},
      {ResultType("z", KV_Null, false, 0), KivVariant(), KivVariant(), 0},
  };
  for (const Case& c : cases) {
    // The start value 99 matches none of the expected sizes, so a getSize that returned true
    // without setting the size would be noticed.
    uint64_t slot = 99;
    EXPECT_TRUE(c.type.getSize(slot));
    EXPECT_EQ(slot, c.slot) << c.type.name.c_str();
    // The size from getSize leaves out the flag byte, so one byte is added. A null column has size
    // 0 and uses the flag alone.
    std::vector<char> buffer(slot + 1, 0x55);
    c.type.write(c.value, buffer.data());
    KivVariant back = c.type.read(buffer.data());
    // The types are compared before the texts, which keeps an empty string apart from a null: it
    // is written as present with length 0.
    EXPECT_EQ(back.type(), c.back.type()) << c.type.name.c_str();
    EXPECT_EQ(back.toString(), c.back.toString()) << c.type.name.c_str();
    if (c.back.type() == KV_Date) {
      EXPECT_EQ(back.dateValue().spare, 0);
    }
  }
}

TEST(ResultTypeTest, RowBufferErrors) {
  KivVariant below(2.0);
  below.setQualifier(DB_BELOW);
  // The first byte of a slot is the flag, and reading accepts 0 for null and 1 for present. A 2 is
  // refused before any value is read.
  const char flag2[16] = {2};
  const char flag1[16] = {1};
  struct Case {
    const char* what;
    ResultType type;
    int op;  // 0 write value, 1 read slot, 2 getSize
    KivVariant value;
    const char* slot;
    int code;
    const char* text;
  } cases[] = {
      {"qualified real", ResultType("r", KV_Real, false, 0), 0, below, nullptr, 4160,
       "ResultType: KivVariant::extra"},
      {"write lob", ResultType("l", KV_String, true, 0), 0, KivVariant("x"), nullptr, 4161, "ResultType: LOB"},
      {"int into real", ResultType("r", KV_Real, false, 0), 0, KivVariant(1), nullptr, 4163,
       "ResultType: t=3, KivVariantType=2"},
      {"string into int", ResultType("n", KV_Int, false, 0), 0, KivVariant("1"), nullptr, 4163,
       "ResultType: t=2, KivVariantType=1"},
      {"unknown write", ResultType("c", KV_Collection, false, 0), 0, KivVariant(), nullptr, 4159,
       "ResultType: unknown type 4"},
      {"unknown size", ResultType("x", KV_TypeCount, false, 0), 2, KivVariant(), nullptr, 4159,
       "ResultType: unknown type 31"},
      {"flag 2", ResultType("n", KV_Int, false, 0), 1, KivVariant(), flag2, 4166, "ResultType: isNull=2"},
      {"read lob", ResultType("l", KV_String, true, 0), 1, KivVariant(), flag1, 4164, "ResultType: LOB"},
      {"present null", ResultType("z", KV_Null, false, 0), 1, KivVariant(), flag1, 4165,
       "ResultType: unknown type 0"},
  };
  for (const Case& c : cases) {
    // This zeroed buffer is the target of the write cases; the read cases take their bytes from
    // the case itself.
    char slot[32] = {0};
    std::string text;
    int code = codeOf(
        [&] {
          uint64_t size = 0;
          if (c.op == 0) c.type.write(c.value, slot);
          if (c.op == 1) c.type.read(c.slot);
          if (c.op == 2) c.type.getSize(size);
        },
        &text);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
  // A LOB column has no buffer size at all.
  uint64_t size = 7;
  // For a LOB the declared 40 is ignored: getSize returns false and sets the size to 0, replacing
  // the 7 put there before.
  EXPECT_FALSE(ResultType("l", KV_String, true, 40).getSize(size));
  EXPECT_EQ(size, 0u);
}

// A text longer than its slot is refused, not written past the slot.
TEST(ResultTypeTest, AStringLongerThanItsSlotIsRefused) {
  ResultType type("s", KV_String, false, 5);
  char buffer[20];
  std::memset(buffer, 0x55, sizeof buffer);
  std::string text;
  try {
    // Six characters do not fit a slot declared for five. Reaching the next line would mean that
    // the write went through.
    type.write(KivVariant("abcdef"), buffer);
    ADD_FAILURE() << "written";
  } catch (const VekSqlError& e) {
    text = e.message().c_str();
  }
  EXPECT_EQ(text, "ResultType: string length 6 > size 5");
  // The length and text bytes and the space behind them must be untouched, so the check on the
  // string's length has to come before those are written. The flag at index 0 is not part of this
  // check.
  for (int i = 1; i < 20; ++i) EXPECT_EQ(static_cast<unsigned char>(buffer[i]), 0x55) << i;
  // A text of exactly the declared size is accepted and comes back whole; no room is needed for a
  // closing zero.
  type.write(KivVariant("abcde"), buffer);
  EXPECT_EQ(type.read(buffer).stringRef(), KivString("abcde"));
}

TEST_F(QueryTest, LobColumnsHaveNoRowBuffer) {
  URefPointer<VekSqlQuery> q = rows("select n, l from t", {});
  q->resultTypes.append(ResultType("n", KV_Int, false, 0));
  q->resultTypes.append(ResultType("l", KV_String, true, 0));
  // One LOB column makes the size of the whole row 0, even though the integer column beside it has
  // a size of its own.
  EXPECT_EQ(q->getResultTypesSize(), 0u);
  char buffer[64] = {0};
  EXPECT_EQ(codeOf([&] { q->writeResultTypes(buffer, variantVector({KivVariant(1), KivVariant("x")})); }), 4161);
}

TEST_F(QueryTest, InsertSelectStepOfTheBase) {
  URefPointer<VekSqlQuery> q = rows("select n from t", {});
  q->status = VekQuery::Prepared;
  // The qualified name calls the base version directly, past any override. It does its work in one
  // go: the first call completes the query and returns true, the next returns false.
  EXPECT_TRUE(q->VekQuery::insertSelectQuery_step());
  EXPECT_EQ(q->status, VekQuery::Completed);
  EXPECT_FALSE(q->VekQuery::insertSelectQuery_step());
  int offset = 9;
  // The base refuses to create an insert-select query and raises 4781.
  EXPECT_EQ(codeOf([&] { q->VekQuery::insertSelectQuery_create(&session, "insert into u", offset); }), 4781);
}

}  // namespace vksql_query_test
