// Tests of the session files: the history script of a session (the last
// executed line with its loop values, failed lines and call lines
// commented out, the start-up script skipped, the text into s_out, the
// crash exit's file readable by its owner only), the view script without
// a window, the configuration file and folders, and the start-up script
// that is never replaced.
#include "engine/projectfile/sessionfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/maps/configfolders.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"

namespace sessionfiles_test {

using testshell::readFile;
using testshell::writeFile;

int modeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

bool isDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class SessionFilesTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    setLogical("l_confirm", 0);
  }
  // The history script of the shell as written to a file, without its
  // version line.
  std::string script(int all) {
    const std::string path = home + "/session";
    EXPECT_EQ(wrSession(path.c_str(), all, 0), 1);
    std::string text = readFile(path + ".vek");
    EXPECT_EQ(text.compare(0, 13, "#VEK version "), 0) << text;
    return text.substr(text.find('\n') + 1);
  }
};

// The history of a script run through the command loop: a failed line is
// commented with its error mark, a call line is commented out, and the
// line that ran last inside an open for-loop names the loop's value.
TEST_F(SessionFilesTest, HistoryLinesAsTheScriptShowsThem) {
  run("macro m\ni_n = 0\nendmacro\ncall m\nnosuchcommand 1\n call nothing\nfor i = 1, 2\n  i_n = i_n + i\n");
  const std::string text = script(1);
  EXPECT_NE(text.find("i_n = 0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("#nosuchcommand 1\t# error\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n#call m\n"), std::string::npos) << text;
  // A failed line that begins with a blank gets no number sign.
  EXPECT_NE(text.find("\n call nothing\t# error\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  i_n = i_n + i\t# LAST EXECUTED,i=1\n"), std::string::npos) << text;
  // Without a window the script ends after the last line.
  EXPECT_EQ(text.find("set view"), std::string::npos) << text;
}

// Without all, the script starts after the start-up script's last line;
// into s_out, the same text with the version line.
TEST_F(SessionFilesTest, StartupScriptSkippedAndTextIntoOut) {
  run("i_a = 1\nprint \"...VEK startup\"\ni_b = 2\n");
  EXPECT_EQ(script(0), "i_b = 2\t# LAST EXECUTED\n");
  EXPECT_NE(script(1).find("i_a = 1\n"), std::string::npos);
  EXPECT_EQ(wrSession(nullptr, 0, 1), 1);
  const std::string out = settingText("s_out");
  EXPECT_EQ(out.compare(0, 13, "#VEK version "), 0) << out;
  EXPECT_EQ(out.substr(out.find('\n') + 1), "i_b = 2\t# LAST EXECUTED\n");
}

// The crash exit leaves the history beside its log, readable by the owner
// only: a line may hold a password.
TEST_F(SessionFilesTest, CrashExitWritesThePrivateHistory) {
  setString("s_logDir", home);
  run("s_k = \"key=secret\"\n");
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  vkCrashExit("Sorry - segmentation violation happened");
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  const std::string path = home + "/crashlog.vek";
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_NE(readFile(path).find("s_k = \"key=secret\"\t# LAST EXECUTED\n"), std::string::npos)
      << readFile(path);
  // An existing file that others could read becomes private too.
  writeFile(home + "/old.vek", "old\n");
  chmod((home + "/old.vek").c_str(), 0644);
  EXPECT_EQ(wrSession((home + "/old").c_str(), 1, 0), 1);
  EXPECT_EQ(modeOf(home + "/old.vek"), 0600);
  EXPECT_EQ(readFile(home + "/old.vek").find("old\n"), std::string::npos);
}

TEST_F(SessionFilesTest, NoViewScriptWithoutAWindow) {
  EXPECT_STREQ(restoreDisplay(), "");
}

// The folders are made where missing; a plain file in the place of one is
// left alone; without a home nothing is made.
TEST_F(SessionFilesTest, ConfigurationFolders) {
  const std::string top = home + "/.vek";
  ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((top + "/config").c_str(), 0700), 0);
  writeFile(top + "/inx", "a file\n");
  EXPECT_STREQ(mkConfigFolders(), home.c_str());
  EXPECT_TRUE(isDir(top + "/log"));
  EXPECT_TRUE(isDir(top + "/blastdb"));
  EXPECT_EQ(readFile(top + "/inx"), "a file\n");
  EXPECT_EQ(modeOf(top + "/config"), 0700);

  const std::string saved = home;
  setenv("HOME", "", 1);
  EXPECT_EQ(mkConfigFolders(), nullptr);
  int written = 1;
  const std::string said = testshell::errorsOf([&] { written = wrConfig(nullptr); }) + testshell::drain(err);
  EXPECT_EQ(written, 0);
  EXPECT_NE(said.find("[3423] can not save configuration file /.vek/config/vek.cfg"), std::string::npos) << said;
  setenv("HOME", saved.c_str(), 1);
}

TEST_F(SessionFilesTest, ConfigurationFileHoldsCapacitiesAndWindow) {
  sh->WinWidth = 800, sh->WinHeight = 600, sh->WinX = 10, sh->WinY = 20;
  ASSERT_EQ(wrConfig(nullptr), 1);
  const std::string text = readFile(home + "/.vek/config/vek.cfg");
  EXPECT_EQ(text.compare(0, 12, "BufferSpace "), 0) << text;
  EXPECT_NE(text.find("\nMnTables " + std::to_string(sh->MnTables) + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMnMacros " + std::to_string(sh->MnMacros) + "\nWinWidth 800\nWinHeight 600\nWinX 10\nWinY 20\n"),
            std::string::npos)
      << text;
}

// The start-up script is made once, in an existing folder only, and an
// existing one (or a link in its place) is never replaced.
TEST_F(SessionFilesTest, UserStartupIsNeverOverwritten) {
  const std::string top = home + "/.vek";
  const std::string file = top + "/user_startup.vek";
  EXPECT_EQ(mkUserStartup(), 0);
  EXPECT_EQ(modeOf(file), -1);
  ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
  EXPECT_EQ(mkUserStartup(), 0);
  EXPECT_EQ(readFile(file), "# user_startup.vek: place startup commands below\n\n");
  writeFile(file, "print 1\n");
  EXPECT_EQ(mkUserStartup(), 0);
  EXPECT_EQ(readFile(file), "print 1\n");
  ASSERT_EQ(unlink(file.c_str()), 0);
  ASSERT_EQ(symlink((home + "/elsewhere").c_str(), file.c_str()), 0);
  EXPECT_EQ(mkUserStartup(), 0);
  EXPECT_EQ(modeOf(home + "/elsewhere"), -1);
}

}  // namespace sessionfiles_test
