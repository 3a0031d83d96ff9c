// Tests of group table through the command loop: columns and headers moved
// into a new table, the cases that copy instead (the copy option,
// constants, system variables, members of another table, a second listing,
// variables of an enclosing macro), replacing and extending a table, the
// refusals, and the length check that must leave every variable as it was.
#include "engine/objects/commands/groupcmd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace grouptable_test {

class GroupTableTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  bool known(const std::string& name) { return fnimna(name.c_str(), nullptr) != WD_UNKNOWN; }
  // The table's element names: columns, "|", headers; "none" without it.
  std::string elements(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_TABLE) return "none";
    const S_VATB* t = &sh->vatb[index];
    std::string s;
    for (int i = 0; i < t->nCol + t->nHeader; i++) {
      if (i == t->nCol) s += "|";
      else if (i) s += ",";
      s += static_cast<const S_VAANY*>(t->tb[i])->name;
    }
    return s;
  }
  // What print shows of the words.
  std::string shown(const std::string& words) {
    run(("print " + words + "\n").c_str());
    return printed;
  }
};

TEST_F(GroupTableTest, ArraysBecomeColumnsAndOtherVariablesHeaders) {
  setLogical("l_info", 1);
  run("I_a = {1,2,3}\nI_b = {4,5,6}\nx = 7\ngroup table t1 I_a \"a\" I_b \"b\" header x\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed,
            " Info> table  t1  (1 header , 2 arrays) has been created\n  Headers: t1.x\n  Arrays : t1.a t1.b\n");
  EXPECT_EQ(elements("t1"), "t1.a,t1.b|t1.x");
  // The variables themselves moved: their old names are gone.
  for (const char* gone : {"I_a", "I_b", "x"}) EXPECT_FALSE(known(gone)) << gone;
  EXPECT_EQ(shown("t1.a t1.b t1.x"), "1 2 3 4 5 6 7 \n");
  const S_VATB* t = static_cast<const S_VATB*>(fnimnaValue("t1", nullptr));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->nRow, 3);
  for (int i = 0; i < 3; i++) EXPECT_EQ(t->ms[i], 1);
  // mute: no report.
  run("I_c = {1}\ngroup table t2 I_c mute\n");
  EXPECT_EQ(printed, "");
  EXPECT_EQ(elements("t2"), "t2.I_c");
}

TEST_F(GroupTableTest, EntryModes) {
  const struct {
    const char* script;
    const char* table;
    const char* elements;
    const char* kept;   // variables that must still exist, "," separated
    const char* shown;  // print of the table's elements
  } cases[] = {
      // The copy option leaves the variable.
      {"I_a = {1,2}\ngroup table t copy I_a\n", "t", "t.I_a", "I_a", "t.I_a"},
      // Constants are copied under letter names.
      {"group table t {1,2} header 5 \"s\"\n", "t", "t.A|t.B,t.C", "", "t.A t.B t.C"},
      // A variable listed twice: moved, then copied under a unique name.
      {"I_a = {3,4}\ngroup table t I_a I_a\n", "t", "t.I_a,t.B", "", "t.I_a t.B"},
      // A member of another table is copied; the other table keeps it.
      {"I_u = {5,6}\ngroup table u I_u\ngroup table t u.I_u \"w\"\n", "t", "t.w", "u.I_u", "t.w u.I_u"},
      // A system variable is copied.
      {"group table t header l_warn\n", "t", "|t.l_warn", "l_warn", "t.l_warn"},
      // A variable of the enclosing level is copied inside a macro.
      {"I_g = {8,9}\nmacro mm\ngroup table tt I_g\nprint tt.I_g\nendmacro\nmm\ngroup table t copy I_g\n", "t",
       "t.I_g", "I_g", "I_g"},
  };
  for (const auto& c : cases) {
    run(c.script);
    EXPECT_EQ(reported, "") << c.script;
    EXPECT_EQ(elements(c.table), c.elements) << c.script;
    std::string kept = c.kept;
    for (size_t at = 0; at < kept.size();) {
      size_t end = kept.find(',', at);
      if (end == std::string::npos) end = kept.size();
      EXPECT_TRUE(known(kept.substr(at, end - at))) << c.script << ": " << kept.substr(at, end - at);
      at = end + 1;
    }
    printed.clear();
    shown(c.shown);
    EXPECT_EQ(reported, "") << c.script;
    run("delete t\ndelete u\ndelete tt\ndelete I_a\ndelete I_g\n");
  }
  run("I_a = {1,2}\ngroup table t I_a I_a\nprint t.I_a t.B\n");
  EXPECT_EQ(printed, "1 2 1 2 \n");
}

