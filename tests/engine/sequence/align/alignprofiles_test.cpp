// The affine-gap, free-end-gap aligners: tie rules and end rules on small
// hand matrices, map invariants and rescored scores on random inputs, the
// column scores, the profile product, the alignment and profile variants
// against each other, and the refusals.
#include "engine/sequence/align/alignprofiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace {

using Grid = std::vector<std::vector<float>>;

struct Aligned {
  int ok = 0;
  float score = 0;
  std::vector<int> a, b;  // first and second index rows
};

// NW_aldidi on a grid of similarities.
Aligned didi(const Grid& g, float open, float e) {
  std::vector<float*> rows;
  Grid copy = g;
  for (auto& r : copy) rows.push_back(r.data());
  Aligned r;
  int** maps = nullptr;
  int width = 0;
  r.ok = NW_aldidi(static_cast<int>(g.size()), static_cast<int>(g[0].size()), rows.data(), &maps, &width, &r.score,
                   open, e);
  if (r.ok) {
    r.a.assign(maps[0], maps[0] + width);
    r.b.assign(maps[1], maps[1] + width);
  }
  return r;
}

// The score of index rows under free end gaps: pairs scored, every gap run
// between the first and the last pair charged open + (k - 1) e. A last
// pair that is no end candidate (column 0 of the last row, row 0 of the
// last column, or inside) needs a charged run to reach one: one step along
// the edge it lies on, else the whole way to the edge.
float rescore(const Grid& g, const std::vector<int>& a, const std::vector<int>& b, float open, float e) {
  int n1 = static_cast<int>(g.size()), n2 = static_cast<int>(g[0].size());
  int first = -1, last = -1;
  for (size_t k = 0; k < a.size(); k++)
    if (a[k] >= 0 && b[k] >= 0) {
      if (first < 0) first = static_cast<int>(k);
      last = static_cast<int>(k);
    }
  float s = 0;
  int side = 0;  // 1: gap in the second row, 2: in the first
  for (int k = first; k <= last; k++) {
    if (a[k] >= 0 && b[k] >= 0) {
      s += g[a[k]][b[k]];
      side = 0;
      continue;
    }
    int now = b[k] < 0 ? 1 : 2;
    s -= now == side ? e : open;
    side = now;
  }
  int p = a[last], q = b[last];
  bool end = (q == n2 - 1 && p >= 1) || (p == n1 - 1 && q >= 1);
  if (!end && last + 1 < static_cast<int>(a.size())) {
    int run = b[last + 1] < 0 ? (q == n2 - 1 ? 1 : n1 - 1 - p) : (p == n1 - 1 ? 1 : n2 - 1 - q);
    s -= open + (run - 1) * e;
  }
  return s;
}

// Every index 0..n-1 once, in order, gaps as -1.
void expectComplete(const std::vector<int>& row, int n) {
  int next = 0;
  for (int v : row) {
    if (v < 0) continue;
    EXPECT_EQ(v, next);
    next = v + 1;
  }
  EXPECT_EQ(next, n);
}

class AlignerTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    if (HasFatalFailure()) return;
    savedCount = sh->ncmmt;
    saved = sh->cmmt[0];
    std::memset(&hand, 0, sizeof hand);
    sh->cmmt[0] = &hand;
    sh->ncmmt = 1;
    mark = sh->scratchTop;
  }
  void TearDown() override {
    sh->cmmt[0] = saved;
    sh->ncmmt = savedCount;
    bfree(mark);
    ShellOutputTest::TearDown();
  }
  // What the call reported: the error channel and the shell's files.
  template <class F>
  std::string said(F call) {
    testing::internal::CaptureStderr();
    call();
    std::string r = testing::internal::GetCapturedStderr();
    return r + testshell::drain(out) + testshell::drain(err);
  }
  S_CMMT hand;
  S_CMMT* saved = nullptr;
  int savedCount = 0;
  char* mark = nullptr;
};

