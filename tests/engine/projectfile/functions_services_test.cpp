// The built-in functions the alignment text relies on: frame-1 and
// by-position translation under the standard code, and the pairwise score with its
// gap costs, identities, shorter length and aligned pairs.
#include "engine/projectfile/functions_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/forcefield/compmatrix.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testseq.h"

namespace functions_services_test {

class FunctionsServicesTest : public testscript::ScriptTest {};

TEST_F(FunctionsServicesTest, TranslationOfReadingFrameOne) {
  struct {
    const char* bases;
    const char* protein;
  } cases[] = {
      {"ATGTGGTAA", "MW*"},
      {"augUUUtga", "MF*"},   // either case, U as T
      {"ATGNNNCCG", "MXP"},   // a codon with another letter
      {"ATGAC", "M"},         // an incomplete last codon is left out
      {"GGGAAACCCTTT", "GKPF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    testseq::Seq s("d", c.bases);
    char out[16] = "garbage";
    ASSERT_EQ(DnaTranslate2(&s.se, out, 1, nullptr), 1) << c.bases;
    EXPECT_STREQ(out, c.protein) << c.bases;
  }
  char out[4];
  EXPECT_EQ(DnaTranslate2(nullptr, out, 1, nullptr), 0);
  // Frames other than 1 and the position mode are not translated.
  testseq::Seq s("d", "ATGTGG");
  EXPECT_EQ(DnaTranslate2(&s.se, out, 2, nullptr), 0);
}

// Position by position: the codon starting at every base, then the letter
// the last two bases fix (fourfold-degenerate pairs only), then X.
TEST_F(FunctionsServicesTest, TranslationByPosition) {
  struct {
    const char* bases;
    const char* protein;
  } cases[] = {
      {"ATGAAAGTT", "M*EKKSVXX"},  // TT? is F or L
      {"ATGGC", "MWGAX"},          // GC? is always A
      {"AUG", "MXX"},
      {"CCNGC", "XXXAX"},          // a base N spoils every codon it is in
      {"GG", "GX"},
  };
  for (const auto& c : cases) {
    testseq::Seq s("d", c.bases);
    char out[16] = "garbage";
    ASSERT_EQ(DnaTranslate2(&s.se, out, kTranslateByPosition, nullptr), 1) << c.bases;
    EXPECT_STREQ(out, c.protein) << c.bases;
  }
  // Fewer than two bases: nothing written.
  for (const char* bases : {"A", ""}) {
    testseq::Seq s("d", bases);
    char out[4] = "abc";
    EXPECT_EQ(DnaTranslate2(&s.se, out, kTranslateByPosition, nullptr), 1);
    EXPECT_STREQ(out, "abc");
  }
}

// A three-residue gap in the first member and one in the second: each
// gap costs the opening and its extensions, scaled by the identity factor.
TEST_F(FunctionsServicesTest, PairwiseScoreWithAMatrixAndGaps) {
  testseq::Seq a("a", "AWCK"), b("b", "AGGGWCKL");
  // a: A . . . W C K -     b: A G G G W C K L
  int ra[8] = {0, -1, -1, -1, 1, 2, 3, -1}, rb[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  int* rows[2] = {ra, rb};
  S_VASE* members[2] = {&a.se, &b.se};
  S_VAAL ali = {};
  ali.se = members;
  ali.al = rows;
  ali.nseq = 2;
  ali.length = 8;
  int type = 0;
  S_VADBAY* gap = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_GE(gap->size, 2);
  gap->pt[0] = 3;
  gap->pt[1] = 0.5;
  // Without a matrix identities score 1.
  EXPECT_EQ(pairAliScore(&ali), 0);  // no statistics, no significance
  EXPECT_EQ(ali.nID, 4);
  EXPECT_EQ(ali.nOverlap, 4);
  EXPECT_EQ(ali.Lmin, 4);
  EXPECT_DOUBLE_EQ(ali.gapScore, 3 + 2 * 0.5);
  EXPECT_DOUBLE_EQ(ali.score, 4 - 4.0);
  // With a matrix (A-A 4, W-W 11, C-C 9, K-K 5) and the identity factor 2.
  S_CMMT m = {};
  m.m[0][0] = 4, m.m['W' - 'A']['W' - 'A'] = 11, m.m[2][2] = 9, m.m['K' - 'A']['K' - 'A'] = 5;
  S_CMMT* saved = sh->cmmt[0];
  int savedCount = sh->ncmmt;
  double savedIdentity = sh->cmIdentity;
  sh->cmmt[0] = &m;
  sh->ncmmt = 1;
  sh->cmIdentity = 2;
  pairAliScore(&ali);
  EXPECT_DOUBLE_EQ(ali.gapScore, 8);
  EXPECT_DOUBLE_EQ(ali.score, 29 - 8.0);
  // b: W . . . . C K .: the pair A-W scores 0.
  b.letters = "WCK";
  b.se.length = 3;
  int rb2[8] = {0, -1, -1, -1, -1, 1, 2, -1};
  rows[1] = rb2;
  pairAliScore(&ali);
  EXPECT_EQ(ali.nID, 2);
  EXPECT_EQ(ali.nOverlap, 3);
  EXPECT_EQ(ali.Lmin, 3);
  // The first member's W between the pairs A-W and C-C is a gap of one.
  EXPECT_DOUBLE_EQ(ali.gapScore, 2 * 3.0);
  EXPECT_DOUBLE_EQ(ali.score, 9 + 5 - 6.0);
  sh->cmmt[0] = saved;
  sh->ncmmt = savedCount;
  sh->cmIdentity = savedIdentity;
}

}  // namespace functions_services_test
