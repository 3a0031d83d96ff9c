// Tests of the local aligner with piecewise-linear gap costs: scores and
// column maps against a full-matrix recurrence written from the definition
// on random inputs, tie rules on hand position matrices, gap regions that
// skip both sequences, two pieces, the all-negative case, the length and
// memory refusals, and the score against EMBOSS water.
#include "engine/sequence/align/halign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"

namespace halign_test {

// A 27 x 27 code matrix with a diagonal and one off-diagonal value.
struct CodeMatrix {
  float m[27][27];
  const score_t* rows[27];
  CodeMatrix(float diagonal, float other) {
    for (int i = 0; i < 27; i++) {
      for (int j = 0; j < 27; j++) m[i][j] = i == j ? diagonal : other;
      rows[i] = m[i];
    }
  }
};

std::string codes(const std::string& letters) {
  std::string c;
  for (char ch : letters) c.push_back(static_cast<char>(ch - 'A'));
  return c;
}

// Gap cost of a region of length l: min over pieces of V + U * l.
struct Gaps {
  std::vector<double> V, U;
  double cost(int l) const {
    double c = V[0] + U[0] * l;
    for (size_t k = 1; k < V.size(); k++) c = std::min(c, V[k] + U[k] * l);
    return c;
  }
};

// The pieces of gapFunction values g (identity factor 1).
Gaps piecesOf(const std::vector<double>& g) {
  int n = static_cast<int>(g.size());
  int K = n <= 2 ? 1 : n <= 4 ? 2 : (n + 1) / 2;
  Gaps q;
  q.U.push_back(n > 1 ? g[1] : 0);
  q.V.push_back(g[0] - q.U[0]);
  for (int k = 1; k < K; k++) {
    q.U.push_back(2 * k + 1 < n ? g[2 * k + 1] : 0);
    q.V.push_back(q.V[k - 1] + (q.U[k - 1] - q.U[k]) * g[2 * k]);
  }
  return q;
}

using Scores = std::vector<std::vector<double>>;

// The best local score from the definition: a cell extends its diagonal
// predecessor or ends a gap region from any earlier cell (r, c), costing
// the region's length max(i - r, j - c); values are floored at 0 and only
// cells whose unfloored value is not negative count as ends.
double reference(const Scores& s, const Gaps& g) {
  int n1 = static_cast<int>(s.size()), n2 = static_cast<int>(s[0].size());
  Scores F(n1, std::vector<double>(n2, 0));
  double best = -3.4028234663852886e38;
  for (int i = 0; i < n1; i++) {
    for (int j = 0; j < n2; j++) {
      double v = s[i][j] + (i > 0 && j > 0 ? F[i - 1][j - 1] : 0);
      if (i > 0 && j > 0)
        for (int r = 0; r <= i; r++)
          for (int c = 0; c <= j; c++)
            if (r != i || c != j) v = std::max(v, F[r][c] - g.cost(std::max(i - r, j - c)));
      if (v >= 0) best = std::max(best, v);
      F[i][j] = std::max(0.0, v);
    }
  }
  return best;
}

struct Result {
  int ok = 0;
  float score = 0;
  std::vector<int> m1, m2;
};

// The maps hold every residue once and in order; the aligned core rescored
// (pairs plus one gap cost per region between pairs) gives the score.
void checkMaps(const Result& r, const Scores& s, const Gaps& g) {
  int n1 = static_cast<int>(s.size()), n2 = static_cast<int>(s[0].size());
  ASSERT_EQ(r.m1.size(), r.m2.size());
  int next1 = 0, next2 = 0, last1 = -1, last2 = -1;
  double sum = 0;
  bool any = false;
  for (size_t k = 0; k < r.m1.size(); k++) {
    int a = r.m1[k], b = r.m2[k];
    ASSERT_FALSE(a < 0 && b < 0) << "empty column " << k;
    if (a >= 0) {
      ASSERT_EQ(a, next1++);
    }
    if (b >= 0) {
      ASSERT_EQ(b, next2++);
    }
    if (a >= 0 && b >= 0) {
      if (any && (a - last1 > 1 || b - last2 > 1)) sum -= g.cost(std::max(a - last1 - 1, b - last2 - 1));
      sum += s[a][b];
      any = true;
      last1 = a, last2 = b;
    }
  }
  EXPECT_EQ(next1, n1);
  EXPECT_EQ(next2, n2);
  if (any) {
    EXPECT_NEAR(sum, r.score, 1e-3);
  }
}

class HalignTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    testscript::ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    savedIdentity = sh->cmIdentity;
    sh->cmIdentity = 1;
  }
  void TearDown() override {
    if (sh) sh->cmIdentity = savedIdentity;
    testscript::ScriptTest::TearDown();
  }
  void gaps(const std::vector<double>& g) {
    std::string text = "gapFunction = {";
    for (size_t k = 0; k < g.size(); k++) text += (k ? ", " : "") + std::to_string(g[k]);
    run((text + "}\n").c_str());
  }
  static Result take(int ok, void* block, int nali, float score) {
    Result r;
    r.ok = ok;
    if (!ok) return r;
    r.score = score;
    int** maps = static_cast<int**>(block);
    r.m1.assign(maps[0], maps[0] + nali);
    r.m2.assign(maps[1], maps[1] + nali);
    return r;
  }
  Result positions(const Scores& s, int member = 0) {
    int n1 = static_cast<int>(s.size()), n2 = n1 ? static_cast<int>(s[0].size()) : 0;
    std::vector<std::vector<float>> f(n1);
    std::vector<const score_t*> rows(n1);
    for (int i = 0; i < n1; i++) {
      f[i].assign(s[i].begin(), s[i].end());
      rows[i] = f[i].data();
    }
    void* block = nullptr;
    int nali = 0;
    float score = 0;
    int ok = member == 1   ? NW_alsesemtT2(n1, n2, rows.data(), &block, &nali, &score)
             : member == 2 ? NW_alsesemtT4(n1, n2, rows.data(), &block, &nali, &score)
                           : NW_alsesemtT(n1, n2, rows.data(), &block, &nali, &score);
    return take(ok, block, nali, score);
  }
  Result sequences(const std::string& a, const std::string& b, const CodeMatrix& m) {
    std::string ca = codes(a), cb = codes(b);
    std::vector<float> w(std::max<size_t>(ca.size(), 1), 1);
    void* block = nullptr;
    int nali = 0;
    int ok = NW_alseseT(ca.data(), cb.data(), static_cast<int>(ca.size()), static_cast<int>(cb.size()), m.rows,
                        &block, &nali, w.data());
    return take(ok, block, nali, w[0]);
  }
  static Scores scoresOf(const std::string& a, const std::string& b, const CodeMatrix& m) {
    Scores s(a.size(), std::vector<double>(b.size()));
    for (size_t i = 0; i < a.size(); i++)
      for (size_t j = 0; j < b.size(); j++) s[i][j] = m.m[a[i] - 'A'][b[j] - 'A'];
    return s;
  }
  double savedIdentity = 0;
};

