// Tests of the chemical database's management commands through the command
// loop, on a copy of the compound database: groups, users and rights read
// back by plain SQLite, added columns, column values in key batches and the
// values that would end the statement, table renames and deletes with
// their key tables as one change, the current database and connection,
// and page input.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/shell/interp/pagegate.h"
#include "sql/client/vksql.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_manage_test {

using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

class ManageTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    file = copy("a");
    run(("connect dravex filename=\"" + file + "\" name=\"lib\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // Runs one command; true when it reported no error. said: all it wrote
  // (information and warnings share the message stream with the errors).
  bool ok(const std::string& text) {
    run((text + "\n").c_str());
    said = printed + reported;
    return reported.find("Error>") == std::string::npos;
  }
  // Statements of a plain SQLite connection that writes the file.
  void peerExec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }
  long long peer(const std::string& sql) { return peerInteger(file, sql.c_str()); }
  std::vector<std::string> rows(const std::string& sql) { return pythonRows(file, sql, false); }
  bool tableThere(const std::string& name) {
    return peer("select count(*) from sqlite_master where type='table' and name='" + name + "'") == 1;
  }
  std::string file, said;
};

TEST_F(ManageTest, GroupsUsersAndRights) {
  EXPECT_TRUE(ok("add dravex group \"chemists\""));
  EXPECT_TRUE(ok("add dravex user \"ann\" group=\"chemists\""));
  // The user is not left behind when the group is not there.
  EXPECT_FALSE(ok("add dravex user \"bob\" group=\"nosuch\""));
  EXPECT_NE(reported.find("role nosuch does not exist"), std::string::npos) << reported;
  EXPECT_EQ(peer("select count(*) from DRAVEX_USERS where user_name='bob'"), 0);
  EXPECT_EQ(rows("select u.user_name, r.role_name from DRAVEX_USERS u join DRAVEX_ROLES r using (role_id)"),
            std::vector<std::string>({"ann|chemists"}));

  EXPECT_TRUE(ok("set dravex accessibility group=\"chemists\" database=\"db\" {\"t.c,read\",\"t.d,write\"}"));
  EXPECT_EQ(said,
            " Warning> 1 access specification strings were omitted because of incorrect or unspecified access (use "
            "read,modify).\n");
  EXPECT_EQ(rows("select r.role_name, a.access, schema_name, table_name, column_name from DRAVEX_ACCESS a "
                 "join DRAVEX_ROLES r using (role_id)"),
            std::vector<std::string>({"chemists|1|db|t|c"}));
  // database= clears the group's rights in that database first.
  EXPECT_TRUE(ok("set dravex accessibility group=\"chemists\" database=\"db\" {\"u.a,modify\",\"u.b,read\"}"));
  EXPECT_TRUE(ok("set dravex accessibility group=\"chemists\" {\"other.t.c,read\"}"));
  EXPECT_EQ(rows("select access, schema_name, table_name, column_name from DRAVEX_ACCESS order by id"),
            std::vector<std::string>({"3|db|u|a", "1|db|u|b", "1|other|t|c"}));
  EXPECT_TRUE(ok("set dravex accessibility group=\"chemists\" off {\"db.u.*\"}"));
  EXPECT_EQ(rows("select schema_name, table_name, column_name from DRAVEX_ACCESS order by id"),
            std::vector<std::string>({"other|t|c"}));

  EXPECT_FALSE(ok("delete dravex group \"chemists\""));
  EXPECT_NE(reported.find("Role chemists has 1 assigned users"), std::string::npos) << reported;
  // New names given as name= and as the second string.
  EXPECT_TRUE(ok("rename dravex group \"chemists\" name=\"chem2\""));
  EXPECT_TRUE(ok("rename dravex group \"chem2\" \"chem3\""));
  EXPECT_TRUE(ok("rename dravex user \"ann\" \"anne\""));
  EXPECT_EQ(rows("select u.user_name, r.role_name from DRAVEX_USERS u join DRAVEX_ROLES r using (role_id)"),
            std::vector<std::string>({"anne|chem3"}));
  // Without group= the user has no group, and the group can go.
  EXPECT_TRUE(ok("move dravex user \"anne\""));
  EXPECT_EQ(peer("select role_id from DRAVEX_USERS where user_name='anne'"), 0);
  EXPECT_TRUE(ok("delete dravex group \"chem3\""));
  EXPECT_TRUE(ok("delete dravex user \"anne\""));
  EXPECT_EQ(peer("select count(*) from DRAVEX_USERS") + peer("select count(*) from DRAVEX_ROLES"), 0);
}

