// Tests of preference assignments through the command loop: choices by
// number, word, "nextItem" and another preference, the refusals with the
// listing, and the side effects of the interrupt action and the graphics
// selection level.
#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace assignpref_test {

using testscript::Script;
using testscript::ScriptTest;

class AssignPrefTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
  S_VAPREF* preference(const char* name) {
    int type = WD_UNKNOWN;
    void* r = fnimnaValue(name, &type);
    EXPECT_EQ(type, WD_PREFERENCE) << name;
    return type == WD_PREFERENCE ? static_cast<S_VAPREF*>(r) : nullptr;
  }
};

TEST_F(AssignPrefTest, Choices) {
  const char* listing =
      "  minimizeMethod   = \"auto\"\n"
      "        1 = \"auto\" <-- current choice\n"
      "        2 = \"newton\"\n"
      "        3 = \"conjugate\"\n";
  const Script scripts[] = {
      {"minimizeMethod = \"newton\"\nprint minimizeMethod\n", "newton \n", nullptr},
      // At the last word "nextItem" goes back to the first.
      {"minimizeMethod = 3\nminimizeMethod = \"nextItem\"\nprint minimizeMethod\n", "auto \n", nullptr},
      {"minimizeMethod = 1\nprint minimizeMethod\n", "auto \n", nullptr},
      {"minimizeMethod = 4\nprint minimizeMethod\n", "auto \n",
       "[725] choice for minimizeMethod is out of range [1:3]"},
      {"minimizeMethod = 0\n", "", "[725] choice for minimizeMethod is out of range [1:3]"},
      {"minimizeMethod = \"fast\"\n", listing,
       "[726] illegal choice for minimizeMethod. Try one of the following:"},
      {"minimizeMethod = 2.5\n", listing,
       "[727] choice for minimizeMethod is not specified. Try one of the following:"},
      {"minimizeMethod = interruptAction\n", "", "[724] incompatible preferences"},
      {"minimizeMethod = minimizeMethod\nprint minimizeMethod\n", "auto \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  S_VAPREF* p = preference("minimizeMethod");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flags & VA_MODIFIED);
}

TEST_F(AssignPrefTest, SideEffects) {
  S_VAPREF* action = preference("interruptAction");
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action - sh->vapref, 18);
  sh->interruptLevel = -7;
  run("interruptAction = 2\n");
  EXPECT_EQ(sh->interruptLevel, -7);
  run("interruptAction = \"break to current\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->interruptLevel, sh->macroLevel);

  S_VAPREF* level = preference("GRAPHICS.selectionLevel");
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level - sh->vapref, 50);
  int slot = sh->vaslat[2].slot;
  if (slot <= 0) GTEST_SKIP() << "as_graph has no slot";
  run("GRAPHICS.selectionLevel = 3\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->slotLevel[slot], 3);
}

}  // namespace assignpref_test
