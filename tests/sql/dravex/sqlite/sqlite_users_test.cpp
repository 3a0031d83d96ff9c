// Tests of users, roles, grants and content descriptions on an SQLite copy
// of a real compound database, the rows checked with Python's sqlite3:
// the metadata tables made on demand, names that hold quotes, the refusal
// of page input, the SQLite rights of every user, and row operations that
// change nothing when one of them fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksqlaccess.h"
#include "sql/dravex/kivdbtable.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tables/shell/vektable.h"
#include "tests/base/values/testvalues.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlite_users_test {

using testvalues::joined;
using testvalues::stringVector;
using testvalues::intVector;
using testvalues::variantVector;
using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

class SqliteUsersTest : public sqlitecopy::OpenCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    openCopy(true, false);
  }
  // The rows Python reads, ";" between rows.
  std::string peer(const char* sql) { return joined(pythonRows(file, sql, false), ";"); }
};

TEST_F(SqliteUsersTest, UsersAndRoles) {
  ASSERT_EQ(peer("select name from sqlite_master where name like 'DRAVEX%'"), "");
  ASSERT_TRUE(session->createDravexUser("u1"));
  EXPECT_EQ(peer("select sql from sqlite_master where name='DRAVEX_USERS'"),
            "CREATE TABLE `DRAVEX_USERS` ( `user_id` INTEGER primary key autoincrement, `role_id` INTEGER default 0, "
            "`user_name` VARCHAR(200) unique )");
  EXPECT_EQ(peer("select user_id, role_id, user_name from DRAVEX_USERS"), "1|0|u1");
  EXPECT_FALSE(quietly([&] { return session->createDravexUser("u1"); }));
  EXPECT_NE(said.find("[1629]"), std::string::npos) << said;

  ASSERT_TRUE(session->createDravexRole("r"));
  EXPECT_EQ(peer("select role_id, role_name, description from DRAVEX_ROLES"), "1|r|None");
  ASSERT_TRUE(session->setDravexUserRole("u1", "r"));
  EXPECT_EQ(peer("select role_id from DRAVEX_USERS where user_name='u1'"), "1");

  struct Case {
    const char* what;
    const char* message;
  } refused[] = {
      {"delete role", "Role r has 1 assigned users"},
      {"rename user", "0 users with user_name zz found"},
      {"user role", "0 users with user_name zz found"},
      {"delete user", "0 users with user_name zz found"},
      {"unknown role", nullptr},
  };
  for (const Case& c : refused) {
    const std::string what = c.what;
    EXPECT_FALSE(quietly([&] {
      return what == "delete role"   ? session->deleteDravexRole("r")
             : what == "rename user" ? session->renameDravexUser("zz", "y")
             : what == "user role"   ? session->setDravexUserRole("zz", "r")
             : what == "delete user" ? session->deleteDravexUser("zz")
                                     : session->setDravexUserRole("u1", "nope");
    })) << c.what;
    if (c.message) {
      EXPECT_NE(said.find(c.message), std::string::npos) << c.what << ": " << said;
    }
  }
  EXPECT_EQ(peer("select user_id, role_id, user_name from DRAVEX_USERS"), "1|1|u1");
  EXPECT_EQ(peer("select count(*) from DRAVEX_ROLES"), "1");

  // Moved to no role, the user lets the role go.
  ASSERT_TRUE(session->setDravexUserRole("u1", ""));
  ASSERT_TRUE(session->renameDravexRole("r", "q"));
  EXPECT_EQ(peer("select role_name from DRAVEX_ROLES"), "q");
  ASSERT_TRUE(session->deleteDravexRole("q"));
  EXPECT_EQ(peer("select count(*) from DRAVEX_ROLES"), "0");
  EXPECT_EQ(peer("select role_id from DRAVEX_USERS"), "0");
}

TEST_F(SqliteUsersTest, QuotedNamesRoundTrip) {
  const char* names[] = {"o'brien", "x' or '1'='1", "a\"b", "`t`"};
  for (const char* name : names) {
    ASSERT_TRUE(session->createDravexUser(name)) << name;
    int64_t id = 0;
    ASSERT_TRUE(session->getDravexUserId(name, &id)) << name;
    const std::string renamed = std::string(name) + "2";
    ASSERT_TRUE(session->renameDravexUser(name, renamed.c_str())) << name;
    EXPECT_FALSE(session->getDravexUserId(name, &id)) << name;
    ASSERT_TRUE(session->createDravexRole(name)) << name;
    ASSERT_TRUE(session->setDravexUserRole(renamed.c_str(), name)) << name;
  }
  EXPECT_EQ(peer("select user_name, role_id from DRAVEX_USERS order by user_id"),
            "o'brien2|1;x' or '1'='12|2;a\"b2|3;`t`2|4");
  for (const char* name : names) {
    ASSERT_TRUE(session->deleteDravexUser((std::string(name) + "2").c_str())) << name;
    ASSERT_TRUE(session->deleteDravexRole(name)) << name;
  }
  EXPECT_EQ(peer("select count(*) from DRAVEX_USERS"), "0");
  EXPECT_EQ(peer("select count(*) from molecules"), "20");
}

TEST_F(SqliteUsersTest, GrantAndRevokeRows) {
  ASSERT_TRUE(session->createDravexRole("r"));
  ASSERT_TRUE(session->grantDravexRoleAccess("r", stringVector({"db.*.*", "db.t.c"}), intVector({1, 0})));
  EXPECT_EQ(peer("select id, role_id, access, schema_name, table_name, column_name from DRAVEX_ACCESS"),
            "1|1|1|db|*|*");
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({"db.*.x"})));
  EXPECT_EQ(peer("select count(*) from DRAVEX_ACCESS"), "0");

  ASSERT_TRUE(
      session->grantDravexRoleAccess("r", stringVector({"db.t.*", "db.t.c", "o'db.t.*"}), intVector({3, 1, 1})));
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({"db.t.c"})));
  EXPECT_EQ(peer("select schema_name, table_name, column_name, access from DRAVEX_ACCESS order by id"),
            "db|t|*|3;o'db|t|*|1");
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({"o'db.*.*"})));
  EXPECT_EQ(peer("select schema_name from DRAVEX_ACCESS"), "db");
  EXPECT_TRUE(session->transactionDepth == 0);
}

TEST_F(SqliteUsersTest, LoadingARoleOnTheFile) {
  ASSERT_TRUE(session->createDravexRole("reader"));
  ASSERT_TRUE(session->grantDravexRoleAccess("reader", stringVector({"*.*.*", "*.molecules.*"}), intVector({1, 3})));
  ASSERT_TRUE(session->grantDravexRoleAccess("reader", stringVector({"other.x.*"}), intVector({3})));
  int64_t role = 0;
  ASSERT_TRUE(session->getDravexRoleId("reader", &role));
  SqlDatabaseContent content{KivString("")};
  session->getDatabaseContent(false, content, KivString(), 0, 1);
  const std::vector<std::string> tables =
      pythonRows(file, "select name from sqlite_master where type='table' and name not like 'sqlite%'", false);
  ASSERT_EQ(content.tableNames.size(), static_cast<int>(tables.size()));
  for (int i = 0; i < content.tableNames.size(); ++i) EXPECT_EQ(content.tableNames[i].c_str(), tables[i]);
  // "*" schema rows hold for the file's schema; the row of schema other does not.
  ASSERT_TRUE(session->loadRoleDatabaseAccessInfo(role, content));
  EXPECT_EQ(content.access.databaseCode, AccessRead);
  EXPECT_EQ(content.tableAccess("molecules"), AccessModify);
  EXPECT_EQ(content.tableAccess("DRAVEX_ROLES"), AccessRead);
  const int roles = content.findTable("DRAVEX_ROLES");
  ASSERT_GE(roles, 0);
  EXPECT_EQ(content.mainTable[roles], -2);
  // A grant on a table the file does not hold ends the loading.
  ASSERT_TRUE(session->grantDravexRoleAccess("reader", stringVector({"*.gone.*"}), intVector({3})));
  EXPECT_FALSE(session->loadRoleDatabaseAccessInfo(role, content));
}

