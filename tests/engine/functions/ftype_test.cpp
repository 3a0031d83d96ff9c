// Tests of Type through the command loop: the kinds of words, the guessed
// file kind (hidden for outside files under the start-up mark), the
// flavours of string variables and the refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/shell/cmfile.h"
#include "engine/shell/pagegate.h"
#include "tests/engine/testscript.h"

namespace ftype_test {

using testscript::Script;
using testscript::ScriptTest;

class TypeTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // settings below would still be applied after a failed set-up.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
};

TEST_F(TypeTest, Kinds) {
  std::string pdb = home + "/a.txt";
  // The .txt ending gives no hint of the format, so the expected "pdb" has to come from the HEADER
  // and ATOM records.
  std::ofstream(pdb) << "HEADER\nATOM      1\n";
  // Must outlive the scripts array, which keeps only its c_str() pointer.
  std::string test = "print Type('" + pdb + "' test) Type('" + home + "/none' test)\n";
  const Script scripts[] = {
      {"print Type() Type(3.5) Type({1, 2}) Type(nosuchname) Type(2) Type(\"s\")\n",
       "none real iarray unknown integer string \n", nullptr},
      {"print Type({1.}) Type({\"a\"}) Type(yes) Type(print) Type(nosuchname 3)\n",
       "rarray sarray logical command unknown \n", nullptr},
      {test.c_str(), "pdb unknown \n", nullptr},
      {"s = \"x\"\nprint Type(s 1) '[' + Type(s 2) + ']' '[' + Type(s 7) + ']'\n", "string [] [] \n", nullptr},
      {"print Type(\"t\" sql column)\n", "", "[1628] database client not connected."},
      {"print Type(1 2 3)\n", "", "[1697] wrong arguments. Syntax:\n Type( [<anything>] ) => <s_type>\n"},
  };
  CHECK_SCRIPTS(scripts);
}

// Both files hold the same ATOM line and end in .txt, so only their directories can explain
// "unknown" against "pdb".
TEST_F(TypeTest, PageMarkHidesOutsideFiles) {
  std::string pdb = home + "/a.txt";
  std::ofstream(pdb) << "ATOM      1\n";
  ASSERT_EQ(pageMakePrivateDir(), 1);
  // The name is appended without a separator, so the private directory's path has to end in a
  // slash.
  std::string mine = std::string(pagePrivateDir()) + "m.txt";
  std::ofstream(mine) << "ATOM      1\n";
  std::string s = "print Type('" + pdb + "' test) Type('" + mine + "' test)\n";
  const Script scripts[] = {{s.c_str(), "unknown pdb \n", nullptr}};
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
}

}  // namespace ftype_test
