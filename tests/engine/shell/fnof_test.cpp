// Tests of Nof: sizes of values, class counts with plural nouns, the
// refusal of keywords that are no class, and the lines of later handlers.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/smallcmds.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
#include "tests/engine/testscript.h"

namespace fnof_test {

using testscript::Script;
using testscript::ScriptTest;

class NofTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(NofTest, SizesAndClasses) {
  long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  std::string fork = std::to_string(cpus > 0 ? cpus : 1) + " \n";
  const Script scripts[] = {
      {"print Nof(function) Nof(functions) Nof(command) Nof(commands)\n", "192 192 322 322 \n", nullptr},
      {"print Nof({1,2,3}) Nof({1.5}) Nof({\"a\",\"b\"})\n", "3 1 2 \n", nullptr},
      {"print Nof(nosuchname)\n", "0 \n", nullptr},
      {"print Nof(fork)\n", fork.c_str(), nullptr},
      // No object loaded.
      {"print Nof(atom) Nof(atoms) Nof(molecules) Nof(residue) Nof(object) Nof(site)\n", "0 0 0 0 0 0 \n",
       nullptr},
      {"print Nof(drestraint) Nof(symmetry) Nof(conf) Nof(library) Nof(pmf)\n", "0 0 0 0 0 \n", nullptr},
      // User variables only, not the system ones.
      {"print Nof(integer)\ni_a = 1\ni_b = 2\nprint Nof(integers)\n", "0 \n2 \n", nullptr},
      {"print Nof(strings)\ns_a = \"x\"\nprint Nof(string)\n", "0 \n1 \n", nullptr},
      {"print Nof(sequences)\n", "0 \n", nullptr},
      {"x = Nof(function) + 1\nprint x\n", "193 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofTest, Refusals) {
  const Script scripts[] = {
      {"print Nof(display)\n", "", "[4051] wrong arguments. Syntax:\n Nof(<class>|"},
      {"print Nof()\n", "", "[4051] wrong arguments. Syntax:"},
      {"print Nof(1.5)\n", "", "[4051] wrong arguments. Syntax:"},
      // Lines of handlers not built yet.
      {"print Nof(\"abc\" \"b\")\n", "", "[2796] not supported in this configuration"},
      {"print Nof({1,2} 1)\n", "", "[2796] not supported in this configuration"},
      // A keyword outside a line's condition goes on to the next lines.
      {"print Nof(\"a\" \"b\" display)\n", "", "[4051] wrong arguments. Syntax:"},
      {"print Nof(\"a\" \"b\" pattern)\n", "", "[2796] not supported in this configuration"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(NofTest, PluralsOfNounKeywords) {
  struct Case {
    const char* text;
    int code;  // -1: stays unknown
  } cases[] = {
      {"atoms", cm_atom}, {"matrices", cm_matrix}, {"sequences", cm_sequence},
      {"properties", cm_property}, {"keys", cm_key}, {"aliases", cm_alias},
      {"atom", -1}, {"displays", -1}, {"xyzs", -1},
  };
  for (const Case& c : cases) {
    S_CMWD w = {};
    w.type = WD_UNKNOWN;
    w.value = const_cast<char*>(c.text);
    plurals(&w);
    if (c.code < 0) {
      EXPECT_EQ(w.type, WD_UNKNOWN) << c.text;
    } else {
      EXPECT_EQ(w.type, WD_COMMAND) << c.text;
      EXPECT_EQ(w.code, c.code) << c.text;
    }
  }
  // Only unknown names change.
  S_CMWD s = {};
  s.type = WD_STRCONST;
  s.value = const_cast<char*>("atoms");
  plurals(&s);
  EXPECT_EQ(s.type, WD_STRCONST);
}

}  // namespace fnof_test