TEST_F(ManageTest, MissingNamesAndFormsPrintTheirSyntax) {
  const struct {
    const char* text;
    const char* reported;
  } cases[] = {
      {"add dravex group", "no group name specified. Syntax:\n add dravex group <s_role>"},
      {"add dravex user group=\"x\"", "no user name specified. Syntax:"},
      {"add dravex column {\"a real\"}", "table name not specified. Syntax:"},
      {"add dravex", "Wrong arguments. Syntax:"},
      {"delete dravex table", "name not specified. Syntax:\n delete dravex table <s_> [all] [mute]"},
      {"delete dravex", "Syntax:\n delete dravex table"},
      {"rename dravex table \"molecules\"", "\n rename dravex table <s_oldTableName> <s_newName>"},
      {"move dravex", "Syntax:\n move dravex user <s_username> group=<s_role>"},
      {"set dravex", "Syntax:\n set dravex connect=<s_connection_id>"},
      {"set dravex column {\"a = 1\"} table=\"nosuch\"", "table 'nosuch' does not exist"},
      {"set dravex column table=\"molecules\"", "no assignments specified. Syntax:"},
      {"set dravex database \"x\"", "wrong database name 'x'"},
      {"set dravex database", "database not specified. Syntax:"},
      {"set dravex connect=\"nosuch\"", "connection 'nosuch' not found"},
      {"add dravex group \"g\" connect=\"nosuch\"", "unable to find connection 'nosuch'"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ok(c.text)) << c.text << ": " << said;
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
  }
}

TEST_F(ManageTest, AddedColumnsAndTheirValues) {
  EXPECT_TRUE(ok("add dravex column {\"mw2 real\",\"x nosuchtype\",\"pic chemical\"} table=\"molecules\""));
  EXPECT_EQ(said, " Warning> wrong column specification: x nosuchtype\n");
  EXPECT_EQ(peer("select count(*) from pragma_table_info('molecules') where name in ('mw2', 'pic')"), 2);
  EXPECT_EQ(peer("select count(*) from pragma_table_info('molecules') where name='x'"), 0);
  // A kind the declared type cannot tell is recorded for the column.
  EXPECT_EQ(peer("select count(*) from DRAVEX_COLUMNS where column_name='pic'"), 1);
  // A column that is there already: none of the command's columns stay.
  EXPECT_FALSE(ok("add dravex column {\"pic2 chemical\",\"mw2 real\"} table=\"molecules\""));
  EXPECT_EQ(peer("select count(*) from pragma_table_info('molecules') where name='pic2'"), 0);
  EXPECT_EQ(peer("select count(*) from DRAVEX_COLUMNS where column_name='pic2'"), 0);
  EXPECT_FALSE(ok("add dravex column {\"x nosuchtype\"} table=\"molecules\""));
  EXPECT_NE(reported.find("wrong or empty column definition."), std::string::npos) << reported;

  EXPECT_TRUE(ok("set dravex column {\"mw2 = guid * 2\"} table=\"molecules\""));
  EXPECT_EQ(peer("select count(*) from molecules where mw2 = guid * 2"), 20);
  // The value stays one expression of one statement: text that would end
  // it or hide the batch limits is refused and nothing runs.
  const struct {
    const char* assignment;
    bool runs;
    long long rowsWithThree;
  } cases[] = {
      {"mw2 = 3", true, 20},
      {"mw2 = 1; drop table molecules", false, 20},
      {"mw2 = 1)/*", false, 20},
      {"mw2 = 1 -- the rest", false, 20},
      {"mw2 = (1", false, 20},
      {"mw2 = ''", true, 0},
      {"mw2 = length(');--(')", true, 0},
      {"mw2 = 3 = 4", true, 20},
      // A parameter would read the batch's bound key range.
      {"mw2 = ?1", false, 20},
      {"mw2 = ?", false, 20},
      {"mw2 = :first", false, 20},
      {"mw2 = @first", false, 20},
      {"mw2 = $first", false, 20},
      {"mw2 = length('?:@$')", true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ok(std::string("set dravex column {\"") + c.assignment + "\"} table=\"molecules\""), c.runs)
        << c.assignment << ": " << reported;
    EXPECT_TRUE(tableThere("molecules")) << c.assignment;
    EXPECT_EQ(peer("select count(*) from molecules where mw2 = 3"), c.rowsWithThree) << c.assignment;
  }
}

