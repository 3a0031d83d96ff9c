// Page scripts of vkb-host driving the plug-in's scriptable object under an
// X server of the test's own: property and method answers, the page's
// callbacks, the gate's refusals with marker files, the origin rule for
// the projects a page names, addressing one of two viewers, and a viewer
// left intact when a budget ends a page script.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "tests/removetree.h"

namespace scriptable_gui_test {

// One atom is enough for a project that loads. Its residue name ALA also serves as a mark: a test
// searches the page's output for it to see whether atom records got there.
const char kPdb[] = "HEADER    TEST\nATOM      1  N   ALA A   1       0.000   0.000   0.000\nEND\n";

// Gives each test a folder of its own and runs the host there on a page script. The host's
// standard output, which holds the answers to the page, is kept in out_ and its standard error in
// err_; the tests then search the two texts.
class PageRun : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/scriptguiXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Leaks reported inside the graphics and toolkit libraries would otherwise change the host's
    // exit status in a build with the leak checker, and the tests expect 0. run() names this file
    // in LSAN_OPTIONS.
    writeFile("lsan.supp",
              "leak:libX11.so\nleak:swrast_dri.so\nleak:libGLX\nleak:libglapi.so\n"
              "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
              "leak:libgtk-x11-2.0.so\nleak:libgdk-x11-2.0.so\nleak:libpango\n"
              "leak:libcairo.so\nleak:libgdkglext\nleak:libLLVM\n");
    // Tests that pass "--origin site" make this folder the page's origin: a.pdb and b.pdb lie
    // inside it, secret.pdb beside it.
    ASSERT_EQ(mkdir(path("site").c_str(), 0700), 0);
    writeFile("site/a.pdb", kPdb);
    writeFile("site/b.pdb", kPdb);
    writeFile("secret.pdb", kPdb);
  }
  void TearDown() override {
    if (!testfiles::removeTree(dir_)) ADD_FAILURE() << "cannot remove " << dir_;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // True for any kind of entry, be it file, folder or pipe.
  bool exists(const std::string& name) const {
    struct stat st;
    return stat(path(name).c_str(), &st) == 0;
  }
  // Runs the host on the page from the test folder (HOME and TMPDIR there
  // too); answers its exit status and keeps its output.
  int run(const std::string& page, const std::string& options = "") {
    writeFile("page.txt", page);
    // The shell changes to the test folder first, so relative names in the page, the options and
    // LSAN_OPTIONS are resolved there. A host that hangs is ended by timeout after 120 s, which
    // then exits with 124, so the test fails instead of waiting forever.
    std::string cmd = "cd '" + dir_ + "' && HOME='" + dir_ + "' TMPDIR='" + dir_ +
                      "' LSAN_OPTIONS=suppressions=lsan.supp:print_suppressions=0"
                      " timeout 120 '" VKB_HOST "' --plugin '" VKB_PLUGIN_SO "' " + options +
                      " --page page.txt 2>'" + path("stderr.txt") + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    out_.clear();
    // Output is appended by byte count, so zero bytes survive; the test that sends a file with a
    // zero byte to the page depends on it.
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out_.append(buf, n);
    // pclose waits for the command to end, so stderr.txt is complete when it is read below.
    int status = pclose(p);
    std::ifstream in(path("stderr.txt"));
    err_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An end by a signal is reported as -1, so it cannot be taken for the exit status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool has(const std::string& text) const { return out_.find(text) != std::string::npos; }
  bool errorHas(const std::string& text) const { return err_.find(text) != std::string::npos; }
  size_t count(const std::string& text) const {
    size_t n = 0;
    // The search goes on one character after each match, so overlapping occurrences would count as
    // well.
    for (size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1)) ++n;
    return n;
  }

  std::string dir_, out_, err_;
};

