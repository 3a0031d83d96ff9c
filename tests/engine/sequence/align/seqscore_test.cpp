// Tests of the sequence scores: self score, canonical order, the local
// score with one and two gap pieces (checked against a full-matrix
// recurrence written from the definition), the end-gap-free global score,
// and VekSequence's order-independent score and distance under a matrix
// installed in the shell.
#include "engine/sequence/align/seqscore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/align/testsequence.h"
#include "tests/engine/testshell.h"

namespace seqscore_test {

using testsequence::sequenceOf;

// A 27 x 27 matrix with a diagonal and one off-diagonal value; row
// pointers for the free functions.
struct TestMatrix {
  S_CMMT m{};
  const float* rows[CM_LETTERS];
  TestMatrix(float diagonal, float other) {
    for (int i = 0; i < CM_LETTERS; i++) {
      for (int j = 0; j < CM_LETTERS; j++) m.m[i][j] = i == j ? diagonal : other;
      rows[i] = m.m[i];
    }
  }
  void set(char a, char b, float v) { m.m[a - 'A'][b - 'A'] = m.m[b - 'A'][a - 'A'] = v; }
};

std::string codes(const char* letters) {
  std::string c;
  for (const char* p = letters; *p; p++) c.push_back(static_cast<char>(*p - 'A'));
  return c;
}

double halign(const char* a, const char* b, const TestMatrix& m, int K, const double* p) {
  std::string ca = codes(a), cb = codes(b);
  return halignScore(ca.data(), cb.data(), static_cast<int>(ca.size()), static_cast<int>(cb.size()), m.rows, K, p);
}

double nw(const char* a, const char* b, const TestMatrix& m, double open, double ext) {
  std::string ca = codes(a), cb = codes(b);
  return NW_score(ca.data(), cb.data(), static_cast<int>(ca.size()), static_cast<int>(cb.size()), m.rows, open,
                  ext, nullptr);
}

// The local recurrence on full matrices, straight from its definition.
double halignReference(const std::string& a, const std::string& b, const TestMatrix& m, int K, const double* p) {
  const int la = static_cast<int>(a.size()), lb = static_cast<int>(b.size());
  if (!la || !lb) return 0;
  const double inf = kScoreMinusInf;
  double V[2] = {p[0] - p[1], 0}, U[2] = {p[1], 0};
  if (K == 2) V[1] = (p[1] - p[3]) * (p[2] - 1) + p[0] - p[3], U[1] = p[3];
  std::vector<std::vector<double>> H(la, std::vector<double>(lb, 0));
  std::vector<std::vector<std::vector<double>>> G(K, std::vector<std::vector<double>>(la, std::vector<double>(lb, inf)));
  auto s = [&](int i, int j) { return static_cast<double>(m.rows[static_cast<int>(a[i])][static_cast<int>(b[j])]); };
  double best = 0;
  for (int i = 0; i < la; i++)
    for (int j = 0; j < lb; j++) {
      if (i == 0 || j == 0) {
        H[i][j] = std::max(0.0, s(i, j));
        continue;
      }
      double m3 = std::max({H[i - 1][j], H[i][j - 1], H[i - 1][j - 1]});
      double t = s(i, j) + H[i - 1][j - 1];
      for (int k = 0; k < K; k++) {
        G[k][i][j] = std::max(m3 - V[k], std::max({G[k][i][j - 1], G[k][i - 1][j], G[k][i - 1][j - 1]})) - U[k];
        t = std::max(t, G[k][i][j]);
      }
      H[i][j] = t < 0 ? 0 : t;
      best = std::max(best, H[i][j]);
    }
  return best;
}

TEST(SeqScore, SelfScoreSumsTheDiagonal) {
  TestMatrix m(1, 0);
  m.m.m[0][0] = 4;  // A
  m.m.m[2][2] = 9;  // C
  EXPECT_DOUBLE_EQ(selfScore(sequenceOf("ACA", &AlphabetAmino::a()), m.rows), 17);
  EXPECT_DOUBLE_EQ(selfScore(Sequence(), m.rows), 0);
}

TEST(SeqScore, CanonicalOrderByLengthThenName) {
  auto named = [](const char* letters, const char* name) {
    Sequence s = sequenceOf(letters);
    if (name) s.texts.resizeSetAt(Sequence::TextName, KivString(name));
    return s;
  };
  struct Case {
    const char *a, *nameA, *b, *nameB;
    bool ab, ba;
  } cases[] = {
      {"AC", "z", "ACD", "a", true, false},    // fewer codes first, names aside
      {"ACD", "x", "ACD", "x", false, false},  // equal: neither before the other
      {"ACD", "B", "ACD", "a", true, false},   // the byte B sorts before a
      {"ACD", nullptr, "ACD", "a", true, false},  // a missing name is empty
      {"ACD", nullptr, "ACD", nullptr, false, false},
  };
  for (const Case& c : cases) {
    Sequence a = named(c.a, c.nameA), b = named(c.b, c.nameB);
    EXPECT_EQ(isOrdered(a, b), c.ab) << c.a << " " << (c.nameA ? c.nameA : "-");
    EXPECT_EQ(isOrdered(b, a), c.ba) << c.b << " " << (c.nameB ? c.nameB : "-");
  }
}

TEST(SeqScore, LocalScoreEdges) {
  TestMatrix m(5, -3);
  const double p[2] = {10, 1};
  struct Case {
    const char *a, *b;
    double score;
  } cases[] = {
      {"", "ACDEF", 0},       // an empty sequence has no rows: 0 before any read
      {"ACDEF", "", 0},
      {"A", "ACDEF", 0},      // row 0 and column 0 never raise the best
      {"ACDEF", "C", 0},
      {"AC", "AC", 10},       // the diagonal from (0,0) to (1,1)
      {"ACDEF", "ACDEF", 25},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(halign(c.a, c.b, m, 1, p), c.score) << c.a << "/" << c.b;
  TestMatrix negative(-1, -2);
  EXPECT_DOUBLE_EQ(halign("ACDEFG", "ACDEFG", negative, 1, p), 0);
}

TEST(SeqScore, GapOfThreeCostsOpeningPlusTwoSlopes) {
  TestMatrix m(5, -20);
  const double p[2] = {10, 1};
  const double whole = halign("ACDEFGHIKLMN", "ACDEFGHIKLMN", m, 1, p);
  EXPECT_DOUBLE_EQ(whole, 60);
  // Three residues inserted in the middle of the second sequence.
  EXPECT_DOUBLE_EQ(halign("ACDEFGHIKLMN", "ACDEFGWWWHIKLMN", m, 1, p), whole - 12);
  EXPECT_DOUBLE_EQ(halign("ACDEFGWWWHIKLMN", "ACDEFGHIKLMN", m, 1, p), whole - 12);
}

TEST(SeqScore, SecondGapPieceTakesOverBeyondItsLength) {
  TestMatrix m(5, -20);
  // Opening 10, slope 3; from length 2 on the slope is 0.5.
  const double one[2] = {10, 3}, two[4] = {10, 3, 2, 0.5};
  const char* a = "ACDEFGHIKLMN";
  const char* b = "ACDEFGWWWWWWHIKLMN";  // a gap of six
  EXPECT_DOUBLE_EQ(halign(a, b, m, 1, one), 60 - (10 + 5 * 3));
  // Piece 2 over six positions: V2 + 6 U2 = ((3 - 0.5) * 1 + 10 - 0.5) + 6 * 0.5.
  EXPECT_DOUBLE_EQ(halign(a, b, m, 2, two), 60 - 15);
}

TEST(SeqScore, LocalScoreMatchesTheFullMatrixRecurrence) {
  TestMatrix m(0, 0);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> score(-4, 6), letter(0, 5), length(1, 30);
  for (int i = 0; i < 26; i++)
    for (int j = 0; j <= i; j++) m.m.m[i][j] = m.m.m[j][i] = static_cast<float>(i == j ? 6 : score(rng) - 2);
  const double p1[2] = {4, 0.5}, p2[4] = {4, 1, 3, 0.25};
  for (int round = 0; round < 200; round++) {
    std::string a, b;
    for (int n = length(rng); n > 0; n--) a.push_back(static_cast<char>(letter(rng)));
    for (int n = length(rng); n > 0; n--) b.push_back(static_cast<char>(letter(rng)));
    for (int K = 1; K <= 2; K++) {
      const double* p = K == 1 ? p1 : p2;
      double got = halignScore(a.data(), b.data(), static_cast<int>(a.size()), static_cast<int>(b.size()), m.rows, K, p);
      EXPECT_DOUBLE_EQ(got, halignReference(a, b, m, K, p)) << "round " << round << " K " << K;
    }
  }
}

TEST(SeqScore, EndGapFreeGlobalScore) {
  TestMatrix m(5, -1);
  EXPECT_EQ(nw("A", "A", m, 3, 1), kScoreMinusInf);
  EXPECT_DOUBLE_EQ(nw("AC", "C", m, 3, 1), 5);   // s(1, 0)
  EXPECT_DOUBLE_EQ(nw("AC", "A", m, 3, 1), -1);
  EXPECT_DOUBLE_EQ(nw("A", "CA", m, 3, 1), 5);   // la = 1: the last row alone
  EXPECT_DOUBLE_EQ(nw("ACDE", "ACDE", m, 3, 1), 20);
  // Leading and trailing overhangs are free.
  EXPECT_DOUBLE_EQ(nw("WWACDE", "ACDEKK", m, 3, 1), 20);
  // An inner gap of two costs open + ext.
  EXPECT_DOUBLE_EQ(nw("ACDEFGH", "ACDWWEFGH", m, 3, 1), 35 - 4);
  double out = 7;
  std::string a = codes("AC"), b = codes("AC");
  NW_score(a.data(), b.data(), 2, 2, m.rows, 3, 1, &out);
  EXPECT_EQ(out, 0);
}

// The shell's first matrix replaced for the test, gapFunction set.
class VekScoreTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    savedMatrix = sh->cmmt[0];
    savedCount = sh->ncmmt;
    savedIdentity = sh->cmIdentity;
    sh->cmmt[0] = &matrix.m;
    sh->ncmmt = 1;
    sh->cmIdentity = 2;
    int type = 0;
    gap = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
    ASSERT_TRUE(gap && type == WD_RARRAY && gap->size >= 2);
    savedGap[0] = gap->pt[0];
    savedGap[1] = gap->pt[1];
    gap->pt[0] = 5;  // 10 and 1 after the identity factor of 2
    gap->pt[1] = 0.5;
  }
  void TearDown() override {
    if (sh) {
      sh->cmmt[0] = savedMatrix;
      sh->ncmmt = savedCount;
      sh->cmIdentity = savedIdentity;
      if (gap) gap->pt[0] = savedGap[0], gap->pt[1] = savedGap[1];
    }
    ShellOutputTest::TearDown();
  }
  TestMatrix matrix{5, -20};
  S_CMMT* savedMatrix = nullptr;
  int savedCount = 0;
  double savedIdentity = 0;
  S_VADBAY* gap = nullptr;
  double savedGap[2] = {0, 0};
};

