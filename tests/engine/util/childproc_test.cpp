// Tests of child processes: the status of vkSystem, the job table and its
// limit, the environment and the streams of a background job, the reads of
// its output, and the SIGCHLD handler, which reaps watched children only.
#include "engine/util/childproc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/engine/testshell.h"
#include "tests/engine/util/childfixture.h"

namespace childproc_test {

using testshell::drain;

class ChildTest : public childfixture::JobTableTest {
protected:
  // Reads until the child has ended and its pipes are drained. A loaded
  // machine may not even have started the child after a fixed number of
  // polls, so this waits on the clock (up to 20 s), a millisecond a turn.
  // A pipe at its end reads as ready for ever, so "drained" is a read after
  // the child's end that brings nothing.
  void readAll(S_CHILDPROC* d) {
    int status;
    for (int i = 0; i < 20000; i++) {
      bool ended = !processIsRunning(d, &status);
      int before = d->lenStdout + d->lenStderr;
      readProcessOutput(d);
      if (ended && d->lenStdout + d->lenStderr == before) return;
      usleep(1000);
    }
  }
};

TEST_F(ChildTest, SystemStatus) {
  EXPECT_EQ(vkSystem("exit 3"), 0x300);
  EXPECT_EQ(vkSystem("true"), 0);
}

TEST_F(ChildTest, TableHasOneHundredSlots) {
  S_CHILDPROC* slots[VK_MAX_PROCESSES];
  for (int i = 0; i < VK_MAX_PROCESSES; i++) {
    slots[i] = getNewProcess();
    ASSERT_NE(slots[i], nullptr) << i;
    slots[i]->pid = 1;  // taken
  }
  EXPECT_EQ(getNewProcess(), nullptr);
  slots[42]->pid = 0;
  EXPECT_EQ(getNewProcess(), slots[42]);
  for (S_CHILDPROC* s : slots) s->pid = 0;
}

TEST_F(ChildTest, ChildEnvironmentHasTwoEntries) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_TRUE(d);
  ASSERT_EQ(startProcess(nullptr, "env", d, 0, 1), 1);
  readAll(d);
  ASSERT_TRUE(d->buf_stdout);
  std::string env = d->buf_stdout;
  // sh itself may add PWD; the engine gives exactly these two.
  EXPECT_NE(env.find("VEKSTATUS=child\n"), std::string::npos) << env;
  EXPECT_NE(env.find("VEKHOME="), std::string::npos) << env;
  EXPECT_EQ(env.find("HOME=" + home), std::string::npos) << env;
  EXPECT_EQ(env.find("PATH="), std::string::npos) << env;
}

TEST_F(ChildTest, InheritedEnvironmentAndMergedErrors) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_EQ(startProcess(nullptr, "echo $HOME; echo oops >&2", d, 1, 0), 1);
  readAll(d);
  ASSERT_TRUE(d->buf_stdout);
  EXPECT_EQ(std::string(d->buf_stdout), home + "\noops\n");
  EXPECT_EQ(d->buf_stderr, nullptr);
  int status = -1;
  EXPECT_EQ(processIsRunning(d, &status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(processStatus(d), "exited");
}

TEST_F(ChildTest, ErrorsAfterTheOutputEndedAreRead) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_EQ(startProcess(nullptr, "echo early; exec >&-; sleep 0.2; echo late >&2", d, 0, 0), 1);
  readAll(d);
  ASSERT_TRUE(d->buf_stdout);
  EXPECT_STREQ(d->buf_stdout, "early\n");
  ASSERT_TRUE(d->buf_stderr);
  EXPECT_STREQ(d->buf_stderr, "late\n");
}

TEST_F(ChildTest, OutputArrivesIn8192ByteReads) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_EQ(startProcess(nullptr, "head -c 10000 /dev/zero | tr '\\0' x; sleep 1", d, 0, 0), 1);
  ASSERT_EQ(fd_isready(d->fdOut, 5, 0), 1);
  usleep(200000);  // let all 10000 bytes arrive
  ASSERT_EQ(readProcessOutput(d), 1);
  EXPECT_EQ(d->lenStdout, 8192);
  ASSERT_EQ(readProcessOutput(d), 1);
  EXPECT_EQ(d->lenStdout, 10000);
  EXPECT_EQ(static_cast<int>(std::strlen(d->buf_stdout)), 10000);
}

TEST_F(ChildTest, NoDataTimesOut) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_EQ(startProcess(nullptr, "sleep 1", d, 0, 0), 1);
  EXPECT_EQ(processHasData(d, 1), 0);
  EXPECT_EQ(processIsRunning(d, nullptr), 1);
  EXPECT_EQ(numRunningProcesses(), 1);
  EXPECT_EQ(fd_isready(-1, 0, 0), 0);
  termVekProcess(d);
}

TEST_F(ChildTest, ExitStatusOfAJob) {
  S_CHILDPROC* d = getNewProcess();
  ASSERT_EQ(startProcess(nullptr, "exit 5", d, 0, 0), 1);
  int status = -1;
  for (int i = 0; i < 500 && processIsRunning(d, &status); i++) usleep(10000);
  EXPECT_EQ(status, 0x500);
}

// A child nobody watches (a filter child of the input buffer, a host's
// child) keeps its status for its owner, also after a SIGCHLD.
TEST_F(ChildTest, HandlerLeavesOtherChildren) {
  ASSERT_EQ(setup_signals(catch_exit_child), 1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(7);
  usleep(100000);
  catch_exit_child(SIGCHLD);  // as if the signal came now
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 7);
  signal(SIGCHLD, SIG_DFL);
}

TEST_F(ChildTest, WatchedChildIsReapedOnce) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(4);
  ASSERT_EQ(watchChild(pid), 1);
  int status = -1;
  for (int i = 0; i < 500 && !takeReapedChild(pid, &status); i++) usleep(10000);
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(takeReapedChild(pid, &status), 0);  // freed
  errno = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);
}

TEST_F(ChildTest, FailedExecExits127) {
  int status = vkSystem("exec /nonexistent/program");
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

// Page input starts no job.
TEST_F(ChildTest, PageInputStartsNoJob) {
  testing::internal::CaptureStderr();
  sh->autoStartup = 1;
  S_CHILDPROC* d = getNewProcess();
  EXPECT_EQ(startProcess(nullptr, "true", d, 0, 0), 0);
  EXPECT_EQ(d->pid, 0);
  sh->autoStartup = 0;
  sh->embedded = 1;
  EXPECT_EQ(startProcess(nullptr, "true", d, 0, 0), 0);
  sh->embedded = 0;
  std::string errors = testing::internal::GetCapturedStderr() + drain(err);
  EXPECT_NE(errors.find("[3250] background job"), std::string::npos) << errors;
}

}  // namespace childproc_test
