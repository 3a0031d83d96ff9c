// Tests of the SQLite session on a copy of a real database: what a second
// connection sees of transaction scopes, the error report, the transaction
// statements, the safe open and the defensive settings, page input.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/shell/interp/pagegate.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_session_test {

using sqlitecopy::fileThere;
using sqlitecopy::peerInteger;

const char kCount[] = "select count(*) from molecules";

class SqliteSessionTest : public sqlitecopy::OpenCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    openCopy(true, true);
  }
  static KivString insert(int guid) {
    return KivString::printf("insert into molecules(guid, compound_id, smiles) values (%d, 'c%d', 'C%d')", guid,
                             guid, guid);
  }
};

// The outermost scope commits, or rolls back after an exception; while a
// writable scope is open no other connection can begin writing.
TEST_F(SqliteSessionTest, TransactionOutcomesSeenByAnotherConnection) {
  ASSERT_EQ(peerInteger(file, kCount), 20);
  try {
    Transaction t(session, true);
    ASSERT_TRUE(session->execQuery(insert(1000)));
    {
      Transaction inner(session, false);  // read-only inside writable
      EXPECT_EQ(session->transactionDepth, 2);
    }
    throw std::runtime_error("left by an error");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(session->transactionDepth, 0);
  EXPECT_EQ(peerInteger(file, kCount), 20);
  {
    Transaction t(session, true);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_BUSY);
    sqlite3_close(other);
    ASSERT_TRUE(session->execQuery(insert(1001)));
    EXPECT_EQ(peerInteger(file, kCount), 20);
  }
  EXPECT_EQ(peerInteger(file, kCount), 21);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where guid = 1001"), 1);
}