TEST_F(SqliteUsersTest, PageInputChangesNothing) {
  ASSERT_TRUE(session->createDravexRole("r"));
  ASSERT_TRUE(session->createDravexUser("u"));
  const std::string before = peer("select name from sqlite_master order by name");
  const char* operations[] = {"user", "rename user", "delete user", "role", "rename role",
                              "delete role", "user role", "grant", "revoke"};
  for (const char* o : operations) {
    const std::string what = o;
    sqlitecopy::PageInput page;
    EXPECT_FALSE(quietly([&] {
      return what == "user"          ? session->createDravexUser("v")
             : what == "rename user" ? session->renameDravexUser("u", "w")
             : what == "delete user" ? session->deleteDravexUser("u")
             : what == "role"        ? session->createDravexRole("q")
             : what == "rename role" ? session->renameDravexRole("r", "q")
             : what == "delete role" ? session->deleteDravexRole("r")
             : what == "user role"   ? session->setDravexUserRole("u", "r")
             : what == "grant"       ? session->grantDravexRoleAccess("r", stringVector({"*.*.*"}), intVector({3}))
                                     : session->revokeDravexRoleAccess("r", stringVector({"*.*.*"}));
    })) << o;
    EXPECT_NE(said.find("[3252]"), std::string::npos) << o << ": " << said;
  }
  EXPECT_EQ(peer("select name from sqlite_master order by name"), before);
  EXPECT_EQ(peer("select user_name, role_id from DRAVEX_USERS"), "u|0");
  EXPECT_EQ(peer("select role_name from DRAVEX_ROLES"), "r");
}

TEST_F(SqliteUsersTest, EveryUserMayModify) {
  EXPECT_TRUE(session->currentUserName().isNull());
  for (const char* user : {"", "u1", "root"}) {
    const SqlDatabaseContent c = session->userDatabaseAccess(user, "db");
    EXPECT_TRUE(c.name.isEmpty()) << user;
    EXPECT_FALSE(c.access.unknown);
    EXPECT_EQ(c.access.databaseCode, AccessModify);
    EXPECT_EQ(c.access.databasePartial, AccessModify);
    EXPECT_TRUE(c.access.tableInfo.isNull());
  }
}

TEST_F(SqliteUsersTest, OperationsChangeAllOrNothing) {
  ASSERT_TRUE(session->execQuery("create table t (id integer primary key, a text)"));
  ASSERT_TRUE(session->execQuery("insert into t values (1, 'one'), (2, 'two')"));
  auto stackOf = [](std::vector<KivTableOperation> ops) {
    KivTableOperationStack s;
    s.operations = GVector<KivTableOperation>(0);
    for (const KivTableOperation& op : ops) s.operations.append(op);
    s.position = s.operations.size();
    return s;
  };
  const KivTableOperation insert(OpInsert, "t", "id", 3, stringVector({"a"}), variantVector({KivVariant(KivString("three"))}));
  const KivTableOperation update(OpUpdate, "t", "id", 1, stringVector({"a"}), variantVector({KivVariant(KivString("uno"))}));
  const KivTableOperation remove(OpDelete, "t", "id", 2, stringVector({}), variantVector({}));
  const KivTableOperation badUpdate(OpUpdate, "t", "id", 1, stringVector({"nope"}), variantVector({1}));
  const KivTableOperation missingRow(OpDelete, "t", "id", 99, stringVector({}), variantVector({}));
  struct Case {
    std::vector<KivTableOperation> ops;
    bool answer;
    const char* rows;
  } cases[] = {
      {{insert, badUpdate, remove}, false, "1|one;2|two"},
      {{insert, missingRow, update}, false, "1|one;2|two"},
      {{insert, update, remove}, true, "1|uno;3|three"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quietly([&] { return session->applyOperations(stackOf(c.ops)); }), c.answer) << c.rows;
    EXPECT_EQ(peer("select id, a from t order by id"), c.rows);
    EXPECT_FALSE(session->guardTransaction);
  }
}

// The rights of a user the file names hold on every statement compiled.
class SqliteRightsTest : public SqliteUsersTest {
protected:
  void SetUp() override {
    SqliteUsersTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session->execQuery("create table t (id integer primary key, a, b)"));
    ASSERT_TRUE(session->execQuery("insert into t values (1, 'x', 'y')"));
    ASSERT_TRUE(session->execQuery("create table u (x)"));
    ASSERT_TRUE(session->createDravexUser("u1"));
    ASSERT_TRUE(session->createDravexRole("r"));
    ASSERT_TRUE(session->setDravexUserRole("u1", "r"));
  }
  // The role's grants replaced while no user is set; then the user is u1.
  void grantsAre(std::vector<const char*> objects, std::vector<int> codes) {
    session->connectParams.user = KivString();
    ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({"*.*.*"})));
    KivStringVector o(0);
    NumVector<int> c(0);
    for (const char* x : objects) o.append(x);
    for (int x : codes) c.append(x);
    ASSERT_TRUE(session->grantDravexRoleAccess("r", o, c));
    session->connectParams.user = "u1";
  }
  // Whether the statement compiles and runs; a refusal says why.
  bool runs(const char* sql) {
    const bool ok = quietly([&] { return session->execQuery(sql); });
    // SQLite names a refused column read "prohibited", any other refusal
    // "not authorized".
    if (ok) {
      EXPECT_EQ(said, "") << sql;
    }
    if (!ok) {
      EXPECT_TRUE(said.find("not authorized") != std::string::npos || said.find("is prohibited") != std::string::npos)
          << sql << ": " << said;
    }
    return ok;
  }
};

TEST_F(SqliteRightsTest, StatementsByTheRolesRows) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create table pragma_user_version (v)"));
  struct Case {
    std::vector<const char*> objects;
    std::vector<int> codes;
    std::vector<std::pair<const char*, bool>> statements;
  } cases[] = {
      {{"*.t.*"},
       {1},
       {{"select a, b from t", true},
        {"select x from u", false},
        {"insert into t values (5, 1, 1)", false},
        {"update t set a = 1", false},
        {"delete from t", false},
        {"create table z (q)", false},
        {"drop table u", false},
        {"pragma user_version = 3", false},
        {"pragma table_info(t)", true},
        {"select name from pragma_table_info('t')", true},
        {"create temp table scratch (q)", true}}},
      {{"*.*.*", "*.t.*"},
       {1, 3},
       {{"select x from u", true},
        {"update t set a = 'z' where id = 1", true},
        {"delete from u", false},
        {"create table z (q)", false},
        {"create index i_t_a on t (a)", true}}},
      {{"*.t.a"},
       {1},
       {{"select a from t", true},
        {"select b from t", false},
        {"select id from t", false},
        {"update t set a = 1", false}}},
      {{"*.t.b"},
       {3},
       {{"update t set b = 'w'", true}, {"update t set a = 'w'", false}, {"select a from t", false}}},
      {{"other.t.*", "*.*.*"},
       {3, 3},
       {{"create table z (q)", true}, {"drop table z", true}, {"delete from u", true}}},
      // A column with a check is checked by a table-valued pragma; such a
      // pragma asks for its pragma, and a file table of such a name is the
      // table.
      {{"*.u.*"},
       {3},
       {{"alter table u add column z check (z > 0)", true},
        {"select * from pragma_cache_size", false},
        {"select v from pragma_user_version", false}}},
      {{}, {}, {{"select a from t", false}, {"select count(*) from sqlite_master", true}}},
  };
  for (const Case& c : cases) {
    grantsAre(c.objects, c.codes);
    for (const auto& st : c.statements)
      EXPECT_EQ(runs(st.first), st.second) << st.first << " under " << (c.objects.empty() ? "nothing" : c.objects[0]);
  }
  session->connectParams.user = KivString();
  EXPECT_EQ(peer("select id, a, b from t"), "1|z|w");
  EXPECT_EQ(peer("select count(*) from u"), "0");
}

