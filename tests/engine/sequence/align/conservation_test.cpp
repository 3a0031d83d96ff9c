// Tests of the conservation scores: the simple score by identity and by the
// comparison matrix, the entropy score (one column and all columns), the
// PAM conversion of branch lengths at the table's ends, Clenshaw's sum
// against a direct one, the built-in substitution model (identity at 0,
// stochastic rows, matrix powers), the pruning likelihood on hand trees,
// the trace score and the evolutionary score of alignments.
#include "engine/sequence/align/conservation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/align/njtree.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace conservation_test {

namespace ev = exprvalues;

// One alignment column per string: row s has the letter at place s, '-'
// a gap. Every row is its own sequence of the column letters it has.
class ColumnTest : public testscript::ScriptTest {
protected:
  void TearDown() override {
    ev::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  S_VAAL* columns(const char* name, const std::vector<std::string>& cols) {
    size_t n = cols[0].size();
    std::vector<std::string> texts(n);
    std::vector<std::vector<int>> rows(n);
    for (const std::string& c : cols)
      for (size_t s = 0; s < n; s++) {
        if (c[s] == '-') {
          rows[s].push_back(-1);
        } else {
          rows[s].push_back(static_cast<int>(texts[s].size()));
          texts[s] += c[s];
        }
      }
    std::vector<S_VASE*> members;
    for (size_t s = 0; s < n; s++)
      members.push_back(ev::sequence((std::string(name) + "_" + std::to_string(s)).c_str(), texts[s].c_str()));
    return ev::alignment(name, members, rows);
  }
};

TEST_F(ColumnTest, EntropyScores) {
  struct {
    const char* column;
    double want;
  } cases[] = {
      {"AAGG", 1 / (1 + std::log(2.0))},                 // 0.5906
      {"AA-", 1 / (1 - 2.0 / 3 * std::log(2.0 / 3))},    // 0.7872: the gap counts in n only
      {"WWWW", 1},
      {"ACDE", 1 / (1 + std::log(4.0))},
      {"----", 1},
      {"A*A1", 1 / (1 - 0.5 * std::log(0.5))},           // letters outside A to Z are not counted
  };
  for (const auto& t : cases) {
    // The one-column form and the all-columns form, the latter over the
    // column twice.
    S_VAAL* al = columns("e", {t.column, t.column});
    double v = -1, all[2] = {-1, -1};
    ASSERT_EQ(vkEntropyConservation(0, al, &v), 1);
    EXPECT_NEAR(v, t.want, 1e-12) << t.column;
    ASSERT_TRUE(vkEntropyConservation(al, all));
    EXPECT_DOUBLE_EQ(all[0], v) << t.column;
    EXPECT_DOUBLE_EQ(all[1], v) << t.column;
    EXPECT_EQ(vkEntropyConservation(2, al, &v), 0);
    EXPECT_EQ(vkEntropyConservation(-1, al, &v), 0);
  }
  EXPECT_NEAR(1 / (1 + std::log(2.0)), 0.5906, 1e-4);
  EXPECT_NEAR(1 / (1 - 2.0 / 3 * std::log(2.0 / 3)), 0.7872, 1e-4);
}

TEST_F(ColumnTest, SimpleScoreByIdentity) {
  struct {
    const char* column;
    int ref;
    double want;
  } cases[] = {
      {"AAAA", 0, 1},        {"AAGG", 0, 0.5},   {"AAGG", 2, 0.5},     {"AGCD", 1, 0.25},
      {"XXXX", 0, 0.25},     // X against X counts 0: 1/n
      {"-AAA", 0, 0.25},     // reference gap: 1/n
      {"A-A-", 0, 0.5},      // other gaps add 0
      {"a*aa", 0, 0.25},     // outside A to '[' reads as X
  };
  for (const auto& t : cases) {
    S_VAAL* al = columns("s", {t.column});
    double v = -1;
    ASSERT_EQ(vkSimpleConservation(0, al, t.ref, &v, CS_SIMPLE), 1) << t.column;
    EXPECT_DOUBLE_EQ(v, t.want) << t.column << " ref " << t.ref;
  }
}

TEST_F(ColumnTest, SimpleScoreByComparisonMatrix) {
  S_VAAL* al = columns("m", {"AAAA", "AA-A", "A---", "-AAA", "AGWC"});
  ASSERT_GE(sh->ncmmt, 0);
  double v = 0;
  ASSERT_EQ(vkSimpleConservation(0, al, 0, &v, 0), 1);
  ASSERT_TRUE(sh->ncmmt > 0 && sh->cmmt[0]);  // the default was read
  // The self product is formed in single precision.
  EXPECT_NEAR(v, 1, 1e-6);
  // A gap of another row adds -0.2 in place of its term.
  ASSERT_EQ(vkSimpleConservation(1, al, 0, &v, 0), 1);
  EXPECT_NEAR(v, (3 - 0.2) / 4, 1e-6);
  ASSERT_EQ(vkSimpleConservation(2, al, 0, &v, 0), 1);
  EXPECT_NEAR(v, (1 - 3 * 0.2) / 4, 1e-6);
  // A gap in the reference row scores 0.
  ASSERT_EQ(vkSimpleConservation(3, al, 0, &v, 0), 1);
  EXPECT_EQ(v, 0);
  // Mixed letters: M[a][b] / sqrt(|M[a][a] M[b][b]|) per other row.
  const float(*m)[CM_LETTERS] = sh->cmmt[0]->m;
  auto term = [m](int a, int b) {
    float self = m[a][a] * m[b][b];
    return m[a][b] / std::sqrt(std::fabs(static_cast<double>(self)));
  };
  double want = (1 + term(0, 'G' - 'A') + term(0, 'W' - 'A') + term(0, 'C' - 'A')) / 4;
  ASSERT_EQ(vkSimpleConservation(4, al, 0, &v, 0), 1);
  EXPECT_NEAR(v, want, 1e-12);
  EXPECT_LT(v, 1);
  EXPECT_EQ(vkSimpleConservation(5, al, 0, &v, 0), 0);
  EXPECT_EQ(vkSimpleConservation(0, al, 4, &v, 0), 0);
}

// The distances of four rows that UPGMA joins as ((0, 1), (2, 3)), the
// pair (0, 1) first.
void pairedDistances(S_VAAL* al) {
  const float d[4][4] = {{0, 0.1f, 0.8f, 0.8f}, {0.1f, 0, 0.8f, 0.8f}, {0.8f, 0.8f, 0, 0.2f}, {0.8f, 0.8f, 0.2f, 0}};
  al->m1 = reinterpret_cast<float**>(mnew(4, 4, sizeof(float)));
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) al->m1[i][j] = d[i][j];
}

