// Tests of the composite queries on copies of a real SQLite database: the
// multi-database join across files with its row limit and its read-only
// transactions ended in reverse, insert-select copies and consistent
// changes checked with Python's sqlite3, and the stage tables of a
// temporary-table query in the session's temporary schema, filled from the
// file and copied back to it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "sql/client/sqlstatement.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/client/vksqlcomposite.h"
#include "sql/client/vksqlfield.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/client/sqlfake.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_composite_test {

using sqlfake::codeOf;
using sqlitecopy::pythonRows;

std::string rowText(const KivVariantVector& row) {
  std::string s;
  for (int i = 0; i < row.size(); ++i) s += (i ? "|" : "") + std::string(row[i].toString().c_str());
  return s;
}

std::vector<std::string> allRows(VekQuery& q) {
  std::vector<std::string> rows;
  q.execute(false);
  while (q.step()) {
    q.setRow(4);
    rows.push_back(rowText(q.row));
  }
  return rows;
}

// The transaction statements that reach the files, each after its
// session's name, in the order they ran.
struct TransactionTrace {
  struct Source {
    TransactionTrace* trace;
    std::string name;
  };
  static int record(unsigned, void* context, void* statement, void*) {
    Source* source = static_cast<Source*>(context);
    const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    for (const char* word : {"begin", "commit", "rollback"})
      if (sql.rfind(word, 0) == 0) source->trace->events.push_back(source->name + " " + sql);
    return 0;
  }
  void watch(VekSqlite* session, const std::string& name) {
    sources.push_back(new Source{this, name});
    sqlite3_trace_v2(session->handle, SQLITE_TRACE_STMT, record, sources.back());
  }
  ~TransactionTrace() {
    for (Source* s : sources) delete s;
  }
  std::vector<Source*> sources;
  std::vector<std::string> events;
};

class SqliteCompositeTest : public sqlitecopy::SqliteCopyTest {
protected:
  URefPointer<VekSqlQuery> query(VekSqlite* session, const char* sql) {
    return session->prepareQuery(KivString(sql), 0u);
  }
};

// Every row of the outer file joined with every row of the inner file, as
// Python reads them, cut by the row limit.
TEST_F(SqliteCompositeTest, MultiDbQueryJoinsTwoFiles) {
  struct Case {
    const char* inner;
    uint64_t limit;
  };
  const Case cases[] = {
      {"select guid, smiles from molecules where guid between 10 and 11 order by guid", 0},
      {"select guid, smiles from molecules where guid between 10 and 11 order by guid", 4},
      {"select guid, smiles from molecules where guid between 10 and 14 order by guid", 2},
      {"select guid, smiles from molecules where guid < 0", 0},
  };
  const char* outer = "select guid, compound_id from molecules where guid <= 3 order by guid";
  const std::string fileA = copy("a"), fileB = copy("b");
  const std::vector<std::string> outerRows = pythonRows(fileA, outer, false);
  ASSERT_EQ(outerRows.size(), 3u) << "python3 reads " << fileA;
  URefPointer<VekSqlite> a = open(fileA), b = open(fileB);
  ASSERT_TRUE(a && b);
  for (const Case& k : cases) {
    std::vector<std::string> expected;
    for (const std::string& o : outerRows)
      for (const std::string& i : pythonRows(fileB, k.inner, false)) expected.push_back(o + "|" + i);
    if (k.limit && expected.size() > k.limit) expected.resize(k.limit);
    MultiDbQuery q;
    q.queries.append(query(a, outer));
    q.queries.append(query(b, k.inner));
    for (uint16_t m : {0, 1})
      for (uint16_t c : {0, 1}) {
        MultiDbQuery::What w;
        w.set(m, c);
        q.resultSources.append(w);
      }
    q.rowLimit = k.limit;
    q.execute(false);
    EXPECT_EQ(a->transactionDepth, 1) << k.inner;
    EXPECT_EQ(b->transactionDepth, 0) << k.inner;
    std::vector<std::string> rows;
    while (q.step()) {
      q.setRow(4);
      rows.push_back(rowText(q.row));
    }
    EXPECT_EQ(rows, expected) << k.inner << " limit " << k.limit;
    EXPECT_EQ(q.status, VekQuery::Completed);
    EXPECT_EQ(a->transactionDepth, 0) << k.inner;
    EXPECT_TRUE(sqlite3_get_autocommit(a->handle)) << k.inner;
    // Run again: the chain starts afresh.
    EXPECT_EQ(allRows(q), expected) << k.inner;
  }
}

