// Tests of fork and wait through the console program: plain, output and
// pipe children, table rows piped by children, fork add keeping at most n
// children, the limit of 99, a child that tries to fork, a busy output
// name, binary output of a child, and the refusal for page input.
#include "engine/shell/interp/forkwait.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/vektable.h"
#include "tests/engine/testshell.h"

namespace forkwait_test {

#ifdef VKB_CONSOLE

struct Outcome {
  std::string out, err;
};

class ForkTest : public testshell::ShellTest {
protected:
  // Runs script with the console in the test's folder.
  Outcome run(const std::string& script) {
    std::ofstream(home + "/s.vek") << script;
    std::string command = "cd '" + home + "' && '" + VKB_CONSOLE + "' s.vek 2>err.txt";
    Outcome r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    pclose(p);
    std::ifstream in(home + "/err.txt");
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
  }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  }
  // Files of the test's folder whose name starts with vektmp.
  int leftovers() {
    std::string command = "ls '" + home + "' | grep -c '^vektmp'";
    FILE* p = popen(command.c_str(), "r");
    int n = -1;
    if (p && fscanf(p, "%d", &n) != 1) n = -1;
    if (p) pclose(p);
    return n;
  }
};

TEST_F(ForkTest, OutputFilesArePrintedAndRemoved) {
  Outcome r = run(
      "l_info = no\n"
      "fork 3 output\n"
      "if (Iproc > 0) then\n"
      "  print \"child\", Iproc\n"
      "  quit\n"
      "endif\n"
      "wait output\n"
      "print \"parent\", Iproc, Nof(I_out)\n");
  for (const char* line : {"child 1 \n", "child 2 \n", "child 3 \n"}) EXPECT_EQ(count(r.out, line), 1) << r.out;
  EXPECT_EQ(count(r.out, "parent 0 3 \n"), 1) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(leftovers(), 0);
}

