// Tests of the command switch: dispatch by the first word, the commands the
// switch runs itself (clear, exit, quit, call, gui), unknown and invalid
// words, the global prefix, leftover warnings and the catch frame.
#include "engine/shell/interp/cmswitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "base/io/kiverror.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "sql/client/vkcommon_msg.h"
#include "tests/engine/testshell.h"

namespace cmswitch_test {

using testshell::drain;

// Runs single command lines through the lexer and the command switch, without the command loop
// around them. run puts the line into sh->rawLine, has azcmll split it into sh->wordPool and hands
// the first word to vkcmsw through sh->command. Results are judged by the returned byte, the
// output channel, the collected errors and the shell's own fields. Output and errors pile up until
// drain or errors takes them, so a test empties them before the next check that compares them.
// Shell fields set by hand to fake a state are mostly reset by the test that set them.
class SwitchTest : public testshell::ShellOutputTest {
protected:
  // Lexes line as a fresh line and runs it through the switch.
  int run(const char* line) {
    // The tokens cached in the current history entry belong to the previous line and would stand
    // in for the new text. sh->historyCurrent must therefore point at an entry.
    freeTokenCache(sh->historyCurrent->tokens);
    sh->historyCurrent->tokens = nullptr;
    free(sh->rawLine);
    sh->rawLine = msncpy(line, -1);
    // -1 marks a line the lexer refused. It cannot be mistaken for a result of the switch, which
    // is masked to 0 to 255.
    if (!azcmll()) return -1;
    // A line without words has no first word to dispatch, so command is null instead of pointing
    // at old contents of the pool.
    sh->command = sh->wordCount ? sh->wordPool : nullptr;
    testing::internal::CaptureStderr();
    // Only the low byte is the command's result; higher bits are dropped before the comparison.
    int r = vkcmsw() & 0xff;
    captured += testing::internal::GetCapturedStderr();
    return r;
  }
  // Errors (the process's standard error) and warnings (the error channel)
  // since the last call.
  std::string errors() {
    // Standard error comes first and the error channel second, whatever order they were written
    // in. Both are emptied, so a second call returns only what is new.
    std::string e = captured + drain(err);
    captured.clear();
    return e;
  }
  // Collects standard error over several calls of run until errors() takes it.
  std::string captured;
  void setLogical(const char* name, unsigned char value) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    // The type is checked before the write, because the pointer is an S_VALO only for a logical
    // variable.
    ASSERT_EQ(type, WD_LOGICAL) << name;
    r->value = value;
  }
};

const char* const kNotSupported = "[2796] not supported in this configuration";

TEST_F(SwitchTest, UnknownAndInvalidFirstWords) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"vek", "[1072] you are in the vek shell already"},
      {"frobnicate", "[1073]  frobnicate: unknown word"},
      // The assignment operator is the last word: not an assignment.
      {"frobnicate =", "[1073]  frobnicate: unknown word"},
      {"global", "[1071]  global: invalid command"},
      {"refresh", "[1071]  refresh: invalid command"},
      {"antialias", "[1071]  antialias: invalid command"},
      {"sql", "[1071]  sql: invalid command"},
      {"model", "[1071]  model: invalid command"},
      {"exclude", "[1071]  exclude: invalid command"},
      {"filter", "[1071]  filter: invalid command"},
      {"atom", "[1071]  atom: invalid command"},
      {"gui", "[1070] this executable is built without GUI support"},
  };
  // With l_info on, an invalid command such as a bare "selection" also prints its explanation.
  setLogical("l_info", 0);
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), 0) << c.line;
    drain(out);
    // Kept in a variable because errors() empties its sources; a second call for the failure
    // message would return nothing.
    std::string e = errors();
    EXPECT_NE(e.find(c.error), std::string::npos) << c.line << " gave: " << e;
  }
}

