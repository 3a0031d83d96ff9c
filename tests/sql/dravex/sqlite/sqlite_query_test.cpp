// Tests of the SQLite statement query on a copy of a real database:
// preparing, executing and stepping, bound values and the cells read
// back, and the failures of each step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tables/shell/vektable.h"
#include "tests/sql/client/sqlfake.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_query_test {

using sqlfake::codeOf;
using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

class SqliteQueryTest : public sqlitecopy::OpenCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    openCopy(false, true);
  }
  VekSqlQuery_Sqlite* query(const char* sql, unsigned flags = 4) {
    held = session->prepareQuery(KivString(sql), flags);
    return static_cast<VekSqlQuery_Sqlite*>(held.get());
  }
  URefPointer<VekSqlQuery> held;
};

// A select can be stepped without execute; cells keep their types.
TEST_F(SqliteQueryTest, SelectStepsWithoutExecute) {
  VekSqlQuery_Sqlite* q = query("select guid, compound_id, smiles from molecules order by guid");
  EXPECT_EQ(q->status, VekSqlQuery::Executing);
  int rows = 0;
  while (q->fetchRow() == 1) {
    q->setRow(4);
    ASSERT_EQ(q->row.size(), 3);
    EXPECT_EQ(q->row[0].type(), KV_Int);
    EXPECT_EQ(q->row[1].type(), KV_String);
    if (rows == 0) {
      EXPECT_EQ(std::string(q->row[1].stringRef().c_str()), "Adinazolam");
    }
    ++rows;
  }
  EXPECT_EQ(rows, 20);
  EXPECT_TRUE(q->finalize());
  EXPECT_TRUE(q->finalize());
  q->setRow(4);
  EXPECT_EQ(q->row.size(), 0);
}

TEST_F(SqliteQueryTest, ExecuteChanges) {
  VekSqlQuery_Sqlite* q = query("insert into molecules(guid, compound_id) values (500, 'n500')");
  EXPECT_EQ(q->status, VekSqlQuery::Prepared);
  q->execute(false);
  EXPECT_EQ(q->status, VekSqlQuery::Executing);
  EXPECT_EQ(q->rowCount, 0u);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where guid = 500"), 1);
  EXPECT_EQ(session->nofRowsAffected(), 1);
  EXPECT_EQ(session->lastInsertId(), 500);
  // Stepping the executed change does not run it again.
  EXPECT_FALSE(q->step());
  q->execute(false);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where guid = 500"), 1);
  // A change that yields rows is stepped like a select.
  q = query("insert into molecules(guid, compound_id) values (501, 'n501') returning guid");
  EXPECT_EQ(q->statementKind, SqlStatement::RowYielding);
  ASSERT_TRUE(q->step());
  q->setRow(4);
  EXPECT_EQ(q->row[0].rawInt(), 501);
  EXPECT_FALSE(q->step());
  // A change that fails ends execute after the step's report.
  q = query("insert into molecules(guid, compound_id) values (500, 'again')");
  int code = 0;
  std::string e = errorsReported([&] {
    code = codeOf([&] { q->execute(false); });
  });
  EXPECT_EQ(code, 4237);
  EXPECT_NE(e.find("UNIQUE constraint failed: molecules.guid"), std::string::npos) << e;
  // A lost connection is refused; the statement is still finalized later.
  q = query("insert into molecules(guid, compound_id) values (502, 'n502')");
  session->disconnect();
  code = codeOf([&] { q->execute(false); });
  EXPECT_EQ(code, 4134);
  EXPECT_TRUE(q->finalize());
}

// Blanks or comments alone run as nothing; a text holding a zero byte (a
// marker left unbound) is refused rather than cut short.
TEST_F(SqliteQueryTest, EmptyAndCutTexts) {
  for (const char* text : {"", "  ", "/* nothing */", "-- nothing\n"}) {
    std::string e = errorsReported([&] {
      VekSqlQuery_Sqlite* q = query(text);
      q->execute(false);
      EXPECT_FALSE(q->step()) << text;
    });
    EXPECT_EQ(e, "") << text;
  }
  SqlStatement s(nullptr);
  s << "delete from molecules where guid = 1 or guid = ";
  s.addSelectItem(0, -1);
  int code = 0;
  std::string e = errorsReported([&] {
    code = codeOf([&] {
      held = session->createQuery(false);
      held->prepare(s, 0);
    });
  });
  EXPECT_EQ(code, 4234);
  EXPECT_NE(e.find("SQL text holds a zero byte"), std::string::npos) << e;
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 20);
}

TEST_F(SqliteQueryTest, PrepareFailure) {
  int code = 0;
  std::string e = errorsReported([&] {
    code = codeOf([&] { query("selec 1"); });
  });
  EXPECT_EQ(code, 4234);
  EXPECT_NE(e.find("[1629] SQL server 'SQLite:bzr_Compounds' said: near \"selec\": syntax error"), std::string::npos)
      << e;
  // Flag 1: no report.
  code = 0;
  e = errorsReported([&] {
    code = codeOf([&] { query("selec 1", 1); });
  });
  EXPECT_EQ(code, 4234);
  EXPECT_EQ(e, "");
}