TEST_F(ColumnTest, TraceScoreOverTheUpgmaSplits) {
  const double ln2 = std::log(2.0);
  struct {
    const char* column;
    double rho;
  } cases[] = {
      {"AAAA", 1},
      {"AACC", 1 + ln2},                  // only the whole tree is mixed
      {"ACAC", 1 + ln2 + ln2 + ln2 / 3},  // k = 2: both pairs; k = 3: the pair (0, 1) still joined
      {"AA-C", 1 + ln2 + 0.5 * std::log(2.0) / 2},  // the gap counts in its group's size only
      {"----", 1},
  };
  std::vector<std::string> cols;
  for (const auto& t : cases) cols.push_back(t.column);
  S_VAAL* al = columns("t", cols);
  pairedDistances(al);
  std::vector<double> v(cols.size(), -1);
  ASSERT_TRUE(vkEvolutionaryTraceConservation(al, 0, v.data()));
  for (size_t c = 0; c < cols.size(); c++) EXPECT_NEAR(v[c], 1 / cases[c].rho, 1e-12) << cases[c].column;
}

// Without a matrix the distances of the texts are computed first and kept;
// one sequence scores 1 everywhere.
TEST_F(ColumnTest, TraceScoreComputesMissingDistances) {
  S_VAAL* al = columns("u", {"MMMM", "KKRR", "VIVL", "W--W"});
  ASSERT_EQ(al->m1, nullptr);
  std::vector<double> v(4, -1);
  ASSERT_TRUE(vkEvolutionaryTraceConservation(al, 0, v.data()));
  ASSERT_NE(al->m1, nullptr);
  EXPECT_GT(al->m1[0][3], 0);
  EXPECT_FLOAT_EQ(al->m1[0][3], al->m1[3][0]);
  EXPECT_DOUBLE_EQ(v[0], 1);
  for (size_t c = 1; c < 4; c++) {
    EXPECT_GT(v[c], 0) << c;
    EXPECT_LT(v[c], 1) << c;
  }
  S_VAAL* one = columns("o", {"M", "K"});
  double w[2] = {-1, -1};
  ASSERT_TRUE(vkEvolutionaryTraceConservation(one, 0, w));
  EXPECT_DOUBLE_EQ(w[0], 1);
  EXPECT_DOUBLE_EQ(w[1], 1);
  // A member without residues gives no distances: both tree scores refuse.
  S_VAAL* broken = columns("b", {"MKV", "MKV"});
  broken->se[2] = nullptr;
  for (int evolution = 0; evolution < 2; evolution++) {
    double x[2] = {-1, -1};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(evolution ? vkEvolConservation(broken, 0, x) : vkEvolutionaryTraceConservation(broken, 0, x));
    std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
    EXPECT_NE(said.find("[3779] can not calculate distance matrix"), std::string::npos) << said;
    EXPECT_EQ(x[0], -1);
    EXPECT_EQ(broken->m1, nullptr);
  }
}