TEST_F(SwitchTest, HandlersOfLaterSubsystemsReportNotSupported) {
  const char* lines[] = {"display", "write"};
  for (const char* line : lines) {
    EXPECT_EQ(run(line), 0) << line;
    EXPECT_NE(errors().find(kNotSupported), std::string::npos) << line;
  }
  // learn and predict are built: bare, they say what they miss.
  EXPECT_EQ(run("learn"), 0);
  EXPECT_NE(errors().find("[3883] Y array not found."), std::string::npos);
  EXPECT_EQ(run("predict"), 0);
  EXPECT_NE(errors().find("[3882] table not found."), std::string::npos);
  // An assignment to a new name makes the variable.
  EXPECT_EQ(run("frobnicate = 1"), 1);
  EXPECT_EQ(errors(), "");
}

TEST_F(SwitchTest, SelectionHelpAndExplanations) {
  setLogical("l_info", 1);
  // The help is printed in full and no error is reported, yet the result is 0.
  EXPECT_EQ(run("selection help"), 0);
  EXPECT_EQ(drain(out), SELECTION_SUMMARY);
  EXPECT_EQ(errors(), "");

  EXPECT_EQ(run("selection"), 0);
  EXPECT_NE(errors().find("[1071]  selection: invalid command"), std::string::npos);
  std::string o = drain(out);
  // A position of 0 means that the output starts with this text; what follows it is left open.
  EXPECT_EQ(o.find("   selection: a subset of objects.molecules/residues/atoms or variables\n"
                   "    Summary:  Syntax: a_"),
            0u)
      << o;

  EXPECT_EQ(run("trajectory"), 0);
  EXPECT_EQ(drain(out),
            "   trajectory: conformations stored in a file as free internal cooridnates.\n"
            "   See also: read|write|display trajectory ..\n");
  // Drops the errors of "trajectory" so that they do not reach the next check.
  errors();

  setLogical("l_info", 0);
  // With l_info off the explanation is missing but the command still fails with its error.
  EXPECT_EQ(run("dravex"), 0);
  EXPECT_EQ(drain(out), "");
  EXPECT_NE(errors().find("[1071]  dravex: invalid command"), std::string::npos);
}

TEST_F(SwitchTest, SelectionSummaryIsExact) {
  const std::string s = SELECTION_SUMMARY;
  // rfind with a start of 0 can match only at the beginning, so this is a test of the prefix.
  EXPECT_EQ(s.rfind(" Syntax: a_[<obj>.]<mol>/<res>/<atom>   Types: <os> <ms> <rs> <as> <vs>\n", 0), 0u);
  EXPECT_NE(s.find("e.g. a_*.!a*/asn?,12:14,60 \n  Object:    a_ (current), a_*. (all), "
                   "VEK CATRACE LAST \"<comment_ptn>\" \n  Molecule:"),
            std::string::npos);
  EXPECT_NE(s.find("X<0123>(chiral) Z(tZ) \n  Variable:"), std::string::npos);
  const std::string end = "Obj Res Sphere Select\n";
  EXPECT_EQ(s.substr(s.size() - end.size()), end);
  int lines = 0;
  for (char c : s) lines += c == '\n';
  // Line ends are counted, and the last line has one too, so 9 is also the number of lines.
  EXPECT_EQ(lines, 9);
}

TEST_F(SwitchTest, ClearBranches) {
  EXPECT_EQ(run("clear"), 1);
  EXPECT_EQ(run("clear atom"), 0);  // no branch takes it: no message
  EXPECT_EQ(errors(), "");

  // Fills each field that "clear error" must reset with a value other than zero, so that a field
  // left out shows up. 0xff sets every bit of the byte, so clearing a single bit would not pass.
  sh->lastErrorCode = 1234;
  sh->warningFlag = 1;
  std::strcpy(sh->lastErrorText, "old");
  sh->issuedMessages[5] = 0xff;
  EXPECT_EQ(run("clear error"), 1);
  EXPECT_EQ(sh->lastErrorCode, 0);
  EXPECT_EQ(sh->warningFlag, 0);
  EXPECT_STREQ(sh->lastErrorText, "");
  EXPECT_EQ(sh->issuedMessages[5], 0);
}

