// Tests of the small modelling services: the synthesis-step count in its
// strict and lenient forms, the Occupancy function over the 25-letter
// windows of a text or sequence, and the renaming of a table's elements
// with its checks made before any element changes.
#include "engine/objects/commands/smallutils.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"

namespace smallutils_test {

// The bases come round in the fixed order T, G, C, A, and a letter waits for its next turn. "GT"
// takes 5 steps: G is reached at step 2, then C and A pass before T comes at step 5. "AA" takes 8,
// two whole rounds.
TEST(NofAffyStepsTest, CountsCyclesOfTGCA) {
  const struct {
    const char* letters;
    int length;
    int steps;
  } cases[] = {
      {"A", 0, 4},       {"T", 0, 1},      {"TGCA", 0, 4},   {"TGCAT", 0, 5}, {"AT", 0, 5},
      {"TT", 0, 5},      {"GT", 0, 5},     {"AA", 0, 8},     {"TX", 0, 99},   {"XT", 0, 99},
      {"TXA", 0, 99},    {"", 0, 99},      {"tgca", 0, 99},  {"TGCAXX", 4, 4}, {"TGCATT", 5, 5},
      {"TG", 10, 2},
  };
  // A length of 0 takes the whole text, 4 cuts "TGCAXX" before its bad letters, and 10 on "TG"
  // stops at the end of the text. The value 99 means no valid count, from a foreign or lower-case
  // letter or an empty text.
  for (const auto& c : cases) EXPECT_EQ(NofAffySteps(c.letters, c.length), c.steps) << c.letters;
  EXPECT_EQ(NofAffySteps(nullptr, 0), 99);
}

TEST(NofAffyStepsTest, TheLenientFormSkipsOtherLettersAndCase) {
  const struct {
    const char* letters;
    int steps;
  } cases[] = {{"TGCA", 4}, {"tgca", 4}, {"TNA", 4}, {"", 0}, {"xx", 0}, {"AxA", 8}};
  // With no usable letter the lenient form gives 0, not 99. The x in "AxA" costs no step, so the
  // result is that of "AA".
  for (const auto& c : cases) EXPECT_EQ(cycleSteps(c.letters, 0, true), c.steps) << c.letters;
}

class SmallUtilsTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // Info lines are off because the Occupancy cases compare the whole printed text.
    setLogical("l_info", 0);
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    exprvalues::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  bool known(const char* name) { return fnimna(name, nullptr) != WD_UNKNOWN; }
};

TEST_F(SmallUtilsTest, OccupancyOfTextsAndSequences) {
  std::string tail;
  // A text of n letters gives n values, and the last 24 starts have no full window of 25. For the
  // 26 letters of the first case, the window at T needs 25 steps and the one at G needs 26, as it
  // waits one step first.
  for (int i = 0; i < 24; i++) tail += " 99";
  const struct {
    const char* script;
    std::string printed;
  } cases[] = {
      {"print Occupancy(\"TGCATGCATGCATGCATGCATGCATG\")\n", "25 26" + tail + " \n"},
      {"print Occupancy(\"TGCAXGCATGCATGCATGCATGCATG\")\n", "99 99" + tail + " \n"},
      {"print Occupancy(\"ACGTACGTAC\")\n", "99 99 99 99 99 99 99 99 99 99 \n"},
      {"print Occupancy(s1)\n", "25" + tail + " \n"},
  };
  exprvalues::sequence("s1", "TGCATGCATGCATGCATGCATGCAT");
  for (const auto& c : cases) {
    run(c.script);
    EXPECT_EQ(printed, c.printed) << c.script;
    EXPECT_EQ(reported, "") << c.script;
  }
  run("print Occupancy(\"\")\n");
  EXPECT_NE(reported.find("[1754]"), std::string::npos) << reported;
}

TEST_F(SmallUtilsTest, RenamingTableElements) {
  S_VATB* t = exprvalues::table("t", {1, 2}, {0.5, 1.5}, {"a", "b"});
  ASSERT_EQ(renameTabElements(t, "u"), 1);
  for (const char* name : {"u.n", "u.x", "u.s"}) EXPECT_TRUE(known(name)) << name;
  EXPECT_FALSE(known("t.n"));
  // A second call on elements already renamed only warns, with l_bug.
  setLogical("l_bug", 1);
  // This call does not go through run(), so its messages are collected here from both stderr and
  // the shell's error stream.
  testing::internal::CaptureStderr();
  EXPECT_EQ(renameTabElements(t, "u"), 1);
  std::string warned = testing::internal::GetCapturedStderr() + testshell::drain(err);
  setLogical("l_bug", 0);
  EXPECT_NE(warned.find(" Warning> [91] already renamed : u.n"), std::string::npos) << warned;
  EXPECT_TRUE(known("u.x"));
}

TEST_F(SmallUtilsTest, ABadOrTooLongNameRenamesNothing) {
  S_VATB* t = exprvalues::table("t", {1}, {0.5}, {"a"});
  // An element named after a third table of the new name's length.
  ASSERT_EQ(mvimshob(static_cast<S_VAANY*>(t->tb[2])->name, "v.s"), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(renameTabElements(t, "u"), 0);
  std::string reportedText = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reportedText.find("[946] bad element name  v.s  in table  t"), std::string::npos) << reportedText;
  // The bad element is the last one, so renaming while checking would already have changed t.n and
  // t.x.
  EXPECT_TRUE(known("t.n"));
  EXPECT_TRUE(known("t.x"));
  // Puts the proper name back, so that the next refusal can come from the length alone.
  ASSERT_EQ(mvimshob(static_cast<S_VAANY*>(t->tb[2])->name, "t.s"), 1);
  const std::string longName(125, 'q');
  testing::internal::CaptureStderr();
  EXPECT_EQ(renameTabElements(t, longName.c_str()), 0);
  reportedText = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reportedText.find("[947] new name \"" + longName + ".n\" is too long."), std::string::npos)
      << reportedText;
  EXPECT_TRUE(known("t.n"));
}

}  // namespace smallutils_test
