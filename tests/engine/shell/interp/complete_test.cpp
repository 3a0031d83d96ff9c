// Tests of file-name completion inside double quotes: a unique file closes
// the quote, a directory gets '/', a longer common prefix is inserted,
// several names are listed, no match or a name that is no pattern beeps;
// and the command words that choose the file kinds.
#include "engine/shell/interp/complete.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"
#include "tests/engine/testshell.h"

namespace complete_test {

using testshell::drain;

class FileCompletionTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    dir = home + "/files/";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    for (const char* f : {"pdb1.pdb", "pdb2.pdb", "alpha.pdb", "notes.txt", "beta.PDB.gz"})
      std::ofstream(dir + f) << "x";
    ASSERT_EQ(mkdir((dir + "subdir").c_str(), 0700), 0);
    int type = 0;
    static_cast<S_VALO*>(fnimnaValue("l_beep", &type))->value = 0;
  }
  // The line after typing keys on a new line.
  std::string type(const std::string& keys) {
    sh->edllStart = 1;
    for (unsigned char c : keys) edll(c);
    return sh->wkinst;
  }
  std::string dir;
};

struct Case {
  std::string keys;
  std::string line;
};

TEST_F(FileCompletionTest, QuotedNames) {
  const std::string q = "read pdb \"" + dir;
  const Case cases[] = {
      {q + "al\t", q + "alpha.pdb\" "},         // unique: the quote closes
      {q + "su\t", q + "subdir/"},              // a directory: '/'
      {q + "pd\t", q + "pdb"},                  // the common prefix only
      {q + "pdb\t", q + "pdb"},                 // nothing more in common: listed
      {q + "no\t", q + "no"},                   // notes.txt is no PDB file
      {q + "be\t", q + "beta.PDB.gz\" "},       // any case, a compression suffix
      {q + "notes.\t", q + "notes.txt\" "},     // a typed extension matches any kind
      {q + "zz\t", q + "zz"},                   // no match
      {q + "a(\t", q + "a("},                   // no pattern
      {"call \"" + dir + "no\t", "call \"" + dir + "notes.txt\" "},  // call: any file
      {"set directory \"" + dir + "no\t", "set directory \"" + dir + "notes.txt\" "},
      {"show \"" + dir + "al\t", "show \"" + dir + "al"},           // no file kind: beep
  };
  for (const Case& c : cases) EXPECT_EQ(type(c.keys), c.line) << c.keys;
}

TEST_F(FileCompletionTest, SeveralNamesAreListedInColumns) {
  drain(out);
  type("read pdb \"" + dir + "pdb\t");
  std::string shown = drain(out);
  EXPECT_NE(shown.find("    \npdb1.pdb pdb2.pdb \n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("vek/def> read pdb"), std::string::npos) << shown;
}

// The completion goes on inside a completed directory.
TEST_F(FileCompletionTest, ContinuesInsideADirectory) {
  std::ofstream(dir + "subdir/inner.pdb") << "x";
  std::string q = "read pdb \"" + dir;
  EXPECT_EQ(type(q + "su\tin\t"), q + "subdir/inner.pdb\" ");
}

TEST_F(FileCompletionTest, DirectCallCounts) {
  sh->wkinst[0] = 0;
  int cursor = 0;
  EXPECT_EQ(fileNameCompletion((dir + "pdb").c_str(), "*.pdb", static_cast<int>(dir.size()) + 4,
                               &cursor), 2);
  EXPECT_EQ(fileNameCompletion((dir + "q").c_str(), "*.pdb", static_cast<int>(dir.size()) + 2,
                               &cursor), 0);
}

}  // namespace complete_test