// How each value type is bound, as SQLite sees it.
TEST_F(SqliteQueryTest, BoundValueTypes) {
  KivStringVector list;
  list.append("a");
  list.append("b");
  struct Case {
    KivVariant value;
    const char* type;
  } cases[] = {
      {KivVariant(2.5), "real"},
      {KivVariant(static_cast<int64_t>(1) << 40), "integer"},
      {KivVariant("x"), "text"},
      {KivVariant(KivString()), "text"},
      {KivVariant(), "null"},
      {KivVariant(list), "blob"},
  };
  for (const Case& c : cases) {
    VekSqlQuery_Sqlite* q = query("select typeof(?), length(?1)");
    ASSERT_TRUE(q->bindField(0, c.value)) << c.type;
    ASSERT_EQ(q->fetchRow(), 1);
    q->setRow(4);
    EXPECT_EQ(std::string(q->row[0].stringRef().c_str()), c.type);
  }
  // The null string is the empty text, not NULL.
  ASSERT_TRUE(session->execQuery("create table t(a text not null)"));
  VekSqlQuery_Sqlite* q = query("insert into t values (?)");
  ASSERT_TRUE(q->bindField(0, KivVariant(KivString())));
  q->execute(false);
  EXPECT_EQ(peerInteger(file, "select count(*) from t where a = ''"), 1);
}

TEST_F(SqliteQueryTest, BindPositions) {
  VekSqlQuery_Sqlite* q = query("select ?999");
  std::string e = errorsReported([&] {
    EXPECT_FALSE(q->bindField(999, KivVariant(7)));
    EXPECT_FALSE(q->bindField(-1, KivVariant(7)));
  });
  EXPECT_EQ(e, "");
  ASSERT_TRUE(q->bindField(998, KivVariant(7)));
  ASSERT_EQ(q->fetchRow(), 1);
  q->setRow(4);
  EXPECT_EQ(q->row[0].rawInt(), 7);
  // Rebinding after a reset.
  q->resetBindings();
  ASSERT_TRUE(q->bindField(998, KivVariant(8)));
  ASSERT_EQ(q->fetchRow(), 1);
  q->setRow(4);
  EXPECT_EQ(q->row[0].rawInt(), 8);
}

// Stored value blobs come back typed with flag 4 and as raw bytes without;
// text keeps embedded NUL bytes.
TEST_F(SqliteQueryTest, CellsReadBack) {
  KivStringVector list;
  list.append("a");
  list.append("b");
  VekSqlQuery_Sqlite* q = query("select ?, cast(x'610062' as text), x'00ff'");
  ASSERT_TRUE(q->bindField(0, KivVariant(list)));
  ASSERT_EQ(q->fetchRow(), 1);
  q->setRow(4);
  ASSERT_EQ(q->row.size(), 3);
  EXPECT_EQ(q->row[0].type(), KV_SVector);
  EXPECT_EQ(q->row[0].sVectorRef().size(), 2);
  EXPECT_EQ(q->row[1].stringRef().length(), 3);
  EXPECT_EQ(q->row[2].type(), KV_String);
  EXPECT_EQ(q->row[2].stringRef().length(), 2);
  q->setRow(0);
  EXPECT_EQ(q->row[0].type(), KV_String);
  EXPECT_EQ(static_cast<unsigned char>(q->row[0].stringRef()[0]), 0xDC);
}

// Each row is read into the query's row in place, texts shorter and longer
// than the ones before; copies of earlier rows keep their values.
TEST_F(SqliteQueryTest, RowsReadInPlaceLeaveCopiesAlone) {
  const char sql[] =
      "select 'a long text of the first row' as s, 1 as v union all select 'b', 2.5 union all "
      "select null, 'c' union all select x'0102', 'a text longer than any text before it' union all "
      "select 'd', null";
  const std::vector<std::string> expected = {"a long text of the first row|1", "b|2.5", "null|c",
                                             "\x01\x02|a text longer than any text before it", "d|null"};
  auto text = [](const KivVariantVector& row) {
    std::string out;
    for (int i = 0; i < row.size(); ++i) {
      std::string cell = row[i].isNull() ? "null" : std::string(row[i].toString().c_str(), row[i].toString().length());
      out += (i ? "|" : "") + cell;
    }
    return out;
  };
  for (bool holding : {false, true}) {
    VekSqlQuery_Sqlite* q = query(sql);
    std::vector<KivVariantVector> held;
    std::vector<KivString> firstCells;
    size_t n = 0;
    while (q->fetchRow() == 1) {
      q->setRow(0);
      ASSERT_LT(n, expected.size());
      EXPECT_EQ(text(q->row), expected[n]) << n;
      if (holding) {
        held.push_back(q->row);
        firstCells.push_back(q->row[0].type() == KV_String ? q->row[0].stringRef() : KivString());
      }
      ++n;
    }
    EXPECT_EQ(n, expected.size());
    for (size_t i = 0; i < held.size(); ++i) {
      EXPECT_EQ(text(held[i]), expected[i]) << i;
      if (!firstCells[i].isNull()) {
        EXPECT_EQ(firstCells[i], held[i][0].stringRef()) << i;
      }
    }
  }
}