// Puts reads, writes and calls into one run and then looks for the line the host prints for each
// of them.
TEST_F(PageRun, PropertiesMethodsAndCallbacksAnswerThePage) {
  ASSERT_EQ(run("embed width=160 height=120 onLoad=loaded() onDisplayChange=changed(1) "
                "src=site/a.pdb\n"
                "wait 1500\n"
                "get pluginVersion\n"
                "get bgcolor\n"
                "set bgcolor \"white\"\n"
                "get scripts\n"
                "get ProjectFile\n"
                "set ProjectFile \"x.vkb\"\n"
                "set nofSlides 3\n"
                "set pluginVersion 1\n"
                "set scripts \"x\"\n"
                "set slideButtonScale 9\n"
                "get slideButtonScale\n"
                "set slideButtonScale 150\n"
                "get slideButtonScale\n"
                "call RunCommands \"i = 6\"\n"
                "call GetShellVar \"i\"\n"
                "call GetShellVar \"nosuch\"\n"
                "call GetShellVar \"s_tempDir\"\n"
                "call GetShellVar \"USER.name\"\n"
                "call RunCommands 5\n"
                "call RemoveFromGroup \"a\" \"b\"\n"
                "call NextSlide\n"
                "call PrevSlide\n"
                "get currentSlide\n"
                "call NoSuchMethod\n"
                "quit\n"),
            0)
      << err_;
  EXPECT_TRUE(has("evaluate: loaded()\n")) << out_;
  EXPECT_TRUE(has("evaluate: changed(1)\n")) << out_;
  // An entry of several lines also checks that the answers follow each other directly. The scale
  // still reads 100 after it was set to 9 and reads 150 after it was set to 150, so the first
  // value was not taken and the second was. The three empty GetShellVar answers are those for
  // nosuch, s_tempDir and USER.name.
  const char* lines[] = {
      "get pluginVersion = 116\n",
      "get bgcolor = undefined\n",
      "set bgcolor = undefined\n",  // answered true
      "get scripts = null\n",
      "get ProjectFile: failed\n",
      "set ProjectFile: failed\n",
      "set nofSlides: failed\n",
      "set pluginVersion: failed\n",
      "set scripts: failed\n",
      "get slideButtonScale = 100\nset slideButtonScale = undefined\n"
      "get slideButtonScale = 150\n",
      "call GetShellVar = {\n \"i\": 6\n}\n",
      "call GetShellVar = \ncall GetShellVar = \ncall GetShellVar = \n",
      "call RunCommands: failed\ncall RemoveFromGroup: failed\n",
      "call NextSlide = undefined\n",
      "call PrevSlide = undefined\n",
      "get currentSlide = 0\n",
      "call NoSuchMethod: failed\n",
  };
  for (const char* line : lines) EXPECT_TRUE(has(line)) << line << "\n---\n" << out_;
  EXPECT_EQ(out_.find(dir_ + "/stderr"), std::string::npos);  // no local path reached the page
}

TEST_F(PageRun, WhatTheGateForbidsAPageIsNotDone) {
  // The folder exists beforehand, so a missing out/written cannot be put down to a missing folder.
  ASSERT_EQ(mkdir(path("out").c_str(), 0700), 0);
  // Each command would leave a marker file if it were carried out. The doubled backslash before n
  // reaches the host as an escape that separates script lines, so the first call runs the unix
  // command and then sets after. s_go holds a command as text, to try the way through RunScript
  // too.
  ASSERT_EQ(run("embed width=120 height=90\n"
                "wait 500\n"
                "call RunCommands \"unix touch " + path("ran-unix") + "\\nafter = 1\"\n"
                "call GetShellVar \"after\"\n"
                "call RunCommands \"read unix \\\"touch " + path("ran-pipe") + "\\\"\"\n"
                "call RunCommands \"fprintf \\\"" + path("out/written") + "\\\" \\\"x\\\"\"\n"
                "call RunCommands \"s_editor = \\\"touch " + path("ran-editor") + "\\\"\"\n"
                "call RunCommands \"FILTER.gz = \\\"touch " + path("ran-filter") + "\\\"\"\n"
                "call GetShellVar \"s_editor\"\n"
                "call RunCommands \"s_go = \\\"unix touch " + path("ran-named") + "\\\"\"\n"
                "call RunScript \"s_go\"\n"
                "quit\n"),
            0)
      << err_;
  // The line after the refused unix command still ran: a refusal does not end the script.
  EXPECT_TRUE(has("call GetShellVar = {\n \"after\": 1\n}\n")) << out_;
  // ran-editor and ran-filter are not looked for here; those two settings are checked by the
  // messages that refuse the assignment.
  for (const char* marker : {"ran-unix", "ran-pipe", "out/written", "ran-named"})
    EXPECT_FALSE(exists(marker)) << marker;
  // The texts must match the program's messages letter for letter, including the spelling
  // "sctipts" and the doubled quotes around the pipe command.
  const std::string refusals[] = {
      "unix command is disabled in auto startup sctipts\n",
      "[940] cannot open pipe \"\"touch " + path("ran-pipe") + "\"\": not run for a script "
      "from a web page",
      "[3252] " + path("out/written") + ": a script from a web page cannot write this file",
      "[3256] s_editor: a script from a web page cannot change this setting",
      "[3256] FILTER.gz: a script from a web page cannot change this setting",
  };
  for (const std::string& r : refusals) EXPECT_TRUE(errorHas(r)) << r << "\n---\n" << err_;
}