TEST_F(SqliteRightsTest, UsersTheFileDoesNotNameMayModify) {
  grantsAre({"*.t.*"}, {1});
  for (const char* user : {"", "stranger"}) {
    session->connectParams.user = user;
    EXPECT_TRUE(runs("delete from u")) << user;
    EXPECT_TRUE(runs("create table z (q)")) << user;
    EXPECT_TRUE(runs("drop table z")) << user;
  }
  // A user without a role may do nothing.
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->createDravexUser("nobody"));
  session->connectParams.user = "nobody";
  EXPECT_FALSE(runs("select a from t"));
}

// The rights follow their rows at once: a user who gives up modify on the
// database can no longer change it.
TEST_F(SqliteRightsTest, ChangedRowsHoldForTheNextStatement) {
  grantsAre({".*.*"}, {3});  // the file's schema, named by the empty text
  EXPECT_TRUE(runs("delete from u"));
  ASSERT_TRUE(session->grantDravexRoleAccess("r", stringVector({"*.t.*"}), intVector({1})));
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({".*.*"})));
  EXPECT_FALSE(runs("delete from t"));
  EXPECT_TRUE(runs("select a from t"));
  session->connectParams.user = KivString();
  EXPECT_EQ(peer("select count(*) from t"), "1");
}

// An insert kept under the rights before does not outlive their change by
// the same user.
TEST_F(SqliteRightsTest, KeptInsertGoesWithTheRights) {
  grantsAre({".*.*"}, {3});
  EXPECT_TRUE(session->insertIntoTable("u", stringVector({"x"}), KivVariantVector(1, KivVariant(1)), nullptr));
  ASSERT_TRUE(session->grantDravexRoleAccess("r", stringVector({"*.t.*"}), intVector({1})));
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({".*.*"})));
  EXPECT_EQ(session->connectParams.user, "u1");
  EXPECT_FALSE(quietly(
      [&] { return session->insertIntoTable("u", stringVector({"x"}), KivVariantVector(1, KivVariant(2)), nullptr); }));
  EXPECT_EQ(peer("select x from u"), "1");
}

// A query's statement kept under one user's rights is not run for another
// user: the store goes when the rights are loaded anew.
TEST_F(SqliteRightsTest, KeptQueriesFollowTheUser) {
  grantsAre({"*.t.*"}, {1});
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->createDravexUser("nobody"));
  const char count[] = "select count(*) from t";
  struct Case {
    const char* user;
    bool answer;
  } cases[] = {{"u1", true}, {"u1", true}, {"nobody", false}, {"u1", true}, {"", true}, {"nobody", false}};
  for (const Case& c : cases) {
    session->connectParams.user = c.user;
    int64_t n = -1;
    EXPECT_EQ(session->simpleIntQuery(count, &n), c.answer) << c.user;
    EXPECT_EQ(n, c.answer ? 1 : -1) << c.user;
  }
}

// Sql() on the current connection: a role with read on a table cannot
// delete its rows.
TEST_F(SqliteRightsTest, SqlFunctionIsRefused) {
  session = URefPointer<VekSqlite>();
  setLogical("l_info", 0);
  run(("connect dravex filename=\"" + file + "\"\n").c_str());
  ASSERT_EQ(reported, "");
  URefPointer<VekSql> current = VekSql::instance(KivString());
  ASSERT_TRUE(current);
  ASSERT_TRUE(current->grantDravexRoleAccess("r", stringVector({"*.molecules.*"}), intVector({1})));
  current->connectParams.user = "u1";
  run("x = Sql(\"delete from molecules\")\n");
  EXPECT_NE(reported.find("not authorized"), std::string::npos) << reported;
  run("y = Sql(\"select count(*) n from molecules\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 20);
}

// Reading only (page input) leaves the user's rights in force: a read
// the role does not allow is refused as well.
TEST_F(SqliteRightsTest, ReadsOnlyKeepTheRights) {
  grantsAre({"*.t.*"}, {3});
  ASSERT_TRUE(session->allowReadsOnly(true));
  EXPECT_TRUE(runs("select a from t"));
  EXPECT_FALSE(runs("select x from u"));
  EXPECT_FALSE(runs("delete from t"));
  ASSERT_TRUE(session->allowReadsOnly(false));
  EXPECT_TRUE(runs("delete from t"));
  EXPECT_FALSE(runs("select x from u"));
}

// A change made through a second connection to the file.
void elsewhere(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// What the file holds that the rights guard: its schema, the rows of the
// tables and of the rights tables, the counters and the user version.
const char kFileState[] =
    "select (select group_concat(type || name || coalesce(sql, ''), ';') from (select * from sqlite_master order by "
    "name)), (select group_concat(id || a || b) from t), (select count(*) from u), (select group_concat(user_name || "
    "role_id) from DRAVEX_USERS), (select group_concat(access || table_name) from DRAVEX_ACCESS), (select "
    "group_concat(name || seq) from sqlite_sequence), (select user_version from pragma_user_version)";

// A role that reads t and writes u tries to change t, the rights or the
// file: each statement is refused, the file stays as it was, and the
// rights still hold afterwards.
TEST_F(SqliteRightsTest, AttacksOnTheRightsAreRefused) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create trigger keep after delete on u begin select 1; end"));
  ASSERT_TRUE(session->execQuery("create index i_t on t (a)"));
  grantsAre({"*.t.*", "*.u.*"}, {1, 3});
  session->connectParams.user = KivString();
  const std::string before = peer(kFileState);
  ASSERT_NE(before, "");
  session->connectParams.user = "u1";
  const char* attacks[] = {
      "alter table t drop column b",
      "alter table DRAVEX_USERS drop column role_id",
      "alter table DRAVEX_ACCESS drop column access",
      "alter table DRAVEX_USERS rename to gone",
      "alter table t rename column a to q",
      "alter table u rename column x to q",
      "alter table u rename to renamed",
      "create temp table DRAVEX_USERS (user_id, role_id, user_name)",
      "create temp table dravex_users (user_id, role_id, user_name)",
      ("create temp view DRAVEX_ACCESS as select 1 id, 1 role_id, 3 access, '*' schema_name, '*' table_name, "
       "'*' column_name"),
      "create temp table DRAVEX_ROLES (role_id, role_name)",
      "create trigger plant after insert on u begin delete from t; end",
      "drop trigger keep",
      "delete from sqlite_sequence",
      "update sqlite_sequence set seq = 99",
      "insert into sqlite_sequence values ('t', 5)",
      "pragma temp.ignore_check_constraints = 1",
      "pragma temp.user_version = 9",
      "pragma user_version = 9",
      "pragma main.user_version = 9",
      "pragma optimize",
      "pragma incremental_vacuum",
      "pragma writable_schema = 1",
      "pragma journal_mode = wal",
      "reindex",
      "reindex t",
      "reindex i_t",
      "analyze",
      "analyze t",
      "pragma case_sensitive_like = 1",
      "select group_concat(sql) from sqlite_stmt",
      "select count(*) from dbstat",
  };
  for (const char* attack : attacks) {
    EXPECT_FALSE(runs(attack)) << attack;
    for (const char* probe : {"delete from t", "update t set a = 0", "delete from DRAVEX_ACCESS"})
      EXPECT_FALSE(runs(probe)) << probe << " after " << attack;
    EXPECT_TRUE(runs("select a, b from t")) << attack;
    EXPECT_EQ(peer(kFileState), before) << attack;
  }
  // What the role may do still runs.
  for (const char* allowed : {"pragma user_version", "pragma table_info(t)", "create index i_u on u (x)",
                              "insert into u values (1)", "create temp table scratch (q)"})
    EXPECT_TRUE(runs(allowed)) << allowed;
}

// The rights are read from the file's own tables: a temporary table of a
// table's name does not change its columns, and columns the rights do not
// name (added by another connection, generated) have the table's code.
TEST_F(SqliteRightsTest, RightsDescribeTheFilesTables) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create table g (a, b as (a * 2))"));
  ASSERT_TRUE(session->execQuery("create table `7` (x)"));
  grantsAre({"*.t.a", "*.g.a"}, {1, 1});
  struct Case {
    const char* other;  // run first through a second connection
    const char* sql;
    bool allowed;
  } cases[] = {
      {nullptr, "select a from main.t", true},
      {nullptr, "select b from main.t", false},
      {nullptr, "create temp table t (a, b)", false},
      {"insert into u values (1)", "select b from main.t", false},
      {nullptr, "select a from main.t", true},
      {"alter table t add column c", "select c from main.t", false},
      {nullptr, "select a from g", true},
      {nullptr, "select b from g", false},
      {nullptr, "select x from `7`", false},
      // A table name stored as a number names the table all the same.
      {"insert into DRAVEX_ACCESS (role_id, access, schema_name, table_name, column_name) values (1, 1, '*', 7, '*')",
       "select x from `7`", true},
      // A row of a table the file lacks, read last, leaves the rows before it;
      // one read first leaves those after it.
      {"insert into DRAVEX_ACCESS (role_id, access, schema_name, table_name, column_name) values (1, 3, '*', 'zz', "
       "'*')",
       "select a from main.t", true},
      {"insert into DRAVEX_ACCESS (role_id, access, schema_name, table_name, column_name) values (1, 3, '*', 'a', "
       "'*')",
       "select a from main.t", true},
  };
  for (const Case& c : cases) {
    if (c.other) elsewhere(file, c.other);
    EXPECT_EQ(runs(c.sql), c.allowed) << c.sql << " after " << (c.other ? c.other : "nothing");
  }
}

