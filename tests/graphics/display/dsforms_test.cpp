// The display forms that change the scene's extras rather than atoms,
// through the command loop on ubiquitin with the window kept closed
// (display off local): the GUI layout of display gui and window=, the box,
// the alignment cursor, 2D labels and their listing, restore and the
// parray kinds display does not show.
#include "graphics/display/dscommand.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/objdelete.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/graphics/display/dsfixture.h"

namespace dsforms_test {

using testscript::Script;

class DsFormsTest : public dsfixture::Ubiquitin {
protected:
  void SetUp() override {
    Ubiquitin::SetUp();
    guiParamsToSet.clear();
  }
  void TearDown() override {
    guiParamsToSet.clear();
    Ubiquitin::TearDown();
  }
};

const char kWindowSyntax[] =
    "wrong arguments. Syntax:\n display window[=<s_windows>]\n undisplay window[=<s_windows>]\n display "
    "window=<s_window> center\n display window=\"columnfilter\" <table_column>\n display window=<s_layoutString>\n";

// A layout string becomes the pending layout in lower case; gui and
// window= then switch one dock's visibility in it, found only when the
// name is written as the layout stores it.
TEST_F(DsFormsTest, LayoutStringAndItsDocks) {
  run("display window=\"Layout-Version;;a;show,n;;b;show,y;;\"\n");
  EXPECT_EQ(reported, "");
  ASSERT_TRUE(guiParamsToSet.pending);
  EXPECT_EQ(guiParamsToSet.layout, "layout-version;;a;show,n;;b;show,y;;");
  struct Case {
    const char* text;
    const char* layout;
  } cases[] = {
      {"display gui \"a\"\n", "layout-version;;a;show,y;;b;show,y;;"},
      {"display gui \"A\"\n", "layout-version;;a;show,y;;b;show,y;;"},  // case-sensitive
      {"undisplay window=\"b\"\n", "layout-version;;a;show,y;;b;show,n;;"},
      {"display gui \"a\" off\n", "layout-version;;a;show,n;;b;show,n;;"},
      {"display window=\"b\"\n", "layout-version;;a;show,n;;b;show,y;;"},
      {"display window=\"nosuchdock\"\n", "layout-version;;a;show,n;;b;show,y;;"},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_EQ(reported, "") << c.text;
    EXPECT_EQ(guiParamsToSet.layout, c.layout) << c.text;
  }
  // An old-format layout: the character before the entry's bracket.
  guiParamsToSet.layout = "[a 0][b 1]";
  run("display gui \"a\"\nundisplay window=\"b\"\n");
  EXPECT_EQ(guiParamsToSet.layout, "[a 1][b 0]");
}

// The forms that name a window end the command with their own answer,
// whether or not a layout waits, and never touch what is shown.
TEST_F(DsFormsTest, WindowFormsAndTheirMessages) {
  const Script scripts[] = {
      {"display window=\"w2\"\n", "", nullptr},
      {"undisplay window=\"w2\"\n", "", nullptr},
      {"display window=\"w2\" center\n", "", nullptr},
      {"undisplay window=\"w2\" center\n", "", kWindowSyntax},
      {"undisplay window=\"layout-version;;a;show,y;;\"\n", "", kWindowSyntax},
      {"display gui \"x\"\n", "", nullptr},
      {"display gui\n", "", nullptr},  // no name: nothing, silently
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_FALSE(guiParamsToSet.pending);
  EXPECT_EQ(shown(0xffffffffu), 0);
}

// display box: the corners from the real array (the first corner's leading
// numbers when there are three or fewer), the colour from the word, or by
// whether the box is fixed.
TEST_F(DsFormsTest, BoxCornersAndColours) {
  struct Case {
    const char* text;
    double corners[6];
    const char* colour;
  } cases[] = {
      {"display box\n", {0, 0, 0, 10, 10, 10}, "magenta"},
      {"display box {1.,2.,3.,4.,5.,6.}\n", {1, 2, 3, 4, 5, 6}, "magenta"},
      {"display box {1.,2.}\n", {1, 2, 0, 10, 10, 10}, "magenta"},
      {"display box {-1.,-2.,-3.,4.}\n", {-1, -2, -3, 4, 10, 10}, "magenta"},
      {"display box {0.,0.,0.,10.,10.,10.} red\n", {0, 0, 0, 10, 10, 10}, "red"},
      {"display box fix\n", {0, 0, 0, 10, 10, 10}, "lightgreen"},
      {"display box solid {2.,2.,2.,3.,3.,3.} blue\n", {2, 2, 2, 3, 3, 3}, "blue"},
  };
  for (const Case& c : cases) {
    sh->ext->boxOn = 0;
    run(c.text);
    EXPECT_EQ(reported, "") << c.text;
    EXPECT_EQ(sh->ext->boxOn, 1) << c.text;
    for (int k = 0; k < 6; k++) EXPECT_DOUBLE_EQ(sh->ext->gbox[k], c.corners[k]) << c.text << " " << k;
    EXPECT_EQ(sh->ext->gboxColor, vkfnkr(c.colour)) << c.text;
  }
  // keep leaves a box on screen as it is; undisplay box hides it.
  run("display box {1.,1.,1.,2.,2.,2.} keep\n");
  EXPECT_DOUBLE_EQ(sh->ext->gbox[0], 2);
  run("undisplay box\n");
  EXPECT_EQ(sh->ext->boxOn, 0);
  run("display box {1.,1.,1.,2.,2.,2.} keep\n");
  EXPECT_DOUBLE_EQ(sh->ext->gbox[0], 1);
}

// display cursor: on the first residue of the selection, or of the current
// object; a second bare call keeps the cursor where it is and says so.
TEST_F(DsFormsTest, CursorResidueColourAndCharacter) {
  S_RE* first = sh->cuob->firstMol->firstRes;
  run("display cursor\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->ext->cursorOn, 1);
  EXPECT_EQ(sh->ext->cursorResidue, first);
  EXPECT_EQ(sh->ext->cursorColor, vkfnkr("red"));
  run("display cursor blue \"*\" a_*./5\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(sh->ext->cursorResidue, nullptr);
  EXPECT_EQ(sh->ext->cursorResidue, first->next->next->next->next);
  EXPECT_EQ(sh->ext->cursorColor, vkfnkr("blue"));
  EXPECT_EQ(sh->ext->cursorChar, '*');
  run("display cursor\n");
  EXPECT_NE(reported.find(" Warning> [116] display cursor at your tethered model and use arrows"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->ext->cursorResidue, first->next->next->next->next);
  run("display cursor alignment\n");
  EXPECT_EQ(sh->ext->strings[64].dsw[0] & 1u, 1u);
  run("undisplay cursor\n");
  EXPECT_EQ(sh->ext->cursorOn, 0);
  EXPECT_EQ(sh->ext->strings[64].dsw[0] & 1u, 0u);
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  run("display cursor\n");
  EXPECT_NE(reported.find("[2764] object not found"), std::string::npos) << reported;
  EXPECT_EQ(sh->ext->cursorOn, 0);
}

// A string argument is a new 2D label; list and show label list them all.
TEST_F(DsFormsTest, LabelsMadeAndListed) {
  run("list label\n");
  EXPECT_EQ(printed, "------------ string labels ------------\n");
  run("display \"first\"\ndisplay {\"second\" \"ignored\"}\n");
  EXPECT_EQ(reported, "");
  const char kListing[] = "------------ string labels ------------\n  1 \"first\"\n  2 \"second\"\n";
  run("list label\n");
  EXPECT_EQ(printed, kListing);
  run("show label\n");
  EXPECT_EQ(printed, kListing);
}

// Parray kinds that have no display of their own, restore and the rotation
// of a view that was never drawn.
TEST_F(DsFormsTest, OtherFormsAnswerForThemselves) {
  const Script scripts[] = {
      {"P = Chemical(\"CCO\")\ndisplay P\n", "", " Error> [4053] unsupported parray type.\n"},
      {"P = Chemical(\"CCO\")\nundisplay P\n", "", " Error> [4052] unsupported parray type.\n"},
      {"display restore\n", "", nullptr},
      {"display restore plane\n", "", nullptr},
      {"display plane a_/1:10\n", "", nullptr},  // the clipping plane around the selection
      {"rotate view Rot({0. 0. 1.} 30.)\n", "", "[608] display something first"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace dsforms_test
