// Tests of the users, roles and grants of a chemical database on the
// recording fake: the statements with their bound names, the messages of
// failed changes, the loading of a role's rights into a content, and the
// session's writable switch, writable-schema search and password change.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_user_test {

using testvalues::stringVector;
using testvalues::variantVector;
using testvalues::intVector;
using sqlfake::codeOf;
using sqlfake::FakeSession;
using sqlfake::rowsReply;

// The fake looks up replies and bindings by the exact statement text, so this string must match
// what the client sends character for character; one changed blank and the lookup would go
// unanswered.
const char kRoleLookup[] = "select role_id from `DRAVEX_ROLES` where role_name=?1";

// The values bound to a text, as "value,value".
std::string boundTo(const FakeSession& s, const std::string& text) {
  auto it = s.schemaBindings.find(text);
  if (it == s.schemaBindings.end()) return "<none>";
  std::string v;
  // The comma is added only once v holds something, so an empty value in the middle still shows as
  // in "2,,t,c", while an empty first value leaves no mark.
  for (const auto& b : it->second) v += (v.empty() ? "" : ",") + std::string(b.second.toString().c_str());
  return v;
}

// Each test gets a new fake session whose defaults let a change go through. Tests run calls that
// may print through quietly and then read the captured text from said.
class UserTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // If the base set-up failed, s stays null; googletest then skips the test body, so nothing
    // dereferences it.
    if (HasFatalFailure()) return;
    s = new FakeSession;
    // keep holds the reference that owns the fake, and s is only a typed view of it for reaching
    // the members of FakeSession. No test deletes s.
    keep = URefPointer<VekSql>(s);
    s->writable = true;
    s->privilege = 1;  // every table exists
  }
  // Answers the role lookup with one row holding the id. The reply stands until it is replaced, so
  // several calls in one test can look up the same role.
  void roleIs(int id) { s->answer(kRoleLookup, rowsReply({variantVector({KivVariant(id)})})); }

  FakeSession* s = nullptr;
  URefPointer<VekSql> keep;
};

// A change to a user succeeds only if it touched exactly one row: 0 rows and 2 rows are both
// refused, and the message carries the count.
TEST_F(UserTest, UserChangesCountTheirRows) {
  struct Case {
    const char* what;
    int affected;
    bool answer;
    const char* text;
    // The values come in the order of their parameter numbers, not of their place in the text: the
    // rename mentions ?2 first, yet the old name zz is ?1 and is listed first.
    const char* bound;
    const char* message;  // null: none
  } cases[] = {
      {"rename", 1, true, "update `DRAVEX_USERS` set user_name=?2 where user_name=?1", "zz,y", nullptr},
      {"rename", 0, false, "update `DRAVEX_USERS` set user_name=?2 where user_name=?1", "zz,y",
       "0 users with user_name zz found"},
      {"delete", 1, true, "delete from `DRAVEX_USERS` where user_name=?1", "zz", nullptr},
      {"delete", 2, false, "delete from `DRAVEX_USERS` where user_name=?1", "zz", "2 users with user_name zz found"},
      {"role", 1, true, "update `DRAVEX_USERS` set role_id=?1 where user_name=?2", "0,zz", nullptr},
      {"role", 0, false, "update `DRAVEX_USERS` set role_id=?1 where user_name=?2", "0,zz",
       "0 users with user_name zz found"},
  };
  for (const Case& c : cases) {
    // All rows share one fake. Without clearing, the bindings left by an earlier row with the same
    // text would satisfy the check even if this call bound nothing.
    s->log.clear();
    s->schemaBindings.clear();
    s->rowsAffected = c.affected;
    const std::string what = c.what;
    bool answer = quietly([&] {
      // The role rows bind id 0 and expect the update alone in the log, so no role lookup may run
      // for them.
      return what == "rename"   ? s->renameDravexUser("zz", "y")
             : what == "delete" ? s->deleteDravexUser("zz")
                                : s->setDravexUserRole("zz", "");
    });
    EXPECT_EQ(answer, c.answer) << c.what << c.affected;
    EXPECT_EQ(s->workText(), c.text) << c.what;
    EXPECT_EQ(boundTo(*s, c.text), c.bound) << c.what;
    const std::string r = said;
    // A refused change has to say why, and a successful one must print nothing at all.
    if (c.message)
      EXPECT_NE(r.find(c.message), std::string::npos) << r;
    else
      EXPECT_EQ(r, "");
  }
}