// A writer elsewhere: the step reports busy at once and drops the
// statement; an interrupted step fails.
TEST_F(SqliteQueryTest, BusyAndInterrupt) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  VekSqlQuery_Sqlite* q = query("insert into molecules(guid, compound_id) values (600, 'n600')");
  std::string e = errorsReported([&] { EXPECT_EQ(q->fetchRow(), 0); });
  EXPECT_NE(e.find("sqlite step error: busy\n"), std::string::npos) << e;
  EXPECT_EQ(e.find("[1629]"), std::string::npos) << e;
  EXPECT_EQ(q->stmt, nullptr);
  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  q = query("with recursive n(i) as (select 1 union all select i + 1 from n) select i from n");
  ASSERT_EQ(q->fetchRow(), 1);
  // A stopped statement does not look complete: it fails.
  q->tryInterrupt();
  e = errorsReported([&] { EXPECT_EQ(q->fetchRow(), 0); });
  EXPECT_NE(e.find("[1629]"), std::string::npos) << e;
  EXPECT_NE(e.find("interrupted"), std::string::npos) << e;
  EXPECT_TRUE(q->finalize());

  // A text of two statements runs neither.
  e = errorsReported([&] {
    EXPECT_THROW(query("delete from molecules where guid = 1; delete from molecules"), VekSqlQuery::Error);
  });
  EXPECT_NE(e.find("more than one statement"), std::string::npos) << e;
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 20);
  // Blanks, semicolons and comments after the statement are no statement.
  q = query("select 1; -- note\n ; /* more */ ");
  EXPECT_EQ(q->fetchRow(), 1);
  EXPECT_TRUE(q->finalize());
}

// Whether a statement yields rows is its column count: a leading "with",
// a line break after "select" or a comment do not hide them.
TEST_F(SqliteQueryTest, RowsAreToldByTheColumnCount) {
  struct Case {
    const char* sql;
    int rows;  // -1: not a row statement
  } cases[] = {
      {"with x as (select 1 as v union all select 2) select * from x", 2},
      {"SELECT\nguid from molecules", 20},
      {"/* leading */ select guid from molecules where guid < 4", 3},
      {"-- note\nselect 1", 1},
      {"\tselect guid\tfrom molecules where guid = 1", 1},
      {"pragma user_version", 1},
      {"pragma user_version = 3", -1},
      {"update molecules set smiles = smiles where guid = 1", -1},
  };
  for (const Case& c : cases) {
    VekSqlQuery_Sqlite* q = query(c.sql);
    if (c.rows < 0) {
      EXPECT_NE(q->statementKind, SqlStatement::RowYielding) << c.sql;
      EXPECT_EQ(q->status, VekQuery::Prepared) << c.sql;
      q->execute(false);
      continue;
    }
    EXPECT_EQ(q->statementKind, SqlStatement::RowYielding) << c.sql;
    EXPECT_EQ(q->status, VekQuery::Executing) << c.sql;
    int rows = 0;
    while (q->step()) ++rows;
    EXPECT_EQ(rows, c.rows) << c.sql;
  }
  EXPECT_EQ(peerInteger(file, "pragma user_version"), 3);
}

TEST_F(SqliteQueryTest, ExecuteDescribesTheResultColumns) {
  VekSqlQuery_Sqlite* q = query("select guid, compound_id, smiles, molpkl, null as n from molecules order by guid");
  q->execute(false);
  const char* names[] = {"guid", "compound_id", "smiles", "molpkl", "n"};
  ASSERT_EQ(q->resultTypes.size(), 5);
  // Before the first row SQLite knows no storage classes.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(q->resultTypes[i].name, KivString(names[i]));
    EXPECT_EQ(q->resultTypes[i].type, KV_Null) << i;
    EXPECT_FALSE(q->resultTypes[i].lob);
    EXPECT_EQ(q->resultTypes[i].size, 0u);
  }
  // A second execute keeps them.
  q->resultTypes.r(0).name = "kept";
  q->execute(false);
  EXPECT_EQ(q->resultTypes[0].name, KivString("kept"));
  EXPECT_EQ(q->rowCount, 0u);
  ASSERT_TRUE(q->step());
  KivStringVector columnNames;
  GVector<KivVariantType> types;
  ASSERT_EQ(q->columns(&columnNames, &types), 5);
  EXPECT_EQ(columnNames[1], KivString("compound_id"));
  const KivVariantType expected[] = {KV_Int, KV_String, KV_String, KV_Null, KV_Null};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(types[i], expected[i]) << i;
  EXPECT_EQ(q->columns(nullptr, nullptr), 5);
  q->finalize();
  EXPECT_EQ(q->columns(&columnNames, &types), 0);
  EXPECT_EQ(columnNames.size(), 0);

  // A row statement whose compiled form has no columns cannot be described.
  q = query("create table z (a)");
  q->statementKind = SqlStatement::RowYielding;
  std::string text;
  EXPECT_EQ(codeOf([&] { q->execute(false); }, &text), 4235);
  EXPECT_EQ(text.find("SqLite: No columns"), 0u) << text;
}

TEST_F(SqliteQueryTest, FillTablesLikeAPeerReadsThem) {
  const char sql[] = "select guid, compound_id, smiles from molecules order by guid";
  const std::vector<std::string> peer = pythonRows(file, sql, false);
  ASSERT_EQ(peer.size(), 20u) << "python3 with its sqlite3 module is needed";

  VekSqlQuery_Sqlite* q = query(sql);
  q->execute(false);
  KivTable t;
  KivStringVector names;
  names.append("guid");
  names.append("compound_id");
  names.append("smiles");
  GVector<KivVariantType> types;
  types.append(KV_Int);
  types.append(KV_String);
  types.append(KV_String);
  t.setColumns(names, types);
  EXPECT_TRUE(q->fillTable(t, 0));
  ASSERT_EQ(t.rowCount(), 20);
  for (int i = 0; i < 20; ++i) {
    std::string line = std::string(t.cell(i, 0).toString().c_str()) + "|" + t.cell(i, 1).toString().c_str() + "|" +
                       t.cell(i, 2).toString().c_str();
    EXPECT_EQ(line, peer[i]) << i;
  }
  EXPECT_EQ(t.cell(0, 1).toString(), KivString("Adinazolam"));
  EXPECT_EQ(t.cell(19, 1).toString(), KivString("Ro05-2904"));

  q = query(sql);
  q->execute(false);
  VekTable shell;
  shell.makeInShell(KivString("T"), 0, false);
  ASSERT_FALSE(shell.isNull());
  shell.addIarrayColumn("guid", -1);
  shell.addSarrayColumn("compound_id", -1);
  shell.addSarrayColumn("smiles", -1);
  EXPECT_FALSE(q->fillTable(shell, 12));
  S_VATB* r = shell.record();
  ASSERT_EQ(r->nRow, 12);
  for (int i = 0; i < 12; ++i) {
    std::string line;
    for (int c = 0; c < 3; ++c)
      line += std::string(c ? "|" : "") + VekTable::elementAsVariant(r->tbty[c], r->tb[c], i).toString().c_str();
    EXPECT_EQ(line, peer[i]) << i;
  }
}

