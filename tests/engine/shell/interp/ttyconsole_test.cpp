// The console on a pseudo-terminal of its own. Interrupts: while a loop
// runs, Ctrl-C and Ctrl-backslash (and the signals sent from outside) stop
// the loop and the session answers the next command with its variables and
// history intact; Ctrl-C at the prompt offers q, and q quits, also when
// it came before the editor took the keys. A script read
// from a pipe still ends on SIGINT, while SIGQUIT only stops its running
// loop. Prompts: a script file run at a terminal asks its questions there.
// Output is polled with a time-out, so a loaded machine only makes the
// tests slower.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/removetree.h"

namespace ttyconsole_test {

#ifdef VKB_CONSOLE

const int kWaitSeconds = 30;

// A running console: its process, the descriptor of its terminal (or of
// the pipes for a piped script) and everything it printed so far.
class Console {
public:
  ~Console() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (fd >= 0) close(fd);
    if (input >= 0) close(input);
  }
  // vkb on a new pseudo-terminal, at home in dir, with the script given.
  bool startOnTerminal(const std::string& dir, const char* script = nullptr) {
    struct winsize size = {};
    size.ws_row = 40;
    size.ws_col = 120;
    pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid < 0) return false;
    if (pid == 0) exec(dir, script);
    return true;
  }
  // vkb reading its commands from a pipe; its output comes through a
  // second pipe.
  bool startOnPipe(const std::string& dir) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      exec(dir);
    }
    close(in[0]);
    close(out[1]);
    input = in[1];
    fd = out[0];
    return true;
  }
  void type(const std::string& bytes) {
    int to = input >= 0 ? input : fd;
    ASSERT_EQ(write(to, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads until text appears after position from (of everything printed).
  bool waitFor(const std::string& text, size_t from = 0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (printed.find(text, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !readSome(200)) return false;
    }
    return true;
  }
  // Waits for the process to end; its wait status, or -1 at the time-out.
  int waitExit() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
    while (std::chrono::steady_clock::now() < end) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return status;
      }
      readSome(50);
    }
    return -1;
  }
  pid_t pid = -1;
  std::string printed;

private:
  [[noreturn]] void exec(const std::string& dir, const char* script = nullptr) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("HOME", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    execl(VKB_CONSOLE, "vkb", script, static_cast<char*>(nullptr));
    _exit(127);
  }
  // False once the output has ended.
  bool readSome(int milliseconds) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; i++)
      if (buffer[i] != '\r') printed += buffer[i];
    return true;
  }
  int fd = -1;
  int input = -1;
};

class TtyConsoleTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/vkbinterrupt_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (!dir.empty()) testfiles::removeTree(dir);
  }
  // Types a loop that runs until it is interrupted and waits until it runs.
  void startEndlessLoop(Console& c) {
    size_t from = c.printed.size();
    c.type("n = 0\rwhile n >= 0\rn = n + 1\rendwhile\r");
    ASSERT_TRUE(c.waitFor("endwhile", from)) << c.printed;
    usleep(300000);
  }
  void writeScript(const char* name, const std::string& text) {
    FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  std::string dir;
};

// Each interrupt stops the loop; the prompt comes back and the session
// goes on with what it had.
TEST_F(TtyConsoleTest, InterruptsStopTheLoopAndTheSessionGoesOn) {
  Console c;
  ASSERT_TRUE(c.startOnTerminal(dir));
  ASSERT_TRUE(c.waitFor("vek/def>")) << c.printed;
  c.type("s_kept = \"still here\"\r");
  const struct {
    const char* what;
    const char* key;  // typed, or null: the signal is sent
    int signal;
  } cases[] = {
      {"Ctrl-C", "\x03", 0},
      {"Ctrl-backslash", "\x1c", 0},
      {"SIGINT", nullptr, SIGINT},
      {"SIGQUIT", nullptr, SIGQUIT},
  };
  for (const auto& k : cases) {
    size_t from = c.printed.size();
    startEndlessLoop(c);
    if (k.key) c.type(k.key);
    else ASSERT_EQ(kill(c.pid, k.signal), 0);
    ASSERT_TRUE(c.waitFor(" ...vek interrupt...", from)) << k.what << "\n" << c.printed;
    from = c.printed.find(" ...vek interrupt...", from);
    ASSERT_TRUE(c.waitFor("vek/def>", from)) << k.what << "\n" << c.printed;
    c.type("print n > 0 s_kept\r");
    ASSERT_TRUE(c.waitFor("yes still here", from)) << k.what << "\n" << c.printed;
  }
  // The history holds the lines typed before the interrupts.
  size_t from = c.printed.size();
  c.type("\x1b[A");
  EXPECT_TRUE(c.waitFor("print n > 0 s_kept", from)) << c.printed;
  c.type("\x15quit\r");
  EXPECT_EQ(c.waitExit(), 0) << c.printed;
}

