// Tests of connect dravex, info dravex and list dravex through the command
// loop: opening database files as current connections, their ids in s_out,
// files opened twice, replaced names, connecting again and closing, the
// listings of connections and tables, and page input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "sql/client/vksql.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_connect_test {

using sqlitecopy::fileThere;
class ConnectTest : public sqlitecopy::SqliteCopyTest {
protected:
  struct Case {
    std::string text, printed;
    std::string reported;  // empty: nothing reported
  };
  void checkAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      run(c.text.c_str());
      EXPECT_EQ(printed, c.printed) << c.text;
      if (c.reported.empty())
        EXPECT_EQ(reported, "") << c.text;
      else
        EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    }
  }
  static std::string info(const std::string& file, const std::string& id) {
    return " Info> Database file \"" + file + "\" opened\n Info> Database connected. ConnectionID=\"" + id +
           "\" (stored in s_out)\n";
  }
  static std::string sOut() { return settingText("s_out"); }
};

TEST_F(ConnectTest, OpensFilesAsCurrentConnections) {
  const std::string a = copy("a"), b = copy("b");
  checkAll({
      {("connect dravex filename=\"" + a + "\"\n").c_str(), info(a, "bzr_Compounds"), ""},
      // The same file again, also through another text of its path.
      {("connect dravex filename=\"" + a + "\" name=\"other\"\n"), "", "[4682] Database already opened"},
      {("connect dravex filename=\"" + home + "//a/bzr_Compounds.sqlt\"\n"), "",
       "[4682] Database already opened"},
      {("connect dravex filename=\"" + b + "\" \"chem\"\n").c_str(), info(b, "bzr_Compounds1"), ""},
      {"connect dravex\n", "", ""},
  });
  EXPECT_EQ(sOut(), "bzr_Compounds1");
  ASSERT_EQ(VekSql::instanceCount(), 2);
  URefPointer<VekSql> current = VekSql::instance(KivString());
  ASSERT_TRUE(current);
  EXPECT_EQ(std::string(current->connectionId.c_str()), "bzr_Compounds1");
  EXPECT_EQ(std::string(current->connectParams.database.c_str()), "chem");
  EXPECT_EQ(std::string(current->connectParams.fileName.c_str()), b);
  EXPECT_TRUE(current->writable);
  EXPECT_TRUE(VekSql::instance("bzr_Compounds")->connectParams.database.isNull());
}

// A relative name is made absolute; a new file is made; a name already in
// use replaces that connection.
TEST_F(ConnectTest, NamesAndNewFiles) {
  enterHome();
  const std::string a = copy("a");
  const std::string made = home + "/made.dxvt";
  checkAll({
      {"connect dravex filename=\"made.dxvt\" name=\"lib\"\n", info(made, "lib"), ""},
      {("connect dravex filename=\"" + a + "\" name=\"lib\"\n").c_str(),
       (" Info> Database file \"" + a + "\" opened\n Info> Connection \"lib\" is disconnected\n" +
        " Info> Database connected. ConnectionID=\"lib\" (stored in s_out)\n")
           .c_str(),
       ""},
      {"connect dravex filename=\"nodir/x.dxvt\"\n", "",
       ("[sqlite] cannot open database " + home + "/nodir/x.dxvt: unable to open database file").c_str()},
  });
  EXPECT_TRUE(fileThere(made));
  ASSERT_EQ(VekSql::instanceCount(), 1);
  EXPECT_EQ(std::string(VekSql::instance("lib")->connectParams.fileName.c_str()), a);
  EXPECT_FALSE(fileThere(home + "/nodir"));
}