TEST_F(SqliteQueryTest, SingleRowsAndIds) {
  VekSqlQuery_Sqlite* q = query("select count(*) n from molecules where smiles like '%Cl%'");
  EXPECT_EQ(q->getOneRow("count")[0].rawInt(), peerInteger(file, "select count(*) from molecules where smiles like '%Cl%'"));
  // Ids beyond 32 bits come back whole.
  q = query("select max(guid) + 4294967296 from molecules");
  EXPECT_EQ(q->getId(), 4294967316LL);
  q = query("select guid from molecules where guid = 99");
  std::string text;
  EXPECT_EQ(codeOf([&] { q->getOneRow("molecule 99"); }, &text), 4133);
  EXPECT_EQ(text, "molecule 99 is not found");
  q = query("select guid from molecules where guid < 3");
  EXPECT_EQ(codeOf([&] { q->setOneRow(true); }), 4167);
  q = query("select guid from molecules where guid = 3");
  EXPECT_TRUE(q->setOneRow(true));
  EXPECT_EQ(q->status, VekQuery::Completed);
  EXPECT_EQ(q->row[0].rawInt(), 3);
}

// SQLite binds values with bindField: the storage binds, the column
// descriptions and the indicator operations have nothing to do.
TEST_F(SqliteQueryTest, StorageBindingIsNotUsed) {
  VekSqlQuery_Sqlite* q = query("select guid from molecules where guid = 1");
  EXPECT_EQ(codeOf([&] { q->param2sqlColumn(0); }), 4788);
  EXPECT_EQ(codeOf([&] { q->result2sqlColumn(0); }), 4786);
  EXPECT_FALSE(q->tryInterrupt());
  q->createPtrInds(0);
  q->bindPtrInd(0, SqlColumn("i", SqlColumn::Number(), true, 9, 0, KivString()));
  q->setPtrInd(0, KivVariant(5));
  EXPECT_EQ(q->ptrInds.size(), 0);
  int32_t* value = nullptr;
  void* indicator = nullptr;
  q->bind(0, value, indicator);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(indicator, nullptr);
  q->setLob_(0, "x", 1);
  ASSERT_TRUE(q->step());
  EXPECT_TRUE(q->resetBindings());
  // After a failed step there is nothing to reset.
  q = query("insert into molecules(guid, compound_id) values (1, 'again')");
  errorsReported([&] { EXPECT_EQ(q->fetchRow(), 0); });
  EXPECT_FALSE(q->resetBindings());
}

// The most rows the shell table being filled had while the rows were read:
// peek() in a select looks at it once a row.
S_VATB* peeked = nullptr;
int mostPeeked = 0;
void peek(sqlite3_context* context, int, sqlite3_value**) {
  if (peeked && peeked->nRow > mostPeeked) mostPeeked = peeked->nRow;
  sqlite3_result_null(context);
}

