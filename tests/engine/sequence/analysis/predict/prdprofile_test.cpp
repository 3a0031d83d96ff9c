// Tests of the predictor's propensity profiles: the bridge, helix and turn
// rows of sequences of many lengths against the formulas written out here
// over hand-made pair matrices, their zero edges, single pairings, rows of
// a segment, the illegal-letter stop, the progress line and the release of
// every block.
#include "engine/sequence/analysis/predict/prdprofile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "tests/engine/sequence/analysis/predict/callfixture.h"
#include "tests/engine/testshell.h"

namespace prdprofile_test {

// Deterministic values in [0, 1) with 24 bits, and residue texts.
struct Lcg {
  uint32_t x;
  float next() {
    x = x * 1664525u + 1013904223u;
    return static_cast<float>(x >> 8) / 16777216.0f;
  }
  std::string residues(int n) {
    static const char letters[] = "ACDEFGHIKLMNPQRSTVWY";
    std::string s;
    for (int i = 0; i < n; i++) s += letters[static_cast<int>(next() * 20) % 20];
    return s;
  }
};

using Row = std::vector<float>;

class PrdProfileTest : public callfixture::PrdCallTest {
protected:
  void SetUp() override {
    PrdCallTest::SetUp();
    if (HasFatalFailure()) return;
    // Asymmetric matrices, so that a swapped index or register shows.
    Lcg g{7};
    for (float** m : {call.Bridge1, call.Bridge2, call.Bridge3, call.Alpha})
      for (int r = 0; r < PRD_RESIDUES; r++)
        for (int c = 0; c < PRD_RESIDUES; c++) m[r][c] = g.next();
  }
  PrdSequence* sequence(const std::string& residues) {
    PrdSequence* s = Init1Seq("query");
    s->residues = prdStrdup(residues.c_str(), static_cast<int>(residues.size()));
    s->length = static_cast<int>(residues.size());
    Init2Seq(s);
    call.seqs[call.nseq++] = s;
    return s;
  }
  static Row row(const PrdSequence* s, int k) { return Row(s->profile[k], s->profile[k] + s->length); }

  // The formulas as written, over every pairing or window.
  // Codes above 19 (a line feed) make a pairing or window score 0.
  static bool outside(const std::vector<int>& s, int from, int n) {
    for (int i = from; i < from + n; i++)
      if (s[i] > 19) return true;
    return false;
  }
  float anti(const std::vector<int>& s, int d, int a) const {
    if (outside(s, d - 3, 4) || outside(s, a, 4)) return 0;
    float** b1 = call.Bridge1;
    float** b2 = call.Bridge2;
    float X1 = b1[s[d]][s[a]] + b2[s[d - 1]][s[a + 1]] + b1[s[d - 2]][s[a + 2]] + b2[s[d - 3]][s[a + 3]];
    float X0 = b2[s[d]][s[a]] + b1[s[d - 1]][s[a + 1]] + b2[s[d - 2]][s[a + 2]] + b1[s[d - 3]][s[a + 3]];
    return std::max(X0, X1) / 4;
  }
  float par(const std::vector<int>& s, int p, int q) const {
    if (outside(s, p, 4) || outside(s, q, 4)) return 0;
    float** b = call.Bridge3;
    float X1 = b[s[p]][s[q]] + b[s[q + 1]][s[p + 1]] + b[s[p + 2]][s[q + 2]] + b[s[q + 3]][s[p + 3]];
    float X0 = b[s[q]][s[p]] + b[s[p + 1]][s[q + 1]] + b[s[q + 2]][s[p + 2]] + b[s[p + 3]][s[q + 3]];
    return std::max(X0, X1) / 4;
  }
  float helixWindow(const std::vector<int>& s, int p) const {
    if (outside(s, p, 11)) return 0;
    float sum = 0;
    for (int c = 0; c < 7; c++) sum += call.Alpha[s[p + c]][s[p + c + 4]];
    return sum / 7;
  }
  static float turnWindow(const std::vector<int>& s, int i) {
    if (outside(s, i, 4)) return 0;
    float sum = 0;
    for (int k = 0; k < 4; k++) sum += prdTurnPropensity(s[i + k], k);
    return sum / 4;
  }
  // Residue r takes the raw values at r - 1 and r - 2 (indices 0 ... L - 5).
  static Row beta(const Row& raw, int L) {
    Row out(static_cast<size_t>(L), 0.0f);
    for (int r = 1; r < L; r++)
      for (int j : {r - 1, r - 2})
        if (j >= 0 && j <= L - 5) out[r] = std::max(out[r], raw[j]);
    return out;
  }
  Row expectAnti(const std::vector<int>& s) const {
    int L = static_cast<int>(s.size());
    Row raw(static_cast<size_t>(std::max(L, 0)), 0.0f);
    for (int d = 3; d < L; d++)
      for (int a = d + 4; a <= L - 5; a++) {
        float x = anti(s, d, a);
        raw[a] = std::max(raw[a], x);
        if (d >= 4) raw[d - 4] = std::max(raw[d - 4], x);
      }
    return beta(raw, L);
  }
  Row expectPar(const std::vector<int>& s) const {
    int L = static_cast<int>(s.size());
    Row raw(static_cast<size_t>(L), 0.0f);
    for (int p = 0; p < L; p++)
      for (int q = p + 9; q <= L - 5; q++) {
        float x = par(s, p, q);
        raw[p] = std::max(raw[p], x);
        raw[q] = std::max(raw[q], x);
      }
    return beta(raw, L);
  }
  Row expectHelix(const std::vector<int>& s) const {
    int L = static_cast<int>(s.size());
    Row out(static_cast<size_t>(L), 0.0f);
    for (int p = 0; p <= L - 12; p++)
      for (int r = p + 2; r <= p + 8; r++) out[r] = std::max(out[r], helixWindow(s, p));
    return out;
  }
  static Row expectTurn(const std::vector<int>& s) {
    int n = static_cast<int>(s.size());
    Row out(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i <= n - 5; i++)
      for (int r = i; r <= i + 3; r++) out[r] = std::max(out[r], turnWindow(s, i));
    return out;
  }