// Connecting again, closing one connection and every local one, and the
// listings on two copies of the database.
TEST_F(ConnectTest, ReconnectCloseAndList) {
  const std::string a = copy("a"), b = copy("b");
  checkAll({
      {"connect dravex on\n", "", "[4677] No current connection"},
      {"connect dravex off\n", "", ""},
      {"connect dravex off local\n", "", ""},
      {"list dravex connect\n", "", ""},
      {"list dravex\nprint Nof(S_out)\n", "0 \n", ""},
      {("connect dravex filename=\"" + a + "\" name=\"lib\"\n"), info(a, "lib"), ""},
      {("connect dravex filename=\"" + b + "\" \"chem\"\n"), info(b, "bzr_Compounds"), ""},
      {"list dravex connect\n",
       "1 SQLite:lib " + a + " connected\n2 SQLite:bzr_Compounds " + b + " db=chem connected\n", ""},
      {"list dravex\nprint S_out\n", "molecules\nmolecules \n", ""},
      {"list dravex connect=\"lib\" chemical\nprint Nof(S_out)\n", "0 \n", ""},
      {"list dravex connect=\"nosuch\"\n", "", ""},
      {"info dravex\n", "Dravex information:\n\n", ""},
      {"info dravex connect=\"nosuch\"\n", "", "unable to find connection 'nosuch'"},
      {"connect dravex on\n", "", ""},
      {"connect dravex off \"nosuch\"\n", "", ""},
      {"connect dravex off \"lib\"\n", " Info> Database \"lib\" disconnected\n", ""},
  });
  EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "bzr_Compounds");
  // A connection that lost its link is connected again with its own file.
  URefPointer<VekSql> current = VekSql::instance(KivString());
  current->disconnect();
  ASSERT_FALSE(current->connected);
  checkAll({
      {"list dravex connect\n", "1 SQLite:bzr_Compounds " + b + " db=chem disconnected\n", ""},
      {"connect dravex on\n", "", ""},
      {"connect dravex off\n", " Info> Database \"bzr_Compounds\" disconnected\n", ""},
  });
  EXPECT_TRUE(current->connected);
  current = URefPointer<VekSql>();
  checkAll({
      {("connect dravex filename=\"" + a + "\"\n"), info(a, "bzr_Compounds"), ""},
      {("connect dravex filename=\"" + b + "\"\n"), info(b, "bzr_Compounds1"), ""},
      {"connect dravex off local\n", " Info> 2 local databases disconnected\n", ""},
      {"connect dravex on\n", "", "[4677] No current connection"},
      {"list dravex\nprint Nof(S_out)\n", "0 \n", ""},
  });
  EXPECT_EQ(VekSql::instanceCount(), 0);
  VekSql::currentConnId_ = "ghost";
  checkAll({{"connect dravex on\n", "", "[4678] Connection not found"}});
  VekSql::currentConnId_ = KivString();
  // info on a file of one command, outside the list.
  checkAll({
      {("info dravex filename=\"" + a + "\"\n"), "Dravex information:\n\n", ""},
      {("info dravex filename=\"" + home + "/none.dxvt\"\n"), "", "[4101]"},
  });
  EXPECT_EQ(VekSql::instanceCount(), 0);
}

TEST_F(ConnectTest, QuietWithoutInformation) {
  const std::string a = copy("a");
  setLogical("l_info", 0);
  checkAll({
      {("connect dravex filename=\"" + a + "\"\n"), "", ""},
  });
  EXPECT_EQ(sOut(), "bzr_Compounds");
}

// Page input may not open a local database, nor make one; it opens a
// file it received read-only, and it does not see the connections the
// console opened.
TEST_F(ConnectTest, PageInput) {
  const std::string a = copy("a");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir();
  testshell::writeFile(priv + "page.dxvt", testshell::readFile(sqlitecopy::kCompounds));
  setLogical("l_info", 0);
  run(("connect dravex filename=\"" + a + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_EQ(VekSql::instanceCount(), 0);
  run(("connect dravex filename=\"" + home + "/new.dxvt\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3251]"), std::string::npos) << reported;
  EXPECT_FALSE(fileThere(home + "/new.dxvt"));

  run(("connect dravex filename=\"" + a + "\"\n").c_str());
  ASSERT_EQ(reported, "");
  // Another shell's connection is not seen: the page opens the file anew.
  VekSql::instance("bzr_Compounds")->ownerShell = &reported;
  run(("connect dravex filename=\"" + priv + "page.dxvt\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sOut(), "page");
  run(("connect dravex filename=\"" + priv + "page.dxvt\" name=\"bzr_Compounds\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[4682] Database already opened"), std::string::npos) << reported;
  ASSERT_EQ(VekSql::instanceCount(), 2);
  URefPointer<VekSql> page = VekSql::instance("page");
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->writable);
  {
    sqlitecopy::PageInput input;
    EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds"), -1);
    EXPECT_EQ(VekSql::findInstanceByDatabaseLocation(a.c_str(), 0), -1);
  }
  EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds"), 0);

  // The page's connection is current for the page only; a name another
  // shell's connection holds gives the page a name of its own.
  EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "bzr_Compounds");
  testshell::writeFile(priv + "page2.dxvt", testshell::readFile(sqlitecopy::kCompounds));
  run(("connect dravex filename=\"" + priv + "page2.dxvt\" name=\"bzr_Compounds\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sOut(), "bzr_Compounds1");
  ASSERT_EQ(VekSql::instanceCount(), 3);
  EXPECT_EQ(std::string(VekSql::instance("bzr_Compounds")->connectParams.fileName.c_str()), a);
  EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "bzr_Compounds");
  {
    sqlitecopy::PageInput input;
    EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "bzr_Compounds1");
    // Removing the page's current connection chooses among the page's own.
    VekSql::removeInstance(VekSql::findInstanceByConnectionId("bzr_Compounds1"));
    EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "page");
    // Another shell's connection cannot be removed or made current.
    VekSql::removeInstance(0);
    VekSql::setCurrentInstance(0);
    EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "page");
  }
  EXPECT_EQ(VekSql::instanceCount(), 2);
  // The page lists and closes only its own connections.
  run("list dravex connect\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, "2 SQLite:page " + priv + "page.dxvt connected\n");
  run("connect dravex off local\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(VekSql::instanceCount(), 1);
  EXPECT_EQ(VekSql::findInstanceByConnectionId("bzr_Compounds"), 0);
  EXPECT_EQ(std::string(VekSql::instance(KivString())->connectionId.c_str()), "bzr_Compounds");
}

}  // namespace dravex_connect_test