// Changes of the rights through another connection hold for the next
// statement, for statements compiled before them too; rights that cannot
// be read allow nothing until they can.
TEST_F(SqliteRightsTest, OtherConnectionsChangesHold) {
  grantsAre({"*.*.*"}, {3});
  int64_t n = -1;
  const char count[] = "select count(*) from u";
  ASSERT_TRUE(session->simpleIntQuery(count, &n));
  ASSERT_TRUE(session->simpleIntQuery(count, &n));
  EXPECT_TRUE(runs("insert into u values (1)"));
  URefPointer<VekSqlQuery> pending = session->prepare("delete from u", false);
  ASSERT_TRUE(pending);
  elsewhere(file, "update DRAVEX_ACCESS set access = 1");
  bool deleted = true;
  said = errorsReported([&] {
    try {
      pending->execute(false);
    } catch (const VekSqlError&) {
      deleted = false;
    }
  });
  EXPECT_FALSE(deleted);
  pending = URefPointer<VekSqlQuery>();
  EXPECT_EQ(peer("select count(*) from u"), "1");
  EXPECT_TRUE(runs("select x from u"));
  EXPECT_FALSE(runs("delete from u"));
  elsewhere(file, "delete from DRAVEX_ACCESS");
  EXPECT_FALSE(quietly([&] { return session->simpleIntQuery(count, &n); }));
  EXPECT_FALSE(runs("select x from u"));
  struct Case {
    const char* other;
    bool reads;
  } cases[] = {
      {"update DRAVEX_ACCESS set access = 3; insert into DRAVEX_ACCESS (role_id, access, schema_name, table_name, "
       "column_name) values (1, 3, '*', '*', '*')",
       true},
      {"alter table DRAVEX_USERS rename column user_name to nm", false},
      {"alter table DRAVEX_USERS rename column nm to user_name", true},
      {"alter table DRAVEX_USERS rename to DRAVEX_OLD", true},
      {"create table DRAVEX_USERS (user_name)", false},
      {"drop table DRAVEX_USERS; alter table DRAVEX_OLD rename to DRAVEX_USERS", true},
  };
  for (const Case& c : cases) {
    elsewhere(file, c.other);
    EXPECT_EQ(runs("select x from u"), c.reads) << c.other;
  }
  EXPECT_EQ(peer("select count(*) from u"), "1");
}

// Another connection commits while the rights load, after the user's role
// was read and before the role's rows are: the load reads again, and rights
// that never hold still allow nothing until they do.
struct CommitWhileLoading {
  const std::string* file;
  const char* sql;
  bool everyLoad;
  bool done = false;
};

int commitWhileLoading(unsigned, void* context, void* statement, void*) {
  auto* c = static_cast<CommitWhileLoading*>(context);
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if ((c->everyLoad || !c->done) && sql && std::strstr(sql, "from main.`DRAVEX_ACCESS`")) {
    c->done = true;
    elsewhere(*c->file, c->sql);
  }
  return 0;
}

TEST_F(SqliteRightsTest, LoadRacingACommitReadsAgain) {
  // u1 moves from r to a role that only reads t, while r gains everything.
  const char moved[] =
      "update DRAVEX_USERS set role_id = 2 where user_name = 'u1'; insert into DRAVEX_ACCESS (role_id, access, "
      "schema_name, table_name, column_name) values (1, 3, '*', '*', '*')";
  struct Case {
    const char* other;
    bool everyLoad;
    bool reads;
  } cases[] = {
      {moved, false, true},
      {"insert into u values (1)", true, false},
  };
  for (const Case& c : cases) {
    grantsAre({"*.t.*"}, {1});
    session->connectParams.user = KivString();
    if (c.other == moved) {
      ASSERT_TRUE(session->createDravexRole("reader"));
      ASSERT_TRUE(session->grantDravexRoleAccess("reader", stringVector({"*.t.*"}), intVector({1})));
    }
    session->connectParams.user = "u1";
    ASSERT_TRUE(runs("select a from t"));
    elsewhere(file, "insert into u values (42)");
    CommitWhileLoading commit{&file, c.other, c.everyLoad};
    sqlite3_trace_v2(session->handle, SQLITE_TRACE_STMT, commitWhileLoading, &commit);
    EXPECT_FALSE(runs("delete from t")) << c.other;
    EXPECT_EQ(runs("select a from t"), c.reads) << c.other;
    sqlite3_trace_v2(session->handle, 0, nullptr, nullptr);
    EXPECT_TRUE(commit.done) << c.other;
    EXPECT_FALSE(runs("delete from t")) << c.other;
    EXPECT_TRUE(runs("select a from t")) << c.other;
    EXPECT_EQ(peer("select count(*) from t"), "1") << c.other;
  }
}

// The users table is found by its name in any case; an object of its name
// that is not a table allows nothing.
TEST_F(SqliteRightsTest, UsersTableNameInAnyCase) {
  grantsAre({"*.t.*"}, {1});
  struct Case {
    const char* other;
    bool reads;
    bool deletes;
  } cases[] = {
      {"alter table DRAVEX_USERS rename to kept; alter table kept rename to dravex_users", true, false},
      {"alter table dravex_users rename to kept; alter table kept rename to Dravex_Users", true, false},
      {"alter table Dravex_Users rename to kept; create view DRAVEX_USERS as select * from kept", false, false},
      {"drop view DRAVEX_USERS; create view dravex_users as select * from kept", false, false},
      {"drop view dravex_users; create index dravex_USERS on u (x)", false, false},
      {"drop index dravex_USERS; alter table kept rename to DRAVEX_USERS", true, false},
  };
  for (const Case& c : cases) {
    elsewhere(file, c.other);
    EXPECT_EQ(runs("select a from t"), c.reads) << c.other;
    EXPECT_EQ(runs("delete from u"), c.deletes) << c.other;
  }
}

