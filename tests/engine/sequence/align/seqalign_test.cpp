// Tests of the affine-gap sequence aligners: tie rules and edge cases on
// small hand matrices, the column-map invariants and the rescored score on
// random inputs, the failure paths, and the end-gap-free score against
// EMBOSS needle on globin pairs (run as a child process).
#include "engine/sequence/align/seqalign.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/sequence/align/alignpeer.h"
#include "tests/engine/testshell.h"

namespace seqalign_test {

const float kWorst = -3.4028235e38f;

// A 27 x 27 matrix: diagonal d, elsewhere o, single entries settable.
struct Matrix {
  float v[27][27];
  float* rows[27];
  Matrix(float d, float o) {
    for (int i = 0; i < 27; i++) {
      for (int j = 0; j < 27; j++) v[i][j] = i == j ? d : o;
      rows[i] = v[i];
    }
  }
};

// Residue codes of letters (A = 0).
std::string codes(const std::string& letters) {
  std::string c;
  for (char ch : letters) c += static_cast<char>(ch == '*' ? 26 : ch - 'A');
  return c;
}

struct Result {
  int ok = 0;
  float score = 0;
  std::vector<int> m1, m2;
  // Map pair as text: "0:0 1:- -:1" per column.
  std::string text() const {
    std::string t;
    for (size_t k = 0; k < m1.size(); k++) {
      if (k) t += ' ';
      t += (m1[k] < 0 ? "-" : std::to_string(m1[k])) + ":" + (m2[k] < 0 ? "-" : std::to_string(m2[k]));
    }
    return t;
  }
};

class SeqAlignTest : public testshell::ShellTest {
protected:
  void method(int m) {
    S_VAPREF* p = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
    ASSERT_NE(p, nullptr);
    p->current = m;
  }
  // Aligns codes a and b with uniform opening penalties open and extension e.
  Result align(const std::string& a, std::string b, Matrix& mx, float open, float e, const std::vector<float>* w = nullptr) {
    std::vector<float> g1(a.size() + 1, open), g2(b.size() + 1, open);
    std::vector<float> ws = w ? *w : std::vector<float>(a.size() + 1, 1.0f);
    int** block = nullptr;
    int nali = -7;
    Result r;
    r.ok = NW_alsese(a.data(), &b[0], static_cast<int>(a.size()), static_cast<int>(b.size()), mx.rows, g1.data(), e,
                     g2.data(), &block, &nali, ws.data());
    if (!r.ok) return r;
    r.score = ws[0];
    r.m1.assign(block[0], block[0] + nali);
    r.m2.assign(block[1], block[1] + nali);
    return r;
  }
};

// Every residue of both sequences once, in order; no empty column.
void expectMapsValid(const Result& r, int l1, int l2) {
  int n1 = 0, n2 = 0;
  ASSERT_LE(r.m1.size(), static_cast<size_t>(l1 + l2));
  for (size_t k = 0; k < r.m1.size(); k++) {
    EXPECT_FALSE(r.m1[k] < 0 && r.m2[k] < 0) << "empty column " << k;
    if (r.m1[k] >= 0) {
      EXPECT_EQ(r.m1[k], n1++);
    }
    if (r.m2[k] >= 0) {
      EXPECT_EQ(r.m2[k], n2++);
    }
  }
  EXPECT_EQ(n1, l1);
  EXPECT_EQ(n2, l2);
}

// The end-gap-free score of the maps: pairs, and after the first pair a
// run of k gap columns in one sequence costs open + (k - 1) e. Of the gap
// columns after the last pair the first chargeTail are charged (a path
// that ends in a gap state), the others free.
double rescore(const Result& r, const std::string& a, const std::string& b, const Matrix& mx, double open, double e,
               int chargeTail = 0) {
  int first = -1, last = -1;
  for (int k = 0; k < static_cast<int>(r.m1.size()); k++)
    if (r.m1[k] >= 0 && r.m2[k] >= 0) {
      if (first < 0) first = k;
      last = k;
    }
  last += chargeTail;
  double s = 0;
  int run1 = 0, run2 = 0;  // current gap run in the first / second map
  for (int k = first; k <= last && first >= 0; k++) {
    if (r.m1[k] >= 0 && r.m2[k] >= 0) {
      s += mx.v[static_cast<int>(a[r.m1[k]])][static_cast<int>(b[r.m2[k]])];
      run1 = run2 = 0;
    } else if (r.m1[k] < 0) {
      s -= run1++ ? e : open;
      run2 = 0;
    } else {
      s -= run2++ ? e : open;
      run1 = 0;
    }
  }
  return s;
}

// Tie rules and edge cases on hand matrices under ZEGA.
TEST_F(SeqAlignTest, ZegaTiesAndEdges) {
  method(0);
  struct Case {
    const char* a;
    const char* b;
    float d, o, open, e;
    float score;
    const char* maps;
  } cases[] = {
      // one residue each: no row, no scan, the single pair and the worst value
      {"A", "A", 5, -1, 2, 1, kWorst, "0:0"},
      // one-residue first sequence: only the row-0 scan picks the end
      {"A", "CA", 5, -1, 2, 1, 5, "-:0 0:1"},
      {"A", "AC", 5, -1, 2, 1, -1, "-:0 0:1"},
      // trailing and leading residues as gap columns, first sequence first
      // the end lies in the last row or column: no tail of both sequences
      {"CAAG", "TAAR", 5, -3, 10, 1, 4, "0:0 1:1 2:2 3:3"},
      // row 0 and column 0 hold pairs only: no gap follows a first pair there
      {"AB", "AXB", 4, -10, 2, 1, -6, "-:0 0:1 1:2"},
      {"XXAB", "ABYY", 5, -3, 10, 1, 10, "0:- 1:- 2:0 3:1 -:2 -:3"},
      // an internal gap of two: 4 pairs of 5 minus open 3 and one extension 1
      {"ABCDEF", "ABEF", 5, -4, 3, 1, 16, "0:0 1:1 2:- 3:- 4:2 5:3"},
      // diagonal equal to the gaps: the pair is kept
      {"AB", "AB", 0, 0, 0, 0, 0, "0:0 1:1"},
  };
  for (const Case& c : cases) {
    Matrix mx(c.d, c.o);
    Result r = align(codes(c.a), codes(c.b), mx, c.open, c.e);
    ASSERT_EQ(r.ok, 1) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(r.score, c.score) << c.a << " " << c.b;
    EXPECT_EQ(r.text(), c.maps) << c.a << " " << c.b;
  }
}

// Internal gaps in either sequence, one run per gap region.
TEST_F(SeqAlignTest, InternalGaps) {
  method(0);
  Matrix mx(4, -10);
  struct Case {
    const char *a, *b;
    float open, e, score;
    const char* maps;
  } cases[] = {
      {"ABC", "ABXC", 2, 1, 10, "0:0 1:1 -:2 2:3"},
      {"ABXC", "ABC", 2, 1, 10, "0:0 1:1 2:- 3:2"},
      // opening and extension equal: the run of two stays one region
      {"CAXYB", "CAB", 1, 1, 10, "0:0 1:1 2:- 3:- 4:2"},
  };
  for (const Case& c : cases) {
    Result r = align(codes(c.a), codes(c.b), mx, c.open, c.e);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.text(), c.maps) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(r.score, c.score) << c.a << " " << c.b;
  }
}