TEST_F(HalignTest, RandomInputsMatchTheDefinition) {
  std::mt19937 rng(7);
  // One, two and three pieces; all slopes decreasing so the cost is concave.
  const std::vector<std::vector<double>> settings = {
      {3, 1}, {2.5, 0.5}, {4}, {3, 1, 3}, {3, 1.5, 2, 0.5}, {4, 2, 2, 1, 5, 0}, {2, 1, 2, 0.5, 4, 0.25}};
  std::uniform_int_distribution<int> len(1, 9), score(-6, 5);
  for (const auto& g : settings) {
    gaps(g);
    Gaps q = piecesOf(g);
    for (int round = 0; round < 60; round++) {
      Scores s(len(rng), std::vector<double>(len(rng)));
      for (auto& row : s)
        for (auto& v : row) v = score(rng);
      Result r = positions(s);
      ASSERT_EQ(r.ok, 1);
      EXPECT_FLOAT_EQ(r.score, static_cast<float>(reference(s, q))) << "gap set " << g.size() << " round " << round;
      checkMaps(r, s, q);
      if (HasFailure()) return;
    }
  }
}

TEST_F(HalignTest, MembersAgreeWithTheGeneralEntry) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> score(-4, 4);
  for (int member = 1; member <= 2; member++) {
    gaps(member == 1 ? std::vector<double>{3, 1} : std::vector<double>{3, 1, 2, 0});
    for (int round = 0; round < 20; round++) {
      Scores s(7, std::vector<double>(8));
      for (auto& row : s)
        for (auto& v : row) v = score(rng);
      Result a = positions(s), b = positions(s, member);
      ASSERT_EQ(a.ok, 1);
      EXPECT_EQ(a.score, b.score);
      EXPECT_EQ(a.m1, b.m1);
      EXPECT_EQ(a.m2, b.m2);
    }
  }
}

