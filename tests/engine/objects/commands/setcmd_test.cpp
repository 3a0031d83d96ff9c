// Tests of the set command's dispatcher and of its view and object forms
// run as console scripts.
#include "engine/objects/commands/setcmd.h"

#include <gtest/gtest.h>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/undo.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace setcmd_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

// Runs set command lines as console scripts and checks the text they produce and the state they
// leave in the shell. Lines judged by their messages stand in tables handed to CHECK_SCRIPTS,
// while the other steps go through run and then look at printed, reported or the shell itself. The
// object test builds three one-atom objects and follows sh->cuob, the current object, from step to
// step.
class SetFormsTest : public setscript::SetScriptTest {};

TEST_F(SetFormsTest, DispatcherMessages) {
  const Script scripts[] = {
      {"set\n", "", "[2569] Syntax:\n set area|atom ball|background|ball|bfactor|bond|"},
      {"set frobx\n", "", "[2568] illegal argument in: set frobx"},
      {"set quit\n", "", "[2568] illegal argument in: set quit"},
      {"set menu\n", "", "\n  set menu <os_> [<s_menuDesc>] [append]  "},
      {"set plane\n", "", "[2796] not supported in this configuration"},
      {"set 5\n", "", nullptr},
      {"set object\n", "", "[2764] object not found"},
      {"set view\n", "", "[2570] wrong arguments of  set  command"},
      {"set view {1. 2. 3.}\n", "", "[2570] wrong arguments of  set  command"},
  };
  CHECK_SCRIPTS(scripts);
}

// The view form records its undo entry before it checks the numbers.
TEST_F(SetFormsTest, ViewPushesItsUndoEntry) {
  run("set view {1. 2.}\nundo list\n");
  EXPECT_EQ(printed, "\nlist  :   0  view -1|\n");
}

TEST_F(SetFormsTest, ObjectCyclesAndSelects) {
  S_OB* a = seltree::addObject("a", 1, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  S_OB* b = seltree::addObject("b", 1, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  S_OB* c = seltree::addObject("c", 1, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  // The object added last is the current one, so the first bare set object has to wrap round from
  // the end of the list to a.
  ASSERT_EQ(sh->cuob, c);
  run("set object\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->cuob, a);
  run("set object\n");
  EXPECT_EQ(sh->cuob, b);
  run("set object a_c.\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->cuob, c);
  // The first pattern matches all three objects, and the second names a molecule where an object
  // is needed.
  const Script scripts[] = {
      {"set object a_*.\n", "", "[2607]  more than one object selected"},
      {"set object a_c.m\n", "", "[2606] object selection is expected for this operation"},
  };
  CHECK_SCRIPTS(scripts);
  // Neither refusal may move the current object.
  EXPECT_EQ(sh->cuob, c);
}

}  // namespace setcmd_test
