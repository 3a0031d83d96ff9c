// Tests of the GUI layout edits: a pending layout from display window=,
// dock visibility in the new format (case-sensitive, not in the last
// segment) and in the old one, the central dock, and the show and read gui
// forms with the GUI hooks.
#include "engine/shell/interp/guistate.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/testshell.h"

namespace guistate_test {

const char kLayout[] = "layout-version 2;;Tree;central;show,n;;Table;show,n;;Log;show,y";

class GuiStateTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    guiParams.clear();
    guiParamsToSet.clear();
  }
  void TearDown() override {
    guiParams.clear();
    guiParamsToSet.clear();
    ShellOutputTest::TearDown();
  }
};

TEST_F(GuiStateTest, LayoutBecomesPendingAndDocksAreToggled) {
  ASSERT_EQ(vkDisplayWindow(kLayout, 1), 1);
  ASSERT_TRUE(guiParamsToSet.pending);
  EXPECT_EQ(guiParamsToSet.kind, GUI_LAYOUT_STRING);
  // Stored lower case: a dock is found only when named so.
  EXPECT_EQ(guiParamsToSet.layout, "layout-version 2;;tree;central;show,n;;table;show,n;;log;show,y");
  EXPECT_EQ(vkDisplayWindow("Table", 1), 1);
  EXPECT_EQ(guiParamsToSet.layout.find(";;table;show,y"), std::string::npos);
  EXPECT_EQ(vkDisplayWindow("table", 1), 1);
  EXPECT_NE(guiParamsToSet.layout.find(";;table;show,y;;"), std::string::npos);
  EXPECT_EQ(vkDisplayWindow("table", 0), 1);
  EXPECT_NE(guiParamsToSet.layout.find(";;table;show,n;;"), std::string::npos);
  // The last segment has no following ";;": it is not changed.
  EXPECT_FALSE(guiparams_set_dock_visibility(&guiParamsToSet, "log", 0));
  EXPECT_NE(guiParamsToSet.layout.find(";;log;show,y"), std::string::npos);
  EXPECT_FALSE(guiparams_set_dock_visibility(&guiParamsToSet, "nowhere", 1));
  // A layout given with undisplay is wrong.
  std::string e = testshell::errorsOf([] { EXPECT_EQ(vkDisplayWindow(kLayout, 0), 0); });
  EXPECT_NE((e + testshell::drain(err)).find("wrong arguments. Syntax:\n display window"), std::string::npos) << e;
  EXPECT_EQ(vkDisplayWindow(nullptr, 1), 0);
}

TEST_F(GuiStateTest, DockWithoutPendingLayoutChangesNothing) {
  EXPECT_EQ(vkDisplayWindow("table", 1), 1);
  EXPECT_FALSE(guiParamsToSet.pending);
  EXPECT_EQ(guiParamsToSet.layout, "");
}

TEST_F(GuiStateTest, OldFormatFlipsTheFlagBeforeTheBracket) {
  S_GUIPARAMS_ p;
  p.layout = "[tree 1][table 0][log 1]";
  EXPECT_TRUE(guiparams_set_dock_visibility(&p, "table", 1));
  EXPECT_EQ(p.layout, "[tree 1][table 1][log 1]");
  EXPECT_TRUE(guiparams_set_dock_visibility(&p, "tree", 0));
  EXPECT_EQ(p.layout, "[tree 0][table 1][log 1]");
  EXPECT_TRUE(guiparams_set_dock_visibility(&p, "none", 0));
  EXPECT_EQ(p.layout, "[tree 0][table 1][log 1]");
}

TEST_F(GuiStateTest, CentralDockMovesInAPendingCopy) {
  guiParams.layout = "layout-version 2;;tree;central;show,y;;table;show,n;;log;show,y";
  EXPECT_TRUE(guiparams_set_central_dock("table"));
  ASSERT_TRUE(guiParamsToSet.pending);
  EXPECT_EQ(guiParamsToSet.layout, "layout-version 2;;tree;show,y;;table;central;show,n;;log;show,y");
  EXPECT_EQ(guiParams.layout, "layout-version 2;;tree;central;show,y;;table;show,n;;log;show,y");
  // Already central: nothing pending.
  guiParamsToSet.clear();
  EXPECT_TRUE(guiparams_set_central_dock("tree"));
  EXPECT_FALSE(guiParamsToSet.pending);
  guiParams.layout = "[tree 1]";
  EXPECT_FALSE(guiparams_set_central_dock("tree"));
}

TEST_F(GuiStateTest, HooksAnswerWithoutAGui) {
  EXPECT_FALSE(guiReady());
  EXPECT_EQ(vkControlGui("setfix", "600 400"), 1);
  EXPECT_FALSE(isBondToolCurrentlyToggled());
  EXPECT_FALSE(isAtomToolCurrentlyToggled());
  std::string e = testshell::errorsOf([] { EXPECT_EQ(vkReadGui(), 0); });
  EXPECT_NE((e + testshell::drain(err)).find("GUI is not running"), std::string::npos) << e;
}

}  // namespace guistate_test
