// Tests of the command syntax file reader: the records that fill an entry,
// the lines it ignores, the range of command numbers and the closing line.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/read/rdcmsx.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace rdcmsx_test {

class SyntaxFileTest : public testscript::ScriptTest {
protected:
  // Reads text as the syntax file; the result, with what was said.
  int read(const std::string& text, const char* name = "syn.men") {
    const std::string path = home + "/" + name;
    testshell::writeFile(path, text);
    testing::internal::CaptureStderr();
    int r = rd_cmsx(path.c_str());
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    return r;
  }
  const S_CMSX& entry(int number) { return sh->cmsx[number - 1]; }
  static std::string text(const char* s) { return s ? s : "(none)"; }
};

TEST_F(SyntaxFileTest, RecordsFillTheEntries) {
  setLogical("l_info", 1);
  const std::string file =
      "HELP before any command\n"
      "IDID 3\n"
      "MENU ignored\n"
      "COMM read\n"
      "COMM  more\n"
      "COMM  text\n"
      "HELP first help\n"
      "HELP reads files\n"
      "SYNT   read <what>; the kind\n"
      "SYNT read pdb\n"
      "other line\n"
      "IDID 300\n"
      "COMM last\n"
      "IDID 3\n"
      "SYNT read all;  all-files\n";
  ASSERT_EQ(read(file), 1) << reported;
  EXPECT_NE(reported.find(" Info> syntax of 3 commands read from " + home + "/syn.men"), std::string::npos)
      << reported;
  EXPECT_EQ(sh->nCmsx, 3);
  const S_CMSX& e = entry(3);
  EXPECT_EQ(text(e.command), "read");
  EXPECT_EQ(text(e.continuation), " more text");
  EXPECT_EQ(text(e.help), "reads files");
  // The later run of syntax lines replaces the earlier one.
  ASSERT_EQ(e.nSyntax, 1);
  EXPECT_EQ(text(e.syntax[0]), "read all");
  EXPECT_EQ(text(e.notes[0]), "all-files");
  EXPECT_EQ(text(entry(300).command), "last");
  EXPECT_EQ(entry(300).continuation, nullptr);
  EXPECT_EQ(entry(1).help, nullptr);
}

TEST_F(SyntaxFileTest, SyntaxLinesAndNotes) {
  ASSERT_EQ(read("IDID 7\nSYNT   a b; note; more\nSYNT plain\nSYNT x;\n"), 1) << reported;
  const S_CMSX& e = entry(7);
  ASSERT_EQ(e.nSyntax, 3);
  const char* want[][2] = {{"a b", "note; more"}, {"plain", ""}, {"x", ""}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(text(e.syntax[i]), want[i][0]) << i;
    EXPECT_EQ(text(e.notes[i]), want[i][1]) << i;
  }
}

// Numbers outside 1 to 300 name no entry; the entries before stay.
TEST_F(SyntaxFileTest, CommandNumbersOutOfRange) {
  const struct {
    const char* number;
    int result;
  } cases[] = {{"300", 1}, {"1", 1}, {"301", 0}, {"0", 0}, {"-4", 0}, {"junk", 0}};
  for (const auto& c : cases) {
    int r = read("IDID 2\nCOMM kept\nIDID " + std::string(c.number) + "\nCOMM x\n");
    EXPECT_EQ(r, c.result) << c.number;
    if (!c.result) {
      EXPECT_NE(reported.find("[2495] command syntax ID"), std::string::npos) << c.number << reported;
    }
    EXPECT_EQ(text(entry(2).command), "kept") << c.number;
    EXPECT_EQ(sh->gbfibf, nullptr) << c.number;
  }
}

TEST_F(SyntaxFileTest, NamesAndMissingFiles) {
  // ".men" is added to a name without an extension.
  testshell::writeFile(home + "/plain.men", "IDID 5\nCOMM five\n");
  ASSERT_EQ(rd_cmsx((home + "/plain").c_str()), 1);
  EXPECT_EQ(text(entry(5).command), "five");
  testing::internal::CaptureStderr();
  EXPECT_EQ(rd_cmsx((home + "/none.men").c_str()), 0);
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find("[1823]"), std::string::npos) << said;
  EXPECT_EQ(text(entry(5).command), "five");
}

}  // namespace rdcmsx_test
