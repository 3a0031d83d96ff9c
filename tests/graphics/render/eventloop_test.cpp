// The terminal launcher with scripted terminals in place of an X terminal
// (what each reports, its arguments by kind, the private fifo folder gone
// afterwards, page input refused), and the pipe to a GUI process.
#include "graphics/render/eventloop.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/interrupt.h"  // VEKfilename
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"

namespace eventloop_test {

using testshell::ShellOutputTest;

// Runs vkConnectTerm against shell scripts written into the test's home. Each script saves its
// arguments to args.txt, takes the fifo name from after -x and runs a body that decides what the
// launcher reads back. A test sets vkTermProgram through use(), makes the call, then checks the
// window number, the error text, the saved arguments and any fifo folder left behind. These
// settings are process globals, so TearDown empties the program and font names. The GuiPipe test
// needs no fixture: it reads the other end of controlPipe itself.
class TermTest : public ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function only, so the failure has to
    // be asked for here.
    if (HasFatalFailure()) return;
    std::strcpy(VEKfilename, "/opt/vkb/bin/vkb");
  }
  void TearDown() override {
    vkTermProgram[0] = vkTermFont[0] = 0;
    ShellOutputTest::TearDown();
  }
  // A terminal named name in the home that records its arguments, one a
  // line, in args.txt and then runs body with $fifo the name after -x.
  std::string terminal(const std::string& name, const std::string& body) {
    const std::string path = home + "/" + name;
    // The arguments are written before the body runs, so args.txt exists even for a body that
    // exits at once. The redirection covers the whole loop, so a later launch replaces the list
    // instead of adding to it.
    testshell::writeFile(path,
                         "#!/bin/sh\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + home + "/args.txt'\n"
                         "while [ $# -gt 0 ]; do [ \"$1\" = -x ] && fifo=$2; shift; done\n" + body + "\n");
    chmod(path.c_str(), 0700);
    return path;
  }
  void use(const std::string& program) {
    std::snprintf(vkTermProgram, sizeof vkTermProgram, "%s", program.c_str());
  }
  // Entries of the home left by the launcher (its fifo folders).
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    if (DIR* d = opendir(home.c_str())) {
      // Eight characters are the whole prefix "vkbterm.", so args.txt and the scripts in the same
      // folder are not counted.
      while (dirent* e = readdir(d))
        if (std::strncmp(e->d_name, "vkbterm.", 8) == 0) names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  std::string arguments() { return testshell::readFile(home + "/args.txt"); }
};

TEST_F(TermTest, WhatTheTerminalReportsDecidesTheResult) {
  // A full report is tty name, window number and process number with blanks between, ended by the
  // zero byte that the script's printf makes of \000. The exit 3 case never opens the fifo, so the
  // launcher has to notice the script's end rather than wait for a writer.
  struct Case {
    const char* what;
    const char* body;  // shell lines of the terminal
    const char* error;
  } cases[] = {
      {"no blank in the report", "printf 'tty\\000' > \"$fifo\"", "[3267] bad term data"},
      {"an empty report", "printf '\\000' > \"$fifo\"", "[3267] bad term data"},
      {"closed without a report", ": > \"$fifo\"", "[3267] bad term data"},
      {"ended without opening the fifo", "exit 3", "[3266] can't read term data"},
      {"a tty that cannot be opened", "printf '/nonexistent/tty 12 34\\000' > \"$fifo\"",
       "[3268] can't read from the term"},
  };
  for (const Case& c : cases) {
    use(terminal("term", c.body));
    auxVekPid = 0;
    const int before = sh->ttyInput;
    // -1 differs from the 0 of a failed launch, so a call that stored nothing would show.
    int window = -1;
    const std::string errors = testshell::errorsOf([&] { window = vkConnectTerm(); });
    EXPECT_EQ(window, 0) << c.what;
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.what << ": " << errors;
    EXPECT_EQ(sh->ttyInput, before) << c.what;
    EXPECT_TRUE(leftovers().empty()) << c.what;
  }
}