TEST_F(SqliteCompositeTest, MultiDbQueryEndsTransactionsInReverse) {
  TransactionTrace trace;  // outlives the sessions it watches
  URefPointer<VekSqlite> a = open(copy("a")), b = open(copy("b")), c = open(copy("c"));
  ASSERT_TRUE(a && b && c);
  trace.watch(a, "A");
  trace.watch(b, "B");
  trace.watch(c, "C");
  {
    MultiDbQuery q;
    q.queries.append(query(a, "select guid from molecules where guid <= 2"));
    q.queries.append(query(b, "select guid from molecules where guid <= 2"));
    q.queries.append(query(c, "select guid from molecules where guid <= 2"));
    MultiDbQuery::What w;
    w.set(2, 0);
    q.resultSources.append(w);
    q.rowLimit = 3;
    EXPECT_EQ(allRows(q).size(), 3u);
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A begin", "B begin", "B commit", "A commit"}));
    // Ended by unExecute and by the destructor the same way.
    trace.events.clear();
    q.execute(false);
    ASSERT_TRUE(q.step());
    q.unExecute();
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A begin", "B begin", "B commit", "A commit"}));
    trace.events.clear();
    q.execute(false);
    ASSERT_TRUE(q.step());
  }
  EXPECT_EQ(trace.events, (std::vector<std::string>{"A begin", "B begin", "B commit", "A commit"}));
}

// An insert-select copies the rows of a plain query, and runs once per
// outer row of a multi-database query whose last member is in the target.
TEST_F(SqliteCompositeTest, InsertSelectCopiesRows) {
  const std::string file = copy("t"), other = copy("o");
  URefPointer<VekSqlite> target = open(file), outer = open(other);
  ASSERT_TRUE(target && outer);
  ASSERT_TRUE(target->execQuery("create table copied (g integer, name text)"));
  const char* select = "select guid + 1000, compound_id from molecules where guid <= 5 order by guid";
  {
    URefPointer<VekSqlQuery> source = query(target, select);
    InsertSelectQuery copyRows(target, *source, "main", "copied", testvalues::stringVector({"g", "name"}));
    EXPECT_EQ(std::string(copyRows.insertQuery->statement.sql.c_str()),
              std::string("insert into \"main\".\"copied\"(\"g\",\"name\")\n   ") + select);
    copyRows.execute(false);
  }
  const std::vector<std::string> once = pythonRows(file, select, false);
  ASSERT_EQ(once.size(), 5u);
  EXPECT_EQ(pythonRows(file, "select g, name from copied order by rowid", false), once);

  ASSERT_TRUE(target->execQuery("delete from copied"));
  {
    MultiDbQuery m;
    m.queries.append(query(outer, "select guid from molecules where guid <= 2"));
    m.queries.append(query(target, "select compound_id C0, guid C1 from molecules where guid <= 3 order by guid"));
    MultiDbQuery::What w;
    w.set(1, 1);
    m.resultSources.append(w);
    w.set(1, 0);
    m.resultSources.append(w);
    InsertSelectQuery copyRows(target, m, "main", "copied", testvalues::stringVector({"g", "name"}));
    copyRows.execute(false);
    EXPECT_EQ(outer->transactionDepth, 0);
  }
  const std::vector<std::string> three =
      pythonRows(file, "select guid, compound_id from molecules where guid <= 3 order by guid", false);
  ASSERT_EQ(three.size(), 3u);
  std::vector<std::string> twice = three;
  twice.insert(twice.end(), three.begin(), three.end());
  EXPECT_EQ(pythonRows(file, "select g, name from copied order by rowid", false), twice);
}

TEST_F(SqliteCompositeTest, ConsistentChangeRunsChildPerRow) {
  struct Case {
    const char* parent;
    bool oneRow;
    int code;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"select guid from molecules where guid <= 3", false, 0, {"0", "1", "2"}},
      {"select guid from molecules where guid = 4", true, 0, {"0"}},
      {"select guid from molecules where guid < 0", true, 5045, {}},
      {"select guid from molecules where guid < 0", false, 0, {}},
  };
  for (const Case& k : cases) {
    const std::string file = copy("c");
    URefPointer<VekSqlite> s = open(file);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->execQuery("create table log (n integer)"));
    {
      ConsistentChange change;
      URefPointer<VekSqlQuery> parent = query(s, k.parent);
      parent->oneRow = k.oneRow;
      change.setQuery(parent, 1);
      URefPointer<ConsistentChange> child(new ConsistentChange);
      child->setQuery(query(s, "insert into log (n) select count(*) from log"), 0);
      change.children.append(child);
      std::string text;
      EXPECT_EQ(codeOf([&] { change.execute(false); }, &text), k.code) << k.parent;
      if (k.code) {
        EXPECT_EQ(text, "1-step query returned 0 rows");
      }
    }
    EXPECT_EQ(pythonRows(file, "select n from log order by rowid", false), k.logged) << k.parent;
    s = nullptr;
  }
}

// The SQLite session gives no column type texts, so a stage table cannot
// be declared by it: the failure leaves the name free.
TEST_F(SqliteCompositeTest, StageTableNeedsColumnTypes) {
  URefPointer<VekSqlite> s = open(copy());
  ASSERT_TRUE(s);
  GVector<SqlColumn> columns;
  columns.append(SqlColumn("n", SqlColumn::Number(), true, 9, 0, KivString()));
  URefPointer<VekQuery> source(query(s, "select guid from molecules").get());
  EXPECT_EQ(codeOf([&] { TempTableQuery::Table t("stage", s, "temp", columns, source); }), 4240);
  EXPECT_FALSE(TempObjects::contains("temp", "stage"));
}