  static void expectRow(const Row& got, const Row& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) EXPECT_FLOAT_EQ(got[i], want[i]) << what << " at " << i;
  }
  static bool allZero(const Row& r) {
    return std::all_of(r.begin(), r.end(), [](float v) { return v == 0.0f; });
  }
};

TEST_F(PrdProfileTest, RowsFollowTheFormulasAtEveryLength) {
  Lcg g{11};
  for (int L : {0, 1, 4, 5, 8, 11, 12, 13, 14, 15, 16, 21, 40, 77}) {
    std::string text = g.residues(L);
    PrdSequence* s = sequence(text);
    ASSERT_EQ(PredictSS(s, 0, L, "query", &call), 1);
    std::vector<int> c = codes(text);
    std::string what = "length " + std::to_string(L) + " " + text;
    expectRow(row(s, PRD_ANTIPARALLEL), expectAnti(c), what + " antiparallel");
    expectRow(row(s, PRD_PARALLEL), expectPar(c), what + " parallel");
    expectRow(row(s, PRD_HELIX), expectHelix(c), what + " helix");
    expectRow(row(s, PRD_TURN), expectTurn(c), what + " turn");
    // No database: the neighbour rows stay 0 and no fragment is known.
    for (int k : {PRD_NN_HELIX, PRD_NN_STRAND, PRD_NN_COIL}) EXPECT_TRUE(allZero(row(s, k))) << what;
    EXPECT_EQ(std::string(s->fragmentStates, static_cast<size_t>(L)), std::string(static_cast<size_t>(L), '?'));

    // The zero edges and the shortest lengths with values.
    Row a = row(s, PRD_ANTIPARALLEL), p = row(s, PRD_PARALLEL), h = row(s, PRD_HELIX), t = row(s, PRD_TURN);
    EXPECT_EQ(allZero(a), L < 12) << what;
    EXPECT_EQ(allZero(p), L <= 13) << what;
    EXPECT_EQ(allZero(h), L <= 11) << what;
    for (int i = 0; i < L; i++) {
      if (i == 0 || i >= L - 2) {
        EXPECT_EQ(a[i], 0.0f) << what << " at " << i;
        EXPECT_EQ(p[i], 0.0f) << what << " at " << i;
      }
      if (i < 2 || i >= L - 3) {
        EXPECT_EQ(h[i], 0.0f) << what << " at " << i;
      }
    }
    if (L > 0) {
      EXPECT_EQ(t[L - 1], 0.0f) << what;
    }
  }
}

// The shortest sequences hold one pairing or window each.
TEST_F(PrdProfileTest, SinglePairingsAndWindows) {
  Lcg g{5};
  std::string t14 = g.residues(14);
  PrdSequence* s = sequence(t14);
  ASSERT_EQ(PredictSS(s, 0, 14, "query", &call), 1);
  // Parallel: only p = 0 with q = 9, the same score at raw 0 and raw 9.
  float x = par(codes(t14), 0, 9);
  ASSERT_GT(x, 0.0f);
  Row want(14, 0.0f);
  for (int r : {1, 2, 10, 11}) want[r] = x;
  expectRow(row(s, PRD_PARALLEL), want, "parallel of 14");

  std::string t12 = g.residues(12);
  s = sequence(t12);
  ASSERT_EQ(PredictSS(s, 0, 12, "query", &call), 1);
  // Antiparallel: only d = 3 with a = 7, at raw 7.
  Row anti12(12, 0.0f);
  anti12[8] = anti12[9] = anti(codes(t12), 3, 7);
  expectRow(row(s, PRD_ANTIPARALLEL), anti12, "antiparallel of 12");
  // Helix: the one window over residues 0 ... 10, spread over 2 ... 8.
  Row helix12(12, 0.0f);
  for (int r = 2; r <= 8; r++) helix12[r] = helixWindow(codes(t12), 0);
  expectRow(row(s, PRD_HELIX), helix12, "helix of 12");
}