// Methods 4 and 5 end at the corner with score 0 when no end is positive.
TEST_F(SeqAlignTest, BoundedMethodsWithoutPositiveEnd) {
  for (int m : {4, 5}) {
    method(m);
    Matrix mx(-1, -2);
    Result r = align(codes("AB"), codes("CD"), mx, 5, 1);
    ASSERT_EQ(r.ok, 1) << m;
    EXPECT_FLOAT_EQ(r.score, 0) << m;
    expectMapsValid(r, 2, 2);
    Result one = align(codes("A"), codes("A"), mx, 5, 1);
    ASSERT_EQ(one.ok, 1);
    EXPECT_FLOAT_EQ(one.score, 0) << m;
    EXPECT_EQ(one.text(), "0:0");
  }
}

// The double gap skips residues of both sequences in one region.
TEST_F(SeqAlignTest, DoubleGapSkipsBoth) {
  method(5);
  Matrix mx(10, -20);
  Result r = align(codes("ABCXYDEF"), codes("ABCPQDEF"), mx, 4, 1);
  ASSERT_EQ(r.ok, 1);
  expectMapsValid(r, 8, 8);
  EXPECT_EQ(r.text(), "0:0 1:1 2:2 3:- 4:- -:3 -:4 5:5 6:6 7:7");
  // pairs 6 x 10, the double gap opened at (3, 3) and extended along the
  // diagonal to (4, 4)
  EXPECT_FLOAT_EQ(r.score, 60 - 4 - 1);
}