// fillTable on a shell table of integer, text and real columns that may
// hold rows already: the rows come after them, and the rows made ahead
// are few (counted from the rows this fill reads) and go at the end, also
// when a row does not convert, the row limit stops the fill or no row can
// be made.
TEST_F(SqliteQueryTest, FillTableLeavesNoRowsMadeAhead) {
  ASSERT_EQ(sqlite3_create_function(session->handle, "peek", 0, SQLITE_UTF8, nullptr, peek, nullptr, nullptr),
            SQLITE_OK);
  struct Case {
    int before;  // rows in the table already
    int rows;    // rows of the result
    unsigned maxRows;
    int bad;          // the row whose integer does not convert (1-based), 0: none
    bool noRows;      // no row can be made (a column without cells)
    int filled;       // the rows after the fill
    int ahead;        // at most this many rows beyond those read
  } cases[] = {
      {0, 300, 0, 0, false, 300, 64},      {20000, 3, 0, 0, false, 20003, 64}, {20000, 1000, 0, 0, false, 21000, 125},
      {5, 300, 100, 0, false, 100, 64},    {7, 200, 0, 150, false, 157, 64},   {0, 0, 0, 0, false, 0, 0},
      {3, 10, 0, 0, true, 3, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.before) + "+" + std::to_string(c.rows);
    VekTable t;
    t.makeInShell(KivString("T"), 0, false);
    t.addIarrayColumn("a", -1);
    t.addSarrayColumn("b", -1);
    t.addRarrayColumn("c", -1);
    ASSERT_TRUE(t.insertRows(0, c.before, false));
    S_VATB* r = t.record();
    for (int i = 0; i < c.before; ++i) static_cast<S_VAIIAY*>(r->tb[0])->pt[i] = -i;
    // A column without cells, last: the columns before it grow first.
    S_VAAY* last = static_cast<S_VAAY*>(r->tb[2]);
    if (c.noRows) last->size = -1;
    char sql[300];
    std::snprintf(sql, sizeof sql,
                  "with recursive n(i) as (select 1 union all select i + 1 from n where i < %d) "
                  "select case when i = %d then 'many' else i end, 'r' || i, i * 0.5, peek() from n",
                  c.rows, c.bad);
    VekSqlQuery_Sqlite* q = query(c.rows ? sql : "select 1, 'x', 0.5, peek() where 0");
    q->execute(false);
    peeked = r;
    mostPeeked = 0;
    int code = 0;
    std::string e = errorsReported([&] {
      code = codeOf([&] { EXPECT_EQ(q->fillTable(t, c.maxRows), c.maxRows == 0) << what; });
    });
    peeked = nullptr;
    EXPECT_EQ(code, c.noRows ? 5090 : c.bad ? 5091 : 0) << what;
    if (c.noRows) last->size = r->nRow;
    ASSERT_EQ(r->nRow, c.filled) << what;
    for (int k = 0; k < r->nCol; ++k) EXPECT_EQ(static_cast<const S_VAAY*>(r->tb[k])->size, c.filled) << what << " " << k;
    const int read = c.filled - c.before;
    EXPECT_LE(mostPeeked, c.before + read + c.ahead) << what;
    for (int i = 0; i < c.before; ++i) ASSERT_EQ(static_cast<S_VAIIAY*>(r->tb[0])->pt[i], -i) << what;
    const int good = c.bad ? read - 1 : read;
    for (int i = 0; i < good; ++i) {
      const int at = c.before + i;
      ASSERT_EQ(VekTable::elementAsVariant(r->tbty[0], r->tb[0], at).rawInt(), i + 1) << what;
      ASSERT_EQ(VekTable::elementAsVariant(r->tbty[1], r->tb[1], at).toString(), "r" + itoa(i + 1)) << what;
      ASSERT_EQ(VekTable::elementAsVariant(r->tbty[2], r->tb[2], at).toReal(), (i + 1) * 0.5) << what;
    }
    held = URefPointer<VekSqlQuery>();
    VekTable::killInShell(t);
  }
}

// ---- kept statements

class KeptStatementTest : public SqliteQueryTest {
protected:
  // Runs the text as a query with ?1 bound to the integer text (none when
  // null) and lets the query go: "names:cell,cell;cell,cell", or "!" when a
  // step failed.
  std::string run(const char* sql, const char* bound) {
    URefPointer<VekSqlQuery> q = session->prepareQuery(sql, 4);
    // A kept statement has run before; a fresh one has not.
    sqlite3_stmt* st = static_cast<VekSqlQuery_Sqlite*>(q.get())->stmt;
    reused = st && sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0) > 0;
    if (bound && !q->bindField(0, KivVariant(static_cast<int64_t>(std::strtoll(bound, nullptr, 10))))) return "bind";
    q->execute(false);
    std::string out;
    for (int i = 0; i < q->resultTypes.size(); ++i) out += std::string(i ? "," : "") + q->resultTypes[i].name.c_str();
    out += ":";
    int got = 0;
    for (int n = 0; (got = q->fetchRow()) == 1; ++n) {
      q->setRow(4);
      for (int i = 0; i < q->row.size(); ++i)
        out += std::string(i ? "," : n ? ";" : "") + q->row[i].toString().c_str();
    }
    return got == 0 ? "!" : out;
  }
  bool reused = false;  // the last query's statement was a kept one
  bool kept(const char* sql) const {
    for (int i = 0; i < session->keptStatements.size(); ++i)
      if (session->keptStatements[i].text.equals(KivString(sql))) return true;
    return false;
  }
};

// A statement is kept for the next query of its text. Its rows are those of
// a fresh compilation after the schema changed (here or through another
// connection) and after it failed, and the value bound before does not
// stay.
TEST_F(KeptStatementTest, RowsAreThoseOfAFreshStatement) {
  const char sel[] = "select * from k where a >= ?1";
  const char absolute[] = "select abs(?1) as v";
  struct Step {
    const char* sql;    // a query, or a change run by execQuery (rows null)
    const char* bound;  // ?1 as an integer text; null: nothing bound
    const char* rows;   // "@": a change run by another connection
    bool reused;        // the query ran a kept statement
    bool kept;          // the text is kept after the query
  } steps[] = {
      {"create table k(a integer primary key, b text)", nullptr, nullptr, false, false},
      {"insert into k values (1, 'x'), (2, 'y')", nullptr, nullptr, false, false},
      {sel, "1", "a,b:1,x;2,y", false, true},
      {sel, "2", "a,b:2,y", true, true},
      {sel, nullptr, "a,b:", true, true},
      {"alter table k add column c integer default 7", nullptr, nullptr, false, false},
      {sel, "2", "a,b,c:2,y,7", false, true},
      {"alter table k add column d text default 'q'", nullptr, ":", false, false},  // run as a query
      {sel, "2", "a,b,c,d:2,y,7,q", false, true},
      {"drop table k", nullptr, nullptr, false, false},
      {"create table k(z real, a integer primary key)", nullptr, nullptr, false, false},
      {"insert into k values (1.5, 5)", nullptr, nullptr, false, false},
      {sel, "1", "z,a:1.5,5", false, true},
      {"alter table k add column e integer default 9", nullptr, "@", false, false},  // by another connection
      {"select count(*) as n from molecules", nullptr, "n:20", false, true},  // which tells this one
      {sel, "1", "z,a,e:1.5,5,9", false, true},
      {absolute, "5", "v:5", false, true},
      {absolute, "-9223372036854775808", "!", true, false},  // integer overflow
      {absolute, "-3", "v:3", false, true},
      {absolute, "4", "v:4", true, true},
  };
  for (const Step& st : steps) {
    if (!st.rows) {
      ASSERT_TRUE(session->execQuery(st.sql)) << st.sql;
      continue;
    }
    if (std::string(st.rows) == "@") {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(other, st.sql, nullptr, nullptr, nullptr), SQLITE_OK) << st.sql;
      sqlite3_close(other);
      continue;
    }
    std::string got;
    errorsReported([&] { got = run(st.sql, st.bound); });
    EXPECT_EQ(got, st.rows) << st.sql << " with " << (st.bound ? st.bound : "nothing");
    EXPECT_EQ(reused, st.reused) << st.sql << " with " << (st.bound ? st.bound : "nothing");
    EXPECT_EQ(kept(st.sql), st.kept) << st.sql << " with " << (st.bound ? st.bound : "nothing");
  }
}

