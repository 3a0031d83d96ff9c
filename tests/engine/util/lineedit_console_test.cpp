// The console at a real terminal: vkb runs in a tmux pane, keys are typed
// into it and the screen is compared with what the editor must show:
// editing keys, the kill buffer, overwrite at the end, history recall,
// block indentation, every Tab case, the delete confirmation, the prompt
// template, Ctrl-C, and the terminal's modes after quit and after a signal.
// Skipped when tmux is missing. The screen is polled with a time-out, so a
// loaded machine only makes the test slower.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/removetree.h"

namespace lineedit_console_test {

#ifdef VKB_CONSOLE

std::string output(const std::string& command) {
  std::string text;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  pclose(p);
  return text;
}

bool haveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TerminalTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(haveTmux()) << "tmux is missing: scripts/setup installs it with tmux";
    char pattern[] = "/tmp/vkbconsole_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    socket = "vkbtest" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    // The pane runs a shell that records the terminal's modes around vkb.
    std::ofstream(dir + "/run.sh") << "cd '" << dir << "' || exit 1\n"
                                    << "HOME='" << dir << "'; TMPDIR='" << dir << "'\n"
                                    << "export HOME TMPDIR\n"
                                    << "stty -a > before.txt\n"
                                    << "'" << VKB_CONSOLE << "'\n"
                                    << "stty -a > after.txt\n"
                                    << "echo VKB-ENDED\n"
                                    << "sleep 60\n";
    std::string command = tmux() + " new-session -d -x 120 -y 40 'sh " + dir + "/run.sh'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(waitForLast("vek/def>")) << screen();
  }
  void TearDown() override {
    if (!socket.empty()) std::system((tmux() + " kill-server >/dev/null 2>&1").c_str());
    if (!dir.empty()) testfiles::removeTree(dir);
  }
  std::string tmux() const { return "tmux -L " + socket + " -f /dev/null"; }
  // Types the bytes as they stand (control keys and escapes included).
  void type(const std::string& bytes) {
    std::string command = tmux() + " send-keys -t 0 -H";
    char hex[4];
    for (unsigned char c : bytes) {
      std::snprintf(hex, sizeof hex, " %02x", c);
      command += hex;
    }
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string screen() { return output(tmux() + " capture-pane -p -t 0"); }
  std::vector<std::string> lines() {
    std::vector<std::string> v;
    std::string s = screen();
    size_t at = 0;
    while (at < s.size()) {
      size_t end = s.find('\n', at);
      if (end == std::string::npos) end = s.size();
      std::string line = s.substr(at, end - at);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      v.push_back(line);
      at = end + 1;
    }
    while (!v.empty() && v.back().empty()) v.pop_back();
    return v;
  }
  // The last line of the screen that holds text.
  std::string lastLine() {
    std::vector<std::string> v = lines();
    return v.empty() ? "" : v.back();
  }
  template <class Pred>
  bool poll(Pred done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return false;
  }
  bool waitForLast(const std::string& line) {
    return poll([&] { return lastLine() == line; });
  }
  bool waitForLine(const std::string& text) {
    return poll([&] { return screen().find(text) != std::string::npos; });
  }
  // Runs one command line and waits for the next prompt.
  void command(const std::string& text) {
    int before = prompts();
    type(text + "\r");
    ASSERT_TRUE(poll([&] { return prompts() > before; })) << screen();
  }
  int prompts() {
    int n = 0;
    for (const std::string& l : lines())
      if (l.compare(0, 8, "vek/def>") == 0) n++;
    return n;
  }
  // Empties the line being typed.
  void clearLine() {
    type("\x05\x15");
    ASSERT_TRUE(waitForLast("vek/def>")) << screen();
  }
  void quit() {
    type("\x05\x15quit\r");
    ASSERT_TRUE(waitForLine("VKB-ENDED")) << screen();
  }
  std::string dir, socket;
  static int counter;
};

int TerminalTest::counter = 0;

struct Keys {
  const char* keys;
  const char* line;  // the prompt line afterwards
};

TEST_F(TerminalTest, EditingKeys) {
  const Keys cases[] = {
      {"abc", "vek/def> abc"},
      {"abc\x01X", "vek/def> Xabc"},
      {"abc\x01\x05X", "vek/def> abcX"},
      {"abc\x7f", "vek/def> ab"},
      {"abc\x1b[D\x1b[DX", "vek/def> aXbc"},
      {"abc\x01\x1b[3~", "vek/def> bc"},
      {"one two\x01\x0b", "vek/def>"},
      {"\x19", "vek/def> one two"},  // the kill buffer outlives the line
      {"one two\x01\x17", "vek/def>  two"},
      {"abc\x15", "vek/def>"},
      {"abc\x01\x0fXY\x0f", "vek/def> XYc"},
      {"ab\x0f" "cd\x0f", "vek/def> abcd"},  // overwrite mode appends at the end
  };
  for (const Keys& k : cases) {
    type(k.keys);
    EXPECT_TRUE(waitForLast(k.line)) << k.keys << "\n" << screen();
    clearLine();
  }
  quit();
}

