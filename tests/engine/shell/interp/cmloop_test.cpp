// Tests of the command loop: history records, the end conditions, what a
// loop restores, errorAction, the one-line if, quiet loops, the interrupt
// stop, and the input-buffer and terminal-ring helpers.
#include "engine/shell/interp/cmloop.h"

#include <gtest/gtest.h>
#include <stdio_ext.h>  // __fpurge
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/lineedit.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace cmloop_test {

using testshell::drain;

class LoopTest : public testshell::ShellOutputTest {
protected:
  // Pushes text as a command input and runs a loop over it.
  int runText(const char* text, unsigned long long flags = 0) {
    if (!oecmbf(msncpy(text, -1), 0)) return -1;
    testing::internal::CaptureStderr();
    int r = vkEnterLoop(flags);
    captured += testing::internal::GetCapturedStderr();
    return r;
  }
  std::string errors() {
    std::string e = captured + drain(err);
    captured.clear();
    return e;
  }
  S_VALO* logical(const char* name) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
    EXPECT_EQ(type, WD_LOGICAL) << name;
    return r;
  }
  void setErrorAction(const char* word) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("errorAction", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    for (int i = 0; i < p->nItems; i++)
      if (std::strcmp(p->items[i], word) == 0) p->current = i;
    ASSERT_STREQ(p->items[p->current], word);
  }
  // The history entries after start.
  std::vector<const S_HISTORY*> entriesAfter(const S_HISTORY* start) {
    std::vector<const S_HISTORY*> v;
    for (const S_HISTORY* h = start ? start->next : sh->historyFirst; h; h = h->next)
      v.push_back(h);
    return v;
  }
  std::string captured;
};

TEST_F(LoopTest, EmptyInputStackReturnsAtOnce) {
  const S_HISTORY* before = sh->historyCurrent;
  EXPECT_EQ(vkEnterLoop(0), 1);
  EXPECT_EQ(sh->historyCurrent, before);
  EXPECT_EQ(drain(out), "");
}

TEST_F(LoopTest, RecordsEveryLineWithNumberDepthAndFailure) {
  const S_HISTORY* start = sh->historyCurrent;
  int first = start ? start->number + 1 : 1;
  EXPECT_EQ(runText("print 1\nfrobnicate\nprint 3\n"), 1);
  EXPECT_EQ(drain(out), "1 \n3 \n");
  std::vector<const S_HISTORY*> h = entriesAfter(start);
  ASSERT_EQ(h.size(), 3u);
  const char* texts[] = {"print 1", "frobnicate", "print 3"};
  for (int i = 0; i < 3; i++) {
    EXPECT_STREQ(h[i]->text, texts[i]);
    EXPECT_EQ(h[i]->number, first + i);
    EXPECT_EQ(h[i]->depth, 0);
    EXPECT_EQ(h[i]->failed, i == 1) << texts[i];
    EXPECT_EQ(h[i]->prev, i ? h[i - 1] : start);
  }
  EXPECT_EQ(sh->historyCurrent, h[2]);
  EXPECT_EQ(sh->inputDepth, 0);
}

TEST_F(LoopTest, RestoresWordsAndFlagsOfTheCaller) {
  S_CMWD* pool = sh->wordPool;
  S_CMWD* command = sh->command;
  sh->keyboardInput = 1;
  sh->recordHistory = 1;
  EXPECT_EQ(runText("print 1\n"), 1);
  EXPECT_EQ(sh->wordPool, pool);
  EXPECT_EQ(sh->command, command);
  EXPECT_EQ(sh->keyboardInput, 1);
  EXPECT_EQ(sh->recordHistory, 1);
}

// Lines far longer than the line buffer run whole: a long print, an
// expression spread by blanks, and array constants of thousands of items,
// also when a loop replays them.
TEST_F(LoopTest, LongLinesRunWhole) {
  std::string numbers, printed;
  for (int i = 1; numbers.size() < 100000; i++) {
    numbers += " " + std::to_string(i);
    printed += std::to_string(i) + " ";
  }
  std::string items;
  for (int i = 1; i <= 5000; i++) items += (i > 1 ? "," : "") + std::to_string(i);
  std::string script = "print" + numbers + "\n" +
                       "x = 1" + std::string(1100, ' ') + "+ 2\nprint x\n" +
                       "I_a = {" + items + "}\nprint Nof(I_a) I_a[5000]\n" +
                       "i = 0\nwhile (i < 2)\n  I_b = {" + items + "}\n  i = i + Nof(I_b) / 5000\nendwhile\n" +
                       "print i\n";
  EXPECT_EQ(runText(script.c_str()), 1);
  EXPECT_EQ(errors(), "");
  EXPECT_EQ(drain(out), printed + "\n3 \n5000 5000 \n2 \n");
}

