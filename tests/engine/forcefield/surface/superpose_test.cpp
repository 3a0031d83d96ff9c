// Tests of the superposition kernel and the eigen solvers: a table of fits
// checked against a one-sided Jacobi SVD of the test's own, the closed
// forms of one and two pairs and of pure translations, weights, the error
// paths, the interrupt, the eigen edge cases, the embedding of a square
// and the fit of aligned chains.
#include "engine/forcefield/surface/superpose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/forcefield/surface/eigen.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace superpose_test {

using testshell::drain;
typedef std::vector<std::array<double, 3>> Points;

// ---- the reference: weighted Kabsch through a one-sided Jacobi SVD ----

// a = u diag(s) v^T; the columns of u for zero singular values stay zero.
void svd3(const double a[3][3], double u[3][3], double s[3], double v[3][3]) {
  // The sweeps keep a v = u true: u starts as a and v as the identity, and each rotation is
  // applied to the columns of both. Once the columns of u are orthogonal, their lengths are the
  // singular values.
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) u[i][j] = a[i][j], v[i][j] = i == j;
  for (int sweep = 0; sweep < 100; sweep++) {
    double off = 0;
    for (int p = 0; p < 2; p++)
      for (int q = p + 1; q < 3; q++) {
        double al = 0, be = 0, ga = 0;
        for (int i = 0; i < 3; i++) al += u[i][p] * u[i][p], be += u[i][q] * u[i][q], ga += u[i][p] * u[i][q];
        // Columns that are already orthogonal are skipped, because zeta divides by ga.
        if (ga == 0 || std::fabs(ga) < 1e-300) continue;
        // This is the cosine between the two columns, so the stopping test does not depend on the
        // scale of a. The 1e-300 keeps the divisor above 0 when a column is zero.
        off = std::fmax(off, std::fabs(ga) / std::sqrt(al * be + 1e-300));
        double zeta = (be - al) / (2 * ga);
        // t is the smaller root of t^2 + 2 zeta t - 1 = 0, so the rotation never exceeds 45
        // degrees. Equal column lengths give zeta = 0 and t = 1; the explicit sign is needed
        // there, since a sign function returning 0 would give no rotation.
        double t = (zeta >= 0 ? 1 : -1) / (std::fabs(zeta) + std::sqrt(1 + zeta * zeta));
        double c = 1 / std::sqrt(1 + t * t), sn = c * t;
        for (int i = 0; i < 3; i++) {
          double x = u[i][p], y = u[i][q];
          u[i][p] = c * x - sn * y, u[i][q] = sn * x + c * y;
          x = v[i][p], y = v[i][q];
          v[i][p] = c * x - sn * y, v[i][q] = sn * x + c * y;
        }
      }
    if (off < 1e-15) break;
  }
  for (int j = 0; j < 3; j++) {
    // The values come out in column order, not sorted, so kabsch has to search for the smallest
    // one.
    s[j] = std::sqrt(u[0][j] * u[0][j] + u[1][j] * u[1][j] + u[2][j] * u[2][j]);
    for (int i = 0; i < 3; i++) u[i][j] = s[j] > 0 ? u[i][j] / s[j] : 0;
  }
}