TEST_F(PageRun, ProjectsAPageNamesFollowTheOriginRule) {
  // The second refused name starts inside the origin folder and leaves it again through "..", so
  // comparing only the beginning of the name would not be enough to refuse it.
  ASSERT_EQ(run("embed width=120 height=90 onLoad=loaded() src=site/a.pdb\n"
                "wait 1000\n"
                "call OpenProject \"secret.pdb\"\n"
                "call OpenProject \"site/../secret.pdb\"\n"
                "wait 500\n"
                "call OpenProject \"site/b.pdb\"\n"
                "wait 1000\n"
                "get projectFile\n"
                "call ReloadProject\n"
                "wait 1000\n"
                "quit\n",
                "--origin site"),
            0)
      << err_;
  // The origin is given as a relative folder, but the host prints whole file URLs, so the expected
  // ones are built from the test folder's path.
  std::string site = "file://" + path("site");
  EXPECT_TRUE(has("stream done: " + site + "/a.pdb\n")) << out_;
  EXPECT_TRUE(has("url refused: secret.pdb\n")) << out_;
  EXPECT_TRUE(has("url refused: site/../secret.pdb\n")) << out_;
  // Cuts out each piece from "stream " to the end of its line and searches only that. The whole
  // output cannot be searched for "secret", because the two refusals name it rightly.
  for (size_t at = out_.find("stream "); at != std::string::npos; at = out_.find("stream ", at + 1))
    EXPECT_EQ(out_.substr(at, out_.find('\n', at) - at).find("secret"), std::string::npos)
        << out_;  // no stream of it
  EXPECT_EQ(count("stream done: " + site + "/b.pdb\n"), 2u) << out_;  // opened, then reloaded
  EXPECT_TRUE(has("get projectFile = " + site + "/b.pdb\n")) << out_;
  // One call each for a.pdb, for b.pdb and for the reload of b.pdb; the refused projects add none.
  EXPECT_EQ(count("evaluate: loaded()\n"), 3u) << out_;
}