// A long script's lines done outside every block leave the history but
// the newest thousand, so that the script does not grow without bound;
// what a later line needs stays (a macro's definition, a loop's lines
// while it runs, the last line, whose failure the console's exit status
// reports).
TEST_F(LoopTest, ALongScriptKeepsABoundedHistory) {
  auto entries = [] {
    int n = 0;
    for (const S_HISTORY* h = sh->historyFirst; h; h = h->next) n++;
    return n;
  };
  const unsigned char ended = sh->terminalEnded;
  sh->terminalEnded = 1;  // as the console runs a script
  const int before = entries();
  std::string script = "macro m\n  print \"in m\" y\nendmacro\n";
  for (int i = 0; i < 5000; i++) script += "y = " + std::to_string(i) + "\n";
  script += "i = 0\nwhile i < 3\n  i = i + 1\nendwhile\ngoto done\nprint \"skipped\"\ndone:\nm\nprint i\nfrobnicate\n";
  EXPECT_EQ(runText(script.c_str()), 1);
  errors();
  EXPECT_EQ(drain(out), "in m 4999 \n3 \n");
  const int kept = entries() - before;
  EXPECT_GE(kept, 1000);
  EXPECT_LE(kept, 1010);
  ASSERT_NE(sh->historyCurrent, nullptr);
  EXPECT_STREQ(sh->historyCurrent->text, "frobnicate");
  EXPECT_EQ(sh->historyCurrent->failed, 1);
  sh->terminalEnded = ended;
}

TEST_F(LoopTest, QuitEndsTheLoop) {
  EXPECT_EQ(runText("print 1\nquit 2\nprint 3\n"), 1);
  EXPECT_EQ(drain(out), "1 \n");
  EXPECT_EQ(sh->quitRequest, 2);
  sh->quitRequest = 0;
}

// A command that closes every input the loop was started over ends the
// loop: the process's standard input below them is not read, whatever it
// holds.
TEST_F(LoopTest, ClosingItsInputsEndsTheLoopWithoutStandardInput) {
  struct Case {
    const char* action;
    const char* text;
    const char* printed;
  } cases[] = {
      {"break", "print 1\nexit \"leaving\"\nprint 2\n", "1 \nleaving\n"},
      {"break", "print 1\nquit\nprint 2\n", "1 \n"},
      {"exit", "print 1\nfrobnicate\nprint 2\n", "1 \n"},
  };
  int saved = dup(0);
  ASSERT_GE(saved, 0);
  for (const Case& c : cases) {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    const char line[] = "print \"from standard input\"\n";
    ASSERT_EQ(write(keys[1], line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
    close(keys[1]);
    ASSERT_EQ(dup2(keys[0], 0), 0);
    close(keys[0]);
    clearerr(stdin);
    setErrorAction(c.action);
    EXPECT_EQ(runText(c.text), 1) << c.text;
    EXPECT_EQ(drain(out), c.printed) << c.text;
    EXPECT_EQ(sh->inputDepth, 0) << c.text;
    errors();
    // What the loop did not read stays for the next case to drop.
    __fpurge(stdin);
    ASSERT_EQ(dup2(saved, 0), 0);
  }
  close(saved);
  clearerr(stdin);
}

TEST_F(LoopTest, InterruptStopsBeforeTheLine) {
  sh->userInterrupt = 1;
  EXPECT_EQ(runText("print 1\n"), 1);
  // Only the interrupt notice: the line itself does not run.
  EXPECT_EQ(drain(out), "\n ...vek interrupt...\n command was: print 1\n");
  EXPECT_EQ(sh->userInterrupt, 0);
  EXPECT_EQ(sh->interruptRequest, 0);
}

TEST_F(LoopTest, ErrorActionDecidesWhatFollowsAFailure) {
  struct Case {
    const char* action;
    const char* printed;
  } cases[] = {
      {"none", "2 \n3 \n"},
      {"break", "2 \n3 \n"},
      // exit closes every command input: the rest of the inner text and
      // the outer text are dropped.
      {"exit", ""},
  };
  for (const Case& c : cases) {
    setErrorAction(c.action);
    ASSERT_EQ(oecmbf(msncpy("print 3\n", -1), 0), 1);
    EXPECT_EQ(runText("frobnicate\nprint 2\n"), 1) << c.action;
    EXPECT_EQ(drain(out), c.printed) << c.action;
    EXPECT_EQ(sh->inputDepth, 0) << c.action;
    EXPECT_NE(errors().find("[1073]  frobnicate: unknown word"), std::string::npos);
  }
}

TEST_F(LoopTest, ErrorActionUnwindsTheLevels) {
  setErrorAction("break");
  sh->recordHistory = 1;
  sh->levelDepth = 2;
  sh->macroLevel = 1;
  for (int i = 0; i <= 2; i++) sh->levels[i].active = 1;
  EXPECT_EQ(runText("frobnicate\n"), 1);
  EXPECT_EQ(sh->levelDepth, 0);
  EXPECT_EQ(sh->macroLevel, 0);
  for (int i = 0; i <= 2; i++) EXPECT_EQ(sh->levels[i].active, 0) << i;

  // With "none" the levels stay as they are.
  setErrorAction("none");
  sh->levelDepth = 2;
  sh->levels[2].active = 1;
  EXPECT_EQ(runText("frobnicate\n"), 1);
  EXPECT_EQ(sh->levelDepth, 2);
  EXPECT_EQ(sh->levels[2].active, 1);
  sh->levelDepth = 0;
  errors();
}

TEST_F(LoopTest, OneLineIfWithoutClosingParenthesisFails) {
  const S_HISTORY* start = sh->historyCurrent;
  EXPECT_EQ(runText("if (1 > 0 print 2\n"), 1);
  // The lexer refuses the unbalanced line before the loop looks for ")".
  std::string e = errors();
  EXPECT_TRUE(e.find("[2678]  bad IF operator ") != std::string::npos ||
              e.find("unbalanced parenthesis") != std::string::npos)
      << e;
  std::vector<const S_HISTORY*> h = entriesAfter(start);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0]->failed, 1);
  EXPECT_EQ(drain(out), "");
}

