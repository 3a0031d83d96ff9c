// Tests of the gate for page content: every question asked by console input,
// by a marked source and under the host's mark, with the answers and the
// messages of marked input; the private directory's life; and the mark
// reaching everything that marked input runs (macros, functions, called
// files, pushed texts, nested blocks).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/ownallocator.h"

namespace pagegate_test {

using testshell::drain;
using testshell::errorsOf;
using testshell::writeFile;

bool gatePathExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A shell with a private directory holding own.txt, a subfolder, a link to
// the folder outside, a link to a file outside and a link into nowhere;
// outside.txt and a received file lie in the test's folder.
class PageGateTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    testshell::ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(pageMakePrivateDir(), 1) << drain(err);
    priv = pagePrivateDir();
    ASSERT_EQ(priv.back(), '/');
    writeFile(priv + "own.txt", "own\n");
    ASSERT_EQ(mkdir((priv + "sub").c_str(), 0700), 0);
    writeFile(home + "/outside.txt", "secret\n");
    writeFile(home + "/received.pdb", "ATOM\n");
    ASSERT_EQ(symlink(home.c_str(), (priv + "out").c_str()), 0);
    ASSERT_EQ(symlink((home + "/outside.txt").c_str(), (priv + "file-out").c_str()), 0);
    ASSERT_EQ(symlink((home + "/nothing").c_str(), (priv + "dangling").c_str()), 0);
    pageAddReceivedFile((home + "/received.pdb").c_str());
  }
  void TearDown() override {
    if (sh) {
      sh->autoStartup = 0;
      while (sh->inputDepth > 0) czcmfi();
      pageRemovePrivateDir();
    }
    testshell::ShellOutputTest::TearDown();
  }
  std::string priv;
};

enum class Ask { RUN, SET, READ, WRITE, FETCH, NAME };

int askGate(Ask question, int kind, const std::string& what) {
  const char* w = what.c_str();
  switch (question) {
    case Ask::RUN: return pageMayRun(kind, w);
    case Ask::SET: return pageMaySet(w);
    case Ask::READ: return pageMayRead(w);
    case Ask::WRITE: return pageMayWrite(w);
    case Ask::FETCH: return pageMayFetch(w);
    case Ask::NAME: return pageMayName(w);
  }
  return -1;
}