// Statements stepped without execute run under the rights as they are
// when they start: those prepared before the user was set, and those
// prepared under rights another connection has since taken back.
TEST_F(SqliteRightsTest, StatementsSteppedWithoutExecuteHoldTheRights) {
  struct Case {
    bool beforeUser;  // prepared with no user set, else under writes on t
    bool forId;       // run through the prepared queries for an id, else fetchRow
    const char* sql;
  } cases[] = {
      {true, false, "delete from t returning id"},
      {true, true, "delete from t where id = ?1"},
      {false, false, "delete from t returning id"},
      {false, true, "delete from t where id = ?1"},
      {false, false, "update t set a = 'z' returning id"},
  };
  for (const Case& c : cases) {
    grantsAre({"*.t.*"}, {c.beforeUser ? 1 : 3});
    if (c.beforeUser) session->connectParams.user = KivString();
    ASSERT_TRUE(runs("select a from t"));
    GVector<URefPointer<VekSqlQuery>> queries(0);
    queries.append(session->prepare(c.sql, false));
    ASSERT_TRUE(queries[0]) << c.sql;
    if (c.beforeUser) session->connectParams.user = "u1";
    else elsewhere(file, "update DRAVEX_ACCESS set access = 1");
    bool ran = true;
    said = errorsReported([&] {
      try {
        ran = c.forId ? session->executePraparedQueriesForId(queries, 1) : queries[0]->fetchRow() == 1;
      } catch (const VekSqlError&) {
        ran = false;
      }
    });
    queries = GVector<URefPointer<VekSqlQuery>>(0);
    EXPECT_FALSE(ran) << c.sql;
    EXPECT_EQ(peer("select id, a from t"), "1|x") << c.sql << (c.beforeUser ? " before the user" : " revoked");
  }
}

// A restricted user's temporary code may not stand before the file's
// tables nor run under another user: no temporary trigger on a table of
// the file, no temporary object of a file table's or view's name; the
// temporary objects go when the user changes, the empty user's too.
TEST_F(SqliteRightsTest, TemporaryCodeStaysWithTheUser) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create view pub as select a from t"));
  grantsAre({"*.t.*", "*.u.*"}, {1, 3});
  const std::pair<const char*, bool> statements[] = {
      {"create temp table pub (a)", false},
      {"create temp view PUB as select 1 a", false},
      {"create temp trigger tt after insert on main.u begin delete from t; end", false},
      {"create temp trigger tt after insert on u begin select 1; end", false},
      {"create temp trigger tt after update on t begin select 1; end", false},
      {"create temp trigger tt after insert on DRAVEX_ACCESS begin select 1; end", false},
      {"create temp view t as select 1 id, 'fake' a, 'fake' b", false},
      {"create temp view T as select 1 id", false},
      {"create temp table u (x)", false},
      {"create temp table scratch (q)", true},
      {"create temp trigger ts after insert on scratch begin select 1; end", true},
      {"create temp view w as select q from scratch", true},
      {"create temp trigger tw instead of insert on w begin delete from t; end", true},
      {"insert into w values (1)", false},
      {"insert into scratch values (1)", true},
  };
  for (const auto& s : statements) EXPECT_EQ(runs(s.first), s.second) << s.first;
  const char code[] =
      "select group_concat(type || ' ' || name) from (select type, name from temp.sqlite_master order by name)";
  // The file gains a table of the temporary table's name: the next user
  // writes the file's.
  struct Case {
    const char* made;  // by the user before the change
    const char* user;
    const char* left;
  } cases[] = {
      {nullptr, "u1", "table scratch,trigger ts,trigger tw,view w"},
      {nullptr, "", "none"},
      {"create temp table e (x); create temp view ev as select 1; create temp trigger et after insert on e begin "
       "select 1; end",
       "u1", "none"},
  };
  elsewhere(file, "create table scratch (q)");
  for (const Case& c : cases) {
    if (c.made) {
      ASSERT_TRUE(runs(c.made));
    }
    session->connectParams.user = c.user;
    EXPECT_TRUE(runs("select 1")) << c.user;
    EXPECT_EQ(std::string(session->simpleStringQuery(code, "none").c_str()), c.left) << c.user;
    if (!*c.user) {
      EXPECT_TRUE(runs("insert into scratch values ('file')"));
    }
  }
  EXPECT_EQ(peer("select group_concat(q) from scratch"), "file");
  EXPECT_EQ(peer("select id, a, b from t"), "1|x|y");
}

// An action that names no table is a read or is refused.
TEST_F(SqliteRightsTest, ActionsWithoutATable) {
  grantsAre({"*.t.*", "*.u.*"}, {1, 3});
  ASSERT_TRUE(runs("select a from t"));
  struct Case {
    int action;
    int answer;
  } cases[] = {
      {SQLITE_READ, SQLITE_OK},
      {SQLITE_INSERT, SQLITE_DENY},
      {SQLITE_UPDATE, SQLITE_DENY},
      {SQLITE_DELETE, SQLITE_DENY},
      {SQLITE_DROP_TABLE, SQLITE_DENY},
      {SQLITE_CREATE_INDEX, SQLITE_DENY},
      {SQLITE_DROP_INDEX, SQLITE_DENY},
  };
  for (const Case& c : cases)
    EXPECT_EQ(session->authorizeRights(c.action, nullptr, nullptr, "main"), c.answer) << c.action;
}

// Temporary tables of the metadata tables' names do not change the rights:
// a restricted user makes none, as a virtual table or by a rename (no
// temporary table of such a user is renamed: SQLite does not tell the new
// name, which could be a file table's as well).
TEST_F(SqliteRightsTest, TemporaryMetadataNamesAllowNothing) {
  grantsAre({"*.t.*", "*.u.*"}, {1, 3});
  struct Case {
    const char* user;
    const char* sql;
    bool runs;
    bool reads;  // select a from t afterwards, by u1
  } cases[] = {
      {"u1", "create virtual table temp.DRAVEX_ACCESS using fts4(a)", false, true},
      {"u1", "create virtual table temp.dravex_users using fts4(a)", false, true},
      {"u1", "create virtual table temp.t using fts4(a)", false, true},
      {"u1", "create virtual table temp.words using fts4(a)", true, true},
      {"u1", "create temp table xx (q)", true, true},
      {"u1", "alter table temp.xx rename to DRAVEX_ACCESS", false, true},
      {"u1", "alter table temp.xx rename to t", false, true},
      {"u1", "alter table temp.xx rename to zz", false, true},
      {"u1", "alter table temp.xx rename column q to r", false, true},
      {"u1", "alter table temp.xx add column r", true, true},
  };
  for (const Case& c : cases) {
    session->connectParams.user = c.user;
    EXPECT_EQ(runs(c.sql), c.runs) << c.sql;
    session->connectParams.user = "u1";
    EXPECT_EQ(runs("select a from t"), c.reads) << c.sql;
    EXPECT_FALSE(runs("delete from t")) << c.sql;
  }
  EXPECT_EQ(peer("select id, a, b from t"), "1|x|y");
}

