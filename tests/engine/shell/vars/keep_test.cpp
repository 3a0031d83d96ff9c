// Tests of the keep command through the command loop: the levels kept
// variables land at, replacement of the variables they shadow, classes,
// system values and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/keep.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace keep_test {

using testscript::Script;
using testscript::ScriptTest;

class KeepTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  // The scope level of the integer name designates, -1 when unknown.
  int levelOf(const char* name) {
    int index = -1;
    if (fnimna(name, &index) != WD_INTEGER) return -1;
    return sh->vaii[index].level;
  }
  // How many name-table entries carry the name.
  int entries(const char* name) {
    int p = fnimshob(name), n = 0;
    if (p >= 0) return 0;
    for (p = ~p; p < sh->nNames && std::string(sh->vkshob[p].name) == name; p++) n++;
    return n;
  }
};

TEST_F(KeepTest, LevelsOfKeptVariables) {
  const Script scripts[] = {
      // Called from the top level (scope 3): a new variable has level 5.
      {"macro one\ni_a = 1\nkeep i_a\nendmacro\none\nprint i_a\n", "1 \n", nullptr},
      // Kept from a nested call, it belongs to the caller and ends with it.
      {"macro inner\ni_b = 2\nkeep i_b\nendmacro\nmacro outer\ninner\nprint i_b\nendmacro\nouter\n"
       "print Exist(variable \"i_b\")\n",
       "2 \nno \n", nullptr},
      // global: the top level's, and the top-level namesake goes.
      {"macro ginner\ni_g = 3\nkeep global i_g\nendmacro\nmacro gouter\nginner\nendmacro\ni_g = 1\ngouter\n"
       "print i_g\n",
       "3 \n", nullptr},
      // Shadowing a top-level variable (level 2) from scope 3: it replaces it.
      {"i_s = 7\nmacro shadow\ni_s = 9\nkeep i_s\nendmacro\nshadow\nprint i_s\n", "9 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // Each kept variable became one of the top level when the call ended.
  EXPECT_EQ(levelOf("i_a"), 2);
  EXPECT_EQ(levelOf("i_g"), 2);
  EXPECT_EQ(entries("i_g"), 1);
  EXPECT_EQ(levelOf("i_s"), 2);
  EXPECT_EQ(entries("i_s"), 1);
}

// The levels keep sets while the call runs, in a frame made by hand: a
// call from the top level runs at scope 3.
class KeepFrameTest : public KeepTest {
protected:
  void enterCall() {
    sh->levels[1].kind = FLOW_MACRO_BODY;
    sh->levels[1].macro = nullptr;
    sh->levels[1].nBindings = 0;
    sh->innermostMacro = 1;
    sh->macroLevel = 3;
  }
  void TearDown() override {
    sh->innermostMacro = 0;
    sh->macroLevel = 0;
    KeepTest::TearDown();
  }
  int entryOf(const char* name) {
    int p = fnimshob(name);
    return p < 0 ? ~p : -1;
  }
};

TEST_F(KeepFrameTest, NewLevels) {
  variable("i_top", WD_INTEGER);  // level 2
  enterCall();
  variable("i_new", WD_INTEGER);
  int index = -1;
  ASSERT_EQ(nwshva("i_top", WD_INTEGER, &index), 1);  // shadows the top one
  variable("i_glob", WD_INTEGER);
  EXPECT_EQ(levelOf("i_new"), 5);
  EXPECT_EQ(levelOf("i_top"), 5);
  EXPECT_EQ(entries("i_top"), 2);
  EXPECT_EQ(keep1var(entryOf("i_new"), 5, 0), 1);
  EXPECT_EQ(levelOf("i_new"), 4);
  // L - 1 - 3 ((L - M) div 3 - 1) with L = 5, M = 2; the shadowed one goes.
  EXPECT_EQ(keep1var(entryOf("i_top"), 5, 0), 1);
  EXPECT_EQ(levelOf("i_top"), 4);
  EXPECT_EQ(entries("i_top"), 1);
  EXPECT_EQ(keep1var(entryOf("i_glob"), 5, 4), 1);
  EXPECT_EQ(levelOf("i_glob"), 2);
}

// Two calls deep (scope 6) a variable of level 8 that shadows a top-level
// one lands in the frame of the one it replaces: 8 - 1 - 3 = 4.
TEST_F(KeepFrameTest, ReplacingFromADeeperCall) {
  variable("i_deep", WD_INTEGER);
  enterCall();
  sh->levels[2] = sh->levels[1];
  sh->innermostMacro = 2;
  sh->macroLevel = 6;
  int index = -1;
  ASSERT_EQ(nwshva("i_deep", WD_INTEGER, &index), 1);
  sh->vaii[index].value = 11;
  EXPECT_EQ(levelOf("i_deep"), 8);
  EXPECT_EQ(keep1var(entryOf("i_deep"), 8, 0), 1);
  EXPECT_EQ(entries("i_deep"), 1);
  EXPECT_EQ(levelOf("i_deep"), 4);
  ASSERT_EQ(fnimna("i_deep", &index), WD_INTEGER);
  EXPECT_EQ(sh->vaii[index].value, 11);
}

TEST_F(KeepTest, ClassesAndSystemValues) {
  const Script scripts[] = {
      {"macro cls\ni_c1 = 1\nr_c2 = 2.\nkeep integer\nendmacro\ncls\n"
       "print Exist(variable \"i_c1\") Exist(variable \"r_c2\")\n",
       "yes no \n", nullptr},
      // After keep of a class, new variables of it are born kept.
      {"macro mborn\nkeep integer\ni_c3 = 5\nendmacro\nmborn\nprint i_c3\n", "5 \n", nullptr},
      // Bare keep: every class.
      {"macro every\ns_c4 = \"t\"\nr_c5 = 1.5\nkeep\nendmacro\nevery\nprint s_c4 r_c5\n", "t 1.5 \n", nullptr},
      // A system value keeps what the macro gave it; otherwise it is restored.
      {"i_out = 1\nmacro msys\ni_out = 42\nkeep i_out\nendmacro\nmsys\nprint i_out\n", "42 \n", nullptr},
      {"macro msysr\ni_out = 43\nendmacro\nmsysr\nprint i_out\n", "42 \n", nullptr},
      {"macro msysall\ni_out = 44\nkeep all\nendmacro\nmsysall\nprint i_out\n", "44 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(KeepTest, Refusals) {
  const Script scripts[] = {
      {"keep i_a\n", "", "[1866] keep  can be used only in macros"},
      {"macro mformal i_p\nkeep i_p\nendmacro\nmformal 3\n", "",
       "[1873] skipping  i_p : formal constant parameters may not be kept"},
      {"macro unk\nkeep nosuchname\nendmacro\nunk\n", "", "[1870] wrong argument nosuchname"},
      {"macro con\nkeep 5\nendmacro\ncon\n", "", "[1868] wrong argument 5 in '"},
      {"macro mfun\nkeep mfun\nendmacro\nmfun\n", "", "[1872] skipping  mfun : not a variable"},
      // A variable passed by reference belongs to the caller already.
      {"macro ref &i_r\nkeep i_r\nendmacro\ni_r = 1\nref i_r\n", "", " Warning> [195] skipping  i_r : already kept"},
      // A local namesake of a variable passed by reference would collide
      // with it when the call gives it back.
      {"macro mref &i_v\ni_w = 2\nkeep i_w\nendmacro\ni_w = 1\nmref i_w\nprint i_w\n", "1 \n",
       "[1858] in mref: i_w  cannot be kept since it's one of this macro's actual parameters"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace keep_test