Sequence amino(const char* letters, const char* name = nullptr) {
  Sequence s = sequenceOf(letters, &AlphabetAmino::a());
  if (name) s.texts.resizeSetAt(Sequence::TextName, KivString(name));
  return s;
}

TEST_F(VekScoreTest, ScoresUseTheShellMatrixAndGapSetting) {
  EXPECT_DOUBLE_EQ(VekSequence::selfScore(amino("ACDE")), 20);
  Sequence a = amino("ACDEFGHIKLMN"), b = amino("ACDEFGWWWHIKLMN");
  EXPECT_DOUBLE_EQ(VekSequence::halignScore(a, b), 60 - 12);
  EXPECT_DOUBLE_EQ(VekSequence::halignScore(b, a), 60 - 12);
}

TEST_F(VekScoreTest, LocalScoreDoesNotDependOnArgumentOrder) {
  // Equal lengths, order decided by name; a matrix that is not symmetric
  // would tell the two orders apart.
  matrix.m.m[0][2] = 4;   // A row, C column
  matrix.m.m[2][0] = -9;
  Sequence x = amino("AAGGC", "x"), y = amino("CCGGA", "y");
  const double p[2] = {10, 1};
  ASSERT_NE(halign("AAGGC", "CCGGA", matrix, 1, p), halign("CCGGA", "AAGGC", matrix, 1, p));
  EXPECT_DOUBLE_EQ(VekSequence::halignScore(x, y), halign("AAGGC", "CCGGA", matrix, 1, p));
  EXPECT_DOUBLE_EQ(VekSequence::halignScore(y, x), halign("AAGGC", "CCGGA", matrix, 1, p));
  Sequence shortOne = amino("CGG"), longOne = amino("AGGAA");
  EXPECT_DOUBLE_EQ(VekSequence::halignScore(shortOne, longOne), VekSequence::halignScore(longOne, shortOne));
}

TEST_F(VekScoreTest, DistanceIsNeverExactlyZero) {
  Sequence a = amino("ACDEFGHIKL", "a");
  EXPECT_EQ(VekSequence::distance(a, a), 1.1754943508222875e-38);
  EXPECT_EQ(VekSequence::distance(a, amino("ACDEFGHIKL", "other")), 1.1754943508222875e-38);
  // The shorter is contained in the longer: its self score is reached.
  Sequence inner = amino("CDEFGH");
  EXPECT_DOUBLE_EQ(VekSequence::distance(inner, a), 5e-6);
  EXPECT_DOUBLE_EQ(VekSequence::distance(a, inner), 5e-6);
  // Half of the shorter one aligns: 1 - 25 / 50 against the first's self score.
  EXPECT_DOUBLE_EQ(VekSequence::distance(amino("ACDEFWWWWW"), amino("ACDEFYYYYYY")), 0.5);
  EXPECT_TRUE(std::isnan(VekSequence::distance(Sequence(), a)));
  EXPECT_TRUE(std::isnan(VekSequence::distance(a, Sequence())));
  EXPECT_EQ(VekSequence::distance(Sequence(), Sequence()), 1.1754943508222875e-38);
}

}  // namespace seqscore_test
