// Autosave and crash recovery: the interval check with a fake desktop flag
// and an injected clock, also as the command-line reader runs it after
// typed commands, the private autosave file, its log, reading back
// the last autosave, restoring crash files (only this user's regular files
// that nobody else can write) and the rename on a crash; page input may do
// none of it.
#include "engine/projectfile/autosave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/projectfile/projwrite.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/cmdreader.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "tests/engine/testscript.h"

namespace autosave_test {

long long now = 0;
long long fakeClock() { return now; }

class AutosaveTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(chdir(home.c_str()), 0);
    dir = home + "/tmp";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    run(("s_tempDir = \"" + dir + "\"\n").c_str());
    AutosaveFileName.clear();
    AutosaveLog.clear();
    autosaveTimerOn = false;
    autosaveClock = fakeClock;
    now = 1000;
    vkDesktopWindow = 0;
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    vkDesktopWindow = 0;
    AutosaveFileName.clear();
    AutosaveLog.clear();
    autosaveTimerOn = false;
    ScriptTest::TearDown();
  }
  void interval(double minutes) {
    sh->vadb[variableIndex("GUI.autoSaveInterval")].value = minutes;
  }
  int variableIndex(const char* name) {
    int index = -1;
    fnimna(name, &index);
    return index;
  }
  int check() {
    int r = checkWriteAutosave();
    printed = testshell::drain(out);
    return r;
  }
  void saveProject(const std::string& path, long long k, mode_t mode) {
    vkbbuilder::Project p;
    p.add("k", 7, vkbbuilder::intBody(k));
    testshell::writeFile(path, p.bytes());
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  long long k() {
    int type = 0;
    S_VAII* r = static_cast<S_VAII*>(fnimnaValue("k", &type));
    return type == WD_INTEGER ? r->value : -1;
  }
  std::string dir;
};

// Without a desktop window the check never writes; with one the first call
// starts the timer and a call writes only once the interval has passed.
TEST_F(AutosaveTest, IntervalCheckWithAFakeDesktopAndClock) {
  interval(1);
  for (int i = 0; i < 3; i++, now += 120000000) EXPECT_EQ(check(), 0);
  EXPECT_EQ(nofWriteAutosave(), 0);
  vkDesktopWindow = 1;
  now = 0;
  const struct {
    long long at;
    int wrote;
  } steps[] = {{0, 0}, {60000000, 0}, {60000001, 1}, {60000002, 0}, {120000001, 0}, {120000002, 1}};
  for (const auto& s : steps) {
    now = s.at;
    EXPECT_EQ(check(), s.wrote) << s.at;
  }
  EXPECT_EQ(nofWriteAutosave(), 2);
  // The write was silent: l_info was off for it and is on again.
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(settingOn("l_info"));
  // GUI.autoSave off: nothing.
  sh->vapref[variableIndex("GUI.autoSave")].current = 0;
  now += 600000000;
  EXPECT_EQ(check(), 0);
}

// An interval of 0 writes at every check after the first; one of two hours
// waits the whole 7.2e9 microseconds.
TEST_F(AutosaveTest, IntervalEdges) {
  vkDesktopWindow = 1;
  interval(0);
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(check(), 0);  // no time has passed: not more than 0
  now += 1;
  EXPECT_EQ(check(), 1);
  now += 1;
  EXPECT_EQ(check(), 1);
  interval(120);
  autosaveTimerOn = false;
  EXPECT_EQ(check(), 0);
  now += 7200000000LL;
  EXPECT_EQ(check(), 0);
  now += 1;
  EXPECT_EQ(check(), 1);
}

