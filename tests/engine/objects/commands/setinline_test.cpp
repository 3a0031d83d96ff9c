// Tests of the set command's dispatch of every keyword and of the small
// forms it does itself: directory, error, output, pipe, randomize,
// reverse, swiss, map, the atom and topology rewrites.
#include "engine/objects/commands/setinline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/cmloop.h"  // vkEnterLoop
#include "engine/shell/interp/nametable.h"  // settingOn, fnimnaValue
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "engine/util/random.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/commands/setscript.h"
#include "tests/engine/testscript.h"

namespace setinline_test {

using testscript::Script;

// Drives the set command through its keywords and then through the small forms one by one,
// checking messages, shell fields and process state. The tests share the current shell sh, whose
// streams fpou and fper and whose workDir some commands change, so a test that moves the streams
// puts them back before it goes on. Directory tests also depend on the working directory of the
// whole process, which enterShellDirectory brings in line with the current shell. The swiss and
// atom type tests use a second fixture that reads a real structure.
class SetInlineTest : public setscript::SetScriptTest {
protected:
  // With a null buffer getcwd allocates the result itself, so it is freed here after copying. A
  // failure gives an empty string.
  std::string cwd() {
    char* d = getcwd(nullptr, 0);
    std::string s = d ? d : "";
    std::free(d);
    return s;
  }
};

// Each first word of the set command reaches its own form: the text is
// what that form answers when nothing follows it (forms of the display
// and of the table, ligand-editing and database subsystems are not in this
// library and answer "not supported").
TEST_F(SetInlineTest, EveryKeywordReachesItsForm) {
  struct Case {
    const char* keyword;
    const char* answer;
  };
  // An answer is matched as a part of the text, not as the whole. An empty answer means that the
  // keyword alone must report nothing.
  const Case cases[] = {
      {"area", "[2570] wrong arguments of  set  command"},
      {"atom", "[2570] wrong arguments of  set  command"},
      {"background", "[2570] wrong arguments of  set  command"},
      {"ball", "[2796] not supported"},
      {"bfactor", ""},
      {"weight", ""},
      {"bond", "[2577] Use: set bond"},
      {"cartesian", "set cartesian os_object [X_chemtemplate]"},
      {"chain", "[2570] wrong arguments of  set  command"},
      {"charge", "[2622] new charge not defined"},
      {"chiral", " Syntax:\n set chiral"},
      {"color", "[2796] not supported"},
      {"comment", "[2660] Use: set comment"},
      {"comp_matrix", "[2654] increment not defined"},
      {"conf", "[2764] object not found"},
      {"directory", "[2566] Syntax: set directory s_newCurrentDir"},
      {"drestraint", "[2763] libraries not loaded"},
      {"dravex", "Syntax:\n set dravex connect=<s_connection_id>"},
      {"edit", "set edit [ms_ligand|off]"},
      {"error", ""},
      {"factor", "[2613] no table selected"},
      {"field", "[3419] selection not specified"},
      {"foreground", "[2796] not supported"},
      {"formal", "[2570] wrong arguments of  set  command"},
      {"format", ""},
      {"group", "set group [column] <tableName.colName> [off]"},
      {"header", ""},
      {"hydrogen", "[2764] object not found"},
      {"index", "set index <var> i_pos"},
      {"key", "[1031] use: set key"},
      {"link", "link table {s_tableName i_row|os_from} os_"},
      {"map", "[2610] no maps loaded/created"},
      {"menu", "set menu <os_>"},
      {"mmff", "[2570] wrong arguments of  set  command"},
      {"name", "set name <chemArray>"},
      {"object", "[2764] object not found"},
      {"occupancy", "[2639] Syntax: set occupancy"},
      {"output", ""},
      {"pipe", ""},
      {"pmf", "Syntax: set pmf <I_vekTypes>"},
      {"randomize", ""},
      {"reflection", ""},
      {"resolution", " Syntax:\n set resolution"},
      {"reverse", "[2570] wrong arguments of  set  command"},
      {"selftether", "set selftether [ <as> [only] ]"},
      {"separator", "[2764] object not found"},
      {"site", "set site <rs_> <s_siteComment>"},
      {"sstructure", "set sstructure <seq> <s_sstructure>"},
      {"stack", "[2563] sorry, the stack is empty."},
      {"stereo", "[2570] wrong arguments of  set  command"},
      {"stick", "[2639] Syntax: set xstick"},
      {"xstick", "[2639] Syntax: set xstick"},
      {"swiss", ""},
      {"symmetry", "set symmetry <os> <R_6_abcAlphaBetaGamma>"},
      {"table", "[2613] no table selected"},
      {"tautomer", "select histidine residue(s)"},
      {"term", "terms not specified"},
      {"tether", "[2616] at least one selection is required"},
      {"topology", " use: set bond topology <as> <s_smiles>|{<chem1> [label]} .. "},
      {"torsion", "[2570] wrong arguments of  set  command"},
      {"type", "set type <sequence>|<alignment>"},
      {"view", "[2570] wrong arguments of  set  command"},
      {"vrestraint", "[2763] libraries not loaded"},
  };
  setLogical("l_warn", 1);
  for (const Case& c : cases) {
    run(("set " + std::string(c.keyword) + "\n").c_str());
    // Some forms print their usage and others report an error, so both texts are searched
    // together. The code [2568] is the dispatcher's own refusal of a word it does not know, and
    // seeing it would mean that the keyword never reached a form.
    const std::string all = printed + reported;
    EXPECT_EQ(all.find("[2568]"), std::string::npos) << c.keyword << ": " << all;
    if (c.answer[0])
      EXPECT_NE(all.find(c.answer), std::string::npos) << c.keyword << ": " << all;
    else
      EXPECT_EQ(reported, "") << c.keyword;
    // Without this the keywords after output and pipe would write past the streams that the
    // fixture reads back, and their answers would seem empty.
    sh->fpou = out;  // set output and pipe move the streams
    sh->fper = err;
  }
}

TEST_F(SetInlineTest, DirectoryMovesThisShellOnly) {
  // The working directory belongs to the process, so its starting value is kept to compare with
  // after each refusal and each change of shell.
  const std::string start = cwd();
  const Script refused[] = {
      {"set directory \"no/such/dir\"\n", "", "[2567] Unable to change directory to no/such/dir : No such file or directory\n"},
  };
  CHECK_SCRIPTS(refused);
  EXPECT_EQ(cwd(), start);
  // A page's script may not move it, even to a folder that exists.
  run(("set directory \"" + home + "\"\n").c_str(), CMFI_AUTO_STARTUP);
  // The folder exists, so the refusal comes from the CMFI_AUTO_STARTUP flag the script was run
  // with and not from a failed change of directory.
  EXPECT_NE(reported.find("[3256] set directory: a script from a web page cannot change this setting"),
            std::string::npos)
      << reported;
  EXPECT_EQ(cwd(), start);
  EXPECT_EQ(sh->workDir[0], 0);

  ASSERT_EQ(system(("mkdir -p " + home + "/sub").c_str()), 0);
  setLogical("l_info", 1);
  run(("set directory \"" + home + "/sub\"\n").c_str());
  // The command reports the resolved path, as getcwd does, so the expected one is resolved too in
  // case home contains a symbolic link.
  char* real = realpath((home + "/sub").c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string sub = real;
  std::free(real);
  EXPECT_EQ(printed, " Info> current directory is set to " + sub + "\n");
  EXPECT_EQ(cwd(), sub);
  // workDir ends in a slash, while the path from getcwd has none.
  EXPECT_EQ(std::string(sh->workDir), sub + "/");
  // Relative names are taken against it.
  run("set directory \"..\"\n");
  // The expected parent is cut at the last slash: for /tmp/h/sub that slash is at index 6, which
  // leaves /tmp/h, and the closing slash is added again.
  EXPECT_EQ(std::string(sh->workDir), sub.substr(0, sub.rfind('/')) + "/");
  run("set directory \"sub\"\n");
  EXPECT_EQ(cwd(), sub);

  // Another shell becoming current gives the process its directory back;
  // this one's comes back with it.
  S_VKSHELL_* self = sh;
  // A null sh stands for having no current shell. The shell's own record keeps its workDir
  // meanwhile, which is what allows the later return to sub.
  sh = nullptr;
  enterShellDirectory();
  EXPECT_EQ(cwd(), start);
  sh = self;
  enterShellDirectory();
  EXPECT_EQ(cwd(), sub);
  // An empty workDir means that the shell never chose a directory, so entering it leads back to
  // the starting one.
  sh->workDir[0] = 0;
  enterShellDirectory();
  EXPECT_EQ(cwd(), start);
}

TEST_F(SetInlineTest, ErrorOutputPipeAndRandomize) {
  // Cleared first, so that the 1 can only come from the command.
  sh->lastErrorCode = 0;
  run("set error\n");
  EXPECT_EQ(sh->lastErrorCode, 1);

  struct Case {
    const char* line;
    FILE* output;  // null: unchanged
  };
  const Case cases[] = {
      {"set output\n", nullptr},
      {"set output stdout\n", stdout},
      {"set output stdout off\n", stderr},
      {"set output error\n", stderr},
      {"set pipe\n", stderr},
  };
  for (const Case& c : cases) {
    // Switched on again before each line, so that finding it off proves that this very line
    // cleared it.
    setLogical("l_bufferedOutput", 1);
    // The real stdout and stderr are captured because the command may redirect the shell to them.
    // Both captures must end in every round, since GoogleTest allows only one at a time for each
    // stream.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    ASSERT_EQ(oecmbf(msncpy(c.line, -1), 0), 1);
    vkEnterLoop(0);
    // The pointers are saved before the fixture's streams are put back, otherwise the checks below
    // would see only the restored values.
    FILE* o = sh->fpou;
    FILE* e = sh->fper;
    sh->fpou = out;
    sh->fper = err;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    if (!c.output) {
      EXPECT_EQ(o, out) << c.line;
      EXPECT_EQ(e, err) << c.line;
      EXPECT_TRUE(settingOn("l_bufferedOutput")) << c.line;
    } else {
      // Every redirecting line sends errors to stderr and ends buffering, even when the output
      // itself goes to stdout.
      EXPECT_EQ(o, c.output) << c.line;
      EXPECT_EQ(e, stderr) << c.line;
      EXPECT_FALSE(settingOn("l_bufferedOutput")) << c.line;
    }
  }

  // The same seed gives the same numbers.
  run("set randomize 12345\n");
  // The declarators are evaluated from left to right, so a is the first number after seeding and b
  // the second. The repeat must draw them in that order.
  const double a = dbrnnu(0, 1), b = dbrnnu(0, 1);
  run("set randomize 12345\n");
  EXPECT_EQ(dbrnnu(0, 1), a);
  EXPECT_EQ(dbrnnu(0, 1), b);
  run("set randomize 12346\n");
  EXPECT_NE(dbrnnu(0, 1), a);
}

TEST_F(SetInlineTest, ReverseComplementsInPlaceUnderANewName) {
  S_VASE* s = &sh->vase[variable("x", WD_SEQUENCE)];
  // Covers the ambiguity codes in lower case as well as the plain bases. Read from the end, the
  // gap becomes N, u becomes A, w and s stay themselves, h becomes D and so on, until the leading
  // A gives the final T, all in upper case.
  s->se = msncpy("ACGTNrykmbvdhswu-", -1);
  s->length = static_cast<int>(std::strlen(s->se));
  run("set reverse x\n");
  EXPECT_EQ(reported, "");
  int type = 0;
  S_VASE* c = static_cast<S_VASE*>(fnimnaValue("x_C", &type));
  ASSERT_EQ(type, WD_SEQUENCE);
  EXPECT_STREQ(c->se, "NAWSDHBVKMRYNACGT");
  EXPECT_EQ(c->length, 17);
  // The old name must be gone: the variable was renamed, not copied.
  EXPECT_EQ(fnimnaValue("x", &type), nullptr);
  const Script scripts[] = {
      {"set reverse\n", "", "[2570] wrong arguments of  set  command"},
      {"set reverse 3\n", "", "[2570] wrong arguments of  set  command"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SetInlineTest, MapNeedsAMap) {
  const Script scripts[] = {
      {"set map\n", "", "[2610] no maps loaded/created"},
  };
  CHECK_SCRIPTS(scripts);
}

// Kept apart from SetInlineTest because these tests need the structure that readUbiquitin loads.
class SetSwissTest : public buildfixture::BuildScriptTest {};

// Database names go to chains of amino acids only, in order from an
// array, cut at 11 characters; molecules past the array keep theirs.
TEST_F(SetSwissTest, NamesChainsOfAminoAcids) {
  readUbiquitin();
  S_ML* protein = sh->firstObject->firstMol;
  ASSERT_NE(protein, nullptr);
  S_ML* water = protein->next;
  ASSERT_NE(water, nullptr);
  run("set swiss \"UBIQ_HUMAN_LONGER\"\n");
  EXPECT_EQ(reported, "");
  // The first 11 characters of the name are UBIQ_HUMAN_, and the rest is dropped.
  EXPECT_STREQ(protein->markP, "UBIQ_HUMAN_");
  // No selection was given, so the water molecule was within reach too and was passed over because
  // it is no amino acid chain.
  EXPECT_STREQ(water->markP, "");
  // One molecule is selected, so it takes the first name and P2 goes unused.
  run("set swiss a_1ubi.a {\"P1\",\"P2\"}\n");
  EXPECT_STREQ(protein->markP, "P1");
  // The second command gives no name at all and must leave P1 standing.
  run("set swiss a_1ubi.a {\"P1\"}\nset swiss a_1ubi.a\n");
  EXPECT_STREQ(protein->markP, "P1");
}

TEST_F(SetSwissTest, AtomTypeAndTopologyRewrites) {
  readUbiquitin();
  // set atom type reaches the type form with the keyword atom, as set
  // type atom does.
  run("set type atom a_1ubi.a/1/ca 3\n");
  // The answer of the direct form serves as the yardstick, so the test does not depend on its
  // exact text.
  const std::string direct = reported;
  run("set atom type a_1ubi.a/1/ca 3\n");
  EXPECT_EQ(reported, direct);
  // Equal reports would also result if both forms rejected their arguments, and this check rules
  // that out.
  EXPECT_EQ(reported.find("[2570]"), std::string::npos) << reported;
}

}  // namespace setinline_test