TEST_F(ColumnTest, EvolutionaryScoreOfAlignments) {
  S_VAAL* al = columns("v", {"WWWW", "WAGC", "-W--", "----", "LLLL", "LLIV"});
  pairedDistances(al);
  std::vector<double> v(6, -1);
  ASSERT_TRUE(vkEvolConservation(al, 0, v.data()));
  EXPECT_DOUBLE_EQ(v[2], 0.01403354);  // W alone: its background frequency
  EXPECT_EQ(v[3], 0);                  // gaps only
  EXPECT_GT(v[0], v[1]);               // a kept W is likelier than four kinds
  EXPECT_GT(v[4], v[5]);
  for (double x : v) {
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 1);
  }
  // Neighbour joining needs three rows.
  S_VAAL* two = columns("w", {"WW", "AA"});
  std::vector<double> w(2, -1);
  EXPECT_FALSE(vkEvolConservation(two, 0, w.data()));
  EXPECT_EQ(w[0], -1);
}

// Residues of kinds amino acid, hetero group, amino acid, amino acid,
// nucleotide, water: numbered 0, -, 1, 2, 3, -; the hetero group is not
// selected in slot 1.
class ResidueTest : public ColumnTest {
protected:
  S_RETY types[4] = {};
  S_RE residues[6] = {};
  S_ML molecule = {};
  void SetUp() override {
    ColumnTest::SetUp();
    types[1].classIndex = 1;
    types[2].classIndex = 2;
    types[3].classIndex = 11;
    const int kinds[6] = {0, 1, 0, 0, 2, 3};
    for (int r = 0; r < 6; r++) {
      residues[r].rety = &types[kinds[r]];
      residues[r].next = r < 5 ? &residues[r + 1] : nullptr;
      residues[r].selMask = r == 1 ? 0 : 2;
    }
    molecule.firstRes = &residues[0];
  }
};

TEST_F(ResidueTest, ScoresFollowTheRowsColumnMap) {
  S_VASE* a = ev::sequence("ra", "MKVL");
  S_VASE* b = ev::sequence("rb", "MKVLV");
  // Row 0 holds residue 0 at column 0, 1 at 2, 3 at 3 and 2 at 4: the
  // search goes forward from the last match, so residue 3 finds nothing.
  S_VAAL* al = ev::alignment("r", {a, b}, {{0, -1, 1, 3, 2}, {0, 1, 2, 3, 4}});
  struct {
    unsigned long long flags;
    std::vector<double> want;
    double lowest, highest;
  } cases[] = {
      {CS_SIMPLE, {1, 0.5, 1, 0, 0}, 0.5, 1},
      {CS_INFO, {1, 1 / (1 + std::log(2.0)), 1, 0, 0}, 0, 1},
  };
  for (const auto& t : cases) {
    double values[6] = {-1, -1, -1, -1, -1, -1}, lowest = -1, highest = -1;
    int count = -1;
    ASSERT_EQ(calcResConservation(&molecule, 1, al, 0, values, &count, &lowest, &highest, t.flags), 1);
    ASSERT_EQ(count, 5);
    for (int k = 0; k < 5; k++) EXPECT_NEAR(values[k], t.want[static_cast<size_t>(k)], 1e-12) << t.flags << " " << k;
    EXPECT_EQ(values[5], -1);
    EXPECT_EQ(lowest, t.lowest);
    EXPECT_EQ(highest, t.highest);
  }
  // The comparison-matrix score leaves the range at 0 to 1.
  double values[6], lowest = -1, highest = -1;
  int count = 0;
  ASSERT_EQ(calcResConservation(&molecule, 1, al, 0, values, &count, &lowest, &highest, CS_COMP_MATRIX), 1);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 1);
  // No score option: refused at the first scored residue.
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcResConservation(&molecule, 1, al, 0, values, &count, &lowest, &highest, 0), 0);
  std::string said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find(" unrecognized score type"), std::string::npos) << said;
  S_VAAL* single = ev::alignment("r1", {a}, {{0, 1, 2, 3}});
  testing::internal::CaptureStderr();
  EXPECT_EQ(calcResConservation(&molecule, 1, single, 0, values, &count, &lowest, &highest, CS_SIMPLE), 0);
  said = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(said.find("empty alignment"), std::string::npos) << said;
}

