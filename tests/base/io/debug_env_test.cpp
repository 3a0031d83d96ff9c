// Tests of the assertion trap: the home-directory setter, the crash file,
// the error callback, the standard-error report, the back-trace text, and
// that the trap returns control by an error instead of hanging or aborting.
#include "base/io/debug_env.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kiverror.h"
#include "base/values/kivstring.h"
#include "testtmpdir.h"

namespace debug_env_test {

// The callback receives nothing but a text pointer, so its messages gather in this global. A
// forked child fills its own copy, which is why checks on a child's messages are made inside the
// child.
std::vector<std::string> g_callbackMessages;
// Copying into a std::string keeps the text after the trap's buffer is gone; the cast relies on a
// zero-terminated char text.
void recordMessage(const void* text) { g_callbackMessages.push_back(static_cast<const char*>(text)); }

// getline drops the line end and adds no empty entry after a final one: "a\n" gives one line and
// an empty text none. The line counts below rest on this.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the trap and returns the error it throws.
KivError trap(const char* format, int value) {
  try {
    TraceAssertionFailed(format, value);
  } catch (const KivError& e) {
    // Returns a copy, since the caught object ends with the handler.
    return e;
  }
  // ADD_FAILURE records the failure and goes on; a fatal ASSERT cannot be used in a function that
  // returns a value.
  ADD_FAILURE() << "the trap returned normally";
  return KivError(0, KivString(), KivString());
}

// Makes dir_ the trap's home, so the crash file lands where readFile finds it. Callback and home
// are process-wide settings, hence the reset on both sides of a test.
class DebugEnv : public testtmpdir::TmpDirTest {
protected:
  DebugEnv() : TmpDirTest("debug_env") {}
  void SetUp() override {
    TmpDirTest::SetUp();
    g_callbackMessages.clear();
    debug_env_SetErrorStream(nullptr);
    ASSERT_EQ(debug_env_SetExecHome(dir_.c_str()), 1);
  }
  void TearDown() override {
    debug_env_SetErrorStream(nullptr);
    debug_env_SetExecHome("");
    TmpDirTest::TearDown();
  }
};

// The limit is 900 characters: 900 are taken, 901 are refused with 0. A refused or null path
// leaves the earlier home in place, while an empty one is accepted and clears it.
TEST(DebugEnvHome, LengthLimitAndNull) {
  std::string ok(900, 'a'), tooLong(901, 'b');
  EXPECT_EQ(debug_env_SetExecHome(ok.c_str()), 1);
  EXPECT_EQ(std::string(KIV_homeDir), ok);
  EXPECT_EQ(debug_env_SetExecHome(tooLong.c_str()), 0);
  EXPECT_EQ(debug_env_SetExecHome(nullptr), 0);
  EXPECT_EQ(std::string(KIV_homeDir), ok);
  EXPECT_EQ(debug_env_SetExecHome(""), 1);
  EXPECT_EQ(KIV_homeDir[0], 0);
}

TEST_F(DebugEnv, TwoAssertionsAppendTwoDatedLines) {
  KivError e = trap("polygon %d cannot be split\n", 7);
  EXPECT_EQ(e.code(), kAssertionErrorCode);
  EXPECT_TRUE(e.details().equals("polygon 7 cannot be split\n"));
  trap("second %d\n", 2);
  std::vector<std::string> lines = linesOf(readFile("assertioncrash"));
  ASSERT_EQ(lines.size(), 2u);
  const std::string tails[] = {" :polygon 7 cannot be split", " :second 2"};
  for (int i = 0; i < 2; ++i) {
    size_t at = lines[i].find(tails[i]);
    ASSERT_NE(at, std::string::npos) << lines[i];
    // The match must end the line: the message's own newline closes it, and no blank line follows,
    // or the count of two above would fail.
    EXPECT_EQ(at + tails[i].size(), lines[i].size());
    EXPECT_GE(at, 10u) << "a date precedes the message: " << lines[i];
  }
  EXPECT_EQ(std::string(KIV_homeDir), dir_);
}

TEST_F(DebugEnv, CallbackGetsTheMessageCutTo1024Bytes) {
  debug_env_SetErrorStream(recordMessage);
  trap("value %d", 42);
  std::string longText(3000, 'x');
  try {
    TraceAssertionFailed("%s", longText.c_str());
  } catch (const KivError&) {
  }
  // Each trap calls the callback once, so the entries follow the order of the two calls.
  ASSERT_EQ(g_callbackMessages.size(), 2u);
  EXPECT_EQ(g_callbackMessages[0], "value 42");
  EXPECT_EQ(g_callbackMessages[1], std::string(1024, 'x'));
  // The crash file keeps the whole message.
  EXPECT_NE(readFile("assertioncrash").find(longText), std::string::npos);
}

TEST_F(DebugEnv, WithoutCallbackNothingIsCalled) {
  trap("quiet %d\n", 1);
  EXPECT_TRUE(g_callbackMessages.empty());
}

// The trap runs in a child whose standard error goes to a file; an alarm
// kills a child that waits, and an abort shows as a signal.
class DebugEnvChild : public DebugEnv {
protected:
  // The child's exit status; its standard error lands in "stderr.txt".
  int runInChild(void (*body)()) {
    std::string errPath = path("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
      alarm(20);
      if (!std::freopen(errPath.c_str(), "w", stderr)) _exit(3);
      body();
      // _exit skips the flushing of stdio buffers, so the report is written out by hand first.
      std::fflush(stderr);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

void trapAndCatch() {
  debug_env_SetErrorStream(recordMessage);
  try {
    TraceAssertionFailed("bad coordinates %d\n", 5);
  } catch (const KivError& e) {
    // SetUp emptied the list before the fork, so exactly one entry means this trap called the
    // callback.
    if (e.code() != kAssertionErrorCode || g_callbackMessages.size() != 1) _exit(2);
    return;
  }
  _exit(1);
}
void trapWithoutHome() {
  debug_env_SetExecHome("");
  try {
    TraceAssertionFailed("no home %d\n", 1);
  } catch (const KivError&) {
  }
}
void trapWithUnwritableHome() {
  debug_env_SetExecHome("/nonexistent-dir-of-debug-env-test");
  debug_env_SetErrorStream(recordMessage);
  try {
    TraceAssertionFailed("unwritable %d\n", 1);
  } catch (const KivError&) {
    // The callback must still be reached when the crash file cannot be opened.
    if (g_callbackMessages.size() != 1) _exit(2);
  }
}

TEST_F(DebugEnvChild, TrapReturnsByErrorWithoutWaitingOrAborting) {
  int status = runInChild(trapAndCatch);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string err = readFile("stderr.txt");
  // rfind with position 0 matches only at the start, so the message must come first in the report.
  EXPECT_EQ(err.rfind("bad coordinates 5\n", 0), 0u) << err;
  EXPECT_NE(err.find("Use: 'gdb -p "), std::string::npos);
  EXPECT_NE(err.find("' to attach\n"), std::string::npos);
  EXPECT_EQ(err.find("Kiv_homeDir is empty"), std::string::npos);
  EXPECT_EQ(linesOf(readFile("assertioncrash")).size(), 1u);
}

TEST_F(DebugEnvChild, EmptyHomeIsReported) {
  int status = runInChild(trapWithoutHome);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(readFile("stderr.txt").find("no home 1\nKiv_homeDir is empty\n"), std::string::npos);
  // With no home there is no crash file at all, not even an empty one.
  EXPECT_EQ(readFile("assertioncrash"), "<missing>");
}

TEST_F(DebugEnvChild, UnwritableCrashFileOnlyAddsALine) {
  int status = runInChild(trapWithUnwritableHome);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string err = readFile("stderr.txt");
  EXPECT_NE(err.find("Cannot write to /nonexistent-dir-of-debug-env-test/assertioncrash\n"),
            std::string::npos);
  EXPECT_NE(err.find("Use: 'gdb -p "), std::string::npos);
}

// noinline keeps these two functions from being folded into the test's body.
__attribute__((noinline)) KivString traceFromTwoLevels() { return backtraceStack(0); }
__attribute__((noinline)) KivString outerLevel() { return traceFromTwoLevels(); }

TEST(BacktraceStack, NumberedLinesFromOutermostToZero) {
  KivString trace = outerLevel();
  ASSERT_FALSE(trace.isNull());
  std::vector<std::string> lines = linesOf(std::string(trace.data(), trace.length()));
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), 8u);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Numbers count down to zero: of three lines the first starts with "#2: " and the last with
    // "#0: ".
    std::string prefix = "#" + std::to_string(lines.size() - 1 - i) + ": ";
    EXPECT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
  }
}

}  // namespace debug_env_test
