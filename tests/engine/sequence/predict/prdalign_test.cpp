// Tests of the predictor's local alignment of a sequence pair: the best
// score against an independent aligner, acceptance by length, identity and
// the homology curve, at most K non-intersecting alignments, the removal of
// overlapping alignments, the fatal condition and the release of every
// block.
#include "engine/sequence/predict/prdalign.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <utility>

#include "engine/sequence/predict/prdmem.h"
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