// A transaction SQLite ended underneath a scope is not reported as
// committed: the scope's end prints the failed commit, the row is gone,
// and the next plain begin is not taken as a writable one.
TEST_F(SqliteSessionTest, LostTransactionIsReported) {
  std::string e = errorsReported([&] {
    Transaction t(session, true);
    ASSERT_TRUE(session->execQuery(insert(1003)));
    ASSERT_TRUE(session->execQuery("rollback"));
  });
  EXPECT_NE(e.find("[5041] Cannot finish a transaction"), std::string::npos) << e;
  EXPECT_NE(e.find("cannot commit - no transaction is active"), std::string::npos) << e;
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules where guid = 1003"), 0);
  EXPECT_FALSE(session->transactionWritable);
  ASSERT_TRUE(session->execQuery("begin"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_TRUE(session->execQuery("rollback"));
}

TEST_F(SqliteSessionTest, ScopeRefusals) {
  session->writable = false;
  int code = 0;
  try {
    Transaction t(session, true);
  } catch (const VekSqlError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 4883);
  EXPECT_EQ(session->transactionDepth, 0);
  session->writable = true;
  code = 0;
  {
    Transaction readOnly(session, false);
    try {
      Transaction t(session, true);
    } catch (const VekSqlError& e) {
      code = e.code();
    }
    EXPECT_EQ(session->transactionDepth, 1);
  }
  EXPECT_EQ(code, 4890);
  EXPECT_EQ(session->transactionDepth, 0);
}

TEST_F(SqliteSessionTest, FailingStatementReport) {
  std::string e = errorsReported([&] { EXPECT_FALSE(session->execQuery("select * from nope")); });
  EXPECT_NE(e.find("[1629] SQL server 'SQLite:bzr_Compounds' said: no such table: nope"), std::string::npos) << e;
  EXPECT_NE(e.find("SQL command was: select * from nope"), std::string::npos) << e;
  EXPECT_TRUE(session->lastQuery.isNull());
  // A duplicate key changes nothing.
  e = errorsReported([&] { EXPECT_FALSE(session->execQuery(insert(1))); });
  EXPECT_NE(e.find("UNIQUE constraint failed: molecules.guid"), std::string::npos) << e;
  EXPECT_EQ(peerInteger(file, kCount), 20);
}

// The statements a transaction scope sends that SQLite has no use for
// succeed quietly; a rollback with nothing open throws 4242 silently, a
// commit with nothing open other than a scope's preliminary one fails.
TEST_F(SqliteSessionTest, TransactionStatements) {
  std::string e = errorsReported([&] { EXPECT_FALSE(session->execQuery("commit")); });
  EXPECT_NE(e.find("[1629] SQL server 'SQLite:bzr_Compounds' said: cannot commit - no transaction is active"),
            std::string::npos)
      << e;
  e = errorsReported([&] {
    session->preliminaryCommit = true;
    EXPECT_TRUE(session->execQuery("commit"));
    session->preliminaryCommit = false;
    EXPECT_TRUE(session->execQuery("set transaction isolation level serializable"));
    EXPECT_TRUE(session->execQuery("SET TRANSACTION  ISOLATION LEVEL repeatable read"));
    EXPECT_NO_THROW(session->execute("set transaction isolation level serializable", false));
  });
  EXPECT_EQ(e, "");
  int code = 0;
  e = errorsReported([&] {
    try {
      session->rollbackTransaction();
    } catch (const VekSqlError& err) {
      code = err.code();
    }
  });
  EXPECT_EQ(code, 4242);
  EXPECT_EQ(e, "");
  // An open transaction is committed by "commit".
  ASSERT_TRUE(session->execQuery("begin"));
  ASSERT_TRUE(session->execQuery(insert(1002)));
  ASSERT_TRUE(session->execQuery("commit"));
  EXPECT_EQ(peerInteger(file, kCount), 21);
}

// Attaching, detaching, extension loading, the tokenizer function and
// schema writes are refused; a refused attach makes no file.
TEST_F(SqliteSessionTest, DefensiveSettings) {
  struct Case {
    std::string sql;
    const char* said;
  } cases[] = {
      {"attach database '" + home + "/new.db' as x", "not authorized"},
      {"detach database main", "not authorized"},
      {"select load_extension('" + home + "/libnone')", "not authorized"},
      {"select fts3_tokenizer('simple')", "not authorized"},
      {"pragma writable_schema=1; update sqlite_master set sql='x' where name='molecules'", "may not be modified"},
  };
  for (const Case& c : cases) {
    std::string e = errorsReported([&] { EXPECT_FALSE(session->execQuery(c.sql.c_str())) << c.sql; });
    EXPECT_NE(e.find(c.said), std::string::npos) << c.sql << ": " << e;
  }
  EXPECT_FALSE(fileThere(home + "/new.db"));
  EXPECT_EQ(peerInteger(file, "select count(*) from sqlite_master where sql like 'CREATE TABLE molecules%'"), 1);
}

TEST_F(SqliteSessionTest, OpeningFiles) {
  enterHome();
  // Opening an open session changes nothing.
  sqlite3* handle = session->handle;
  DBConnectParams p;
  p.fileName = (home + "/elsewhere.db").c_str();
  EXPECT_TRUE(session->connect(p));
  EXPECT_EQ(session->handle, handle);
  EXPECT_FALSE(fileThere(home + "/elsewhere.db"));
  // A relative name beginning with "file:" is a file, not a URI.
  URefPointer<VekSqlite> uri = open("file:uri.db?mode=memory");
  ASSERT_TRUE(uri);
  ASSERT_TRUE(uri->execQuery("create table t(a)"));
  EXPECT_TRUE(fileThere(home + "/file:uri.db?mode=memory"));
  // The empty name is a private temporary database.
  EXPECT_TRUE(open(""));
  // A folder that does not exist: one line naming the location as given.
  URefPointer<VekSqlite> s(new VekSqlite());
  std::string e = errorsReported([&] { EXPECT_FALSE(s->connectLocation("nodir//x.db", KivString())); });
  EXPECT_NE(e.find("[sqlite] cannot open database nodir//x.db: unable to open database file\n"), std::string::npos)
      << e;
  EXPECT_EQ(e.find('\n'), e.size() - 1) << e;
  EXPECT_FALSE(s->connected);
  EXPECT_EQ(s->handle, nullptr);
  p.fileName = "nodir/x.db";
  int code = 0;
  try {
    VekSqlite connected(p);
  } catch (const VekSqlError& err) {
    code = err.code();
    EXPECT_TRUE(err.message().startsWith("SQLite connect")) << err.message().c_str();
  }
  EXPECT_EQ(code, 4239);
  // From parameters: connected at once, with the transaction checks.
  p.fileName = file.c_str();
  VekSqlite* made = static_cast<VekSqlite*>(SqlitePlatform::get()->getSession(p));
  URefPointer<VekSql> held(made);
  EXPECT_TRUE(made->connected);
  EXPECT_TRUE(made->transactionsRequired);
  EXPECT_FALSE(session->transactionsRequired);
}

// What an SQLite file has no use for: one schema named after the session,
// the database name given at connect, and no password statement.
TEST_F(SqliteSessionTest, CatalogueSlots) {
  session->connectionId = "a\"b";
  EXPECT_EQ(std::string(session->schemasQuery().c_str()), "select \"a_b\"");
  KivStringVector databases = session->databaseList();
  ASSERT_EQ(databases.size(), 1);
  EXPECT_TRUE(databases[0].isNull());
  int code = 0;
  try {
    session->changePasswordQuery("u", "secret");
  } catch (const KivError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 4910);
  try {
    session->columnsQuery("s", "molecules");
  } catch (const KivError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 4144);
  EXPECT_FALSE(session->createUser("u", "p", "r"));
  EXPECT_TRUE(session->hasFulltextSearch());
  // No users, privileges or databases of a server.
  KivStringVector names(0);
  names.append("left over");
  EXPECT_EQ(session->userList(&names).size(), 0);
  EXPECT_EQ(names.size(), 0);
  EXPECT_EQ(session->userPrivileges("u").size(), 0);
  EXPECT_FALSE(session->setPrivileges("u", "db", 3));
  EXPECT_FALSE(session->createDatabase("db", 0));
  EXPECT_FALSE(session->dropDatabase("db"));
  EXPECT_FALSE(session->columnSetByTrigger("", "molecules", "guid"));
}

// Page input opens only files the gate lets it read, read-only, and never
// makes one.
TEST_F(SqliteSessionTest, PageInputOpensReadOnly) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "page.dxvt", testshell::readFile(sqlitecopy::kCompounds));
  sqlitecopy::PageInput page;
  URefPointer<VekSqlite> s(new VekSqlite());
  std::string e = errorsReported([&] { EXPECT_FALSE(s->connectLocation(file.c_str(), KivString())); });
  EXPECT_NE(e.find("[3251]"), std::string::npos) << e;
  EXPECT_EQ(e.find("[sqlite]"), std::string::npos) << e;
  e = errorsReported([&] { EXPECT_FALSE(s->connectLocation((priv + "made.dxvt").c_str(), KivString())); });
  EXPECT_FALSE(fileThere(priv + "made.dxvt"));
  ASSERT_TRUE(s->connectLocation((priv + "page.dxvt").c_str(), KivString()));
  EXPECT_TRUE(s->readOnly);
  // The page's database schema is not trusted; the user's own is.
  int trusted = -1;
  ASSERT_EQ(sqlite3_db_config(s->handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted), SQLITE_OK);
  EXPECT_EQ(trusted, 0);
  ASSERT_EQ(sqlite3_db_config(session->handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted), SQLITE_OK);
  EXPECT_EQ(trusted, 1);
  e = errorsReported([&] { EXPECT_FALSE(s->execQuery(insert(1003))); });
  EXPECT_NE(e.find("readonly"), std::string::npos) << e;
  EXPECT_EQ(peerInteger(priv + "page.dxvt", kCount), 20);
  // Refused files look missing to the local-file opener.
  e = errorsReported([&] { EXPECT_FALSE(VekSql::makeLocalInstance(false, file.c_str())); });
  EXPECT_NE(e.find("[4101]"), std::string::npos) << e;
}