// Another connection's change to the schema shows at the first step of a
// kept statement, with no read between to tell this connection of it: the
// table a query fills has the columns the rows have.
TEST_F(KeptStatementTest, AnotherConnectionsSchemaWithoutARead) {
  ASSERT_TRUE(session->execQuery("create table k(a integer primary key, b text)"));
  ASSERT_TRUE(session->execQuery("insert into k values (1, 'x')"));
  const char sel[] = "select * from k";
  struct Case {
    const char* other;  // run by another connection first; null: nothing
    const char* table;  // queryTable's "names:cell,cell;cell,cell"
  } cases[] = {
      {nullptr, "a,b:1,x"},
      {"alter table k add column c integer default 7", "a,b,c:1,x,7"},
      {"alter table k drop column b", "a,c:1,7"},
      {"alter table k rename column c to d", "a,d:1,7"},
      {"delete from k", "a,d:"},
      {"alter table k add column e text", "a,d,e:"},
      {"insert into k values (2, 3, 'y')", "a,d,e:2,3,y"},
  };
  auto text = [](const KivTable& t) {
    std::string out;
    for (int i = 0; i < t.names.size(); ++i) out += std::string(i ? "," : "") + t.names[i].c_str();
    out += ":";
    for (int r = 0; r < t.rowCount(); ++r)
      for (int c = 0; c < t.columnCount(); ++c)
        out += std::string(c ? "," : r ? ";" : "") + t.columns[c].values.elementAt(r).toString().c_str();
    return out;
  };
  for (const Case& c : cases) {
    if (c.other) {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(other, c.other, nullptr, nullptr, nullptr), SQLITE_OK) << c.other;
      sqlite3_close(other);
    }
    // Twice: the second runs the statement kept by the first.
    for (int run = 0; run < 2; ++run) EXPECT_EQ(text(session->queryTable(sel, 4)), c.table) << c.other << " run " << run;
    EXPECT_TRUE(kept(sel));
  }
  // A query stepped by hand describes the columns of its first row.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "alter table k add column f default 0", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  VekSqlQuery_Sqlite* q = query(sel);
  q->execute(false);
  ASSERT_EQ(q->fetchRow(), 1);
  q->setRow(4);
  EXPECT_EQ(q->row.size(), 4);
  ASSERT_EQ(q->resultTypes.size(), 4);
  EXPECT_EQ(std::string(q->resultTypes[3].name.c_str()), "f");
}

// This connection's own row changes and transaction words leave the kept
// statements current; a change to the schema lets them go.
TEST_F(KeptStatementTest, OwnChangesKeepTheStatements) {
  const char count[] = "select count(*) as n from molecules";
  const char add[] = "insert into molecules(guid, compound_id) values (?1, 'own' || ?1)";
  struct Step {
    const char* sql;    // a query, or a text run by execQuery (rows null)
    const char* bound;  // ?1 as an integer text; null: nothing bound
    const char* rows;   // "@": a change run by another connection
    bool reused;        // the query ran a kept statement
  } steps[] = {
      {count, nullptr, "n:20", false},
      {count, nullptr, "n:20", true},
      {add, "900", ":", false},
      {count, nullptr, "n:21", true},
      {add, "901", ":", true},
      {count, nullptr, "n:22", true},
      {"begin", nullptr, nullptr, false},
      {add, "902", ":", true},
      {"insert into molecules(guid, compound_id) values (903, 'own903')", nullptr, nullptr, false},
      {"commit", nullptr, nullptr, false},
      {count, nullptr, "n:24", true},
      {add, "904", ":", true},
      {"insert into molecules(guid, compound_id) values (905, 'other905')", nullptr, "@", false},
      {count, nullptr, "n:26", true},
      {"update molecules set compound_id = 'x' where guid = 905", nullptr, "@", false},
      // A read of the file: this connection learns of the other's change.
      {"select count(*) as m from molecules", nullptr, "m:26", false},
      {count, nullptr, "n:26", false},
      {count, nullptr, "n:26", true},
      {"create table zz(q)", nullptr, nullptr, false},
      {count, nullptr, "n:26", false},
      {"delete from molecules where guid >= 900; create table zy(q)", nullptr, nullptr, false},
      {count, nullptr, "n:20", false},
  };
  for (const Step& st : steps) {
    if (!st.rows) {
      ASSERT_TRUE(session->execQuery(st.sql)) << st.sql;
      continue;
    }
    if (std::string(st.rows) == "@") {
      sqlite3* other = nullptr;
      ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(other, st.sql, nullptr, nullptr, nullptr), SQLITE_OK) << st.sql;
      sqlite3_close(other);
      continue;
    }
    EXPECT_EQ(run(st.sql, st.bound), st.rows) << st.sql << " with " << (st.bound ? st.bound : "nothing");
    EXPECT_EQ(reused, st.reused) << st.sql << " with " << (st.bound ? st.bound : "nothing");
  }
}