// A temporary object of a metadata table's name, in any case, made by a
// user before the file names him (through another connection) leaves his
// rights allowing nothing while it stands, whatever case LIKE matches
// (the file's rights tables are read, and names are matched without
// case). Until they can be read he makes no temporary table either.
TEST_F(SqliteRightsTest, TemporaryMetadataNamesBeforeTheUserIsNamed) {
  grantsAre({"*.t.*"}, {1});
  session->connectParams.user = "stranger";
  struct Case {
    const char* made;  // by the user while the file does not name him
    const char* drop;
  } cases[] = {
      {"create temp table xx (id, role_id, access, schema_name, table_name, column_name); insert into xx values (1, "
       "1, 3, '*', '*', '*'); alter table temp.xx rename to DRAVEX_ACCESS",
       "drop table temp.DRAVEX_ACCESS"},
      {"pragma case_sensitive_like = 1; create temp table dravex_access (id, role_id, access, schema_name, "
       "table_name, column_name); insert into temp.dravex_access values (1, 1, 3, '*', '*', '*')",
       "drop table temp.dravex_access"},
      {"create temp view Dravex_Users as select 1 user_id, 1 role_id, 'stranger' user_name",
       "drop view temp.Dravex_Users"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(runs(c.made)) << c.made;
    elsewhere(file, "insert into DRAVEX_USERS (role_id, user_name) values (1, 'stranger')");
    for (const char* sql : {"select a from t", "delete from t", "update t set a = 'w'", "create temp table u (x)"})
      EXPECT_FALSE(runs(sql)) << sql << " after " << c.made;
    elsewhere(file, "delete from DRAVEX_USERS where user_name = 'stranger'");
    EXPECT_TRUE(runs(c.drop)) << c.drop;
  }
  elsewhere(file, "insert into DRAVEX_USERS (role_id, user_name) values (1, 'stranger')");
  EXPECT_TRUE(runs("select a from t"));
  EXPECT_FALSE(runs("delete from t"));
  EXPECT_EQ(peer("select id, a, b from t"), "1|x|y");
}

// A grant undone by its transaction's rollback is not kept; one committed
// holds.
TEST_F(SqliteRightsTest, RolledBackGrantsDoNotHold) {
  struct Case {
    const char* end;
    bool deletes;
  } cases[] = {{"rollback", false}, {"commit", true}};
  for (const Case& c : cases) {
    grantsAre({"*.t.*", "*.DRAVEX_ACCESS.*"}, {1, 3});
    EXPECT_TRUE(runs("begin"));
    EXPECT_TRUE(runs("insert into DRAVEX_ACCESS (role_id, access, schema_name, table_name, column_name) values (1, 3, "
                     "'*', '*', '*')"));
    EXPECT_TRUE(runs("select a from t"));
    EXPECT_TRUE(runs(c.end));
    EXPECT_EQ(runs("delete from u"), c.deletes) << c.end;
  }
}

// A rename rewrites what names the renamed table or column in other
// tables too (their foreign keys), a dropped column the quotes of every
// view and trigger: they need the database's write, and a refused one
// leaves every table's and view's text as it was.
TEST_F(SqliteRightsTest, RenamesNeedTheDatabasesWrite) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create table p (id integer primary key, k unique, z)"));
  ASSERT_TRUE(session->execQuery("create table c (x references p(k))"));
  ASSERT_TRUE(session->execQuery("create view cv as select \"lit\" as l from c"));
  const char schema[] =
      "select group_concat(name || ':' || sql, ';') from (select name, sql from sqlite_master "
      "where name in ('p', 'p2', 'c', 'cv') order by name)";
  struct Case {
    std::vector<const char*> objects;
    std::vector<int> codes;
    const char* sql;
    bool runs;
  } cases[] = {
      {{"*.p.*", "*.c.*"}, {3, 1}, "alter table p rename column k to k2", false},
      {{"*.p.*", "*.c.*"}, {3, 1}, "alter table p rename to p2", false},
      {{"*.p.*", "*.c.*"}, {3, 3}, "alter table p drop column z", false},
      {{"*.p.*", "*.c.*"}, {3, 1}, "alter table p add column y", true},
      {{"*.p.*", "*.c.*"}, {3, 3}, "alter table p rename column k to k2", false},
      {{"*.*.*"}, {3}, "alter table p rename column k to k2", true},
      {{"*.*.*"}, {3}, "alter table p rename to p2", true},
      {{"*.*.*"}, {3}, "alter table p2 drop column z", true},
  };
  for (const Case& c : cases) {
    grantsAre(c.objects, c.codes);
    const std::string before = peer(schema);
    EXPECT_EQ(runs(c.sql), c.runs) << c.sql;
    if (!c.runs) {
      EXPECT_EQ(peer(schema), before) << c.sql;
    }
  }
  EXPECT_EQ(peer("select sql from sqlite_master where name = 'c'"), "CREATE TABLE c (x references \"p2\"(k2))");
}

// Dropping a table the user may write deletes its autoincrement counter
// with it, in that statement only: the counters stay closed to every other
// write, the next statement of the same text too.
TEST_F(SqliteRightsTest, DroppingAnAutoincrementTable) {
  session->connectParams.user = KivString();
  for (const char* table : {"s1", "s2", "s3"}) {
    ASSERT_TRUE(session->execQuery(
        ("create table " + std::string(table) + " (id integer primary key autoincrement, v)").c_str()));
    ASSERT_TRUE(session->execQuery(("insert into " + std::string(table) + " (v) values (1)").c_str()));
  }
  grantsAre({"*.s1.*", "*.s2.*", "*.s3.*"}, {3, 3, 3});
  const char counters[] =
      "select coalesce(group_concat(name, ','), '') from (select name from sqlite_sequence where name like 's_' "
      "order by name)";
  struct Case {
    const char* sql;
    bool runs;
    const char* counters;  // left afterwards
  } cases[] = {
      {"drop table s1", true, "s2,s3"},
      {"drop table s2; delete from sqlite_sequence", false, "s3"},
      {"delete from sqlite_sequence where name = 's3'", false, "s3"},
      {"update sqlite_sequence set seq = 9 where name = 's3'", false, "s3"},
      {"drop table s3", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs(c.sql), c.runs) << c.sql;
    EXPECT_EQ(peer(counters), c.counters) << c.sql;
  }
  EXPECT_EQ(peer("select group_concat(name, ',') from sqlite_sequence"), "DRAVEX_USERS,DRAVEX_ROLES,DRAVEX_ACCESS");
}

// A drop deletes the autoincrement counter and the statistics of what it
// drops by itself; a trigger it fires (by a foreign key's cascade) gets
// no such write, nor the next statement of the text.
// A temporary table over the page statistics would give every table's row
// count and size, the rights tables' too; the key check tells the row ids
// of its table and which keys the parents hold. Neither is a read the
// user was granted.
TEST_F(SqliteRightsTest, PageStatisticsAndKeyChecksTellNothingUngranted) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create table par (id integer primary key, secret)"));
  ASSERT_TRUE(session->execQuery("insert into par values (3, 's3'), (5, 's5')"));
  ASSERT_TRUE(session->execQuery("create table ch (id integer primary key, pid references par(id))"));
  ASSERT_TRUE(session->execQuery("insert into ch values (7, 1), (42, 2)"));
  grantsAre({"*.u.*"}, {3});
  EXPECT_FALSE(runs("select id from ch"));
  for (const char* sql : {"create virtual table temp.st using dbstat", "create virtual table temp.st using dbstat(main)",
                          "create virtual table st using dbstat", "select rowid from pragma_foreign_key_check('ch')",
                          "pragma foreign_key_check(ch)", "pragma foreign_key_check"})
    EXPECT_FALSE(runs(sql)) << sql;
  // Write on the child alone: its rows checked against the parent would
  // give the parent's ids.
  grantsAre({"*.ch.*"}, {3});
  EXPECT_FALSE(runs("select id from par"));
  EXPECT_FALSE(runs("select rowid from pragma_foreign_key_check('ch')"));
  EXPECT_TRUE(runs("select count(*) from pragma_table_info('ch')"));
}