// The command-line reader runs the check after each command typed at the
// terminal (here a pipe on standard input), not after commands of a
// script: the second typed command, read after the interval, writes.
TEST_F(AutosaveTest, TypedCommandsRunTheCheck) {
  vkDesktopWindow = 1;
  interval(1);
  run("k = 5\n");
  // A script's commands never start the timer.
  ASSERT_EQ(oecmbf(msncpy("a = 1\nb = 2\n", -1), 0), 1);
  EXPECT_NE(rdcmll(), 0);
  now += 120000000;
  EXPECT_NE(rdcmll(), 0);
  EXPECT_FALSE(autosaveTimerOn);
  czcmfi();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const char typed[] = "first\nsecond\nthird\n";
  ASSERT_EQ(write(fds[1], typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  close(fds[1]);
  int saved = dup(0);
  ASSERT_EQ(dup2(fds[0], 0), 0);
  close(fds[0]);
  clearerr(stdin);
  sh->keyboardInput = 1;
  EXPECT_EQ(rdcmll(), 'f');
  EXPECT_TRUE(autosaveTimerOn);
  EXPECT_EQ(nofWriteAutosave(), 0);
  now += 60000001;
  EXPECT_EQ(rdcmll(), 's');
  EXPECT_EQ(nofWriteAutosave(), 1);
  EXPECT_EQ(rdcmll(), 't');  // no time has passed since
  EXPECT_EQ(nofWriteAutosave(), 1);
  sh->keyboardInput = 0;
  dup2(saved, 0);
  close(saved);
  clearerr(stdin);
  run("k = 0\n");
  run("read binary auto last\n");
  EXPECT_EQ(k(), 5);
}

// The autosave file: one name for the process, made in s_tempDir with mode
// 0600; the log; reading it back restores the shell's values.
TEST_F(AutosaveTest, WriteLogAndRestoreLast) {
  run("read binary auto last\n");
  EXPECT_NE(reported.find("no autosave made in this session"), std::string::npos) << reported;
  run("k = 7\n");
  EXPECT_EQ(writeAutosave(), 1);
  ASSERT_FALSE(AutosaveFileName.empty());
  EXPECT_EQ(AutosaveFileName.rfind(dir + "/vekauto", 0), 0u) << AutosaveFileName;
  struct stat st;
  ASSERT_EQ(stat(AutosaveFileName.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string first = AutosaveFileName;
  EXPECT_EQ(writeAutosave(), 1);
  EXPECT_EQ(AutosaveFileName, first);
  EXPECT_EQ(nofWriteAutosave(), 2);
  testshell::drain(out);
  printAutosaveLog();
  printed = testshell::drain(out);
  EXPECT_EQ(printed.rfind("Autosaving done 2 times, at:\n ", 0), 0u) << printed;
  run("k = 1\n");
  run("read binary auto last\n");
  EXPECT_EQ(k(), 7);
  // A failed write still logs its time; a name made counts once.
  AutosaveLog.clear();
  EXPECT_EQ(nofWriteAutosave(), 1);
  EXPECT_EQ(cleanAfterAutosave(), 1);
  EXPECT_NE(access(first.c_str(), F_OK), 0);
}

// Crash files: the first acceptable one is restored and deleted; files of
// the wrong kind or writable by others stay, with a warning.
TEST_F(AutosaveTest, CrashFilesRestoredOnlyWhenPrivate) {
  run("read binary auto problem\n");
  EXPECT_NE(reported.find("no crashed sessions found"), std::string::npos) << reported;
  saveProject(dir + "/vekcrash1", 11, 0620);  // group may write
  saveProject(dir + "/vekcrash2", 22, 0602);  // others may write
  saveProject(home + "/elsewhere", 33, 0600);
  ASSERT_EQ(symlink((home + "/elsewhere").c_str(), (dir + "/vekcrash3").c_str()), 0);
  saveProject(dir + "/vekcrash4", 44, 0600);
  saveProject(dir + "/vekcrash5", 55, 0600);
  run("read binary auto problem\n");
  EXPECT_EQ(k(), 44);
  EXPECT_NE(access((dir + "/vekcrash4").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir + "/vekcrash5").c_str(), F_OK), 0);
  for (const char* stays : {"/vekcrash1", "/vekcrash2", "/vekcrash3"})
    EXPECT_EQ(access((dir + stays).c_str(), F_OK), 0) << stays;
  EXPECT_NE(reported.find("crash file '" + dir + "/vekcrash1'"), std::string::npos) << reported;
  EXPECT_NE(reported.find("crash file '" + dir + "/vekcrash3'"), std::string::npos) << reported;
  run("read binary auto problem\n");
  EXPECT_EQ(k(), 55);
  run("read binary auto problem\n");
  EXPECT_NE(reported.find("no crashed sessions found"), std::string::npos) << reported;
}

// A crash turns the autosave file into a crash file that the next session
// restores; the autosave name is forgotten.
TEST_F(AutosaveTest, CrashRenameAndRestore) {
  EXPECT_EQ(renameAutosaveOnCrash(), 1);  // nothing to rename
  run("k = 9\n");
  ASSERT_EQ(writeAutosave(), 1);
  std::string autosave = AutosaveFileName;
  EXPECT_EQ(renameAutosaveOnCrash(), 1);
  EXPECT_TRUE(AutosaveFileName.empty());
  EXPECT_NE(access(autosave.c_str(), F_OK), 0);
  run("k = 0\n");
  run("read binary auto problem\n");
  EXPECT_EQ(k(), 9);
}

// Page input: no autosave written, no crash file read or deleted.
TEST_F(AutosaveTest, PageInputIsRefused) {
  saveProject(dir + "/vekcrash1", 11, 0600);
  sh->autoStartup = 1;
  EXPECT_EQ(writeAutosave(), 0);
  EXPECT_EQ(checkRestoreCrashedAutosave(), 0);
  EXPECT_EQ(restoreLastAutosave(), 0);
  sh->autoStartup = 0;
  EXPECT_TRUE(AutosaveFileName.empty());
  EXPECT_EQ(access((dir + "/vekcrash1").c_str(), F_OK), 0);
  EXPECT_EQ(k(), -1);
}

}  // namespace autosave_test
