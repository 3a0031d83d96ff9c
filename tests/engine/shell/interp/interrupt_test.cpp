// The user interrupt: the signal-safe entry, the unwinding of flow levels by
// interruptAction (levels built by hand and levels of running scripts), the
// crash exit, the version numbers and texts, and the interaction-list owner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace interrupt_test {

using testscript::ScriptTest;

class InterruptTest : public ScriptTest {
protected:
  void setAction(int value) {
    int type = 0;
    S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue("interruptAction", &type));
    ASSERT_EQ(type, WD_PREFERENCE);
    p->current = value;
  }
  S_VALO* logical(const char* name) {
    int type = 0;
    return static_cast<S_VALO*>(fnimnaValue(name, &type));
  }
  // Opens levels 1.. of the given kinds, all active.
  void open(const std::vector<int>& kinds) {
    sh->levelDepth = static_cast<int>(kinds.size());
    for (size_t i = 0; i < kinds.size(); i++) {
      sh->levels[i + 1].kind = kinds[i];
      sh->levels[i + 1].active = 1;
    }
  }
  std::string activeFlags() const {
    std::string s;
    for (int i = 1; i <= sh->levelDepth; i++) s += sh->levels[i].active ? '1' : '0';
    return s;
  }
  void TearDown() override {
    if (sh) {
      sh->levelDepth = 0;
      sh->command = nullptr;
    }
    ScriptTest::TearDown();
  }
};

enum { I = FLOW_IF, F = FLOW_FOR, W = FLOW_WHILE, M = FLOW_MACRO_BODY };

TEST_F(InterruptTest, UnwindingWithoutEndingCalls) {
  // Actions that clear levels but end no macro call (or meet none).
  const struct {
    int action;
    std::vector<int> kinds;
    const char* after;  // active flags of levels 1.. afterwards
  } cases[] = {
      {0, {F, I, I}, "000"},        // the if-blocks and their loop
      {0, {F, W, I}, "100"},        // only the innermost loop
      {0, {M, I}, "10"},            // no loop: the macro is left alone
      {0, {I, M, I}, "110"},
      {0, {}, ""},
      {1, {F, M, F, I}, "1100"},    // up to the innermost macro body
      {1, {F, W, I}, "000"},
      {7, {F, M, F, I}, "1100"},    // out of range acts as 1
      {-1, {F, M, W}, "110"},
      {2, {F, W}, "00"},            // no macro: every level
      {3, {I, F}, "00"},
      {4, {W, I, F}, "000"},
  };
  for (const auto& c : cases) {
    setAction(c.action);
    open(c.kinds);
    sh->interruptRequest = sh->userInterrupt = 1;
    vkInterrupt();
    EXPECT_EQ(activeFlags(), c.after) << "action " << c.action << " levels " << c.kinds.size();
    EXPECT_EQ(sh->interruptRequest, 0);
    EXPECT_EQ(sh->userInterrupt, 0);
  }
}

TEST_F(InterruptTest, BackToTheRecordedLevel) {
  setAction(5);
  open({F, W, I, F});
  sh->interruptLevel = 2;
  vkInterrupt();
  EXPECT_EQ(activeFlags(), "1100");
}

TEST_F(InterruptTest, NoticeRedrawAndEndforMessage) {
  S_VALO* redraw = logical("GRAPHICS.l_redraw");
  ASSERT_NE(redraw, nullptr);
  redraw->value = 0;
  char line[] = "print 1";
  sh->rawLine = line;
  S_CMWD endfor = {};
  endfor.type = WD_CONTROL;
  endfor.code = 6;  // "endfor"
  sh->command = &endfor;
  setAction(1);
  testing::internal::CaptureStdout();
  vkInterrupt();
  std::string stdoutText = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testshell::drain(out), "\n ...vek interrupt...\n command was: print 1\n");
  EXPECT_EQ(stdoutText, "endfor interrrupt");
  EXPECT_EQ(redraw->value, 1);
  sh->rawLine = nullptr;
}

TEST_F(InterruptTest, EntrySetsTheRequestAndCatchesLaterQuitSignals) {
  struct sigaction previous;
  sigaction(SIGQUIT, nullptr, &previous);
  vk_pc_interrupt(0);
  EXPECT_EQ(sh->interruptRequest, 1);
  EXPECT_EQ(sh->userInterrupt, 1);
  sh->interruptRequest = sh->userInterrupt = 0;
  std::raise(SIGQUIT);  // handled: the process goes on
  EXPECT_EQ(sh->interruptRequest, 1);
  EXPECT_EQ(sh->userInterrupt, 1);
  EXPECT_EQ(testshell::drain(out), "");  // nothing printed from the handler
  sigaction(SIGQUIT, &previous, nullptr);
}