// The statement goes back under the text it was compiled from, whatever
// the query's statement text says by then.
TEST_F(KeptStatementTest, KeptUnderThePreparedText) {
  const char sql[] = "select guid from molecules where guid = 3";
  VekSqlQuery_Sqlite* q = query(sql);
  q->statement.sql = "select 'rewritten'";
  ASSERT_TRUE(q->step());
  held = URefPointer<VekSqlQuery>();
  EXPECT_TRUE(kept(sql));
  EXPECT_FALSE(kept("select 'rewritten'"));
  EXPECT_EQ(run(sql, nullptr), "guid:3");
  EXPECT_TRUE(reused);
}

// A cell refilled row after row does not keep the buffer of a long text
// for a short one: a copy of the row would hold it.
TEST_F(SqliteQueryTest, ShortTextAfterALongOneKeepsNoBigBuffer) {
  ASSERT_TRUE(session->execQuery("create table texts(a integer primary key, b text)"));
  ASSERT_TRUE(session->execQuery("insert into texts values (1, 'ab'), (2, printf('%.*c', 100000, 'x')), (3, 'cd'), "
                                 "(4, printf('%.*c', 90, 'y'))"));
  VekSqlQuery_Sqlite* q = query("select b from texts order by a");
  struct Row {
    int length;    // the text's length
    int capacity;  // at most this buffer
  } rows[] = {{2, 64}, {100000, 200064}, {2, 64}, {90, 256}};
  for (const Row& r : rows) {
    ASSERT_EQ(q->fetchRow(), 1);
    q->setRow(4);
    const KivVariantVector copy = q->getRow_();
    ASSERT_EQ(copy[0].type(), KV_String);
    EXPECT_EQ(copy[0].stringRef().length(), r.length);
    EXPECT_LE(copy[0].stringRef().capacity(), r.capacity) << r.length;
  }
}

// A kept statement of a query is not run once the same user's rights no
// longer allow it: a change of the rights lets the kept statements go.
TEST_F(KeptStatementTest, RightsChangedForTheSameUser) {
  session->writable = true;
  ASSERT_TRUE(session->execQuery("create table t(id integer primary key, a)"));
  ASSERT_TRUE(session->execQuery("insert into t values (1, 'x')"));
  // Reads of everything, changes of t.
  KivStringVector both(0), changes(0);
  both.append("*.*.*");
  both.append("*.t.*");
  changes.append("*.t.*");
  NumVector<int> codes(0);
  codes.append(1);
  codes.append(3);
  ASSERT_TRUE(session->createDravexUser("u1"));
  ASSERT_TRUE(session->createDravexRole("r"));
  ASSERT_TRUE(session->setDravexUserRole("u1", "r"));
  ASSERT_TRUE(session->grantDravexRoleAccess("r", both, codes));
  session->connectParams.user = "u1";
  const char change[] = "update t set a = ?1 where id = 1";
  const char read[] = "select a from t";
  EXPECT_EQ(run(change, "5"), ":");
  EXPECT_EQ(run(change, "6"), ":");
  EXPECT_TRUE(reused);
  EXPECT_EQ(run(read, nullptr), "a:6");
  // Read only from here, for the same user (the rows changed by no user).
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", changes));
  session->connectParams.user = "u1";
  int code = 0;
  std::string e = errorsReported([&] { code = codeOf([&] { run(change, "7"); }); });
  EXPECT_EQ(code, 4234);
  EXPECT_TRUE(e.find("not authorized") != std::string::npos || e.find("is prohibited") != std::string::npos) << e;
  EXPECT_FALSE(kept(change));
  session->connectParams.user = KivString();
  EXPECT_EQ(peerInteger(file, "select a from t"), 6);
}

