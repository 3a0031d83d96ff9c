// Tests of make background, the job table and the alias command: the job
// names put into the outside commands (a table of names that would break
// out of double quotes), jobs run inside the test's home that echo or sort
// their files, the completion texts kept in the job's record, the refusal
// for page input, the errors; the job bookkeeping table; aliases defined,
// shown, replaced, deleted, expanded and refused.
#include "engine/objects/commands/bgjobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/cmfile.h"  // CMFI_AUTO_STARTUP
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/childproc.h"
#include "tests/engine/testscript.h"

namespace bgjobs_test {

const char kSyntax[] =
    "Syntax:\n  make background <s_external_cmds> [command= <s_vekCmdsUponCompletion] [info= <s_Message>] "
    "[name=<s_jobName>]\n";

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class BgJobsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // The job record of that name, or null.
  S_CHILDPROC* job(const std::string& name) {
    int used = 0;
    S_CHILDPROC* table = processTable(&used);
    for (int i = 0; i < used; i++)
      if (table[i].pid && name == table[i].name) return &table[i];
    return nullptr;
  }
  // Waits for the job's end (at most 20 s) and collects its output.
  std::string outputOf(S_CHILDPROC* d) {
    for (int i = 0; i < 2000 && processIsRunning(d, nullptr); i++) usleep(10000);
    EXPECT_FALSE(processIsRunning(d, nullptr)) << d->name;
    // The rest of the output is in the socket once the job has ended.
    for (int i = 0; i < 1000 && processHasData(d, 1) && readProcessOutput(d); i++) {
    }
    return d->buf_stdout ? d->buf_stdout : "";
  }
  bool waitForFile(const std::string& path) {
    for (int i = 0; i < 2000 && !exists(path); i++) usleep(10000);
    return exists(path);
  }
};

// ---- the names in the outside commands

TEST_F(BgJobsTest, JobNamesAreSingleQuoted) {
  struct Case {
    const char* name;
    const char* commands;
    const char* expected;
  } cases[] = {
      {"/tmp/j1", "sort INPUT > OUTPUT", "sort '/tmp/j1in' > '/tmp/j1'"},
      {"it's", "cat OUTPUT", "cat 'it'\\''s'"},
      {"a\"$(b)`c`", "echo OUTPUT", "echo 'a\"$(b)`c`'"},
      // One pass: a name holding the words stays whole.
      {"OUTPUT", "cp INPUT OUTPUT", "cp 'OUTPUTin' 'OUTPUT'"},
      {"/x/INPUT", "cat OUTPUTINPUT", "cat '/x/INPUT''/x/INPUTin'"},
      // Only the upper-case words, wherever they are.
      {"j", "echo input Output INPUTS", "echo input Output 'jin'S"},
      {"j", "true", "true"},
  };
  for (const Case& c : cases) {
    char* text = jobShellText(c.commands, c.name);
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_STREQ(text, c.expected) << c.name;
    std::free(text);
  }
}

// Names that break out of double quotes reach the program as they are and
// run nothing.
TEST_F(BgJobsTest, HostileNamesRunNothing) {
  const std::string names[] = {
      home + "/a\"; touch " + home + "/pwned1; \"",
      home + "/$(touch " + home + "/pwned2)",
      home + "/`touch " + home + "/pwned3`",
      home + "/it's'; touch " + home + "/pwned4; '",
  };
  variable("s_job", WD_STRING);
  for (const std::string& name : names) {
    setString("s_job", name);
    run("make background \"printf '%s|%s' INPUT OUTPUT\" name=s_job\n");
    EXPECT_EQ(reported, "") << name;
    S_CHILDPROC* d = job(name);
    ASSERT_NE(d, nullptr) << name;
    EXPECT_EQ(outputOf(d), name + "in|" + name);
  }
  for (const char* file : {"pwned1", "pwned2", "pwned3", "pwned4"}) EXPECT_FALSE(exists(home + "/" + file)) << file;
}