// A script interrupts itself through a stream that raises the request when
// the word INTERRUPT is printed; the loop notices it at its next line.
class ScriptInterruptTest : public InterruptTest {
protected:
  static ssize_t writeHook(void* cookie, const char* data, size_t n) {
    std::string* text = static_cast<std::string*>(cookie);
    text->append(data, n);
    if (std::string(data, n).find(trigger) != std::string::npos) vk_pc_interrupt(0);
    return static_cast<ssize_t>(n);
  }
  void SetUp() override {
    InterruptTest::SetUp();
    if (HasFatalFailure()) return;
    cookie_io_functions_t io = {};
    io.write = writeHook;
    hooked = fopencookie(&text, "w", io);
    ASSERT_NE(hooked, nullptr);
    setvbuf(hooked, nullptr, _IONBF, 0);
    sh->fpou = hooked;
    setLogical("l_info", 0);  // no notes about the calls' variables
  }
  void TearDown() override {
    if (sh) sh->fpou = nullptr;
    if (hooked) std::fclose(hooked);
    InterruptTest::TearDown();
  }
  // Runs a script and returns what it printed, without the notices. The
  // command loop stops after handling an interrupt; the host enters it
  // again, and the script's input goes on from where it was.
  std::string runScript(const char* script) {
    text.clear();
    run(script);
    for (int again = 0; again < 3 && sh->inputDepth > 0; again++) vkEnterLoop(0);
    std::string s = text;
    const std::string notice = "\n ...vek interrupt...\n command was: ";
    for (size_t at; (at = s.find(notice)) != std::string::npos;)
      s.erase(at, s.find('\n', at + notice.size()) + 1 - at);
    return s;
  }
  FILE* hooked = nullptr;
  std::string text;
  static std::string trigger;  // printed, it interrupts
};

std::string ScriptInterruptTest::trigger = "INTERRUPT";

// The loop stops after the interrupt; run again, it goes on replaying the
// macro body after the loop that the interrupt left.
TEST_F(ScriptInterruptTest, LeaveTheLoopInsideAMacro) {
  setAction(0);
  std::string printed = runScript(
      "macro m\n"
      "  for i = 1, 3\n"
      "    print i\n"
      "    print \"INTERRUPT\"\n"
      "    print \"rest of the body\"\n"
      "  endfor\n"
      "  print \"after\"\n"
      "endmacro\n"
      "m\n"
      "print \"top\"\n");
  EXPECT_EQ(printed, "1 \nINTERRUPT \nafter \ntop \n") << reported;
  EXPECT_EQ(sh->levelDepth, 0);
}

TEST_F(ScriptInterruptTest, BackToTheTopEndsNestedCalls) {
  setAction(4);
  std::string printed = runScript(
      "macro inner\n"
      "  for i = 1, 3\n"
      "    print i\n"
      "    print \"INTERRUPT\"\n"
      "  endfor\n"
      "  print \"inner done\"\n"
      "endmacro\n"
      "macro outer\n"
      "  inner\n"
      "  print \"outer done\"\n"
      "endmacro\n"
      "outer\n"
      "print \"top\"\n");
  EXPECT_EQ(printed, "1 \nINTERRUPT \ntop \n") << reported;
  EXPECT_EQ(sh->levelDepth, 0);
}

// A loop outside any macro, interrupted on each of its lines in turn: on
// the body's line, on the line the loop jumps back to, on its end line.
// The loop ends, and the script goes on after it.
TEST_F(ScriptInterruptTest, LoopOutsideAMacroEndsWhereverItIsInterrupted) {
  const struct {
    int action;
    const char* script;
  } cases[] = {
      {1, "i = 0\nwhile i < 5\n  i = i + 1\n  print i\n  if i == 2 then\n    print \"INTERRUPT\"\n"
          "  endif\nendwhile\nprint \"after\" i\n"},
      {1, "i = 0\nwhile i < 5\n  i = i + 1\n  print i\n  if i == 2 then\n    print \"INTERRUPT\"\n"
          "  endif\n  if i == 2 then\n    print \"rest of the body\"\n  endif\nendwhile\n"
          "print \"after\" i\n"},
      {0, "i = 0\nwhile i < 5\n  i = i + 1\n  print i\n  if i == 2 then\n    print \"INTERRUPT\"\n"
          "  endif\nendwhile\nprint \"after\" i\n"},
      {4, "for i = 1, 5\n  print i\n  if i == 2 then\n    print \"INTERRUPT\"\n  endif\nendfor\n"
          "print \"after\" i\n"},
  };
  for (const auto& c : cases) {
    setAction(c.action);
    std::string printed = runScript(c.script);
    EXPECT_EQ(printed, "1 \n2 \nINTERRUPT \nafter 2 \n") << c.script << reported;
    EXPECT_EQ(sh->levelDepth, 0) << c.script;
    EXPECT_EQ(sh->recordHistory, 1) << c.script;
    while (sh->inputDepth > 0) czcmfi();
  }
}

