// Score statistics and rescoring: the distribution functions against
// scipy, the statistics lookup and the significance of an alignment, the
// plain pairwise score with its gap costs, identities and aligned pairs,
// the accessibility weight, the burial-weighted score's fallback and the
// column strength.
#include "engine/functions/objects/pairscore.h"
#include "engine/functions/objects/scorestat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testseq.h"
#include "tests/engine/testshell.h"
#include "tests/engine/functions/objects/scipyref/distributions.h"
#include "engine/sequence/analysis/dbprofile.h"  // prepFacc, facc
#include "engine/shell/interp/vocabulary.h"

namespace scorestat_test {

class ScoreStatTest : public testscript::ScriptTest {};

// A three-residue gap in the first member and one in the second: each
// gap costs the opening and its extensions, scaled by the identity factor.
TEST_F(ScoreStatTest, PairwiseScoreWithAMatrixAndGaps) {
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
  // Without a matrix the identity is installed: identities score 1; it
  // has no statistics, so no significance.
  S_CMMT* saved = sh->cmmt[0];
  int savedCount = sh->ncmmt;
  double savedIdentity = sh->cmIdentity;
  char savedName[sizeof sh->cmmtName];
  std::memcpy(savedName, sh->cmmtName, sizeof savedName);
  sh->cmmt[0] = nullptr;
  sh->ncmmt = 0;
  testshell::drain(out);
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(pairAliScore(&ali), 0); });
  EXPECT_NE((errors + testshell::drain(err)).find("[1369] no pP statistics available for the comp_matrix \"ident\""),
            std::string::npos);
  EXPECT_EQ(testshell::drain(out), "\n# WARNING> pairAliScore: comp_matrix is not loaded, using identity matrix\n");
  EXPECT_STREQ(sh->cmmtName, "ident");
  ASSERT_NE(sh->cmmt[0], nullptr);
  EXPECT_EQ(sh->cmmt[0]->m[3][3], 1.0f);
  EXPECT_EQ(sh->cmmt[0]->m[3][4], 0.0f);
  EXPECT_EQ(sh->cmmt[0]->m[26][3], -4.2535293e37f);
  EXPECT_EQ(sh->cmmt[0]->m[3][26], -4.2535293e37f);
  S_CMMT* identity = sh->cmmt[0];
  EXPECT_EQ(ali.nID, 4);
  EXPECT_EQ(ali.nOverlap, 4);
  EXPECT_EQ(ali.Lmin, 4);
  EXPECT_DOUBLE_EQ(ali.gapScore, 3 + 2 * 0.5);
  EXPECT_DOUBLE_EQ(ali.score, 4 - 4.0);
  // With a matrix (A-A 4, W-W 11, C-C 9, K-K 5) and the identity factor 2.
  S_CMMT m = {};
  m.m[0][0] = 4, m.m['W' - 'A']['W' - 'A'] = 11, m.m[2][2] = 9, m.m['K' - 'A']['K' - 'A'] = 5;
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
  // A letter that is no upper-case letter is reported and counted, not scored.
  b.letters = "w";
  b.se.se = &b.letters[0];
  b.se.length = 1;
  int rb3[8] = {0, -1, -1, -1, -1, -1, -1, -1};
  rows[1] = rb3;
  errors = testshell::errorsOf([&] { pairAliScore(&ali); });
  EXPECT_NE((errors + testshell::drain(err)).find("[1374] illegal character 'w' in sequence b [0]"), std::string::npos);
  EXPECT_EQ(ali.nOverlap, 1);
  EXPECT_DOUBLE_EQ(ali.score, 0);
  // The frame method does not score.
  run("alignMethod = \"frame-H-align\"\n");
  ali.nID = 7, ali.score = 5;
  EXPECT_EQ(pairAliScore(&ali), 3);
  EXPECT_EQ(ali.nID, 0);
  EXPECT_EQ(ali.score, 5);
  run("alignMethod = \"ZEGA\"\n");
  sh->cmmt[0] = saved;
  sh->ncmmt = savedCount;
  sh->cmIdentity = savedIdentity;
  std::memcpy(sh->cmmtName, savedName, sizeof savedName);
  std::free(identity);  // made as the reader makes matrices
}

// Columns that all hold a gap score nothing.
TEST_F(ScoreStatTest, AlignmentWithoutPairs) {
  testseq::Seq a("a", "AW"), b("b", "KL");
  int ra[4] = {0, 1, -1, -1}, rb[4] = {-1, -1, 0, 1};
  int* rows[2] = {ra, rb};
  S_VASE* members[2] = {&a.se, &b.se};
  S_VAAL ali = {};
  ali.se = members;
  ali.al = rows;
  ali.nseq = 2;
  ali.length = 4;
  ali.score = 9;
  testshell::errorsOf([&] { pairAliScore(&ali); });
  testshell::drain(err), testshell::drain(out);
  EXPECT_EQ(ali.score, 0);
  EXPECT_EQ(ali.nOverlap, 0);
  EXPECT_EQ(ali.nID, 0);
  // No molecules and no annotations: the plain score, [156], mode reset.
  setLogical("l_warn", 1);
  sh->alignAccMode = 4;
  ali.name[0] = 0;
  std::string errors = testshell::errorsOf([&] { EXPECT_EQ(pairAliScoreArea(&ali), 0); });
  EXPECT_NE((errors + testshell::drain(err) + testshell::drain(out))
                .find(" Warning> [156] Score(ali_, area): none of the sequences has precalculated accessibility "
                      "factor (a,b)"),
            std::string::npos);
  EXPECT_EQ(sh->alignAccMode, 0);
}

