// Tests of the predictor's local alignment of a sequence pair: the best
// score against an independent aligner, acceptance by length, identity and
// the homology curve, at most K non-intersecting alignments, the removal of
// overlapping alignments, the fatal condition and the release of every
// block.
#include "engine/sequence/analysis/predict/prdalign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "tests/engine/testshell.h"

namespace prdalign_test {

// Human haemoglobin alpha and beta chains.
const std::string kAlpha =
    "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHVDDMPNALSALSDLHAHKLRVDPVNFKLLSHCLLV"
    "TLAAHLPAEFTPAVHASLDKFLASVSTVLTSKYR";
const std::string kBeta =
    "VHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESFGDLSTPDAVMGNPKVKAHGKKVLGAFSDGLAHLDNLKGTFATLSELHCDKLHVDPENFRLLG"
    "NVLVCVLAHHFGKEFTPPVQAAYQKVVAGVANALAHKYH";
// water of the EMBOSS package on these two chains (-datafile EBLOSUM50
// -gapopen 14 -gapextend 4): Score 365.0, alpha 2-140 with beta 3-145.
const int kWaterScore = 365;

class PrdAlignTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    prdReleaseAll();
    ShellOutputTest::TearDown();
  }
  // Aligns with the default costs, margin and minimum length.
  PrdAlignments* align(const std::string& q, const std::string& o, int k = 10, int minLength = 10) {
    PrdAlignments* a = AllocAln(k, static_cast<int>(q.size()), static_cast<int>(o.size()));
    Align(q.data(), static_cast<int>(q.size()), o.data(), static_cast<int>(o.size()), a, -14, -5.0f, -4, k,
          minLength);
    return a;
  }
};

std::string ungapped(const char* text) {
  std::string s;
  for (; *text; text++)
    if (*text != '-') s += *text;
  return s;
}

TEST_F(PrdAlignTest, BestScoreMatchesAnIndependentAlignerAndTextsMatchTheResidues) {
  std::string lower = kAlpha;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string& query : {kAlpha, lower}) {
    PrdAlignments* a = align(query, kBeta, 1);
    EXPECT_EQ(a->score[0], kWaterScore);
    ASSERT_EQ(a->count, 1);
    EXPECT_EQ(a->start1[0], 1);
    EXPECT_EQ(a->end1[0], 140);
    EXPECT_EQ(a->start2[0], 2);
    EXPECT_EQ(a->end2[0], 145);
    EXPECT_EQ(a->length[0], a->columns[0]);
    EXPECT_EQ(ungapped(a->text1[0]), kAlpha.substr(1, 139));
    EXPECT_EQ(ungapped(a->text2[0]), kBeta.substr(2, 143));
    EXPECT_NEAR(a->identity[0], 100.0 * 63 / a->columns[0], 3.0);
    EXPECT_EQ(a->keep[0], 1);
    DeallocAln(a);
  }
}

// Every alignment of one pair is a distinct set of residue pairs, no more
// than K are computed, and the ones kept do not overlap.
TEST_F(PrdAlignTest, AtMostKAlignmentsThatShareNoResiduePair) {
  for (int k : {1, 3, 10}) {
    PrdAlignments* a = align(kAlpha, kBeta + kBeta, k, 10);
    EXPECT_GE(a->count, 1) << k;
    EXPECT_LE(a->count, k);
    std::set<std::pair<int, int>> pairs;
    size_t total = 0;
    for (int t = 0; t < a->count; t++) {
      if (t > 0) {
        EXPECT_LE(a->score[t], a->score[t - 1]);
      }
      int i = a->start1[t], j = a->start2[t];
      for (const char *x = a->text1[t], *y = a->text2[t]; *x; x++, y++) {
        if (*x != '-' && *y != '-') {
          pairs.insert({i, j});
          total++;
        }
        i += *x != '-';
        j += *y != '-';
      }
      EXPECT_EQ(i, a->end1[t]);
      EXPECT_EQ(j, a->end2[t]);
    }
    EXPECT_EQ(pairs.size(), total) << k;
    if (k > 1) {
      // one alignment per copy of the other chain; they share query residues
      ASSERT_GE(a->count, 2) << k;
      EXPECT_EQ(a->keep[0] + a->keep[1], 1);
    }
    for (int s = 0; s < a->count; s++)
      for (int t = s + 1; t < a->count; t++) {
        if (!a->keep[s] || !a->keep[t]) continue;
        EXPECT_TRUE(a->end1[s] < a->start1[t] || a->end1[t] < a->start1[s]);
        EXPECT_TRUE(a->end2[s] < a->start2[t] || a->end2[t] < a->start2[s]);
      }
    DeallocAln(a);
  }
}