TEST_F(PrdProfileTest, TurnTableAndCodesOutsideIt) {
  // D at position 1, P at 2, N at 3, G at 4: (1.56 + 2.45 + 2.14 + 1.64) / 4.
  PrdSequence* s = sequence("DPNGA");
  ASSERT_EQ(PredictSS(s, 0, 5, "query", &call), 1);
  Row t = row(s, PRD_TURN);
  for (int r = 0; r < 4; r++) EXPECT_NEAR(t[r], 1.9475f, 1e-6f) << r;
  EXPECT_EQ(t[4], 0.0f);
  // X, Z and B are read as G, Q and N.
  s = sequence("XZBDA");
  ASSERT_EQ(PredictSS(s, 0, 5, "query", &call), 1);
  EXPECT_NEAR(s->profile[PRD_TURN][0], (1.09f + 0.94f + 2.14f + 0.99f) / 4, 1e-6f);

  // A line feed has a code outside the tables: every window or pairing
  // holding it scores 0, the others are unchanged.
  std::string text = "DPNGAAC\nDPNGACDEFGHIKLMNPQRSTVWY";
  s = sequence(text);
  ASSERT_EQ(PredictSS(s, 0, static_cast<int>(text.size()), "query", &call), 1);
  std::vector<int> c = codes(text);
  expectRow(row(s, PRD_TURN), expectTurn(c), "turn with a line feed");
  EXPECT_EQ(s->profile[PRD_TURN][7], 0.0f);  // every window holding residue 7 holds the line feed
  expectRow(row(s, PRD_ANTIPARALLEL), expectAnti(c), "antiparallel with a line feed");
  expectRow(row(s, PRD_PARALLEL), expectPar(c), "parallel with a line feed");
  expectRow(row(s, PRD_HELIX), expectHelix(c), "helix with a line feed");
}

// A homologue profiled on a segment: rows 0 to 2 over the whole sequence,
// rows 3 to 6 inside the segment only.
TEST_F(PrdProfileTest, SegmentRows) {
  Lcg g{3};
  for (int p = 0; p < PRD_WINDOW; p++)
    for (int r = 0; r < PRD_RESIDUES; r++)
      for (int c = 0; c < PRD_RESIDUES; c++) call.MbrMat[p][r][c] = g.next();
  entry(g.residues(40), std::string(20, 'H') + std::string(20, 'E'));
  entry(g.residues(30), std::string(30, 'C'));
  std::string text = g.residues(40);
  PrdSequence* whole = sequence(text);
  ASSERT_EQ(PredictSS(whole, 0, 40, "query", &call), 1);
  PrdSequence* s = sequence(text);
  ASSERT_EQ(PredictSS(s, 8, 30, "query", &call), 1);
  for (int k : {PRD_ANTIPARALLEL, PRD_PARALLEL, PRD_HELIX}) expectRow(row(s, k), row(whole, k), "row " + std::to_string(k));
  std::vector<int> c = codes(text);
  Row turn = expectTurn(std::vector<int>(c.begin() + 8, c.begin() + 30));
  turn.insert(turn.begin(), 8, 0.0f);
  turn.resize(40, 0.0f);
  expectRow(row(s, PRD_TURN), turn, "turn of the segment");
  // The neighbour rows from segment position 6 to the 8th from its end.
  for (int i = 0; i < 40; i++) {
    bool inside = i >= 8 + 6 && i < 30 - 7;
    float sum = s->profile[PRD_NN_HELIX][i] + s->profile[PRD_NN_STRAND][i] + s->profile[PRD_NN_COIL][i];
    EXPECT_EQ(sum > 0.0f, inside) << i;
  }
}

TEST_F(PrdProfileTest, IllegalLetterStopsTheSequence) {
  PrdSequence* s = sequence("ACJKLMNPQRSTVWYACDEF");
  for (float* p : s->profile)
    for (int i = 0; i < s->length; i++) p[i] = 7.0f;
  std::memset(s->fragmentStates, 'x', static_cast<size_t>(s->length));
  EXPECT_EQ(PredictSS(s, 0, s->length, "query", &call), 0);
  EXPECT_EQ(testshell::drain(out), "\n\a Error> illegal aminoacid symbol \"J\" in \"ACJKLMNPQRSTVWYACDEF\"\n");
  for (float* p : s->profile)
    for (int i = 0; i < s->length; i++) EXPECT_EQ(p[i], 7.0f);
  EXPECT_EQ(s->fragmentStates[0], 'x');
}

TEST_F(PrdProfileTest, ProgressLine) {
  raiseNameLength("a-rather-long-name");
  call.cmd->verbose = 1;
  PrdSequence* s = sequence("ACDEFGHIK");
  ASSERT_EQ(PredictSS(s, 0, s->length, "query", &call), 1);
  std::string head = " Info>  query" + std::string(static_cast<size_t>(MaxNameLength) - 5, ' ') + " : ";
  EXPECT_EQ(testshell::drain(out), head + std::string(49, '.') + "!\n");

  call.cmd->verbose = 0;
  ASSERT_EQ(PredictSS(s, 0, s->length, "query", &call), 1);
  EXPECT_EQ(testshell::drain(out), "");
}

}  // namespace prdprofile_test
