// Tests of delete system and rename system run as console scripts: what
// they do to files, their messages, and their refusal for a page's script,
// also from a text that a page's script pushed, touching no file.
#include "engine/shell/interp/sysfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/pagegate.h"
#include "tests/engine/testscript.h"

namespace sysfiles_test {

// Fixture for scripts that act on real files. Each test builds its names under home, and the
// checks look at the disk as well as at the text captured in reported and printed.
class SysFilesTest : public testscript::ScriptTest {
protected:
  std::string path(const char* name) { return home + "/" + name; }
  // F_OK asks only whether the name exists, so a file that cannot be read still counts as present.
  static bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }
  // Gives an empty string both for an empty file and for one that cannot be opened, so tests check
  // existence separately with exists.
  static std::string contents(const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // run, with every input that is left open closed afterwards.
  void script(const std::string& text, int mode = 0) {
    // Mode 0 runs the text as the console, while CMFI_AUTO_STARTUP runs it as a page's script.
    // Inputs a script leaves open must be closed, or the next script of the same test would start
    // on top of them.
    run(text.c_str(), mode);
    while (sh->inputDepth > 0) czcmfi();
  }
};

TEST_F(SysFilesTest, RenameMovesTheFileAndReplacesTheTarget) {
  testshell::writeFile(path("a"), "first");
  testshell::writeFile(path("b"), "old");
  script("rename system \"" + path("a") + "\" \"" + path("b") + "\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "  Info> file '" + path("a") + "' renamed to '" + path("b") + "'\n");
  EXPECT_FALSE(exists(path("a")));
  EXPECT_EQ(contents(path("b")), "first");
  // Without l_info nothing is printed.
  setLogical("l_info", 0);
  // The first rename printed a message, so expecting empty output here also relies on run starting
  // a fresh capture.
  script("rename system \"" + path("b") + "\" \"" + path("c") + "\"\n");
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(exists(path("c")));
}

TEST_F(SysFilesTest, RenameFailures) {
  script("rename system \"" + path("x") + "\"\n");
  EXPECT_NE(reported.find("Syntax:\n  rename system s_fileNameFrom s_fileNameTo\n"), std::string::npos)
      << reported;
  script("rename system \"" + path("missing") + "\" \"" + path("y") + "\"\n");
  EXPECT_NE(reported.find("file '" + path("missing") + "' does not exist\n"), std::string::npos)
      << reported;
  testshell::writeFile(path("here"), "x");
  // The parent no/such was never created, so the move itself fails, and the source must survive.
  script("rename system \"" + path("here") + "\" \"" + path("no/such/dir") + "\"\n");
  EXPECT_NE(reported.find("cannot rename '" + path("here") + "'"), std::string::npos) << reported;
  EXPECT_TRUE(exists(path("here")));
}

TEST_F(SysFilesTest, DeleteRemovesEveryNamedFile) {
  testshell::writeFile(path("d1"), "1");
  testshell::writeFile(path("d2"), "2");
  // The missing name stands between two real ones: a command that gave up at it would leave d2
  // behind.
  script("delete system \"" + path("d1") + "\" \"" + path("gone") + "\" \"" + path("d2") + "\"\n");
  EXPECT_FALSE(exists(path("d1")));
  EXPECT_FALSE(exists(path("d2")));
  EXPECT_NE(printed.find("  Info> file '" + path("d1") + "' removed\n"), std::string::npos) << printed;
  EXPECT_NE(reported.find(" Warning> skipping non-existing file '" + path("gone") + "'\n"),
            std::string::npos)
      << reported;
}

TEST_F(SysFilesTest, PageScriptsTouchNoFileOutsideTheirDirectory) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  // File names are appended to this directly, so the directory must end with its separator.
  std::string priv = pagePrivateDir();
  testshell::writeFile(path("keep"), "user");
  testshell::writeFile(priv + "mine", "page");
  // The console names the files; the page's script uses the names.
  script("s_keep = \"" + path("keep") + "\"\ns_taken = \"" + path("taken") + "\"\n");
  // Were the two variables not set, the refusals below could come from bad names and prove
  // nothing.
  ASSERT_EQ(reported, "");
  // Using variables keeps quotes out of the command, so it can be nested first in double and then
  // in single quotes.
  const std::string rename = "rename system s_keep s_taken";
  // The page's own file comes first, so a command that checked names one by one while deleting
  // would already have removed it before reaching the forbidden one.
  const std::string remove = "delete system \"" + priv + "mine\" \"" + path("keep") + "\"";
  struct {
    const char* what;
    std::string text;
  } refused[] = {
      {"rename", rename + "\n"},
      {"delete", remove + "\n"},
      {"rename from a pushed text", "call string \"" + rename + "\"\n"},
      {"rename from a text pushed by a pushed text",
       "call string \"call string '" + rename + "'\"\n"},
      {"rename into the page's directory", "rename system \"" + path("keep") + "\" \"" + priv + "x\"\n"},
  };
  // The cases share the same files, so each one depends on the refusals before it having changed
  // nothing.
  for (const auto& c : refused) {
    script(c.text, CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("a script from a web page cannot write this file"), std::string::npos)
        << c.what << ": " << reported;
    EXPECT_EQ(contents(path("keep")), "user") << c.what;
    EXPECT_FALSE(exists(path("taken"))) << c.what;
    EXPECT_TRUE(exists(priv + "mine")) << c.what;  // nothing was touched at all
  }
  // Inside its own directory a page's script may rename and delete.
  script("rename system \"" + priv + "mine\" \"" + priv + "ours\"\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(contents(priv + "ours"), "page");
  script("delete system \"" + priv + "ours\"\n", CMFI_AUTO_STARTUP);
  EXPECT_FALSE(exists(priv + "ours"));
  pageRemovePrivateDir();
}

}  // namespace sysfiles_test
