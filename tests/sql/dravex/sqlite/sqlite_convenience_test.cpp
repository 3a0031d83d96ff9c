// Tests of the convenience queries and row changes on an SQLite copy of a
// real database: tables and single values equal to what Python's sqlite3
// reads, bound inserts and updates, 64-bit keys, deletes by key.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_convenience_test {

using testvalues::stringVector;
using testvalues::variantVector;
using sqlitecopy::peerInteger;
using sqlitecopy::pythonCell;
using sqlitecopy::pythonRows;

// Each test works on its own open copy, reached through the inherited session and file. Counts in
// the tests assume the molecules table holds 20 rows with no guid of 900 or above, so a change of
// the sample database must be followed here.
class SqliteConvenienceTest : public sqlitecopy::OpenCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    // A fatal failure inside the base SetUp only returns from that function, so without this check
    // openCopy would go on with a copy that was not made.
    if (HasFatalFailure()) return;
    openCopy(false, true);
  }
};

TEST_F(SqliteConvenienceTest, QueryTableEqualsThePeerCellByCell) {
  const char* sql = "select guid, compound_id, smiles from molecules order by guid";
  KivTable t = session->queryTable(sql, 0);
  // The same text goes to both readers, and its order by guid fixes the row order; without that,
  // row r of the table and peer[r] could be different molecules.
  std::vector<std::string> peer = pythonRows(file, sql, true);
  // These three size checks are fatal because the loop below indexes peer[r] and cells 0 to 2
  // without further tests.
  ASSERT_EQ(peer.size(), 20u) << "python3 with sqlite3 is needed";
  ASSERT_EQ(t.rowCount(), 20);
  ASSERT_EQ(t.columnCount(), 3);
  EXPECT_STREQ(t.names[1].c_str(), "compound_id");
  EXPECT_EQ(t.columnType(0), KV_Int);
  EXPECT_EQ(t.columnType(1), KV_String);
  EXPECT_EQ(t.columnType(2), KV_String);
  for (int r = 0; r < t.rowCount(); ++r) {
    // The row is put together in the peer's form, cells joined by a bar, so one string comparison
    // covers a whole row and the message names the row that differs.
    std::string mine = pythonCell(t.cell(r, 0)) + "|" + pythonCell(t.cell(r, 1)) + "|" + pythonCell(t.cell(r, 2));
    EXPECT_EQ(mine, peer[r]) << r;
  }
  // The loop only shows that both readers agree; the fixed first and last names also pin down the
  // data and its order.
  EXPECT_STREQ(t.cell(0, 1).toString().c_str(), "Adinazolam");
  EXPECT_STREQ(t.cell(19, 1).toString().c_str(), "Ro05-2904");
}

// Int values beyond 32 bits come back whole; a column of small ones stays
// an Int column.
TEST_F(SqliteConvenienceTest, TableKeeps64BitIntegers) {
  // The big value stands in the first row, then in the second, then after a null, so a column kind
  // settled by the first row alone would lose it. Cut to 32 bits, 5000000000 would read 705032704
  // and 4294967296 would read 0. The 0 expected in the last case is how toInt reads the null.
  struct Case {
    const char* sql;
    std::vector<long long> big;
  } cases[] = {
      {"select 5000000000 as big, 1 as small union all select -7, 2", {5000000000LL, -7}},
      {"select 3 as big, 1 as small union all select -5000000000, 2", {3, -5000000000LL}},
      {"select null as big, 1 as small union all select 4294967296, 2", {0, 4294967296LL}},
  };
  for (const Case& c : cases) {
    KivTable t = session->queryTable(c.sql, 0);
    ASSERT_EQ(t.rowCount(), 2) << c.sql;
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(t.cell(r, 0).toInt(), c.big[r]) << c.sql << " row " << r;
      // The small column holds 1 in row 0 and 2 in row 1, hence r + 1 in every case.
      EXPECT_EQ(t.cell(r, 1).toInt(), r + 1) << c.sql;
    }
    EXPECT_EQ(t.columnType(1), KV_Int) << c.sql;
  }
}