// A session that declares its columns by category.
class TypedSqlite : public VekSqlite {
public:
  KivString column2datatype(const SqlColumn& c) const override {
    return c.dataType == SqlColumn::DataNumber ? "integer" : "text";
  }
};

// Stages are temporary tables of the session, invisible in the file. The
// first is filled from the file, the second from the first, which is then
// emptied; the rows reach the file through an insert-select of the final
// query, and a second run gives them again.
TEST_F(SqliteCompositeTest, StagesFillFromTheFile) {
  const std::string file = copy();
  URefPointer<TypedSqlite> s(new TypedSqlite());
  ASSERT_TRUE(s->connectLocation(file.c_str(), KivString()));
  ASSERT_TRUE(s->execQuery("create table copied (g integer, name text)"));
  const char* select = "select guid, compound_id from molecules where guid <= 5 order by guid";
  const std::vector<std::string> expected = pythonRows(file, select, false);
  ASSERT_EQ(expected.size(), 5u) << "python3 reads " << file;
  GVector<SqlColumn> columns;
  columns.append(SqlColumn("n", SqlColumn::Number(), true, 9, 0, KivString()));
  columns.append(SqlColumn("s", SqlColumn::String(), true, 20, false, true, KivString()));
  const KivString inTemp = "select count(*) from sqlite_temp_master where name like 'stage_'";
  {
    TempTableQuery q;
    URefPointer<VekQuery> fromFile(query(s, select).get());
    q.tables.emplace_back(new TempTableQuery::Table("stage1", s, "temp", columns, fromFile));
    URefPointer<VekQuery> fromStage(query(s, "select n, s from stage1 order by n").get());
    q.tables.emplace_back(new TempTableQuery::Table("stage2", s, "temp", columns, fromStage));
    for (const auto& t : q.tables) {
      EXPECT_TRUE(t->temporary());
      EXPECT_EQ(t->session.get(), s.get());
      EXPECT_TRUE(TempObjects::contains("temp", t->name));
    }
    EXPECT_EQ(s->simpleIntQuery(inTemp), 2);
    EXPECT_EQ(sqlitecopy::peerInteger(file, "select count(*) from sqlite_master where name like 'stage_'"), 0);
    URefPointer<VekSqlQuery> last = s->createQuery(false);
    SqlStatement statement(last.get());
    statement << "select n, s from stage2 order by n";
    q.prepare(last, statement);
    {
      InsertSelectQuery copyRows(s, q, "main", "copied", testvalues::stringVector({"g", "name"}));
      copyRows.execute(false);
    }
    EXPECT_EQ(pythonRows(file, "select g, name from copied order by rowid", false), expected);
    // The first stage was emptied by a delete once the second held its rows.
    EXPECT_TRUE(q.tables[0]->empty);
    EXPECT_FALSE(q.tables[1]->empty);
    EXPECT_EQ(s->simpleIntQuery("select count(*) from temp.stage1"), 0);
    EXPECT_EQ(s->simpleIntQuery("select count(*) from temp.stage2"), 5);
    // Run twice as a query: each run fills the stages again.
    for (int run = 0; run < 2; ++run) EXPECT_EQ(allRows(q), expected) << "run " << run;
    q.unExecute();
    EXPECT_TRUE(q.tables[1]->empty);
    EXPECT_EQ(s->simpleIntQuery("select count(*) from temp.stage2"), 0);
    EXPECT_EQ(s->transactionDepth, 0);
  }
  EXPECT_EQ(s->simpleIntQuery(inTemp), 0);
  for (const char* t : {"stage1", "stage2"}) EXPECT_FALSE(TempObjects::contains("temp", t)) << t;
  // Nothing of the stages went into the file.
  EXPECT_EQ(sqlitecopy::peerInteger(file, "select count(*) from sqlite_master where name like 'stage_'"), 0);
}

// A chain stopped by its row limit leaves no statement open: another
// connection can take each file for writing at once.
TEST_F(SqliteCompositeTest, RowLimitReleasesTheFiles) {
  const std::string fileA = copy("a"), fileB = copy("b");
  URefPointer<VekSqlite> a = open(fileA), b = open(fileB);
  ASSERT_TRUE(a && b);
  MultiDbQuery q;
  q.queries.append(query(a, "select guid from molecules order by guid"));
  q.queries.append(query(b, "select guid from molecules order by guid"));
  MultiDbQuery::What w;
  w.set(1, 0);
  q.resultSources.append(w);
  q.rowLimit = 3;
  EXPECT_EQ(allRows(q).size(), 3u);
  for (const std::string& file : {fileA, fileB}) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "begin exclusive; commit", nullptr, nullptr, nullptr), SQLITE_OK)
        << file << ": " << sqlite3_errmsg(other);
    sqlite3_close(other);
  }
}

}  // namespace sqlite_composite_test