// Hand position matrices whose maps show the tie rules.
TEST_F(HalignTest, TieRulesShowInTheMaps) {
  gaps({1, 0.5});  // a region of l costs 0.5 + 0.5 l
  const double N = -100;
  struct Case {
    const char* what;
    Scores s;
    float score;
    std::vector<int> m1, m2;
  } cases[] = {
      // Up and left tie as opening neighbours of (1, 1): up wins.
      {"up over left", {{0, 5, N}, {5, N, N}, {N, N, 10}}, 14, {-1, 0, 1, 2}, {0, 1, -1, 2}},
      // Left and diagonal tie: left wins.
      {"left over diagonal", {{5, 4, N}, {5, N, N}, {N, N, 10}}, 14, {0, 1, -1, 2}, {-1, 0, 1, 2}},
      // A region extended from (0, 0) ties one opened at (0, 2): it extends.
      {"ties extend", {{6, N, 5.5, N}, {N, N, N, N}, {N, N, N, 10}}, 14.5f, {0, 1, -1, -1, 2}, {0, -1, 1, 2, 3}},
      // Equal best cells: the last in row order ends the alignment.
      {"last best cell", {{3, 3}}, 3, {-1, 0}, {0, 1}},
      {"last best row", {{3}, {3}}, 3, {0, 1}, {-1, 0}},
      // Every score negative: nothing aligned, the best start value.
      {"all negative", {{-1, -2}, {-3, -1}}, -3.4028235e38f, {0, 1, -1, -1}, {-1, -1, 0, 1}},
      // One-by-one input: the single pair.
      {"one pair", {{2}}, 2, {0}, {0}},
      // Leading residues: the shorter prefix stands next to the core.
      {"short first prefix", {{N, N, N}, {N, N, 4}}, 4, {-1, -1, 0, 1}, {0, 1, -1, 2}},
  };
  for (const Case& c : cases) {
    Result r = positions(c.s);
    ASSERT_EQ(r.ok, 1) << c.what;
    EXPECT_EQ(r.score, c.score) << c.what;
    EXPECT_EQ(r.m1, c.m1) << c.what;
    EXPECT_EQ(r.m2, c.m2) << c.what;
  }
}

// Code matrices: gap regions over both sequences and two pieces.
TEST_F(HalignTest, GapRegionsAndPieces) {
  const CodeMatrix m(10, -20);
  struct Case {
    std::vector<double> g;
    const char* a;
    const char* b;
    float score;
  } cases[] = {
      // Two of the first and three of the second in one region of length 3.
      {{4, 1}, "AWWC", "AKKKC", 20 - 6},
      {{4, 1}, "ACDEF", "ACWWWWWWDEF", 50 - 9},
      // A third value: beyond the breakpoint the cost stays 4.
      {{2, 1, 3}, "ACDEF", "ACWWWWWWDEF", 50 - 4},
      {{2, 1, 3}, "ACDEF", "ACWWDEF", 50 - 3},
      // Default-like gap setting: a cheap region is still worth its pairs.
      {{2.5, 0.5}, "ACDEFGHIK", "ACDEFWHIK", 80 - 2.5},
  };
  for (const Case& c : cases) {
    gaps(c.g);
    Result r = sequences(c.a, c.b, m);
    ASSERT_EQ(r.ok, 1) << c.a << "/" << c.b;
    EXPECT_EQ(r.score, c.score) << c.a << "/" << c.b;
    checkMaps(r, scoresOf(c.a, c.b, m), piecesOf(c.g));
  }
  gaps({4, 1});
  Result r = sequences("AWWC", "AKKKC", m);
  // First-sequence residues of the region first, then the second's.
  EXPECT_EQ(r.m1, (std::vector<int>{0, 1, 2, -1, -1, -1, 3}));
  EXPECT_EQ(r.m2, (std::vector<int>{0, -1, -1, 1, 2, 3, 4}));
}