// A quote in a name stays a value: the statements are the same.
TEST_F(UserTest, NamesAreBound) {
  s->rowsAffected = 1;
  EXPECT_TRUE(s->renameDravexUser("o'brien", "x' or '1'='1"));
  EXPECT_EQ(boundTo(*s, "update `DRAVEX_USERS` set user_name=?2 where user_name=?1"), "o'brien,x' or '1'='1");
  roleIs(4);
  EXPECT_TRUE(s->setDravexUserRole("o'brien", "r'"));
  EXPECT_EQ(boundTo(*s, kRoleLookup), "r'");
  EXPECT_EQ(boundTo(*s, "update `DRAVEX_USERS` set role_id=?1 where user_name=?2"), "4,o'brien");
}

// Roles are named by the caller but changed by id, so each call starts with the lookup and uses
// the id it returned, here 4.
TEST_F(UserTest, RolesByTheirId) {
  roleIs(4);
  s->rowsAffected = 1;
  EXPECT_TRUE(s->renameDravexRole("r", "q"));
  // workText joins the statements with a bar, so this checks their order as well: the id has to be
  // known before the update can bind it.
  EXPECT_EQ(s->workText(), std::string(kRoleLookup) + "|update `DRAVEX_ROLES` set `role_name`=?1 where `role_id`=?2");

  // Users still in the role keep it.
  s->log.clear();
  s->answer("select user_id from `DRAVEX_USERS` where role_id=?1", rowsReply({variantVector({1}), variantVector({2})}));
  // The two rows of the reply become the 2 in the message. The refusal comes from the count of
  // users, before any delete is sent.
  EXPECT_FALSE(quietly([&] { return s->deleteDravexRole("r"); }));
  EXPECT_NE(said.find("Role r has 2 assigned users"), std::string::npos);
  EXPECT_EQ(boundTo(*s, "select user_id from `DRAVEX_USERS` where role_id=?1"), "4");
  // With an empty reply in place of the two users the same call goes on to the delete.
  s->answer("select user_id from `DRAVEX_USERS` where role_id=?1", rowsReply({}));
  s->log.clear();
  EXPECT_TRUE(s->deleteDravexRole("r"));
  // Only the last entry is compared, because the role lookup and the search for users come before
  // the delete.
  EXPECT_EQ(s->log.back(), "delete from `DRAVEX_ROLES` where `role_id`=4");

  int64_t id = 0;
  EXPECT_TRUE(s->getDravexRoleId("r", &id));
  EXPECT_EQ(id, 4);
  // The id 5000000000 needs more than 32 bits; cut to 32 it would arrive as 705032704, so the
  // check holds the whole path to 64-bit ids.
  s->answer("select user_id from `DRAVEX_USERS` where user_name=?1",
            rowsReply({variantVector({KivVariant(int64_t(5000000000))})}));
  EXPECT_TRUE(s->getDravexUserId("u", &id));
  EXPECT_EQ(id, 5000000000);
}

