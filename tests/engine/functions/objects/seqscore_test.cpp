// The built-in functions the alignment text relies on: frame-1 and
// by-position translation under the standard code, and the pairwise score with its
// gap costs, identities, shorter length and aligned pairs.
#include "engine/projectfile/functions_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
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

// The extreme-value probability and its significance, with their cut at
// 1.618 z = -4.
TEST_F(FunctionsServicesTest, ExtremeValueProbability) {
  struct {
    double z, x, p;
  } cases[] = {
      {0, 0.6321205588285577, 0.19920},
      {-2.5, 1, 0},       // 1.618 z below -4: exactly 1 and 0
      {10, 9.399727e-8, 7.026885},  // small probabilities keep their digits
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Xval(c.z), c.x, c.x * 1e-3) << c.z;
    EXPECT_NEAR(pXval(c.z), c.p, 1e-4) << c.z;
  }
  EXPECT_EQ(Xval(-2.5), 1.0);
  EXPECT_EQ(pXval(-2.5), 0.0);
  // Above the cut the value is computed: below 1 by about 9e-12 at -2.
  EXPECT_LT(Xval(-2.0), 1.0);
  EXPECT_GT(pXval(-2.0), 0.0);
}

// Rows of the shell's statistics table, in table order, for the lookups.
class StatisticsTest : public FunctionsServicesTest {
protected:
  void SetUp() override {
    FunctionsServicesTest::SetUp();
    if (HasFatalFailure()) return;
    saved = sh->cmmtpa;
    savedCount = sh->ncmmtpa;
    const struct {
      const char* name;
      double open, extend, c9, c10, c11, c12;
    } rows[] = {
        {"blosum62", 2.0, 0.1, 2.106, 0.012, 1.094, 0.0035},
        {"blosum62", 2.4, 0.15, 1.889, 0.004, 1.092, 0.0011},
        {"blosum62", 2.8, 0.1, 1.815, 0.004, 1.076, 0.0009},
        {"blosum62", 2.8, 0.2, 1.777, 0.003, 1.076, 0.0007},
        {"gonnet", 2.4, 0.15, 2.819, 0.046, 1.57, 0.0056},
    };
    for (const auto& r : rows) {
      S_CMMTPA& t = table[n++];
      std::snprintf(t.name, sizeof t.name, "%s", r.name);
      t.open = r.open, t.extend = r.extend;
      t.stat[8] = r.c9, t.stat[9] = r.c10, t.stat[10] = r.c11, t.stat[11] = r.c12;
    }
    sh->cmmtpa = table;
    sh->ncmmtpa = n;
    setLogical("l_warn", 1);
  }
  void TearDown() override {
    if (sh) sh->cmmtpa = saved, sh->ncmmtpa = savedCount;
    FunctionsServicesTest::TearDown();
  }
  S_CMMTPA table[8] = {};
  int n = 0;
  S_CMMTPA* saved = nullptr;
  int savedCount = 0;
};

TEST_F(StatisticsTest, LookupTakesTheNearestRow) {
  struct {
    int quiet;
    const char* matrix;
    double open, extend;
    int row;  // index in the table, -1 none
    const char* reported;
  } cases[] = {
      {0, "blosum62", 2.4, 0.15, 1, ""},
      {0, "blosum62", 2.0, 0.1, 0, ""},  // not the row found before
      {0, "blosum62", 2.5, 0.15, 1,
       " Warning> [153] using statistics for blosum62 gapOpen=2.40 gapExtension=0.15 , not 2.50/0.15\n"},
      {1, "blosum62", 2.5, 0.15, -1, ""},
      {0x100, "blosum62", 2.5, 0.15, 1, "[153]"},  // only the lowest byte is the quiet flag
      // 2.8/0.15 lies as near to 2.8/0.1 as to 2.8/0.2: the earlier row
      {0, "blosum62", 2.8, 0.15, 2, "[153]"},
      {0, "Blosum62", 2.4, 0.15, -1, "[1369] no pP statistics available for the comp_matrix \"Blosum62\""},
      {1, "pam250", 2.4, 0.15, -1, ""},
  };
  for (const auto& c : cases) {
    testshell::drain(out), testshell::drain(err);
    std::string errors = testshell::errorsOf([&] {
      const S_CMMTPA* r = fnStat(c.quiet, c.matrix, c.open, c.extend);
      EXPECT_EQ(r, c.row < 0 ? nullptr : &table[c.row]) << c.matrix << " " << c.open << "/" << c.extend;
    });
    errors += testshell::drain(err) + testshell::drain(out);
    if (*c.reported)
      EXPECT_NE(errors.find(c.reported), std::string::npos) << errors;
    else
      EXPECT_EQ(errors, "") << c.matrix << " " << c.open;
  }
  // Without warnings the nearest row comes back silently.
  setLogical("l_warn", 0);
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(fnStat(0, "blosum62", 2.5, 0.15), &table[1]); });
  EXPECT_EQ(errors + testshell::drain(err) + testshell::drain(out), "");
}