// Small grids whose maps depend on the tie rules: the first where keeping
// the diagonal on a tie with the vertical gap matters, the second where a
// horizontal gap of equal value is not taken, the third where an opening
// equal to the extension keeps the gap that runs (one run of two rows,
// not two runs).
TEST_F(AlignerTest, TieRulesShowInTheMaps) {
  struct Case {
    Grid g;
    float open, e, score;
    std::vector<int> a, b;
  } cases[] = {
      {{{-1, -2, 2, 0}, {-2, 3, -2, -2}, {-2, 1, -2, 0}, {-1, 0, -2, 2}}, 1, 1, 2, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {{{0, 2}, {3, 1}}, 2, 1, 1, {0, 1}, {0, 1}},
      {{{-1, 2, 1}, {-1, 2, -1}, {0, 0, 0}, {2, 0, 2}}, 1, 1, 2, {-1, 0, 1, 2, 3}, {0, 1, -1, -1, 2}},
  };
  for (const Case& c : cases) {
    Aligned r = didi(c.g, c.open, c.e);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.score, c.score);
    EXPECT_EQ(r.a, c.a);
    EXPECT_EQ(r.b, c.b);
  }
}

TEST_F(AlignerTest, EndRules) {
  struct Case {
    const char* what;
    Grid g;
    float score;
    std::vector<int> a, b;
  } cases[] = {
      // No cell is an end candidate: the corner is paired, the score stays.
      {"one by one", {{5}}, kAlignWorst, {0}, {0}},
      // One row: the first best of columns 1..; columns after it trail.
      {"one row", {{9, 1, 4, 4, 2}}, 4, {-1, -1, 0, -1, -1}, {0, 1, 2, 3, 4}},
      // One column: the best row ends it, later rows trail without cost.
      {"one column", {{1}, {6}, {6}, {2}}, 6, {0, 1, 2, 3}, {-1, 0, -1, -1}},
      // A best end in the last column above the last row leaves the rows
      // below it as free trailing gaps.
      {"end above the last row", {{5, 0}, {0, 5}, {-9, -9}, {-9, -9}}, 10, {0, 1, 2, 3}, {0, 1, -1, -1}},
      // Equal ends: the last column's wins over the last row's.
      {"equal ends", {{0, 0, 0}, {0, 4, 0}, {0, 0, 4}}, 8, {0, 1, 2}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    Aligned r = didi(c.g, 3, 1);
    ASSERT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.score, c.score) << c.what;
    EXPECT_EQ(r.a, c.a) << c.what;
    EXPECT_EQ(r.b, c.b) << c.what;
  }
}

TEST_F(AlignerTest, RandomGridsKeepEveryIndexAndRescoreToTheirScore) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 300; trial++) {
    int n1 = 2 + rng() % 12, n2 = 2 + rng() % 12;
    Grid g(n1, std::vector<float>(n2));
    for (auto& row : g)
      for (float& v : row) v = static_cast<float>(static_cast<int>(rng() % 9) - 4);
    float open = static_cast<float>(1 + rng() % 4), e = 0.5f * (rng() % 3);
    Aligned r = didi(g, open, e);
    ASSERT_TRUE(r.ok);
    expectComplete(r.a, n1);
    expectComplete(r.b, n2);
    EXPECT_LE(r.a.size(), static_cast<size_t>(n1 + n2));
    EXPECT_EQ(rescore(g, r.a, r.b, open, e), r.score) << "trial " << trial;
  }
}