TEST_F(LoopTest, QuietLoopSilencesWarningsAndRestoresTheSettings) {
  logical("l_warn")->value = 1;
  logical("l_info")->value = 1;
  EXPECT_EQ(runText("clear error atom\n", LOOP_QUIET), 1);
  EXPECT_EQ(errors().find("Warning>"), std::string::npos);
  EXPECT_EQ(logical("l_warn")->value, 1);
  EXPECT_EQ(logical("l_info")->value, 1);
  EXPECT_EQ(runText("clear error atom\n"), 1);
  EXPECT_NE(errors().find(" Warning> [97] redundant"), std::string::npos);
}

TEST_F(LoopTest, OwnHistoryIsDroppedAndTheCallersIsKept) {
  S_HISTORY* first = sh->historyFirst;
  S_HISTORY* current = sh->historyCurrent;
  ASSERT_EQ(oecmbf(msncpy("print 7\nprint 8\n", -1), 0), 1);
  EXPECT_EQ(vkEnterLoop(LOOP_OWN_HISTORY), 1);
  EXPECT_EQ(drain(out), "7 \n8 \n");
  EXPECT_EQ(sh->historyFirst, first);
  EXPECT_EQ(sh->historyCurrent, current);
  EXPECT_EQ(current ? current->next : nullptr, nullptr);
}

TEST_F(LoopTest, OwnHistoryLoopEndsWithItsText) {
  ASSERT_EQ(oecmbf(msncpy("print 9\n", -1), 0), 1);
  ASSERT_EQ(oecmbf(msncpy("print 1\n", -1), 0), 1);
  EXPECT_EQ(vkEnterLoop(LOOP_OWN_HISTORY), 1);
  EXPECT_EQ(drain(out), "1 \n");
  EXPECT_EQ(sh->inputDepth, 1);  // the text below is still open
  EXPECT_EQ(vkEnterLoop(0), 1);
  EXPECT_EQ(drain(out), "9 \n");
}

TEST_F(LoopTest, EmbeddedStartupRunsTheStartupText) {
  const KivString builtIn = VekEnv::cool;
  VekEnv::cool = KivString("print \"cool\"\n");
  EXPECT_EQ(embeddedStartup(), 1);
  VekEnv::cool = builtIn;  // later tests of the program start with the real text
  EXPECT_EQ(drain(out), "cool \n");
}

TEST_F(LoopTest, FileLengthCountsFromInsideTheBuffer) {
  sh->gbfibf = msncpy("ab\ncd\n", -1);
  sh->gbfiln = 6;
  sh->gbfinl = 2;
  EXPECT_EQ(blines(), 2);
  EXPECT_EQ(fileLength(sh->gbfibf), 6);
  EXPECT_EQ(fileLength(sh->gbfibf + 4), 2);
  EXPECT_EQ(fileLength(sh->gbfibf + 6), 0);  // the end is outside
  EXPECT_EQ(fileLength(sh->gbfibf - 1), 0);
  EXPECT_EQ(fileLength(nullptr), 0);
}

TEST_F(LoopTest, TerminalRingKeepsOneSlotFreeAndWraps) {
  EXPECT_FALSE(hasTtyData());
  int stored = 0;
  while (writeTty('x')) stored++;
  EXPECT_EQ(stored, 2047);
  EXPECT_TRUE(hasTtyData());
  // A reader that took 10 characters makes room for 10, across the wrap.
  sh->ttyRead = 10;
  for (int i = 0; i < 10; i++) EXPECT_EQ(writeTty(i), 1) << i;
  EXPECT_EQ(writeTty('y'), 0);
  EXPECT_EQ(sh->ttyWrite, 9);
  EXPECT_EQ(sh->ttyBuffer[2047], 0);
  EXPECT_EQ(sh->ttyBuffer[8], 9);
}

}  // namespace cmloop_test