// Row weights multiply the scores of their row while the mode is on.
TEST_F(SeqAlignTest, WeightsScaleRows) {
  method(0);
  Matrix mx(5, -9);
  std::vector<float> w = {1, 2, 3};
  sh->alignAccMode = 1;
  Result r = align(codes("ABC"), codes("ABC"), mx, 10, 1, &w);
  sh->alignAccMode = 0;
  ASSERT_EQ(r.ok, 1);
  EXPECT_FLOAT_EQ(r.score, 30);
  Result plain = align(codes("ABC"), codes("ABC"), mx, 10, 1, &w);
  EXPECT_FLOAT_EQ(plain.score, 15);
}

// Random codes, matrices and penalties: valid maps, and under ZEGA the
// rescored maps give the reported score.
TEST_F(SeqAlignTest, RandomMapsAreValidAndRescore) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> len(1, 30), res(0, 5);
  std::uniform_real_distribution<float> val(-4, 6), pen(0.5f, 6);
  for (int m : {0, 4, 5, 6, 7}) {
    method(m);
    for (int t = 0; t < 200; t++) {
      Matrix mx(0, 0);
      for (int i = 0; i < 27; i++)
        for (int j = 0; j < 27; j++) mx.v[i][j] = std::round(val(rng) * 4) / 4;
      std::string a, b;
      for (int n = len(rng); n--;) a += static_cast<char>(res(rng));
      for (int n = len(rng); n--;) b += static_cast<char>(res(rng));
      float open = std::round(pen(rng) * 4) / 4, e = std::round(pen(rng) * 2) / 4;
      Result r = align(a, b, mx, open, e);
      ASSERT_EQ(r.ok, 1);
      expectMapsValid(r, static_cast<int>(a.size()), static_cast<int>(b.size()));
      // with e above open a run splits into openings the rescoring cannot see
      if (m != 4 && m != 5 && a.size() > 1 && open >= e) {
        int tail = 0;
        while (tail < static_cast<int>(r.m1.size()) && (r.m1.end()[-1 - tail] < 0 || r.m2.end()[-1 - tail] < 0)) tail++;
        bool found = false;
        for (int p = 0; p <= tail && !found; p++) found = std::fabs(rescore(r, a, b, mx, open, e, p) - r.score) < 1e-3;
        EXPECT_TRUE(found) << "method " << m << " trial " << t << " score " << r.score << " free tail "
                           << rescore(r, a, b, mx, open, e);
      }
    }
  }
}