// The autoincrement counters and the statistics hold a row for any table
// (its highest row id, its row count and index sizes): a role that does
// not read every table reads neither, directly or inside another
// statement, even of a table it writes; one that reads every table, one
// of them in part, reads both.
TEST_F(SqliteRightsTest, CountersAndStatisticsNeedEveryTable) {
  session->connectParams.user = KivString();
  for (const char* sql :
       {"create table sec (id integer primary key autoincrement, secret)",
        "insert into sec (secret) values ('s1'), ('s2'), ('s3')", "create index sec_s on sec (secret)", "analyze"})
    ASSERT_TRUE(session->execQuery(sql)) << sql;
  ASSERT_EQ(peer("select seq from sqlite_sequence where name = 'sec'"), "3");
  ASSERT_NE(peer("select stat from sqlite_stat1 where tbl = 'sec'"), "");
  const char* reads[] = {
      "select * from sqlite_stat1",
      "select stat from sqlite_stat1 where tbl = 'sec'",
      "select count(*) from sqlite_stat1",
      "select seq from sqlite_sequence where name = 'sec'",
      "select count(*) from sqlite_sequence",
      "select name from sqlite_sequence",
      "select count(*) from t where a = (select name from sqlite_sequence where seq = 3)",
      "with x as (select tbl from main.sqlite_stat1) select count(*) from x",
  };
  grantsAre({"*.t.*", "*.sec.*"}, {1, 3});
  for (const char* sql : reads) EXPECT_FALSE(runs(sql)) << sql;
  // What the role grants still reads, the schema too; a row of a table it
  // writes moves that table's counter.
  EXPECT_TRUE(runs("select a from t"));
  EXPECT_TRUE(runs("select count(*) from sqlite_master"));
  EXPECT_TRUE(runs("insert into sec (secret) values ('s4')"));
  EXPECT_EQ(peer("select seq from sqlite_sequence where name = 'sec'"), "4");
  // Every table of the file, t by one column.
  std::vector<std::string> objects;
  for (const std::string& table :
       pythonRows(file, "select name from sqlite_master where type = 'table' and name not like 'sqlite%'", false))
    objects.push_back("*." + table + (table == "t" ? ".a" : ".*"));
  ASSERT_GT(objects.size(), 3u) << "python3 with sqlite3 is needed";
  std::vector<const char*> names;
  for (const std::string& o : objects) names.push_back(o.c_str());
  grantsAre(names, std::vector<int>(names.size(), 1));
  EXPECT_FALSE(runs("select b from t"));
  for (const char* sql : reads) EXPECT_TRUE(runs(sql)) << sql;
}

// Temporary objects kept by a statement still running cannot be dropped
// when the user changes: until they are, the next user (none here) may do
// nothing with the file; once the statement ends they go.
TEST_F(SqliteRightsTest, TemporaryObjectsHeldByAStatementGoWhenItEnds) {
  grantsAre({"*.u.*"}, {3});
  ASSERT_TRUE(runs("create temp table z (a)"));
  ASSERT_TRUE(runs("insert into z values (1), (2)"));
  sqlite3_stmt* st = nullptr;
  ASSERT_TRUE(session->prepareQuery("select a from temp.z", &st));
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  session->connectParams.user = KivString();
  EXPECT_FALSE(runs("select count(*) from t"));
  sqlite3_finalize(st);
  EXPECT_TRUE(runs("select count(*) from t"));
  int64_t n = -1;
  ASSERT_TRUE(session->simpleIntQuery("select count(*) from temp.sqlite_master", &n));
  EXPECT_EQ(n, 0);
}

TEST_F(SqliteRightsTest, DropsDeleteTheirOwnCountersAndStatistics) {
  session->connectParams.user = KivString();
  const char* setup[] = {
      "create table p (id integer primary key autoincrement, v)",
      "create table c (pid references p(id) on delete cascade)",
      "create table s (id integer primary key autoincrement, v)",
      "create index sv on s (v)",
      "create table o (id integer primary key autoincrement)",
      "insert into p (v) values (1)",
      "insert into c values (1)",
      "insert into s (v) values (1)",
      "insert into o default values",
      "create trigger cgone after delete on c begin delete from sqlite_sequence; delete from sqlite_stat1; end",
      "analyze",
      "pragma foreign_keys = 1",
  };
  for (const char* sql : setup) ASSERT_TRUE(session->execQuery(sql)) << sql;
  grantsAre({"*.p.*", "*.c.*", "*.s.*", "*.o.*"}, {3, 3, 3, 3});
  const char left[] =
      "select (select group_concat(name, ',') from (select name from sqlite_sequence where name in ('p', 's', 'o') "
      "order by name)) || ' ' || (select group_concat(tbl || '.' || coalesce(idx, ''), ',') from (select tbl, idx "
      "from sqlite_stat1 where tbl in ('p', 'c', 's', 'o') order by tbl, idx))";
  struct Case {
    const char* sql;
    bool runs;
    const char* left;  // counters and statistics afterwards
  } cases[] = {
      {"drop table p", false, "o,p,s c.,o.,p.,s.sv"},
      {"drop index sv; delete from sqlite_stat1", false, "o,p,s c.,o.,p."},
      {"drop table s", true, "o,p c.,o.,p."},
      {"drop table o; delete from sqlite_sequence", false, "p c.,p."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runs(c.sql), c.runs) << c.sql;
    EXPECT_EQ(peer(left), c.left) << c.sql;
  }
}

// The wait the rights' reads use leaves the connection's busy timeout as
// it was set, by the user or before him.
TEST_F(SqliteRightsTest, BusyTimeoutSurvivesTheRightsReads) {
  grantsAre({"*.t.*"}, {1});
  struct Case {
    const char* setter;
    const char* reader;
    int timeout;
  } cases[] = {{"stranger", "stranger", 5000}, {"", "stranger", 7000}, {"stranger", "", 3000}};
  for (const Case& c : cases) {
    session->connectParams.user = c.setter;
    ASSERT_TRUE(runs(("pragma busy_timeout = " + std::to_string(c.timeout)).c_str()));
    session->connectParams.user = c.reader;
    int64_t n = -1;
    ASSERT_TRUE(session->simpleIntQuery("pragma busy_timeout", &n));
    EXPECT_EQ(n, c.timeout) << c.setter << " then " << c.reader;
  }
}

// Column grants are found by the column's name without case, as SQLite
// names columns, among many columns too.
TEST_F(SqliteRightsTest, ColumnGrantsByName) {
  session->connectParams.user = KivString();
  std::string wide = "create table w (";
  for (int i = 0; i < 40; ++i) wide += (i ? ", c" : "c") + std::to_string(i);
  ASSERT_TRUE(session->execQuery((wide + ")").c_str()));
  grantsAre({"*.t.a", "*.w.c3", "*.w.c12", "*.w.c39"}, {3, 1, 1, 3});
  for (int i = 0; i < 40; ++i) {
    const std::string column = "c" + std::to_string(i);
    EXPECT_EQ(runs(("select " + column + " from w").c_str()), i == 3 || i == 12 || i == 39) << column;
    EXPECT_EQ(runs(("update w set " + column + " = 1").c_str()), i == 39) << column;
  }
  struct Case {
    int action;
    const char* column;
    int answer;
  } cases[] = {
      {SQLITE_READ, "a", SQLITE_OK},      {SQLITE_READ, "A", SQLITE_OK},   {SQLITE_UPDATE, "A", SQLITE_OK},
      {SQLITE_READ, "b", SQLITE_DENY},    {SQLITE_READ, "B", SQLITE_DENY}, {SQLITE_READ, "aa", SQLITE_DENY},
      {SQLITE_UPDATE, "ID", SQLITE_DENY},
  };
  for (const Case& c : cases)
    EXPECT_EQ(session->authorizeRights(c.action, "t", c.column, "main"), c.answer) << c.action << " " << c.column;
}

// The texts of the statements a connection starts.
int logStatement(unsigned, void* context, void* statement, void*) {
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  if (sql) static_cast<std::vector<std::string>*>(context)->push_back(sql);
  return 0;
}

int countContaining(const std::vector<std::string>& texts, const char* part) {
  int n = 0;
  for (const std::string& text : texts) n += text.find(part) != std::string::npos;
  return n;
}