// frame-H-align: one residue of the first sequence against the codon that
// ends three positions on; the two positions before it stand against gaps.
TEST_F(HalignTest, FrameMethodStepsOverCodons) {
  const CodeMatrix m(10, -20);
  gaps({4, 1});
  Result plain = sequences("AC", "AKKC", m);
  // Without frames the gap states of row 0 are closed: one pair alone.
  EXPECT_EQ(plain.score, 10);
  run("alignMethod = \"frame-H-align\"\n");
  Result frame = sequences("AC", "AKKC", m);
  run("alignMethod = \"ZEGA\"\n");
  ASSERT_EQ(frame.ok, 1);
  EXPECT_EQ(frame.score, 20);
  EXPECT_EQ(frame.m1, (std::vector<int>{0, -1, -1, 1}));
  EXPECT_EQ(frame.m2, (std::vector<int>{0, 1, 2, 3}));
}

// Position weights scale the rows of the code family only while weighting
// is on.
TEST_F(HalignTest, WeightsApplyOnlyWhenSwitchedOn) {
  const CodeMatrix m(10, -20);
  gaps({4, 1});
  std::string a = codes("ACD"), b = codes("ACD");
  auto score = [&] {
    std::vector<float> w = {1, 0.5, 2};
    void* block = nullptr;
    int nali = 0;
    EXPECT_EQ(NW_alseseT(a.data(), b.data(), 3, 3, m.rows, &block, &nali, w.data()), 1);
    return w[0];
  };
  EXPECT_EQ(score(), 30);
  sh->alignAccMode = 1;
  float weighted = score();
  sh->alignAccMode = 0;
  EXPECT_EQ(weighted, 10 + 5 + 20);
}

// With l_bug the general and two-piece members list their pieces; the
// one-piece member stays quiet.
TEST_F(HalignTest, DebugSwitchListsThePieces) {
  const CodeMatrix m(10, -20);
  std::string a = codes("ACD");
  setLogical("l_bug", 1);
  struct Case {
    std::vector<double> g;
    const char* printed;
  } cases[] = {
      {{3, 1, 2, 0.5}, " V1,U1=   2.000   1.000  l<2.000\n V2,U2=   3.000   0.500\n\n"},
      {{3, 1}, ""},
  };
  for (const Case& c : cases) {
    gaps(c.g);
    testshell::drain(out);
    std::vector<float> w(3, 1);
    void* block = nullptr;
    int nali = 0;
    EXPECT_EQ(NW_alseseT(a.data(), a.data(), 3, 3, m.rows, &block, &nali, w.data()), 1);
    EXPECT_EQ(testshell::drain(out), c.printed);
  }
  setLogical("l_bug", 0);
}

TEST_F(HalignTest, RefusalsLeaveNothingBehind) {
  gaps({3, 1});
  const CodeMatrix m(1, -1);
  std::string longOne(70000, 0), shortOne(10, 0), huge(40000, 0);
  std::vector<float> w(70000, 1);
  void* block = nullptr;
  int nali = -5;
  struct Case {
    const std::string* a;
    const std::string* b;
    int member;
    const char* message;
  } cases[] = {
      {&longOne, &shortOne, 0, "One of two sequences is too long. Hint: truncate it. E.g: seq2=seq1[1000:2000]"},
      {&shortOne, &longOne, 2, "One of two sequences is too long. Hint: truncate it. E.g: seq2=seq1[1000:2000]"},
      {&huge, &huge, 1, "NO MORE MEMORY, COMMAND FAILED *** while NNEW(S_POS,"},
      {&huge, &huge, 2, "seq2=seq1[1000:2000]"},
      {&shortOne, &shortOne, 3, "[667] sequence has zero length"},
  };
  for (const Case& c : cases) {
    int len1 = static_cast<int>(c.a->size()), len2 = c.member == 3 ? 0 : static_cast<int>(c.b->size());
    std::string errors = testshell::errorsOf([&] {
      int ok = c.member == 2 ? NW_alseseT4(c.a->data(), c.b->data(), len1, len2, m.rows, &block, &nali, w.data())
               : c.member == 1 || c.member == 3
                   ? NW_alseseT2(c.a->data(), c.b->data(), len1, len2, m.rows, &block, &nali, w.data())
                   : NW_alseseT(c.a->data(), c.b->data(), len1, len2, m.rows, &block, &nali, w.data());
      EXPECT_EQ(ok, 0);
    });
    errors += testshell::drain(err);
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.message << ": " << errors;
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(nali, -5);
    EXPECT_EQ(w[0], 1);
  }
}