// Identical members without gaps under the identity score their length;
// the burial weights of an annotation scale each pair.
TEST_F(ScoreStatTest, AreaWeightedScoreOfAnnotations) {
  testseq::Seq a("a", "ACDE"), b("b", "ACDE");
  int ra[4] = {0, 1, 2, 3}, rb[4] = {0, 1, 2, 3};
  int* rows[2] = {ra, rb};
  S_VASE* members[2] = {&a.se, &b.se};
  S_VAAL ali = {};
  ali.se = members;
  ali.al = rows;
  ali.nseq = 2;
  ali.length = 4;
  S_CMMT m = {};
  for (int k = 0; k < 26; k++) m.m[k][k] = 1;
  S_CMMT* saved = sh->cmmt[0];
  int savedCount = sh->ncmmt;
  sh->cmmt[0] = &m;
  sh->ncmmt = 1;
  testshell::errorsOf([&] { pairAliScore(&ali); });
  testshell::drain(err), testshell::drain(out);
  EXPECT_EQ(ali.score, 4);
  EXPECT_EQ(ali.nID, 4);
  // Accessibility "!" is buried (factor 1), "~" nearly exposed (about A).
  prepFacc(nullptr);
  facc.E = 0;
  char ac[] = "!!~~";
  a.x.ac = ac;
  sh->alignAccMode = 0;
  double weighted = pairAliScoreArea(&ali);
  EXPECT_NEAR(weighted, 2 + 2 * Faccx(93 / 93.99), 1e-9);
  EXPECT_EQ(sh->alignAccMode, 0);
  // Mode 2 reads only the second member's annotation, which it lacks.
  sh->alignAccMode = 2;
  EXPECT_NEAR(pairAliScoreArea(&ali), 4, 1e-9);
  a.x.ac = nullptr;
  sh->cmmt[0] = saved;
  sh->ncmmt = savedCount;
}

// Column strength: simple counts equal letters (two gaps are equal).
TEST_F(ScoreStatTest, ColumnStrength) {
  testseq::Seq a("a", "AAC"), b("b", "ACC"), c("c", "AGC");
  int ra[4] = {0, 1, -1, 2}, rb[4] = {0, 1, -1, 2}, rc[4] = {0, 1, -1, 2};
  int* rows[3] = {ra, rb, rc};
  S_VASE* members[3] = {&a.se, &b.se, &c.se};
  S_VAAL ali = {};
  ali.se = members;
  ali.al = rows;
  ali.nseq = 3;
  ali.length = 4;
  double s[4] = {-1, -1, -1, -1};
  EXPECT_EQ(alignmentStrength(&ali, s, cm_simple), 1);
  EXPECT_DOUBLE_EQ(s[0], 1);  // all A
  EXPECT_DOUBLE_EQ(s[1], 0);  // A, C, G: every pair differs
  EXPECT_DOUBLE_EQ(s[2], 1);  // all gaps
  EXPECT_DOUBLE_EQ(s[3], 1);
  ali.nseq = 1;
  EXPECT_EQ(alignmentStrength(&ali, s, cm_simple), 0);
}

