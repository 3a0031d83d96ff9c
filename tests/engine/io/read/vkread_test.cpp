// Tests of the read command through the command loop: its messages and the
// syntax text line by line, the order of its words (mute, append, a table
// word, a quoted name, numbers), kinds answered silently or not supported,
// the colour table from its built-in text,
// l_info put back on every way out, the readers it reaches (sarray with
// input= and missing files, json, unix output) and the refusals for a web
// page's script.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "engine/forcefield/energy/colortable.h"  // nkr, kr
#include "engine/io/write/colorlookup.h"        // vkfnkr
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace vkread_test {

using testscript::Script;

// The syntax text, line by line.
const char* const kSyntaxLines[] = {
    "Syntax:",
    "  read <what> <s_file> [<options>]. ",
    "    <s_filename> in quotes, e.g. \"file.gz\"",
    "    VEK can directly read (g)zipped/compressed files, or files from HTTP or FTP",
    "  read binary <f.vkb>    # VEK files",
    "  read binary auto last|problem #restore autosave (last saved or the crashed session)",
    "  read pdb    <f>",
    "  read table mol <f.sdf> # chemical spreadsheets",
    "  read sequence|aligment fasta <f>",
    "  read csv <f.csv>       # excel comma-sep files",
    "  read map <ccp4map>     # electron density maps",
    "     Other read commands..",
    "  read csd|database|drestraint [type]|factor|grob|iarray|library|map|matrix|mol|mol2|",
    "       trajectory|object|pdb|pdb sequence|profile|prosite|rarray|sarray|segment|sequence|",
    "       stack|string|table mol2|column|unix|variable|view|vrestraint [type]",
    "",
};

std::string syntax() {
  std::string s;
  for (const char* line : kSyntaxLines) s += std::string(line) + "\n";
  return s;
}

class ReadCommandTest : public testscript::ScriptTest {
protected:
  bool info() {
    int type = 0;
    const S_VALO* v = static_cast<const S_VALO*>(fnimnaValue("l_info", &type));
    return v && v->value;
  }
};

TEST_F(ReadCommandTest, MessagesAndTheSyntaxText) {
  struct {
    const char* script;
    std::string reported;
  } cases[] = {
      {"read\n", " Error> [2315] read what? " + syntax()},
      {"read append\n", " Error> [2316] read what? " + syntax()},
      {"read help\n", " Error> [2318] unsupported reading type 'help'. " + syntax()},
      {"read mute type\n", " Error> [2315] read what? " + syntax()},
      {"read foo\n", " Error> [2319] unrecognized argument   foo\n"},
      {"read 5\n", " Error> [2320] wrong first argument in read command\n"},
      {"read limit=3\n", " Error> [2320] wrong first argument in read command\n"},
      // Kinds whose readers come later.
      {"read pdb \"f\"\n", " Error> [3102] pdb-file f or f not found\n"},
      {"read append pdb \"f\"\n", " Error> [3102] pdb-file f or f not found\n"},
      {"read \"f.all\"\n", " Error> [2779] all-file \"f.all\" not found\n"},
      {"read mol2 \"f\"\n", " Error> [2779] mol2-file \"f\" not found\n"},
      {"read pdb sequence \"f\"\n", " Error> [3117] pdb-file f or f not found\n"},
      // Answered without a word.
      {"read mmcif\n", ""},
      {"read binary auto\n", ""},
      {"read conf\n", " Error> [2764] object not found. Command skipped\n"},
  };
  for (const auto& c : cases) {
    run(c.script);
    EXPECT_EQ(printed, "") << c.script;
    EXPECT_EQ(reported, c.reported) << c.script;
  }
  // Warnings and errors reach the two channels in their own order.
  run("read movie\n");
  EXPECT_NE(reported.find(" Warning> keyword 'movie' is obsolete. Use 'trajectory' instead\n"), std::string::npos);
  EXPECT_NE(reported.find(" Error> [2764] object not found. Command skipped\n"), std::string::npos);
  setLogical("l_warn", 0);
  run("read movie\n");
  EXPECT_EQ(reported, " Error> [2764] object not found. Command skipped\n");
}

TEST_F(ReadCommandTest, MuteIsUndoneOnEveryWayOut) {
  for (const char* script : {"read mute sarray input=\"a\"\n", "read mute sarray \"nosuch\"\n",
                             "read mute\n", "read mute foo\n", "read mute binary auto\n"}) {
    run(script);
    EXPECT_TRUE(info()) << script;
    EXPECT_EQ(printed, "") << script;
  }
  setLogical("l_info", 0);
  run("read sarray input=\"a\"\n");
  EXPECT_FALSE(info());
}

TEST_F(ReadCommandTest, ReadersReachedThroughTheOpener) {
  const Script scripts[] = {
      {"read sarray input=\"alpha\" name=\"S_a\"\nprint S_a\n", "alpha \n",
       " Info> 1 elements of sarray 'S_a' loaded from STRING"},
      {"read sarray \"nosuch\"\n", "", "[2779] sarray \"nosuch\" not found"},
      {"read sarray\n", "", "[2779] sarray \"def\" not found"},
      {"read unix echo hi\nprint s_out\n", " Info> s_out string contains the result\nhi\n \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ReadCommandTest, JsonAndFilesGiveTheirValues) {
  testshell::writeFile(home + "/small.json", "{\"a\": 1, \"b\": \"x\"}");
  run(("read json \"" + home + "/small.json\" name=\"J\"\n").c_str());
  EXPECT_NE(reported.find("2 entries read from"), std::string::npos) << printed << reported;
  int type = 0;
  EXPECT_NE(fnimnaValue("J", &type), nullptr);
  EXPECT_EQ(type, WD_PARRAY);
  testshell::writeFile(home + "/names.txt", "one\ntwo\n");
  run(("read sarray \"" + home + "/names.txt\" name=\"N\"\nprint N\n").c_str());
  EXPECT_NE(printed.find("one two"), std::string::npos) << printed;
}

TEST_F(ReadCommandTest, PageScriptsAreRefused) {
  testshell::writeFile(home + "/outside.txt", "secret\n");
  std::string outside = "read sarray \"" + home + "/outside.txt\"\n";
  const Script scripts[] = {
      {"read unix echo hi\n", "", "[940] cannot open pipe \"echo hi\": not run for a script from a web page"},
      {"read sarray unix echo hi\n", "", "[2778]_ failed to read sarray from pipe"},
      {outside.c_str(), "", "outside.txt: a script from a web page cannot read this file"},
      {"read sarray stdin limit=1\n", "", "stdin: a script from a web page cannot read this file"},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  run("read unix echo hi\nprint s_out\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed.find("hi"), std::string::npos) << printed;
}

// read color parses the built-in colour text, for the console and a page
// alike: a file named after the kind is never opened (the page gate is
// not asked), whatever it holds.
TEST_F(ReadCommandTest, ColorReadsTheBuiltInColourText) {
  testshell::writeFile(home + "/mine.clr", "color red #00ff00\ncolor\n");
  for (int mode : {0, static_cast<int>(CMFI_AUTO_STARTUP)}) {
    run(("read color \"" + home + "/mine.clr\"\nread color\n").c_str(), mode);
    EXPECT_NE(reported.find(" Info>  127 colors and 19 graphic modes read from built-in vekclr\n"), std::string::npos)
        << reported;
    EXPECT_EQ(reported.find("Error"), std::string::npos) << reported;
    EXPECT_EQ(nkr, 127) << mode;
    EXPECT_EQ(vkfnkr("red"), 4) << mode;
    EXPECT_FLOAT_EQ(kr[4].g, 0) << mode;
  }
}

#ifdef VKB_CONSOLE
// The console run as a page (vkb --page) in the test's home: standard
// output, and standard error in *errors.
std::string pageRun(const std::string& home, const std::string& script, std::string* errors) {
  testshell::writeFile(home + "/page.vek", script);
  return testshell::runIn(home, "'" + std::string(VKB_CONSOLE) + "' --page page.vek", errors);
}

TEST_F(ReadCommandTest, ConsolePageRunRefusesPipesAndOutsideFiles) {
  testshell::writeFile(home + "/outside.txt", "secret\n");
  std::string errors;
  std::string output = pageRun(home,
                               "read unix echo hi\nprint s_out\nread sarray unix echo hi\n"
                               "read sarray \"" + home + "/outside.txt\" name=\"S\"\nprint \"end\"\n",
                               &errors);
  EXPECT_EQ(output.find("hi"), std::string::npos) << output;
  EXPECT_EQ(output.find("secret"), std::string::npos) << output;
  EXPECT_NE(output.find("end"), std::string::npos) << output;
  EXPECT_NE(errors.find("[940] cannot open pipe \"echo hi\": not run for a script from a web page"),
            std::string::npos) << errors;
  EXPECT_NE(errors.find("[2778]_ failed to read sarray from pipe"), std::string::npos) << errors;
  EXPECT_NE(errors.find("outside.txt: a script from a web page cannot read this file"), std::string::npos)
      << errors;
}
#endif

}  // namespace vkread_test
