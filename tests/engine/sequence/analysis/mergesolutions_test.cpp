// Tests of merging simple window solutions into composites on traces made
// here from points: an irregular chain and its rigidly moved copy, with a
// loop of four residues inserted into one of them where a crossover is
// wanted. Disjoint pairs, same-diagonal overlaps, crossovers (their
// margins, the range ends or every position with its skips), cuts and
// duplicate fragment sets of the growing phase, the exhaustion margins,
// segment weights and the interrupt; the walk steps are 1 after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sequence/analysis/mergesolutions.h"
#include "engine/sequence/analysis/solutions.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace mergesolutions_test {

using Point = std::array<double, 3>;

// An irregular chain of n points 3.8 apart, the same every run.
std::vector<Point> chain(int n) {
  std::vector<Point> p{{0, 0, 0}};
  for (int k = 1; k < n; k++) {
    double t = 1.7 * k, u = 0.6 + 0.9 * std::sin(0.37 * k * k);
    Point d = {std::cos(t) * std::sin(u), std::sin(t) * std::sin(u), std::cos(u)};
    const Point& q = p.back();
    p.push_back({q[0] + 3.8 * d[0], q[1] + 3.8 * d[1], q[2] + 3.8 * d[2]});
  }
  return p;
}

// p turned about z by 0.7 and about x by -0.4, then moved.
std::vector<Point> moved(const std::vector<Point>& p) {
  std::vector<Point> out;
  const double a = 0.7, b = -0.4;
  for (const Point& q : p) {
    double x = std::cos(a) * q[0] - std::sin(a) * q[1], y = std::sin(a) * q[0] + std::cos(a) * q[1];
    out.push_back({x + 5, std::cos(b) * y - std::sin(b) * q[2] - 3, std::sin(b) * y + std::cos(b) * q[2] + 11});
  }
  return out;
}

// p with a loop of four points inserted after its point at (1-based)
// after; the loop ends 0.77 from where it started.
std::vector<Point> inserted(const std::vector<Point>& p, int after) {
  std::vector<Point> out(p.begin(), p.begin() + after);
  const Point& q = p[static_cast<size_t>(after - 1)];
  for (int t = 1; t <= 3; t++) out.push_back({q[0] + 3 * t, q[1] + 9, q[2] - 2 * t});
  out.push_back({q[0] + 0.5, q[1] + 0.5, q[2] + 0.3});
  out.insert(out.end(), p.begin() + after, p.end());
  return out;
}

// A trace as the window alignment lays it out: entry 0 a copy of entry 1
// with the count m + 2, the points in 1 ... m (residue numbers 1 ... m),
// then a copy of entry m with code 0 and two more copies.
std::vector<S_VE> trace(const std::vector<Point>& p, int weight = 1) {
  int m = static_cast<int>(p.size());
  std::vector<S_VE> t(static_cast<size_t>(m) + 4);
  for (int k = 1; k <= m; k++) {
    S_VE& e = t[static_cast<size_t>(k)];
    e.number = k;
    for (int c = 0; c < 3; c++) e.p[c] = static_cast<float>(p[static_cast<size_t>(k - 1)][c]);
    e.step = 1;
    e.length = static_cast<int16_t>(weight);
    e.code = '_';
  }
  t[0] = t[1];
  t[0].length = static_cast<int16_t>(m + 2);
  for (int k = m + 1; k <= m + 3; k++) t[static_cast<size_t>(k)] = t[static_cast<size_t>(m)];
  t[static_cast<size_t>(m) + 1].code = 0;
  return t;
}

struct Simple {
  int start1, start2, length;
};

// Every fragment as "start1,start2,length", joined by ";", and the count.
std::string describe(const S_VESTORE* st, int index) {
  std::string text;
  for (int k = index, guard = 0; guard < 50; guard++) {
    const S_VESV& f = st->sv[k];
    if (!text.empty()) text += ";";
    text += std::to_string(f.start1) + "," + std::to_string(f.start2) + "," + std::to_string(f.length);
    k = f.next;
    if (!k) break;
  }
  return text + " n=" + std::to_string(st->sv[index].count);
}

class MergeTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_bug", 0);
    st = resetSolutions();
    ASSERT_NE(st, nullptr);
    st->th0 = 1.0f;
    st->thsc = 1.0f;
    st->knut = 0.1f;
    st->thNN = 10;
  }
  // The simple solutions, their counts the lengths times weight.
  void store(const std::vector<Simple>& simple, int weight = 1) {
    for (const Simple& s : simple) {
      S_VESV& v = st->sv[st->count++];
      v = S_VESV{};
      v.start1 = static_cast<int16_t>(s.start1);
      v.start2 = static_cast<int16_t>(s.start2);
      v.length = static_cast<int16_t>(s.length);
      v.count = static_cast<int16_t>(s.length * weight);
      v.rmsd = 0.5f;
      v.signature = 12345;  // what a search left there
    }
  }
  // The composites from index first on.
  std::vector<std::string> composites(int first) {
    std::vector<std::string> out;
    for (int i = first; i < st->count; i++) out.push_back(describe(st, i));
    return out;
  }
  void TearDown() override {
    setLogical("l_bug", 0);
    ScriptTest::TearDown();
  }
  static void expectStepsOne(const std::vector<S_VE>& t) {
    for (size_t k = 0; k < t.size(); k++) EXPECT_EQ(t[k].step, 1) << "entry " << k;
  }
  S_VESTORE* st = nullptr;
};

