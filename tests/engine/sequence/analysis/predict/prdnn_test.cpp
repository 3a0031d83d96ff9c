// Tests of the predictor's nearest-neighbour profiles: the vote of the 25
// closest database windows (ties, the slot replaced, missing windows,
// distance 0), the abandon of a sum after seven terms, the homology test
// and the fragment states of homologous entries, short segments, the
// progress dots, the debug lines, a search against the formula written
// out here, and the release of every block.
#include "engine/sequence/analysis/predict/prdnn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/nametable.h"
#include "tests/engine/sequence/analysis/predict/callfixture.h"
#include "tests/engine/testshell.h"

namespace prdnn_test {

// Deterministic values in [0, 1) with 24 bits, and residue texts.
struct Lcg {
  uint32_t x;
  float next() {
    x = x * 1664525u + 1013904223u;
    return static_cast<float>(x >> 8) / 16777216.0f;
  }
  std::string residues(int n, const char* letters = "ACDEFGHIKLMNPQRSTVWY") {
    std::string s;
    int k = static_cast<int>(std::string(letters).size());
    for (int i = 0; i < n; i++) s += letters[static_cast<int>(next() * static_cast<float>(k)) % k];
    return s;
  }
};

// The three neighbour rows and the fragment states of one segment.
struct Result {
  std::vector<float> h, e, c;
  std::string fragments;
};

class PrdNNTest : public callfixture::PrdCallTest {
protected:
  void SetUp() override {
    PrdCallTest::SetUp();
    if (HasFatalFailure()) return;
    distances();
  }
  // Window distances of the number of positions that differ.
  void distances() {
    for (int p = 0; p < PRD_WINDOW; p++)
      for (int r = 0; r < PRD_RESIDUES; r++)
        for (int c = 0; c < PRD_RESIDUES; c++) call.MbrMat[p][r][c] = r == c ? 0.0f : 1.0f;
  }
  // A new call without database entries.
  void again() {
    MainDealloc(&call);
    open();
    distances();
  }
  // A 13-residue entry at distance d from a window of A (its last d
  // residues R, so that only the full sum reaches d) whose centre has the
  // given state.
  void window(int d, char state) {
    std::string states(13, 'C');
    states[6] = state;
    entry(std::string(static_cast<size_t>(13 - d), 'A') + std::string(static_cast<size_t>(d), 'R'), states);
  }
  Result run(const std::string& query) {
    Result r;
    size_t n = query.size();
    r.h.assign(n + 1, 0.0f);
    r.e.assign(n + 1, 0.0f);
    r.c.assign(n + 1, 0.0f);
    r.fragments.assign(n, '?');
    std::vector<int> q = codes(query);
    PredictNN(q.data(), static_cast<int>(n), r.h.data(), r.e.data(), r.c.data(), &r.fragments[0], &call);
    for (auto* v : {&r.h, &r.e, &r.c}) v->resize(n);
    return r;
  }
};

// A query of 14 A has one window; its cells are at position 6. One of 15
// has two equal windows.
TEST_F(PrdNNTest, VoteOfTheClosestWindows) {
  struct Win {
    int count, distance;
    char state;
  };
  struct Case {
    const char* what;
    std::vector<Win> windows;  // entries in order
    float h, e, c;
  } cases[] = {
      {"no database", {}, 0, 0, 0},
      {"fewer than 25 windows: missing slots do not vote", {{3, 1, 'H'}}, 3.0f / 25, 0, 0},
      {"25 coil", {{25, 2, 'C'}}, 0, 0, 0.5f},
      {"a tie with the worst does not replace it", {{25, 2, 'C'}, {1, 2, 'H'}}, 0, 0, 0.5f},
      {"a closer window replaces the worst", {{25, 2, 'C'}, {1, 1, 'H'}}, 1.0f / 25, 0, 24.0f / 50},
      {"farther windows never enter", {{25, 2, 'C'}, {4, 3, 'E'}}, 0, 0, 0.5f},
      // Slots: 0 at 1, 1 at 2 (strand), 2 at 2 (coil), 3 ... 24 at 1.
      {"the first slot with the largest distance goes",
       {{1, 1, 'C'}, {1, 2, 'E'}, {1, 2, 'C'}, {22, 1, 'C'}, {1, 1, 'H'}},
       1.0f / 25,
       0,
       24.0f / (25 * (25.0f / 24))},
      {"then the next one with the largest distance",
       {{1, 1, 'C'}, {1, 2, 'E'}, {1, 2, 'C'}, {22, 1, 'C'}, {2, 1, 'H'}},
       2.0f / 25,
       0,
       23.0f / 25},
      {"neighbours at distance 0 give 0", {{25, 0, 'H'}}, 0, 0, 0},
      {"distance 0 beside others", {{20, 0, 'H'}, {5, 2, 'E'}}, 0, 5.0f / 50, 0},
      {"three states", {{10, 1, 'H'}, {10, 2, 'E'}, {5, 4, 'C'}}, 10.0f / 25, 10.0f / 50, 5.0f / 100},
  };
  for (const Case& c : cases) {
    again();
    for (const Win& w : c.windows)
      for (int i = 0; i < w.count; i++) window(w.distance, w.state);
    Result r = run(std::string(14, 'A'));
    EXPECT_NEAR(r.h[6], c.h, 1e-6) << c.what;
    EXPECT_NEAR(r.e[6], c.e, 1e-6) << c.what;
    EXPECT_NEAR(r.c[6], c.c, 1e-6) << c.what;
    for (int i = 0; i < 14; i++)
      if (i != 6) {
        EXPECT_EQ(r.h[i] + r.e[i] + r.c[i], 0.0f) << c.what << " at " << i;
      }
    // Two windows searched side by side vote alike.
    r = run(std::string(15, 'A'));
    for (int i : {6, 7}) {
      EXPECT_NEAR(r.h[i], c.h, 1e-6) << c.what << " at " << i;
      EXPECT_NEAR(r.e[i], c.e, 1e-6) << c.what << " at " << i;
      EXPECT_NEAR(r.c[i], c.c, 1e-6) << c.what << " at " << i;
    }
  }
}

// A window holding a line feed has no neighbours and its cells stay 0,
// also where both windows of a pair searched together hold it; the other
// windows vote as usual.
TEST_F(PrdNNTest, WindowsOverALineFeedStayEmpty) {
  // Entries that share no word with the query, so they all vote.
  for (int i = 0; i < 3; i++) entry(std::string(13, 'W'), "CCCCCCHCCCCCC");
  const std::string q = "ACDEFGHIKLMNPQR\nSTVYACDEFGHIKL";
  ASSERT_EQ(q.size(), 30u);
  Result r = run(q);
  for (int i = 0; i < 30; i++) {
    // Windows 0 ... 16 end before the last residue; 3 ... 15 hold the line feed.
    const bool voted = (i >= 6 && i <= 8) || i == 22;
    EXPECT_EQ(r.h[i] > 0.0f, voted) << i;
    EXPECT_EQ(r.e[i] + r.c[i], 0.0f) << i;
  }
}

// Long entries are searched a run of windows at a time: ties and the slot
// replaced follow the window order there too. A run of R is at distance
// 13 from the window of A everywhere.
TEST_F(PrdNNTest, WindowsOfLongEntriesInOrder) {
  auto states = [](int n, int from, int to, char state) {
    std::string s(static_cast<size_t>(n), 'C');
    for (int i = from; i <= to; i++) s[static_cast<size_t>(i)] = state;
    return s;
  };
  // 33 windows of one entry: the 25 first fill the slots, the ties after
  // them (centres 31 ... 38, helix) stay out.
  entry(std::string(45, 'R'), states(45, 31, 38, 'H'));
  Result r = run(std::string(14, 'A'));
  EXPECT_EQ(r.h[6], 0.0f);
  EXPECT_NEAR(r.c[6], 1.0f / 13, 1e-6);

  // Slot 0 holds the strand centre; a closer window of a second entry
  // replaces it, the ties after that window do not.
  again();
  entry(std::string(45, 'R'), states(45, 6, 6, 'E'));
  entry("A" + std::string(20, 'R'), states(21, 6, 6, 'H').replace(7, 14, 14, 'E'));
  r = run(std::string(14, 'A'));
  EXPECT_NEAR(r.h[6], 1.0f / (25 * 12), 1e-7);
  EXPECT_EQ(r.e[6], 0.0f);
  EXPECT_NEAR(r.c[6], 24.0f / (25 * 13), 1e-6);
}

// With negative contributions a sum may fall again: a window is dropped
// only by its partial sum after seven terms and after each later term.
TEST_F(PrdNNTest, SumsAbandonedAfterSevenTerms) {
  const int A = 0, W = 17;
  for (int p = 6; p < PRD_WINDOW; p++) call.MbrMat[p][A][W] = -1.0f;
  struct Case {
    const char* what;
    std::string residues;
    float c;  // the coil cell: 0.5 while the 25 coil windows at 2 stay
  } cases[] = {
      {"2 after six terms, 1 after seven: kept", "RRAAAAWWWWWWW", 24.0f / 50},
      {"3 after seven terms: dropped", "RRRAAAAWWWWWW", 0.5f},
      {"2 after seven terms, 1 after eight: dropped", "RRAAAAAWWWWWW", 0.5f},
      {"2 after eight terms: dropped", "RAAAAAARWWWWW", 0.5f},
      {"1 until the last term makes 2, a tie: dropped", "RAAAAAAAAAAAR", 0.5f},
      {"0 in the end: kept", "AAAAAAAAAAAAA", 24.0f / 50},
  };
  for (const Case& c : cases) {
    again();
    for (int p = 6; p < PRD_WINDOW; p++) call.MbrMat[p][A][W] = -1.0f;
    for (int i = 0; i < 25; i++) window(2, 'C');
    entry(c.residues, "CCCCCCHCCCCCC");
    Result r = run(std::string(14, 'A'));
    EXPECT_NEAR(r.c[6], c.c, 1e-6) << c.what;
    EXPECT_EQ(r.h[6], 0.0f) << c.what;  // a negative distance sum gives 0
  }
}

TEST_F(PrdNNTest, HomologousEntries) {
  const std::string q = "MKTAYIAKQRQISFVKSHFSRQLEERLGLI";  // 30, no repeated word
  const int n = static_cast<int>(q.size());
  struct Case {
    const char* what;
    std::string entry;
    bool homologous;
  } cases[] = {
      {"the words of positions 0 ... 11", q.substr(0, 17), false},
      {"the words of positions 0 ... 12", q.substr(0, 18), true},
      {"the word ending at the last residue does not count", q.substr(n - 18), false},
      {"thirteen words before it", q.substr(n - 19), true},
      {"words in any order", q.substr(14) + "GG" + q.substr(0, 10), true},
      {"shorter than a word", q.substr(0, 5), false},
      {"no entry residues", "", false},
  };
  std::vector<int> qc = codes(q);
  for (const Case& c : cases) {
    std::vector<int> e = codes(c.entry);
    e.push_back(0);
    EXPECT_EQ(Homologous(qc.data(), n, e.data(), static_cast<int>(c.entry.size())), c.homologous) << c.what;
  }
  // A word repeated in the segment counts at each of its positions: the
  // four words of a block at four places make 16.
  const std::string block = "MKTAYIAKQ";
  std::vector<int> rep = codes(block + block + block + block + "GG");
  std::vector<int> b = codes(block);
  EXPECT_TRUE(Homologous(rep.data(), static_cast<int>(rep.size()), b.data(), 9));
  EXPECT_FALSE(Homologous(rep.data(), 30, b.data(), 9));  // three places: 12
  // The entry's words start at its first residue: "AKTAYI" is not in it.
  std::vector<int> front = codes("A" + q.substr(1, 17) + q.substr(18));
  std::vector<int> e = codes(q.substr(1, 17));
  EXPECT_FALSE(Homologous(front.data(), static_cast<int>(front.size()), e.data(), 17));
}

// Homologous entries give fragment states instead of votes; later
// matches overwrite earlier ones; an entry that shares seven-residue words
// without being homologous gives nothing.
TEST_F(PrdNNTest, FragmentStatesOfHomologousEntries) {
  const std::string q = "MKTAYIAKQRQISFVKSHFSRQLEERLGLI";
  Lcg g{21};
  entry(q.substr(0, 21), std::string(21, 'H'));   // positions 0 ... 20
  entry(g.residues(30), std::string(30, 'E'));    // the only voter
  entry(q.substr(10), std::string(20, 'C'));      // positions 10 ... 29
  entry(q.substr(3, 12), std::string(12, 'E'));   // seven words, not homologous
  Result r = run(q);
  EXPECT_EQ(r.fragments, std::string(10, 'H') + std::string(20, 'C'));
  EXPECT_EQ(std::vector<int>(Hml, Hml + 5), (std::vector<int>{1, 0, 1, 0, 0}));
  for (int i = 0; i < 30; i++) {
    EXPECT_EQ(r.h[i], 0.0f) << i;
    EXPECT_EQ(r.c[i], 0.0f) << i;
    EXPECT_EQ(r.e[i] > 0.0f, i >= 6 && i < 30 - 7) << i;
  }

  // The states are copied letter by letter from the first match in an
  // entry.
  again();
  entry(q.substr(0, 21) + q.substr(0, 21), "HHHHHHHCCCCCCCEEEEEEE" + std::string(21, 'E'));
  r = run(q);
  EXPECT_EQ(r.fragments.substr(0, 21), "HHHHHHHCCCCCCCEEEEEEE");
  EXPECT_EQ(Hml[0], 1);
  // The flags belong to the last search.
  again();
  entry(g.residues(30), std::string(30, 'E'));
  r = run(q);
  EXPECT_EQ(Hml[0], 0);
  EXPECT_EQ(r.fragments, std::string(30, '?'));
}

// The search and the vote against the formula: all window distances, the
// 25 smallest (random distances have no ties), per state count over 25
// times the mean distance.
TEST_F(PrdNNTest, SearchFollowsTheFormula) {
  Lcg g{9};
  for (int p = 0; p < PRD_WINDOW; p++)
    for (int r = 0; r < PRD_RESIDUES; r++)
      for (int c = 0; c < PRD_RESIDUES; c++) call.MbrMat[p][r][c] = g.next();
  for (int len : {40, 5, 12, 13, 33, 27}) entry(g.residues(len), g.residues(len, "HEC"));
  const std::string q = g.residues(45);
  Result r = run(q);
  std::vector<int> qc = codes(q);
  const PrdTrain& t = *call.train;
  for (int w = 0; w + 13 < 45; w++) {
    std::vector<std::pair<float, int>> all;  // distance, state
    for (int k = 0; k < t.nStr; k++)
      for (int s = 0; s + 13 <= t.lenDb[k]; s++) {
        float d = 0;
        for (int c = 0; c < 13; c++) d += call.MbrMat[c][qc[w + c]][t.SeqDb[k][s + c]];
        all.push_back({d, t.StrDb[k][s + 6]});
      }
    ASSERT_GT(all.size(), 25u);
    std::sort(all.begin(), all.end());
    float sum[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (int i = 0; i < 25; i++) {
      sum[all[i].second] += all[i].first;
      count[all[i].second]++;
    }
    const float* got[3] = {&r.h[w + 6], &r.e[w + 6], &r.c[w + 6]};
    for (int k = 0; k < 3; k++) {
      float want = count[k] ? count[k] / (25 * (sum[k] / count[k])) : 0.0f;
      EXPECT_NEAR(*got[k], want, 1e-5 * want) << "window " << w << " state " << k;
    }
  }
  for (int i : {0, 5, 45 - 7, 44}) EXPECT_EQ(r.h[i] + r.e[i] + r.c[i], 0.0f) << i;
}

TEST_F(PrdNNTest, ShortSegmentsHaveNoWindows) {
  for (int i = 0; i < 30; i++) window(1, 'H');
  for (int n : {0, 1, 13}) {
    Result r = run(std::string(static_cast<size_t>(n), 'A'));
    for (int i = 0; i < n; i++) EXPECT_EQ(r.h[i] + r.e[i] + r.c[i], 0.0f) << n << " at " << i;
  }
  Result r = run(std::string(14, 'A'));
  EXPECT_GT(r.h[6], 0.0f);
}

// Dots of the progress line by segment length (49, or more when one print
// writes several), then "!".
TEST_F(PrdNNTest, ProgressDots) {
  call.cmd->verbose = 1;
  struct Case {
    int n, dots;
  } cases[] = {{0, 49}, {13, 49}, {14, 50}, {15, 50}, {16, 49}, {20, 49}, {23, 50},
               {38, 49}, {62, 49}, {63, 49}, {113, 49}, {1013, 49}};
  for (const Case& c : cases) {
    run(std::string(static_cast<size_t>(c.n), 'A'));
    EXPECT_EQ(testshell::drain(out), std::string(static_cast<size_t>(c.dots), '.') + "!\n") << c.n;
  }
  call.cmd->verbose = 0;
  run(std::string(40, 'A'));
  EXPECT_EQ(testshell::drain(out), "");
}

// Slots are listed in order: they fill from slot 0.
TEST_F(PrdNNTest, DebugLines) {
  window(1, 'H');
  window(2, 'E');
  setSettingLogical("l_bug", 1);
  run(std::string(14, 'A'));
  setSettingLogical("l_bug", 0);
  std::string want = " debug PredictNN> i=0\n debug Reason> i=0 Structure[i]=0 Position[i]=1\n"
                     " debug Reason> i=1 Structure[i]=1 Position[i]=1\n";
  for (int i = 2; i < 25; i++) want += " debug Reason> i=" + std::to_string(i) + " Structure[i]=-1 Position[i]=0\n";
  EXPECT_EQ(testshell::drain(out), want);
}

}  // namespace prdnn_test
