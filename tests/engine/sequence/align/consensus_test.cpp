// Tests of the consensus character of a column: the residue groups of the
// count form (and its bit-set twin over every pair and triple of
// letters), the CONSENSUS table's rows, alternative symbols, strength and
// rows changed by command, columns of an alignment with a replaced member,
// a missing table.
#include "engine/sequence/align/consensus.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/sequence/align/alitext.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace consensus_test {

namespace ev = exprvalues;

// The counts of the letters of column (A to Z, '[' as the 27th).
char byCounts(const std::string& column, int nseq) {
  int counts[27] = {};
  for (char c : column) counts[c - 'A']++;
  return consensusChar(counts, nseq);
}

TEST(ConsensusChar, GroupsOfTheLettersPresent) {
  struct {
    const char* column;
    int nseq;
    char want;
  } cases[] = {
      {"AAA", 3, 'A'}, {"AA", 3, ' '}, {"DE", 2, '-'}, {"AG", 2, '^'}, {"CY", 2, '~'},
      {"WK", 2, '.'},  {"KR", 2, '+'}, {"FW", 2, '#'}, {"FH", 2, '%'}, {"ACGSACGS", 8, '^'},
      {"A[", 2, '.'},  {"[[", 2, '['}, {"", 0, ' '},   {"DDDE", 3, '-'},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(byCounts(t.column, t.nseq), t.want) << t.column;
    int counts[27] = {};
    for (const char* p = t.column; *p; p++) counts[*p - 'A']++;
    EXPECT_EQ(consensusCharOld(counts, t.nseq), t.want) << t.column;
  }
}

TEST(ConsensusChar, BothFormsAgreeOnEveryPairAndTriple) {
  for (int x = 0; x < 27; x++)
    for (int y = x; y < 27; y++)
      for (int z = y; z < 27; z++)
        for (int gap = 0; gap < 2; gap++) {
          int counts[27] = {};
          counts[x]++;
          counts[y]++;
          counts[z]++;
          ASSERT_EQ(consensusChar(counts, 3 + gap), consensusCharOld(counts, 3 + gap)) << x << " " << y << " " << z;
        }
}

class ConsensusTableTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  char column(const char* text, int alternative = 0) {
    return consensusCharTable(nullptr, text, 0, alternative, -1, nullptr);
  }
};

TEST_F(ConsensusTableTest, DefaultRowsAndStrength) {
  struct {
    const char* text;
    double strength;
    int alternative;
    char want;
  } cases[] = {
      {"LLLLLLLLLV", 0.5, 0, 'L'},   // 90 % L
      {"LLLLLLLLVI", 0.5, 0, '#'},   // 80 % L, hydrophobic 100 %
      {"LLLLLLLLVI", 0.5, 1, 'h'},
      {"LLLLLLLLLV", 1.0, 0, '#'},   // only 100 % passes
      {"LLLLLLLLVI", 1.0, 0, '#'},
      {"LLLLLLLLVI", 0.0, 0, 'L'},   // 70 % suffices
      {"LLLLLVVVVV", 0.5, 0, '#'},
      {"KKKKKKKKRR", 0.5, 0, '+'},
      {"KKKKKKKKRR", 0.5, 1, 'p'},
      {"DDDDDDEEE-", 0.5, 0, '-'},   // 90 % D|E
      {"DDDDDDEEEE", 0.5, 1, 'n'},
      {"----------", 0.5, 0, ' '},
      {"----------", 0.5, 1, 'g'},
      {"MMMMMMMMMM", 0.5, 1, 'M'},   // a row without alternative keeps its symbol
      {"ZZZZZZZZZZ", 0.5, 0, '.'},   // no row for Z
      {"LLLLLLV", 0.5, 0, 'L'},      // 6 of 7: 85.7 % counts 85, the row's fraction
      {"LLLLLV", 0.5, 0, '#'},       // 5 of 6: 83 %
      {"", 0.5, 0, '.'},
  };
  for (const auto& t : cases) {
    setReal("consensusStrength", t.strength);
    EXPECT_EQ(column(t.text, t.alternative), t.want) << t.text << " strength " << t.strength;
  }
}

TEST_F(ConsensusTableTest, RowsChangedByCommand) {
  run("CONSENSUS.fraction[12] = 50\nCONSENSUS.residues[1] = \"AG\"\nCONSENSUS.symbol[1] = \"Aa\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(column("LLLLLVVVVV"), 'L');  // row 12 (L) now needs half
  EXPECT_EQ(column("AAAAGGGGGG"), 'A');  // row 1 counts A and G, before the G row
  EXPECT_EQ(column("AAAAGGGGGG", 1), 'a');
  EXPECT_EQ(column("CCCCCCCCCC"), 'C');
}

// Without the symbol column the table can not be used: the message, 0,
// and a consensus line that ends at once.
TEST_F(ConsensusTableTest, MissingColumnEndsTheLine) {
  int type = 0;
  S_VASTAY* symbols = static_cast<S_VASTAY*>(fnimnaValue("CONSENSUS.symbol", &type));
  ASSERT_EQ(type, WD_SARRAY);
  ASSERT_EQ(mvimshob(symbols->name, "CONSENSUS.gone"), 1);
  S_VASE* a = ev::sequence("a", "KK");
  S_VAAL* ali = ev::alignment("ali", {a}, {{0, 1}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(column("LLLL"), 0);
  char line[8] = "xxxxxxx";
  EXPECT_STREQ(trseal(0, ali, line, -1, 0, 2, 0, sizeof line), "");
  std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(reported.find("table \"CONSENSUS\" was not read!"), std::string::npos) << reported;
  // The counts need no table.
  EXPECT_STREQ(trseal(0, ali, line, -1, 0, 2, 1, sizeof line), "KK");
  ASSERT_EQ(mvimshob(symbols->name, "CONSENSUS.symbol"), 1);
  EXPECT_EQ(column("LLLL"), 'L');
}

TEST_F(ConsensusTableTest, AlignmentColumnWithAReplacedMember) {
  S_VASE* a = ev::sequence("a", "KK");
  S_VASE* b = ev::sequence("b", "KR");
  S_VASE* c = ev::sequence("c", "RK");
  S_VASE* r = ev::sequence("r", "WW");
  S_VAAL* ali = ev::alignment("ali", {a, b, c}, {{0, 1}, {0, 1}, {0, -1}});
  struct {
    int column, replaced;
    const S_VASE* replacement;
    char want;
  } cases[] = {
      {0, -1, nullptr, '+'},  // K K R
      {1, -1, nullptr, '.'},  // K R -
      {0, 2, r, '.'},         // K K W
      {0, 2, nullptr, '+'},   // no replacement: the member itself
      {1, 2, r, '.'},         // the replacement at a gap is still a gap
  };
  for (const auto& t : cases)
    EXPECT_EQ(consensusCharTable(ali, nullptr, t.column, 0, t.replaced, t.replacement), t.want)
        << t.column << " " << t.replaced;
}

}  // namespace consensus_test