TEST_F(ResidueTest, TraceScoresFillEveryColumnOfTheRow) {
  S_VAAL* al = columns("rt", {"AAAA", "AACC", "ACAC"});
  pairedDistances(al);
  double values[3] = {-1, -1, -1}, lowest = -1, highest = -1;
  int count = 0;
  ASSERT_EQ(calcResConservation(&molecule, 1, al, 0, values, &count, &lowest, &highest, CS_EVOLUTION), 1);
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(values[0], 1);
  EXPECT_NEAR(values[1], 1 / (1 + std::log(2.0)), 1e-12);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 1);
}

TEST(PamConversion, TableInterpolationAndEnds) {
  struct {
    double d, want;
  } cases[] = {
      {0, 0},
      {-0.2, 0},                                // below 0: 0
      {0.105, 0.5 * 10.5237 + 0.5 * 11.6452},   // 11.0845
      {0.01, 0.999851},
      {0.985, 0.5 * 478.585 + 0.5 * 587.352},
      {0.99, 587.352},                          // no entry above: the last one
      {0.995, 587.352},
      {1, 587.352},
      {3.5, 587.352},
  };
  for (const auto& t : cases) EXPECT_NEAR(Conservation::pamOfDistance(t.d), t.want, 1e-9) << t.d;
  EXPECT_NEAR(Conservation::pamOfDistance(0.105), 11.0845, 1e-4);
}

TEST(Clenshaw, SyntheticSetAgainstDirectSum) {
  Conservation c{UMatrix<int>()};
  const int terms = 7;
  for (int k = 0; k < terms; k++) {
    UMatrix<double> m(20, 20, 0.0);
    for (int i = 0; i < 20; i++)
      for (int j = 0; j < 20; j++) m.q(i, j) = std::sin(1.0 + k * 0.7 + i * 0.13 - j * 0.29) / (k + 1);
    c.coefficients.append(m);
  }
  for (double t : {0.0, 1.0, 123.4, 500.0, 999.0, 1000.0, 1700.0}) {
    double x = (2 * std::min(t, 1000.0) - 1000) / 1000;
    UMatrix<double> p;
    c.transitionProbability(&p, t);
    for (int i = 0; i < 20; i += 3)
      for (int j = 0; j < 20; j += 4) {
        double direct = c.coefficients[0](i, j) / 2;
        for (int k = 1; k < terms; k++) direct += c.coefficients[k](i, j) * std::cos(k * std::acos(x));
        EXPECT_NEAR(c.transitionProbability(i, j, t), direct, 1e-12) << t << " " << i << "," << j;
        EXPECT_NEAR(p(i, j), direct, 1e-12) << t << " " << i << "," << j;
      }
    NumVector<double> v;
    c.transitionProbability(&v, 5, t);
    ASSERT_EQ(v.size(), 20);
    for (int i = 0; i < 20; i++) EXPECT_DOUBLE_EQ(v[i], c.transitionProbability(i, 5, t));
  }
}

// P(t) from the built-in set.
UMatrix<double> model(const Conservation& c, double t) {
  UMatrix<double> p;
  c.transitionProbability(&p, t);
  return p;
}