TEST_F(SqliteConvenienceTest, SingleValuesEqualThePeer) {
  const char* count = "select count(*) from molecules where smiles like '%Cl%'";
  // Pattern matching follows SQLite's own rules on both sides, as the peer runs the identical
  // statement.
  EXPECT_EQ(session->simpleIntQuery(count), peerInteger(file, count));
  EXPECT_EQ(session->maxPkey("molecules", "guid"), peerInteger(file, "select max(guid) from molecules"));
  // The start value -1 is a marker: the three failing calls below must return false and leave it
  // alone, which the check after them confirms.
  int64_t v = -1;
  EXPECT_FALSE(session->simpleIntQuery("select guid from molecules", &v));  // many rows
  // The limit leaves a single row, so the second column is the only reason for the refusal.
  EXPECT_FALSE(session->simpleIntQuery("select guid, guid from molecules limit 1", &v));
  EXPECT_FALSE(session->simpleIntQuery("select guid from no_such_table", &v));  // quiet
  EXPECT_EQ(v, -1);
  // With no table to read, the caller's fallback 77 comes back instead of an error value.
  EXPECT_EQ(session->simpleIntQueryIfExists("select x from no_such_table", 77), 77);
  // Unlike the integer query with a result pointer, the string query accepts many rows and answers
  // with the first, so the order by decides the result.
  EXPECT_STREQ(session->simpleStringQuery("select compound_id from molecules order by guid", "-").c_str(),
               "Adinazolam");
  // The column number counts from 0, so 1 picks compound_id out of the two columns selected.
  KivStringVector ids = session->simpleVectorQuery("select guid, compound_id from molecules order by guid", 1);
  ASSERT_EQ(ids.size(), 20);
  EXPECT_STREQ(ids[19].c_str(), "Ro05-2904");
  NumVector<int> guids = session->simpleIarrayQuery("select guid from molecules order by guid");
  ASSERT_EQ(guids.size(), 20);
  // Ascending order puts the smallest guid at index 0, which the peer finds independently with
  // min.
  EXPECT_EQ(guids[0], peerInteger(file, "select min(guid) from molecules"));
}

TEST_F(SqliteConvenienceTest, StatementWithoutRowsRunsOnlyWithFlagTwo) {
  const char* del = "delete from molecules where smiles like '%Cl%'";
  // Counting through the peer reads the file over another connection, so it shows what was
  // committed and not just what the session believes.
  const long long before = peerInteger(file, "select count(*) from molecules");
  KivTable t = session->queryTable(del, 0);
  // Both counts are 0 or more in a table, so a sum of 0 means neither columns nor rows.
  EXPECT_EQ(t.columnCount() + t.rowCount(), 0);
  // With flag 1 the call still answers true although the delete is not run; success here does not
  // mean that rows changed. The count below covers this call and the queryTable before it.
  EXPECT_TRUE(session->executeStatement(del, 1, nullptr, nullptr));
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), before);
  int affected = 0;
  EXPECT_TRUE(session->executeStatement(del, 2, nullptr, &affected));
  // Sixteen of the 20 molecules match the pattern, so 4 remain after the one delete that really
  // runs.
  EXPECT_EQ(affected, 16);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), before - 16);
}

TEST_F(SqliteConvenienceTest, InsertBindsValuesAndKeeps64BitIds) {
  int64_t id = -1;
  // Both texts contain a quote, which would end an SQL literal early if the values were pasted
  // into the statement; the key needs more than 32 bits.
  ASSERT_TRUE(session->insertIntoTable("molecules", stringVector({"guid", "compound_id", "smiles"}),
                                       variantVector({KivVariant(int64_t(5000000000LL)), KivVariant("it's"),
                                               KivVariant("C(Cl)'")}),
                                       &id));
  EXPECT_EQ(id, 5000000000LL);
  EXPECT_EQ(session->maxPkey("molecules", "guid"), 5000000000LL);
  // A doubled quote inside an SQL literal stands for one quote, so this looks for the text it's
  // exactly as it was given.
  EXPECT_EQ(session->simpleIntQuery("select guid from molecules where compound_id = 'it''s'"), 5000000000LL);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where smiles = 'C(Cl)'''"), 1);
  // Mismatched names and values: nothing runs.
  EXPECT_FALSE(session->insertIntoTable("molecules", stringVector({"guid", "compound_id", "smiles"}),
                                        variantVector({KivVariant(7), KivVariant("x")}), &id));
  // The refused call, three names against two values, resets id to 0, so the id of the earlier
  // insert cannot be mistaken for a new one.
  EXPECT_EQ(id, 0);
  // A duplicate key fails with the report and no id.
  std::string e = errorsReported([&] {
    // This overload takes the key column and its value apart from the other columns; the key is
    // the one inserted at the start of the test.
    EXPECT_FALSE(session->insertIntoTable("molecules", "guid", 5000000000LL, stringVector({"compound_id"}),
                                          variantVector({KivVariant("dup")})));
  });
  EXPECT_NE(e.find("[1629]"), std::string::npos) << e;
  // The 20 original rows and the first insert make 21; neither of the two failed calls added a
  // row.
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 21);
}