TEST_F(MergeTest, DisjointPairOfOneBodyGivesOneComposite) {
  std::vector<Point> p = chain(40);
  std::vector<Point> bent = moved(p);
  // The copy's second half turned away: the two stretches no longer fit.
  for (size_t k = 20; k < bent.size(); k++) bent[k] = {bent[k][0] + 0.3 * (k - 19.0), bent[k][1], bent[k][2] * 1.3};
  struct Case {
    std::vector<Simple> simple;
    bool bent;
    std::vector<std::string> composites;
  } cases[] = {
      // The head is the one ending first in the first chain.
      {{{20, 20, 12}, {2, 2, 10}}, false, {"2,2,10;20,20,12 n=22"}},
      {{{2, 2, 12}, {20, 20, 10}}, false, {"2,2,12;20,20,10 n=22"}},
      {{{2, 2, 12}, {22, 22, 10}}, true, {}},
  };
  for (const Case& c : cases) {
    std::vector<S_VE> t1 = trace(p), t2 = trace(c.bent ? bent : moved(p));
    resetSolutions();
    store(c.simple);
    ASSERT_EQ(mergeSolutions2(t1.data(), t2.data()), 1);
    EXPECT_EQ(composites(2), c.composites) << describe(st, 0);
    EXPECT_EQ(st->k1, VESV_K1 - static_cast<int>(c.composites.size()));
    if (!c.composites.empty()) {
      EXPECT_NEAR(st->sv[2].rmsd, 0, 0.05);
      EXPECT_EQ(st->sv[2].signature, 0);
      EXPECT_EQ(st->sv[st->sv[2].next].next, 0);
    }
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

TEST_F(MergeTest, SameDiagonalOverlapGivesNothing) {
  std::vector<Point> p = chain(40);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  store({{2, 2, 15}, {8, 8, 15}});
  ASSERT_EQ(mergeSolutions2(t1.data(), t2.data()), 1);
  ASSERT_EQ(mergeSolutions(t1.data(), t2.data(), 0, false, false), 1);
  EXPECT_EQ(st->count, 2);
  EXPECT_EQ(st->k1, VESV_K1);
  expectStepsOne(t1);
  expectStepsOne(t2);
}

// One array cannot carry two walks: a molecule compared with itself keeps
// its simple solutions only.
TEST_F(MergeTest, OneTraceForBothChainsMergesNothing) {
  std::vector<S_VE> t = trace(chain(40));
  store({{2, 2, 10}, {20, 20, 10}});
  EXPECT_EQ(mergeSolutions(t.data(), t.data(), 0, false, false), 1);
  EXPECT_EQ(st->count, 2);
  expectStepsOne(t);
}

// A chain of 30 and its moved copy with four residues inserted after
// residue 15 of one of them. The simple solutions overlap by one entry in
// the chain without the insertion. A walk jumping from entry c takes the
// entry before the next fragment as the end of a run with half weight:
// crossing at 15 pairs residue 15 also with the loop's end, close to it;
// crossing at 14 pairs 14 with the loop's third residue, far off, unless
// find segment's merge skips one more entry in both chains.
TEST_F(MergeTest, InsertionIsBridgedAtTheCrossover) {
  std::vector<Point> p = chain(30), q = moved(p);
  struct Case {
    bool insertionInFirst;
    bool segmentMerge;
    std::vector<std::string> composites;
  } cases[] = {
      {false, false, {"0,0,15;15,19,15 n=30"}},
      {false, true, {"0,0,14;15,19,15 n=29", "0,0,15;15,19,15 n=30"}},
      {true, false, {"0,0,15;19,15,15 n=30"}},
      {true, true, {"0,0,14;19,15,15 n=29", "0,0,15;19,15,15 n=30"}},
  };
  for (const Case& c : cases) {
    std::vector<S_VE> t1 = trace(c.insertionInFirst ? inserted(p, 15) : p);
    std::vector<S_VE> t2 = trace(c.insertionInFirst ? q : inserted(q, 15));
    resetSolutions();
    st->th0 = 0.5f;
    st->thsc = 0.25f;
    st->knut = 0;
    if (c.insertionInFirst)
      store({{0, 0, 15}, {18, 14, 16}});
    else
      store({{0, 0, 15}, {14, 18, 16}});
    int r = c.segmentMerge ? mergeSolutions(t1.data(), t2.data(), 0, false, false)
                           : mergeSolutions2(t1.data(), t2.data());
    ASSERT_EQ(r, 1);
    EXPECT_EQ(composites(2), c.composites) << c.insertionInFirst << c.segmentMerge;
    for (int i = 2; i < st->count; i++) EXPECT_LT(st->sv[i].rmsd, 0.2) << i;
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

// The same insertion with solutions overlapping by four entries: the
// crossover range is 13 ... 17 and only 15 (or a skip past the loop) fits.
// The window alignment tries the two ends only.
TEST_F(MergeTest, WindowAlignmentTriesTheRangeEnds) {
  std::vector<Point> p = chain(30);
  std::vector<S_VE> t1 = trace(p), t2 = trace(inserted(moved(p), 15));
  for (bool segmentMerge : {false, true}) {
    resetSolutions();
    st->th0 = 0.5f;
    st->thsc = 0.25f;
    st->knut = 0;
    st->thNN = 10;
    store({{0, 0, 17}, {13, 17, 17}});
    int r = segmentMerge ? mergeSolutions(t1.data(), t2.data(), 0, false, false)
                         : mergeSolutions2(t1.data(), t2.data());
    ASSERT_EQ(r, 1);
    std::vector<std::string> made = composites(2);
    bool exact = std::find(made.begin(), made.end(), "0,0,15;15,19,15 n=30") != made.end();
    EXPECT_EQ(exact, segmentMerge);
    if (!segmentMerge) {
      EXPECT_TRUE(made.empty());
    }
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

// Four residues inserted after residue 2 of the first chain: the only
// fitting crossovers lie 2 entries into the first solution, inside find
// segment's margin of 2 but not the window alignment's 3.
TEST_F(MergeTest, CrossoverMarginForAnInsertionInTheFirstChain) {
  std::vector<Point> p = chain(30);
  std::vector<S_VE> t1 = trace(inserted(p, 2)), t2 = trace(moved(p));
  struct Case {
    bool segmentMerge;
    std::vector<std::string> composites;
  } cases[] = {{false, {}}, {true, {"0,0,2;6,2,28 n=30", "0,0,2;7,3,27 n=29"}}};
  for (const Case& c : cases) {
    resetSolutions();
    st->th0 = 0.5f;
    st->thsc = 0.25f;
    st->knut = 0;
    store({{0, 0, 3}, {5, 1, 29}});
    int r = c.segmentMerge ? mergeSolutions(t1.data(), t2.data(), 0, false, false)
                           : mergeSolutions2(t1.data(), t2.data());
    ASSERT_EQ(r, 1);
    EXPECT_EQ(composites(2), c.composites) << c.segmentMerge;
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

TEST_F(MergeTest, CrossoversBelowTheSmallestCountAreNotTried) {
  std::vector<Point> p = chain(30);
  std::vector<S_VE> t1 = trace(p), t2 = trace(inserted(moved(p), 15));
  st->thNN = 31;  // the bridge counts 30
  store({{0, 0, 15}, {14, 18, 16}});
  ASSERT_EQ(mergeSolutions2(t1.data(), t2.data()), 1);
  EXPECT_EQ(st->count, 2);
}

TEST_F(MergeTest, GrowingCutsTheSimpleSolutionFreeOfTheFragments) {
  std::vector<Point> p = chain(60);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  struct Case {
    std::vector<Simple> simple;
    std::vector<std::string> composites;
  } cases[] = {
      // C lies inside A: paired with B, never added to A + B.
      {{{2, 2, 10}, {30, 30, 10}, {4, 4, 5}}, {"2,2,10;30,30,10 n=20", "4,4,5;30,30,10 n=15"}},
      // C overlaps A's end: C + B takes A's head. C's tail cannot grow A + B:
      // its walk would start on A's last entry, whose step leads on to B.
      {{{2, 2, 10}, {30, 30, 10}, {8, 8, 10}},
       {"2,2,10;30,30,10 n=20", "8,8,10;30,30,10 n=20", "2,2,6;8,8,10;30,30,10 n=26"}},
      // Fewer than four entries would be left of C (behind A) or of A (before C).
      {{{2, 2, 10}, {30, 30, 10}, {5, 5, 9}}, {"2,2,10;30,30,10 n=20", "5,5,9;30,30,10 n=19"}},
  };
  for (const Case& c : cases) {
    resetSolutions();
    store(c.simple);
    ASSERT_EQ(mergeSolutions2(t1.data(), t2.data()), 1);
    EXPECT_EQ(composites(3), c.composites);
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

TEST_F(MergeTest, CutIsShownUnderDebug) {
  std::vector<Point> p = chain(60);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  store({{2, 2, 10}, {30, 30, 10}, {8, 8, 10}});
  setLogical("l_bug", 1);
  std::string said = shown([&] { return mergeSolutions2(t1.data(), t2.data()); });
  EXPECT_EQ(said.rfind(".", 0), 0u) << said.substr(0, 40);
  EXPECT_NE(said.find(" MyNew> ijl=8 8 10, new=12 12 6\n"), std::string::npos);
  EXPECT_NE(said.find(" MyNew> ijl=2 2 10, new=2 2 6\n"), std::string::npos);
}

// Four stretches A to D of one body. From the pair A + B the set of all
// four is reached by C then D and by D then C: stored once. The signature
// sums only the stretches added while growing, so a stretch that grew one
// pair is not added to another.
TEST_F(MergeTest, SameFragmentSetIsStoredOnce) {
  std::vector<Point> p = chain(80);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  store({{2, 2, 8}, {20, 20, 8}, {40, 40, 8}, {60, 60, 8}});
  ASSERT_EQ(mergeSolutions2(t1.data(), t2.data()), 1);
  EXPECT_EQ(composites(4), (std::vector<std::string>{
                               "2,2,8;20,20,8 n=16",
                               "2,2,8;40,40,8 n=16",
                               "2,2,8;60,60,8 n=16",
                               "20,20,8;40,40,8 n=16",
                               "20,20,8;60,60,8 n=16",
                               "40,40,8;60,60,8 n=16",
                               "40,40,8;2,2,8;20,20,8 n=24",             // A + B, then C
                               "60,60,8;2,2,8;20,20,8 n=24",             // A + B, then D
                               "20,20,8;2,2,8;40,40,8 n=24",             // A + C, then B
                               "2,2,8;20,20,8;40,40,8 n=24",             // B + C, then A
                               "60,60,8;40,40,8;2,2,8;20,20,8 n=32",     // A + B, C, D (not D, C)
                               "60,60,8;20,20,8;2,2,8;40,40,8 n=32",     // A + C, B, D
                               "60,60,8;2,2,8;20,20,8;40,40,8 n=32"}));  // B + C, A, D
  expectStepsOne(t1);
  expectStepsOne(t2);
}

TEST_F(MergeTest, StoreMargins) {
  std::vector<Point> p = chain(60);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  struct Case {
    int k1;
    int result, count, k1After;
  } cases[] = {
      {7, 0, 5, 5},    // the third pair finds no room; the first growth ends merging
      {18, 0, 6, 15},  // three pairs, then count + 9 >= k1
      {19, 0, 7, 15},  // one growth, then the margin
      {VESV_K1, 1, 9, VESV_K1 - 6},
  };
  for (const Case& c : cases) {
    resetSolutions();
    st->k1 = c.k1;
    store({{2, 2, 8}, {20, 20, 8}, {40, 40, 8}});
    EXPECT_EQ(mergeSolutions2(t1.data(), t2.data()), c.result) << c.k1;
    EXPECT_EQ(st->count, c.count) << c.k1;
    EXPECT_EQ(st->k1, c.k1After) << c.k1;
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

TEST_F(MergeTest, FullStoreWarnsUnderDebug) {
  std::vector<Point> p = chain(60);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  setLogical("l_bug", 1);
  struct Case {
    bool segmentMerge;
    const char* warning;
  } cases[] = {{false, " Warning> [122] too many solutions, skipping...(  0.0"},
               {true, " Warning> [119] too many solutions, skipping...(  0.0"}};
  for (const Case& c : cases) {
    resetSolutions();
    st->k1 = 3;
    store({{2, 2, 8}, {20, 20, 8}});
    std::string said = shown([&] {
      return c.segmentMerge ? mergeSolutions(t1.data(), t2.data(), 0, false, false)
                            : mergeSolutions2(t1.data(), t2.data());
    });
    said += testshell::drain(err);
    EXPECT_NE(said.find(c.warning), std::string::npos) << said.substr(said.size() > 400 ? said.size() - 400 : 0);
    EXPECT_EQ(st->count, 2);
  }
}

// Segments of three residues each: counts add residues, not segments.
TEST_F(MergeTest, SegmentMergeFromFirstCountsResidues) {
  std::vector<Point> p = chain(60);
  std::vector<S_VE> t1 = trace(p, 3), t2 = trace(moved(p), 3);
  for (bool distance : {false, true}) {
    resetSolutions();
    st->knut = 0.03f;
    store({{40, 40, 8}, {2, 2, 5}, {20, 20, 5}, {45, 45, 5}}, 3);
    ASSERT_EQ(mergeSolutions(t1.data(), t2.data(), 1, false, distance), 1);
    // Solution 0 (another protein's) takes no part.
    EXPECT_EQ(composites(4), (std::vector<std::string>{"2,2,5;20,20,5 n=30", "2,2,5;45,45,5 n=30",
                                                       "20,20,5;45,45,5 n=30", "45,45,5;2,2,5;20,20,5 n=45",
                                                       "20,20,5;2,2,5;45,45,5 n=45", "2,2,5;20,20,5;45,45,5 n=45"}))
        << distance;
    expectStepsOne(t1);
    expectStepsOne(t2);
  }
}

// The interrupt is polled after each pair: the first pair is merged, no
// other pair is tried and the second phase does not run.
TEST_F(MergeTest, InterruptStopsAfterThePair) {
  std::vector<Point> p = chain(60);
  std::vector<S_VE> t1 = trace(p), t2 = trace(moved(p));
  store({{2, 2, 8}, {20, 20, 8}, {40, 40, 8}});
  sh->userInterrupt = 1;
  int r = 0;
  std::string said = shown([&] { return mergeSolutions2(t1.data(), t2.data()); }, &r);
  sh->userInterrupt = 0;
  EXPECT_EQ(r, 1);
  EXPECT_EQ(said, "");
  EXPECT_EQ(st->count, 4);
  expectStepsOne(t1);
  expectStepsOne(t2);
}

}  // namespace mergesolutions_test