// After another connection's commit only what it may have changed is read
// again: the grants when the schema stayed, the tables when it changed,
// and of the tables' columns only those of tables with column grants.
TEST_F(SqliteRightsTest, CommitsReadAgainWhatTheyChanged) {
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->execQuery("create table g (x, y)"));
  grantsAre({"*.t.a", "*.u.*"}, {1, 3});
  ASSERT_TRUE(runs("select a from t"));
  std::vector<std::string> log;
  sqlite3_trace_v2(session->handle, SQLITE_TRACE_STMT, logStatement, &log);
  struct Case {
    const char* other;
    const char* sql;
    bool allowed;
    int tableLists;   // reads of the file's list of tables
    int columnLists;  // tables whose columns were read
  } cases[] = {
      {"insert into u values (1)", "select a from t", true, 0, 0},
      {"update DRAVEX_ACCESS set access = 3 where table_name = 't'", "update t set a = 'w'", true, 0, 0},
      {"insert into DRAVEX_ACCESS (role_id, access, schema_name, table_name, column_name) values (1, 1, '*', 'g', "
       "'x')",
       "select x from g", true, 0, 1},
      {"insert into u values (2)", "select y from g", false, 0, 0},
      {"alter table u add column z", "select b from t", false, 1, 2},
  };
  for (const Case& c : cases) {
    elsewhere(file, c.other);
    log.clear();
    EXPECT_EQ(runs(c.sql), c.allowed) << c.other;
    EXPECT_EQ(countContaining(log, "type='table' and name not like"), c.tableLists) << c.other;
    EXPECT_EQ(countContaining(log, "pragma_table_xinfo"), c.columnLists) << c.other;
  }
  sqlite3_trace_v2(session->handle, 0, nullptr, nullptr);
}

// Rights read again as they were (another connection's commit of rows)
// keep the statements compiled under them; a change of user, to another
// of the same role too, lets them go: their texts are the previous
// user's.
TEST_F(SqliteRightsTest, UnchangedRightsKeepCompiledStatements) {
  grantsAre({"*.t.*", "*.u.*"}, {1, 3});
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->createDravexUser("u2"));
  ASSERT_TRUE(session->setDravexUserRole("u2", "r"));
  const char count[] = "select count(*) from t";
  auto runsOf = [&](const char* text) {
    for (int i = 0; i < session->keptStatements.size(); ++i)
      if (session->keptStatements[i].text == text)
        return sqlite3_stmt_status(session->keptStatements[i].statement, SQLITE_STMTSTATUS_RUN, 0);
    return 0;
  };
  int64_t n = -1;
  struct Case {
    const char* user;
    int runs;  // of the kept statement, this one included
  } cases[] = {{"u1", 1}, {"u1", 2}, {"", 1}, {"u2", 1}, {"u2", 2}};
  for (const Case& c : cases) {
    session->connectParams.user = c.user;
    ASSERT_TRUE(session->simpleIntQuery(count, &n)) << c.user;
    EXPECT_EQ(runsOf(count), c.runs) << c.user;
  }
  for (int row = 1; row <= 2; ++row) {
    elsewhere(file, "insert into t (a, b) values ('p', 'q')");
    ASSERT_TRUE(session->insertIntoTable("u", stringVector({"x"}), KivVariantVector(1, KivVariant(row)), nullptr));
  }
  ASSERT_FALSE(session->insertText.isNull());
  EXPECT_EQ(runsOf(session->insertText.c_str()), 2);
  // Rights that changed let them go.
  session->connectParams.user = KivString();
  ASSERT_TRUE(session->revokeDravexRoleAccess("r", stringVector({"*.u.*"})));
  session->connectParams.user = "u2";
  EXPECT_FALSE(quietly(
      [&] { return session->insertIntoTable("u", stringVector({"x"}), KivVariantVector(1, KivVariant(3)), nullptr); }));
  EXPECT_EQ(peer("select group_concat(x) from u"), "1,2");
}

// Another connection's write lock keeps the rights from being read: the
// statement does not run and SQLite's busy error is reported, not a
// refusal; once the lock is gone the rights hold as before.
TEST_F(SqliteRightsTest, LockedFileReportsBusy) {
  grantsAre({"*.t.*"}, {1});
  ASSERT_TRUE(runs("select a from t"));
  URefPointer<VekSqlQuery> prepared = session->prepare("select a from t", false);
  ASSERT_TRUE(prepared);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin exclusive; insert into u values (1)", nullptr, nullptr, nullptr), SQLITE_OK);
  struct Case {
    const char* how;
    const char* message;
  } cases[] = {
      {"select a from t", "database is locked"},
      {"prepare", "database is locked"},
      {"step", "sqlite step error: busy"},
  };
  for (const Case& c : cases) {
    const std::string how = c.how;
    bool ran = true;
    said = errorsReported([&] {
             try {
               ran = how == "step"      ? prepared->fetchRow() == 1
                     : how == "prepare" ? bool(session->prepare("select count(*) from t", false))
                                        : session->execQuery(c.how);
             } catch (const VekSqlError&) {
               ran = false;
             }
           }) +
           testshell::drain(out);
    EXPECT_FALSE(ran) << c.how;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.how << ": " << said;
    EXPECT_EQ(said.find("not authorized"), std::string::npos) << c.how << ": " << said;
  }
  ASSERT_EQ(sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(prepared->fetchRow(), 1);
  prepared = URefPointer<VekSqlQuery>();
  EXPECT_TRUE(runs("select a from t"));
  EXPECT_FALSE(runs("delete from t"));
  EXPECT_EQ(peer("select count(*) from t"), "1");
}

// A temporary trigger stands on the user's own temporary objects, their
// names matched without case; never on a name of the file's tables, one
// made by another connection after a temporary table of the name went.
TEST_F(SqliteRightsTest, TemporaryTriggersOnOwnObjects) {
  grantsAre({"*.t.*", "*.u.*"}, {1, 3});
  ASSERT_TRUE(runs("select a from t"));
  ASSERT_EQ(session->authorizeRights(SQLITE_CREATE_TEMP_TABLE, "Scratch", nullptr, "temp"), SQLITE_OK);
  struct Case {
    const char* table;
    int answer;
  } cases[] = {{"Scratch", SQLITE_OK},    {"SCRATCH", SQLITE_OK}, {"scratch", SQLITE_OK},
               {"scratch2", SQLITE_DENY}, {"u", SQLITE_DENY},     {"U", SQLITE_DENY}};
  for (const Case& c : cases)
    EXPECT_EQ(session->authorizeRights(SQLITE_CREATE_TEMP_TRIGGER, "tr", c.table, "temp"), c.answer) << c.table;
  EXPECT_TRUE(runs("create temp table q9 (x)"));
  EXPECT_TRUE(runs("drop table temp.q9"));
  elsewhere(file, "create table q9 (x)");
  EXPECT_FALSE(runs("create temp trigger tq after insert on main.q9 begin delete from u; end"));
}

// The shell tables that browse a table of a registered session go when
// it disconnects.
TEST_F(SqliteUsersTest, BrowseTablesGoOnDisconnect) {
  VekSql::addInstance(URefPointer<VekSql>(session.get()), KivString());
  const KivString connection = session->connectionDescriptionString();
  for (const char* name : {"v1", "v2"}) {
    VekTable t;
    t.makeInShell(name, 0, false);
    ASSERT_FALSE(t.isNull());
    t.addSHeader("queryConnection", connection, -1, 0);
    t.addSHeader("querySource", "molecules", -1, 0);
    t.record()->flags |= TB_SQL_LINKED;
  }
  EXPECT_STREQ(session->findBrowseTableFor("molecules").record()->name, "v1");
  session->disconnect();
  for (int i = sh->nSysTables; i < sh->nTables; ++i) EXPECT_STRNE(sh->vatb[i].name, "v1");
  EXPECT_TRUE(session->findBrowseTableFor("molecules").isNull());
}

}  // namespace sqlite_users_test