TEST_F(SqliteConvenienceTest, InsertOfATableKeepsTheRowsBeforeAFailure) {
  // Names and kinds are set before rows are appended, and each row gives its values in that column
  // order.
  KivTable rows;
  GVector<KivVariantType> types(0);
  types.append(KV_Int);
  types.append(KV_String);
  rows.setColumns(stringVector({"guid", "compound_id"}), types);
  rows.appendRow(variantVector({KivVariant(900), KivVariant("n900")}), NumVector<int>());
  rows.appendRow(variantVector({KivVariant(901), KivVariant("Adinazolam")}), NumVector<int>());  // unique clash
  rows.appendRow(variantVector({KivVariant(902), KivVariant("n902")}), NumVector<int>());
  errorsReported([&] { EXPECT_FALSE(session->insertIntoTable("molecules", rows)); });
  // A count of 1 tells the three possible behaviours apart: undoing everything would give 0,
  // skipping the bad row would give 2, and stopping at it keeps only 900.
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where guid >= 900"), 1);
}

// The insert kept for the next row follows the table through a drop and a
// new definition, and a failed row does not stop the next one.
TEST_F(SqliteConvenienceTest, KeptInsertFollowsTheTable) {
  ASSERT_TRUE(session->execQuery("create table k (a integer primary key, b text)"));
  ASSERT_TRUE(session->insertIntoTable("k", stringVector({"a", "b"}), variantVector({KivVariant(1), KivVariant("x")}),
                                       nullptr));
  ASSERT_TRUE(session->execQuery("drop table k"));
  // The new table swaps the two columns and adds a third with a default, so an insert still tied
  // to the old layout would store wrong values or leave c without its 7.
  ASSERT_TRUE(session->execQuery("create table k (b text, a integer primary key, c default 7)"));
  int64_t id = -1;
  ASSERT_TRUE(
      session->insertIntoTable("k", stringVector({"a", "b"}), variantVector({KivVariant(2), KivVariant("y")}), &id));
  EXPECT_EQ(id, 2);
  // Key 2 is already taken, so this run of the kept insert fails in the middle of the sequence; id
  // falls back to 0.
  errorsReported([&] {
    EXPECT_FALSE(
        session->insertIntoTable("k", stringVector({"a", "b"}), variantVector({KivVariant(2), KivVariant("z")}), &id));
  });
  EXPECT_EQ(id, 0);
  // The same table and columns again, right after the failure: the statement has to be usable for
  // new values.
  ASSERT_TRUE(
      session->insertIntoTable("k", stringVector({"a", "b"}), variantVector({KivVariant(3), KivVariant("w")}), &id));
  // Two rows with c = 7 show that the inserts used the new definition; z is missing because its
  // row was refused.
  EXPECT_EQ(peerInteger(file, "select count(*) from k where c = 7 and b in ('y', 'w')"), 2);
  ASSERT_TRUE(session->execQuery("drop table k"));
}