// No reply is set for the role lookup, so it finds no row, and each of the five calls has to stop
// there.
TEST_F(UserTest, UnknownRole) {
  struct Case {
    const char* what;
    const char* message;  // null: quiet
  } cases[] = {{"rename", nullptr},
               {"delete", nullptr},
               // A user's group that is not there is said, not only refused.
               {"role", "role r does not exist"},
               {"grant", "role r does not exist"},
               {"revoke", "role r does not exist"}};
  for (const Case& c : cases) {
    s->log.clear();
    const std::string what = c.what;
    bool answer = quietly([&] {
      return what == "rename"   ? s->renameDravexRole("r", "q")
             : what == "delete" ? s->deleteDravexRole("r")
             : what == "role"   ? s->setDravexUserRole("u", "r")
             : what == "grant"  ? s->grantDravexRoleAccess("r", stringVector({"*.*.*"}), intVector({1}))
                                : s->revokeDravexRoleAccess("r", stringVector({"*.*.*"}));
    });
    EXPECT_FALSE(answer) << c.what;
    // The log holds the lookup and nothing else, so a missing role leads to no update, insert or
    // delete, nor to the creation of the access table.
    EXPECT_EQ(s->workText(), kRoleLookup) << c.what;
    const std::string r = said;
    // Rename and delete only have to keep quiet about a Dravex error, while the other three must
    // name the missing role.
    if (c.message)
      EXPECT_NE(r.find(c.message), std::string::npos) << c.what << ": " << r;
    else
      EXPECT_EQ(r.find("Dravex error"), std::string::npos) << c.what << ": " << r;
  }
}

TEST_F(UserTest, GrantsSkipCodeZero) {
  roleIs(1);
  // Three objects give two inserts. "db.*.*" with code 1 is stored as it is, "db.t.c" with code 0
  // is left out, and "t.c" with code 7 is stored as access 3 with an empty schema name, since a
  // name of two parts is read as table and column.
  EXPECT_TRUE(s->grantDravexRoleAccess("r", stringVector({"db.*.*", "db.t.c", "t.c"}), intVector({1, 0, 7})));
  // The access table is created on demand, after the role is known and before the first insert, so
  // a first grant works in a database that has none.
  const std::string create =
      "create table if not exists `DRAVEX_ACCESS` ( `id` INTEGER primary key autoincrement, `role_id` INTEGER not "
      "null, `access` INTEGER default 0, `schema_name` MEDIUMTEXT, `table_name` MEDIUMTEXT, `column_name` MEDIUMTEXT "
      ")";
  EXPECT_EQ(s->workText(), std::string(kRoleLookup) + "|" + create +
                                "|insert into `DRAVEX_ACCESS` (`role_id`,`access`,`schema_name`,`table_name`,`column_"
                                "name`) values (1,1,db,*,*)|insert into `DRAVEX_ACCESS` (`role_id`,`access`,`schema_"
                                "name`,`table_name`,`column_name`) values (1,3,,t,c)");
  s->log.clear();
  // Three objects with two codes are refused before anything is sent: the log lacks even the role
  // lookup, so no part of a mismatched list is granted.
  EXPECT_FALSE(s->grantDravexRoleAccess("r", stringVector({"a.b.c", "a.b.d", "a.b.e"}), intVector({1, 1})));
  EXPECT_EQ(s->logText(), "");

  // A session that takes no changes grants nothing.
  s->writable = false;
  s->log.clear();
  EXPECT_FALSE(quietly([&] { return s->grantDravexRoleAccess("r", stringVector({"db.*.*"}), intVector({1})); }));
  // Only an insert is ruled out here, so the role lookup may still appear in the log.
  EXPECT_EQ(s->workText().find("insert"), std::string::npos);
  EXPECT_NE(said.find("[4883]"), std::string::npos) << said;
}