// The extreme-value probability and its significance, with their cut at
// 1.618 z = -4.
TEST_F(ScoreStatTest, ExtremeValueProbability) {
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

// The distribution functions against scipy, and their fixed answers
// outside the representable probabilities.
TEST_F(ScoreStatTest, DistributionsMatchScipy) {
  for (const auto& r : scipyref::kErfcinv) {
    const double y = r[0];
    if (y < 2.2250738585072014e-300) {
      EXPECT_EQ(ivErfc(y), 1000) << y;
      continue;
    }
    const double x = ivErfc(y);
    EXPECT_NEAR(x, r[1], 1e-5 * (1 + std::fabs(r[1]))) << y;
    if (y > 0 && y < 2) {
      EXPECT_NEAR(std::erfc(x), y, 1e-6 * (y < 1 ? y : 2 - y)) << y;
    }
  }
  for (const auto& r : scipyref::kNormSf) EXPECT_NEAR(Nval(r[0]), r[1], 1e-12 * r[1]) << r[0];
  for (const auto& r : scipyref::kNormIsf) EXPECT_NEAR(ivNval(r[0]), r[1], 1e-5 * (1 + std::fabs(r[1]))) << r[0];
  for (const auto& r : scipyref::kGumbelSf) {
    EXPECT_NEAR(Xval(r[0]), r[1], 1e-12 * r[1]) << r[0];
    EXPECT_NEAR(pXval(r[0]), -std::log10(r[1]), 1e-9) << r[0];
    // The inverse gives z back wherever the probability is not 1 in doubles.
    if (Xval(r[0]) < 1 - 1e-9) {
      EXPECT_NEAR(ivXval(Xval(r[0])), r[0], 1e-6 * (1 + std::fabs(r[0]))) << r[0];
    }
  }
  EXPECT_EQ(ivErfc(1), 0);
  EXPECT_EQ(ivErfc(0), 1000);
  EXPECT_EQ(ivErfc(2), -1000);
  EXPECT_DOUBLE_EQ(ivErfc(1.5), -ivErfc(0.5));
  EXPECT_EQ(Nval(0), 0.5);
  EXPECT_EQ(ivNval(0.5), 0);
  EXPECT_EQ(ivXval(0), 1000);
  EXPECT_EQ(ivXval(1), -1000);
  EXPECT_EQ(Xval(-2.5), 1);
  EXPECT_NEAR(Xval(0), 0.63212, 1e-5);
  EXPECT_NEAR(pXval(0), 0.19920, 1e-5);
  // Far beyond the range of exp the significance stays finite.
  EXPECT_NEAR(pXval(1000), 1618 / std::log(10.0), 1e-9);
}

// The trace of ivErfc shows every evaluation, ten updates at most.
TEST_F(ScoreStatTest, InverseErfcTrace) {
  setLogical("l_bug", 1);
  testshell::drain(out);
  ivErfc(0.3);
  std::string trace = testshell::drain(out);
  setLogical("l_bug", 0);
  EXPECT_EQ(trace.rfind(" inverseErfc> niter=0 : ", 0), 0u) << trace;
  size_t lines = 0;
  for (char c : trace) lines += c == '\n';
  EXPECT_GE(lines, 2u);
  EXPECT_LE(lines, 10u);
}

// Rows of the shell's statistics table, in table order, for the lookups.
class StatisticsTest : public ScoreStatTest {
protected:
  void SetUp() override {
    ScoreStatTest::SetUp();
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
    ScoreStatTest::TearDown();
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

// The default statistics the shell starts with: eight matrices at four gap
// openings and two extensions each, found exactly; Probability of a score
// of 8 over 100 residues under blosum62 at 2.4/0.15.
TEST_F(ScoreStatTest, DefaultStatisticsRows) {
  ASSERT_EQ(sh->ncmmtpa, 64);
  const char* const matrices[] = {"blosum45", "blosum50", "blosum62",   "gonnet",
                                  "hssp",     "mclach",   "blosum50_p", "gonnet_p"};
  for (const char* m : matrices)
    for (double open : {1.6, 2.0, 2.4, 2.8})
      for (double extend : {0.1, 0.15}) {
        const S_CMMTPA* r = fnStat(1, m, open, extend);
        ASSERT_NE(r, nullptr) << m << " " << open << "/" << extend;
        EXPECT_STREQ(r->name, m);
      }
  const S_CMMTPA* r = fnStat(1, "blosum62", 2.4, 0.15);
  const double row[12] = {32.37, -0.129, 16.44, -0.278, 25.21, -0.17, 40.13, -0.477, 1.889, 0.004, 1.092, 0.0011};
  for (int k = 0; k < 12; k++) EXPECT_DOUBLE_EQ(r->stat[k], row[k]) << "c" << k + 1;
  EXPECT_DOUBLE_EQ(fnStat(1, "mclach", 2.8, 0.15)->stat[11], 0.0063);
  char savedName[sizeof sh->cmmtName];
  std::memcpy(savedName, sh->cmmtName, sizeof savedName);
  std::snprintf(sh->cmmtName, sizeof sh->cmmtName, "blosum62");
  run("gapFunction = {2.4 0.15}\nr_p = Probability(100 8.)\n");
  std::memcpy(sh->cmmtName, savedName, sizeof savedName);
  EXPECT_EQ(reported, "");
  int type = 0;
  const S_VADB* p = static_cast<const S_VADB*>(fnimnaValue("r_p", &type));
  ASSERT_EQ(type, WD_REAL);
  EXPECT_NEAR(p->value, 0.000458409, 5e-10);
}

// The accessibility weight: ends fixed at 1 and A, the arctangent step
// between them, the straight line when B is not positive.
TEST_F(ScoreStatTest, AccessibilityWeight) {
  int type = 0;
  S_VADBAY* f = static_cast<S_VADBAY*>(fnimnaValue("accFunction", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_GE(f->size, 4);
  prepFacc(nullptr);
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
  // A changed parameter is read at once.
  facc.B = 0;  // B = 0: the line
  EXPECT_DOUBLE_EQ(Faccx(0.5), (1 + 0.33) / 2);
  EXPECT_DOUBLE_EQ(Faccx(0.25), 1 - 0.25 * (1 - 0.33));
}

// Between two aligned pairs both members may skip residues: that is one
// gap charged by both steps (ZEGA: opening plus (3 + 2 - 3) extensions),
// and a column that both members leave empty is no gap.
TEST_F(ScoreStatTest, PairwiseGapsCountStepsOfBothMembers) {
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

}  // namespace scorestat_test