// A text alone asks for code 1, and a number after it replaces that code, as 3 does in the second
// case. Several texts are joined without a space and end in one line end. A bare quit succeeds but
// leaves quitRequest at 0.
TEST_F(SwitchTest, QuitForms) {
  struct Case {
    const char* line;
    int quit;
    const char* printed;
  } cases[] = {
      {"quit \"bye\"", 1, "bye\n"},
      {"quit \"bye\" 3", 3, "bye\n"},
      {"quit \"a\" \"b\"", 1, "ab\n"},
      {"quit 3", 3, ""},
      {"quit", 0, ""},
  };
  for (const Case& c : cases) {
    // Needed before each case: the 3 left by "quit 3" would otherwise still stand when the bare
    // quit expects 0.
    sh->quitRequest = 0;
    EXPECT_EQ(run(c.line), 1) << c.line;
    EXPECT_EQ(sh->quitRequest, c.quit) << c.line;
    EXPECT_EQ(drain(out), c.printed) << c.line;
  }
}

TEST_F(SwitchTest, ExitClosesTheInputOrFailsInAMacroBody) {
  ASSERT_EQ(oecmbf(msncpy("print 1\n", -1), 0), 1);
  int depth = sh->inputDepth;
  EXPECT_EQ(run("exit \"done\""), 1);
  EXPECT_EQ(drain(out), "done\n");
  // Exit closes one source, so the depth is compared with the one before the command.
  EXPECT_EQ(sh->inputDepth, depth - 1);

  // Fakes a macro body as the innermost level: levelDepth selects levels[1]. The refused exit must
  // not print its text either.
  sh->levelDepth = 1;
  sh->levels[1].kind = FLOW_MACRO_BODY;
  EXPECT_EQ(run("exit \"no\""), 0);
  EXPECT_NE(errors().find("[1069] Illegal exit within a macro body"), std::string::npos);
  EXPECT_EQ(drain(out), "");
  sh->levelDepth = 0;
  sh->levels[1].kind = 0;
}

TEST_F(SwitchTest, CallStatementErrors) {
  EXPECT_EQ(run("call"), 0);
  // This complaint goes to the output channel, not to the errors.
  EXPECT_EQ(drain(out), "wrong 'call' statement\n");
  EXPECT_EQ(run("call string"), 0);
  EXPECT_EQ(drain(out), "wrong 'call' statement\n");
  EXPECT_EQ(run("call string \"\""), 0);  // empty text: no message
  EXPECT_EQ(drain(out), "");
  EXPECT_EQ(errors(), "");
}

// The prefix runs the rest of the line at the top level and then puts macroLevel back. The 3 must
// return after a success, after the failure of a bare "global" and after a quit.
TEST_F(SwitchTest, GlobalPrefixRestoresMacroLevel) {
  sh->macroLevel = 3;
  // The assignment runs at the top level: its new variable is a top one.
  EXPECT_EQ(run("global frobnicate = 1"), 1);
  EXPECT_EQ(sh->macroLevel, 3);
  int type = 0;
  S_VAII* made = static_cast<S_VAII*>(fnimnaValue("frobnicate", &type));
  ASSERT_EQ(type, WD_INTEGER);
  // The variable records level 2 and not the 3 in force around the command, which shows that the
  // prefix took effect.
  EXPECT_EQ(made->level, 2);
  EXPECT_EQ(run("global"), 0);
  EXPECT_EQ(sh->macroLevel, 3);
  EXPECT_EQ(run("global quit 0"), 1);
  EXPECT_EQ(sh->macroLevel, 3);
  sh->quitRequest = 0;
}