// NW_sc runs the same recurrence without traceback: equal scores.
TEST_F(AlignerTest, ScoreOnlyEqualsTheFullProgramme) {
  std::mt19937 rng(11);
  for (int i = 0; i < 27; i++)
    for (int j = 0; j < 27; j++) hand.m[i][j] = static_cast<float>(static_cast<int>(rng() % 11) - 5) * 0.75f;
  const float* rows[27];
  for (int i = 0; i < 27; i++) rows[i] = hand.m[i];
  for (int trial = 0; trial < 200; trial++) {
    int n1 = 1 + rng() % 15, n2 = 2 + rng() % 15;
    std::string c1, c2;
    for (int k = 0; k < n1; k++) c1 += static_cast<char>(rng() % 27);
    for (int k = 0; k < n2; k++) c2 += static_cast<char>(rng() % 27);
    // Extensions below and above the opening: the score-only programme has
    // a shorter form for the first case.
    const float extensions[] = {0.25f, 2.5f, 4.0f};
    float open[1] = {static_cast<float>(1 + rng() % 3)}, e = extensions[trial % 3];
    Grid g(n1, std::vector<float>(n2));
    for (int i = 0; i < n1; i++)
      for (int j = 0; j < n2; j++) g[i][j] = hand.m[int(c1[i])][int(c2[j])];
    float score = 0;
    int count = 7;
    ASSERT_EQ(NW_sc(c1.data(), c2.data(), n1, n2, rows, open, e, nullptr, &score, &count), 1);
    EXPECT_EQ(count, 0);
    Aligned r = didi(g, open[0], e);
    // One row: the full programme's best starts at the worst value, the
    // score-only one at minus infinity; both take the row's best.
    EXPECT_EQ(score, r.score) << "trial " << trial;
  }
}

TEST_F(AlignerTest, ScoreOnlyEdges) {
  for (int i = 0; i < 27; i++) hand.m[i][i] = 2;
  hand.m[0][1] = 7;
  const float* rows[27];
  for (int i = 0; i < 27; i++) rows[i] = hand.m[i];
  float open[1] = {3}, score = 0;
  int count = 0;
  const char one[] = {0}, col[] = {0, 1, 0, 2}, b[] = {1};
  ASSERT_EQ(NW_sc(one, one, 1, 1, rows, open, 1, nullptr, &score, &count), 1);
  EXPECT_EQ(score, kAlignMinusInf);
  // One column: the best of rows 1.. (row 0 is no candidate).
  ASSERT_EQ(NW_sc(col, b, 4, 1, rows, open, 1, nullptr, &score, &count), 1);
  EXPECT_EQ(score, 7);
  // One row: the best of columns 1.. (B against A, B, A, C).
  ASSERT_EQ(NW_sc(b, col, 1, 4, rows, open, 1, nullptr, &score, &count), 1);
  EXPECT_EQ(score, 2);
}

TEST_F(AlignerTest, ColumnScoresTruncateAndSkipGaps) {
  hand.m[0][1] = 3.9f;  // A against B
  hand.m[0][2] = -2.7f; // A against C
  hand.m[1][2] = 1.2f;
  hand.m[0][0] = 2.5f;
  char s1[] = "AB", s2[] = "CA";
  S_VASE x{}, y{};
  x.length = 2, x.se = s1;
  y.length = 2, y.se = s2;
  S_VASE* members[] = {&x, &y};
  int r0[] = {0, 1, -1}, r1[] = {-1, 0, 1};
  int* al[] = {r0, r1};
  S_VAAL a{};
  a.nseq = 2, a.length = 3, a.se = members, a.al = al;
  EXPECT_EQ(alsescore(&a, 0, 0), 2);   // A only: 2.5 counts as 2
  EXPECT_EQ(alsescore(&a, 1, 0), 3);   // B 3.9 -> 3, C -2.7 -> -2
  EXPECT_EQ(alsescore(&a, 2, 0), 2);   // A of the second member
  int g0[] = {-1}, g1[] = {-1};
  int* gaps[] = {g0, g1};
  S_VAAL empty = a;
  empty.length = 1, empty.al = gaps;
  EXPECT_EQ(alsescore(&empty, 0, 0), kAlignWorst);
  EXPECT_EQ(alalscore(&a, &a, 1, 1), 1);  // B,C x B,C: max(0, 1.2 -> 1, 0)
  EXPECT_EQ(alalscore(&a, &empty, 0, 0), kAlignWorst);
  EXPECT_EQ(alalscore(&empty, &a, 0, 0), kAlignWorst);
}