// The request comes as the loop's end jumps back: the next line is the
// while line, which opens the loop again. The loop still ends.
TEST_F(ScriptInterruptTest, InterruptAsTheLoopGoesBack) {
  setAction(1);
  trigger = "RAW LINE: \"endwhile\"";  // the line debugging output
  std::string printed = runScript(
      "i = 0\nl_bug = yes\nwhile i < 5\n  i = i + 1\nendwhile\nl_bug = no\nprint \"after\" i\n");
  trigger = "INTERRUPT";
  EXPECT_NE(printed.find("after 1 \n"), std::string::npos) << printed;
  EXPECT_EQ(sh->levelDepth, 0);
  EXPECT_EQ(sh->recordHistory, 1);
}

TEST(InterruptVersion, NumbersAndTexts) {
  EXPECT_EQ(getVekVersionMajor(nullptr, nullptr), 775);
  int major = -1, minor = -1;
  EXPECT_EQ(getVekVersionMajor(&major, nullptr), 775);
  EXPECT_EQ(major, 3);
  EXPECT_EQ(getVekVersionMajor(nullptr, &minor), 775);
  EXPECT_EQ(minor, 7);
  std::memset(VEKversion, 'x', sizeof VEKversion);
  fillInVEKversion();
  EXPECT_STREQ(VEKversion, "3.7-3a/Lin-iX86-64bit/g4.4/Release/HardwareGL/NoGUI/Vekweb");
  EXPECT_EQ(VEKversion[sizeof VEKversion - 1], 0);  // the whole text is zeroed first
  EXPECT_STREQ(sfwna, "VEK 3.7");
  fillInVEKversion();  // a second call builds the same texts
  EXPECT_STREQ(VEKversion, "3.7-3a/Lin-iX86-64bit/g4.4/Release/HardwareGL/NoGUI/Vekweb");
}

TEST_F(InterruptTest, InteractionListOwner) {
  int a = 0, b = 0;
  sh->mksfliob = &a;
  EXPECT_TRUE(isInteractionLists(&a));
  EXPECT_FALSE(isInteractionLists(&b));
  EXPECT_TRUE(isInteractionLists(nullptr));
  EXPECT_EQ(sh->mksfliob, nullptr);
  sh->mksfliob = &a;
  EXPECT_EQ(dtInteractionLists(), 1);
  EXPECT_FALSE(isInteractionLists(&a));
}

TEST_F(InterruptTest, CrashExitReportsAndMarksTheLog) {
  const struct {
    bool withDir;
    const char* dir;
  } cases[] = {{true, nullptr}, {true, "/no/such/folder"}, {false, nullptr}};
  int type = 0;
  S_VAST* logDir = static_cast<S_VAST*>(fnimnaValue("s_logDir", &type));
  ASSERT_EQ(type, WD_STRING);
  char* original = logDir->vu;
  char line[] = "minimize";
  sh->rawLine = line;
  // The history goes to the working directory without a log folder.
  char* cwd = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(home.c_str()), 0);
  for (const auto& c : cases) {
    std::string dir = c.dir ? c.dir : home;
    char value[512];
    std::snprintf(value, sizeof value, "%s", c.withDir ? dir.c_str() : "");
    logDir->vu = value;
    vxNo_seslog = 0;
    logical("l_info")->value = 0;
    logical("l_confirm")->value = 1;
    sh->fpou = out;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    vkCrashExit("Sorry - bus error happened");
    std::string said = testing::internal::GetCapturedStdout();
    said += testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_EQ(sh->fpou, nullptr);  // output back on the standard output
    EXPECT_EQ(testshell::drain(out), "");
    EXPECT_NE(said.find("[2683] Sorry - bus error happened.\n Command: minimize\n"), std::string::npos) << said;
    std::string file = c.withDir && !c.dir ? home + "/crashlog.vek" : "crashlog.vek";
    EXPECT_NE(said.find(" " + file + " "), std::string::npos) << said;
    EXPECT_EQ(vxNo_seslog, 1);
    EXPECT_EQ(logical("l_info")->value, 1);
    EXPECT_EQ(logical("l_confirm")->value, 0);
    EXPECT_EQ(sh->historyMark, nullptr);
    EXPECT_EQ(access((home + "/crashlog.vek").c_str(), F_OK), 0);
  }
  ASSERT_EQ(chdir(cwd), 0);
  free(cwd);
  logDir->vu = original;
  sh->rawLine = nullptr;
}

}  // namespace interrupt_test
