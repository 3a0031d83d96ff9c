// The guide's examples: every script of examples/guide/ run by the console
// from that folder prints, on its standard output and error together, the
// .out kept beside it (a script whose first line names "vkb --page" is run
// as a page), leaves no file behind there, and docs/guide.md shows each
// script and its output as they are: every ```vek block is one of the
// scripts, and the ```out block after it that script's output. README
// names folders that are there, and its console commands run.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace guide_test {

std::string guideDir() { return testsource::sourceDir() + "/examples/guide"; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The names in the folder, sorted; with a suffix, only those ending in it.
std::vector<std::string> listFolder(const std::string& dir, const std::string& suffix = "") {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The absolute /usr/share paths a script names in double quotes or as a
// word of its own: the Debian packages' files it reads.
std::vector<std::string> packageFiles(const std::string& script) {
  std::vector<std::string> paths;
  for (size_t at = script.find("/usr/share/"); at != std::string::npos; at = script.find("/usr/share/", at + 1)) {
    size_t end = script.find_first_of("\" \n", at);
    paths.push_back(script.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return paths;
}

#ifdef VKB_CONSOLE
// Standard output and error of the console run on the script from the
// guide's folder, through one pipe; its input is empty, as a pager or a
// prompt would otherwise read the test's own.
std::string runScript(const std::string& name, bool page) {
  const std::string command = "cd '" + guideDir() + "' && '" + VKB_CONSOLE + "' " + (page ? "--page " : "") +
                              "'" + name + "' < /dev/null 2>&1";
  std::string output;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "popen failed";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
  pclose(p);
  return output;
}

// A private HOME and TMPDIR, so that the scripts' temporary files go there.
class GuideScriptTest : public testshell::ShellTest {};

TEST_F(GuideScriptTest, EveryScriptPrintsItsKeptOutput) {
  const std::vector<std::string> scripts = listFolder(guideDir(), ".vek");
  ASSERT_GE(scripts.size(), 15u) << guideDir();
  const std::vector<std::string> before = listFolder(guideDir());
  for (const std::string& name : scripts) {
    SCOPED_TRACE(name);
    const std::string script = readFile(guideDir() + "/" + name);
    const std::string stem = name.substr(0, name.size() - 4);
    ASSERT_TRUE(readable(guideDir() + "/" + stem + ".out")) << stem << ".out is missing";
    bool present = true;
    for (const std::string& path : packageFiles(script))
      if (!readable(path)) {
        ADD_FAILURE() << path << " is missing: scripts/setup installs the package that holds it";
        present = false;
      }
    if (!present) continue;
    const bool page = script.substr(0, script.find('\n')).find("vkb --page") != std::string::npos;
    EXPECT_EQ(runScript(name, page), readFile(guideDir() + "/" + stem + ".out")) << name;
  }
  EXPECT_EQ(listFolder(guideDir()), before) << "a script left a file in examples/guide";
}
#endif

// One fenced block of the guide: its info word, text and first line.
struct Block {
  std::string info, text;
  int line;
};

std::vector<Block> fencedBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  bool inside = false;
  int number = 0;
  Block block;
  while (std::getline(in, line)) {
    number++;
    if (line.compare(0, 3, "```") == 0) {
      if (inside) {
        blocks.push_back(block);
      } else {
        block = Block{line.substr(3), "", number};
      }
      inside = !inside;
    } else if (inside) {
      block.text += line + "\n";
    }
  }
  EXPECT_FALSE(inside) << "a block opened at line " << block.line << " is not closed";
  return blocks;
}

TEST(GuideDocument, ShowsEachScriptWithItsOutput) {
  const std::string guide = readFile(testsource::sourceDir() + "/docs/guide.md");
  ASSERT_FALSE(guide.empty()) << "docs/guide.md";
  std::map<std::string, std::string> scripts;  // text: name
  for (const std::string& name : listFolder(guideDir(), ".vek")) scripts[readFile(guideDir() + "/" + name)] = name;
  ASSERT_FALSE(scripts.empty());
  std::set<std::string> shown;
  const std::vector<Block> blocks = fencedBlocks(guide);
  for (size_t i = 0; i < blocks.size(); i++) {
    const Block& b = blocks[i];
    if (b.info == "out") {
      EXPECT_TRUE(i > 0 && blocks[i - 1].info == "vek") << "output block at line " << b.line << " follows no script";
      continue;
    }
    if (b.info != "vek") continue;
    auto found = scripts.find(b.text);
    if (found == scripts.end()) {
      ADD_FAILURE() << "the script at line " << b.line << " of docs/guide.md is no file of examples/guide:\n"
                    << b.text;
      continue;
    }
    const std::string& name = found->second;
    shown.insert(name);
    const std::string out = readFile(guideDir() + "/" + name.substr(0, name.size() - 4) + ".out");
    if (out.empty()) continue;  // a script that prints nothing needs no output block
    ASSERT_TRUE(i + 1 < blocks.size() && blocks[i + 1].info == "out")
        << name << " at line " << b.line << " is not followed by its output";
    EXPECT_EQ(blocks[i + 1].text, out) << "the output shown after " << name << " at line " << blocks[i + 1].line;
  }
  for (const auto& s : scripts) EXPECT_EQ(shown.count(s.second), 1u) << s.second << " is not shown in docs/guide.md";
}

// README's layout table names folders that are there: every folder of the
// first column, and every sub-folder it names in the second (a word in
// backquotes ending in "/"); so does the line of sql/ and learn/ below it.
TEST(ReadmeDocument, NamesTheFoldersThatAreThere) {
  const std::string top = testsource::sourceDir();
  const std::string readme = readFile(top + "/README.md");
  ASSERT_FALSE(readme.empty());
  // The words in backquotes that end in "/".
  auto folders = [](const std::string& text) {
    std::vector<std::string> names;
    for (size_t at = text.find('`'); at != std::string::npos;) {
      const size_t end = text.find('`', at + 1);
      if (end == std::string::npos) break;
      const std::string word = text.substr(at + 1, end - at - 1);
      if (!word.empty() && word.back() == '/' && word.find(' ') == std::string::npos) names.push_back(word);
      at = text.find('`', end + 1);
    }
    return names;
  };
  std::istringstream in(readme);
  std::string line;
  int rows = 0, rooms = 0;
  while (std::getline(in, line)) {
    std::string parent;
    std::string rest = line;
    if (line.compare(0, 3, "| `") == 0) {
      const size_t end = line.find('`', 3), bar = line.find('|', 1);
      if (end == std::string::npos || bar == std::string::npos) continue;
      parent = line.substr(3, end - 3);
      if (parent.empty() || parent.back() != '/') continue;
      EXPECT_TRUE(readable(top + "/" + parent)) << parent << " is named in README's layout table";
      rest = line.substr(bar + 1);
      rows++;
    } else if (line.compare(0, 6, "`sql/`") != 0) {
      continue;
    }
    for (const std::string& name : folders(rest)) {
      if (parent.empty() || name == "sql/" || name == "learn/") {
        parent = name;  // the line below the table names each folder first
        continue;
      }
      EXPECT_TRUE(readable(top + "/" + parent + name)) << parent << name << " is named in README";
      rooms++;
    }
  }
  EXPECT_GE(rows, 15);
  EXPECT_GE(rooms, 20);
}

#ifdef VKB_CONSOLE
// README's console commands run as written, from the source folder, and
// the display module it names lies beside the console.
TEST(ReadmeDocument, ConsoleCommandsRun) {
  const std::string top = testsource::sourceDir();
  const std::string readme = readFile(top + "/README.md");
  std::istringstream in(readme);
  std::string line;
  int ran = 0;
  while (std::getline(in, line)) {
    if (line.compare(0, 14, "    build/vkb ") != 0) continue;
    std::string command = line.substr(4);
    command = command.substr(0, command.find('#'));
    command.replace(0, 9, std::string("'") + VKB_CONSOLE + "'");
    const std::string full = "cd '" + top + "' && " + command + " < /dev/null > /dev/null 2>&1";
    EXPECT_EQ(std::system(full.c_str()), 0) << line;
    ran++;
  }
  EXPECT_GE(ran, 1);
  const std::string console = VKB_CONSOLE;
  const std::string dir = console.substr(0, console.rfind('/'));
  EXPECT_NE(readme.find("build/vkb-display.so"), std::string::npos);
  EXPECT_TRUE(readable(dir + "/vkb-display.so")) << dir;
  for (const char* option : {" --help", " --version"}) {
    EXPECT_NE(readme.find(std::string(option + 1) + "`"), std::string::npos) << option;
    EXPECT_EQ(std::system(("'" + console + "'" + option + " > /dev/null 2>&1").c_str()), 0) << option;
  }
}
#endif

}  // namespace guide_test