TEST_F(SeqAlignTest, Failures) {
  method(0);
  Matrix mx(1, 0);
  std::vector<float> g(8, 1), ws(8, 1);
  std::string a = codes("AB"), b = codes("AB");
  int** block = reinterpret_cast<int**>(&ws);
  int nali = -7;
  std::string err = testshell::errorsOf([&] {
    EXPECT_EQ(NW_alsese(a.data(), &b[0], 0, 2, mx.rows, g.data(), 1, g.data(), &block, &nali, ws.data()), 0);
  });
  EXPECT_NE(err.find("[650] sequence has zero length"), std::string::npos) << err;
  err = testshell::errorsOf([&] {
    EXPECT_EQ(NW_alsese(a.data(), &b[0], 1073741824, 1073741823, mx.rows, g.data(), 1, g.data(), &block, &nali,
                        ws.data()),
              0);
  });
  EXPECT_NE(err.find("[645] this alignment is longer than 2147483647 positions"), std::string::npos) << err;
  int big = static_cast<int>(sh->BufferSpace / 4);
  err = testshell::errorsOf([&] {
    EXPECT_EQ(NW_alsese(a.data(), &b[0], 1, big, mx.rows, g.data(), 1, g.data(), &block, &nali, ws.data()), 0);
  });
  EXPECT_NE(err.find("[649] NW_alsese: out of buffer space in"), std::string::npos) << err;
  // 40,000 squared bytes exceed the traceback cap: refused, nothing read
  std::string la(40000, 0), lb(40000, 0);
  std::vector<float> lg(40000, 1), lw(40000, 1);
  err = testshell::errorsOf([&] {
    EXPECT_EQ(NW_alsese(la.data(), &lb[0], 40000, 40000, mx.rows, lg.data(), 1, lg.data(), &block, &nali, lw.data()),
              0);
  });
  EXPECT_NE(err.find("NO MORE MEMORY"), std::string::npos) << err;
  EXPECT_EQ(nali, -7);
  EXPECT_EQ(block, reinterpret_cast<int**>(&ws));
  EXPECT_FLOAT_EQ(ws[0], 1);
}

// The position-matrix aligner: a built matrix equal to the comparison
// scores gives the comparison aligner's result; frame methods are refused.
TEST_F(SeqAlignTest, PositionMatrixMatchesComparisonScores) {
  method(0);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> res(0, 4);
  for (int t = 0; t < 50; t++) {
    Matrix mx(0, 0);
    for (int i = 0; i < 27; i++)
      for (int j = 0; j < 27; j++) mx.v[i][j] = static_cast<float>(static_cast<int>(rng() % 11) - 4);
    std::string a, b;
    for (int n = 2 + t % 9; n--;) a += static_cast<char>(res(rng));
    for (int n = 2 + (t * 7) % 11; n--;) b += static_cast<char>(res(rng));
    std::vector<std::vector<float>> pm(a.size(), std::vector<float>(b.size()));
    std::vector<float*> rows;
    for (size_t i = 0; i < a.size(); i++) {
      for (size_t j = 0; j < b.size(); j++) pm[i][j] = mx.v[static_cast<int>(a[i])][static_cast<int>(b[j])];
      rows.push_back(pm[i].data());
    }
    std::vector<float> g1(a.size(), 3), g2(b.size(), 3);
    int** block = nullptr;
    int nali = 0;
    float score = 0;
    ASSERT_EQ(NW_alsesemt(nullptr, nullptr, static_cast<int>(a.size()), static_cast<int>(b.size()), rows.data(),
                          g1.data(), 1, g2.data(), &block, &nali, &score),
              1);
    Result p;
    p.m1.assign(block[0], block[0] + nali);
    p.m2.assign(block[1], block[1] + nali);
    expectMapsValid(p, static_cast<int>(a.size()), static_cast<int>(b.size()));
    EXPECT_NEAR(rescore(p, a, b, mx, 3, 1), score, 1e-3) << t;
    Result r = align(a, b, mx, 3, 1);
    EXPECT_FLOAT_EQ(score, r.score) << t;
  }
  method(2);
  std::vector<float*> none(2, nullptr);
  float g[2] = {1, 1}, score = 0;
  int** block = nullptr;
  int nali = 0;
  std::string err = testshell::errorsOf([&] {
    EXPECT_EQ(NW_alsesemt(nullptr, nullptr, 2, 2, none.data(), g, 1, g, &block, &nali, &score), 0);
  });
  EXPECT_NE(err.find("[651] cannot do that:"), std::string::npos) << err;
}