// A child ends at quit, at wait and at the end of its input: the parent's
// lines after the fork run once.
TEST_F(ForkTest, ChildrenEndAndDoNotRunTheParentsScript) {
  Outcome r = run(
      "l_info = no\n"
      "fork 2\n"
      "if (Iproc == 1) quit\n"
      "if (Iproc == 2) wait\n"
      "wait\n"
      "print \"after\", Iproc\n");
  EXPECT_EQ(r.out, "after 0 \n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ForkTest, PipedTextGoesIntoAString) {
  Outcome r = run(
      "l_info = no\n"
      "fork 2 pipe\n"
      "if (Iproc > 0) then\n"
      "  unix echo hello\n"
      "  quit\n"
      "endif\n"
      "wait pipe output=s\n"
      "print Length(s)\n"
      "fork 1 pipe\n"
      "if (Iproc > 0) then\n"
      "  unix printf 'a\\0b'\n"
      "  quit\n"
      "endif\n"
      "wait pipe\n");
  EXPECT_EQ(r.out, "12 \nbinary output 3 bytes\n") << r.err;
}

// The rows 4, x and 5, y of the columns a and b as a row pipe file.
void writeRowPipe(const std::string& path) {
  VekTable source;
  source.makeInShell(KivString("source"), 2, false);
  ASSERT_FALSE(source.isNull());
  S_VAIIAY* a = source.addIarrayColumn(KivString("a"), -1);
  S_VASTAY* b = source.addSarrayColumn(KivString("b"), -1);
  ASSERT_TRUE(a && b);
  a->pt[0] = 4;
  a->pt[1] = 5;
  VekTable::setVariantElement(WD_SARRAYCONST, b, 0, KivVariant(KivString("x")), false);
  VekTable::setVariantElement(WD_SARRAYCONST, b, 1, KivVariant(KivString("y")), false);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  EXPECT_TRUE(source.writeBinaryPipe(f, 0));
  std::fclose(f);
}

// Children that cat a row pipe file: with output= their rows are appended
// to that table, without it the bytes pass through unchanged.
TEST_F(ForkTest, PipedTableRowsGoIntoATable) {
  writeRowPipe(home + "/rows.bin");
  if (HasFatalFailure()) return;
  Outcome r = run(
      "l_info = no\n"
      "fork 2 pipe\n"
      "if (Iproc > 0) then\n"
      "  unix cat rows.bin\n"
      "  quit\n"
      "endif\n"
      "l_info = yes\n"
      "wait pipe output=T\n"
      "l_info = no\n"
      "print T.a\n"
      "print T.b\n"
      "fork 1 pipe\n"
      "if (Iproc > 0) then\n"
      "  unix cat rows.bin\n"
      "  quit\n"
      "endif\n"
      "wait pipe\n");
  EXPECT_EQ(count(r.out, " Info> 2 (2) rows appended to the table 'T' from process "), 1) << r.out << r.err;
  EXPECT_EQ(count(r.out, " Info> 2 (4) rows appended to the table 'T' from process "), 1) << r.out;
  EXPECT_NE(r.out.find("4 5 4 5 \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("x y x y \n"), std::string::npos) << r.out;
  std::string bytes = testshell::readFile(home + "/rows.bin");
  EXPECT_EQ(count(r.out, bytes), 1) << "the bytes without a table";
  EXPECT_EQ(r.err, "");
}

// Without output= a terminal gets the rows' summary, never their bytes.
TEST_F(ForkTest, PipedTableRowsAreNoBytesForATerminal) {
  writeRowPipe(home + "/rows.bin");
  if (HasFatalFailure()) return;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal for the console's output";
  std::ofstream(home + "/s.vek") << "l_info = no\n"
                                    "fork 1 pipe\n"
                                    "if (Iproc > 0) then\n"
                                    "  unix cat rows.bin\n"
                                    "  quit\n"
                                    "endif\n"
                                    "wait pipe\n"
                                    "print \"done\"\n";
  std::string command = "cd '" + home + "' && '" + VKB_CONSOLE + "' s.vek < /dev/null > " + ptsname(master) +
                        " 2>err.txt";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string out;
  char buffer[4096];
  struct pollfd p = {master, POLLIN, 0};
  while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(master);
  EXPECT_EQ(out.find("\xEA\x48\xF2\x04"), std::string::npos) << "row pipe bytes on the terminal";
  EXPECT_NE(out.find(" 2 rows of itb-stream: a,b"), std::string::npos) << out;
  EXPECT_NE(out.find("done"), std::string::npos) << out;
  EXPECT_EQ(testshell::readFile(home + "/err.txt"), "");
}

TEST_F(ForkTest, BusyOutputName) {
  Outcome r = run(
      "l_info = no\n"
      "s_taken = \"x\"\n"
      "fork 1 pipe\n"
      "if (Iproc > 0) quit\n"
      "wait pipe output=\"s_taken\"\n");
  EXPECT_NE(r.err.find("name s_taken is busy. choose another name"), std::string::npos) << r.err;
}

TEST_F(ForkTest, AddKeepsAtMostNChildren) {
  std::ofstream(home + "/count.sh") << "touch run$1; ls run* | wc -l; sleep 0.3; rm run$1\n";
  Outcome r = run(
      "l_info = no\n"
      "for i = 1, 8\n"
      "  fork add 3 output\n"
      "  if (Iproc > 0) then\n"
      "    unix sh count.sh $i\n"
      "    quit\n"
      "  endif\n"
      "endfor\n"
      "wait output\n"
      "print \"done\"\n");
  // Every job ran; none saw more than three running.
  int lines = 0, most = 0;
  for (size_t at = 0; at < r.out.size();) {
    size_t end = r.out.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = r.out.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    lines++;
    most = std::max(most, std::stoi(line));
  }
  EXPECT_EQ(lines, 8) << r.out;
  EXPECT_LE(most, 3) << r.out;
  EXPECT_EQ(count(r.out, "done \n"), 1);
}

TEST_F(ForkTest, LimitsAndWarnings) {
  Outcome r = run(
      "l_info = yes\n"
      "l_warn = yes\n"
      "fork 100\n"
      "fork 99\n"
      "if (Iproc > 0) then\n"
      "  if (Iproc == 7) fork 2\n"
      "  quit\n"
      "endif\n"
      "wait\n"
      "print \"started\", i_out\n");
  EXPECT_NE(r.err.find("[1075] I'm afraid 100 is too much .."), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(" Info> Spawned 99 extra processes. Parent Iproc=0, children Iproc=1:99\n"),
            std::string::npos);
  EXPECT_EQ(count(r.out, " Info> child "), 99);
  EXPECT_NE(r.err.find(" Warning> [99] child processes are not allowed to fork (this Iproc=7)"),
            std::string::npos) << r.err;
  EXPECT_NE(r.out.find("started 99 \n"), std::string::npos);
}

// An output file planted under a child's name is not written through. The
// child's pid is guessed from the last pid the system handed out; other
// processes may take it, so the run is repeated a few times.
TEST_F(ForkTest, OutputFileIsCreatedExclusively) {
  bool refused = false;
  for (int attempt = 0; attempt < 5 && !refused; attempt++) {
    int last = 0;
    std::ifstream("/proc/sys/kernel/ns_last_pid") >> last;
    if (last <= 0) GTEST_SKIP() << "the last pid is not known";
    for (int pid = last + 1; pid < last + 300; pid++) {
      std::string name = home + "/vektmp" + std::to_string(pid) + ".OUT";
      unlink(name.c_str());
      if (symlink((home + "/victim").c_str(), name.c_str()) != 0) break;
    }
    Outcome r = run(
        "l_info = no\n"
        "fork 1 output\n"
        "if (Iproc > 0) then\n"
        "  print \"secret\"\n"
        "  quit\n"
        "endif\n"
        "wait output\n");
    EXPECT_FALSE(std::ifstream(home + "/victim").good());
    refused = r.err.find("[1077] can't redirect output to the tmp-file") != std::string::npos;
  }
  EXPECT_TRUE(refused);
}

TEST_F(ForkTest, PageInputNeverForks) {
  std::ofstream(home + "/p.vek") << "fork 2\nprint \"once\"\n";
  std::string command = "cd '" + home + "' && '" + VKB_CONSOLE + "' --page p.vek 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  EXPECT_NE(out.find("[3250] fork: a script from a web page cannot start a program"), std::string::npos)
      << out;
  EXPECT_EQ(count(out, "once"), 1);
}

#endif

}  // namespace forkwait_test
