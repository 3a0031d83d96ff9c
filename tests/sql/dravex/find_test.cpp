// Tests of the database form of Find(): chemicals of a table read from a
// SMILES file looked up in a chemical table's unique keys, with and
// without stereo, a table without key table, and no connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/dravex/vksql_commands.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_find_test {

class FindTest : public sqlitecopy::SqliteCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    const std::string file = home + "/find.dxvt";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // L-alanine and ethanol stored; a name line with a quote.
    ASSERT_EQ(sqlite3_exec(db,
                           "create table t (molid integer primary key, smiles, mol blob);"
                           "insert into t (smiles) values ('N[C@@H](C)C(=O)O'), ('CCO');"
                           "create table bare (molid integer primary key, mol blob);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    run(("connect dravex filename=\"" + file + "\"\n").c_str());
    ASSERT_EQ(reported, "");
    run("x = Sql(\"update t set mol = mol2bin(smiles, 'smiles')\")\nbuild dravex \"t\" unique\n");
    ASSERT_EQ(reported, "");
    // D-alanine, ethanol, benzene.
    testshell::writeFile(home + "/q.smi", "N[C@H](C)C(=O)O d'ala\nOCC eth\nc1ccccc1 bz\n");
    run(("read smiles \"" + home + "/q.smi\" name=\"q\"\n").c_str());
    ASSERT_EQ(reported, "");
  }
  // The chemical column of the table q.
  const S_VAPTAY* chemicals() {
    int type = 0;
    const S_VATB* t = static_cast<const S_VATB*>(fnimnaValue("q", &type));
    if (!t || type != WD_TABLE || !t->tb) return nullptr;
    return static_cast<const S_VAPTAY*>(t->tb[0]);
  }
  std::vector<int> find(const char* table, unsigned flags) {
    S_VAIIAY* r = findDravex(chemicals(), table, flags);
    if (!r) return {-1};
    return std::vector<int>(r->pt, r->pt + r->size);
  }
};

TEST_F(FindTest, UniqueKeysWithAndWithoutStereo) {
  ASSERT_NE(chemicals(), nullptr);
  EXPECT_EQ(find("t", 0), std::vector<int>({1, 1, 0}));
  EXPECT_EQ(find("t", kFindDravexStereo), std::vector<int>({0, 1, 0}));
  // No key table: nothing found, nothing said.
  EXPECT_EQ(errorsReported([&] { EXPECT_EQ(find("bare", 0), std::vector<int>({0, 0, 0})); }), "");
  EXPECT_EQ(findDravex(nullptr, "t", 0)->size, 0);
  // Progress only while l_info is on.
  setLogical("l_info", 1);
  quietly([&] { return find("t", 0).size() == 3; });
  EXPECT_NE(said.find("Querying database"), std::string::npos) << said;
}

// The function's two forms in a script.
TEST_F(FindTest, FindForms) {
  run("X = q.mol\ni = Find(dravex, X, \"t\")\nj = Find(dravex, X, \"t\", stereo)\n");
  EXPECT_EQ(reported, "");
  auto values = [](const char* name) {
    int type = 0;
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(fnimnaValue(name, &type));
    return a && type == WD_IARRAY && a->pt ? std::vector<int>(a->pt, a->pt + a->size) : std::vector<int>();
  };
  EXPECT_EQ(values("i"), std::vector<int>({1, 1, 0}));
  EXPECT_EQ(values("j"), std::vector<int>({0, 1, 0}));
}

TEST_F(FindTest, NoConnection) {
  sqlitecopy::emptyRegistry();
  std::string e = errorsReported([&] { EXPECT_EQ(find("t", 0), std::vector<int>({-1})); });
  EXPECT_NE(e.find("[1628] database client not connected."), std::string::npos) << e;
}

}  // namespace dravex_find_test