// frame-ZEGA translates the second sequence in place, codon by position:
// the second-to-last position only when its two bases fix the amino acid.
TEST_F(SeqAlignTest, FrameZegaTranslatesSecondSequence) {
  method(2);
  Matrix mx(5, -2);
  struct Case {
    const char *protein, *nucleotides, *translated;
  } cases[] = {
      {"MKV", "ATGAAAGTT", "M*EKKSVXX"},  // TT? is L or F
      {"MWG", "ATGGC", "MWGAX"},          // GC? is always A
      {"M", "AUG", "MXX"},
      {"M", "A", "X"},
  };
  for (const Case& c : cases) {
    std::string b = codes(c.nucleotides);
    std::string a = codes(c.protein);
    std::vector<float> g1(a.size(), 3), g2(b.size(), 3), ws(a.size() + 1, 1);
    int** block = nullptr;
    int nali = 0;
    ASSERT_EQ(NW_alsese(a.data(), &b[0], static_cast<int>(a.size()), static_cast<int>(b.size()), mx.rows, g1.data(), 1,
                        g2.data(), &block, &nali, ws.data()),
              1)
        << c.nucleotides;
    EXPECT_EQ(b, codes(c.translated)) << c.nucleotides;
    Result r;
    r.m1.assign(block[0], block[0] + nali);
    r.m2.assign(block[1], block[1] + nali);
    expectMapsValid(r, static_cast<int>(a.size()), static_cast<int>(b.size()));
  }
}

// H-align and frame-H-align run the local kernels with gapFunction's gap
// costs; frame-H-align first translates the second sequence by position.
// The position-matrix aligner runs H-align and refuses the frame methods.
TEST_F(SeqAlignTest, LocalMethodsRunTheLocalKernels) {
  double savedIdentity = sh->cmIdentity;
  sh->cmIdentity = 1;
  int type = 0;
  S_VADBAY* gap = static_cast<S_VADBAY*>(fnimnaValue("gapFunction", &type));
  ASSERT_EQ(type, WD_RARRAY);
  ASSERT_GE(gap->size, 2);
  gap->pt[0] = 4;
  gap->pt[1] = 1;
  Matrix mx(10, -20);
  struct Case {
    int method;
    const char *a, *b;
    float score;
    const char* maps;
  } cases[] = {
      // two equal single pairs: the last in row order; the shorter prefix
      // stands next to it
      {1, "AC", "AKKC", 10, "-:0 -:1 -:2 0:- 1:3"},
      // M against ATG, K against AAA three positions on
      {3, "MK", "ATGAAA", 20, "0:0 -:1 -:2 1:3 -:4 -:5"},
      // one nucleotide translates to X; nothing scores above 0
      {3, "M", "A", kWorst, "0:- -:0"},
  };
  for (const Case& c : cases) {
    method(c.method);
    std::string b = codes(c.b);
    Result r = align(codes(c.a), b, mx, 99, 99);
    ASSERT_EQ(r.ok, 1) << c.a << " " << c.b;
    EXPECT_FLOAT_EQ(r.score, c.score) << c.a << " " << c.b;
    EXPECT_EQ(r.text(), c.maps) << c.a << " " << c.b;
  }
  // The second sequence stays translated.
  method(3);
  std::string a = codes("MK"), b = codes("ATGAAA");
  std::vector<float> g(6, 1), ws(6, 1);
  int** block = nullptr;
  int nali = 0;
  ASSERT_EQ(NW_alsese(a.data(), &b[0], 2, 6, mx.rows, g.data(), 1, g.data(), &block, &nali, ws.data()), 1);
  EXPECT_EQ(b, codes("M*EKXX"));
  // A position matrix under H-align: the local core of the two high cells.
  method(1);
  std::vector<float> r0 = {-5, 6, -5}, r1 = {-5, -5, 7};
  float* pm[2] = {r0.data(), r1.data()};
  float score = 0;
  ASSERT_EQ(NW_alsesemt(nullptr, nullptr, 2, 3, pm, g.data(), 1, g.data(), &block, &nali, &score), 1);
  EXPECT_FLOAT_EQ(score, 13);
  Result p;
  p.m1.assign(block[0], block[0] + nali);
  p.m2.assign(block[1], block[1] + nali);
  EXPECT_EQ(p.text(), "-:0 0:1 1:2");
  method(3);
  std::string err = testshell::errorsOf([&] {
    EXPECT_EQ(NW_alsesemt(nullptr, nullptr, 2, 3, pm, g.data(), 1, g.data(), &block, &nali, &score), 0);
  });
  EXPECT_NE(err.find("[651] cannot do that:"), std::string::npos) << err;
  sh->cmIdentity = savedIdentity;
}