// Ctrl-C at the prompt offers q to quit: q then quits; any other line runs
// as typed and withdraws the offer.
TEST_F(TtyConsoleTest, QAfterCtrlCAtThePromptQuits) {
  Console c;
  ASSERT_TRUE(c.startOnTerminal(dir));
  ASSERT_TRUE(c.waitFor("vek/def>")) << c.printed;
  c.type("abc\x03");
  ASSERT_TRUE(c.waitFor(" Enter q<cr> to quit VEK")) << c.printed;
  size_t from = c.printed.size();
  c.type("print 7\r");
  ASSERT_TRUE(c.waitFor("7 \n", from)) << c.printed;
  c.type("q\r");
  ASSERT_TRUE(c.waitFor("[1073]", from)) << c.printed;  // no offer stands
  c.type("\x03");
  ASSERT_TRUE(c.waitFor(" Enter q<cr> to quit VEK", from)) << c.printed;
  c.type("q\r");
  int status = c.waitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << c.printed;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A Ctrl-C that reaches the console as SIGINT while the terminal is not
// raw (here while a child runs; under load also between the prompt and
// the editor) and that no running command takes is the Ctrl-C at the
// prompt: the offer comes, and q quits.
TEST_F(TtyConsoleTest, CtrlCOutsideTheEditorIsTheCtrlCAtThePrompt) {
  Console c;
  ASSERT_TRUE(c.startOnTerminal(dir));
  ASSERT_TRUE(c.waitFor("vek/def>")) << c.printed;
  size_t from = c.printed.size();
  c.type("unix sleep 2\r");
  ASSERT_TRUE(c.waitFor("unix sleep 2\n", from)) << c.printed;
  usleep(500000);
  c.type("\x03");
  ASSERT_TRUE(c.waitFor(" Enter q<cr> to quit VEK", from)) << c.printed;
  c.type("q\r");
  int status = c.waitExit();
  ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << c.printed;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A script from a pipe: SIGINT ends it as before, SIGQUIT stops the loop
// and the script goes on after it.
TEST_F(TtyConsoleTest, PipedScripts) {
  const char script[] = "n = 0\nwhile n >= 0\n  n = n + 1\nendwhile\nprint \"after\" n > 0\n";
  {
    Console c;
    ASSERT_TRUE(c.startOnPipe(dir));
    c.type(script);
    usleep(500000);
    ASSERT_EQ(kill(c.pid, SIGINT), 0);
    int status = c.waitExit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << c.printed;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
  }
  Console c;
  ASSERT_TRUE(c.startOnPipe(dir));
  c.type(script);
  usleep(500000);
  ASSERT_EQ(kill(c.pid, SIGQUIT), 0);
  c.type("print \"next\"\nquit\n");
  EXPECT_EQ(c.waitExit(), 0) << c.printed;
  // Its output to a pipe is written at the end.
  EXPECT_NE(c.printed.find(" ...vek interrupt...\n command was: "), std::string::npos) << c.printed;
  EXPECT_NE(c.printed.find("after yes \nnext \n"), std::string::npos) << c.printed;
}

// A script file run at a terminal asks its questions there; its answers
// are read from the terminal and the script goes on.
TEST_F(TtyConsoleTest, AScriptAtATerminalAsks) {
  writeScript("ask.vek",
              "s = Ask(\"your name\" \"\" simple)\nprint \"got\" s\n"
              "i = Ask(\"a number\" 3)\nprint \"number\" i\nquit\n");
  Console c;
  ASSERT_TRUE(c.startOnTerminal(dir, "ask.vek"));
  ASSERT_TRUE(c.waitFor("your name : ")) << c.printed;
  c.type("hello\r");
  ASSERT_TRUE(c.waitFor("got hello")) << c.printed;
  ASSERT_TRUE(c.waitFor("a number : ")) << c.printed;
  c.type("\r");  // the default
  ASSERT_TRUE(c.waitFor("number 3")) << c.printed;
  EXPECT_EQ(c.waitExit(), 0) << c.printed;
  EXPECT_EQ(c.printed.find("no terminal to answer"), std::string::npos) << c.printed;
}

#endif

}  // namespace ttyconsole_test