// The condition grows from schema to table to column and ends at the first star, ignoring what
// follows. So "db.*.x" removes everything the role has in db, and "*.t.c" removes all rows of the
// role.
TEST_F(UserTest, RevokeStopsAtTheFirstStar) {
  roleIs(2);
  struct Case {
    const char* object;
    const char* text;
    const char* bound;
  } cases[] = {
      {"db.*.x", "delete from `DRAVEX_ACCESS` where role_id=?1 and schema_name=?2", "2,db"},
      {"db.t.c", "delete from `DRAVEX_ACCESS` where role_id=?1 and schema_name=?2 and table_name=?3 and column_name=?4",
       "2,db,t,c"},
      {"*.t.c", "delete from `DRAVEX_ACCESS` where role_id=?1", "2"},
      {"db.t.*", "delete from `DRAVEX_ACCESS` where role_id=?1 and schema_name=?2 and table_name=?3", "2,db,t"},
      {"t.c", "delete from `DRAVEX_ACCESS` where role_id=?1 and schema_name=?2 and table_name=?3 and column_name=?4",
       "2,,t,c"},
  };
  for (const Case& c : cases) {
    s->log.clear();
    s->schemaBindings.clear();
    EXPECT_TRUE(s->revokeDravexRoleAccess("r", stringVector({c.object})));
    // "t.c" binds an empty schema, which is the form in which a grant stores a name of two parts,
    // so a revoke finds the row that such a grant made.
    EXPECT_EQ(s->workText(), std::string(kRoleLookup) + "|" + c.text) << c.object;
    EXPECT_EQ(boundTo(*s, c.text), c.bound) << c.object;
  }
  // Without the access table there is nothing to revoke.
  s->privilege = 0;
  s->log.clear();
  // The answer is true although nothing is deleted, and the role is still looked up first, so an
  // unknown role would be noticed even without the table.
  EXPECT_TRUE(s->revokeDravexRoleAccess("r", stringVector({"db.*.*"})));
  EXPECT_EQ(s->workText(), kRoleLookup);
  // A failing statement leaves the later objects.
  s->privilege = 1;
  s->fail("delete from `DRAVEX_ACCESS` where role_id=?1 and schema_name=?2");
  s->log.clear();
  // Had "b.t.c" been reached, the log would also hold the longer delete by table and column.
  EXPECT_FALSE(s->revokeDravexRoleAccess("r", stringVector({"a.*.*", "b.t.c"})));
  EXPECT_EQ(s->workText(),
            std::string(kRoleLookup) + "|delete from `DRAVEX_ACCESS` where role_id=?1 and schema_name=?2");
}

TEST_F(UserTest, LoadingARoleOrsItsRows) {
  // While the content has no field lists, only rows for whole tables are asked for. Rows of the
  // schema '*' count for every database, which is why the schema is tested twice.
  const char* tablesOnly =
      "select access, table_name, column_name from `DRAVEX_ACCESS` where role_id=?1 and (schema_name=?2 or "
      "schema_name='*') and column_name='*' order by table_name";
  // The row for table "*" sets the right of the whole database. Table s has no row and takes that
  // right; t adds its own code 7 and ends at AccessModify.
  s->answer(tablesOnly, rowsReply({variantVector({1, KivString("*"), KivString("*")}),
                                   variantVector({7, KivString("t"), KivString("*")})}));
  SqlDatabaseContent c(KivString("db"));
  c.tableNames = stringVector({"s", "t"});
  ASSERT_TRUE(s->loadRoleDatabaseAccessInfo(3, c));
  EXPECT_EQ(boundTo(*s, tablesOnly), "3,db");
  EXPECT_FALSE(c.access.unknown);
  EXPECT_EQ(c.access.databaseCode, AccessRead);
  EXPECT_EQ(c.tableAccess("s"), AccessRead);
  EXPECT_EQ(c.tableAccess("t"), AccessModify);

  // A row of a table the content does not list ends the loading.
  s->answer(tablesOnly, rowsReply({variantVector({3, KivString("s"), KivString("*")}),
                                   variantVector({1, KivString("zz"), KivString("*")}),
                                   variantVector({1, KivString("t"), KivString("*")})}));
  EXPECT_FALSE(s->loadRoleDatabaseAccessInfo(3, c));
  EXPECT_EQ(c.tableAccess("s"), AccessModify);
  // After the first loading t had AccessModify. The 0 shows that a loading begins by clearing the
  // old rights, and that the row for t behind the unknown zz was not used.
  EXPECT_EQ(c.tableAccess("t"), 0);

  // With field lists the column rows count too.
  const char* withColumns =
      "select access, table_name, column_name from `DRAVEX_ACCESS` where role_id=?1 and (schema_name=?2 or "
      "schema_name='*') order by table_name";
  s->answer(withColumns, rowsReply({variantVector({1, KivString("t"), KivString("b")})}));
  // Reserving field lists changes the query: the condition on column_name is dropped, because
  // single columns can now be placed.
  c.reserveTableFields();
  SqlFieldVector fields(0);
  fields.append(SqlField("a", KV_Int, 0));
  fields.append(SqlField("b", KV_Int, 0));
  s->described = fields;
  ASSERT_TRUE(s->loadRoleDatabaseAccessInfo(3, c));
  EXPECT_EQ(s->describeRequests.back(), 0xFFFFu);  // the missing list described
  EXPECT_EQ(c.access.columnAccess(1, 0), 0);
  EXPECT_EQ(c.access.columnAccess(1, 1), AccessRead);
  // A right to column b alone does not count as a right to table t, which is index 1; it shows
  // only as the table's partial access.
  EXPECT_EQ(c.tableAccess("t"), 0);
  EXPECT_EQ(c.access.tablePartialAccess(1), AccessRead);
}