// What a page copies out of the settings and reads back: the directories
// built from the home are the viewer's private directory, the user's name
// is empty, and the settings that name paths, the user, hosts or accounts
// answer nothing.
TEST_F(PageRun, APageReadsBackNoPrivateFacts) {
  // Set in the test's own environment, which the host inherits, so that there is a known name to
  // search the output for.
  setenv("USERNAME", "alice", 1);
  // sprintf leaves its text in s_out, so e receives the two directories joined by a bar. The
  // values are copied into variables of the page's own first, because a setting asked for by name
  // may answer nothing while its copy can be read.
  int status = run("embed width=120 height=90 src=site/a.pdb\n"
                   "wait 800\n"
                   "call RunCommands \"d = s_userDir\\nsprintf \\\"%s|%s\\\" s_projectsDir s_logDir\\n"
                   "e = s_out\\nn = \\\"[\\\" + USER.name + \\\"]\\\"\"\n"
                   "call GetShellVar \"n\"\n"
                   "call GetShellVar \"d\"\n"
                   "call GetShellVar \"e\"\n"
                   "call GetShellVar \"s_userDir\"\n"
                   "call GetShellVar \"USER.name\"\n"
                   "call GetShellVar \"TOOLS.dravexHost\"\n"
                   "call GetShellVar \"HTTP.proxy\"\n"
                   "call GetShellVar \"S_RecentFiles\"\n"
                   "quit\n",
                   "--origin site");
  // Removed before the status is asserted: a failed assertion returns at once and would leave the
  // variable set for later tests.
  unsetenv("USERNAME");
  ASSERT_EQ(status, 0) << err_;
  EXPECT_TRUE(has("call GetShellVar = {\n \"n\": \"[]\"\n}\n")) << out_;
  std::string::size_type at = out_.find("\"d\": \"" + dir_ + "/vkbpage-");
  // Has to stop the test here: with nothing found, at + 6 would wrap round to a small number and
  // cut out an unrelated piece of the output.
  ASSERT_NE(at, std::string::npos) << out_;
  // The six characters skipped are the key d in its quotes, the colon, the space and the opening
  // quote; the value runs up to the next quote.
  std::string priv = out_.substr(at + 6, out_.find('"', at + 6) - at - 6);
  EXPECT_EQ(priv.back(), '/') << priv;
  EXPECT_TRUE(has("\"e\": \"" + priv + "|" + priv + "\"")) << out_;
  // The five are the settings asked for by name: s_userDir, USER.name, TOOLS.dravexHost,
  // HTTP.proxy and S_RecentFiles. The copies n, d and e all answer with a value.
  EXPECT_EQ(count("call GetShellVar = \n"), 5u) << out_;
  EXPECT_EQ(out_.find(".vek/"), std::string::npos) << out_;
  EXPECT_EQ(out_.find("alice"), std::string::npos) << out_;
}

// The readers of named files ask the gate also in a viewer: a PDB file
// outside the page's reach (beside the origin, gzip-compressed, or a
// system file) gives only the gate's message, the page reads none of its
// atoms back, and the script goes on after a refused #include.
TEST_F(PageRun, ReadersOfNamedFilesAskTheGate) {
  // The -k keeps secret.pdb beside the compressed copy, as the page asks for both.
  ASSERT_EQ(std::system(("gzip -k '" + path("secret.pdb") + "'").c_str()), 0);
  std::string secret = path("secret.pdb");
  ASSERT_EQ(run("embed width=120 height=90 src=site/a.pdb\n"
                "wait 1000\n"
                "call RunCommands \"read pdb \\\"" + secret + "\\\"\"\n"
                "call RunCommands \"read pdb \\\"" + secret + ".gz\\\"\"\n"
                "call RunCommands \"read pdb \\\"/etc/passwd\\\"\"\n"
                "call RunCommands \"read pdb sequence \\\"" + secret + "\\\"\"\n"
                "call RunCommands \"s_prositeDat = \\\"" + secret + "\\\"\"\n"
                "call RunCommands \"n = Nof(a_secret*//)\"\n"
                "call GetShellVar \"n\"\n"
                "call RunCommands \"#include \\\"" + secret + "\\\"\\nafter = 1\"\n"
                "call GetShellVar \"after\"\n"
                "quit\n",
                "--origin site"),
            0)
      << err_;
  // The answer 0, as opposed to an empty one, shows that the count was made and that no atoms came
  // in under a name beginning with secret.
  EXPECT_TRUE(has("call GetShellVar = {\n \"n\": 0\n}\n")) << out_;
  // after is set on the line that follows the #include in the same script, so the refusal ended
  // only that one line.
  EXPECT_TRUE(has("call GetShellVar = {\n \"after\": 1\n}\n")) << out_;
  const std::string refusals[] = {
      "[3251] " + secret + ": a script from a web page cannot read this file",
      "[3251] " + secret + ".gz: a script from a web page cannot read this file",
      "[3251] /etc/passwd: a script from a web page cannot read this file",
      "[3256] s_prositeDat: a script from a web page cannot change this setting",
  };
  for (const std::string& r : refusals) EXPECT_TRUE(errorHas(r)) << r << "\n---\n" << err_;
  // The atom records name the residue ALA, so its absence shows that none of them was printed to
  // the page.
  EXPECT_EQ(out_.find("ALA"), std::string::npos) << out_;
  // Other messages of the readers would mean that a file was opened and looked at before the gate
  // was asked. Both outputs are searched, as either could carry them.
  for (const char* leak : {"[3452]", "[3102]", "[3118]", "ATOM/HETATM", "atom records found"})
    EXPECT_FALSE(errorHas(leak) || has(leak)) << leak << "\n---\n" << err_ << out_;
}