UMatrix<double> product(const UMatrix<double>& a, const UMatrix<double>& b) {
  UMatrix<double> r(20, 20, 0.0);
  for (int i = 0; i < 20; i++)
    for (int j = 0; j < 20; j++) {
      double s = 0;
      for (int k = 0; k < 20; k++) s += a(i, k) * b(k, j);
      r.q(i, j) = s;
    }
  return r;
}

TEST(SubstitutionModel, IdentityAtZeroStochasticRowsAndMatrixPowers) {
  Conservation c{UMatrix<int>()};
  EXPECT_TRUE(c.coefficients.isEmpty());
  ASSERT_TRUE(c.loadCoefficients());
  UMatrix<double> p0 = model(c, 0);
  for (int i = 0; i < 20; i++)
    for (int j = 0; j < 20; j++) EXPECT_NEAR(p0(i, j), i == j ? 1 : 0, 1e-9) << i << "," << j;
  for (double t : {0.0, 1.0, 7.5, 100.0, 250.0, 640.0, 1000.0}) {
    UMatrix<double> p = model(c, t);
    for (int i = 0; i < 20; i++) {
      double s = 0;
      for (int j = 0; j < 20; j++) {
        s += p(i, j);
        EXPECT_GT(p(i, j), -1e-9) << t << " " << i << "," << j;
      }
      EXPECT_NEAR(s, 1, 1e-9) << t << " row " << i;
    }
  }
  // P(1) is the PAM 1 matrix: about 1 % of residues change, and its powers
  // are the longer distances.
  UMatrix<double> pam1 = model(c, 1);
  for (int i = 0; i < 20; i++) {
    EXPECT_GT(pam1(i, i), 0.97) << Conservation::aa_of[i];
    EXPECT_LT(pam1(i, i), 1) << Conservation::aa_of[i];
  }
  UMatrix<double> power = pam1;
  for (int n = 2; n <= 250; n++) {
    power = product(power, pam1);
    if (n != 2 && n != 10 && n != 100 && n != 250) continue;
    UMatrix<double> p = model(c, n);
    for (int i = 0; i < 20; i++)
      for (int j = 0; j < 20; j++) EXPECT_NEAR(p(i, j), power(i, j), 1e-9) << n << " " << i << "," << j;
  }
  // Beyond 1000 PAM the series holds its end.
  EXPECT_DOUBLE_EQ(c.transitionProbability(3, 7, 5000), c.transitionProbability(3, 7, 1000));
}

TEST(Tables, LetterPlacesAndFrequencies) {
  double sum = 0;
  for (double f : Conservation::aaFreq_B) sum += f;
  EXPECT_NEAR(sum, 1, 1e-7);
  for (int i = 0; i < 20; i++) EXPECT_EQ(Conservation::aai_of[Conservation::aa_of[i] - 'A'], i);
  for (char l : std::string("BJOUXZ")) EXPECT_EQ(Conservation::aai_of[l - 'A'], -1) << l;
  EXPECT_DOUBLE_EQ(Conservation::tPAM[0], 0);
  EXPECT_DOUBLE_EQ(Conservation::tPAM[99], 587.352);
}

// A leaf for sequence s with branch length pam.
EvolutionTree* leaf(int s, double pam) {
  EvolutionTree* t = new EvolutionTree;
  t->index = s;
  t->pam = pam;
  return t;
}

EvolutionTree* join(EvolutionTree* l, EvolutionTree* r, double pam) {
  EvolutionTree* t = new EvolutionTree;
  t->left = l;
  t->right = r;
  t->pam = pam;
  return t;
}

int state(char l) { return Conservation::aai_of[l - 'A']; }