// The call takes names and answers false if the content cannot place them. A star for the table
// goes only with a star for the column.
TEST_F(UserTest, SettingRightsByName) {
  SqlDatabaseContent c(KivString("db"));
  struct Case {
    const char* table;
    const char* column;
    bool answer;
  } cases[] = {
      {"*", "c", false}, {"*", nullptr, false}, {"t", "*", false},  // no tables yet
  };
  for (const Case& k : cases)
    EXPECT_EQ(s->setDatabaseAccessInfo(c, k.table, k.column ? KivString(k.column) : KivString(), 1, AccessAdd),
              k.answer)
        << k.table;
  // The refused calls above must leave the rights marked as unknown; the first accepted one clears
  // the mark.
  EXPECT_TRUE(c.access.unknown);
  EXPECT_TRUE(s->setDatabaseAccessInfo(c, "*", "*", 1, AccessAdd));
  EXPECT_FALSE(c.access.unknown);
  c.tableNames = stringVector({"t"});
  EXPECT_TRUE(s->setDatabaseAccessInfo(c, "t", "*", 3, AccessReplace));
  EXPECT_EQ(c.access.tableInfo.size(), 1);
  EXPECT_FALSE(s->setDatabaseAccessInfo(c, "t", "x", 3, AccessAdd));  // no field lists
  c.reserveTableFields();
  // A default vector makes the description fail, so the column name cannot be resolved to a
  // position.
  s->described = SqlFieldVector();
  EXPECT_FALSE(s->setDatabaseAccessInfo(c, "t", "x", 3, AccessAdd));  // cannot be described
  SqlFieldVector fields(0);
  fields.append(SqlField("x", KV_Int, 0));
  s->described = fields;
  // Column names are compared with regard to case: X does not find x.
  EXPECT_FALSE(s->setDatabaseAccessInfo(c, "t", "X", 3, AccessAdd));
  EXPECT_TRUE(s->setDatabaseAccessInfo(c, "t", "x", 1, AccessReplace));
  EXPECT_EQ(c.access.tableInfo[0].columnCodes.size(), 1);
  EXPECT_EQ(c.access.columnAccess(0, 0), AccessRead);
}