TEST_F(BgJobsTest, JobSortsItsInputIntoItsOutput) {
  const std::string name = home + "/j1";
  testshell::writeFile(name + "in", "pear\napple\nfig\n");
  run(("make background \"sort INPUT > OUTPUT\" name=\"" + name + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  S_CHILDPROC* d = job(name);
  ASSERT_NE(d, nullptr);
  outputOf(d);
  EXPECT_EQ(testshell::readFile(name), "apple\nfig\npear\n");
}

const char kDefaultInfo[] = "background job '%1' completed.\n Press OK to load the results";

// The completion command gets the name in the engine's double quotes; the
// message is kept as given, %1 and all.
TEST_F(BgJobsTest, CompletionTexts) {
  struct Case {
    const char* options;
    const char* onDone;
    const char* info;
  } cases[] = {
      {"", "", kDefaultInfo},
      {" command=\"read table OUTPUT\"", "read table \"NAME\"", kDefaultInfo},
      {" command=\"list\" info=\"job %1 done\"", "list", "job %1 done"},
  };
  int k = 0;
  for (const Case& c : cases) {
    std::string name = home + "/done" + std::to_string(k++);
    run(("make background \"true\" name=\"" + name + "\"" + c.options + "\n").c_str());
    EXPECT_EQ(reported, "") << c.options;
    S_CHILDPROC* d = job(name);
    ASSERT_NE(d, nullptr) << c.options;
    std::string onDone = c.onDone;
    if (size_t p = onDone.find("NAME"); p != std::string::npos) onDone.replace(p, 4, name);
    EXPECT_EQ(d->onDone ? d->onDone : "<null>", onDone) << c.options;
    EXPECT_STREQ(d->info, c.info) << c.options;
    outputOf(d);
  }
}

// Without name= a numbered name not used in the working folder.
TEST_F(BgJobsTest, DefaultJobName) {
  testshell::writeFile(home + "/vekjob000", "");
  run("make background \"true\"\n");
  EXPECT_EQ(reported, "");
  S_CHILDPROC* d = job("vekjob001");
  ASSERT_NE(d, nullptr);
  outputOf(d);
}

// A simple job runs without a record; its output goes nowhere.
TEST_F(BgJobsTest, SimpleJobKeepsNoRecord) {
  const std::string name = home + "/simple";
  run(("make background simple \"echo noise; touch '" + home + "/ran'\" name=\"" + name + "\"\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(job(name), nullptr);
  EXPECT_TRUE(waitForFile(home + "/ran"));
}

TEST_F(BgJobsTest, Errors) {
  const std::string longName(127, 'j');
  const std::string longCommand = "make background \"true\" name=\"" + longName + "\"\n";
  const std::string noArguments = std::string("[3639] wrong arguments. ") + kSyntax;
  const std::string tooLong = std::string("length of the job name is too long (max=126). ") + kSyntax;
  const testscript::Script scripts[] = {
      {"make background\n", "", noArguments.c_str()},
      {longCommand.c_str(), "", tooLong.c_str()},
      {"make background \"true\" name=\"\"\n", "", tooLong.c_str()},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(job(longName), nullptr);
}

// A full process table takes no job.
TEST_F(BgJobsTest, FullProcessTable) {
  std::vector<S_CHILDPROC*> taken;
  while (S_CHILDPROC* d = getNewProcess()) {
    d->pid = -1;  // busy, and never waited for
    taken.push_back(d);
  }
  run(("make background \"true\" name=\"" + home + "/full\"\n").c_str());
  for (S_CHILDPROC* d : taken) d->pid = 0;
  EXPECT_NE(reported.find("too many processes are running"), std::string::npos) << reported;
}

// Page input starts no job: refused before anything is put together.
TEST_F(BgJobsTest, PageInputIsRefused) {
  int before = 0;
  processTable(&before);
  run(("make background \"touch '" + home + "/X'\" name=\"" + home + "/page\"\n").c_str(), CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[3250] make background: a script from a web page cannot start a program"), std::string::npos)
      << reported;
  EXPECT_EQ(job(home + "/page"), nullptr);
  usleep(100000);
  EXPECT_FALSE(exists(home + "/X"));
}

// ---- the job table

TEST_F(BgJobsTest, JobTable) {
  S_VATB* t = makeJobTable("jobs");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "jobs");
  ASSERT_EQ(t->nCol, 4);
  EXPECT_EQ(t->nRow, 0);
  EXPECT_NE(t->ms, nullptr);
  const char* columns[] = {"jobs.id", "jobs.status", "jobs.stdout", "jobs.stderr"};
  const int types[] = {WD_IARRAY, WD_SARRAY, WD_SARRAY, WD_SARRAY};
  for (int k = 0; k < 4; k++) {
    EXPECT_STREQ(static_cast<const char*>(t->tb[k]), columns[k]);
    int type = 0;
    fnimnaValue(columns[k], &type);
    EXPECT_EQ(type, types[k]) << columns[k];
  }
  EXPECT_EQ(makeJobTable("jobs"), t);
  // A name too long for its columns, and one held by another kind.
  EXPECT_EQ(makeJobTable(std::string(121, 'j').c_str()), nullptr);
  run("i_busy = 1\n");
  testshell::errorsOf([&] { EXPECT_EQ(makeJobTable("i_busy"), nullptr); });
}

// ---- aliases

TEST_F(BgJobsTest, AliasCommand) {
  const testscript::Script scripts[] = {
      {"alias ll list\nalias ll\n", "  ll               list\n", nullptr},
      {"alias ll list\nalias ll show   all\nalias ll\n", "  ll               show   all\n", nullptr},
      {"alias\tll2\t  list  x\nalias ll2\n", "  ll2              list  x\n", nullptr},
      {"alias ll list\nalias delete ll\ndelete alias ll\n", "", "[1918] can not find alias name \"ll\""},
      {"alias abcdefghijklmnop x\n", "", "[1916] alias name is too long (>15 symbols)"},
      {"alias abcdefghijklmno x\nalias abcdefghijklmno\n", "  abcdefghijklmno  x\n", nullptr},
      {"alias list x\n", "", "[1919] use different alias name"},
      {"alias 12 x\n", "", "[1919] use different alias name"},
      {"alias\n", "", "[1917] what alias are you talking about?"},
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(vkfnty(WD_ALIAS, "abcdefghijklmnop", 16), -1);
}

TEST_F(BgJobsTest, AliasIsExpanded) {
  run("alias seven 7\ni_x = seven\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(integer("i_x"), 7);
}

// 198 aliases at most (the shell starts with two).
TEST_F(BgJobsTest, AliasLimit) {
  ASSERT_EQ(sh->nAliases, 2);
  std::string script;
  for (int i = 0; i < 196; i++) script += "alias al" + std::to_string(i) + " x\n";
  run(script.c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->nAliases, 198);
  run("alias onemore x\n");
  EXPECT_NE(reported.find("[1917a] too many aliases n=198"), std::string::npos) << reported;
  EXPECT_EQ(sh->nAliases, 198);
  EXPECT_EQ(vkfnty(WD_ALIAS, "onemore", 7), -1);
  run("alias al5 y\nalias al5\n");  // replacing still works
  EXPECT_EQ(printed, "  al5              y\n");
}

}  // namespace bgjobs_test