// The other readers in a viewer: a map with the CCP4 signature, a KMZ
// archive and a named pipe beside the origin give only the gate's message
// (the pipe never holds the viewer in an open), a project opened for
// modification leaves no lock, a pause ends with the call's time budget,
// and the installation paths read back as their shipped names.
TEST_F(PageRun, EveryReaderOfAViewerAsksTheGateFirst) {
  // The CCP4 format has its signature "MAP " at byte 208; the rest may stay zero, since the map is
  // to be refused before its contents matter.
  std::string map(1100, '\0');
  map.replace(208, 4, "MAP ");
  writeFile("outside.map", map);
  // A KMZ file is a zip archive, and these four bytes begin one; the filler behind them is no
  // valid entry.
  writeFile("outside.kmz", "PK\x03\x04" + std::string(100, 'x'));
  // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
  // reader that opened it before asking the gate would hang until the timeout.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  const std::string project = path("site/p.vkb");
  // This file lies inside the origin folder, unlike the other three, and reading it for
  // modification is still expected to be refused.
  writeFile("site/p.vkb", std::string(64, '\0'));
  // Gives s_blastdbDir a real path it could pick up from the environment; the page must read it
  // back empty all the same.
  setenv("BLASTDB", path("blast/").c_str(), 1);
  const time_t start = time(nullptr);
  int status = run("embed width=120 height=90\n"
                   "wait 500\n"
                   "call RunCommands \"read map \\\"" + path("outside.map") + "\\\"\"\n"
                   "call RunCommands \"read grob \\\"" + path("outside.kmz") + "\\\"\"\n"
                   "call RunCommands \"read pdb \\\"" + path("pipe") + "\\\"\"\n"
                   "call RunCommands \"read binary \\\"" + project + "\\\" modify\"\n"
                   "call RunCommands \"pause 60\"\n"
                   "call RunCommands \"p = s_blastdbDir + \\\"|\\\" + s_prositeDat + \\\"|\\\" + s_vekhome\"\n"
                   "call GetShellVar \"p\"\n"
                   "quit\n",
                   "--origin site");
  // Removed before the first assertion that can end the test, so that later tests do not inherit
  // it.
  unsetenv("BLASTDB");
  ASSERT_EQ(status, 0) << err_;
  // The limit lies between the two cases: the budget's 10 s plus start and waits stay well under
  // 40, while a full pause of 60 s would exceed it.
  EXPECT_LT(time(nullptr) - start, 40);  // the budget's 10 s, not the 60 asked for
  for (const char* name : {"outside.map", "outside.kmz", "pipe", "site/p.vkb"})
    EXPECT_TRUE(errorHas("[3251] " + path(name) + ": a script from a web page cannot read this file"))
        << name << "\n---\n" << err_;
  for (const char* leak : {"[3797]", "doc.kml", "[1823]"}) EXPECT_FALSE(errorHas(leak)) << leak << "\n---\n" << err_;
  EXPECT_FALSE(exists("site/.p.vkb.lock"));
  // The three values are joined by bars, so the empty text before the first bar is s_blastdbDir
  // and the one after the second is s_vekhome; only s_prositeDat shows a name.
  EXPECT_TRUE(has("call GetShellVar = {\n \"p\": \"|prosite.dat|\"\n}\n")) << out_;
}