TEST_F(TermTest, AProgramThatCannotStartIsNamed) {
  use(home + "/missing-term");
  int window = -1;
  const std::string errors = testshell::errorsOf([&] { window = vkConnectTerm(); });
  EXPECT_EQ(window, 0);
  EXPECT_NE(errors.find("[3263] can't start terminal '" + home + "/missing-term'.\n\tHint: Check your path"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("\nXTerm xterm"), std::string::npos) << errors;
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(TermTest, ArgumentsFollowTheKindOfTerminal) {
  std::snprintf(vkTermFont, sizeof vkTermFont, "%s", "9x15");
  const std::string common = "-geometry\n128x20+2281+2025\n-xrm\n*overrideRedirect: True\n-fg\nblack\n-bg\nwhite\n";
  // The program's file name selects the arguments: my-dtterm counts as a dtterm despite the text
  // before it, and xwsh gets no font although vkTermFont is set.
  struct Case {
    const char* name;
    std::string middle;  // between the common start and "-e"
  } cases[] = {
      {"term", "-rw\n-sb\n-sl\n1024\n-fn\n9x15\n"},
      {"my-dtterm", "-sb\n-sl\n1024\n-fn\n9x15\n-xrm\n*menuBar: False\n"},
      {"xwsh", "-nomenu\n"},
  };
  for (const Case& c : cases) {
    // A report without a blank is refused, so the launch ends after the arguments are saved and
    // the test keeps its own streams.
    use(terminal(c.name, "printf 'tty\\000' > \"$fifo\""));
    testshell::errorsOf([] { vkConnectTerm(); });
    const std::string args = arguments();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(args.rfind(common + c.middle + "-e\n/opt/vkb/bin/vkb\n-x\n", 0), 0u)
        << c.name << ":\n" << args;
    const size_t x = args.find("\n-x\n");
    ASSERT_NE(x, std::string::npos) << c.name;
    // Skips the four characters of "\n-x\n" and drops the final newline: for "\n-x\n/p\n", 7 long
    // with x = 0, it takes 7 - 0 - 5 = 2 characters, "/p". This needs the fifo to be the last
    // argument.
    const std::string fifo = args.substr(x + 4, args.size() - x - 5);
    EXPECT_EQ(fifo.rfind(home + "/vkbterm.", 0), 0u) << fifo;
    EXPECT_EQ(fifo.substr(fifo.size() - 5), "/pipe") << fifo;
  }
  // Without a font setting the fixed font.
  vkTermFont[0] = 0;
  use(terminal("term", "printf 'tty\\000' > \"$fifo\""));
  testshell::errorsOf([] { vkConnectTerm(); });
  EXPECT_NE(arguments().find("-fn\n*-fixed-medium-r-*-*-14-*\n"), std::string::npos) << arguments();
}

TEST_F(TermTest, ATerminalTakesOverTheStreams) {
  // /dev/null accepts writes and gives end of file at once, so the fprintf and getchar below can
  // tell that both streams moved.
  use(terminal("term", "printf '/dev/null 4242 77\\000' > \"$fifo\""));
  // The streams really change: in a child process of the test.
  EXPECT_EXIT(
      {
        const int window = vkConnectTerm();
        const bool moved = std::fprintf(stdout, "x") == 1 && std::fflush(stdout) == 0;
        _exit(window == 4242 && auxVekPid == 77 && sh->ttyInput == 0 && moved && std::getchar() == EOF ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(TermTest, PageInputStartsNoTerminal) {
  use(terminal("term", "printf 'tty\\000' > \"$fifo\""));
  sh->autoStartup = 1;
  int window = -1;
  const std::string errors = testshell::errorsOf([&] { window = vkConnectTerm(); });
  sh->autoStartup = 0;
  EXPECT_EQ(window, 0);
  EXPECT_NE(errors.find("a script from a web page cannot start a program"), std::string::npos) << errors;
  EXPECT_EQ(arguments(), "");
}

TEST(GuiPipe, NameAndValueGoAsLengthsAndBytes) {
  EXPECT_EQ(vkControlGuiSN("a", "b"), 0);  // no pipe
  ASSERT_EQ(pipe(controlPipe), 0);
  EXPECT_EQ(vkControlGuiSN("zoom", ""), 1);
  EXPECT_EQ(vkControlGuiSN("", "12.5"), 1);
  // The read loop ends only when no write end is open. The 24 bytes sent fit in the pipe's buffer,
  // so both calls could finish before anything was read.
  close(controlPipe[1]);
  std::string got;
  char buffer[256];
  ssize_t n;
  while ((n = read(controlPipe[0], buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
  close(controlPipe[0]);
  controlPipe[0] = controlPipe[1] = -1;
  auto len = [](int v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  EXPECT_EQ(got, len(4) + "zoom" + len(0) + len(0) + len(4) + "12.5");
  // The GUI process has gone: a failure, and this process goes on.
  ASSERT_EQ(pipe(controlPipe), 0);
  close(controlPipe[0]);
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process; the call
  // has to return 0 instead.
  EXPECT_EQ(vkControlGuiSN("zoom", "1"), 0);
  close(controlPipe[1]);
  controlPipe[0] = controlPipe[1] = -1;
}

TEST(DesktopHooks, NoTerminalWindow) {
  EXPECT_EQ(vxWinTty(), 0);
  EXPECT_EQ(sendToTty(3, "text"), 0);
}

}  // namespace eventloop_test