TEST_F(TerminalTest, HistorySkipsEqualLines) {
  command("print 11");
  command("print 22");
  type("\x1b[A");
  EXPECT_TRUE(waitForLast("vek/def> print 22")) << screen();
  type("\x1b[A");
  EXPECT_TRUE(waitForLast("vek/def> print 11")) << screen();
  type("\x1b[B\x1b[B");
  EXPECT_TRUE(waitForLast("vek/def>")) << screen();
  type("print 22\x1b[A");  // the newest equals the line: skipped
  EXPECT_TRUE(waitForLast("vek/def> print 11")) << screen();
  clearLine();
  quit();
}

TEST_F(TerminalTest, BlocksIndent) {
  command("if (1 > 0) then");
  command("if (2 > 0) then");
  type("x");
  EXPECT_TRUE(waitForLast("vek/def>     x")) << screen();  // four blanks
  clearLine();
  type("endif");
  EXPECT_TRUE(waitForLast("vek/def>   endif")) << screen();  // moved back
  type("\r");
  command("endif");
  quit();
}

TEST_F(TerminalTest, TabCompletion) {
  std::ofstream(dir + "/alpha.pdb") << "x";
  std::ofstream(dir + "/pdb1.pdb") << "x";
  std::ofstream(dir + "/pdb2.pdb") << "x";
  mkdir((dir + "/subdir").c_str(), 0700);
  command("l_beep = no");
  command("s_x = \"abc\"");
  command("zzunique_value = 5");
  command("zzpair_one = 1");
  command("zzpair_two = 2");
  const Keys cases[] = {
      {"s_x=\t", "vek/def> s_x=\"abc\""},
      {"print zzuniq\t", "vek/def> print zzunique_value"},
      {"print Existe\t", "vek/def> print Existenv( )"},
      {"read pdb \"al\t", "vek/def> read pdb \"alpha.pdb\""},
      {"read pdb \"su\t", "vek/def> read pdb \"subdir/"},
      {"read pdb \"pd\t", "vek/def> read pdb \"pdb"},
      {"read pdb \"zz\t", "vek/def> read pdb \"zz"},
  };
  for (const Keys& k : cases) {
    type(k.keys);
    EXPECT_TRUE(waitForLast(k.line)) << k.keys << "\n" << screen();
    clearLine();
  }
  // Several candidates are listed, then the prompt and the line again.
  type("print zzpair_\t");
  EXPECT_TRUE(waitForLine(" zzpair_one zzpair_two")) << screen();
  EXPECT_TRUE(waitForLast("vek/def> print zzpair_")) << screen();
  clearLine();
  type("read pdb \"pdb\t");
  EXPECT_TRUE(waitForLine("pdb1.pdb pdb2.pdb")) << screen();
  EXPECT_TRUE(waitForLast("vek/def> read pdb \"pdb")) << screen();
  clearLine();
  quit();
}

TEST_F(TerminalTest, DeleteConfirmationRemembersAll) {
  command("l_confirm = yes");
  command("zzd_a = 1");
  command("zzd_b = 2");
  type("delete \"zzd_*\"\r");
  ASSERT_TRUE(waitForLine("Delete zzd_")) << screen();
  type("A");
  ASSERT_TRUE(waitForLine("All")) << screen();
  ASSERT_TRUE(waitForLast("vek/def>")) << screen();
  std::string s = screen();
  EXPECT_EQ(s.find("Delete zzd_", s.find("Delete zzd_") + 1), std::string::npos) << s;
  command("print Nof(\"zzd_*\")");
  quit();
}

TEST_F(TerminalTest, PromptTemplateAndCtrlC) {
  type("s_vekPrompt = \"P%o%%> \"\r");
  ASSERT_TRUE(waitForLast("Pdef%>")) << screen();
  type("abc\x03");
  EXPECT_TRUE(waitForLine(" Enter q<cr> to quit VEK")) << screen();
  EXPECT_TRUE(waitForLast("Pdef%>")) << screen();  // the console goes on
  type("s_vekPrompt = \"vek/%o> \"\r");
  ASSERT_TRUE(waitForLast("vek/def>")) << screen();
  quit();
}

// A typed fork would leave two shells reading one terminal.
TEST_F(TerminalTest, ForkIsRefusedAtTheKeyboard) {
  command("fork 2");
  EXPECT_TRUE(waitForLine("[1074] fork should not be used interactively or from the GUI")) << screen();
  quit();
}

TEST_F(TerminalTest, TerminalModesComeBack) {
  type("abc");
  ASSERT_TRUE(waitForLast("vek/def> abc"));
  quit();
  EXPECT_EQ(readFile(dir + "/before.txt"), readFile(dir + "/after.txt"));
  EXPECT_NE(readFile(dir + "/before.txt"), "");
}

// A signal that ends the console while it waits for a key in raw mode.
TEST_F(TerminalTest, TerminalModesComeBackAfterASignal) {
  type("abc");
  ASSERT_TRUE(waitForLast("vek/def> abc"));
  // The console is the pane's foreground job; find it through tmux.
  std::string pane = output(tmux() + " display-message -p -t 0 '#{pane_pid}'");
  std::string child = output("pgrep -P " + std::to_string(std::atoi(pane.c_str())) + " -x vkb");
  ASSERT_GT(std::atoi(child.c_str()), 0) << pane;
  ASSERT_EQ(std::system(("kill -TERM " + std::to_string(std::atoi(child.c_str()))).c_str()), 0);
  ASSERT_TRUE(waitForLine("VKB-ENDED")) << screen();
  EXPECT_EQ(readFile(dir + "/before.txt"), readFile(dir + "/after.txt"));
}

#endif

}  // namespace lineedit_console_test
