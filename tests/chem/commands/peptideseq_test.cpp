// The residue-sequence text made from one-letter sequences (terminal
// groups, separators, first residue numbers, X as unk, letters without a
// residue skipped with a warning) and from three-letter names.
#include "chem/commands/peptideseq.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/forcefield/energy/restypes.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/testscript.h"

namespace peptideseq_test {

class PeptideSeqTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(rd_rety(0, KF_simple), 1);
    setLogical("l_warn", 0);
  }
};

struct Case {
  const char* input;
  int first;
  const char* text;
};

TEST_F(PeptideSeqTest, OneLetterSequences) {
  const Case cases[] = {
      {"AGS", 1, "ml a\nse 0 nh3+ ala gly ser coo-\n"},
      {"AG,S", 1, "ml a\nse 0 nh3+ ala gly coo-\nml b\nse 0 nh3+ ser coo-\n"},
      {"A.G;S", 10, "ml a\nse 9 nh3+ ala coo-\nml b\nse 9 nh3+ gly coo-\nml c\nse 9 nh3+ ser coo-\n"},
      {"A X-G 1", 1, "ml a\nse 0 nh3+ ala unk gly coo-\n"},
      {"AJB", -3, "ml a\nse -4 nh3+ ala coo-\n"},
      {"", 1, "ml a\nse 0 nh3+ coo-\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(oneLetterText(c.input, c.first), c.text) << c.input;
}

TEST_F(PeptideSeqTest, UnknownLettersAreSkippedWithAWarning) {
  setLogical("l_warn", 1);
  std::string reported = testshell::errorsOf([] { EXPECT_EQ(oneLetterText("AJ", 1), "ml a\nse 0 nh3+ ala coo-\n"); });
  reported += testshell::drain(err);
  EXPECT_NE(reported.find(" Warning> skipping unknown residue 'J'\n"), std::string::npos) << reported;
}

// Past 26 molecules the names go on as spreadsheet columns.
TEST_F(PeptideSeqTest, MoleculeNamesAfterZ) {
  std::string many(27, ',');
  std::string text = oneLetterText(many.c_str(), 1);
  EXPECT_NE(text.find("\nml z\n"), std::string::npos);
  EXPECT_NE(text.find("\nml aa\n"), std::string::npos);
  EXPECT_NE(text.find("\nml ab\n"), std::string::npos);
}

TEST_F(PeptideSeqTest, ThreeLetterNames) {
  EXPECT_EQ(threeLetterText("ala gly,ser"), "\nml a\nse ala gly\nml b\nse ser\n");
  EXPECT_EQ(threeLetterText("ala"), "\nml a\nse ala\n");
}

// Through the build command: a one-letter sequence gets its terminal
// groups around the residues, a one-line text starting "se " is passed on
// as residue-sequence text, and string without a text is the error.
TEST_F(PeptideSeqTest, BuildString) {
  const testscript::Script scripts[] = {
      {"build string \"AGS\" name=\"p\"\nprint Name(a_p.*/*)\n", "ala gly ser \n", nullptr},
      {"build string \"se ala gly\" name=\"q\"\nprint Name(a_q.*/*)\n", "ala gly \n", nullptr},
  };
  setLogical("l_info", 0);
  check(scripts, sizeof scripts / sizeof scripts[0]);
  run("build string\n");
  EXPECT_NE(reported.find("[831] no VEK-sequence string specified"), std::string::npos) << reported;
}

}  // namespace peptideseq_test
