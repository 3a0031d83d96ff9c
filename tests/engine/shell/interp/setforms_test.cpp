// Tests of the set command's window and menu forms run as console scripts.
#include "engine/shell/interp/setforms.h"

#include <gtest/gtest.h>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"

namespace setforms_test {

using seltree::Mol;
using seltree::Res;
using testscript::Script;

class SetFormsTest : public setscript::SetScriptTest {
protected:
  // The preferred window is kept as x, y, width, height in that order.
  void expectPreferred(int x, int y, int w, int h) {
    const int* p = sh->ext->prefWindow;
    EXPECT_EQ(p[0], x);
    EXPECT_EQ(p[1], y);
    EXPECT_EQ(p[2], w);
    EXPECT_EQ(p[3], h);
  }
};

// Each message comes with the syntax text and changes nothing.
TEST_F(SetFormsTest, WindowNumbersAreChecked) {
  // The numbers are checked in the order x, y, width, height, and the first bad one decides the
  // message: 10 20 0 500 passes x and y and stops at the width. Two numbers are read as width and
  // height, so in 0 500 the zero is a width, while a single 10 is an x with its y absent.
  const Script scripts[] = {
      {"set window -5 20 700 500\n", "",
       "[1192] absent or negative x coordinate\n Syntax:\n set window full [on|off]\n set window [i_X i_Y] i_Width "
       "i_Height\n"},
      {"set window\n", "", "[1192] absent or negative x coordinate"},
      {"set window 10\n", "", "[1193] absent or negative y coordinate"},
      {"set window 10 20 0 500\n", "", "[1194] absent or non-positive window width"},
      {"set window 10 20 700\n", "", "[1195] absent or non-positive window height"},
      {"set window 10 20 700 0\n", "", "[1195] absent or non-positive window height"},
      {"set window 0 500\n", "", "[1194] absent or non-positive window width"},
      {"set window full\n", "", "[1191] display something first"},
  };
  CHECK_SCRIPTS(scripts);
  // Valid leading numbers are not stored either: the 10 and 20 of a refused command leave no
  // trace.
  expectPreferred(0, 0, 0, 0);
}

TEST_F(SetFormsTest, WindowBeforeItExists) {
  // Nonzero coordinates are needed here, since with zeros a size-only command that reset the
  // position would go unnoticed.
  sh->ext->prefWindow[0] = 3;
  sh->ext->prefWindow[1] = 4;
  run("set window 700 500\n");
  EXPECT_EQ(reported, "");
  expectPreferred(3, 4, 700, 500);  // only the size
  run("set window 10 20 640 480\n");
  expectPreferred(10, 20, 640, 480);
  // Turning fix off drops the preference, putting all four numbers back to 0.
  run("set window fix off\n");
  EXPECT_EQ(reported, "");
  expectPreferred(0, 0, 0, 0);
}

// Menu lines per object: append keeps the lines before, a line without
// append replaces them, no line clears.
TEST_F(SetFormsTest, MenuLinesOfTheSelectedObjects) {
  S_OB* a = seltree::addObject("a", 1, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  // The second object shows that a command reaches only the objects its selection names.
  S_OB* b = seltree::addObject("b", 1, {Mol{"m", {Res{"ala", 1, {"x"}}}}});
  // The count lines compared below are printed only with l_info on.
  setLogical("l_info", 1);
  // The second script builds on the first, so their order matters. Each line is stored with its
  // own newline, giving "one\ntwo\n".
  const Script scripts[] = {
      {"set menu a_a. \"one\" append\n", " Info> popup menu for 1 objects is set\n", nullptr},
      {"set menu a_a. \"two\" append\n", " Info> popup menu for 1 objects is set\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
  ASSERT_NE(a->menu, nullptr);
  EXPECT_STREQ(a->menu, "one\ntwo\n");
  EXPECT_EQ(b->menu, nullptr);
  // Without append a line replaces the old ones.
  run("set menu a_*. \"three\"\n");
  EXPECT_EQ(printed, " Info> popup menu for 2 objects is set\n");
  EXPECT_STREQ(a->menu, "three\n");
  EXPECT_STREQ(b->menu, "three\n");
  // Clearing leaves a null menu, not an empty text, and a keeps its line because only b is named.
  run("set menu a_b.\n");
  EXPECT_EQ(printed, " Info> popup menu for 1 objects is cleared\n");
  EXPECT_EQ(b->menu, nullptr);
  EXPECT_STREQ(a->menu, "three\n");
}

}  // namespace setforms_test
