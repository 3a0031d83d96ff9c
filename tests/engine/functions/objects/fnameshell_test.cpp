// Tests of Name over the shell itself: class lists of user variables only,
// the sequence warning, selected variables, script and HTML strings, GUI
// tab order, and the database session (tables and columns as sqlite3
// lists them for the compound database of rdkit-data).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace fnameshell_test {

using testscript::Script;
using testscript::ScriptTest;

const char kCompounds[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr/Compounds.sqlt";

class NameShellTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
  }
  S_VATB* table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
};

TEST_F(NameShellTest, Classes) {
  const Script scripts[] = {
      {"print Nof(Name(function)) Nof(Name(command)) Name(function)[1]\n", "192 322 Abs \n", nullptr},
      // User variables only, in store order.
      {"print Nof(Name(integer))\ni_b = 1\ni_a = 2\nprint Name(integer)\n", "0 \ni_b i_a \n", nullptr},
      {"print Name(sequence)\n", "\n", nullptr},
      {"l_warn = yes\nprint Name(sequence)\nl_warn = no\n", "\n", " Warning> [1529] no sequences present in function Name"},
      {"print Name(display)\n", "", "[1530] wrong arguments."},
      // script is no keyword; command names the script strings.
      {"print Name(string script)\n", "", "[1530] wrong arguments."},
      {"print Name(string table)\n", "", "wrong keyword. Syntax:"},
      {"print Name(integer selection)\n", "", "[1530] wrong arguments."},
      {"print Name(foreground table)\n", "", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NameShellTest, FlaggedStringsSelectionAndTabOrder) {
  ASSERT_NE(csvTable("t1", "a\n1\n"), nullptr);
  ASSERT_NE(csvTable("t2", "a\n1\n"), nullptr);
  ASSERT_NE(csvTable("t3", "a\n1\n"), nullptr);
  table("t1")->taborder = 5;
  table("t2")->taborder = 1;
  table("t3")->taborder = 3;
  table("t3")->flags |= 0x10;
  run("s_plain = \"x\"\ns_run = \"print 1\"\n");
  int type = 0;
  static_cast<S_VAST*>(fnimnaValue("s_run", &type))->flags |= 0x1000;
  const Script scripts[] = {
      {"print Name(table)\n", "t1 t2 t3 \n", nullptr},
      {"print Name(gui table)\n", "t2 t3 t1 \n", nullptr},
      {"print Name(table selection)\n", "t3 \n", nullptr},
      {"print Name(string command) Nof(Name(string html))\n", "s_run 0 \n", nullptr},
      {"print Name(gui integer)\n", "", "[1530] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NameShellTest, DatabaseSession) {
  const Script before[] = {
      {"print Name(sql) Nof(Name(sql connect)) Name(sql connect)\n", " 4     \n", nullptr},
      {"print Name(sql table)\n", "", "unable to find connection"},
  };
  CHECK_SCRIPTS(before);
  ASSERT_EQ(access(kCompounds, R_OK), 0) << kCompounds << " is missing: install rdkit-data";
  {
    std::ifstream in(kCompounds, std::ios::binary);
    std::ofstream out(home + "/bzr_Compounds.sqlt", std::ios::binary);
    out << in.rdbuf();
  }
  run("connect dravex filename=\"bzr_Compounds.sqlt\"\n");
  ASSERT_EQ(reported, "");
  const Script scripts[] = {
      {"print Name(sql)\n", "bzr_Compounds \n", nullptr},
      {"print Name(sql table)\n", "molecules \n", nullptr},
      {"print Name(\"molecules\" sql column)\n", "guid molpkl compound_id smiles \n", nullptr},
      {"print Nof(Name(\"nope\" sql column))\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The sessions outlive the shell: the next tests of this program must
  // find none.
  run("connect dravex off local\n");
}

}  // namespace fnameshell_test