// Keys to 4500 take three batches of 2000; keys below 1 are never updated.
TEST_F(ManageTest, ColumnValuesGoInKeyBatches) {
  peerExec(
      "create table t (id integer primary key, v integer);"
      "with recursive k(i) as (select -1 union all select i + 1 from k where i < 4500) insert into t select i, 0 "
      "from k;"
      "create table nokey (v integer); insert into nokey values (0), (0);");
  EXPECT_TRUE(ok("set dravex column {\"v = id % 7\"} table=\"t\""));
  EXPECT_EQ(peer("select count(*) from t where v = id % 7 and id >= 1"), 4500);
  EXPECT_EQ(peer("select count(*) from t where v = 0 and id < 1"), 2);
  EXPECT_NE(said.find(" Info> Updating 't'... ."), std::string::npos) << said;
  // Keys far apart, beyond 32 bits: a batch for each, not one for every
  // 2000 values between them; one key that opens a range of its own.
  peerExec("create table sparse (id integer primary key, v integer); insert into sparse values (3, 0), "
           "(5000000000, 0), (5000001999, 0), (5000002000, 0), (5000004001, 0);");
  EXPECT_TRUE(ok("set dravex column {\"v = 1\"} table=\"sparse\""));
  EXPECT_EQ(peer("select count(*) from sparse where v = 1"), 5);
  EXPECT_TRUE(ok("set dravex column {\"v = 5\"} table=\"nokey\""));
  EXPECT_EQ(peer("select count(*) from nokey where v = 5"), 2);
}

TEST_F(ManageTest, TablesRenameAndDeleteWithTheirKeyTables) {
  peerExec("create table molecules_key (molid integer); create table molecules_ukey (molid integer);");
  // A key table whose new name is taken: nothing is renamed.
  peerExec("create table mols_ukey (x integer);");
  EXPECT_FALSE(ok("rename dravex table \"molecules\" \"mols\""));
  EXPECT_TRUE(tableThere("molecules"));
  EXPECT_TRUE(tableThere("molecules_key"));
  EXPECT_FALSE(tableThere("mols"));
  peerExec("drop table mols_ukey;");
  EXPECT_TRUE(ok("rename dravex table \"molecules\" \"mols\""));
  EXPECT_EQ(said, " Info> table 'molecules' renamed to 'mols'\n");
  EXPECT_TRUE(tableThere("mols") && tableThere("mols_key") && tableThere("mols_ukey"));
  EXPECT_FALSE(tableThere("molecules") || tableThere("molecules_key") || tableThere("molecules_ukey"));

  // Without all the key tables stay; with all they go.
  peerExec("create table other (a integer); create table other_key (molid integer);");
  EXPECT_TRUE(ok("delete dravex table \"other\""));
  EXPECT_EQ(said.rfind(" Info> table other deleted from Dravex.\n", 0), 0u) << said;
  EXPECT_TRUE(tableThere("other_key"));
  EXPECT_TRUE(ok("delete dravex table \"mols\" all"));
  EXPECT_FALSE(tableThere("mols") || tableThere("mols_key") || tableThere("mols_ukey"));
  EXPECT_TRUE(ok("delete dravex table \"nosuch\" mute"));
  EXPECT_FALSE(ok("delete dravex table \"nosuch\""));
  EXPECT_NE(reported.find("no such table: nosuch"), std::string::npos) << reported;
}

TEST_F(ManageTest, SetConnectMakesAConnectionCurrent) {
  const std::string b = copy("b");
  run(("connect dravex filename=\"" + b + "\" name=\"other\"\n").c_str());
  ASSERT_EQ(reported, "");
  EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "other");
  EXPECT_TRUE(ok("set dravex connect=\"lib\""));
  EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "lib");
  // The other forms work on the connection connect= names.
  EXPECT_TRUE(ok("add dravex group \"g\" connect=\"other\""));
  EXPECT_EQ(peerInteger(b, "select count(*) from DRAVEX_ROLES"), 1);
  EXPECT_FALSE(tableThere("DRAVEX_ROLES"));
}

// A page changes no file through these commands and sees only its own
// connections.
TEST_F(ManageTest, PageInputChangesNothing) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "page.dxvt", testshell::readFile(sqlitecopy::kCompounds));
  run(("connect dravex filename=\"" + priv + "page.dxvt\" name=\"page\"\n").c_str(), CMFI_AUTO_STARTUP);
  ASSERT_EQ(reported, "");
  const char* const changes[] = {"add dravex group \"g\"", "add dravex column {\"a real\"} table=\"molecules\"",
                                 "set dravex column {\"smiles = 'x'\"} table=\"molecules\"",
                                 "rename dravex table \"molecules\" \"m\"", "delete dravex table \"molecules\""};
  for (const char* text : changes) {
    run((std::string(text) + "\n").c_str(), CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("[3252]"), std::string::npos) << text << " reported: " << reported;
  }
  // Another shell's connection is not the page's to make current.
  VekSql::instance("lib")->ownerShell = &file;
  run("set dravex connect=\"lib\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("connection 'lib' not found"), std::string::npos) << reported;
  const std::string page = priv + "page.dxvt";
  EXPECT_EQ(peerInteger(page, "select count(*) from sqlite_master where name like 'DRAVEX_%'"), 0);
  EXPECT_EQ(peerInteger(page, "select count(*) from molecules where smiles = 'x'"), 0);
  EXPECT_EQ(peerInteger(page, "select count(*) from pragma_table_info('molecules')"), 4);
}

}  // namespace dravex_manage_test