// Smith-Waterman and Wilbur-Lipman run the ZEGA recurrence unchanged.
TEST_F(SeqAlignTest, MethodsSixAndSevenAreZega) {
  Matrix mx(6, -3);
  std::string a = codes("GATTACAGATHERING"), b = codes("CATTAGATHRING");
  method(0);
  Result zega = align(a, b, mx, 4, 1);
  for (int m : {6, 7}) {
    method(m);
    Result r = align(a, b, mx, 4, 1);
    EXPECT_EQ(r.text(), zega.text()) << m;
    EXPECT_FLOAT_EQ(r.score, zega.score) << m;
  }
}

// A pending interrupt stops the run between rows with nothing written.
TEST_F(SeqAlignTest, InterruptStopsBetweenRows) {
  method(0);
  Matrix mx(1, 0);
  std::string a = codes("ABC"), b = codes("ABC");
  std::vector<float> g(3, 1), ws(3, 7);
  int** block = nullptr;
  int nali = -7;
  sh->interruptRequest = 1;
  EXPECT_EQ(NW_alsese(a.data(), &b[0], 3, 3, mx.rows, g.data(), 1, g.data(), &block, &nali, ws.data()), 0);
  sh->interruptRequest = 0;
  EXPECT_EQ(nali, -7);
  EXPECT_EQ(block, nullptr);
  EXPECT_FLOAT_EQ(ws[0], 7);
}

// Under ZEGA the score equals needle's with its default free end gaps.
TEST_F(SeqAlignTest, ZegaScoreEqualsNeedle) {
  const std::string globins = "/usr/share/doc/hmmer/examples/tutorial/globins45.fa";
  alignpeer::Sequences seqs = alignpeer::readFasta(globins);
  ASSERT_GE(seqs.size(), 10u) << globins << " missing: install hmmer-examples";
  Matrix mx(0, 0);
  ASSERT_TRUE(alignpeer::readEmbossMatrix("EBLOSUM62", mx.v)) << "EBLOSUM62 missing: install emboss-data";
  method(0);
  struct Pair {
    int a, b;
    float open, ext;
  } pairs[] = {{0, 1, 10, 0.5f}, {2, 7, 10, 0.5f}, {3, 9, 12, 2}, {5, 8, 8, 1}, {1, 4, 10, 0.5f}};
  for (const Pair& p : pairs) {
    const auto& s1 = seqs[p.a];
    const auto& s2 = seqs[p.b];
    std::string errors;
    double needleScore = alignpeer::peerScore("needle", home, s1.second, s2.second, "EBLOSUM62", p.open, p.ext, &errors);
    ASSERT_FALSE(std::isnan(needleScore)) << "needle failed (install emboss): " << errors;
    Result r = align(codes(s1.second), codes(s2.second), mx, p.open, p.ext);
    ASSERT_EQ(r.ok, 1);
    expectMapsValid(r, static_cast<int>(s1.second.size()), static_cast<int>(s2.second.size()));
    EXPECT_NEAR(r.score, needleScore, 0.01) << s1.first << " " << s2.first;
    EXPECT_NEAR(rescore(r, codes(s1.second), codes(s2.second), mx, p.open, p.ext), r.score, 0.01);
  }
}

}  // namespace seqalign_test