// pP standardises the score by the row of the current matrix and
// gapFunction; without a row, or with other than two members, it is 0.
TEST_F(StatisticsTest, SignificanceOfATwoMemberAlignment) {
  testseq::Seq a("a", std::string(100, 'A')), b("b", std::string(80, 'A')), c("c", "AAA");
  S_VASE* members[3] = {&a.se, &b.se, &c.se};
  S_VAAL ali = {};
  ali.se = members;
  ali.nseq = 2;
  ali.score = 30;
  std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "blosum62");
  int type = 0;
  S_VADBAY* gap = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_GE(gap->size, 2);
  gap->pt[0] = 2.4, gap->pt[1] = 0.15;
  EXPECT_EQ(pP(&ali), 1);
  EXPECT_EQ(ali.Lmin, 80);
  double z = (30 - (0.004 * 80 + 1.889)) / (0.0011 * 80 + 1.092);
  EXPECT_DOUBLE_EQ(ali.pP, pXval(z));
  EXPECT_GT(ali.pP, 10);
  // three members: Lmin of the first two, pP 0
  ali.nseq = 3;
  ali.Lmin = 0;
  EXPECT_EQ(pP(&ali), 0);
  EXPECT_EQ(ali.Lmin, 80);
  EXPECT_EQ(ali.pP, 0);
  // no statistics for the matrix: reported, pP 0
  ali.nseq = 2;
  ali.pP = 5;
  std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "pam250");
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(pP(&ali), 0); });
  EXPECT_NE((errors + testshell::drain(err)).find("[1369]"), std::string::npos);
  EXPECT_EQ(ali.pP, 0);
}

// The accessibility weight: ends fixed at 1 and A, the arctangent step
// between them, the straight line when B is not positive.
TEST_F(FunctionsServicesTest, AccessibilityWeight) {
  int type = 0;
  S_VADBAY* f = static_cast<S_VADBAY*>(fnimnaValue("accFunction", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_GE(f->size, 4);
  EXPECT_DOUBLE_EQ(Faccx(0), 1);
  EXPECT_DOUBLE_EQ(Faccx(-0.5), 1);
  EXPECT_NEAR(Faccx(1), 0.33, 1e-12);
  EXPECT_DOUBLE_EQ(Faccx(1.5), 0.33);
  EXPECT_DOUBLE_EQ(FaccE(), -15);
  // continuous at both ends, falling, steepest at C
  EXPECT_NEAR(Faccx(1e-9), 1, 1e-6);
  EXPECT_NEAR(Faccx(1 - 1e-9), 0.33, 1e-6);
  EXPECT_GT(Faccx(0.1), Faccx(0.211));
  EXPECT_GT(Faccx(0.211) - Faccx(0.311), Faccx(0.6) - Faccx(0.7));
  f->pt[1] = 0;  // B = 0: the line
  EXPECT_DOUBLE_EQ(Faccx(0.5), (1 + 0.33) / 2);
  EXPECT_DOUBLE_EQ(Faccx(0.25), 1 - 0.25 * (1 - 0.33));
}

// Between two aligned pairs both members may skip residues: that is one
// gap charged by both steps (ZEGA: opening plus (3 + 2 - 3) extensions),
// and a column that both members leave empty is no gap.
TEST_F(FunctionsServicesTest, PairwiseGapsCountStepsOfBothMembers) {
  testseq::Seq a("a", "AGGWC"), b("b", "AKWC");
  // a: A G G - - W C     b: A - K - - W C  (columns 3 and 4 empty in both)
  int ra[7] = {0, 1, 2, -1, -1, 3, 4}, rb[7] = {0, -1, 1, -1, -1, 2, 3};
  int* rows[2] = {ra, rb};
  S_VASE* members[2] = {&a.se, &b.se};
  S_VAAL ali = {};
  ali.se = members;
  ali.al = rows;
  ali.nseq = 2;
  ali.length = 7;
  run("alignMethod = \"ZEGA\"\ngapFunction = {3., 0.5}\n");
  ASSERT_EQ(reported, "");
  pairAliScore(&ali);
  EXPECT_EQ(ali.nOverlap, 4);  // A-A, G-K, W-W, C-C
  // A-A to G-K: steps 2 and 1, 3 + 0 x 0.5; G-K to W-W across the empty
  // columns: steps 1 and 1, no gap.
  EXPECT_DOUBLE_EQ(ali.gapScore, 3);  // no matrix loaded: identity factor 1
  // Steps 3 and 2 in one go: one opening.
  int ra2[4] = {0, -1, -1, 3}, rb2[4] = {0, -1, -1, 2};
  rows[0] = ra2;
  rows[1] = rb2;
  ali.length = 4;
  pairAliScore(&ali);
  EXPECT_DOUBLE_EQ(ali.gapScore, 3 + 2 * 0.5);
}

}  // namespace functions_services_test