// A database in write-ahead-log mode would make SQLite read and create
// files beside it: page input refuses it and nothing is made. A name with
// blanks, a percent sign and a question mark opens as that file.
TEST_F(SqliteSessionTest, PageInputOpensOnlyTheFileItself) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  std::string priv = pagePrivateDir();
  const std::string wal = priv + "wal.dxvt", odd = priv + "a b%20?c.dxvt";
  testshell::writeFile(wal, testshell::readFile(sqlitecopy::kCompounds));
  testshell::writeFile(odd, testshell::readFile(sqlitecopy::kCompounds));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(wal.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_FALSE(fileThere(wal + "-wal"));
  sqlitecopy::PageInput page;
  URefPointer<VekSqlite> s(new VekSqlite());
  std::string e = errorsReported([&] { EXPECT_FALSE(s->connectLocation(wal.c_str(), KivString())); });
  EXPECT_NE(e.find("write-ahead-log mode"), std::string::npos) << e;
  EXPECT_FALSE(fileThere(wal + "-wal"));
  EXPECT_FALSE(fileThere(wal + "-shm"));
  ASSERT_TRUE(s->connectLocation(odd.c_str(), KivString()));
  URefPointer<VekSqlQuery> q = s->prepareQuery(kCount, 4);
  q->execute(false);
  ASSERT_TRUE(q->step());
  q->setRow(0);
  EXPECT_EQ(q->row[0].toInt(), 20);
  q = static_cast<VekSqlQuery*>(nullptr);
  EXPECT_FALSE(fileThere(odd + "-journal"));
}