namespace seqalign_test {

unsigned bitsOf(float v) {
  unsigned u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

// Whole-number scores and penalties take the integer kernel; weights of
// 1.0 under the weighting mode take the float one over the same values.
// Both give the same score and the same maps, ties included: small
// alphabets and few score levels make many, and the per-position
// penalties vary the opening cost from cell to cell.
TEST_F(SeqAlignTest, WholeNumberInputsAlignAsUnderUnitWeights) {
  std::mt19937 rng(23);
  for (int m : {0, 6, 7}) {
    method(m);
    for (int trial = 0; trial < 160; trial++) {
      const int alphabet = 2 + static_cast<int>(rng() % 25);
      Matrix mx(0, 0);
      const int levels = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < 27; i++)
        for (int j = 0; j < 27; j++)
          mx.v[i][j] = static_cast<float>(static_cast<int>(rng() % (2 * levels + 1)) - levels) *
                       (trial % 3 == 0 ? 0.5f : 1.0f);
      // Negative zeros keep their sign through the sums of the float kernel.
      if (trial % 7 == 3)
        for (int i = 0; i < 27; i++)
          for (int j = 0; j < 27; j++)
            if (mx.v[i][j] == 0) mx.v[i][j] = -0.0f;
      // A loaded matrix holds a no-score sentinel in the rows and columns
      // of codes no residue has; the integer kernel takes such a matrix.
      if (trial % 6 == 5)
        for (int i = alphabet; i < 27; i++)
          for (int j = 0; j < 27; j++) mx.v[i][j] = mx.v[j][i] = -4.2535293e37f;
      int l1 = 1 + static_cast<int>(rng() % (trial % 4 == 0 ? 400 : 40));
      int l2 = 1 + static_cast<int>(rng() % (trial % 5 == 0 ? 400 : 40));
      std::string a, b;
      for (int k = 0; k < l1; k++) a += static_cast<char>(rng() % alphabet);
      for (int k = 0; k < l2; k++) b += static_cast<char>(rng() % alphabet);
      const float e = static_cast<float>(rng() % 4) * (trial % 2 ? 0.5f : 1.0f);
      std::vector<float> g1(l1 + 1), g2(l2 + 1);
      const bool uniform = trial % 3 != 1;
      const float open = e + static_cast<float>(rng() % 12);
      for (float& g : g1) g = uniform ? open : e + static_cast<float>(rng() % 12);
      for (float& g : g2) g = uniform ? open : e + static_cast<float>(rng() % 12);
      std::vector<float> ones(l1 + 1, 1.0f);
      auto run = [&](bool weighted) {
        std::vector<float> ws = ones;
        std::string bb = b;
        int** block = nullptr;
        int nali = -1;
        sh->alignAccMode = weighted ? 1 : 0;
        Result r;
        r.ok = NW_alsese(a.data(), &bb[0], l1, l2, mx.rows, g1.data(), e, g2.data(), &block, &nali, ws.data());
        sh->alignAccMode = 0;
        if (!r.ok) return r;
        r.score = ws[0];
        r.m1.assign(block[0], block[0] + nali);
        r.m2.assign(block[1], block[1] + nali);
        return r;
      };
      if (trial % 40 == 39) {
        // Long and alike: the scores climb past what the integer kernel
        // holds part of the way through.
        for (int i = 0; i < 27; i++) mx.v[i][i] = 9;
        a.assign(2400, '\0');
        for (int k = 0; k < 2400; k++) a[k] = static_cast<char>(rng() % alphabet);
        b = a.substr(static_cast<size_t>(rng() % 50));
        for (int k = 0; k < 20; k++) b[rng() % b.size()] = static_cast<char>(rng() % alphabet);
        l1 = static_cast<int>(a.size());
        l2 = static_cast<int>(b.size());
        g1.assign(l1 + 1, open);
        g2.assign(l2 + 1, open);
        ones.assign(l1 + 1, 1.0f);
      }
      if (trial % 40 == 19) {
        // A long second sequence: its score rows are made row by row.
        b.assign(1500 + rng() % 600, '\0');
        for (char& c : b) c = static_cast<char>(rng() % alphabet);
        l2 = static_cast<int>(b.size());
        g2.assign(l2 + 1, open);
        g1.assign(l1 + 1, open);
      }
      Result lanes = run(false), plain = run(true);
      ASSERT_EQ(lanes.ok, 1);
      ASSERT_EQ(plain.ok, 1);
      EXPECT_EQ(bitsOf(lanes.score), bitsOf(plain.score)) << "method " << m << " trial " << trial;
      EXPECT_EQ(lanes.text(), plain.text()) << "method " << m << " trial " << trial;
      expectMapsValid(lanes, l1, l2);
    }
  }
  method(0);
}

}  // namespace seqalign_test