// One-member alignments and their one-hot profiles.
struct Member {
  std::string letters;
  std::vector<int> row;
  S_VASE se{};
  S_VASE* list[1];
  int* al[1];
  S_VAAL a{};
  std::vector<std::vector<float>> cells;
  std::vector<float*> rows;
  S_VAPF p{};
  Member(const std::string& text, float open) : letters(text) {
    for (size_t k = 0; k < text.size(); k++) row.push_back(static_cast<int>(k));
    se.length = static_cast<int>(text.size());
    se.se = &letters[0];
    list[0] = &se;
    al[0] = row.data();
    a.nseq = 1, a.length = se.length, a.se = list, a.al = al;
    cells.assign(text.size(), std::vector<float>(29, 0));
    for (size_t k = 0; k < text.size(); k++) {
      cells[k][text[k] - 'A'] = 1;
      cells[k][27] = open;
      cells[k][28] = 0.5f;
    }
    for (auto& c : cells) rows.push_back(c.data());
    p.length = se.length, p.shared = &a, p.mx = rows.data();
  }
};

void diagonalMatrix(S_CMMT* m) {
  for (int i = 0; i < 27; i++)
    for (int j = 0; j < 27; j++) m->m[i][j] = i == j ? 5 : (i + j) % 3 - 2;
}

TEST_F(AlignerTest, ProfileProductIsProfileTimesMatrix) {
  diagonalMatrix(&hand);
  Member m("AC", 4);
  m.cells[1][0] = 0.5f;  // C with half an A
  m.cells[0][3] = -1;    // negative weights are left out
  float** q = mkpfmt(&m.p);
  ASSERT_NE(q, nullptr);
  for (int l = 0; l < 27; l++) {
    EXPECT_EQ(q[0][l], hand.m[0][l]);
    EXPECT_EQ(q[1][l], hand.m[2][l] + 0.5f * hand.m[0][l]);
  }
  EXPECT_EQ(q[0][27], 4);
  EXPECT_EQ(q[1][28], 0.5f);
  free(q[0]);
  free(q);
}

// A sequence against a one-member alignment and against its one-hot
// profile: integer matrix, so truncation does not matter and both agree;
// so do the alignment-alignment and profile-profile forms.
TEST_F(AlignerTest, AlignmentAndProfileFormsAgree) {
  diagonalMatrix(&hand);
  std::mt19937 rng(3);
  for (int trial = 0; trial < 40; trial++) {
    std::string s1, s2;
    int n1 = 1 + rng() % 10, n2 = 2 + rng() % 10;
    for (int k = 0; k < n1; k++) s1 += static_cast<char>('A' + rng() % 6);
    for (int k = 0; k < n2; k++) s2 += static_cast<char>('A' + rng() % 6);
    Member m1(s1, 6), m2(s2, 6);
    std::vector<char> codes(n2);
    futrse(s2.c_str(), codes.data());
    std::vector<float> openings(n2, 6);
    int *src = nullptr, *src2 = nullptr, **maps = nullptr;
    int w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    float sc1 = 0, sc2 = 0, sc3 = 0, sc4 = 0;
    ASSERT_EQ(NW_alseal(1, &m1.p, codes.data(), n2, openings.data(), &src, &maps, &w1, &sc1), 1);
    std::vector<int> rowA(maps[0], maps[0] + w1), rowB(maps[1], maps[1] + w1);
    EXPECT_EQ(std::vector<int>(src, src + w1), rowA);  // source = the member's own positions here
    expectComplete(rowA, n1);
    expectComplete(rowB, n2);
    ASSERT_EQ(NW_alsepf(1, &m1.p, codes.data(), n2, openings.data(), &src, &maps, &w2, &sc2), 1);
    EXPECT_EQ(sc2, sc1);
    EXPECT_EQ(std::vector<int>(maps[0], maps[0] + w2), rowA);
    EXPECT_EQ(std::vector<int>(maps[1], maps[1] + w2), rowB);
    ASSERT_EQ(NW_alalal(1, &m1.p, &m2.p, &src, &src2, &maps, &w3, &sc3), 1);
    EXPECT_EQ(sc3, sc1);
    EXPECT_EQ(std::vector<int>(maps[0], maps[0] + w3), rowA);
    EXPECT_EQ(std::vector<int>(src2, src2 + w3), rowB);
    ASSERT_EQ(NW_alpfpf(1, &m1.p, &m2.p, &src, &src2, &maps, &w4, &sc4), 1);
    EXPECT_EQ(sc4, sc1);
    EXPECT_EQ(std::vector<int>(maps[1], maps[1] + w4), rowB);
    bfree(mark);
  }
}

