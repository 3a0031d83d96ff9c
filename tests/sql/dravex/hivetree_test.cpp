// Tests of build dravex tree through the command loop on a database file
// made by Python's sqlite3: the empty hive, an import from a hive schema
// table with its ids, gaps and parents, the kinds of discarded rows, the
// hive left as it was after a failed import, and page input.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testshell.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace hivetree_test {

using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

const char kSchemaColumns[] =
    "(parent, node_id, schema_name, table_name, column_name, column_title, description, disp_order, dragable, "
    "createlist, preferred_unit, format)";

class HiveTreeTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    file = home + "/tree.dxvt";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql = "create table nci (molid integer primary key autoincrement, mol blob, A text);";
    for (const char* t : {"hive_old", "hive_dup", "hive_odd", "hive_short"})
      sql += std::string("create table ") + t + " " + kSchemaColumns + ";";
    sql += "insert into hive_old values ('', 'n1', '', 'nci', 'ALL', 'NCI', 'the table', 1, '', '', '', ''),"
           "('n1', 'n2', '', 'nci', 'A', 'Column A', '', 2, '', '', '', ''),"
           "('n1', 'n3', '', 'nci', 'b_missing', 'B', '', 3, '', '', '', ''),"
           "('n1', 'n4', '', 'nci', 'mol', 'Structure', '', 4, '', '', '', '');";
    sql += "insert into hive_dup values ('', 'n1', '', 'nci', 'ALL', '', '', 1, '', '', '', ''),"
           "('n1', 'n1', '', 'nci', 'A', '', '', 2, '', '', '', '');";
    // Mixed-case ALL, a foreign schema, a parent that is no node, a parent
    // that was discarded, a missing table, and upper-case names for fix.
    sql += "insert into hive_odd values ('', 'a', '', 'NCI', 'all', '', '', 1, '', '', '', ''),"
           "('a', 'b', 'other', 'nci', 'A', '', '', 2, '', '', '', ''),"
           "('zz', 'c', '', 'NCI', 'MOLID', '', '', 3, '', '', '', ''),"
           "('b', 'd', '', 'NCI', 'MOL', '', '', 4, '', '', '', ''),"
           "('a', 'e', '', 'gone', 'x', '', '', 5, '', '', '', '');";
    sql += "create table hive_cols (parent, node_id, schema_name, table_name, column_name);"
           "insert into hive_cols values ('', 'n1', '', 'nci', 'ALL');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    run(("connect dravex filename=\"" + file + "\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  std::vector<std::string> hive() {
    return pythonRows(file,
                      "select id, parent_id, node_type, vorevov_node_id, schema_name, table_name, column_name, title, "
                      "display_order, description, linked_id from DRAVEX_HIVE order by id",
                      false);
  }
  std::string file;
};

TEST_F(HiveTreeTest, EmptyHiveOfTwelveColumns) {
  run("build dravex tree\n");
  ASSERT_EQ(reported, "");
  EXPECT_EQ(peerInteger(file, "select count(*) from DRAVEX_HIVE"), 0);
  EXPECT_EQ(pythonRows(file, "select name from pragma_table_info('DRAVEX_HIVE') order by cid", false),
            std::vector<std::string>({"id", "parent_id", "node_type", "vorevov_node_id", "schema_name", "table_name",
                                      "column_name", "title", "display_order", "description", "linked_id",
                                      "link_weight"}));
  EXPECT_EQ(peerInteger(file, "select pk from pragma_table_info('DRAVEX_HIVE') where name = 'id'"), 1);
}

TEST_F(HiveTreeTest, ImportKeepsPositionsAsIds) {
  run("build dravex tree table=\"hive_old\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            " Info> 3 entries succesfully processed from hive_old into DRAVEX_HIVE.\n"
            " Warning> from 4 entries in hive_old, 1 were discarded because the table or column did not exist.\n");
  // Ordered by column name: A, ALL, b_missing (discarded), mol.
  EXPECT_EQ(hive(), std::vector<std::string>({"1|2|column|n2||nci|A|Column A|2||0",
                                              "2|0|table|n1||nci||NCI|1|the table|0",
                                              "4|2|column|n4||nci|mol|Structure|4||0"}));
  // With l_info off there is no information line.
  setLogical("l_info", 0);
  run("build dravex tree table=\"hive_old\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed.find("Info>"), std::string::npos);
}

TEST_F(HiveTreeTest, OddRowsAndFix) {
  run("build dravex tree table=\"hive_odd\"\n");
  EXPECT_EQ(reported, "");
  // Without fix only the rows of the table as written "nci" can be kept:
  // the one of a foreign schema is discarded, the others name "NCI".
  EXPECT_NE(printed.find("from 5 entries in hive_odd, 5 were discarded"), std::string::npos) << printed;
  EXPECT_EQ(hive(), std::vector<std::string>());
  run("build dravex tree table=\"hive_odd\" fix\n");
  EXPECT_EQ(reported, "");
  EXPECT_NE(printed.find(" Info> 3 entries succesfully processed"), std::string::npos) << printed;
  // Order: (,NCI,MOL) d, (,NCI,MOLID) c, (,NCI,all) a, (,gone,x) e, (other,nci,A) b;
  // d keeps the id of its discarded parent b.
  EXPECT_EQ(hive(), std::vector<std::string>({"1|5|column|d||nci|mol||4||0", "2|0|column|c||nci|molid||3||0",
                                              "3|0|table|a||nci|||1||0"}));
}

TEST_F(HiveTreeTest, FailedImportLeavesTheHiveAsItWas) {
  run("build dravex tree table=\"hive_old\"\n");
  ASSERT_EQ(reported, "");
  const std::vector<std::string> before = hive();
  ASSERT_EQ(before.size(), 3u);
  struct Case {
    const char* command;
    const char* reported;
  } cases[] = {
      {"build dravex tree table=\"hive_dup\"\n", "hive schema table hive_dup contains duplicate nodes"},
      {"build dravex tree table=\"nosuch\"\n", "unable to query table 'nosuch' or the table is empty"},
      {"build dravex tree table=\"hive_short\"\n", "unable to query table 'hive_short' or the table is empty"},
      {"build dravex tree table=\"hive_cols\"\n", ""},  // the second query fails on its missing columns
      {"build dravex tree table=\"x`; drop table nci; --\"\n", "or the table is empty"},
  };
  for (const Case& c : cases) {
    run(c.command);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << reported;
    EXPECT_EQ(hive(), before) << c.command;
  }
  EXPECT_EQ(peerInteger(file, "select count(*) from sqlite_master where name = 'nci'"), 1);
}

TEST_F(HiveTreeTest, PageInputBuildsNoTree) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string page = std::string(pagePrivateDir()) + "page.dxvt";
  testshell::writeFile(page, testshell::readFile(file));
  run(("connect dravex filename=\"" + page + "\" name=\"page\"\n").c_str(), CMFI_AUTO_STARTUP);
  ASSERT_EQ(reported, "");
  run("build dravex tree table=\"hive_old\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  EXPECT_EQ(peerInteger(page, "select count(*) from sqlite_master where name = 'DRAVEX_HIVE'"), 0);
}

}  // namespace hivetree_test