// A row insert's statement is one of the session's kept statements: the
// next row of the same table and columns runs it again (inserts into two
// tables keep one each), a row committed on its own leaves a kept select
// current, and the reads-only rule lets it go.
TEST_F(SqliteConvenienceTest, RowInsertsShareTheKeptStatements) {
  ASSERT_TRUE(session->execQuery("create table k (a integer primary key, b text)"));
  // These texts must equal what the session generates character for character, quoting and
  // parameter numbers included, because the lookup below compares whole texts. A change in how
  // inserts are written has to be repeated here.
  const KivString intoMolecules("insert into `molecules` (`guid`,`compound_id`) values (?1,?2)");
  const KivString intoK("insert into `k` (`b`) values (?1)");
  const KivString count("select count(*) from molecules");
  // The kept statement of the text, null when none is kept.
  auto kept = [&](const KivString& text) -> sqlite3_stmt* {
    for (int i = 0; i < session->keptStatements.size(); ++i)
      if (session->keptStatements[i].text.equals(text)) return session->keptStatements[i].statement;
    return nullptr;
  };
  // SQLite counts the runs of each prepared statement; the final 0 reads the counter without
  // resetting it. A null statement gives -1, which no real count can equal.
  auto runs = [](sqlite3_stmt* st) { return st ? sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0) : -1; };
  // The name is built from the guid, such as kept900, so that rows do not clash on compound_id and
  // can be counted by their prefix at the end.
  auto addMolecule = [&](int guid) {
    return session->insertIntoTable("molecules", stringVector({"guid", "compound_id"}),
                                    variantVector({KivVariant(guid), KivVariant("kept" + itoa(guid))}), nullptr);
  };
  // Running the count first puts it among the kept statements before any insert happens, so its
  // pointer can be compared later.
  EXPECT_EQ(session->simpleIntQuery(count), 20);
  sqlite3_stmt* select = kept(count);
  ASSERT_TRUE(select);
  ASSERT_TRUE(addMolecule(900));
  sqlite3_stmt* insert = kept(intoMolecules);
  ASSERT_TRUE(insert);
  // An insert into another table comes between the two molecule inserts to show that it does not
  // push the first statement out.
  ASSERT_TRUE(session->insertIntoTable("k", stringVector({"b"}), variantVector({KivVariant("x")}), nullptr));
  ASSERT_TRUE(addMolecule(901));
  EXPECT_EQ(kept(intoMolecules), insert);
  // Equal pointers alone could come from a reused address; a run count of 2, for guids 900 and
  // 901, proves that one statement did both, as a new one would count 1.
  EXPECT_EQ(runs(insert), 2);
  EXPECT_TRUE(kept(intoK));
  // The rows committed one by one: the select kept before them runs again.
  EXPECT_EQ(session->simpleIntQuery(count), 22);
  EXPECT_EQ(kept(count), select);
  // Another connection's new column, seen here by a read: the kept insert
  // runs on, compiled anew by SQLite at its step.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "alter table k add column c default 7", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Only the row x is there yet; the read also makes this connection meet the changed schema
  // before the next insert.
  EXPECT_EQ(session->simpleIntQuery("select count(*) from k"), 1);
  sqlite3_stmt* intoKBefore = kept(intoK);
  ASSERT_TRUE(session->insertIntoTable("k", stringVector({"b"}), variantVector({KivVariant("y")}), nullptr));
  // SQLite recompiles a statement inside its existing handle when the schema has changed, so the
  // pointer stays the same.
  EXPECT_EQ(kept(intoK), intoKBefore);
  // The older row x reads the default of the added column and the new row y receives it, which
  // makes 2.
  EXPECT_EQ(peerInteger(file, "select count(*) from k where c = 7"), 2);
  ASSERT_TRUE(session->allowReadsOnly(true));
  EXPECT_FALSE(kept(intoMolecules));
  std::string e = errorsReported([&] { EXPECT_FALSE(addMolecule(902)); });
  // SQLite gives this message when its authorizer refuses a statement while compiling it, and a
  // refused insert is not kept either.
  EXPECT_NE(e.find("not authorized"), std::string::npos) << e;
  EXPECT_FALSE(kept(intoMolecules));
  ASSERT_TRUE(session->allowReadsOnly(false));
  ASSERT_TRUE(addMolecule(903));
  // Guids 900 and 901 came before the rule and 903 after it was lifted; 902 was refused.
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where compound_id like 'kept%'"), 2 + 1);
}

// An SD item name with a dot ("MODEL.SOURCE" of cdk2.sdf) is one column
// name wherever a row is written or read, never a table and a column.
TEST_F(SqliteConvenienceTest, DottedColumnNamesStayOneName) {
  ASSERT_TRUE(session->execQuery("create table d (molid integer primary key, \"MODEL.SOURCE\" text)"));
  int64_t id = 0;
  // Without a molid, SQLite numbers the first row of the empty table 1. Read as table and column,
  // the dotted name would find no table MODEL and the insert would fail.
  ASSERT_TRUE(
      session->insertIntoTable("d", stringVector({"MODEL.SOURCE"}), variantVector({KivVariant("CORINA 3.44")}), &id));
  EXPECT_EQ(id, 1);
  ASSERT_TRUE(session->insertIntoTable("d", stringVector({"molid", "MODEL.SOURCE"}),
                                       variantVector({KivVariant(7), KivVariant("x")}), nullptr));
  int affected = -1;
  ASSERT_TRUE(session->updateInTable("d", "molid", 7, stringVector({"MODEL.SOURCE"}), variantVector({KivVariant("y")}),
                                     &affected));
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(peerInteger(file, "select count(*) from d where \"MODEL.SOURCE\" in ('CORINA 3.44', 'y')"), 2);
  // Text written by hand has to quote the dotted name itself, which escapedColumnName does here;
  // the result's column name comes back without the quoting.
  KivTable t =
      session->queryTable("select " + session->escapedColumnName("MODEL.SOURCE") + " from d order by molid", 0);
  ASSERT_EQ(t.columnCount(), 1);
  EXPECT_STREQ(t.names[0].c_str(), "MODEL.SOURCE");
  ASSERT_EQ(t.rowCount(), 2);
  // Ordered by molid, element 0 is row 1 with its CORINA text and element 1 is row 7, the one
  // updated.
  EXPECT_STREQ(t.columns[0].values.elementAt(1).toString().c_str(), "y");
}

