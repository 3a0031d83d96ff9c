// Tests of the SQLite statement query on a copy of a real database:
// preparing, executing and stepping, bound values and the cells read
// back, and the failures of each step.
#include <gtest/gtest.h>

#include <string>

#include "base/kivstringvector.h"
#include "base/kivvariant.h"
#include "sql/sqlite/vksql_sqlite.h"
#include "tests/sql/sqlite/sqlitecopy.h"

namespace sqlite_query_test {

using sqlitecopy::peerInteger;

class SqliteQueryTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    file = copy();
    session = open(file);
    ASSERT_TRUE(session);
    VekSql::addInstance(URefPointer<VekSql>(session.get()), KivString());
  }
  VekSqlQuery_Sqlite* query(const char* sql, unsigned flags = 4) {
    held = session->prepareQuery(KivString(sql), flags);
    return static_cast<VekSqlQuery_Sqlite*>(held.get());
  }
  std::string file;
  URefPointer<VekSqlite> session;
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
    try {
      q->execute(false);
    } catch (const VekSqlError& err) {
      code = err.code();
    }
  });
  EXPECT_EQ(code, 4237);
  EXPECT_NE(e.find("UNIQUE constraint failed: molecules.guid"), std::string::npos) << e;
  // A lost connection is refused; the statement is still finalized later.
  q = query("insert into molecules(guid, compound_id) values (502, 'n502')");
  session->disconnect();
  code = 0;
  try {
    q->execute(false);
  } catch (const VekSqlError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 4134);
  EXPECT_TRUE(q->finalize());
}

TEST_F(SqliteQueryTest, PrepareFailure) {
  int code = 0;
  std::string e = errorsReported([&] {
    try {
      query("selec 1");
    } catch (const VekSqlError& err) {
      code = err.code();
    }
  });
  EXPECT_EQ(code, 4234);
  EXPECT_NE(e.find("[1629] SQL server 'SQLite:bzr_Compounds' said: near \"selec\": syntax error"), std::string::npos)
      << e;
  // Flag 1: no report.
  code = 0;
  e = errorsReported([&] {
    try {
      query("selec 1", 1);
    } catch (const VekSqlError& err) {
      code = err.code();
    }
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

// A writer elsewhere: the step reports busy at once and drops the
// statement; an interrupted step ends the rows.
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
  q->tryInterrupt();
  e = errorsReported([&] { EXPECT_EQ(q->fetchRow(), 2); });
  EXPECT_EQ(e, "");
  EXPECT_TRUE(q->finalize());
}

}  // namespace sqlite_query_test
