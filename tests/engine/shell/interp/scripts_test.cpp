// End-to-end tests: script texts run through the command-input stack and
// the command loop, compared by what they print and what they report; what
// automatic start-up (page) scripts are refused; and the console program on
// a file, on its standard input and on a page script (--page), with the
// start-up text run before either.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/sourcedir.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace scripts_test {

using testscript::Script;
using testscript::ScriptTest;

TEST_F(ScriptTest, CuttingIntoCommands) {
  const Script scripts[] = {
      {"print 1 ; print 2\n", "1 \n2 \n", nullptr},
      {"print \"a;b\"\n", "a;b \n", nullptr},
      {"print 1 # a comment ; print 2\n", "1 \n", nullptr},
      {"print 1\n\n\nprint 2", "1 \n2 \n", nullptr},
      {"print 'single ; quoted'\n", "single ; quoted \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, LineModeKeepsTheLineWhole) {
  // A line-mode source is not cut at ";" nor at "#": the lexer sees ";".
  run("print \"x;y#z\"\n", CMFI_LINE_MODE);
  EXPECT_EQ(printed, "x;y#z \n");
  run("print 1 ; print 2\n", CMFI_LINE_MODE);
  EXPECT_EQ(printed.find("2 \n"), std::string::npos) << printed;
}

TEST_F(ScriptTest, DollarAndAliasSubstitution) {
  sh->vaii[variable("n", WD_INTEGER)].value = 42;
  S_VAST& s = sh->vast[variable("who", WD_STRING)];
  if (s.vu != sh->emptyText) free(s.vu);
  s.vu = msncpy("\"world\"", -1);  // substituted as it stands: a quoted word
  S_ALIAS& a = sh->aliases[sh->nAliases++];
  std::strcpy(a.name, "swap");
  a.nameLength = 4;
  a.text = msncpy("print $2 $1", -1);
  const Script scripts[] = {
      {"print $n\n", "42 \n", nullptr},
      {"print $who \"$who\"\n", "world $who \n", nullptr},  // not inside quotes
      {"swap 7 8\n", "8 7 \n", nullptr},
      {"swap $n 1 2\n", "1 42 2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, PreprocessorBlocks) {
  const Script scripts[] = {
      {"#ifdef LINUX\nprint 1\n#else\nprint 2\n#endif\nprint 3\n", "1 \n3 \n", nullptr},
      {"#ifdef WIN32\nprint 1\n#else\nprint 2\n#endif\n", "2 \n", nullptr},
      {"#ifndef WIN32\nprint 1\n#endif\n", "1 \n", nullptr},
      {"#ifdef WIN32\n#ifdef LINUX\nprint 1\n#endif\nprint 2\n#endif\nprint 3\n", "3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, Dispatch) {
  const Script scripts[] = {
      {"print \"hi\" 3\n", "hi 3 \n", nullptr},
      {"print yes no 2.5 {1,2}\n", "yes no 2.5 1 2 \n", nullptr},
      {"printf \"%d-%s\\n\" 4 \"x\"\n", "4-x\n", nullptr},
      {"sprintf \"%03d\" 7\nprint s_out\n", "007 \n", nullptr},
      {"clear error\nprint 1\n", "1 \n", nullptr},
      {"quit 4\nprint 1\n", "", nullptr},
      {"exit \"leaving\"\nprint 1\n", "leaving\n", nullptr},
      {"call string \"print 5\"\nprint 6\n", "5 \n6 \n", nullptr},
      {"call string \"print 5 ; call string 'print 55'\"\n", "5 \n55 \n", nullptr},
      {"call string \"\"\nprint 6\n", "6 \n", nullptr},
      {"global\n", "", "[1071]  global: invalid command"},
      {"vek\n", "", "[1072] you are in the vek shell already"},
      {"frobnicate 1\n", "", "[1073]  frobnicate: unknown word"},
      {"display\n", "", "[2796] not supported in this configuration"},
      {"if 1\n", "", "[2074] illegal IF statement: missing command or THEN"},
      // A variable alone is shown, never assigned.
      {"i_out\n", "  0\n", nullptr},
      {"i_out = 1\n", "", nullptr},
      {"undo\nundo list\nprint 1\n", "\nlist  : \n1 \n", nullptr},
  };
  setLogical("l_info", 0);
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, QuitSetsTheRequestAndStopsEveryLoop) {
  run("call string \"quit 'bye' 3\"\nprint 1\n");
  EXPECT_EQ(printed, "bye\n");
  EXPECT_EQ(sh->quitRequest, 3);
  sh->quitRequest = 0;
}

// Plain quit ends the command input it stands in: the rest of a file or
// text is not run, the caller of a file goes on, and no loop is asked to
// end.
TEST_F(ScriptTest, PlainQuitStopsItsInput) {
  const std::string file = home + "/stop.vek";
  testshell::writeFile(file, "print 1\nquit\nprint 2\n");
  const std::string called = "call \"" + file + "\"\nprint 3\n";
  struct Case {
    std::string script, printed;
  };
  const Case cases[] = {
      {"print 1\nquit\nprint 2\n", "1 \n"},
      {"print 1\nquit 0\nprint 2\n", "1 \n"},
      {called, "1 \n3 \n"},
      {"if (1 == 1) quit\nprint 2\n", ""},
  };
  for (const Case& c : cases) {
    run(c.script.c_str());
    EXPECT_EQ(printed, c.printed) << c.script;
    EXPECT_EQ(reported, "") << c.script;
    EXPECT_EQ(sh->quitRequest, 0) << c.script;
    while (sh->inputDepth > 0) czcmfi();
  }
}

TEST_F(ScriptTest, SelectionHelpPrintsTheSummary) {
  run("selection help\n");
  EXPECT_EQ(printed.rfind(" Syntax: a_[<obj>.]<mol>/<res>/<atom>   Types:", 0), 0u) << printed;
  EXPECT_NE(printed.find("  Functions:  Acc Atom Deletion Insertion Mol Next Obj Res Sphere Select\n"),
            std::string::npos);
  EXPECT_EQ(reported, "");
}

TEST_F(ScriptTest, LeftoverWarnings) {
  setLogical("l_warn", 1);
  const Script warned[] = {
      {"clear error atom\n", "", " Warning> [97] redundant"},
      {"clear error [ atom ]\n", "", " Warning> [98] not all the arguments have been properly digested\n"},
      {"clear error\n", "", nullptr},
  };
  CHECK_SCRIPTS(warned);
  setLogical("l_warn", 0);
  const Script quiet[] = {{"clear error atom\n", "", nullptr}};
  CHECK_SCRIPTS(quiet);
}

TEST_F(ScriptTest, ErrorActionAcrossNestedInputs) {
  struct Case {
    const char* action;
    const char* printed;
  } cases[] = {{"none", "1 \n2 \n3 \n"}, {"break", "1 \n2 \n3 \n"}, {"exit", "1 \n"}};
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("errorAction", &type));
  ASSERT_EQ(type, WD_PREFERENCE);
  for (const Case& c : cases) {
    for (int i = 0; i < p->nItems; i++)
      if (std::strcmp(p->items[i], c.action) == 0) p->current = i;
    run("print 1\ncall string \"frobnicate ; print 2\"\nprint 3\n");
    EXPECT_EQ(printed, c.printed) << c.action;
    EXPECT_NE(reported.find("[1073]"), std::string::npos) << c.action;
  }
}

TEST_F(ScriptTest, PrintfConversions) {
  const Script scripts[] = {
      {"printf \"%5d|%-5d|%05d\\n\" 42 42 42\n", "   42|42   |00042\n", nullptr},
      {"printf \"%-4s|%4s|\\n\" \"ab\" \"cd\"\n", "ab  |  cd|\n", nullptr},
      {"printf \"%.3f|%8.2f|%e\\n\" 3.14159 2.5 12345.678\n", "3.142|    2.50|1.234568e+04\n",
       nullptr},
      {"printf \"%x|%o|%%\\n\" 255 8\n", "ff|10|%\n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, UnixRunsThroughTheShellAndStoresItsStatus) {
  const Script scripts[] = {
      {"unix echo from the child\n", "from the child\n", nullptr},
      {"unix exit 3\nprint i_out\n", "768 \n", nullptr},
      // The argument is the rest of the line: ";" and "|" are the shell's.
      // (the shell's output comes first, the child's after it)
      {"unix echo a ; echo b\nprint 1\n", "1 \na\nb\n", nullptr},
      {"  unix echo a;echo b\n", "a\nb\n", nullptr},
      {"unix echo c | tr c d\n", "d\n", nullptr},
      {"print 1 ; unix echo e ; echo f\n", "1 \ne\nf\n", nullptr},
      {"unix echo \"g ; h\"\n", "g ; h\n", nullptr},
      {"unixx = 2 ; print unixx\n", "2 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ScriptTest, AutoStartupScriptsMayNotRunPrograms) {
  const char* refusal = " Error> unix command is disabled in auto startup sctipts\n";
  const Script scripts[] = {
      {"unix echo hi\nprint i_out\n", "-1 \n", refusal},
      // A text the marked script pushes is marked too.
      {"call string \"unix echo hi\"\n", "", refusal},
      {"call string \"call string 'unix echo hi'\"\n", "", refusal},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  // The refused line failed; the shell goes on.
  run("unix echo hi\nprint 2\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(printed, "2 \n");
  EXPECT_EQ(sh->historyCurrent->prev->failed, 1);
  EXPECT_EQ(sh->historyCurrent->failed, 0);
}

TEST_F(ScriptTest, AutoStartupScriptsMayNotChangeProgramSettings) {
  const char* refused = "a script from a web page cannot change this setting";
  const Script scripts[] = {
      {"FILTER.gz = \"sh -c evil\"\nprint FILTER.gz\n", "vek; gunzip -c %s \n", refused},
      {"s_tempDir = \"/etc\"\n", "", refused},
      {"sprintf \"x\" name=\"s_editor\"\n", "", refused},
      {"call string \"s_scriptKey = 'k'\"\n", "", refused},
      // Other settings and the page's own variables stay writable.
      {"s_out = \"fine\"\nprint s_out\n", "fine \n", nullptr},
  };
  CHECK_SCRIPTS(scripts, CMFI_AUTO_STARTUP);
  // The local user's own scripts may change them.
  run("s_tempDir = \"/tmp\"\nprint s_tempDir\n");
  EXPECT_EQ(printed, "/tmp \n");
}

TEST_F(ScriptTest, AutoStartupRefusalsGoOnAsErrorActionSays) {
  const std::string ran = home + "/ran.txt";
  const std::string script = "print 1\nunix touch " + ran + "\nprint 2\nmacro m\nunix touch " + ran +
                             "\nprint 3\nendmacro\nm\nprint 4\n";
  struct Case {
    const char* action;
    const char* printed;
  } cases[] = {{"none", "1 \n2 \n3 \n4 \n"}, {"break", "1 \n2 \n4 \n"}, {"exit", "1 \n"}};
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("errorAction", &type));
  ASSERT_EQ(type, WD_PREFERENCE);
  for (const Case& c : cases) {
    for (int i = 0; i < p->nItems; i++)
      if (std::strcmp(p->items[i], c.action) == 0) p->current = i;
    run(script.c_str(), CMFI_AUTO_STARTUP);
    EXPECT_EQ(printed, c.printed) << c.action;
    EXPECT_NE(reported.find("unix command is disabled"), std::string::npos) << c.action;
    EXPECT_FALSE(std::ifstream(ran).good()) << c.action;
    while (sh->inputDepth > 0) czcmfi();
  }
}

TEST_F(ScriptTest, AutoStartupScriptsWriteOnlyIntoTheirPrivateDirectory) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = pagePrivateDir(), outside = home + "/out.txt";
  testshell::writeFile(outside, "kept\n");
  const std::string refused = ": a script from a web page cannot write this file";
  struct Case {
    std::string script;
    std::string error;  // empty: written
  } cases[] = {
      {"fprintf \"" + outside + "\" \"x\"\n", "[3252] " + outside + refused},
      {"fprintf \"" + outside + "\" append \"x\"\n", "[3252] " + outside + refused},
      {"fprintf \"" + priv + "../out.txt\" \"x\"\n", "[3252] " + priv + "../out.txt" + refused},
      {"fprintf \"" + home + "/new.txt\" \"x\"\n", "[3252] " + home + "/new.txt" + refused},
      {"fprintf \"" + priv + "own.txt\" \"x%d\" 1\nfprintf \"" + priv +
           "own.txt\" append \"y\"\n",
       ""},
  };
  for (const Case& c : cases) {
    run(c.script.c_str(), CMFI_AUTO_STARTUP);
    if (c.error.empty()) {
      EXPECT_EQ(reported, "") << c.script;
    } else {
      EXPECT_NE(reported.find(" Error> " + c.error + "\n"), std::string::npos)
          << c.script << " reported: " << reported;
      EXPECT_EQ(sh->historyCurrent->failed, 1) << c.script;
    }
  }
  std::ifstream kept(outside), own(priv + "own.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(own), {}), "x1y");
  EXPECT_FALSE(std::ifstream(home + "/new.txt").good());
  // The local user's scripts write anywhere.
  run(("fprintf \"" + outside + "\" append \"z\"\n").c_str());
  EXPECT_EQ(reported, "");
  std::ifstream appended(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(appended), {}), "kept\nz");
  pageRemovePrivateDir();
}

// ---- the console program

#ifdef VKB_CONSOLE
struct ConsoleRun {
  std::string output;
  int status;
};

// Runs the shell command; its standard output and exit status.
ConsoleRun runCommand(const std::string& command) {
  ConsoleRun r{"", -1};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs the console with the shell command's redirections; stdout only.
ConsoleRun console(const std::string& arguments) {
  return runCommand(std::string("'") + VKB_CONSOLE + "' " + arguments + " 2>/dev/null");
}

class ConsoleTest : public testshell::ShellTest {
protected:
  std::string write(const char* name, const char* text) {
    std::string path = home + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(ConsoleTest, RunsAFileAndReportsTheLastCommand) {
  struct Case {
    const char* script;
    const char* output;
    int status;
  } cases[] = {
      {"print \"one\"\nprintf \"%d\\n\" 2\n", "one \n2\n", 0},
      {"print 1\nfrobnicate\n", "1 \n", 1},
      {"frobnicate\nprint 1\n", "1 \n", 0},
  };
  for (const Case& c : cases) {
    std::string path = write("script.vek", c.script);
    ConsoleRun r = console("'" + path + "'");
    EXPECT_EQ(r.output, c.output) << c.script;
    EXPECT_EQ(r.status, c.status) << c.script;
    std::string input = write("input.txt", c.script);
    r = console("< '" + input + "'");
    EXPECT_EQ(r.output, c.output) << "stdin: " << c.script;
    EXPECT_EQ(r.status, c.status) << "stdin: " << c.script;
  }
}

TEST_F(ConsoleTest, MissingFileFails) {
  ConsoleRun r = console("'" + home + "/absent.vek'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, "");
}

// The usage and the version are answers, not errors: exit 0, on standard
// output; wrong arguments still give the short usage and 2.
TEST_F(ConsoleTest, HelpAndVersionAnswerOnStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    ConsoleRun r = console(flag);
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_EQ(r.output.rfind("usage: vkb [FILE] | vkb --page FILE\n", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("Exit status"), std::string::npos) << r.output;
  }
  ConsoleRun r = console("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind("VEK 3.7 3.7-", 0), 0u) << r.output;
  EXPECT_EQ(console("a.vek b.vek").status, 2);
}

// A script file is all the console runs: errorAction "exit" closes it and
// the console ends with the failure, never going on with commands from its
// standard input.
TEST_F(ConsoleTest, AnExitOnErrorEndsTheConsole) {
  std::string path = write("exit.vek", "errorAction = \"exit\"\nfrobnicate\nprint \"after\"\n");
  ConsoleRun r = runCommand("echo 'print \"from stdin\"' | '" + std::string(VKB_CONSOLE) + "' '" + path + "' 2>/dev/null");
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.status, 1);
}

// The console names its software in what it writes, as the viewer does:
// the Creator line of a plot and the program line of a MOL header. (Its
// pictures go only into albums: without a window there is no image file.)
TEST_F(ConsoleTest, WritersNameTheSoftware) {
  std::string pdb = testsource::sourceDir() + "/tests/data/pdb/tripep.pdb";
  std::string script = "l_info = no\nR_x = {1.0, 2.0, 3.0}\nR_y = {2.0, 4.0, 1.0}\nplot R_x R_y \"out\"\n"
                       "read pdb \"" + pdb + "\"\nshow mol\n";
  std::string path = write("named.vek", script.c_str());
  ConsoleRun r = runCommand("cd '" + home + "' && '" + VKB_CONSOLE + "' '" + path + "' 2>/dev/null");
  EXPECT_EQ(r.status, 0);
  std::ifstream eps(home + "/out.eps");
  std::string text((std::istreambuf_iterator<char>(eps)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\n%%Creator: VEK 3.7 software\n"), std::string::npos) << text.substr(0, 200);
  // Line 2 of the MOL header: two blanks, the program in eight columns.
  EXPECT_NE(r.output.find("tripep\n  VEK 3.7 "), std::string::npos) << r.output;
}

// A prompt of a script read from a file or a pipe takes the default it
// offers and says so: it never swallows the script's following lines.
TEST_F(ConsoleTest, APromptWithoutTerminalTakesItsDefault) {
  const char* script = "macro sel as_obj\nprint Nof(as_obj)\nendmacro\nsel\nprint \"after\"\n";
  std::string path = write("prompt.vek", script);
  for (const std::string& how : {"'" + path + "' < /dev/null", "< '" + path + "'"}) {
    ConsoleRun r = runCommand(std::string("'") + VKB_CONSOLE + "' " + how + " 2>&1");
    EXPECT_NE(r.output.find(" Info> Enter atom aselection obj: no terminal to answer, the default \"a_\" is taken\n"),
              std::string::npos)
        << how << "\n" << r.output;
    EXPECT_NE(r.output.find("after \n"), std::string::npos) << how << "\n" << r.output;
  }
}

// Both channels through one pipe and into one file read in the order the
// commands wrote them: each message comes after the output before it.
TEST_F(ConsoleTest, OutputAndMessagesKeepTheirOrder) {
  std::string path = write("order.vek",
                           "print \"one\"\nread pdb \"absent.pdb\"\nprint \"two\"\nfrobnicate\nprint \"three\"\n");
  const std::string run = "cd '" + home + "' && '" + VKB_CONSOLE + "' '" + path + "'";
  for (const std::string& command : {run + " 2>&1 | cat", run + " > both.txt 2>&1; cat both.txt"}) {
    ConsoleRun r = runCommand(command);
    const size_t one = r.output.find("one"), missing = r.output.find("[3102]"), two = r.output.find("two"),
                 unknown = r.output.find("Error>", missing + 1), three = r.output.find("three");
    ASSERT_NE(three, std::string::npos) << r.output;
    EXPECT_LT(one, missing) << r.output;
    EXPECT_LT(missing, two) << r.output;
    EXPECT_LT(two, unknown) << r.output;
    EXPECT_LT(unknown, three) << r.output;
  }
}

// The console's display is a module beside it, loaded by the first command
// that needs it: display commands work after others, slide items made
// before it is loaded are its own. A console copied away from the module
// reads and prints as before and reports each display command it cannot
// serve.
TEST_F(ConsoleTest, TheDisplayIsLoadedOnFirstUse) {
  std::string console = VKB_CONSOLE;
  std::string module = console.substr(0, console.find_last_of('/') + 1) + "vkb-display.so";
  if (!std::ifstream(module).good()) GTEST_SKIP() << "the console is built without the display";
  std::string ala = testsource::sourceDir() + "/examples/ala.pdb";
  std::string read = "l_info = no\nread pdb \"" + ala + "\"\n";
  std::string copy = home + "/vkb";
  const char* kMissing = " Error> [2796] not supported in this configuration: the display could not be loaded (";
  ASSERT_EQ(runCommand("cp '" + console + "' '" + copy + "'").status, 0);
  const struct {
    std::string script;
    const char* output;  // standard output and error of the console
    const char* alone;   // the same of the copy without the module, or how it begins
  } cases[] = {
      {read + "print Nof(a_//*)\n", "6 \n", "6 \n"},
      {"l_info = no\nadd slide \"t\"\nadd slide\nprint slideshow.slides\n", "t Slide 1 \n",
       kMissing},
      {read + "add slide \"m\"\ndelete a_*\nprint slideshow.slides\n", "m \n",
       kMissing},
      {read + "display off\ndisplay a_* ball\nlist font graphic\nundisplay a_*\nprint Nof(a_//*)\n",
       "-#-F-sz-biu-rf\n6 \n",
       kMissing},
  };
  for (const auto& c : cases) {
    std::string path = write("script.vek", c.script.c_str());
    ConsoleRun r = runCommand("'" + console + "' '" + path + "' 2>&1");
    EXPECT_EQ(r.output, c.output) << c.script;
    EXPECT_EQ(r.status, 0) << c.script;
    r = runCommand("'" + copy + "' '" + path + "' 2>&1");
    if (c.alone == kMissing)
      EXPECT_EQ(r.output.substr(0, std::strlen(c.alone)), c.alone) << c.script << r.output;
    else
      EXPECT_EQ(r.output, c.alone) << c.script;
  }
}

// The console run in the test's folder, its standard error kept in errors.
class PageConsoleTest : public ConsoleTest {
protected:
  ConsoleRun inHome(const std::string& arguments) {
    ConsoleRun r = runCommand("cd '" + home + "' && '" + VKB_CONSOLE + "' " + arguments +
                              " 2>stderr.txt");
    std::ifstream in(home + "/stderr.txt");
    errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
  }
  bool exists(const char* name) { return std::ifstream(home + "/" + name).good(); }
  // Directories whose name starts with "vkbpage-" in the test's folder.
  int privateDirectories() {
    std::string command = "ls -d '" + home + "'/vkbpage-* 2>/dev/null | wc -l";
    FILE* p = popen(command.c_str(), "r");
    int n = -1;
    if (p && std::fscanf(p, "%d", &n) != 1) n = -1;
    if (p) pclose(p);
    return n;
  }
  std::string errors;
};

// Each refused request, on its own line and from inside a macro: run as a
// page (vkb --page) it is refused twice with its message and nothing is
// done, the script going on after each failure (errorAction "break" ends
// the macro, and a call inside a macro's definition is read, and refused,
// while the macro is defined); run plainly it is done.
TEST_F(PageConsoleTest, PageRunsRefuseWhatPlainRunsDo) {
  write("other.vek", "unix touch called.txt\n");
  struct Case {
    const char* action;
    const char* message;
    const char* effect;  // the file the action makes, null: FILTER.gz changes
  } cases[] = {
      {"unix touch ran.txt", " Error> unix command is disabled in auto startup sctipts\n", "ran.txt"},
      {"fprintf \"out.txt\" \"x\"",
       " Error> [3252] out.txt: a script from a web page cannot write this file\n", "out.txt"},
      {"call other.vek", " Error> [3251] other.vek: a script from a web page cannot read this file\n",
       "called.txt"},
      {"FILTER.gz = \"gzip -dc %s\"",
       " Error> [3256] FILTER.gz: a script from a web page cannot change this setting\n", nullptr},
  };
  for (const Case& c : cases) {
    std::string script = std::string(c.action) + "\nprint \"next\"\nmacro inside\n" + c.action +
                         "\nendmacro\ninside\nprint FILTER.gz\nprint \"end\"\n";
    write("x.vek", script.c_str());
    ConsoleRun r = inHome("--page x.vek");
    EXPECT_EQ(r.status, 0) << c.action;
    EXPECT_EQ(r.output, "next \nvek; gunzip -c %s \nend \n") << c.action;
    EXPECT_EQ(errors, std::string(c.message) + c.message) << c.action;
    if (c.effect) {
      EXPECT_FALSE(exists(c.effect)) << c.action;
    }
    EXPECT_EQ(privateDirectories(), 0) << c.action;

    r = inHome("x.vek");
    EXPECT_EQ(r.status, 0) << c.action;
    EXPECT_EQ(errors.find("web page"), std::string::npos) << errors;
    if (c.effect) {
      EXPECT_TRUE(exists(c.effect)) << c.action;
      std::remove((home + "/" + c.effect).c_str());
    } else {
      EXPECT_NE(r.output.find("gzip -dc %s \nend \n"), std::string::npos) << r.output;
    }
  }
}

TEST_F(PageConsoleTest, APageRunHasAPrivateDirectoryUntilItEnds) {
  write("dir.vek", "print s_tempDir\n");
  ConsoleRun r = inHome("--page dir.vek");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind(home + "/vkbpage-", 0), 0u) << r.output;
  std::string dir = r.output.substr(0, r.output.find(' '));
  EXPECT_FALSE(std::ifstream(dir + ".").good());
  EXPECT_EQ(privateDirectories(), 0);
  // A plain run keeps the local user's temporary directory.
  r = inHome("dir.vek");
  EXPECT_EQ(r.output, home + "/ \n");
  // The page script is read as it is: no filter runs for its name.
  write("p.vek.uue", "print 1\n");
  r = inHome("--page p.vek.uue");
  EXPECT_EQ(r.output, "1 \n");
  r = inHome("--page absent.vek");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(errors.find("[2680] could not open file 'absent.vek'"), std::string::npos) << errors;
  EXPECT_EQ(inHome("--page").status, 2);  // the usage
  EXPECT_NE(errors.find("usage: vkb [FILE] | vkb --page FILE"), std::string::npos) << errors;
  EXPECT_EQ(privateDirectories(), 0);
}

// What a page can copy out of the settings built from the home and the
// user's name: under the mark the directories read as the private
// directory (P below, printed first) and the name as empty, however they
// are read (assigned, formatted, substituted); the program's and current
// folders are not told. A plain run reads the real values (H: the home).
TEST_F(PageConsoleTest, APageReadsNoPrivateFacts) {
  struct Case {
    const char* script;
    const char* page;   // printed as a page, after P's line
    const char* plain;  // printed by a plain run, after the temporary directory's line
    const char* pageError;
  } cases[] = {
      {"x = s_userDir\nprint x\n", "P \n", "H.vek/ \n", ""},
      {"sprintf \"%s|%s|%s\" s_projectsDir s_logDir s_inxDir\nprint s_out\n", "P|P|P \n",
       "H|H.vek/log/|H.vek/inx/ \n", ""},
      {"print $s_logDir\n", "", "", " Error> [2139] wrong syntax in print P \n"},
      {"y = USER.name\nprint \"[\" + y + \"]\"\n", "[] \n", "[alice] \n", ""},
      {"print \"[\" + Path(origin) + \"][\" + Path() + \"][\" + Path(\"a.txt\" full) + \"]\"\n",
       "[][][a.txt] \n", "[][H][Ha.txt] \n", ""},
  };
  setenv("USERNAME", "alice", 1);
  auto expand = [](const std::string& text, const std::string& dir) {
    std::string out;
    for (char c : text) out += c == 'P' || c == 'H' ? dir : std::string(1, c);
    return out;
  };
  for (const Case& c : cases) {
    write("facts.vek", (std::string("print s_tempDir\n") + c.script).c_str());
    ConsoleRun r = inHome("--page facts.vek");
    std::string::size_type line = r.output.find(" \n");
    ASSERT_NE(line, std::string::npos) << c.script << r.output;
    std::string priv = r.output.substr(0, line);
    EXPECT_EQ(priv.rfind(home + "/vkbpage-", 0), 0u) << priv;
    EXPECT_EQ(r.output.substr(line + 2), expand(c.page, priv)) << c.script;
    EXPECT_EQ(errors, expand(c.pageError, priv)) << c.script;
    r = inHome("facts.vek");
    EXPECT_EQ(r.output, home + "/ \n" + expand(c.plain, home + "/")) << c.script;
  }
  unsetenv("USERNAME");
}

// The three budget probes run as pages with the default budgets: values
// that outgrow 256 MB fail with the budget's message and the script goes
// on; a script that runs on for ever is stopped after 10 s of engine time
// and the run ends in order (its private directory removed).
TEST_F(PageConsoleTest, PageRunsEndAtTheirBudgets) {
  const char kMemory[] =
      " Error> [3265] a script from a web page may take no more than 256 MB for its values\n";
  struct Case {
    const char* script;
    const char* message;
    const char* output;  // what the page prints after the probe
    int status;          // -1: an orderly exit, 0 or 1
  } cases[] = {
      {"s = \"ab\"\nfor i = 1, 40\ns = s + s\nendfor\nprint \"alive\" Length(s) < 268435456\n",
       kMemory, "alive yes \n", 0},
      {"a = {1}\nfor i = 1, 30\na = a // a\nendfor\nprint \"alive\" Nof(a) < 67108864\n", kMemory,
       "alive yes \n", 0},
      {"while yes\nendwhile\nprint \"alive\"\n",
       " Error> [3266] a script from a web page ran for more than 10 s and was stopped\n", "", -1},
  };
  for (const Case& c : cases) {
    write("probe.vek", c.script);
    ConsoleRun r = inHome("--page probe.vek");
    if (c.status >= 0) {
      EXPECT_EQ(r.status, c.status) << c.script;
    } else {
      EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << c.script;
    }
    EXPECT_EQ(r.output, c.output) << c.script;
    size_t at = errors.find(c.message);
    EXPECT_NE(at, std::string::npos) << c.script << errors;
    EXPECT_EQ(errors.find(" Error> [326", at + 1), std::string::npos) << errors;  // said once
    EXPECT_EQ(privateDirectories(), 0) << c.script;
  }
}

// The console defines cool as a viewer does: on the bundled 1hpv it shows
// the inhibitor's 35 atoms and hides the waters (the chains become
// ribbons, not atoms), plainly and as a page. A page reads only its own
// files: its script first writes the entry's coordinate records into its
// private directory.
TEST_F(PageConsoleTest, TheStartUpTextDefinesCool) {
  std::ifstream entry(testsource::sourceDir() + "/examples/1hpv.pdb", std::ios::binary);
  ASSERT_TRUE(entry);
  std::string records = "l_info = no\nf = s_tempDir + \"1hpv.pdb\"\n";
  for (std::string line; std::getline(entry, line);)
    if (!line.compare(0, 4, "ATOM") || !line.compare(0, 6, "HETATM") || !line.compare(0, 3, "TER") ||
        !line.compare(0, 3, "END"))
      records += "fprintf f \"" + line + "\\n\" append\n";
  records += "l_info = yes\n";
  const std::string show = "cool\nprint Nof(a_*.m478//D) Nof(a_*.W//D) Nof(a_//D)\n";
  entry.clear();
  entry.seekg(0);
  std::ofstream(home + "/1hpv.pdb", std::ios::binary) << entry.rdbuf();
  write("cool.vek", ("display off local\nread pdb \"1hpv.pdb\"\n" + show).c_str());
  write("coolpage.vek", ("display off local\n" + records + "read pdb f\n" + show).c_str());
  for (const char* arguments : {"cool.vek", "--page coolpage.vek"}) {
    ConsoleRun r = inHome(arguments);
    EXPECT_EQ(r.status, 0) << arguments << ": " << errors;
    EXPECT_EQ(errors.find("Error>"), std::string::npos) << arguments << ": " << errors;
    // The last line printed, after the reader's information lines.
    std::string last = r.output.substr(r.output.rfind('\n', r.output.size() - 2) + 1);
    EXPECT_EQ(last, "35 0 35 \n") << arguments << ": " << r.output;
  }
}
#endif

}  // namespace scripts_test