// Rows and result must fit behind the scratch free position.
TEST_F(HalignTest, FullScratchIsRefused) {
  const CodeMatrix m(1, -1);
  std::string a = codes("ACDEFGHIK");
  std::vector<float> w(9, 1);
  char* kept = sh->scratchTop;
  struct Case {
    std::vector<double> g;
    const char* message;
  } cases[] = {
      {{3, 1}, "[666] NW_alseseT2: out of buffer space in"},
      {{3, 1, 2}, "[668] NW_alseseT4: out of buffer space in"},
      {{3, 1, 2, 0.5, 4, 0}, "[670] NW_alsese: out of buffer space in"},
  };
  for (const Case& c : cases) {
    gaps(c.g);
    sh->scratchTop = sh->scratch + sh->BufferSpace - 16;
    void* block = nullptr;
    int nali = -5;
    std::string errors = testshell::errorsOf(
        [&] { EXPECT_EQ(NW_alseseT(a.data(), a.data(), 9, 9, m.rows, &block, &nali, w.data()), 0); });
    sh->scratchTop = kept;
    errors += testshell::drain(err);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(nali, -5);
  }
}

// EMBOSS water's score on the same matrix and penalties is a floor: our
// gap regions may skip both sequences at once.
TEST_F(HalignTest, AtLeastWaterScore) {
  const char* matrixFile = "/usr/share/EMBOSS/data/EBLOSUM62";
  std::ifstream in(matrixFile);
  ASSERT_TRUE(in.is_open()) << matrixFile << " is missing: scripts/setup installs it with emboss (emboss-data)";
  ASSERT_EQ(std::system("command -v water >/dev/null 2>&1"), 0)
      << "water is missing: scripts/setup installs it with emboss";
  CodeMatrix m(0, 0);
  std::string line, header;
  std::vector<std::string> rowsText;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header.empty()) {
      header = line;
      continue;
    }
    rowsText.push_back(line);
  }
  std::vector<char> letters;
  for (char ch : header)
    if (ch != ' ') letters.push_back(ch);
  for (int i = 0; i < 27; i++)
    for (int j = 0; j < 27; j++) m.m[i][j] = -4;
  for (const std::string& r : rowsText) {
    std::istringstream is(r);
    char a;
    is >> a;
    for (char b : letters) {
      float v;
      is >> v;
      if (a >= 'A' && a <= 'Z' && b >= 'A' && b <= 'Z') m.m[a - 'A'][b - 'A'] = v;
    }
  }
  struct Pair {
    const char* a;
    const char* b;
  } pairs[] = {
      {"VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHVDDMPNALSALSDLHAHKLRVDPVNFKLLSHCLLVTLAAHLPAEFTPAVHASLDKFLASVSTVLTSKYR",
       "VHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESFGDLSTPDAVMGNPKVKAHGKKVLGAFSDGLAHLDNLKGTFATLSELHCDKLHVDPENFRLLGNVLVCVLAHHFGKEFTPPVQAAYQKVVAGVANALAHKYH"},
      {"MDDDIAALVVDNGSGMCKAGFAGDDAPRAVFPSIVGRPRHQGVMVGMGQKDSYVGDEAQSKRGILTLKYPIEHGIVTNWDDMEKIWHHTFYNELRVAPEEHPVLLTEAPLNPKANREKMTQIMFETFNTPAMYVAIQAVLSLYASGRTTGIVMDSGDGVTHTVPIYEGYALPHAILRLDLAGRDLTDYLMKILTERGYSFTTTAEREIVRDIKEKLCYVALDFEQEMATAASSSSLEKSYELPDGQVITIGNERFRCPEALFQPSFLGMESCGIHETTFNSIMKCDVDIRKDLYANTVLSGGTTMYPGIADRMQKEITALAPSTMKIKIIAPPERKYSVWIGGSILASLSTFQQMWISKQEYDESGPSIVHRKCF",
       "MCEEEDSTALVCDNGSGLCKAGFAGDDAPRAVFPSIVGRPRHQGVMVGMGQKDSYVGDEAQSKRGILTLKYPIEHGIITNWDDMEKIWHHSFYNELRVAPEEHPTLLTEAPLNPKANREKMTQIMFETFNVPAMYVAIQAVLSLYASGRTTGIVLDSGDGVTHNVPIYEGYALPHAIMRLDLAGRDLTEYLMKILTERGYSFVTTAEREIVRDIKEKLCYVALDFENEMATAASSSSLEKSYELPDGQVITIGNERFRCPETLFQPSFIGMESAGIHETTYNSIMKCDIDIRKDLYANNVMSGGTTMYPGIADRMQKEITALAPSTMKIKIIAPPERKYSVWIGGSILASLSTFQQMWITKQEYDEAGPSIVHRKCF"},
      {"MKWVTFISLLFLFSSAYSRGVFRRDAHKSEVAHRFKDLGEENFKALVLIAFAQYLQQCPFEDHVKLVNEVTEFAKTCVADESAENCDKSLHTLFGDKLCTVATLRETYGEMADCCAKQEPERNECFLQHKDDNPNLPRLVRPEVDVMCTAFHDNEETFLKKYLYEIARRHPYFYAPELLFFAKRYKAAFTECCQAADKAACLLPKLDELRDEGKASSAKQRLKCASLQKFGERAFKAWAVARLSQRFPKAEFAEVSKLVTDLTKVHTECCHGDLLECADDRADLAKYICENQDSISSKLKECCEKPLLEKSHCIAEVENDEMPADLPSLAADFVESKDVCKNYAEAKDVFLGMFLYEYARRHPDYSVVLLLRLAKTYETTLEKCCAAADPHECYAKVFDEFKPLVEEPQNLIKQNCELFEQLGEYKFQNALLVRYTKKVPQVSTPTLVEVSRNLGKVGSKCCKHPEAKRMPCAEDYLSVVLNQLCVLHEKTPVSDRVTKCCTESLVNRRPCFSALEVDETYVPKEFNAETFTFHADICTLSEKERQIKKQTALVELVKHKPKATKEQLKAVMDDFAAFVEKCCKADDKETCFAEEGKKLVAASQAALGL",
       "MGDVEKGKKIFVQKCAQCHTVEKGGKHKTGPNLHGLFGRKTGQAPGFTYTDANKNKGITWKEETLMEYLENPKKYIPGTKMIFAGIKKKTEREDLIAYLKKATNE"},
  };
  gaps({10, 0.5});
  for (const Pair& p : pairs) {
    Result r = sequences(p.a, p.b, m);
    ASSERT_EQ(r.ok, 1);
    std::string cmd = std::string("water -asequence asis:") + p.a + " -bsequence asis:" + p.b +
                      " -datafile EBLOSUM62 -gapopen 10 -gapextend 0.5 -stdout -auto 2>/dev/null";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buffer[512];
    double water = -1;
    while (std::fgets(buffer, sizeof buffer, f))
      if (std::sscanf(buffer, "# Score: %lf", &water) == 1) break;
    while (std::fgets(buffer, sizeof buffer, f)) {
    }
    pclose(f);
    ASSERT_GT(water, 0) << "no score from water";
    EXPECT_GE(r.score + 0.01, water) << p.b;
    checkMaps(r, scoresOf(p.a, p.b, m), piecesOf({10, 0.5}));
  }
}

}  // namespace halign_test