// A lone select run by execQuery (a search's pattern settings) is kept
// and runs again on its statement; its failures are told as sqlite3_exec
// tells them, each time, and leave nothing kept; texts of more than one
// statement or that do not compile are run as before.
TEST_F(KeptStatementTest, ExecQueryKeepsALoneSelect) {
  const char settings[] = "select molmatch_set_def('c1ccccc1','smarts','')";
  auto runs = [&](const char* sql) -> int {
    for (int i = 0; i < session->keptStatements.size(); ++i)
      if (session->keptStatements[i].text.equals(KivString(sql)))
        return sqlite3_stmt_status(session->keptStatements[i].statement, SQLITE_STMTSTATUS_RUN, 0);
    return -1;
  };
  ASSERT_TRUE(session->execQuery(settings));
  EXPECT_EQ(runs(settings), 1);
  ASSERT_TRUE(session->execQuery(settings));
  EXPECT_EQ(runs(settings), 2);
  ASSERT_TRUE(session->execQuery("select molmatch_clear_def()"));
  EXPECT_TRUE(kept("select molmatch_clear_def()"));
  struct Case {
    const char* sql;
    const char* error;  // a part of the message told
  } failing[] = {
      {"select molmatch_def(x'00')", "unsupported mol argument"},
      {"select nosuchfunction(1)", "no such function"},
      {"select 1 from nosuchtable", "no such table"},
  };
  for (const Case& c : failing)
    for (int twice = 0; twice < 2; ++twice) {
      bool ok = true;
      const std::string e = errorsReported([&] { codeOf([&] { ok = session->execQuery(c.sql); }); });
      EXPECT_FALSE(ok) << c.sql;
      EXPECT_NE(e.find(c.error), std::string::npos) << c.sql << ": " << e;
      EXPECT_FALSE(kept(c.sql)) << c.sql;
    }
  ASSERT_TRUE(session->execQuery("create table r(a)"));
  const char both[] = "select 1; insert into r values (7)";
  ASSERT_TRUE(session->execQuery(both));
  EXPECT_FALSE(kept(both));
  EXPECT_EQ(session->simpleIntQuery("select a from r"), 7);
  // A ';' in a quoted text, name or comment ends no statement: the store
  // stays; one between statements empties it.
  ASSERT_TRUE(session->execQuery(settings));
  for (const char* one : {"select molmatch_set_def('[NX3;H2]','smarts','')", "select 'it''s; one' as \"a;b\"",
                          "select 1 /* ; */ -- ;\n", "select [x;y] from (select 1 as [x;y])"}) {
    ASSERT_TRUE(session->execQuery(one)) << one;
    EXPECT_TRUE(kept(settings)) << one;
    EXPECT_TRUE(kept(one)) << one;
  }
  ASSERT_TRUE(session->execQuery("select 1; select ';'"));
  EXPECT_FALSE(kept(settings));
  ASSERT_TRUE(session->execQuery("select molmatch_clear_def()"));
}

// A writing statement kept from before the reads-only rule is not run
// under it: the rule empties the store, and the text compiles anew.
TEST_F(KeptStatementTest, ReadsOnlyRefusesAKeptWrite) {
  const char add[] = "insert into molecules(guid, compound_id) values (?1, 'kept' || ?1)";
  const char count[] = "select count(*) from molecules where compound_id like 'kept%'";
  ASSERT_EQ(run(add, "700"), ":");
  ASSERT_TRUE(kept(add));
  ASSERT_TRUE(session->allowReadsOnly(true));
  EXPECT_EQ(session->keptStatements.size(), 0);
  int code = 0;
  std::string e = errorsReported([&] { code = codeOf([&] { run(add, "701"); }); });
  EXPECT_EQ(code, 4234);
  EXPECT_NE(e.find("not authorized"), std::string::npos) << e;
  EXPECT_EQ(peerInteger(file, count), 1);
  // Reads still run and are kept under the rule.
  EXPECT_EQ(session->simpleIntQuery(count), 1);
  EXPECT_TRUE(kept(count));
  ASSERT_TRUE(session->allowReadsOnly(false));
  EXPECT_FALSE(kept(count));
  EXPECT_EQ(run(add, "702"), ":");
  EXPECT_EQ(peerInteger(file, count), 2);
}

// Two live queries of one text have a statement each; the store keeps one
// of them, a bounded number of texts (the least recently used one goes),
// and is emptied on disconnect: a statement of a query that outlives the
// connection is not given back.
TEST_F(KeptStatementTest, LiveQueriesStoreSizeAndDisconnect) {
  const char sql[] = "select guid from molecules order by guid";
  URefPointer<VekSqlQuery> first = session->prepareQuery(sql, 4);
  ASSERT_TRUE(first->step());
  ASSERT_TRUE(first->step());
  URefPointer<VekSqlQuery> second = session->prepareQuery(sql, 4);
  ASSERT_TRUE(second->step());
  second->setRow(4);
  EXPECT_EQ(second->row[0].rawInt(), 1);
  ASSERT_TRUE(first->step());
  first->setRow(4);
  EXPECT_EQ(first->row[0].rawInt(), 3);
  first = URefPointer<VekSqlQuery>();
  second = URefPointer<VekSqlQuery>();
  int same = 0;
  for (int i = 0; i < session->keptStatements.size(); ++i) same += session->keptStatements[i].text.equals(sql);
  EXPECT_EQ(same, 1);

  const int room = VekSqlite::kKeptStatements, texts = room + 12;
  for (int i = 0; i < texts; ++i) EXPECT_EQ(session->simpleIntQuery(KivString::printf("select %d", i)), i);
  EXPECT_EQ(session->keptStatements.size(), room);
  EXPECT_TRUE(kept(KivString::printf("select %d", texts - 1).c_str()));
  EXPECT_TRUE(kept(KivString::printf("select %d", texts - room).c_str()));
  EXPECT_FALSE(kept(KivString::printf("select %d", texts - room - 1).c_str()));

  URefPointer<VekSqlQuery> live = session->prepareQuery(sql, 4);
  ASSERT_TRUE(live->step());
  session->disconnect();
  EXPECT_EQ(session->keptStatements.size(), 0);
  DBConnectParams params;
  params.fileName = KivString(file.c_str());
  ASSERT_TRUE(session->connect(params));
  live = URefPointer<VekSqlQuery>();
  EXPECT_EQ(session->keptStatements.size(), 0);
  EXPECT_EQ(run(sql, nullptr).substr(0, 11), "guid:1;2;3;");
}

}  // namespace sqlite_query_test