// The viewer command picks the one that the following lines address, counted from 1 in the order
// of the embed lines. Each of the two sets its own j, and neither may see the other's.
TEST_F(PageRun, ViewerNumbersAddressOneOfTwoAndSetFileSendsEveryByte) {
  // The length is given because the literal would otherwise end at its zero byte and the file
  // would hold only the a.
  writeFile("nul.txt", std::string("a\0b", 3));
  writeFile("data.pdb", kPdb);
  ASSERT_EQ(run("embed width=120 height=90 onLoad=first()\n"
                "embed width=120 height=90 onLoad=second()\n"
                "wait 800\n"
                "viewer 1\n"
                "call RunCommands \"j = 1\"\n"
                "viewer 2\n"
                "call GetShellVar \"j\"\n"
                "call RunCommands \"j = 2\"\n"
                "viewer 1\n"
                "call GetShellVar \"j\"\n"
                "set-file projectData data.pdb\n"
                "wait 300\n"
                "viewer 3\n"
                "get pluginVersion\n"
                "viewer 2\n"
                "set-file onLoad nul.txt\n"
                "get onLoad\n"
                "set-file onLoad nosuch.txt\n"
                "quit\n"),
            0)
      << err_;
  // Viewer 2 finds no j although viewer 1 has just set one. The line that follows is joined on to
  // tie the empty answer to this place in the script.
  EXPECT_TRUE(has("call GetShellVar = \ncall RunCommands = undefined\n")) << out_;
  // Viewer 1 still has 1 after viewer 2 set its own j to 2.
  EXPECT_TRUE(has("call GetShellVar = {\n \"j\": 1\n}\n")) << out_;
  EXPECT_TRUE(has("evaluate: first()\n")) << out_;  // the bytes were read from memory
  // Only viewer 1 was given project data, so the other one's onLoad must not run.
  EXPECT_FALSE(has("evaluate: second()\n")) << out_;
  // No line about a URL at all: the project came from the bytes handed over and no request was
  // made for it.
  EXPECT_FALSE(has("url")) << out_;
  // There are two viewers, so number 3 has no object to ask; the host says so and goes on with the
  // script.
  EXPECT_TRUE(has("get pluginVersion: no scriptable object\n")) << out_;
  // The length is needed because of the zero byte: 13 characters up to the space after the equals
  // sign, then a, zero and b make 16, and the line's end is not compared.
  EXPECT_TRUE(has(std::string("get onLoad = a\0b\n", 16))) << out_;
  EXPECT_TRUE(has("set-file onLoad: cannot read nosuch.txt\n")) << out_;
}

TEST_F(PageRun, TheBundledScriptingPageRunsAsTheReadmeSays) {
  // The top folder as the README runs it from: the picture goes to build/.
  ASSERT_EQ(mkdir(path("examples").c_str(), 0700), 0);
  // The page stores its picture in build/, so the folder has to be there before the run.
  ASSERT_EQ(mkdir(path("build").c_str(), 0700), 0);
  std::string copy = "cp '" VKB_SOURCE_DIR "/examples/ala.pdb' '" VKB_SOURCE_DIR
                     "/examples/scripting.page' '" + path("examples") + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  // The script is read from the copy and run as page.txt in the test folder, so its relative names
  // under examples/ and build/ are found there and not in the source tree.
  std::ifstream in(path("examples/scripting.page"));
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(run(page, "--origin examples"), 0) << err_;
  const char* lines[] = {"evaluate: loaded()\n", "get pluginVersion = 116\n",
                         "get slideButtonScale = 150\n", "call GetShellVar = {\n \"i\": 6\n}\n",
                         "call GetShellVar = {\n \"s\": \"two words\"\n}\n",
                         "snapshot: build/scripting.png 320x240\n"};
  for (const char* line : lines) EXPECT_TRUE(has(line)) << line << "\n---\n" << out_;
  EXPECT_TRUE(std::ifstream(path("build/scripting.png")).good());
  // The page also tries a unix command. It is refused, and the run still ends with status 0.
  EXPECT_TRUE(errorHas("unix command is disabled in auto startup sctipts")) << err_;
}