TEST_F(PrdAlignTest, IdenticalPairAndLengthLimits) {
  // the full-length alignment of a sequence with itself is rejected
  PrdAlignments* a = align(kAlpha, kAlpha, 1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->identity[0], 100.0f);
  EXPECT_EQ(a->columns[0], static_cast<int>(kAlpha.size()));
  DeallocAln(a);
  a = align(kAlpha, kAlpha, 10);
  for (int t = 0; t < a->count; t++) EXPECT_LT(a->identity[t], 100.0f);
  DeallocAln(a);
  // the globin alignment has 145 columns
  struct Case {
    int minLength, count;
  } cases[] = {{10, 1}, {145, 1}, {146, 0}};
  for (const Case& c : cases) {
    a = align(kAlpha, kBeta, 1, c.minLength);
    EXPECT_EQ(a->columns[0], 145);
    EXPECT_EQ(a->count, c.count) << c.minLength;
    DeallocAln(a);
  }
}

TEST_F(PrdAlignTest, HomologyCurve) {
  struct Case {
    std::string t1, t2;
    double want;  // curve value + margin -5
  } cases[] = {
      {std::string(20, 'A'), std::string(20, 'W'), 48.9},
      {std::string(40, 'A'), std::string(40, 'W'), 31.5},
      // columns with a gap do not count
      {std::string(20, 'A') + "---", std::string(20, 'W') + "AAA", 48.9},
      {"A-" + std::string(40, 'A'), "-W" + std::string(40, 'A'), 31.5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(HsspCrit(c.t1.c_str(), c.t2.c_str(), static_cast<int>(c.t1.size())) - 5.0, c.want, 0.05) << c.t1;
}

TEST_F(PrdAlignTest, UnlinkDropsTheShorterOfOverlappingAlignments) {
  struct Case {
    const char* what;
    int n;
    int s1[3], e1[3], s2[3], e2[3], len[3];
    int keep[3];
  } cases[] = {
      {"disjoint", 2, {0, 50}, {20, 70}, {0, 50}, {20, 70}, {20, 20}, {1, 1}},
      {"one residue of the other shared", 2, {0, 50}, {20, 70}, {10, 29}, {30, 60}, {20, 25}, {0, 1}},
      {"ends touch", 2, {0, 20}, {20, 40}, {0, 60}, {20, 80}, {30, 20}, {1, 0}},
      {"equal lengths: the first wins", 2, {0, 10}, {20, 30}, {0, 40}, {20, 60}, {20, 20}, {1, 0}},
      // 0 overlaps 1, 1 overlaps 2: 0 is longest and drops 1; the mark of
      // 1 and 2 stays and drops 2, the shorter
      {"chain", 3, {0, 15, 40}, {20, 45, 60}, {0, 100, 200}, {20, 130, 220}, {40, 30, 20}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    int keep[3] = {7, 7, 7};
    Unlink(c.s1, c.e1, c.s2, c.e2, c.len, c.n, keep);
    for (int t = 0; t < c.n; t++) EXPECT_EQ(keep[t], c.keep[t]) << c.what << " " << t;
  }
}

TEST_F(PrdAlignTest, EveryBlockIsReleased) {
  const size_t before = prdLiveBlocks();
  PrdAlignments* a = align(kAlpha, kBeta + kAlpha, 10);
  EXPECT_GT(prdLiveBlocks(), before);
  DeallocAln(a);
  EXPECT_EQ(prdLiveBlocks(), before);
}

// Too few candidates for K alignments and a pair that cannot be held are
// fatal; the unwinding releases what the aligner held.
TEST_F(PrdAlignTest, FatalConditions) {
  struct Case {
    const char *q, *o;
    int len1, len2, k;
    const char* message;
  } cases[] = {
      {"AAAA", "WWWW", 4, 4, 2, "[3092] The number of alignments computed is too large\n"},
      // the only positive pair is used by the first alignment
      {"W", "W", 1, 1, 2, "[3092] The number of alignments computed is too large\n"},
      {"AAAA", "AAAA", -1, 4, 1, "[3091] cannot allocate consensus arrays 4\n"},
  };
  for (const Case& c : cases) {
    bool caught = false;
    PrdAlignments* a = AllocAln(c.k, 4, 4);
    try {
      Align(c.q, c.len1, c.o, c.len2, a, -14, -5.0f, -4, c.k, 10);
    } catch (const PrdFatal&) {
      caught = true;
    }
    EXPECT_TRUE(caught) << c.message;
    EXPECT_EQ(testshell::drain(err), c.message);
    prdReleaseAll();
    EXPECT_EQ(prdLiveBlocks(), 0u);
  }
}

// A reference of the K best alignments that share no residue pair, by a
// full score matrix recomputed after each one, over an alphabet whose
// BLOSUM50 values it knows: motif letters W C H P, and G and D, which score
// below 0 against every other letter.
namespace reference {

int score(char x, char y) {
  const std::string letters = "WCHPGD";
  static const int table[6][6] = {
      {15, -5, -3, -4, -3, -5}, {-5, 13, -3, -4, -3, -4}, {-3, -3, 10, -2, -2, -1},
      {-4, -4, -2, 10, -2, -1}, {-3, -3, -2, -2, 8, -1},  {-5, -4, -1, -1, -1, 8},
  };
  return table[letters.find(x)][letters.find(y)];
}

struct Alignment {
  int score, start1, start2, end1, end2, columns, same;
};

const int kNone = -1000000;

// The best local alignment of a and b using no pair of used (gap of k
// residues 10 + 4k): the highest score, ties to the larger start row, then
// column; the end is the first cell in row order that reaches it. Every
// maximum must be unique, so that the fixture leaves no choice.
Alignment best(const std::string& a, const std::string& b, const std::set<std::pair<int, int>>& used) {
  const int m = static_cast<int>(a.size()), n = static_cast<int>(b.size());
  struct Cell {
    int h = 0, hi = -1, hj = -1, e = kNone, ei = -1, ej = -1, f = kNone, fi = -1, fj = -1;
  };
  std::vector<std::vector<Cell>> c(static_cast<size_t>(m + 1), std::vector<Cell>(static_cast<size_t>(n + 1)));
  auto better = [](int s, int i, int j, int t, int k, int l) {
    return s != t ? s > t : i != k ? i > k : j > l;
  };
  Alignment top{0, -1, -1, -1, -1, 0, 0};
  for (int i = 1; i <= m; i++)
    for (int j = 1; j <= n; j++) {
      Cell& x = c[static_cast<size_t>(i)][static_cast<size_t>(j)];
      const Cell& left = c[static_cast<size_t>(i)][static_cast<size_t>(j - 1)];
      const Cell& up = c[static_cast<size_t>(i - 1)][static_cast<size_t>(j)];
      const Cell& diag = c[static_cast<size_t>(i - 1)][static_cast<size_t>(j - 1)];
      x.e = left.e - 4, x.ei = left.ei, x.ej = left.ej;
      if (left.h > 0 && better(left.h - 14, left.hi, left.hj, x.e, x.ei, x.ej))
        x.e = left.h - 14, x.ei = left.hi, x.ej = left.hj;
      x.f = up.f - 4, x.fi = up.fi, x.fj = up.fj;
      if (up.h > 0 && better(up.h - 14, up.hi, up.hj, x.f, x.fi, x.fj)) x.f = up.h - 14, x.fi = up.hi, x.fj = up.hj;
      int h = kNone, hi = -1, hj = -1;
      if (!used.count({i - 1, j - 1})) {
        h = diag.h + score(a[static_cast<size_t>(i - 1)], b[static_cast<size_t>(j - 1)]);
        hi = diag.h > 0 ? diag.hi : i - 1;
        hj = diag.h > 0 ? diag.hj : j - 1;
      }
      if (x.e > 0 && better(x.e, x.ei, x.ej, h, hi, hj)) h = x.e, hi = x.ei, hj = x.ej;
      if (x.f > 0 && better(x.f, x.fi, x.fj, h, hi, hj)) h = x.f, hi = x.fi, hj = x.fj;
      if (h <= 0) h = 0, hi = hj = -1;
      x.h = h, x.hi = hi, x.hj = hj;
      if (h > 0 && better(h, hi, hj, top.score, top.start1, top.start2))
        top = Alignment{h, hi, hj, i, j, 0, 0};
    }
  // a second path of the top score from another start would be a tie
  for (int i = 1; i <= m; i++)
    for (int j = 1; j <= n; j++) {
      const Cell& x = c[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if (x.h == top.score && (x.hi != top.start1 || x.hj != top.start2)) ADD_FAILURE() << "tie at " << i << "," << j;
    }
  return top;
}

// The optimal path from the start to the end of t (affine gaps, used pairs
// barred), recorded as pairs; columns and identical pairs counted.
void path(const std::string& a, const std::string& b, std::set<std::pair<int, int>>& used, Alignment& t) {
  const int m = t.end1 - t.start1, n = t.end2 - t.start2;
  const int W = n + 1;
  std::vector<int> H(static_cast<size_t>((m + 1) * W), kNone), E(H), F(H);
  auto at = [W](int i, int j) { return static_cast<size_t>(i * W + j); };
  H[at(0, 0)] = 0;
  for (int i = 0; i <= m; i++)
    for (int j = 0; j <= n; j++) {
      if (i == 0 && j == 0) continue;
      if (j > 0) E[at(i, j)] = std::max(E[at(i, j - 1)] - 4, H[at(i, j - 1)] - 14);
      if (i > 0) F[at(i, j)] = std::max(F[at(i - 1, j)] - 4, H[at(i - 1, j)] - 14);
      int h = std::max(E[at(i, j)], F[at(i, j)]);
      if (i > 0 && j > 0 && !used.count({t.start1 + i - 1, t.start2 + j - 1}))
        h = std::max(h, H[at(i - 1, j - 1)] +
                            score(a[static_cast<size_t>(t.start1 + i - 1)], b[static_cast<size_t>(t.start2 + j - 1)]));
      H[at(i, j)] = h;
    }
  EXPECT_EQ(H[at(m, n)], t.score);
  int i = m, j = n, state = 0;  // 0 H, 1 E, 2 F
  while (i > 0 || j > 0) {
    t.columns++;
    if (state == 0 && i > 0 && j > 0 && !used.count({t.start1 + i - 1, t.start2 + j - 1}) &&
        H[at(i, j)] == H[at(i - 1, j - 1)] + score(a[static_cast<size_t>(t.start1 + i - 1)],
                                                   b[static_cast<size_t>(t.start2 + j - 1)])) {
      t.same += a[static_cast<size_t>(t.start1 + i - 1)] == b[static_cast<size_t>(t.start2 + j - 1)];
      used.insert({t.start1 + i - 1, t.start2 + j - 1});
      i--, j--;
      continue;
    }
    if (state == 0) state = H[at(i, j)] == E[at(i, j)] ? 1 : 2;
    if (state == 1) {
      state = E[at(i, j)] == H[at(i, j - 1)] - 14 ? 0 : 1;
      j--;
    } else {
      state = F[at(i, j)] == H[at(i - 1, j)] - 14 ? 0 : 2;
      i--;
    }
  }
}

// The accepted ones of the first k alignments (no curve, minimum length 1).
std::vector<Alignment> accepted(const std::string& a, const std::string& b, int k) {
  std::set<std::pair<int, int>> used;
  std::vector<Alignment> out;
  for (int t = 0; t < k; t++) {
    Alignment x = best(a, b, used);
    path(a, b, used, x);
    const double p = static_cast<double>(static_cast<float>(100.0f * x.same / x.columns)) / 100.0;
    const double h = p > 0 ? -p * std::log(p) : 0;
    if (p <= 0.5 ? h > 0.1 : h > 0) out.push_back(x);
  }
  return out;
}

}  // namespace reference

// Motifs repeated in both sequences, spaced by letters that score below 0:
// after each alignment its region is recomputed, and the following ones are
// those of a full recomputation of the matrix.
TEST_F(PrdAlignTest, LaterAlignmentsFollowTheRecomputedRegion) {
  const std::string m1 = "WCHWPCWH", m2 = "CPHWCCPW", m3 = "HWPHCW";
  std::string m1b = m1, m2b = m2, m3b = m3, m1c = m1;
  m1b[3] = 'C', m2b[5] = 'H', m3b[2] = 'W', m1c[1] = 'P', m1c[6] = 'H';
  struct Case {
    std::string q, o;
  } cases[] = {
      {"GGG" + m1 + "GGGG" + m1c + "GG" + m2 + "GGG", "DD" + m1b + "DDDDD" + m2b + "DD"},
      {"G" + m1 + "GG" + m2 + "GGGGG" + m3 + "G" + m1, "DDD" + m3b + "D" + m1b + "DDDD" + m2b + m1b + "D"},
      {m1 + "G" + m1 + "G" + m1, m1b + "DD" + m2b + "DDD" + m1},
  };
  const int k = 4;
  for (const Case& c : cases) {
    const std::vector<reference::Alignment> want = reference::accepted(c.q, c.o, k);
    PrdAlignments* a = AllocAln(k, static_cast<int>(c.q.size()), static_cast<int>(c.o.size()));
    Align(c.q.data(), static_cast<int>(c.q.size()), c.o.data(), static_cast<int>(c.o.size()), a, -14, -1000.0f, -4,
          k, 1);
    ASSERT_EQ(a->count, static_cast<int>(want.size())) << c.q << " " << c.o;
    for (int t = 0; t < a->count; t++) {
      const reference::Alignment& w = want[static_cast<size_t>(t)];
      EXPECT_EQ(a->score[t], w.score) << t << " " << c.q;
      EXPECT_EQ(a->start1[t], w.start1) << t << " " << c.q;
      EXPECT_EQ(a->start2[t], w.start2) << t << " " << c.q;
      EXPECT_EQ(a->end1[t], w.end1) << t << " " << c.q;
      EXPECT_EQ(a->end2[t], w.end2) << t << " " << c.q;
    }
    DeallocAln(a);
  }
}

// A path that starts above and left of an earlier alignment and once merged
// into it is found again when that alignment's region is recomputed: the
// tenth alignment of this pair is TTWV against TWYV (9), which a
// recomputation from the alignment's own corner misses.
TEST_F(PrdAlignTest, RecomputedRegionFollowsPathsFromAboveAndLeft) {
  const std::string q = "CTTWVAYIIGFD", o = "HWHQPPFMWGFRWMENHPTWYVQTPAYYSCLRYC";
  PrdAlignments* a = AllocAln(10, static_cast<int>(q.size()), static_cast<int>(o.size()));
  Align(q.data(), static_cast<int>(q.size()), o.data(), static_cast<int>(o.size()), a, -14, -1000.0f, -4, 10, 1);
  bool found = false;
  for (int t = 0; t < a->count; t++)
    found = found || (a->score[t] == 9 && a->start1[t] == 1 && a->end1[t] == 5 && a->start2[t] == 18 && a->end2[t] == 22);
  EXPECT_TRUE(found);
  DeallocAln(a);
}

// Among paths of equal score the middle row is crossed where the upper
// half does not end in a deletion and the lower half begins with one, so a
// deletion lands after the run of residues it could be placed in.
TEST_F(PrdAlignTest, DeletionsAmongEqualPathsFollowTheRun) {
  struct Case {
    const char *q, *o, *text2;
    int score;
  } cases[] = {
      {"WCCW", "WCW", "WC-W", 29},
      {"PWCCWP", "PWCWP", "PWC-WP", 49},
      {"WCHHHHCW", "WCHHCW", "WCHH--CW", 58},
      {"WWCCCCWW", "WWCCWW", "WWCC--WW", 68},
      {"WCWHHHWCW", "WCWHWCW", "WCWH--WCW", 78},
  };
  for (const Case& c : cases) {
    PrdAlignments* a = AllocAln(1, static_cast<int>(std::strlen(c.q)), static_cast<int>(std::strlen(c.o)));
    Align(c.q, static_cast<int>(std::strlen(c.q)), c.o, static_cast<int>(std::strlen(c.o)), a, -14, -1000.0f, -4, 1,
          1);
    ASSERT_EQ(a->count, 1) << c.q;
    EXPECT_EQ(a->score[0], c.score) << c.q;
    EXPECT_STREQ(a->text1[0], c.q);
    EXPECT_STREQ(a->text2[0], c.text2) << c.q;
    DeallocAln(a);
  }
}

// No alignment asked for: nothing is computed, nothing is left.
TEST_F(PrdAlignTest, NoAlignmentsAskedFor) {
  const size_t before = prdLiveBlocks();
  PrdAlignments* a = AllocAln(3, 8, 8);
  for (int k : {0, -2}) {
    Align("ACDEFGHI", 8, "ACDEFGHI", 8, a, -14, -5.0f, -4, k, 4);
    EXPECT_EQ(a->count, 0) << k;
  }
  DeallocAln(a);
  EXPECT_EQ(prdLiveBlocks(), before);
}

}  // namespace prdalign_test