TEST_F(UserTest, WritableSwitch) {
  struct Case {
    bool writable, flag;
    int depth, queries;
    // 0 means that nothing was thrown. With both a transaction and a query open the transaction is
    // reported, 4181 and not 4203, and setting the value the session already has passes even then.
    int code;
  } cases[] = {
      {false, true, 0, 1, 4203}, {false, true, 1, 0, 4181}, {false, true, 1, 1, 4181},
      {false, false, 1, 1, 0},   {false, true, 0, 0, 0},    {true, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FakeSession f;
    f.writable = c.writable;
    f.transactionDepth = static_cast<uint16_t>(c.depth);
    f.openQueries = static_cast<uint16_t>(c.queries);
    std::string text;
    EXPECT_EQ(codeOf([&] { f.setWritable(c.flag); }, &text), c.code) << c.depth << c.queries;
    // A refused switch leaves the session as it was.
    EXPECT_EQ(f.writable, c.code ? c.writable : c.flag);
    if (c.code == 4203) {
      EXPECT_EQ(text, "Cannot enable transactions while a query is running");
    }
    if (c.code == 4181) {
      EXPECT_EQ(text, "Previous transaction is not finished");
    }
    // The counters were set by hand, with no real transaction or query behind them, so they go
    // back to 0 before f is destroyed.
    f.transactionDepth = 0;
    f.openQueries = 0;
  }
}

// Fills in what depends on the database: the password statement, the query that lists schemas, and
// which of these can be written, taken from a set that the test fills.
class AccountFake : public FakeSession {
public:
  KivString changePasswordQuery(const KivString& user, const KivString& password) const override {
    return "alter user " + user + " identified by " + password;
  }
  KivString schemasQuery() const override { return "schemas"; }
  bool schemaWritable(const KivString& schema) override { return writableSchemas.count(schema.c_str()) > 0; }
  std::set<std::string> writableSchemas;
};

TEST_F(UserTest, PasswordChange) {
  AccountFake* a = new AccountFake;
  URefPointer<VekSql> held(a);
  a->connectParams.user = "me";
  a->connectParams.password = "old";
  // The password is the one already in use, so no statement is sent.
  a->changePassword("me", "old");
  EXPECT_EQ(a->logText(), "");
  std::string text;
  EXPECT_EQ(codeOf([&] { a->changePassword("me", "a\tb"); }, &text), 4912);
  EXPECT_EQ(text, "The password contains non-printable character(s)");
  // A leading blank is refused with the same code as the tab, and the log stays empty because the
  // check comes before the statement.
  EXPECT_EQ(codeOf([&] { a->changePassword("me", " lead"); }), 4912);
  EXPECT_EQ(a->logText(), "");

  a->changePassword("me", "new");
  EXPECT_EQ(a->logText(), "alter user me identified by new");
  EXPECT_STREQ(a->connectParams.password.c_str(), "new");
  // The statement holds the password in plain text, so it must not stay behind as the last query.
  EXPECT_TRUE(a->lastQuery.isNull());
  a->changePassword("other", "");
  // Only a change for the connected user updates the stored password; one for another user leaves
  // "new" in place.
  EXPECT_STREQ(a->connectParams.password.c_str(), "new");

  a->fail("alter user you identified by pw");
  int code = 0;
  // codeOf takes the thrown code while quietly collects the printed text, since a failure is
  // checked for both.
  quietly([&] { return (code = codeOf([&] { a->changePassword("you", "pw"); }, &text)) != 0; });
  EXPECT_EQ(code, 4598);
  // rfind from position 0 tests for a prefix, so the message may go on after the user name.
  EXPECT_EQ(text.rfind("Cannot set password for user \"you\"", 0), 0u) << text;
  EXPECT_EQ(said.find("identified by pw"), std::string::npos) << said;
}

// The schema named like the user wins even if another writable one is listed earlier, as "me" does
// over "a". Otherwise the first writable one in the order of the list is taken, and with none the
// answer is null.
TEST_F(UserTest, WritableSchema) {
  struct Case {
    std::set<std::string> writable;
    const char* answer;  // null: none
  } cases[] = {{{"a", "me"}, "me"}, {{"c", "a"}, "a"}, {{"c"}, "c"}, {{}, nullptr}};
  for (const Case& c : cases) {
    AccountFake* a = new AccountFake;
    URefPointer<VekSql> held(a);
    a->connectParams.user = "me";
    a->answer("schemas", rowsReply({variantVector({KivString("a")}), variantVector({KivString("me")}),
                                    variantVector({KivString("c")})}));
    a->writableSchemas = c.writable;
    const KivString found = a->getSchemaWritable();
    if (c.answer)
      EXPECT_STREQ(found.c_str(), c.answer);
    else
      EXPECT_TRUE(found.isNull());
    // Whatever the search tries, it has to leave no transaction open.
    EXPECT_EQ(a->transactionDepth, 0);
  }
  // The plain fake answers with an SQL expression for the current user, not with a name.
  EXPECT_STREQ(s->currentUserName().c_str(), "CURRENT_USER()");
}

}  // namespace vksql_user_test