// Page scripts that outgrow the memory budget end with its message; the
// viewer's object is the same afterwards, its picture is unchanged, and it
// still draws what the page asks next.
TEST_F(PageRun, AScriptEndedByItsBudgetLeavesTheViewerIntact) {
  ASSERT_EQ(mkdir(path("examples").c_str(), 0700), 0);
  std::string copy = "cp '" VKB_SOURCE_DIR "/examples/ala.pdb' '" + path("examples") + "'";
  ASSERT_EQ(std::system(copy.c_str()), 0);
  // The same three questions are put before and after the probes, so that the two sets of answers
  // can be compared as text.
  const char kObject[] = "call RunCommands \"atoms = Nof(a_*.//)\\nnames = Name(a_*.)\"\n"
                         "call GetShellVar \"atoms\"\ncall GetShellVar \"names\"\n"
                         "call IsDisplayed \"pdb\"\n";
  // The string has 2 characters and doubles with each step, so it would reach 268435456 (2 to the
  // 28th) after 27 of the 40 steps. The array would reach 67108864 (2 to the 26th) elements after
  // 26 of its 30. Both comparisons come out true only if the growth stopped before that.
  ASSERT_EQ(run(std::string("embed width=160 height=120 src=examples/ala.pdb\n"
                            "wait 1500\n") +
                    kObject +
                    "snapshot before.png 1\n"
                    "call RunCommands \"s = \\\"ab\\\"\\nfor i = 1, 40\\ns = s + s\\nendfor\\n"
                    "short = Length(s) < 268435456\"\n"
                    "call GetShellVar \"short\"\n"
                    "call RunCommands \"v = {1}\\nfor i = 1, 30\\nv = v // v\\nendfor\\n"
                    "small = Nof(v) < 67108864\"\n"
                    "call GetShellVar \"small\"\n" +
                    kObject +
                    "snapshot after.png 1\n"
                    "call RunCommands \"undisplay a_*.\"\n"
                    "wait 500\n"
                    "snapshot changed.png 1\n"
                    "quit\n",
                "--origin examples"),
            0)
      << err_;
  const char* kBudget = "[3265] a script from a web page may take no more than 256 MB for its values";
  // The first position is kept so that a second search can start behind it: each of the two probes
  // must bring its own message.
  size_t first = err_.find(kBudget);
  ASSERT_NE(first, std::string::npos) << err_;
  EXPECT_NE(err_.find(kBudget, first + 1), std::string::npos) << err_;  // once for each probe
  EXPECT_TRUE(has("call GetShellVar = {\n \"short\": true\n}\n")) << out_;
  EXPECT_TRUE(has("call GetShellVar = {\n \"small\": true\n}\n")) << out_;
  // All three answers in a row, as one text: six atoms, one object named pdb, and that object
  // displayed. It has to occur twice, once from before the probes and once from after.
  const char* kIntact =
      "call GetShellVar = {\n \"atoms\": 6\n}\ncall GetShellVar = {\n \"names\": [\"pdb\"]\n}\n"
      "call IsDisplayed = true\n";
  size_t before = out_.find(kIntact);
  ASSERT_NE(before, std::string::npos) << out_;
  EXPECT_NE(out_.find(kIntact, before + 1), std::string::npos) << out_;
  // Reads a whole file; one that cannot be opened comes back as an empty string.
  auto bytes = [&](const char* name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const char* line : {"snapshot: before.png 160x120\n", "snapshot: after.png 160x120\n",
                           "snapshot: changed.png 160x120\n"})
    EXPECT_TRUE(has(line)) << line << out_;
  // Without this check two missing pictures would be equal and the next comparison would pass.
  EXPECT_FALSE(bytes("before.png").empty());
  // Compares the files byte for byte, so the same view has to give exactly the same picture each
  // time it is drawn.
  EXPECT_EQ(bytes("before.png"), bytes("after.png"));
  // Undisplaying the object must change the picture, which shows that the viewer still redraws and
  // that the equality above is not that of a frozen image.
  EXPECT_NE(bytes("after.png"), bytes("changed.png"));
}

}  // namespace scriptable_gui_test