// The opening of a gap costs the mean of the profile's penalty at the row
// and the sequence's at the column where it opens: A A C against A A D D C
// gaps D D at row 1, column 2 only when that mean is cheap enough.
TEST_F(AlignerTest, OpeningIsTheMeanOfBothPenaltiesWhereTheGapOpens) {
  diagonalMatrix(&hand);
  struct Case {
    float rowPenalty, columnPenalty, score;
    bool gapped;
  } cases[] = {
      {2, 4, 15 - 3 - 1, true},  // gap: 5 + 5 - (2 + 4) / 2 - 1 + 5
      {2, 8, 10, false},         // too dear: A A C against A A D, D C trailing
      {8, 4, 10, false},
  };
  for (const Case& c : cases) {
    Member m("AAC", 9);
    m.cells[1][27] = c.rowPenalty;
    std::vector<float> openings = {9, 9, c.columnPenalty, 9, 9};
    char codes[5];
    futrse("AADDC", codes);
    int *src = nullptr, **maps = nullptr, w = 0;
    float score = 0;
    ASSERT_EQ(NW_alseal(1, &m.p, codes, 5, openings.data(), &src, &maps, &w, &score), 1);
    EXPECT_EQ(score, c.score) << c.rowPenalty << " " << c.columnPenalty;
    ASSERT_EQ(NW_alsepf(1, &m.p, codes, 5, openings.data(), &src, &maps, &w, &score), 1);
    EXPECT_EQ(score, c.score) << c.rowPenalty << " " << c.columnPenalty;
    ASSERT_EQ(w, 5);
    EXPECT_EQ(std::vector<int>(maps[0], maps[0] + 5),
              c.gapped ? (std::vector<int>{0, 1, -1, -1, 2}) : (std::vector<int>{0, 1, 2, -1, -1}));
    bfree(mark);
  }
}