// "clear error" uses two words, so a following "atom" is left over and gives warning 97, while a
// leftover in parentheses gives 98. Setting l_warn to 0 silences the warning.
TEST_F(SwitchTest, LeftoverWarnings) {
  struct Case {
    const char* line;
    unsigned char warn;
    const char* warning;  // null: none
  } cases[] = {
      {"clear error atom", 1, " Warning> [97] redundant"},
      {"clear error atom", 0, nullptr},
      {"clear error ( atom )", 1, " Warning> [98] not all the arguments have been properly digested\n"},
      {"clear error", 1, nullptr},
      // A failed command is not checked.
      {"clear atom", 1, nullptr},
  };
  for (const Case& c : cases) {
    setLogical("l_warn", c.warn);
    run(c.line);
    // Both channels are joined, so the check does not depend on which one carries the warning.
    std::string all = drain(out) + errors();
    if (c.warning)
      EXPECT_NE(all.find(c.warning), std::string::npos) << c.line << " gave: " << all;
    else
      EXPECT_EQ(all.find("Warning>"), std::string::npos) << c.line << " gave: " << all;
  }
}

// Both calls return 0, the value of a failed command. A code other than zero is shown in brackets
// before the text and is kept in lastErrorCode.
TEST_F(SwitchTest, WrErrorTextFormats) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Virova_ri::wrErrorText(0, "plain text"), 0);
  captured += testing::internal::GetCapturedStderr();
  EXPECT_NE(errors().find("plain text"), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Virova_ri::wrErrorText(1234, "coded"), 0);
  captured += testing::internal::GetCapturedStderr();
  EXPECT_NE(errors().find("[1234] coded"), std::string::npos);
  EXPECT_EQ(sh->lastErrorCode, 1234);
}

// Bodies for the catch frame, one per kind of throw.
int throwsNothing(void*) { return 7; }
// Becomes result 1 with no message: an interrupt is a stop, not an error.
int throwsInterrupt(void*) { throw UserInterrupt(); }
// The two texts are joined by a line end. When the first is empty, the second follows the code
// directly, as in "[1503] only second".
int throwsKivBoth(void*) { throw KivError(1501, KivString("first"), KivString("second")); }
int throwsKivFirst(void*) { throw KivError(1502, KivString("only first"), KivString("")); }
int throwsKivSecond(void*) { throw KivError(1503, KivString(""), KivString("only second")); }
int throwsBadAlloc(void*) { throw std::bad_alloc(); }
// Stands for exceptions derived from std::exception, whose what() text is reported.
int throwsStd(void*) { throw std::runtime_error("standard trouble"); }
// A thrown value that is no exception object has no text to show, so "?" is reported.
int throwsInt(void*) { throw 42; }

TEST_F(SwitchTest, CatchFrameTurnsExceptionsIntoErrors) {
  struct Case {
    int (*body)(void*);
    int result;
    bool caught;
    const char* error;  // null: nothing reported
  } cases[] = {
      {throwsNothing, 7, false, nullptr},
      {throwsInterrupt, 1, true, nullptr},
      {throwsKivBoth, 0, true, "[1501] first\nsecond"},
      {throwsKivFirst, 0, true, "[1502] only first"},
      {throwsKivSecond, 0, true, "[1503] only second"},
      {throwsBadAlloc, 0, true, "Not enough memory. Restart is recommended"},
      {throwsStd, 0, true, "standard trouble"},
      {throwsInt, 0, true, "?"},
  };
  for (const Case& c : cases) {
    // Starts at the opposite of the expected value, so runCaught has to write the flag both when
    // something was thrown and when nothing was.
    bool caught = !c.caught;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runCaught(c.body, nullptr, &caught), c.result) << c.error;
    captured += testing::internal::GetCapturedStderr();
    EXPECT_EQ(caught, c.caught) << c.error;
    std::string e = errors();
    if (c.error)
      EXPECT_NE(e.find(c.error), std::string::npos) << e;
    else
      EXPECT_EQ(e, "");
  }
}

}  // namespace cmswitch_test
