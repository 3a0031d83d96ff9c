// Tests of the progress lines: rdots titles, marks scaled to the line,
// the end with its time, l_info gating and the interrupt result; cdots
// marks per step count, the bracket form and the mark character.
#include "engine/util/rdots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace rdots_test {

using testshell::drain;

class Progress : public testshell::ShellOutputTest {
protected:
  void setInfo(bool on) {
    int type = 0;
    S_VALO* r = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
    ASSERT_EQ(type, WD_LOGICAL);
    r->value = on ? 1 : 0;
  }
  void showTimes() {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("TOOLS.showCommandTimes", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    p->current = fnPrefItem(p, "on");
    ASSERT_GE(p->current, 0);
  }
};

TEST_F(Progress, MarksFillTheLine) {
  EXPECT_EQ(rdots("Minimising", 100), 0);
  for (int i = 1; i <= 100; ++i) rdots(".", i);
  // 65 columns less the 17 of " Info> Minimising".
  EXPECT_EQ(drain(err), " Info> Minimising " + std::string(48, '.'));
  EXPECT_EQ(drain(out), "");
  rdots("\n", -1);
  EXPECT_EQ(drain(out), "\n");
}

// Both channels into one pipe, the output buffered as it is through a pipe
// and the messages unbuffered as standard error is: the title comes after
// the lines printed before it.
TEST_F(Progress, TitleFollowsTheOutputPrintedBeforeIt) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FILE* o = fdopen(dup(ends[1]), "w");
  FILE* e = fdopen(ends[1], "w");
  ASSERT_TRUE(o && e);
  std::setvbuf(o, nullptr, _IOFBF, 4096);
  std::setvbuf(e, nullptr, _IONBF, 0);
  sh->fpou = o;
  sh->fper = e;
  std::fputs("printed before\n", o);
  rdots("Scanning", 10);
  sh->fpou = out;
  sh->fper = err;
  std::fclose(o);
  std::fclose(e);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  EXPECT_EQ(text, "printed before\n Info> Scanning ");
}

TEST_F(Progress, FirstMarkOfAStepIsItsCharacter) {
  rdots("Scan", 10);  // 54 / 10 marks per step
  rdots("x", 1);
  rdots(".", 3);
  rdots("y", 3);  // nothing new to draw
  EXPECT_EQ(drain(err), " Info> Scan x" + std::string(15, '.'));
}

TEST_F(Progress, StepsBeyondTheTotalStopAtTheLineEnd) {
  rdots("Scan", 10);
  rdots(".", INT_MAX);
  rdots(".", -5);
  EXPECT_EQ(drain(err), " Info> Scan " + std::string(54, '.'));
}

TEST_F(Progress, TitleWithMinusTwoDrawsNoMarks) {
  rdots("Reading", -2);
  for (int i = 1; i <= 50; ++i) rdots(".", i);
  EXPECT_EQ(drain(err), " Info> Reading ");
}

TEST_F(Progress, TitleLongerThanTheLine) {
  std::string title(80, 't');
  rdots(title.c_str(), 10);
  rdots(".", 10);
  EXPECT_EQ(drain(err), " Info> " + title + " ");
}

TEST_F(Progress, InfoOffPrintsNothingButReportsInterrupts) {
  setInfo(false);
  EXPECT_EQ(rdots("Minimising", 100), 0);
  EXPECT_EQ(rdots(".", 50), 0);
  sh->userInterrupt = 1;
  EXPECT_EQ(rdots(".", 60), 1);
  EXPECT_EQ(rdots("\n", -1), 1);  // the result reflects the flags on entry
  EXPECT_EQ(sh->userInterrupt, 0);
  sh->quitRequest = 1;
  EXPECT_EQ(rdots(".", 70), 1);
  EXPECT_EQ(drain(err), "");
  EXPECT_EQ(drain(out), "");
}

TEST_F(Progress, InterruptResultAndEnd) {
  rdots("Search", 10);
  sh->userInterrupt = 1;
  EXPECT_EQ(rdots(".", 1), 1);
  EXPECT_EQ(rdots(" done\n", -1), 1);
  EXPECT_EQ(sh->userInterrupt, 0);  // the end clears the request
  EXPECT_EQ(rdots(".", 2), 0);
  EXPECT_EQ(drain(out), " done\n");
}

TEST_F(Progress, EndWithCommandTimes) {
  showTimes();
  rdots("Timed", 5);
  rdots("\n", -1);
  std::string shown = drain(out);
  EXPECT_TRUE(std::regex_match(shown, std::regex("\\([0-9]+\\.[0-9]{2} s\\)\n"))) << shown;
}

TEST_F(Progress, StepsRaiseTheGuiWaitFlag) {
  vxWaitForGUI = 0;
  rdots("Title", 5);
  EXPECT_EQ(vxWaitForGUI, 0);
  rdots(".", 1);
  EXPECT_EQ(vxWaitForGUI, 1);
}

TEST_F(Progress, WithoutShell) {
  S_VKSHELL_* keep = sh;
  sh = nullptr;
  EXPECT_EQ(rdots("Title", 5), 0);
  EXPECT_EQ(rdots(".", 1), 0);
  cdots("Title", 5);
  sh = keep;
}

TEST_F(Progress, CdotsMarkEveryTenSteps) {
  cdots("Write", 600);  // 600 steps over 60 columns
  EXPECT_EQ(sh->nrdots, 600);
  EXPECT_EQ(drain(out), "Write ");
  for (int i = 1; i <= 9; ++i) cdots(".", 0);
  EXPECT_EQ(drain(out), "");
  cdots(".", 0);
  EXPECT_EQ(drain(out), ".");
  for (int i = 11; i <= 600; ++i) cdots(".", 0);
  EXPECT_EQ(drain(out), std::string(59, '.'));
  EXPECT_EQ(sh->nrdotsleft, 0);
  cdots(".", 0);  // past the total: nothing
  EXPECT_EQ(drain(out), "");
}

TEST_F(Progress, CdotsBracketAndMarkCharacter) {
  cdots("[Scan", 60);  // one mark per step
  EXPECT_EQ(drain(out), "Scan [" + std::string(60, ' ') + "]" + std::string(61, '\b'));
  cdots("x", 0);
  cdots(".", 0);
  cdots("+", 0);
  EXPECT_EQ(drain(out), "x.+");
  done("\n");
  EXPECT_EQ(drain(out), "\n");
}

TEST_F(Progress, CdotsMarkCharacterWaitsForTheMark) {
  cdots("Title", 120);  // two steps per mark
  cdots("x", 0);        // 119 left: no mark yet, x is remembered
  EXPECT_EQ(drain(out), "Title ");
  cdots(".", 0);
  cdots(".", 0);
  cdots(".", 0);
  EXPECT_EQ(drain(out), "x.");
}

TEST_F(Progress, DoneClearsTheInterrupt) {
  sh->userInterrupt = 1;
  done("end\n");
  EXPECT_EQ(sh->userInterrupt, 0);
  EXPECT_EQ(drain(out), "end\n");
}

}  // namespace rdots_test