// Random alignments of several members against each other: each member's
// row passes through its alignment's maps at the source column, the source
// rows hold every column once, and the score rescores from the column
// scores with the uniform opening.
TEST_F(AlignerTest, AlignmentsOfSeveralMembersKeepTheirColumns) {
  diagonalMatrix(&hand);
  std::mt19937 rng(5);
  struct Input {
    std::vector<std::string> letters;
    std::vector<std::vector<int>> maps;
    std::vector<S_VASE> se;
    std::vector<S_VASE*> list;
    std::vector<int*> al;
    S_VAAL a{};
    std::vector<std::vector<float>> cells;
    std::vector<float*> rows;
    S_VAPF p{};
    // Members of random letters over width columns, a gap by chance.
    Input(std::mt19937& rng, int members, int width) {
      letters.resize(members);
      maps.assign(members, std::vector<int>(width, -1));
      for (int m = 0; m < members; m++)
        for (int c = 0; c < width; c++)
          if (rng() % 4) {
            maps[m][c] = static_cast<int>(letters[m].size());
            letters[m] += static_cast<char>('A' + rng() % 5);
          }
      se.resize(members);
      for (int m = 0; m < members; m++) {
        se[m].length = static_cast<int>(letters[m].size());
        se[m].se = &letters[m][0];
        list.push_back(&se[m]);
        al.push_back(maps[m].data());
      }
      a.nseq = members, a.length = width, a.se = list.data(), a.al = al.data();
      cells.assign(width, std::vector<float>(29, 0));
      for (auto& c : cells) {
        c[27] = 4;
        rows.push_back(c.data());
      }
      p.length = width, p.shared = &a, p.mx = rows.data();
    }
  };
  for (int trial = 0; trial < 60; trial++) {
    Input x(rng, 1 + rng() % 3, 2 + rng() % 8), y(rng, 1 + rng() % 3, 2 + rng() % 8);
    int *s1 = nullptr, *s2 = nullptr, **maps = nullptr, w = 0;
    float score = 0;
    ASSERT_EQ(NW_alalal(0.5f, &x.p, &y.p, &s1, &s2, &maps, &w, &score), 1);
    std::vector<int> r1(s1, s1 + w), r2(s2, s2 + w);
    expectComplete(r1, x.a.length);
    expectComplete(r2, y.a.length);
    for (int k = 0; k < w; k++) {
      for (int m = 0; m < x.a.nseq; m++) EXPECT_EQ(maps[m][k], s1[k] < 0 ? -1 : x.maps[m][s1[k]]);
      for (int m = 0; m < y.a.nseq; m++) EXPECT_EQ(maps[x.a.nseq + m][k], s2[k] < 0 ? -1 : y.maps[m][s2[k]]);
    }
    Grid g(x.a.length, std::vector<float>(y.a.length));
    for (int i = 0; i < x.a.length; i++)
      for (int j = 0; j < y.a.length; j++) g[i][j] = alalscore(&x.a, &y.a, i, j);
    // An empty column scores the worst value: rescoring only when none
    // is paired.
    bool empty = false;
    for (int k = 0; k < w; k++)
      if (s1[k] >= 0 && s2[k] >= 0 && g[s1[k]][s2[k]] == kAlignWorst) empty = true;
    if (!empty) {
      EXPECT_EQ(rescore(g, r1, r2, 4, 0.5f), score) << "trial " << trial;
    }
    bfree(mark);
  }
}