// A column named like an assignment only names a column: the key and the
// other rows stay as they were.
TEST_F(SqliteConvenienceTest, UpdateCannotBeRewrittenByAColumnName) {
  // Pasted unquoted after set, this name would read as two assignments, X=99 and then molid, and
  // the key itself would be overwritten.
  ASSERT_TRUE(session->execQuery("create table t (molid integer primary key, \"X=99,molid\" text, v real)"));
  ASSERT_TRUE(session->execQuery("insert into t values (1, 'a', 1.5), (2, 'b', 2.5)"));
  int affected = -1;
  // The empty variant is stored as SQL null, so the 1.5 in v has to disappear while the quoted
  // text goes in whole.
  ASSERT_TRUE(session->updateInTable("t", "molid", 1, stringVector({"X=99,molid", "v"}),
                                     variantVector({KivVariant("it's"), KivVariant()}), &affected));
  EXPECT_EQ(affected, 1);
  EXPECT_EQ(peerInteger(file, "select count(*) from t where molid = 99"), 0);
  EXPECT_EQ(peerInteger(file, "select count(*) from t where molid = 1 and \"X=99,molid\" = 'it''s' and v is null"),
            1);
  // The second row is the control: a lost or widened key condition would have changed its b.
  EXPECT_EQ(peerInteger(file, "select count(*) from t where molid = 2 and \"X=99,molid\" = 'b'"), 1);
  // A key that is not there changes nothing and still succeeds.
  ASSERT_TRUE(session->updateInTable("t", "molid", 5000000000LL, stringVector({"v"}), variantVector({KivVariant(1.0)}),
                                     &affected));
  EXPECT_EQ(affected, 0);
  std::string e = errorsReported([&] {
    EXPECT_FALSE(
        session->updateInTable("t", "molid", 1, stringVector({"nope"}), variantVector({KivVariant(1)}), &affected));
  });
  // An unknown column is reported under the same number as the duplicate key of the insert test.
  EXPECT_NE(e.find("[1629]"), std::string::npos) << e;
}

TEST_F(SqliteConvenienceTest, DeleteByKeyAnswersWhetherOneRowWent) {
  // The key column is neither primary nor unique here, so that one key value can stand in two
  // rows.
  ASSERT_TRUE(session->execQuery("create table d (k integer, v text)"));
  ASSERT_TRUE(session->execQuery("insert into d values (1, 'a'), (2, 'b'), (2, 'c')"));
  EXPECT_TRUE(session->deleteFromTable("d", "k", 1));
  // False does not mean that nothing was deleted: both rows with key 2 are gone, as the count of 0
  // shows. It only says that the number of rows was not exactly one.
  EXPECT_FALSE(session->deleteFromTable("d", "k", 2));  // two rows went
  EXPECT_EQ(peerInteger(file, "select count(*) from d"), 0);
  EXPECT_FALSE(session->deleteFromTable("d", "k", 3));
  ASSERT_TRUE(session->execQuery("insert into d values (4, 'x')"));
  EXPECT_TRUE(session->deleteFromTableAll("d"));
  EXPECT_EQ(peerInteger(file, "select count(*) from d"), 0);
}

TEST_F(SqliteConvenienceTest, RealColumnOfIntegersNarrows) {
  ASSERT_TRUE(session->execQuery("create table r (a real, b real)"));
  ASSERT_TRUE(session->execQuery("insert into r values (3.0, 1.5), (-120.0, 2.0)"));
  Transaction scope(session.get(), false);
  // Column a holds only whole numbers, 3.0 and -120.0, and is narrowed to scale 0 and precision 9.
  // In b the single 1.5 is enough to keep the column real.
  struct Case {
    const char* column;
    int32_t scale;
    uint32_t precision;
  } cases[] = {{"a", 0, 9}, {"b", SqlColumn::undefScale, 15}};
  for (const Case& c : cases) {
    // Each column description starts with precision 15 and no scale, the same values expected for
    // b, so b passes only if real2integer leaves it untouched. The result is written into col
    // itself.
    SqlColumn col(c.column, SqlColumn::Number(), true, 15, SqlColumn::undefScale, KivString());
    session->real2integer("main", "r", col);
    EXPECT_EQ(col.scale, c.scale) << c.column;
    EXPECT_EQ(col.precision, c.precision) << c.column;
  }
}

}  // namespace sqlite_convenience_test