// Columns of three rows scored along ((0:10, 1:20):5, 2:30).
TEST(Pruning, HandTreeAgainstTheSums) {
  const char* rows[3] = {"AAW--W-B", "ACW-W--A", "AGW-----"};
  UMatrix<int> maps(3, 8, -1);
  Conservation c(maps);
  for (int s = 0; s < 3; s++) {
    std::string text;
    for (int k = 0; k < 8; k++)
      if (rows[s][k] != '-') {
        c.columnMaps.q(s, k) = static_cast<int>(text.size());
        text += rows[s][k];
      }
    c.sequences.r(s).copy(static_cast<int>(text.size()), text.data());
  }
  EvolutionTree* tree = join(join(leaf(0, 10), leaf(1, 20), 5), leaf(2, 30), 0);
  // Without a model the score is not computed.
  EXPECT_TRUE(c.calculate(tree).isNull());
  ASSERT_TRUE(c.loadCoefficients());
  GVector<double> v = c.calculate(tree);
  ASSERT_EQ(v.size(), 8);
  // Column 1: A, C under the inner node, G at the root.
  double want = 0;
  for (int i = 0; i < 20; i++) {
    double below = 0;
    for (int k = 0; k < 20; k++)
      below += c.transitionProbability(i, k, 5) * c.transitionProbability(k, state('A'), 10) *
               c.transitionProbability(k, state('C'), 20);
    want += Conservation::aaFreq_B[i] * below * c.transitionProbability(i, state('G'), 30);
  }
  EXPECT_NEAR(v[1], want, 1e-15);
  EXPECT_GT(v[0], v[1]);  // A, A, A is likelier than A, C, G
  // Column 3: gaps only. Column 5: one W: its background frequency.
  EXPECT_EQ(v[3], 0);
  EXPECT_DOUBLE_EQ(v[5], 0.01403354);
  // Column 4: W in row 1 only, the length 20 + 5 passed up joins row 2's gap.
  EXPECT_DOUBLE_EQ(v[4], 0.01403354);
  // Column 7: B is no amino acid of the model; A alone remains.
  EXPECT_DOUBLE_EQ(v[7], Conservation::aaFreq_B[0]);
  // Column 2: three W; the root sums over the W branch lengths.
  want = 0;
  for (int i = 0; i < 20; i++) {
    double below = 0;
    for (int k = 0; k < 20; k++)
      below += c.transitionProbability(i, k, 5) * c.transitionProbability(k, state('W'), 10) *
               c.transitionProbability(k, state('W'), 20);
    want += Conservation::aaFreq_B[i] * below * c.transitionProbability(i, state('W'), 30);
  }
  EXPECT_NEAR(v[2], want, 1e-15);
  // A gap in row 2 at column 6 with a gap in row 0: code 1 at the root side.
  EXPECT_EQ(v[6], 0);
  // Time scale multiplies every branch.
  double scaled = c.siteEvolProbabilityRoot(tree, 2.0, 1);
  EvolutionTree* doubled = join(join(leaf(0, 20), leaf(1, 40), 10), leaf(2, 60), 0);
  EXPECT_NEAR(scaled, c.siteEvolProbabilityRoot(doubled, 1.0, 1), 1e-15);
  delete doubled;
  delete tree;
}

TEST(Pruning, TreeFromNeighbourJoiningNodes) {
  S_NJTREE nodes[5] = {};
  nodes[0].left = &nodes[1];
  nodes[0].right = &nodes[2];
  nodes[0].index = -1;
  nodes[1].index = 2;
  nodes[1].length = 0.105f;
  nodes[2].left = &nodes[3];
  nodes[2].right = &nodes[4];
  nodes[2].index = -1;
  nodes[2].length = 0.995f;
  nodes[3].index = 0;
  nodes[3].length = -0.01f;
  nodes[4].index = 1;
  nodes[4].length = 0.5f;
  EvolutionTree* t = evolPAMTreeFromNJTREE(&nodes[0]);
  ASSERT_TRUE(t && t->left && t->right && t->right->left && t->right->right);
  EXPECT_EQ(t->index, -1);
  EXPECT_EQ(t->left->index, 2);
  EXPECT_EQ(t->right->index, -1);
  EXPECT_EQ(t->right->left->index, 0);
  EXPECT_EQ(t->right->right->index, 1);
  EXPECT_NEAR(t->left->pam, 11.0845, 1e-4);
  EXPECT_DOUBLE_EQ(t->right->pam, 587.352);
  EXPECT_EQ(t->right->left->pam, 0);
  EXPECT_NEAR(t->right->right->pam, 71.0591, 1e-4);
  EXPECT_FALSE(t->left->left || t->left->right);
  delete t;
  EXPECT_EQ(evolPAMTreeFromNJTREE(nullptr), nullptr);
}

}  // namespace conservation_test
