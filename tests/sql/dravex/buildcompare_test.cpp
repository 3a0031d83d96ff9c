// Tests of build dravex and compare dravex through the command loop on a
// database file made by Python's sqlite3: key tables made anew and
// completed from an id, one transaction for all tables, the syntax texts,
// the counts of distinct unique keys in I_out against what sqlite3 counts,
// the rebuild hint, and page input.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_buildcompare_test {

using sqlitecopy::peerInteger;
using sqlitecopy::pythonRows;

// Two tables that share three compounds (phenol twice in a: one key).
const char* const kA[] = {"c1ccccc1O", "Oc1ccccc1", "CCO", "CC(=O)O", "c1ccncc1", "C1CCCCC1"};
const char* const kB[] = {"CCO", "OC(C)=O", "c1ccncc1", "CCN", "c1ccc2ccccc2c1"};

class BuildCompareTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    file = home + "/chem.dxvt";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql;
    for (const char* t : {"a", "b", "c"})
      sql += std::string("create table ") + t + " (molid integer primary key autoincrement, smiles, mol blob);";
    for (const char* s : kA) sql += std::string("insert into a (smiles) values ('") + s + "');";
    for (const char* s : kB) sql += std::string("insert into b (smiles) values ('") + s + "');";
    sql += "create table nokey (x);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    run(("connect dravex filename=\"" + file + "\"\n").c_str());
    ASSERT_EQ(reported, "");
    for (const char* t : {"a", "b", "c"}) {
      run((std::string("x = Sql(\"update ") + t + " set mol = mol2bin(smiles, 'smiles')\")\n").c_str());
      ASSERT_EQ(reported, "") << t;
    }
  }
  long long count(const std::string& sql) { return peerInteger(file, sql.c_str()); }
  std::vector<int> iOut() {
    int type = 0;
    const S_VAIIAY* r = static_cast<const S_VAIIAY*>(fnimnaValue("I_out", &type));
    if (!r || type != WD_IARRAY || !r->pt) return {};
    return std::vector<int>(r->pt, r->pt + r->size);
  }
  std::string file;
};

TEST_F(BuildCompareTest, BuildMakesKeyTablesAnewAndFromAnId) {
  run("build dravex\n");
  EXPECT_EQ(reported.find(" Error> Syntax:\n build dravex [<s_tableName>|<S_tableNames>|all] <i_fromId>"), 0u)
      << reported;
  run("build dravex \"a\"\n");
  ASSERT_EQ(reported, "");
  for (const char* t : {"a_key", "a_keysim", "a_ukey"})
    EXPECT_EQ(count(std::string("select count(*) from ") + t), 6) << t;
  EXPECT_EQ(count("select count(*) from sqlite_master where name in ('a_keytr', 'a_key3d', 'a_conf')"), 0);
  EXPECT_EQ(count("select count(distinct molkeyns) from a_ukey"), 5);
  // From an id on, into tables that must exist: b has none, so the whole
  // command is undone, a's keys included.
  const std::vector<std::string> before = pythonRows(file, "select molid, molkey from a_ukey order by molid", false);
  run("x = Sql(\"update a set mol = mol2bin('CCCl', 'smiles') where molid = 4\")\n");
  run("build dravex {\"a\",\"b\"} 3 unique\n");
  EXPECT_NE(reported.find("Dravex key table b_ukey does not exist"), std::string::npos) << reported;
  EXPECT_EQ(pythonRows(file, "select molid, molkey from a_ukey order by molid", false), before);
  // Alone, a takes the new keys of the rows from id 3 on.
  run("build dravex \"a\" 3 unique\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(count("select count(*) from a_ukey where molid = 4 and molkey like '%Cl%'"), 1);
  EXPECT_EQ(count("select count(*) from a_ukey"), 6);
  // unique with conf: no fingerprints made again, an empty conformation table.
  run("build dravex \"b\" unique conf\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(count("select count(*) from b_ukey"), 5);
  EXPECT_EQ(count("select count(*) from b_conf"), 0);
  EXPECT_EQ(count("select count(*) from sqlite_master where name = 'b_key'"), 0);
  // all: every chemical table (those with a "_key" table).
  run("build dravex all pharmacophore\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(count("select count(*) from a_keytr"), 6);
  EXPECT_EQ(count("select count(*) from sqlite_master where name = 'b_keytr'"), 0);
}

TEST_F(BuildCompareTest, CompareCountsDistinctKeys) {
  run("build dravex {\"a\",\"b\"} unique\n");
  ASSERT_EQ(reported, "");
  long long k1 = count("select count(distinct molkeyns) from a_ukey");
  long long k2 = count("select count(distinct molkeyns) from b_ukey");
  long long both = count("select count(*) from (select molkeyns from a_ukey intersect select molkeyns from b_ukey)");
  ASSERT_EQ(k1, 5);
  ASSERT_EQ(k2, 5);
  ASSERT_EQ(both, 3);
  setLogical("l_info", 1);
  for (const char* text : {"compare dravex \"a\" \"b\"\n", "compare dravex \"a,b\"\n"}) {
    run(text);
    EXPECT_EQ(reported, "");
    EXPECT_EQ(printed,
              " Info> Number of unique records in a = 2 ( 40% )\n Info> Number of unique records in b = 2 ( 40% )\n"
              " Info> Number of overlapping records = 3\n")
        << text;
    EXPECT_EQ(iOut(), std::vector<int>({2, 2, 3})) << text;
  }
  setLogical("l_info", 0);
  run("compare dravex \"a\" \"a\" stereo\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(iOut(), std::vector<int>({0, 0, 5}));
  struct Case {
    const char* text;
    const char* reported;
  };
  const Case cases[] = {
      {"compare dravex \"a\"\n", " Error> Syntax:\n compare dravex <s_table1> <s_table2>\n"},
      {"compare dravex \"a,\"\n", " Error> Syntax:\n compare dravex <s_table1> <s_table2>\n"},
      {"compare dravex \"a\" \"zz\"\n", "table 'zz' does not exist"},
      {"compare dravex \"nokey\" \"a\"\n", "primary key column not found in nokey."},
      {"compare dravex \"a\" \"c\"\n", "Cannot query query unique keys for 'c'. Hint: rebuild unique keys."},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << " reported: " << reported;
    // I_out keeps the counts of the last success.
    EXPECT_EQ(iOut(), std::vector<int>({0, 0, 5})) << c.text;
  }
  // An empty key table gives the same hint.
  run("x = Sql(\"delete from b_ukey\")\n");
  run("compare dravex \"a\" \"b\"\n");
  EXPECT_NE(reported.find("Cannot query query unique keys for 'b'."), std::string::npos) << reported;
}

// A page builds nothing; it may compare.
TEST_F(BuildCompareTest, PageInput) {
  run("build dravex \"a\" unique\n");
  ASSERT_EQ(reported, "");
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string page = std::string(pagePrivateDir()) + "page.dxvt";
  testshell::writeFile(page, testshell::readFile(file));
  run(("connect dravex filename=\"" + page + "\" name=\"page\"\n").c_str(), CMFI_AUTO_STARTUP);
  ASSERT_EQ(reported, "");
  run("build dravex \"b\"\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3252]"), std::string::npos) << reported;
  run("compare dravex \"a\" \"a\"\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(iOut(), std::vector<int>({0, 0, 5}));
  EXPECT_EQ(peerInteger(page, "select count(*) from sqlite_master where name like 'b_%'"), 0);
}

}  // namespace dravex_buildcompare_test