// Input kind x request -> answer. Console input is answered yes to all,
// silently; a marked source and the host's mark get the same answers.
TEST_F(PageGateTest, AnswersByInputKindAndRequest) {
  const std::string P = priv, H = home + "/";
  struct Case {
    Ask question;
    int kind;
    std::string what;
    int marked;           // the answer for page input
    std::string message;  // its message, after " Error> "
  } cases[] = {
      {Ask::RUN, PAGE_RUN_UNIX, "touch x", 0, "unix command is disabled in auto startup sctipts"},
      {Ask::RUN, PAGE_RUN_FILTER, "gunzip -c f.gz", 0,
       "[1831] filter \"gunzip -c f.gz\" is not run for a script from a web page"},
      {Ask::RUN, PAGE_RUN_PIPE, "ls", 0,
       "[940] cannot open pipe \"ls\": not run for a script from a web page"},
      {Ask::RUN, PAGE_RUN_PROGRAM, "vi", 0, "[3250] vi: a script from a web page cannot start a program"},
      {Ask::SET, 0, "FILTER.gz", 0, "[3256] FILTER.gz: a script from a web page cannot change this setting"},
      {Ask::SET, 0, "s_tempDir", 0, "[3256] s_tempDir: a script from a web page cannot change this setting"},
      {Ask::SET, 0, "s_editor", 0, "[3256] s_editor: a script from a web page cannot change this setting"},
      {Ask::SET, 0, "s_sysRm", 0, "[3256] s_sysRm: a script from a web page cannot change this setting"},
      {Ask::SET, 0, "s_out", 1, ""},
      {Ask::READ, 0, P + "own.txt", 1, ""},
      {Ask::READ, 0, P + "sub/../own.txt", 1, ""},
      {Ask::READ, 0, P + "missing.txt", 1, ""},  // inside: the open itself fails
      {Ask::READ, 0, H + "received.pdb", 1, ""},
      {Ask::READ, 0, P + "../received.pdb", 1, ""},  // the same received file
      {Ask::READ, 0, H + "outside.txt", 0, "[3251] " + H + "outside.txt: a script from a web page cannot read this file"},
      {Ask::READ, 0, P + "../outside.txt", 0, "[3251] " + P + "../outside.txt: a script from a web page cannot read this file"},
      {Ask::READ, 0, P + "out/outside.txt", 0, "[3251] " + P + "out/outside.txt: a script from a web page cannot read this file"},
      {Ask::READ, 0, P + "file-out", 0, "[3251] " + P + "file-out: a script from a web page cannot read this file"},
      {Ask::READ, 0, P + "dangling", 0, "[3251] " + P + "dangling: a script from a web page cannot read this file"},
      {Ask::READ, 0, "own.txt", 0, "[3251] own.txt: a script from a web page cannot read this file"},
      {Ask::READ, 0, "/etc/passwd", 0, "[3251] /etc/passwd: a script from a web page cannot read this file"},
      {Ask::READ, 0, "", 0, "[3251] : a script from a web page cannot read this file"},
      {Ask::WRITE, 0, P + "new.txt", 1, ""},
      {Ask::WRITE, 0, P + "own.txt", 1, ""},
      {Ask::WRITE, 0, P + "sub/new.txt", 1, ""},
      {Ask::WRITE, 0, P + "sub/../new.txt", 1, ""},
      {Ask::WRITE, 0, P + "../new.txt", 0, "[3252] " + P + "../new.txt: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, P + "out/new.txt", 0, "[3252] " + P + "out/new.txt: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, P + "file-out", 0, "[3252] " + P + "file-out: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, P + "dangling", 0, "[3252] " + P + "dangling: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, P + "nofolder/new.txt", 0, "[3252] " + P + "nofolder/new.txt: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, P + "sub/..", 0, "[3252] " + P + "sub/..: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, H + "received.pdb", 0, "[3252] " + H + "received.pdb: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, H + "outside.txt", 0, "[3252] " + H + "outside.txt: a script from a web page cannot write this file"},
      {Ask::WRITE, 0, "new.txt", 0, "[3252] new.txt: a script from a web page cannot write this file"},
      // The network is pageMayConnect's question, asked with the masked address.
      {Ask::FETCH, 0, "http://example.org/a.pdb", 0,
       "[1825] can not fetch http://example.org/a.pdb: not fetched for a script from a web page"},
      {Ask::FETCH, 0, "HTTPS://example.org/a.pdb", 0,
       "[1825] can not fetch HTTPS://example.org/a.pdb: not fetched for a script from a web page"},
      {Ask::FETCH, 0, "ftp://u:pw@example.org/a.pdb", 0,
       "[1825] can not fetch ftp://u:***@example.org/a.pdb: not fetched for a script from a web page"},
      {Ask::FETCH, 0, "file://" + P + "own.txt", 1, ""},
      {Ask::FETCH, 0, "file://localhost" + P + "own.txt", 1, ""},
      {Ask::FETCH, 0, "file:" + P + "own.txt", 1, ""},
      {Ask::FETCH, 0, P + "own.txt", 1, ""},
      {Ask::FETCH, 0, "file:///etc/passwd", 0, "[3253] file:///etc/passwd: a script from a web page cannot fetch this address"},
      {Ask::FETCH, 0, "file://" + P + "%2E%2E/outside.txt", 0,
       "[3253] file://" + P + "%2E%2E/outside.txt: a script from a web page cannot fetch this address"},
      {Ask::FETCH, 0, "file://otherhost/etc/passwd", 0,
       "[3253] file://otherhost/etc/passwd: a script from a web page cannot fetch this address"},
      {Ask::FETCH, 0, "javascript:alert(1)", 0, "[3253] javascript:alert(1): a script from a web page cannot fetch this address"},
      {Ask::FETCH, 0, H + "outside.txt", 0, "[3253] " + H + "outside.txt: a script from a web page cannot fetch this address"},
      {Ask::NAME, 0, "ala_1.pdb", 1, ""},
      {Ask::NAME, 0, "a-b.c", 1, ""},
      {Ask::NAME, 0, "", 0, "[3254] : a script from a web page cannot use this name for a file"},
      {Ask::NAME, 0, ".", 0, "[3254] .: a script from a web page cannot use this name for a file"},
      {Ask::NAME, 0, "..", 0, "[3254] ..: a script from a web page cannot use this name for a file"},
      {Ask::NAME, 0, "a..b", 0, "[3254] a..b: a script from a web page cannot use this name for a file"},
      {Ask::NAME, 0, "a/b", 0, "[3254] a/b: a script from a web page cannot use this name for a file"},
      {Ask::NAME, 0, "a b", 0, "[3254] a b: a script from a web page cannot use this name for a file"},
      {Ask::NAME, 0, "x;rm", 0, "[3254] x;rm: a script from a web page cannot use this name for a file"},
  };
  enum Input { CONSOLE, MARKED_SOURCE, HOST_MARK };
  ASSERT_EQ(oecmbf(msncpy("input\n", -1), 0), 1);
  for (Input input : {CONSOLE, MARKED_SOURCE, HOST_MARK}) {
    sh->inputSource.lineMode = input == MARKED_SOURCE ? CMFI_AUTO_STARTUP : 0;
    sh->autoStartup = input == HOST_MARK;
    for (const Case& c : cases) {
      bool page = input != CONSOLE;
      int answer = -1;
      std::string shown = errorsOf([&] { answer = askGate(c.question, c.kind, c.what); });
      EXPECT_EQ(answer, page ? c.marked : 1) << "input " << input << ": " << c.what;
      std::string expected = page && !c.message.empty() ? " Error> " + c.message + "\n" : "";
      EXPECT_EQ(shown + drain(err), expected) << "input " << input << ": " << c.what;
    }
  }
  EXPECT_FALSE(gatePathExists(P + "new.txt"));  // the gate only answers
}

// One table says which settings page input may not change and which it
// never reads back; of these, the directories built from the home read as
// the private directory and the user's identity as empty, for page input
// only.
TEST_F(PageGateTest, TheSettingsTableAnswersChangingAndReadingBack) {
  struct Case {
    const char* name;
    int program;      // isProgramSetting
    int hidden;       // isPrivateSetting
    const char* shown;  // pageSettingText under the mark; null: the value; "P": the private directory
  } cases[] = {
      {"FILTER.gz", 1, 1, nullptr},     {"s_editor", 1, 1, nullptr},
      {"s_vekhome", 1, 1, ""},          {"s_scriptKey", 1, 1, nullptr},
      {"s_tempDir", 1, 1, nullptr},     {"s_userDir", 1, 1, "P"},
      {"s_projectsDir", 1, 1, "P"},     {"s_logDir", 1, 1, "P"},
      {"s_inxDir", 1, 1, "P"},          {"USER.name", 0, 1, ""},
      {"USER.email", 0, 1, ""},         {"TOOLS.dravexPass", 0, 1, nullptr},
      {"TOOLS.dravexHost", 0, 1, nullptr}, {"HTTP.proxy", 0, 1, nullptr},
      {"s_currentProject", 0, 1, nullptr}, {"S_RecentFiles", 0, 1, nullptr},
      {"s_out", 0, 0, nullptr},         {"HTTP.timeout", 0, 0, nullptr},
      {"USER", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isProgramSetting(c.name), c.program) << c.name;
    EXPECT_EQ(isPrivateSetting(c.name), c.hidden) << c.name;
    int type = WD_UNKNOWN;
    const S_VAANY* record = static_cast<const S_VAANY*>(fnimnaValue(c.name, &type));
    if (!record) continue;  // USER: no such setting
    sh->autoStartup = 0;
    EXPECT_EQ(pageSettingText(record), nullptr) << c.name;
    sh->autoStartup = 1;
    const char* shown = pageSettingText(record);
    if (!c.shown) {
      EXPECT_EQ(shown, nullptr) << c.name;
    } else {
      ASSERT_NE(shown, nullptr) << c.name;
      EXPECT_EQ(std::string(shown), std::string(c.shown) == "P" ? priv : std::string(c.shown)) << c.name;
    }
  }
  sh->autoStartup = 0;
}

// The private directory holds at most its quota: an open for writing is
// refused once it is full, and a file opened before may grow only by the
// room left (sparse files stand for the bytes). The limit ends with the call.
TEST_F(PageGateTest, ThePrivateDirectoryKeepsItsQuota) {
  const long long quota = static_cast<long long>(PAGE_PRIVATE_DIR_QUOTA_MB) << 20;
  auto sized = [](const std::string& path, long long bytes) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(bytes)), 0);
    std::fclose(f);
  };
  sized(priv + "filler", quota - (1 << 20));  // a megabyte left
  sh->autoStartup = 1;
  ASSERT_EQ(pageMayWrite((priv + "more.txt").c_str()), 1) << drain(err);
  FILE* f = std::fopen((priv + "more.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::string block(1 << 19, 'x');
  size_t written = 0;
  for (int i = 0; i < 3; ++i) written += std::fwrite(block.data(), 1, block.size(), f);
  std::fflush(f);
  EXPECT_TRUE(std::ferror(f));  // beyond the room the write fails, and the process lives
  std::fclose(f);
  EXPECT_LT(written, 3 * block.size());
  struct stat st;
  ASSERT_EQ(stat((priv + "more.txt").c_str(), &st), 0);
  EXPECT_LE(static_cast<long long>(st.st_size), 1 << 20);
  pageEndWriteLimit();  // the call ends; a later one finds the folder full
  sized(priv + "filler", quota);
  int answer = -1;
  std::string shown = errorsOf([&] { answer = pageMayWrite((priv + "other.txt").c_str()); });
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(shown + drain(err), " Error> [3257] " + priv + "other.txt: a script from a web page may keep no more than " +
                            std::to_string(PAGE_PRIVATE_DIR_QUOTA_MB) + " MB in its private directory\n");
  sh->autoStartup = 0;
  pageEndWriteLimit();
  EXPECT_EQ(pageMayWrite((priv + "other.txt").c_str()), 1);  // console input has no quota
  f = std::fopen((home + "/big.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::string two(2 << 20, 'y');
  EXPECT_EQ(std::fwrite(two.data(), 1, two.size(), f), two.size());
  EXPECT_EQ(std::fclose(f), 0);  // the limit went with the call
}

TEST_F(PageGateTest, ThePrivateDirectoryIsTheShellsTemporaryDirectory) {
  struct stat st;
  ASSERT_EQ(stat(priv.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(priv.rfind(home + "/vkbpage-", 0), 0u) << priv;  // under s_tempDir as it was
  int type = WD_UNKNOWN;
  const S_VAST* temp = static_cast<const S_VAST*>(fnimnaValue("s_tempDir", &type));
  ASSERT_EQ(type, WD_STRING);
  EXPECT_EQ(std::string(temp->vu), priv);
  // Removed with its contents, not following its links.
  pageRemovePrivateDir();
  EXPECT_FALSE(gatePathExists(priv));
  EXPECT_TRUE(gatePathExists(home + "/outside.txt"));
  EXPECT_STREQ(pagePrivateDir(), "");
  // Without one, page input may read and write nowhere.
  sh->autoStartup = 1;
  errorsOf([&] {
    EXPECT_EQ(pageMayWrite((home + "/x").c_str()), 0);
    EXPECT_EQ(pageMayRead((home + "/received.pdb").c_str()), 0);
  });
  sh->autoStartup = 0;
}

// The engine's own data files below s_vekhome are read for page input only
// inside a PageOwnDataRead scope, and nothing outside the installation
// directory (nor anything at all with "/" as that directory).
TEST_F(PageGateTest, TheEnginesOwnDataIsReadInsideItsScopeOnly) {
  const std::string install = home + "/install";
  ASSERT_EQ(mkdir(install.c_str(), 0700), 0);
  writeFile(install + "/TABLE.tab", "a\tb\n");
  auto setHome = [](const std::string& dir) {
    int type = WD_UNKNOWN;
    S_VAST* var = static_cast<S_VAST*>(fnimnaValue("s_vekhome", &type));
    ASSERT_NE(var, nullptr);
    if (var->vu && var->vu != sh->emptyText) free(var->vu);
    var->vu = msncpy(dir.c_str(), -1);
  };
  setHome(install + "/");
  sh->autoStartup = 1;
  const std::string table = install + "/TABLE.tab", outside = home + "/outside.txt";
  std::string refused = errorsOf([&] { EXPECT_EQ(pageMayRead(table.c_str()), 0); });
  EXPECT_NE(refused.find("[3251]"), std::string::npos) << refused;
  {
    PageOwnDataRead own;
    EXPECT_EQ(pageMayRead(table.c_str()), 1);
    errorsOf([&] { EXPECT_EQ(pageMayRead(outside.c_str()), 0); });
    errorsOf([&] { EXPECT_EQ(pageMayRead((install + "/../outside.txt").c_str()), 0); });
    setHome("/");
    errorsOf([&] { EXPECT_EQ(pageMayRead(outside.c_str()), 0); });
    setHome(install + "/");
  }
  errorsOf([&] { EXPECT_EQ(pageMayRead(table.c_str()), 0); });
  sh->autoStartup = 0;
}

TEST_F(PageGateTest, AShellWhoseTemporaryDirectoryMovedHasNoPrivateDirectory) {
  // What the gate knew of a shell holds only while s_tempDir still names
  // the private directory: a later shell at the same address starts anew.
  int type = WD_UNKNOWN;
  S_VAST* temp = static_cast<S_VAST*>(fnimnaValue("s_tempDir", &type));
  ASSERT_EQ(type, WD_STRING);
  char* own = temp->vu;
  temp->vu = msncpy((home + "/").c_str(), -1);
  EXPECT_STREQ(pagePrivateDir(), "");
  sh->autoStartup = 1;
  errorsOf([&] { EXPECT_EQ(pageMayWrite((priv + "new.txt").c_str()), 0); });
  sh->autoStartup = 0;
  free(temp->vu);
  temp->vu = own;
  EXPECT_EQ(std::string(pagePrivateDir()), priv);
}

// Each way of running commands, started by page input and by the console:
// marked input starts no process, however deep the command sits.
class PageMarkTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(pageMakePrivateDir(), 1);
    priv = pagePrivateDir();
  }
  void TearDown() override {
    if (sh) pageRemovePrivateDir();
    testscript::ScriptTest::TearDown();
  }
  // Calls a function as an expression does, from an input of the mode
  // given: scripts cannot call functions until the evaluator is built.
  void callFunction(const char* line, int mode) {
    ASSERT_EQ(oecmbf(msncpy("\n", -1), 0), 1);
    sh->inputSource.lineMode |= mode;
    std::vector<S_CMWD> pool(VK_WORD_POOL, S_CMWD{});
    S_CMWD* shellPool = sh->wordPool;
    sh->wordPool = pool.data();
    free(sh->rawLine);  // the command-line reader owns the raw line
    sh->rawLine = msncpy(line, -1);
    sh->historyCurrent = nullptr;
    sh->evaluating = 1;
    reported = errorsOf([&] {
      testing::internal::CaptureStdout();
      if (azcmll()) execMacro(sh->wordPool, 1ULL << 45);
      testing::internal::GetCapturedStdout();
    }) + drain(err);
    sh->wordPool = shellPool;
    sh->command = nullptr;
  }
  std::string priv;
};

TEST_F(PageMarkTest, MarkedInputMarksEverythingItRuns) {
  const std::string ran = home + "/ran.txt";
  const std::string touch = "unix touch " + ran + "\n";
  writeFile(priv + "called.vek", touch);
  run(("macro mconsole\n" + touch + "endmacro\n"
       "function ftouch\n" + touch + "return 1\nendfunction\n").c_str());
  ASSERT_EQ(reported, "");
  struct Case {
    const char* what;
    std::string script;
    bool function;  // script is the function call
  } cases[] = {
      {"a line", touch, false},
      {"a macro", "macro mtouch\n" + touch + "endmacro\nmtouch\n", false},
      {"a macro the console defined", "mconsole\n", false},
      {"a function", "ftouch ( )", true},
      {"a called file", "call \"" + priv + "called.vek\"\n", false},
      {"a pushed text", "call string \"" + touch.substr(0, touch.size() - 1) + "\"\n", false},
      {"a text pushed by a pushed text",
       "call string \"call string '" + touch.substr(0, touch.size() - 1) + "'\"\n", false},
      {"a nested if block", "if 1 then\nif 1 then\n" + touch + "endif\nendif\n", false},
  };
  for (const Case& c : cases) {
    for (int mode : {static_cast<int>(CMFI_AUTO_STARTUP), 0}) {
      if (c.function)
        callFunction(c.script.c_str(), mode);
      else
        run(c.script.c_str(), mode);
      while (sh->inputDepth > 0) czcmfi();
      const char* input = mode ? "page: " : "console: ";
      EXPECT_EQ(gatePathExists(ran), mode == 0) << input << c.what << ": " << reported;
      EXPECT_EQ(reported.find(" Error> unix command is disabled in auto startup sctipts\n") !=
                    std::string::npos,
                mode != 0)
          << input << c.what << ": " << reported;
      unlink(ran.c_str());
    }
  }
}

#ifdef VKB_CONSOLE
// The console run on a page script (vkb --page) in the test's folder,
// which holds a PDB file, its gzip copy, a text file, a CSV table and a
// command file: the page's output, its errors in errors.
class PageProbeTest : public testshell::ShellTest {
protected:
  void SetUp() override {
    testshell::ShellTest::SetUp();
    if (HasFatalFailure()) return;
    writeFile(home + "/outside.pdb",
              "ATOM      1  N   GLY A   1       1.000   2.000   3.000  1.00  0.00           N\nEND\n");
    ASSERT_EQ(std::system(("gzip -k '" + home + "/outside.pdb'").c_str()), 0);
    writeFile(home + "/notes.txt", "secret\n");
    writeFile(home + "/data.csv", "name,v\na,1\n");
    writeFile(home + "/inc.vek", "print \"included\"\n");
  }
  std::string run(const std::string& script, bool page) {
    writeFile(home + "/probe.vek", script);
    return testshell::runIn(home, "('" + std::string(VKB_CONSOLE) + "' " + (page ? "--page " : "") +
                                      "probe.vek; echo \"status $?\")",
                            &errors);
  }
  std::string errors;
};

// Each probe names a file outside the page's reach (existing or not, plain
// or compressed, PDB or not) or a setting that names a data file. As a page
// it gives only the gate's message and nothing of the file, and the script
// goes on; run plainly the same line reaches the reader.
TEST_F(PageProbeTest, EveryNamedFileAndDataFileSettingIsRefusedToAPage) {
  const std::string H = home + "/";
  auto read = [&](const std::string& name) {
    return "[3251] " + H + name + ": a script from a web page cannot read this file";
  };
  auto set = [](const char* name) {
    return std::string("[3256] ") + name + ": a script from a web page cannot change this setting";
  };
  struct Probe {
    std::string line;
    std::string refusal;  // the page's one message, after " Error> "
    std::string plain;    // what the plain run prints (output or errors)
  } probes[] = {
      {"read pdb \"" + H + "outside.pdb\"", read("outside.pdb"), "a_outside"},
      {"read pdb \"" + H + "outside.pdb.gz\"", read("outside.pdb.gz"), "a_outside"},
      {"read pdb \"" + H + "outside.pdb\" all stack", read("outside.pdb"), "a_outside"},
      {"read pdb \"" + H + "notes.txt\"", read("notes.txt"), "[3452] no ATOM/HETATM records found"},
      {"read pdb \"" + H + "missing.pdb\"", read("missing.pdb"), "[3102] pdb-file"},
      {"read pdb \"" + H + "sub/../outside.pdb\"", read("sub/../outside.pdb"), "[3102] pdb-file"},
      {"read pdb sequence \"" + H + "outside.pdb\"", read("outside.pdb"), "[3118] no SEQRES records"},
      {"read pdb sequence \"" + H + "missing.pdb\"", read("missing.pdb"), "[3117] pdb-file"},
      {"read pdb \"x\" unix \"\"",
       "[940] cannot open pipe \"\"\"\": not run for a script from a web page", "PIPE"},
      {"read table \"" + H + "data.csv\" new", read("data.csv"), "table 'data' ([2] columns)"},
      {"list binary comment \"" + H + "notes.txt\"", read("notes.txt"), "Error in show binary comment"},
      {"#include \"" + H + "inc.vek\"", read("inc.vek"), "included"},
      {"#include \"" + H + "missing.vek\"", read("missing.vek"), "cannot open"},
      {"s_prositeDat = \"" + H + "notes.txt\"", set("s_prositeDat"), ""},
      {"s_swissprotDat = \"" + H + "notes.txt\"", set("s_swissprotDat"), ""},
      {"GUI.splashScreenImage = \"" + H + "notes.txt\"", set("GUI.splashScreenImage"), ""},
  };
  for (const Probe& p : probes) {
    std::string output = run(p.line + "\nprint \"next\"\n", true);
    EXPECT_EQ(errors, " Error> " + p.refusal + "\n") << p.line;
    EXPECT_EQ(output, "next \nstatus 0\n") << p.line;  // nothing read, the script went on
    // The refused line is the last one: the run fails with it.
    output = run(p.line + "\n", true);
    EXPECT_EQ(output, "status 1\n") << p.line;
    output = run(p.line + "\nprint \"next\"\n", false);
    EXPECT_EQ(errors.find("web page"), std::string::npos) << p.line << ": " << errors;
    EXPECT_NE((output + errors).find(p.plain), std::string::npos) << p.line << ": " << output << errors;
  }
}

// The entries of a folder (name, kind, size, change time), but for the
// runner's own script and error file: what a run left changed there.
std::string folderState(const std::string& dir) {
  std::string state;
  std::string listing = testshell::runIn(dir, "ls -A", &state);
  state.clear();
  size_t at = 0;
  for (size_t nl; (nl = listing.find('\n', at)) != std::string::npos; at = nl + 1) {
    std::string name = listing.substr(at, nl - at);
    if (name == "probe.vek" || name == "err.txt") continue;
    struct stat st;
    if (lstat((dir + "/" + name).c_str(), &st) != 0) continue;
    state += name + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
             std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "\n";
  }
  return state;
}

// Each reader's road from a page, for files outside its reach: a map with
// the CCP4 signature, a KMZ archive and a graphics object (whose kinds are
// sniffed), a project opened for modification, two named pipes without a
// writer, and a missing file beside them; then the wait, the paths the
// page reads back and addresses with a password. The page hears the gate's
// answer alone (the same for a missing file), never blocks, takes no lock
// and leaves the folder as it was; the plain run reaches the reader.
TEST_F(PageProbeTest, EveryReaderAsksTheGateBeforeItTouchesAFile) {
  const std::string H = home + "/";
  std::string map(1100, '\0');
  map.replace(208, 4, "MAP ");
  writeFile(H + "outside.map", map);
  writeFile(H + "outside.kmz", "PK\x03\x04" + std::string(100, 'x'));
  writeFile(H + "outside.gro", "grob text\n");
  writeFile(H + "proj.vkb", std::string(64, '\0'));
  writeFile(H + "outside.dxvt", std::string("SQLite format 3") + std::string(100, '\0'));
  ASSERT_EQ(mkfifo((H + "pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((H + "pipe.map").c_str(), 0600), 0);
  auto read = [&](const std::string& name) {
    return " Error> [3251] " + H + name + ": a script from a web page cannot read this file\n";
  };
  auto fetch = [](const std::string& name) {
    return " Error> [1825] can not fetch ftp://u:***@127.0.0.1:1/" + name +
           ": not fetched for a script from a web page\n";
  };
  const std::string next = "next \n";
  struct Probe {
    std::string line;
    std::string errors;  // all the page prints to its errors
    std::string output;  // and to its output
    std::string plain;   // in a plain run's output or errors; "": not run plainly
  } probes[] = {
      {"read map \"" + H + "outside.map\"", read("outside.map"), next, "[3797] map file truncated"},
      {"read map \"" + H + "missing.map\"", read("missing.map"), next, "[1823] couldn't open file " + H + "missing.map"},
      {"read map \"" + H + "pipe.map\"", read("pipe.map"), next, ""},
      {"read map xplor \"" + H + "outside.map\"", read("outside.map"), next, ""},
      {"read map xplor \"" + H + "missing.map\"", read("missing.map"), next, ""},
      {"read grob \"" + H + "outside.kmz\"", read("outside.kmz"), next, "unable to find doc.kml in archive"},
      {"read grob \"" + H + "missing.kmz\"", read("missing.kmz"), next, ""},
      {"read grob \"" + H + "outside.gro\"", read("outside.gro"), next, "does not look like a grob"},
      {"read pdb \"" + H + "pipe\"", read("pipe"), next, ""},
      {"read string \"" + H + "pipe\"", read("pipe.txt") + " Error> [3987] unable to open file \"" + H + "pipe\".\n\n", next, ""},
      {"read binary \"" + H + "proj.vkb\" modify", read("proj.vkb"), next, ""},
      {"read binary \"" + H + "proj\" modify", read("proj"), next, ""},
      {"pause 60", " Error> [3266] a script from a web page ran for more than 10 s and was stopped\n", "", ""},
      {"print s_blastdbDir + \"|\" + s_xpdbDir + \"|\" + s_prositeDat + \"|\" + s_vekhome", "",
       "|data/xpdb/|prosite.dat| \n" + next, H + "blast/|"},
      {"read map \"ftp://u:secret@127.0.0.1:1/x.map\"",
       fetch("x.map"), next,
       "[1823] couldn't open file ftp://u:***@127.0.0.1:1/x.map"},
      {"read string \"ftp://u:secret@127.0.0.1:1/x.txt\"",
       fetch("x.txt") + fetch("x.txt.txt") + fetch("x.txt") +
           " Error> [2781] string \"ftp://u:***@127.0.0.1:1/x.txt\" not found\n"
           " Error> [3987] unable to open file \"ftp://u:***@127.0.0.1:1/x.txt\".\n\n",
       next,
       "[3987] unable to open file \"ftp://u:***@127.0.0.1:1/x.txt\"."},
      {"read binary \"ftp://u:secret@127.0.0.1:1/x.vkb\"", fetch("x.vkb"),
       "can not open 'ftp://u:***@127.0.0.1:1/x.vkb' for reading\n" + next,
       "can not open 'ftp://u:***@127.0.0.1:1/x.vkb' for reading"},
      {"read index \"ftp://u:secret@127.0.0.1:1/x.inx\"",
       " Error> [3251] ftp://u:***@127.0.0.1:1/x.inx: a script from a web page cannot read this file\n", next,
       "[2494] while reading index from file \"ftp://u:***@127.0.0.1:1/x.inx\""},
      {"read pdb sequence \"http://u:secret@127.0.0.1:1/x.pdb\"",
       " Error> [3251] http://u:***@127.0.0.1:1/x.pdb: a script from a web page cannot read this file\n", next,
       "[3117] pdb-file http://u:***@127.0.0.1:1/x.pdb"},
      {"connect dravex filename=\"ftp://u:secret@127.0.0.1:1/x.db\"",
       " Error> [3251] ftp://u:***@127.0.0.1:1/x.db: a script from a web page cannot read this file\n", next,
       "[sqlite] cannot open database " + H + "ftp:/u:***@127.0.0.1:1/x.db"},
      // A relative name is refused as written: where the viewer runs is the user's.
      {"connect dravex filename=\"nope.db\"\nprint Error(string)",
       " Error> [3251] nope.db: a script from a web page cannot read this file\n",
       " Error> [3251] nope.db: a script from a web page cannot read this file\n \n" + next, ""},
      // A database outside gets the gate's refusal, not "does not exist".
      {"find dravex \"t\" sstructure \"c1ccccc1\" filename=\"" + H + "outside.dxvt\"", read("outside.dxvt"), next,
       ""},
      {"load dravex \"t\" filename=\"" + H + "outside.dxvt\"", read("outside.dxvt"), next, ""},
      // The installation folder reads as "" to a page, in messages too.
      {"print Predict(Chemical(\"CCO\") \"MolLogP\")",
       " Error>  no models found in ''\n\n Error> cannot find 'MolLogP' model\n\n", next, ""},
      // Passwords of addresses never appear, in a page's messages or the console's.
      {"S = Namex(\"ftp://u:secret@127.0.0.1:1/x.ob\")",
       " Error> [1535] cannot find/open file ftp://u:***@127.0.0.1:1/x.ob\n", next,
       "[1535] cannot find/open file ftp://u:***@127.0.0.1:1/x.ob"},
      {"print Nof(\"ftp://u:secret@127.0.0.1:1/x.ob\")",
       " Error> [1535] Nof(\"ftp://u:***@127.0.0.1:1/x.ob\") cannot find/open file\n", next,
       "[1535] Nof(\"ftp://u:***@127.0.0.1:1/x.ob\") cannot find/open file"},
      {"compress binary \"ftp://u:secret@127.0.0.1:1/x.vkb\"",
       " Error> [3252] ftp://u:***@127.0.0.1:1/x.vkb: a script from a web page cannot write this file\n", next,
       "cannot open file ftp://u:***@127.0.0.1:1/x.vkb for reading."},
      {"info \"ftp://u:secret@127.0.0.1:1/x\"", " Error>  cannot open file ftp://u:***@127.0.0.1:1/x.\n", next,
       " cannot open file ftp://u:***@127.0.0.1:1/x."},
      {"read material \"ftp://u:secret@127.0.0.1:1/x.mtl\"",
       fetch("x.mtl") + fetch("x.mtl.mtl") +
           " Error> [2779] Wavefront material library file \"ftp://u:***@127.0.0.1:1/x.mtl\" not found\n"
           " Error>  error reading materials from 'ftp://u:***@127.0.0.1:1/x.mtl'\n",
       next,
       " error reading materials from 'ftp://u:***@127.0.0.1:1/x.mtl'"},
  };
  auto runProbe = [&](const std::string& line, bool page, int* seconds) {
    writeFile(home + "/probe.vek", line + "\nprint \"next\"\n");
    time_t start = time(nullptr);
    std::string output = testshell::runIn(home, "(BLASTDB='" + H + "blast/' timeout 60 '" + std::string(VKB_CONSOLE) +
                                                    "' " + (page ? "--page " : "") + "probe.vek; echo \"status $?\")",
                                          &errors);
    *seconds = static_cast<int>(time(nullptr) - start);
    return output;
  };
  for (const Probe& p : probes) {
    const std::string before = folderState(home);
    int seconds = 0;
    std::string output = runProbe(p.line, true, &seconds);
    EXPECT_EQ(errors, p.errors) << p.line;
    const bool stopped = p.line == "pause 60";
    EXPECT_EQ(output, p.output + (stopped ? "status 1\n" : "status 0\n")) << p.line;
    if (stopped) {
      EXPECT_LT(seconds, 20) << p.line;  // the budget's 10 s, not the 60 asked for
    }
    EXPECT_EQ(folderState(home), before) << p.line;  // no lock, no file, no private directory left
    EXPECT_EQ((output + errors).find("secret"), std::string::npos) << p.line;
    if (p.plain.empty()) continue;
    output = runProbe(p.line, false, &seconds);
    EXPECT_NE((output + errors).find(p.plain), std::string::npos) << p.line << ": " << output << errors;
    EXPECT_EQ((output + errors).find("secret"), std::string::npos) << p.line;
    EXPECT_EQ(errors.find("web page"), std::string::npos) << p.line;
  }
}

// Lines of a page's script that write text into its private directory as
// file `name` (kept in f): fprintf lines of at most about 120 characters,
// cut after a ">" or a line end.
std::string pageWrites(const std::string& name, const std::string& text) {
  std::string script = "f = s_tempDir + \"" + name + "\"\n", chunk;
  auto flush = [&]() {
    if (chunk.empty()) return;
    script += "fprintf f \"" + chunk + "\" append\n";
    chunk.clear();
  };
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find_first_of(">\n", at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string piece;
    for (size_t k = at; k < end; k++) piece += text[k] == '\n' ? std::string("\\n") : text[k] == '%' ? "%%" : std::string(1, text[k]);
    if (chunk.size() + piece.size() > 120) flush();
    chunk += piece;
    at = end;
  }
  flush();
  return script;
}

// A COLLADA document (attributes in single quotes, as a page's fprintf
// writes them) of one triangle geometry, the nodes given and a visual
// scene whose root nodes are sceneNodes.
std::string colladaText(const std::string& libraryNodes, const std::string& sceneNodes) {
  return "<?xml version='1.0'?>\n<COLLADA version='1.4.1'>\n<library_geometries><geometry id='g'><mesh>"
         "<source id='p'><float_array id='pa' count='9'>0 0 0 1 0 0 0 1 0</float_array></source>"
         "<vertices id='v'><input semantic='POSITION' source='#p' /></vertices><triangles count='1'>"
         "<input semantic='VERTEX' source='#v' offset='0' /><p>0 1 2</p></triangles></mesh></geometry>"
         "</library_geometries>\n<library_nodes>" + libraryNodes + "</library_nodes>\n"
         "<library_visual_scenes><visual_scene id='s'>\n" + sceneNodes +
         "</visual_scene></library_visual_scenes><scene><instance_visual_scene url='#s' /></scene></COLLADA>\n";
}

// A table of n rows of four inputs and y, as CSV: y a sum of two inputs,
// or noise.
std::string csvRows(int n, bool noise) {
  std::string text = "a,b,c,d,y\n";
  unsigned seed = 4711;
  auto next = [&seed]() { return static_cast<double>((seed = seed * 1103515245u + 12345u) >> 16 & 0x7fff) / 32768.0; };
  char line[100];
  for (int i = 0; i < n; i++) {
    double x[4] = {next(), next(), next(), next()};
    std::snprintf(line, sizeof line, "%.3f,%.3f,%.3f,%.3f,%.3f\n", x[0], x[1], x[2], x[3], noise ? 10 * next() : x[0] + 2 * x[1]);
    text += line;
  }
  return text;
}

// Pages that once outgrew their budgets in the readers and learners that
// run long: each is run as a console page and ends within the memory
// budget (the peak size of the whole process, read by wait4, at most the
// budget and a margin) and within the time budget and a second, with the
// budget's refusal where it asks for more, and the script's end as given.
TEST_F(PageProbeTest, TheLongRunnersKeepThePagesBudgets) {
#ifdef VKB_OWN_ALLOCATOR
  // The peaks and times are the product's: under the sanitizer its shadow
  // memory and quarantine lie outside the heap the budget counts, and the
  // readers run several times slower than the time budget assumes.
  GTEST_SKIP() << "peak sizes and times are measured on the build without the sanitizer";
#endif
  const std::string memory = " Error> [3265] a script from a web page may take no more than 256 MB for its values\n";
  const std::string time = " Error> [3266] a script from a web page ran for more than 10 s and was stopped\n";
  std::string flat, fan;
  for (int i = 0; i < 80000; i++)
    flat += "<node id='n" + std::to_string(i) + "' name='n" + std::to_string(i) + "'><translate>" + std::to_string(i) +
            " 0 0</translate><instance_geometry url='#g' /></node>\n";
  // Thirty levels of ten instances each of the level below: 10^29 paths.
  fan = "<node id='L0'><instance_geometry url='#g' /></node>\n";
  for (int level = 1; level < 30; level++) {
    fan += "<node id='L" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; k++)
      fan += "<node><translate>" + std::to_string(k) + " 0 0</translate><instance_node url='#L" +
             std::to_string(level - 1) + "' /></node>";
    fan += "</node>\n";
  }
  const std::string learnTable = "read table f header mute\n";
  struct Probe {
    const char* what;
    std::string script;
    std::string refusal;  // in the errors; "" for none at all
    std::string printed;  // in the output
    int status;
  } probes[] = {
      {"learn, memory= beyond the budget",
       pageWrites("t.csv", csvRows(20000, false)) + learnTable +
           "learn t.y type=\"kernelr\" select={1.0,0.1} memory=2000 name=\"svr\"\nprint \"next\"\n",
       "", "kernelRegression model for property 'y' built for 20000 records", 0},
      {"learn, a solver that does not converge",
       pageWrites("t.csv", csvRows(20000, true)) + learnTable +
           "learn t.y type=\"kernelr\" kernel=\"radial\" select={1000.0,0.001} memory=2000 name=\"svr\"\n"
           "print \"next\"\n",
       time, "", 1},
      // Folds beyond memory= go to a file: the page's own, in its directory.
      {"learn, cross-validation folds beyond memory=",
       pageWrites("t.csv", csvRows(20000, false)) + learnTable +
           "learn t.y type=\"pls\" test=5 memory=1 name=\"pm\"\nprint \"next\"\n",
       "", "switching to the file-dump mode using '" + home + "/vkbpage-", 0},
      {"COLLADA, 80,000 nodes in one visual scene",
       pageWrites("flat.dae", colladaText("", flat)) + "read grob f name=\"g\"\nlist grob \"g\"\n", "",
       "240000 points, 0 lines, 80000 triangles", 0},
      {"COLLADA, ten instances on each of thirty levels",
       pageWrites("fan.dae", colladaText(fan, "<node id='top'><instance_node url='#L29' /></node>\n")) +
           "read grob f name=\"g\"\nprint \"next\"\n",
       memory, "next", 0},
  };
  const long marginKb = 64L * 1024;
  for (const Probe& p : probes) {
    writeFile(home + "/probe.vek", p.script);
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(home.c_str()) != 0) _exit(127);
      const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
      execl(VKB_CONSOLE, VKB_CONSOLE, "--page", "probe.vek", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    struct rusage use {};
    ASSERT_EQ(wait4(pid, &status, 0, &use), pid);
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
    const std::string output = testshell::readFile(home + "/out.txt"), errors = testshell::readFile(home + "/err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << p.what;
    EXPECT_EQ(WEXITSTATUS(status), p.status) << p.what << ": " << errors;
    if (p.refusal.empty()) {
      EXPECT_EQ(errors.find("web page"), std::string::npos) << p.what << ": " << errors;
    } else {
      EXPECT_NE(errors.find(p.refusal), std::string::npos) << p.what << ": " << errors;
    }
    EXPECT_NE(output.find(p.printed), std::string::npos) << p.what << ": " << output.substr(0, 2000);
    EXPECT_LT(use.ru_maxrss, 256L * 1024 + marginKb) << p.what << ": KB at the peak";
    EXPECT_LT(seconds, 11.0) << p.what;
  }
}

// What lies in the page's private directory is read as any file is.
TEST_F(PageProbeTest, APageReadsAPdbFileInItsPrivateDirectory) {
  std::string output = run(
      "f = s_tempDir + \"in.pdb\"\n"
      "fprintf f \"ATOM      1  N   GLY A   1       1.000   2.000   3.000  1.00  0.00           N\\n\"\n"
      "read pdb f\nread pdb sequence f\n",
      true);
  EXPECT_NE(output.find("read from '" + home + "/vkbpage-"), std::string::npos) << output << errors;
  EXPECT_NE(output.find("a_in"), std::string::npos) << output;
  EXPECT_EQ(errors.find("web page"), std::string::npos) << errors;
  EXPECT_NE(errors.find("no SEQRES records in file  " + home + "/vkbpage-"), std::string::npos) << errors;
  EXPECT_NE(output.find("status 0\n"), std::string::npos) << output;
}
#endif

}  // namespace pagegate_test
