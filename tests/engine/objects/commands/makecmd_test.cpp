// Tests of the make command's dispatcher: every noun reaches its maker,
// the command's own messages and small forms.
#include "engine/objects/commands/makecmd.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"  // fnimna
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/testscript.h"

namespace makecmd_test {

using testscript::Script;

class MakeCommandTest : public setscript::SetScriptTest {};

// What each noun's maker answers when nothing follows it (makers of
// subsystems not in this library answer "not supported").
TEST_F(MakeCommandTest, EveryNounReachesItsMaker) {
  struct Case {
    const char* noun;
    const char* answer;
  };
  const Case cases[] = {
      {"enumerate", "Syntax:\n  enumerate tautomer r chem_array"},
      {"library", "Syntax:\n  enumerate tautomer r chem_array"},
      {"group", " [3911] table required. Syntax: \n make tree T "},
      {"plot", " [3911] table required. Syntax: \n make plot <T>"},
      {"print", ""},  // the shape fingerprint, silent while l_info is off
      {"transform", "[3058] no map loaded"},
      {"alignment", "[2118] compMatrix is not loaded"},
      // the pair makers are the display's
      {"angle", "[2796] not supported"},
      {"torsion", "[2796] not supported"},
      {"hydrogen", "[2796] not supported"},
      {"distance", "[2796] not supported"},
      {"background", "[3639] wrong arguments. Syntax:\n  make background <s_external_cmds>"},
      {"bond", "[1922] use: make bond"},
      {"boundary", "[2764] object not found"},
      {"directory", "[3640] wrong arguments in 'make directory'"},
      {"disulfide", "[2764] object not found"},
      {"peptide", "[2764] object not found"},
      {"drestraint", "[1920] Syntax: make drestraint"},
      {"factor", "[3044] no map loaded"},
      {"function", "currently can only make dependence from stack"},
      {"grid", "[3018] Makes EDS submap from atoms. Syntax:"},
      {"map", "[3018] Makes EDS submap from atoms. Syntax:"},
      {"grob", "[1914a]. Syntax:\n make grob g_existingContourGrob add <r_sigmaIncrement> \n"},
      {"zdb", "wrong syntax. \n make zdb index <s_file> [<S_fields>]"},
      {"index", "[1912] use the  write index  command"},
      {"key", "[911] selection or smile-string required"},
      {"merit", "[2613] no table selected"},
      {"dravex", "Wrong arguments. Syntax:"},
      {"pirtal", "make pirtal {<T_chemTable>|<X_chemArray>} <X_scaffold>"},
      {"reaction", "Syntax:\n  make reaction r reagent1 reagent2"},
      {"sequence", ""},  // no object: nothing to make, and no error
      {"stack", " object not found.  Syntax:"},
      {"tree", "[1950] illegal arguments: usage types: Syntax: UNFINISHED"},
      {"weight", " [3911] table required. Syntax: \n make weight <T>"},
      {"flat", "make flat chem_array [rotate]"},
      {"pca", " [3911] table required. Syntax: \n  make pca [append] T"},
      {"pseudo", " obsolete"},
      {"unique", "[2764] object not found"},
      {"quit", "[1913] unrecognized options in \"make\" command"},
      {"view", "[1913] unrecognized options in \"make\" command"},
  };
  for (const Case& c : cases) {
    run(("make " + std::string(c.noun) + "\n").c_str());
    const std::string all = printed + reported;
    EXPECT_NE(all.find(c.answer), std::string::npos) << c.noun << ": " << all;
  }
  run("make print\n");
  EXPECT_EQ(reported.find("not supported"), std::string::npos) << reported;
}

TEST_F(MakeCommandTest, OwnMessagesCarryTheSyntax) {
  const Script scripts[] = {
      {"make\n", "", "[1909] This is pretty big talk, buddy. Try to be more specific. Syntax:\n make angle|distance"},
      {"make \"x\"\n", "", "[1914] error in make command. Syntax:\n make angle|"},
      {"make 3\n", "", " make weight   \n"},
  };
  CHECK_SCRIPTS(scripts);
}

// make grob image captures what the window shows: without one there is
// nothing shown, the capture says so and no graphics object is made.
TEST_F(MakeCommandTest, GrobImageWithoutAWindow) {
  const Script scripts[] = {
      {"make grob image\n", "", "[627] display something first"},
      {"make grob image name=\"g_scene\"\n", "", "[627] display something first"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(fnimna("g_scene", nullptr), WD_UNKNOWN);
}

// make number: every variable that exists counts as a system variable,
// so deleting all variables keeps it.
TEST_F(MakeCommandTest, NumberProtectsExistingVariables) {
  run("i_kept = 5\nr_kept = 1.5\nmake number\ni_gone = 6\ndelete all\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  EXPECT_NE(fnimnaValue("i_kept", &type), nullptr);
  EXPECT_NE(fnimnaValue("r_kept", &type), nullptr);
  EXPECT_EQ(fnimnaValue("i_gone", &type), nullptr);
}

}  // namespace makecmd_test
