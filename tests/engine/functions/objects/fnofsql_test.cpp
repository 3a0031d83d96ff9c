// Tests of Nof over database tables, on the compound database of
// rdkit-data: rows of a table (sqlite3 counts 20 in "molecules"), a table
// the session does not know, and the key table that distinct chemicals
// need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/engine/testscript.h"

namespace fnofsql_test {

using testscript::Script;
using testscript::ScriptTest;

const char kCompounds[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr/Compounds.sqlt";

class NofSqlTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

TEST_F(NofSqlTest, RowsOfTables) {
  ASSERT_EQ(access(kCompounds, R_OK), 0) << kCompounds << " is missing: install rdkit-data";
  {
    std::ifstream in(kCompounds, std::ios::binary);
    std::ofstream out(home + "/bzr_Compounds.sqlt", std::ios::binary);
    out << in.rdbuf();
  }
  run("connect dravex filename=\"bzr_Compounds.sqlt\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Nof(\"molecules\" sql) Nof(\"molecules\" dravex)\n", "20 20 \n", nullptr},
      {"print Nof(\"nope\" sql)\n", "", "database table 'nope' not found"},
      // A name cannot reach the statement unless the session knows it.
      {"print Nof(\"molecules; drop table molecules\" sql)\n", "",
       "database table 'molecules; drop table molecules' not found"},
      {"print Nof(\"molecules\" sql)\n", "20 \n", nullptr},
      {"print Nof(\"molecules\" dravex unique)\n", "", "database key table 'molecules_ukey' not found"},
  };
  CHECK_SCRIPTS(scripts);
  // The sessions outlive the shell: the next tests of this program must
  // find none.
  run("connect dravex off local\n");
}

}  // namespace fnofsql_test