double det3(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

struct Reference {
  double r[3][3];
  double t[3];
  double deviation;
  bool rotationKnown;  // no zero singular value: the rotation is unique
};

// Returns the rotation and shift that carry q onto p, with the weighted mean squared deviation,
// not its root. A null w counts each pair as 1. The weights must not sum to 0, since both
// centroids are divided by the sum.
Reference kabsch(const Points& p, const Points& q, const double* w) {
  size_t n = p.size();
  double sw = 0, c1[3] = {}, c2[3] = {};
  for (size_t i = 0; i < n; i++) {
    double wi = w ? w[i] : 1;
    sw += wi;
    for (int k = 0; k < 3; k++) c1[k] += wi * p[i][k], c2[k] += wi * q[i][k];
  }
  for (int k = 0; k < 3; k++) c1[k] /= sw, c2[k] /= sw;
  double h[3][3] = {}, e0 = 0;
  for (size_t i = 0; i < n; i++) {
    double wi = w ? w[i] : 1;
    for (int a = 0; a < 3; a++) {
      e0 += wi * ((p[i][a] - c1[a]) * (p[i][a] - c1[a]) + (q[i][a] - c2[a]) * (q[i][a] - c2[a]));
      // h sums q times p transposed, so with h = u diag(s) v^T the rotation from q to p is v u^T.
      // Swapping the two lists here would give the inverse rotation.
      for (int b = 0; b < 3; b++) h[a][b] += wi * (q[i][a] - c2[a]) * (p[i][b] - c1[b]);
    }
  }
  double u[3][3], s[3], v[3][3];
  svd3(h, u, s, v);
  // A negative determinant means that the best orthogonal map is a reflection. Flipping the
  // direction of the smallest singular value gives the best proper rotation at the least cost, and
  // the trace below loses twice that value.
  double sign = det3(h) < 0 ? -1 : 1;
  // The smallest singular value takes the sign.
  int small = 0;
  for (int j = 1; j < 3; j++)
    if (s[j] < s[small]) small = j;
  Reference ref;
  for (int g = 0; g < 3; g++)
    for (int c = 0; c < 3; c++) {
      ref.r[g][c] = 0;
      for (int j = 0; j < 3; j++) ref.r[g][c] += (j == small ? sign : 1) * v[g][j] * u[c][j];
    }
  // The shift is taken after the rotation, so it carries the rotated centroid of q onto the
  // centroid of p.
  for (int g = 0; g < 3; g++)
    ref.t[g] = c1[g] - (ref.r[g][0] * c2[0] + ref.r[g][1] * c2[1] + ref.r[g][2] * c2[2]);
  double trace = s[0] + s[1] + s[2] - (sign < 0 ? 2 * s[small] : 0);
  // Two unweighted pairs of lengths 2 and 4 show the formula: the centred ends lie at 1 and 2, so
  // e0 = 2 * 1 + 2 * 4 = 10, the trace is 2 * 1 * 2 = 4, and the deviation is (10 - 8) / 2 = 1.
  // The clamp removes a small negative result caused by rounding.
  ref.deviation = std::fmax(0, (e0 - 2 * trace) / sw);
  double largest = std::fmax(s[0], std::fmax(s[1], s[2]));
  // The limit is relative, because a singular value that should be 0 usually comes out as rounding
  // noise in proportion to the largest one.
  ref.rotationKnown = s[small] > 1e-6 * largest;
  return ref;
}

// ---- fixtures ----

Points rotated(const Points& p, double angle, std::array<double, 3> axis, std::array<double, 3> shift) {
  // The axis may have any length except 0, as it is normalised here. The matrix is Rodrigues'
  // formula, and the shift is added after the rotation: a quarter turn about z takes (1, 0, 0) to
  // (0, 1, 0) and then adds the shift.
  double l = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  double x = axis[0] / l, y = axis[1] / l, z = axis[2] / l, c = std::cos(angle), s = std::sin(angle), C = 1 - c;
  double r[3][3] = {{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
                    {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
                    {z * x * C - y * s, z * y * C + x * s, c + z * z * C}};
  Points out;
  for (const auto& a : p) {
    std::array<double, 3> b;
    for (int g = 0; g < 3; g++) b[g] = r[g][0] * a[0] + r[g][1] * a[1] + r[g][2] * a[2] + shift[g];
    out.push_back(b);
  }
  return out;
}

// A sentinel outside the counts that the tests pass: 0 and -2 must reach the kernel as they are,
// so neither can mean "use the size of p".
const int kAll = std::numeric_limits<int>::min();

// rm is a 4x4 matrix stored by rows: the rotation is in the first three columns of rows 0 to 2,
// and the shift is in elements 3, 7 and 11.
struct Fit {
  int result;
  double rm[16];
  double deviation;
  std::string reported;
};

// The lists are taken by value because the kernel wants pointers to mutable coordinates, while
// kTetra is const. Unless n is given, the count is the size of p, so q must hold at least as many
// points.
Fit fit(Points p, Points q, const double* w, bool matrix = true, int n = kAll) {
  std::vector<double*> pp, qq;
  for (auto& a : p) pp.push_back(a.data());
  for (auto& a : q) qq.push_back(a.data());
  Fit f;
  // NaN and -99 mark outputs that the kernel did not write, so a test can tell an untouched matrix
  // from a zero one.
  for (double& x : f.rm) x = std::numeric_limits<double>::quiet_NaN();
  f.deviation = -99;
  int count = n == kAll ? static_cast<int>(p.size()) : n;
  f.reported = testshell::errorsOf(
      [&] { f.result = superd(pp.data(), qq.data(), w, count, matrix ? f.rm : nullptr, &f.deviation); });
  return f;
}

void expectMoves(const Fit& f, const Points& p, const Points& q, double tol, const char* name) {
  for (size_t i = 0; i < p.size(); i++)
    for (int g = 0; g < 3; g++)
      EXPECT_NEAR(f.rm[4 * g] * q[i][0] + f.rm[4 * g + 1] * q[i][1] + f.rm[4 * g + 2] * q[i][2] + f.rm[4 * g + 3],
                  p[i][g], tol)
          << name << " point " << i;
}

void expectRotation(const double* rm, const char* name) {
  double r[3][3];
  for (int g = 0; g < 3; g++)
    for (int c = 0; c < 3; c++) r[g][c] = rm[4 * g + c];
  // Orthonormal columns alone would also admit a reflection, whose determinant is -1.
  EXPECT_NEAR(det3(r), 1, 1e-9) << name;
  for (int a = 0; a < 3; a++)
    for (int b = 0; b < 3; b++) {
      double dot = r[0][a] * r[0][b] + r[1][a] * r[1][b] + r[2][a] * r[2][b];
      EXPECT_NEAR(dot, a == b, 1e-9) << name;
    }
  EXPECT_EQ(rm[15], 1) << name;
}

// The points do not lie in one plane, so a fit onto a rotated copy has three nonzero singular
// values and a unique rotation to compare.
const Points kTetra = {{0, 0, 0}, {1.5, 0.2, -0.3}, {0.1, 2.0, 0.4}, {0.3, -0.2, 1.7}, {1.1, 1.2, 0.9}};

class SuperposeTest : public testshell::ShellOutputTest {
protected:
  void TearDown() override {
    // InterruptStopsTheFitWithoutAMessage ends with the flag still at 1. Clearing it here, before
    // the base class tears down, covers that test and any test that leaves its body early.
    sh->userInterrupt = 0;
    ShellOutputTest::TearDown();
  }
};

TEST_F(SuperposeTest, FitsAgreeWithTheReferenceSvd) {
  Points planar = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1.5, 2.5, 0}, {-1, 0.5, 0}};
  Points line = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
  Points mirror = kTetra;
  for (auto& a : mirror) a[2] = -a[2];
  Points noisy = rotated(kTetra, 0.7, {1, -2, 0.5}, {0.3, -4, 2});
  noisy[1][0] += 0.05, noisy[3][2] -= 0.08, noisy[4][1] += 0.03;
  Points wobble = kTetra;
  // Nearly a pure translation: the x shift grows from 1 to 1.00008, and the centroids differ by
  // 1.00004. Taking the first pair's shift for the whole list would leave an error of the order of
  // 1e-5, far outside the 1e-7 allowed for the matrix below.
  for (size_t i = 0; i < wobble.size(); i++) wobble[i] = {kTetra[i][0] - 1 - 2e-5 * i, kTetra[i][1] - 2, kTetra[i][2] - 3};
  const double weights[5] = {1, 2, 0.5, 3, 1};
  struct Case {
    const char* name;
    Points p, q;
    const double* w;
    bool exact;  // the lists fit without deviation
  } cases[] = {
      {"rotation", rotated(kTetra, 2.1, {0.2, 1, -1}, {5, 6, -7}), kTetra, nullptr, true},
      {"noisy", noisy, kTetra, nullptr, false},
      {"noisy weighted", noisy, kTetra, weights, false},
      {"mirror", mirror, kTetra, nullptr, false},
      {"mirror weighted", mirror, kTetra, weights, false},
      {"planar", rotated(planar, 1.2, {1, 1, 0}, {1, 0, 0}), planar, nullptr, true},
      {"collinear", rotated(line, 0.9, {0, 1, 2}, {-1, 2, 0}), line, nullptr, true},
      {"shift varying by 2e-5", kTetra, wobble, nullptr, false},
  };
  for (const Case& c : cases) {
    Fit f = fit(c.p, c.q, c.w);
    Reference ref = kabsch(c.p, c.q, c.w);
    ASSERT_EQ(f.result, 1) << c.name << f.reported;
    expectRotation(f.rm, c.name);
    EXPECT_NEAR(f.deviation, ref.deviation, 1e-9) << c.name;
    if (c.exact) {
      // The kernel must report exactly 0 for these fits, not merely a small rounding residue.
      EXPECT_EQ(f.deviation, 0) << c.name;
      expectMoves(f, c.p, c.q, 1e-7, c.name);
    }
    // For planar and collinear points the reference has no usable third direction, so its matrix
    // cannot be compared. Both cases are exact, and expectMoves has already checked their matrices
    // through the moved points.
    if (ref.rotationKnown)
      for (int g = 0; g < 3; g++) {
        for (int k = 0; k < 3; k++) EXPECT_NEAR(f.rm[4 * g + k], ref.r[g][k], 1e-7) << c.name;
        EXPECT_NEAR(f.rm[4 * g + 3], ref.t[g], 1e-7) << c.name;
      }
    EXPECT_EQ(f.rm[12], 0) << c.name;
    // Without a matrix the deviation is the same.
    Fit g = fit(c.p, c.q, c.w, false);
    EXPECT_EQ(g.result, 1);
    EXPECT_NEAR(g.deviation, f.deviation, 1e-12) << c.name;
  }
  // The mirror's deviation subtracts the third singular value: not 0.
  EXPECT_GT(fit(mirror, kTetra, nullptr).deviation, 0.01);
}

// The fit's sums run in list order and its eigen steps in a fixed order:
// a general fit without weights, with weights and with a single-precision
// second list gives these exact bits (the values of the plain scalar
// formulation; a reordered sum changes the last bits).
TEST_F(SuperposeTest, ResultsKeepTheirBits) {
  double p[6][3] = {{1.25, -0.5, 3.0}, {2.75, 0.125, 2.5}, {0.5, 1.875, 4.25},
                    {-1.5, 0.75, 1.0}, {0.25, -2.0, 0.5}, {3.5, 2.25, -1.25}};
  double q[6][3] = {{-2.1, 4.3, 0.7},   {-1.35, 5.9, 1.15}, {-3.6, 4.85, 2.4},
                    {-2.95, 2.2, -0.4}, {-0.45, 3.1, -1.6}, {0.3, 7.25, -0.95}};
  // Values such as -2.1 have no exact binary form, so rounding to float moves the second list
  // slightly. The single-precision case therefore has expected bits of its own, which differ from
  // the unweighted double case after about seven hex digits.
  float qf[6][3];
  double *pp[6], *qq[6];
  float* qqf[6];
  for (int i = 0; i < 6; i++) {
    for (int k = 0; k < 3; k++) qf[i][k] = static_cast<float>(q[i][k]);
    pp[i] = p[i], qq[i] = q[i], qqf[i] = qf[i];
  }
  const double w[6] = {1, 2, 0.5, 3, 1, 0.25};
  struct Case {
    const char* name;
    const double* w;
    bool single;
    // Only the first three rows of the matrix are listed.
    double deviation, rm[12];
  } cases[] = {
      {"no weights", nullptr, false, 0x1.43691b637fb35p+0,
       {0x1.4a4e862ebe4ccp-1, 0x1.591f07b62d30ep-1, 0x1.706ace504051ep-2, -0x1.ecb356d4f70e4p-1,
        -0x1.59f5dc258befbp-1, 0x1.723e3c7d8ae68p-1, -0x1.25450fa788d6p-3, -0x1.0164c6294243ep+2,
        -0x1.6d415f20a5257p-2, -0x1.34af459b34966p-3, 0x1.d80e07f04f315p-1, 0x1.8e8c6a21efd0cp+0}},
      {"weights", w, false, 0x1.7c35c2ce16094p-1,
       {0x1.9208723f26b3cp-2, 0x1.d57c28283ef1p-1, 0x1.22ad93940f5ap-4, -0x1.25c8bd8d21fe6p+1,
        -0x1.d2d1683db532cp-1, 0x1.97bc81e051b71p-2, -0x1.9cd00c476ae04p-4, -0x1.9921d834ed5aep+1,
        -0x1.ee46ae2754efp-4, -0x1.9bcf27682695p-6, 0x1.fc18744a6e178p-1, 0x1.6b7e64dd63addp+0}},
      {"single precision", nullptr, true, 0x1.43691bd39ddap+0,
       {0x1.4a4e865c006efp-1, 0x1.591f07d89ce02p-1, 0x1.706acd2ce8db5p-2, -0x1.ecb3582ae8f9p-1,
        -0x1.59f5dc6a24531p-1, 0x1.723e3c5a766ep-1, -0x1.25450d5d6b1d4p-3, -0x1.0164c627b4d1fp+2,
        -0x1.6d415d790c017p-2, -0x1.34af45d4662ffp-3, 0x1.d80e083fe98c6p-1, 0x1.8e8c6b05c4fe8p+0}},
  };
  for (const Case& c : cases) {
    double rm[16], deviation = -1;
    ASSERT_EQ(c.single ? superf(pp, qqf, c.w, 6, rm, &deviation) : superd(pp, qq, c.w, 6, rm, &deviation), 1)
        << c.name;
    // EXPECT_EQ is deliberate here: EXPECT_DOUBLE_EQ accepts a difference of up to 4 units in the
    // last place, which would hide a reordered sum.
    EXPECT_EQ(deviation, c.deviation) << c.name;
    for (int i = 0; i < 12; i++) EXPECT_EQ(rm[i], c.rm[i]) << c.name << " element " << i;
  }
}

TEST_F(SuperposeTest, PureTranslationComesBeforeTheWeights) {
  Points shifted = kTetra;
  for (auto& a : shifted) a = {a[0] + 1, a[1] + 2, a[2] + 3};
  const double zero[5] = {0, 0, 0, 0, 0}, some[5] = {1, 2, 3, 4, 5};
  // The cast gives the list a single element type; a bare nullptr would leave the type of the
  // braced list undeducible. The all-zero weights succeed here because a pure translation is
  // settled without them.
  for (const double* w : {static_cast<const double*>(nullptr), some, zero}) {
    Fit f = fit(shifted, kTetra, w);
    EXPECT_EQ(f.result, 1) << f.reported;
    EXPECT_EQ(f.deviation, 0);
    const double expect[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_NEAR(f.rm[i], expect[i], 1e-12) << i;
  }
  // Weights summing to exactly 0 stop a real fit.
  const double cancel[5] = {1, -1, 0, 0, 0};
  for (const double* w : {zero, cancel}) {
    // The turn about z rules out the translation shortcut, so the weight sum is really needed. For
    // cancel it is 1 - 1 = 0, although single weights are not 0.
    Fit f = fit(rotated(kTetra, 1, {0, 0, 1}, {0, 0, 0}), kTetra, w);
    EXPECT_EQ(f.result, 0);
    EXPECT_NE(f.reported.find("[3676] zero weight for superposition points (5)"), std::string::npos) << f.reported;
  }
}

TEST_F(SuperposeTest, ZeroWeightDropsItsPair) {
  Points p = rotated(kTetra, 0.4, {1, 0, 1}, {1, 1, 1});
  // The disturbed points give both fits a nonzero deviation; two perfect fits would agree at 0
  // whatever the weights did.
  p[0][1] += 0.2, p[2][0] -= 0.1;
  Points p4(p.begin(), p.begin() + 4), q4(kTetra.begin(), kTetra.begin() + 4);
  Points p3(p.begin(), p.begin() + 3), q3(kTetra.begin(), kTetra.begin() + 3);
  const double w[4] = {1, 1, 1, 0};
  Fit a = fit(p4, q4, w), b = fit(p3, q3, nullptr);
  ASSERT_EQ(a.result, 1);
  ASSERT_EQ(b.result, 1);
  // Equality requires the mean to be taken over the weight sum, 3. Dividing by the pair count, 4,
  // would give three quarters of the value.
  EXPECT_NEAR(a.deviation, b.deviation, 1e-12);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(a.rm[i], b.rm[i], 1e-9) << i;
}

TEST_F(SuperposeTest, OneAndNoPairs) {
  Fit one = fit({{4, 5, 6}}, {{1, 1, 1}}, nullptr);
  EXPECT_EQ(one.result, 1);
  EXPECT_EQ(one.deviation, 0);
  // One pair gives the shift p - q = (3, 4, 5) without a rotation. The shift stands in the last
  // column and again in the last row, unlike the general fits above, where element 12 is 0.
  const double expect[16] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 5, 3, 4, 5, 1};
  for (int i = 0; i < 16; i++) EXPECT_EQ(one.rm[i], expect[i]) << i;
  for (int n : {0, -2}) {
    Fit none = fit({{1, 2, 3}}, {{1, 2, 3}}, nullptr, true, n);
    EXPECT_EQ(none.result, 0);
    // The deviation is set to 0 even though the call fails, while the matrix keeps its NaN
    // filling.
    EXPECT_EQ(none.deviation, 0);
    EXPECT_TRUE(std::isnan(none.rm[0]));
    EXPECT_NE(none.reported.find("[3675] number of superposition points (" + std::to_string(n) + ") too small"),
              std::string::npos)
        << none.reported;
  }
}

TEST_F(SuperposeTest, TwoPairsTakeTheHalfTurn) {
  struct {
    const char* name;
    Points p, q;
    double deviation;
  } cases[] = {
      {"lengths 2 and 4", {{0, 0, 0}, {0, 2, 0}}, {{5, 5, 5}, {9, 5, 5}}, 1},
      {"opposite along x", {{-1, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {-1, 0, 0}}, 0},
      {"opposite along z", {{0, 0, -1}, {0, 0, 1}}, {{0, 0, 3}, {0, 0, 1}}, 0},
  };
  // If these weights counted, only the second pair would matter and the first case would report 0
  // instead of 1.
  const double weights[2] = {0, 5};  // ignored
  for (const auto& c : cases) {
    Fit f = fit(c.p, c.q, weights);
    ASSERT_EQ(f.result, 1) << c.name;
    EXPECT_NEAR(f.deviation, c.deviation, 1e-12) << c.name;
    expectRotation(f.rm, c.name);
    // The movable pair's direction is carried onto the static pair's.
    double dq[3], dp[3], lq = 0, lp = 0;
    for (int k = 0; k < 3; k++) {
      dq[k] = c.q[1][k] - c.q[0][k], dp[k] = c.p[1][k] - c.p[0][k];
      lq += dq[k] * dq[k], lp += dp[k] * dp[k];
    }
    for (int g = 0; g < 3; g++)
      EXPECT_NEAR((f.rm[4 * g] * dq[0] + f.rm[4 * g + 1] * dq[1] + f.rm[4 * g + 2] * dq[2]) / std::sqrt(lq),
                  dp[g] / std::sqrt(lp), 1e-12)
          << c.name;
  }
  // Along x the axis is (0, -b.x, 0): a half-turn about y.
  Fit x = fit(cases[1].p, cases[1].q, nullptr);
  // A half-turn about y has the diagonal -1, 1, -1, which is found in elements 0, 5 and 10.
  EXPECT_NEAR(x.rm[0], -1, 1e-12);
  EXPECT_NEAR(x.rm[5], 1, 1e-12);
  EXPECT_NEAR(x.rm[10], -1, 1e-12);
  // Without a matrix two pairs take the general fit: the same deviation.
  Fit g = fit(cases[0].p, cases[0].q, nullptr, false);
  EXPECT_EQ(g.result, 1);
  EXPECT_NEAR(g.deviation, 1, 1e-9);
}

TEST_F(SuperposeTest, InterruptStopsTheFitWithoutAMessage) {
  sh->userInterrupt = 1;
  // The input is a rotation, so the fit cannot end early as a pure translation. A result of 0 with
  // no text is what sets an interrupt apart from the reported errors, which return 0 too.
  Fit f = fit(rotated(kTetra, 1, {0, 1, 0}, {0, 0, 0}), kTetra, nullptr);
  EXPECT_EQ(f.result, 0);
  EXPECT_EQ(f.reported + drain(err), "");
}

TEST_F(SuperposeTest, DeviationsAfterAFitAndTheInverse) {
  Points p = {{0, 0, 0}, {1, 0, 0}, {0, 3, 0}};
  Points q = p;
  std::vector<double*> pp, qq;
  for (auto& a : p) pp.push_back(a.data());
  for (auto& a : q) qq.push_back(a.data());
  double rm[16] = {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};  // moves y by 1
  double sq[3], rmsd = -1;
  int count = -1;
  int type = 0;
  auto* limit = static_cast<S_VADB*>(fnimnaValue("TOOLS.superimposeMaxDeviation", &type));
  ASSERT_NE(limit, nullptr);
  // p equals q and the matrix shifts y by 1, so each pair deviates by exactly 1. A limit of 2
  // keeps all three pairs, which gives an rmsd of 1.
  limit->value = 2;
  EXPECT_EQ(calc_super_sqdev(sq, pp.data(), qq.data(), 3, rm, &rmsd, -1, &count), 1);
  EXPECT_EQ(sq[0], 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rmsd, 1);
  // The limit is strict: a deviation of 1 against a limit of 1 drops every pair. The rmsd is then
  // 0 rather than the result of a division by 0.
  EXPECT_EQ(calc_super_sqdev(sq, pp.data(), qq.data(), 3, rm, &rmsd, 1, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rmsd, 0);

  Fit f = fit(rotated(kTetra, 0.8, {1, 2, 3}, {4, 5, 6}), kTetra, nullptr);
  double inv[16];
  // The inversion works in place, so it gets a copy; f.rm is needed again to check that inverting
  // twice restores it.
  std::copy(f.rm, f.rm + 16, inv);
  invert_rm_34(inv);
  Points back = rotated(kTetra, 0.8, {1, 2, 3}, {4, 5, 6});
  for (size_t i = 0; i < back.size(); i++)
    for (int g = 0; g < 3; g++)
      EXPECT_NEAR(inv[4 * g] * back[i][0] + inv[4 * g + 1] * back[i][1] + inv[4 * g + 2] * back[i][2] + inv[4 * g + 3],
                  kTetra[i][g], 1e-9);
  invert_rm_34(inv);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(inv[i], f.rm[i], 1e-12) << i;
}

// ---- eigen solvers ----

struct Square {
  // The solvers take row pointers, so rows points into this object's own m. A copied Square keeps
  // the row pointers of its source and may be read only through m. The constructor reads exactly
  // 16 values, row by row.
  double m[4][4];
  double* rows[4];
  explicit Square(std::initializer_list<double> v) {
    auto it = v.begin();
    for (int i = 0; i < 4; i++) {
      rows[i] = m[i];
      for (int j = 0; j < 4; j++) m[i][j] = *it++;
    }
  }
};

TEST_F(SuperposeTest, EigenEdgeCases) {
  // Diagonal: no iterations, the identity as vectors; sorted descending
  // with the later of equal values first.
  Square a({5, 0, 0, 0, 0, 2, 0, 0, 0, 0, 5, 0, 0, 0, 0, -1});
  double d[4], e[4];
  // The two calls belong together: the first overwrites the matrix and fills d and e, and the
  // second turns these into eigenvalues in d and eigenvectors in the matrix columns. The values
  // are unsorted until eigensort_d, so d starts as 5, 2 here.
  ASSERT_EQ(tridiamt_d(a.rows, 4, d, e), 1);
  ASSERT_EQ(cleivuve_d(d, e, 4, a.rows), 1);
  EXPECT_EQ(d[0], 5);
  EXPECT_EQ(d[1], 2);
  eigensort_d(d, a.rows, 4);
  const double sorted[4] = {5, 5, 2, -1};
  for (int i = 0; i < 4; i++) EXPECT_EQ(d[i], sorted[i]);
  // The sort moves the columns with their values. Column 0 is now the axis of the second 5, column
  // 1 that of the first, and column 2 that of the value 2.
  EXPECT_EQ(a.m[2][0], 1);  // the second 5 came first
  EXPECT_EQ(a.m[0][1], 1);
  EXPECT_EQ(a.m[1][2], 1);
  noeive_d(d, a.rows, 4, 4);
  EXPECT_EQ(a.m[3][3], 1);  // sqrt(|-1|)

  // n = 1.
  double one = 7, *oneRow = &one, d1 = 0, e1 = 9;
  // The 1x1 matrix 7 has the value 7 and the vector 1, so one itself changes from 7 to 1. The 9 in
  // e1 must not leak into the result.
  ASSERT_EQ(tridiamt_d(&oneRow, 1, &d1, &e1), 1);
  EXPECT_EQ(d1, 7);
  EXPECT_EQ(one, 1);
  EXPECT_EQ(cleivuve_d(&d1, &e1, 1, &oneRow), 1);
  EXPECT_EQ(d1, 7);

  // A full symmetric matrix: A v = lambda v for every column.
  Square b({4, 1, -2, 2, 1, 2, 0, 1, -2, 0, 3, -2, 2, 1, -2, -1});
  // The solver replaces b with the eigenvectors, so the original entries are kept to form A v.
  Square copy = b;
  ASSERT_EQ(tridiamt_d(b.rows, 4, d, e), 1);
  ASSERT_EQ(cleivuve_d(d, e, 4, b.rows), 1);
  for (int k = 0; k < 4; k++)
    for (int i = 0; i < 4; i++) {
      double av = 0;
      for (int j = 0; j < 4; j++) av += copy.m[i][j] * b.m[j][k];
      EXPECT_NEAR(av, d[k] * b.m[i][k], 1e-12);
    }

  // The interrupt before the call leaves d alone.
  Square c({1, 2, 0, 0, 2, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4});
  ASSERT_EQ(tridiamt_d(c.rows, 4, d, e), 1);
  double kept[4] = {d[0], d[1], d[2], d[3]};
  // The flag is raised only after the reduction, so the interrupt meets cleivuve_d with valid
  // input, and d must come back unchanged.
  sh->userInterrupt = 1;
  std::string r = testshell::errorsOf([&] { EXPECT_EQ(cleivuve_d(d, e, 4, c.rows), 0); });
  for (int i = 0; i < 4; i++) EXPECT_EQ(d[i], kept[i]);
  EXPECT_EQ(r + drain(err), "");
  sh->userInterrupt = 0;

  // A value that never converges ends after 200 iterations.
  Square nan({1, std::nan(""), 0, 0, std::nan(""), 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  tridiamt_d(nan.rows, 4, d, e);
  r = testshell::errorsOf([&] { EXPECT_EQ(cleivuve_d(d, e, 4, nan.rows), 0); });
  EXPECT_NE((r + drain(err)).find("[3674] Too many iterations in cleivuve [iter=200]"), std::string::npos) << r;
}

TEST_F(SuperposeTest, EigenFunctionScalesColumnsAndFillsRout) {
  Square a({2, 1, 0, 0, 1, 2, 0, 0, 0, 0, 9, 0, 0, 0, 0, -4});
  Square res({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_EQ(vkeive(a.rows, res.rows, 4), 1);
  int type = 0;
  auto* rout = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  ASSERT_NE(rout, nullptr);
  ASSERT_EQ(rout->size, 4);
  // The block with 2 on the diagonal and 1 beside it has the values 3 and 1. The order follows the
  // signed value, not the magnitude, so -4 comes last and its column has length 2.
  const double values[4] = {9, 3, 1, -4};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(rout->pt[i], values[i], 1e-12) << i;
  // Column lengths are sqrt(|lambda|); the source is left alone.
  for (int k = 0; k < 4; k++) {
    double l = 0;
    for (int i = 0; i < 4; i++) l += res.m[i][k] * res.m[i][k];
    EXPECT_NEAR(std::sqrt(l), std::sqrt(std::fabs(values[k])), 1e-12) << k;
  }
  // The off-diagonal 1 would be gone if the in-place reduction had run on the source rows.
  EXPECT_EQ(a.m[0][1], 1);
}

TEST_F(SuperposeTest, EmbeddingOfTheUnitSquare) {
  const float s2 = std::sqrt(2.0f);
  float dist[4][4] = {{0, 1, s2, 1}, {1, 0, 1, s2}, {s2, 1, 0, 1}, {1, s2, 1, 0}};
  float emb[4][4];
  float* in[4] = {dist[0], dist[1], dist[2], dist[3]};
  float* res[4] = {emb[0], emb[1], emb[2], emb[3]};
  ASSERT_EQ(vkdige(in, res, 4), 1);
  drain(out);
  // Column 3 holds the eigenvalues. The centred corners lie at plus or minus 0.5, so each axis
  // sums to 4 * 0.25 = 1 and the third is 0.
  EXPECT_NEAR(emb[0][3], 1, 1e-5);
  EXPECT_NEAR(emb[1][3], 1, 1e-5);
  EXPECT_NEAR(emb[2][3], 0, 1e-5);
  // Sides of the square from the first two coordinates.
  for (int i = 0; i < 4; i++) {
    // Only distances are checked, because two equal eigenvalues leave the square free to turn in
    // its plane. The modulus closes the loop from corner 3 to corner 0.
    int j = (i + 1) % 4;
    double dx = emb[i][0] - emb[j][0], dy = emb[i][1] - emb[j][1];
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1, 1e-5) << i;
  }
  int type = 0;
  auto* rout = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  ASSERT_NE(rout, nullptr);
  ASSERT_EQ(rout->size, 4);
  // The shares are percentages of the eigenvalue sum: 1 of 2 is 50 for each axis, stored from
  // element 1 on.
  const double shares[4] = {0, 50, 50, 0};
  for (int i = 0; i < 4; i++) EXPECT_NEAR(rout->pt[i], shares[i], 1e-3) << i;

  // All distances 0: every share divides by 0 and is reported as 0.
  float zero[3][3] = {}, zout[3][3];
  float* zin[3] = {zero[0], zero[1], zero[2]};
  float* zres[3] = {zout[0], zout[1], zout[2]};
  ASSERT_EQ(vkdige(zin, zres, 3), 1);
  for (int i = 0; i < 4; i++) EXPECT_EQ(rout->pt[i], 0) << i;
}

// ---- aligned chains ----

std::vector<S_VE> chain(const Points& p) {
  std::vector<S_VE> c;
  int r = 1;
  for (const auto& a : p) {
    S_VE e{};
    e.number = r++;
    e.p[0] = static_cast<float>(a[0]), e.p[1] = static_cast<float>(a[1]), e.p[2] = static_cast<float>(a[2]);
    e.step = 1;
    c.push_back(e);
  }
  return c;
}

TEST_F(SuperposeTest, ChainsFitAsTrapezoidalWeights) {
  Points moved = rotated(kTetra, 0.6, {0, 1, 1}, {1, -1, 2});
  moved[2][0] += 0.1;
  std::vector<S_VE> p = chain(moved), q = chain(kTetra);
  // The chain functions take the number of steps, not of positions: five entries give n = 4. This
  // is also why n = 2 is reported below as 3 points.
  int n = static_cast<int>(p.size()) - 1;
  double rm[16], dev = -1;
  ASSERT_EQ(superVe(p.data(), q.data(), n, rm, &dev), 1);
  // Each of the four steps gives half of its weight to both of its ends, so inner positions get 1
  // and the two outer ones 0.5. The sum is 4, the number of steps.
  const double w[5] = {0.5, 1, 1, 1, 0.5};
  Fit f = fit(moved, kTetra, w);
  EXPECT_NEAR(dev, f.deviation, 1e-4);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(rm[i], f.rm[i], 1e-4) << i;
  EXPECT_EQ(rm[15], 1);

  // Identical chains: deviation 0, the identity.
  ASSERT_EQ(superVe(q.data(), q.data(), n, rm, &dev), 1);
  EXPECT_EQ(dev, 0);
  for (int g = 0; g < 3; g++) EXPECT_NEAR(rm[5 * g], 1, 1e-5);

  // Three positions: a deviation, but no matrix.
  EXPECT_EQ(superVe(p.data(), q.data(), 2, nullptr, &dev), 1);
  std::string r = testshell::errorsOf([&] { EXPECT_EQ(superVe(p.data(), q.data(), 2, rm, &dev), 0); });
  EXPECT_NE((r + drain(err)).find("[1131] number of superposition points (3) too small"), std::string::npos) << r;
}

// The deviation alone (closed-form singular values) equals the deviation
// of the fit with its matrix (the eigen solver) on chains with noise, a
// mirror image, collinear points, runs and repeated positions.
TEST_F(SuperposeTest, ChainDeviationAloneEqualsTheFittedOne) {
  // The fixed seed repeats the same chains on each run with one standard library. The standard
  // does not fix the output of the distribution, so another library may produce other chains.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> coord(-12, 12), noise(-0.8, 0.8);
  for (int round = 0; round < 200; round++) {
    const int n = 3 + round % 40;
    Points a;
    // There are n + 4 entries because longer steps carry the walk past index n: a step of 3 and a
    // step of 2 add 2 + 1 entries, so it can end at n + 3.
    for (int i = 0; i <= n + 3; i++) {
      if (round % 7 == 3) a.push_back({1.5 * i, 0, 0});  // collinear
      else a.push_back({coord(gen), coord(gen), coord(gen)});
    }
    Points b = rotated(a, 0.3 * round, {1, 2, -1}, {4, -2, 7});
    // Every fifth round adds no noise, which also covers chains that fit with almost no deviation.
    for (auto& v : b)
      for (double& c : v) c += round % 5 ? noise(gen) : 0;
    if (round % 11 == 4)
      for (auto& v : b) v[2] = -v[2];  // mirror image
    std::vector<S_VE> p = chain(a), q = chain(b);
    // The step of 2 is set in p only, so from there on the two walks pair entries with different
    // indices.
    if (round % 3 == 1) p[1].step = q[1].step = 3, p[n - 1].step = 2;  // runs
    if (round % 13 == 6) p[2].step = 0;  // a walk that stays on an entry
    // The different start values keep two unwritten outputs from passing as equal.
    double alone = -1, fitted = -2, rm[16];
    ASSERT_EQ(superVe(p.data(), q.data(), n, nullptr, &alone), 1) << round;
    ASSERT_EQ(superVe(p.data(), q.data(), n, rm, &fitted), 1) << round;
    // The tolerance is absolute near 0 and relative for large values: 1e-4 for a perfect fit,
    // about 0.01 for a deviation of 100.
    EXPECT_NEAR(alone, fitted, 1e-4 * (1 + fitted)) << round;
  }
}

TEST_F(SuperposeTest, ChainDistanceDifferences) {
  std::vector<S_VE> q = chain(kTetra), p = chain(rotated(kTetra, 1.3, {1, 0, 0}, {3, 3, 3}));
  int n = static_cast<int>(q.size()) - 1;
  double dev = -1;
  ASSERT_EQ(superVeDistances(p.data(), q.data(), n, &dev), 1);
  // Distances within a chain do not change when it is turned or shifted, so no fit is needed. The
  // result must be exactly 0 even though the coordinates were rounded to float.
  EXPECT_EQ(dev, 0);
  p[2].p[0] += 1;
  ASSERT_EQ(superVeDistances(p.data(), q.data(), n, &dev), 1);
  EXPECT_GT(dev, 0.01);
  // A run switches to the fit: its deviation, not the distance form's.
  double fitted = -1;
  p[1].step = 2;
  q[1].step = 2;
  // The step of 2 skips entry 2, so the walk 0, 1, 3, 4 takes three steps over the five entries,
  // hence n - 1.
  ASSERT_EQ(superVeDistances(p.data(), q.data(), n - 1, &dev), 1);
  ASSERT_EQ(superVe(p.data(), q.data(), n - 1, nullptr, &fitted), 1);
  // Exact equality is expected because the same computation must produce both numbers.
  EXPECT_EQ(dev, fitted);
}

}  // namespace superpose_test