// An open without a message: an unreadable file is refused before SQLite
// is asked, unless it may be made; the library's version as a number.
TEST_F(SqliteSessionTest, OpensOnlyReadableFilesQuietly) {
  const std::string file = copy();
  const std::string missing = home + "/missing.dxvt";
  URefPointer<VekSqlite> s(new VekSqlite());
  std::string e = testshell::errorsOf([&] { EXPECT_FALSE(s->connectLocationIfValid(false, missing.c_str())); });
  EXPECT_EQ(e, "");
  EXPECT_FALSE(fileThere(missing));
  EXPECT_TRUE(s->connectLocationIfValid(false, file.c_str()));
  EXPECT_EQ(std::string(s->connectParams.fileName.c_str()), file);
  EXPECT_TRUE(s->connectParams.database.isEmpty());
  URefPointer<VekSqlite> made(new VekSqlite());
  EXPECT_TRUE(made->connectLocationIfValid(true, missing.c_str()));
  EXPECT_TRUE(fileThere(missing));
  EXPECT_EQ(VekSqlite::sqliteVer(), sqlite3_libversion_number());
  EXPECT_GE(VekSqlite::sqliteVer(), 3007006);
}

// What a chemistry function left in a default slot is released when the
// connection closes, and every slot is empty after an open, with the
// releaser of its kind.
int releases = 0;
void countingRelease(void*& slot) {
  ++releases;
  slot = nullptr;
}

TEST_F(SqliteSessionTest, DefaultSlotsAreReleasedAtClose) {
  openCopy(false, false);
  int held = 0;
  releases = 0;
  session->functionDefaults[2] = &held;
  session->functionDefaultReleasers[2] = countingRelease;
  session->functionDefaultReleasers[3] = countingRelease;  // empty slot: not called
  session->disconnect();
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(session->functionDefaults[2], nullptr);
  DBConnectParams params = session->connectParams;
  params.fileName = KivString(file.c_str());
  ASSERT_TRUE(session->connect(params));
  for (int i = 0; i < VekSqlite::kFunctionDefaultSlots; ++i) {
    EXPECT_EQ(session->functionDefaults[i], nullptr) << i;
    EXPECT_NE(session->functionDefaultReleasers[i], nullptr) << i;
  }
  // A pattern a statement set is the session's to free at the close.
  ASSERT_EQ(sqlite3_exec(session->handle, "select fpmatch_set_def('c1ccccc1', 'smarts', 'sss')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  EXPECT_NE(session->functionDefaults[0], nullptr);
  session->disconnect();
  EXPECT_EQ(session->functionDefaults[0], nullptr);
}

}  // namespace sqlite_session_test
