// Test fixtures shared by the shell and util tests: a started shell whose
// HOME and TMPDIR are a fresh temporary folder, optionally with its output
// and error channels sent to temporary files, and a reader of such files.
#ifndef VKB_TESTS_ENGINE_TESTSHELL_H
#define VKB_TESTS_ENGINE_TESTSHELL_H

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/removetree.h"

namespace testshell {

// A started shell in a private home, so that start-up reads no user files;
// the home goes with the shell when the test ends.
class ShellTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/testshell_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    ASSERT_EQ(createShell(), 1);
    ASSERT_EQ(vkit(), 1);
  }
  void TearDown() override {
    deleteShell();
    if (before >= 0) {
      EXPECT_EQ(fchdir(before), 0);
      close(before);
      before = -1;
    }
    ASSERT_TRUE(testfiles::removeTree(home)) << home;
  }
  // Makes the home the working folder until the test ends, so that
  // relative names land there and the next test does not start in a
  // folder that was removed.
  void enterHome() {
    if (before < 0) before = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(chdir(home.c_str()), 0);
  }
  std::string home;
  int before = -1;  // the working folder before enterHome
};

// The same shell writing its output channel to out and its error channel
// to err, both temporary files.
class ShellOutputTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    if (HasFatalFailure()) return;
    out = std::tmpfile();
    err = std::tmpfile();
    sh->fpou = out;
    sh->fper = err;
  }
  void TearDown() override {
    if (sh) {
      sh->fpou = nullptr;
      sh->fper = nullptr;
    }
    ShellTest::TearDown();
    if (out) std::fclose(out);
    if (err) std::fclose(err);
  }
  // What f reported as errors: standard error, then the error channel.
  template <class F>
  std::string errorsReported(F f);
  // f's answer; what it printed (errors first, then the output channel)
  // goes to said.
  template <class F>
  bool quietly(F f);

  FILE* out = nullptr;
  FILE* err = nullptr;
  std::string said;
};

// Everything written to a stream so far; the stream starts over empty.
inline std::string drain(FILE* f) {
  std::fflush(f);
  std::string text;
  std::rewind(f);
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::rewind(f);
  if (ftruncate(fileno(f), 0) != 0) ADD_FAILURE() << "ftruncate";
  return text;
}

// What the process's standard error received while f ran (the engine's
// error messages go there).
template <class F>
std::string errorsOf(F f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

template <class F>
std::string ShellOutputTest::errorsReported(F f) {
  std::string e = errorsOf(f);
  return e + drain(err);
}

template <class F>
bool ShellOutputTest::quietly(F f) {
  bool answer = false;
  said = errorsReported([&] { answer = f(); }) + drain(out);
  return answer;
}

// Writes bytes to a new file at path.
inline void writeFile(const std::string& path, const std::string& bytes) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) {
    ADD_FAILURE() << "cannot write " << path;
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);
}

// The whole of the file at path ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Runs the shell command line in folder, its standard error into
// folder/err.txt: its standard output, and its standard error in *errors.
inline std::string runIn(const std::string& folder, const std::string& command, std::string* errors) {
  std::string output;
  if (FILE* p = popen(("cd '" + folder + "' && " + command + " 2>err.txt").c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    pclose(p);
  }
  *errors = readFile(folder + "/err.txt");
  return output;
}

}  // namespace testshell

#endif  // VKB_TESTS_ENGINE_TESTSHELL_H