TEST_F(GroupTableTest, ReplacingAndExtendingATable) {
  run("I_q = {1,2}\ngroup table t I_q\nI_a = {3,4}\ngroup table t I_a\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(elements("t"), "t.I_a");
  EXPECT_FALSE(known("t.I_q"));
  // Extending: the columns stay first, the headers go to the header keyword.
  run("x = 1\ngroup table t append header x\nI_b = {5,6}\ny = 2\ngroup table add t I_b header y\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(elements("t"), "t.I_a,t.I_b|t.x,t.y");
  // Named again in its own list, the table's columns are copied there.
  run("group table t append t\n");
  EXPECT_EQ(elements("t"), "t.I_a,t.I_b,t.E,t.F|t.x,t.y");
  EXPECT_EQ(shown("t.E t.F"), "3 4 5 6 \n");
  // Without a name the table gets the next T_ number.
  run("I_n = {1}\ngroup table I_n\n");
  EXPECT_EQ(elements("T_1"), "T_1.I_n");
}

TEST_F(GroupTableTest, AFailedLengthCheckLeavesEverythingAsItWas) {
  const struct {
    const char* setup;
    const char* command;
    const char* message;
    const char* table;
    const char* elements;  // of the table afterwards
  } cases[] = {
      {"", "group table t1 I_a I_b\n", "wrong size=4 for column t1.I_b of table t1. Expected size = 3", "t1", "none"},
      {"", "group table t1 I_a \"a\" I_b \"b\"\n", "wrong size=4 for column t1.b of table t1. Expected size = 3", "t1",
       "none"},
      // A table to replace stays when its replacement is refused.
      {"I_q = {1,2,3}\ngroup table t1 I_q\n", "group table t1 I_a I_b\n", "wrong size=4", "t1", "t1.I_q"},
      // So does a table to extend.
      {"I_q = {1,2}\ngroup table t1 I_q\n", "group table t1 append I_a\n",
       "wrong size=3 for column t1.I_a of table t1. Expected size = 2", "t1", "t1.I_q"},
  };
  for (const auto& c : cases) {
    run(("I_a = {1,2,3}\nI_b = {4,5,6,7}\n" + std::string(c.setup)).c_str());
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_NE(reported.find("[939] wrong syntax. Use:\n group table [s_tableName]"), std::string::npos) << reported;
    EXPECT_EQ(elements(c.table), c.elements) << c.command;
    EXPECT_EQ(shown("I_a I_b"), "1 2 3 4 5 6 7 \n") << c.command;
    run("delete t1\n");
  }
}

TEST_F(GroupTableTest, RefusalsChangeNothing) {
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"group table\n", "[939] wrong syntax. Use:\n group table [s_tableName] [array1 [s_name1] [array2 ..]] [header "
                        "var1 var2 ...]"},
      {"group table 1abc I_a\n",
       "[931] 1abc is an illegal name for a new table (only sequence name may start with a digit)"},
      {"group table \"2x\" I_a\n", "[931] 2x is an illegal name"},
      {"group table t I_a I_nothing\n", "[934] unknown variable (I_nothing) in the list of table arrays"},
      {"group table t I_a i_n\n", "[935] non-array ("},
      {"group table t I_a header print\n", "[936] illegal VEK-shell object \""},
      {"group table t I_a header u\n", "[936] illegal VEK-shell object \""},
      {"group table t I_a u\n", "[939] wrong syntax"},
      {"group table CONSENSUS I_a\n", "[932] only header arrays may be appended to the system table CONSENSUS"},
      {"group table CONSENSUS append I_a header i_n\n", "[932] only header arrays may be appended"},
      {"group view\n", "[917] nonsense"},
  };
  run("I_u = {9}\ngroup table u I_u\n");
  for (const auto& c : cases) {
    run("I_a = {1,2,3}\ni_n = 4\n");
    run(c.command);
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.command << reported;
    EXPECT_EQ(elements("t"), "none") << c.command;
    EXPECT_EQ(elements("u"), "u.I_u") << c.command;
    EXPECT_EQ(elements("CONSENSUS").find("I_a"), std::string::npos) << c.command;
    EXPECT_EQ(shown("I_a i_n"), "1 2 3 4 \n") << c.command;
  }
  // A table name of 126 characters leaves no room for an element name.
  const std::string longName(126, 'q');
  run(("group table " + longName + " I_a\n").c_str());
  EXPECT_NE(reported.find("[937] name  " + longName + ".A  is too long"), std::string::npos) << reported;
  EXPECT_FALSE(known(longName));
  EXPECT_EQ(shown("I_a"), "1 2 3 \n");
  run("group table t I_a u\n");
  EXPECT_NE(reported.find(" Warning> this mode is obsolete. Please use the 'add column' command to append a table"),
            std::string::npos)
      << reported;
}

TEST_F(GroupTableTest, HelpAndSystemTableHeaders) {
  run("group table help\n");
  EXPECT_EQ(printed,
            "\n Syntax: group table [ copy ] [ <u_name> ] [<array> [<s_name>]  .. ] header [<sh_obj> <s_name> .. ]\n");
  run("i_z = 3\ngroup table append CONSENSUS header i_z\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(elements("CONSENSUS"), "CONSENSUS.symbol,CONSENSUS.fraction,CONSENSUS.residues|CONSENSUS.i_z");
  // Without append a system table would be deleted, which is refused.
  run("i_y = 1\ngroup table CONSENSUS header i_y\n");
  EXPECT_NE(reported.find("[1093] CONSENSUS: can not delete a system variable"), std::string::npos) << reported;
  EXPECT_TRUE(known("i_y"));
}

}  // namespace grouptable_test