// A member's map row passes through its alignment's column maps while the
// source row names the alignment's columns.
TEST_F(AlignerTest, SourceRowsNameTheInputColumns) {
  diagonalMatrix(&hand);
  char l1[] = "AC", l2[] = "ABC";
  S_VASE x{}, y{};
  x.length = 2, x.se = l1;
  y.length = 3, y.se = l2;
  S_VASE* members[] = {&x, &y};
  int r0[] = {0, -1, 1}, r1[] = {0, 1, 2};
  int* al[] = {r0, r1};
  S_VAAL a{};
  a.nseq = 2, a.length = 3, a.se = members, a.al = al;
  std::vector<std::vector<float>> cells(3, std::vector<float>(29, 0));
  std::vector<float*> rows;
  for (auto& c : cells) {
    c[27] = 6;
    rows.push_back(c.data());
  }
  S_VAPF p{};
  p.length = 3, p.shared = &a, p.mx = rows.data();
  const char text[] = "ABC";
  char codes[3];
  futrse(text, codes);
  float openings[] = {6, 6, 6};
  int *src = nullptr, **maps = nullptr, w = 0;
  float score = 0;
  ASSERT_EQ(NW_alseal(1, &p, codes, 3, openings, &src, &maps, &w, &score), 1);
  ASSERT_EQ(w, 3);
  EXPECT_EQ(score, 15);
  EXPECT_EQ(std::vector<int>(src, src + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(maps[0], maps[0] + 3), (std::vector<int>{0, -1, 1}));
  EXPECT_EQ(std::vector<int>(maps[1], maps[1] + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(maps[2], maps[2] + 3), (std::vector<int>{0, 1, 2}));
  // The rows lie packed behind the pointers.
  EXPECT_EQ(maps[1], maps[0] + 3);
  EXPECT_EQ(src, maps[2] + 3);
}

TEST_F(AlignerTest, Refusals) {
  float score = 0;
  int** maps = nullptr;
  int w = 0;
  struct Case {
    int len1, len2;
    const char* message;
  } cases[] = {
      {2147483640, 7, "[645] this alignment is longer than 2147483647 positions. Use 64-bit VEK"},
      {2147483647, 2147483647, "[645] this alignment is longer than 2147483647 positions. Use 64-bit VEK"},
      {0, 3, "[648] sequence has zero length"},
      {3, 0, "[648] sequence has zero length"},
      // A traceback above 1 GiB is refused before anything is allocated or
      // read (the similarity rows are null).
      {20000, 20000, "[3209] could not allocate 1526 Mb for new matrix<20000*20000>"},
  };
  for (const Case& c : cases) {
    int ok = 1;
    std::string text = said([&] { ok = NW_aldidi(c.len1, c.len2, nullptr, &maps, &w, &score, 1, 1); });
    EXPECT_EQ(ok, 0) << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
  // No room at the scratch free position.
  char* top = sh->scratchTop;
  sh->scratchTop = sh->scratch + sh->BufferSpace - 16;
  int ok = 1;
  std::string text = said([&] { ok = NW_aldidi(3, 3, nullptr, &maps, &w, &score, 1, 1); });
  EXPECT_EQ(ok, 0);
  EXPECT_NE(text.find("[647] NW_aldidi: out of buffer space in "), std::string::npos) << text;
  const float* rows[27];
  for (int i = 0; i < 27; i++) rows[i] = hand.m[i];
  const char c[] = {0, 1, 2};
  float open[] = {1};
  int count = 0;
  text = said([&] { ok = NW_sc(c, c, 3, 3, rows, open, 1, nullptr, &score, &count); });
  EXPECT_EQ(ok, 0);
  EXPECT_NE(text.find("[646] NW_sc: out of buffer space in "), std::string::npos) << text;
  sh->scratchTop = top;
  EXPECT_EQ(w, 0);
  // An interrupt stops the rows; nothing is written.
  sh->userInterrupt = 1;
  Grid g = {{1, 2}, {3, 4}};
  Aligned r = didi(g, 1, 1);
  EXPECT_EQ(NW_sc(c, c, 3, 3, rows, open, 1, nullptr, &score, &count), 0);
  sh->userInterrupt = 0;
  EXPECT_EQ(r.ok, 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(didi(g, 1, 1).ok, 1);
}


// Room for the three rows the score-only programme needs, not for the
// fourth of its two-row sweep: the rows run one by one, same score.
TEST_F(AlignerTest, ScoreOnlyRunsInThreeRows) {
  for (int i = 0; i < 27; i++)
    for (int j = 0; j < 27; j++) hand.m[i][j] = i == j ? 3.0f : -1.0f;
  const float* rows[27];
  for (int i = 0; i < 27; i++) rows[i] = hand.m[i];
  const char a[] = {0, 1, 2, 3, 4, 5, 6}, b[] = {0, 2, 3, 9, 4, 5, 6, 7};
  float open[1] = {2}, wide = 0, narrow = 0;
  int count = 0;
  ASSERT_EQ(NW_sc(a, b, 7, 8, rows, open, 0.5f, nullptr, &wide, &count), 1);
  char* top = sh->scratchTop;
  sh->scratchTop = sh->scratch + sh->BufferSpace - 12 * 8;
  ASSERT_EQ(NW_sc(a, b, 7, 8, rows, open, 0.5f, nullptr, &narrow, &count), 1);
  sh->scratchTop = top;
  EXPECT_EQ(narrow, wide);
}

}  // namespace
