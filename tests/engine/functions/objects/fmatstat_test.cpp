// Det, Trace, Transpose, Tensor, Eigen, Disgeo, Corr, Distribution and
// Volume through the command loop: values against a table numpy computed
// (numpy.linalg.det and eigh, numpy.cov with bias=True, numpy.corrcoef),
// the messages of the wrong shapes, and the volumes of spheres, sequences,
// boxes and cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/functions/objects/valuefixture.h"

namespace fmatstat_test {

using testscript::Script;

// numpy on {{4 1 2} {1 5 3} {2 3 6}}: det and the eigenvalues, largest first.
const double kDet = 69.99999999999996;
// Two quick checks for anyone changing the matrix: these add up to the trace 4 + 5 + 6 = 15 and
// multiply to the determinant 70.
const std::vector<double> kEigenvalues = {9.418832675970037, 3.386770156607549, 2.1943971674224088};
// numpy.cov(xyz.T, bias=True) of the 76 alpha carbons of 1ubi chain A.
const std::vector<std::vector<double>> kCaCovariance = {
    {41.455575101800555, 12.611914448060944, 13.616648316481994},
    {12.611914448060944, 45.198141260387814, 10.064615010387811},
    {13.616648316481994, 10.064615010387811, 45.09139931301939}};
// Rows of {{1 2 3 4} {2 1 0 5}} against {{4 3 2 1} {1 3 2 5} {0 1 0 1}}:
// numpy.corrcoef, and the sums of the products of the deviations.
const std::vector<std::vector<double>> kCorr = {{-1.0, 0.8315218406202999, 0.4472135954999579},
                                                {-0.47809144373375745, 0.7228063223242011, 0.5345224838248488}};
const std::vector<std::vector<double>> kCorrSimple = {{-5.0, 5.5, 1.0}, {-4.0, 8.0, 2.0}};

// Defines two shell matrices that the scripts use by name: the symmetric a, whose determinant and
// eigenvalues are tabulated above, and the 2 x 3 m23, which the functions for square matrices must
// refuse.
class MatrixTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    matrix("a", 3, 3, {4, 1, 2, 1, 5, 3, 2, 3, 6});
    matrix("m23", 2, 3, {1, 2, 3, 4, 5, 6});
  }
  void expectRows(const std::vector<std::vector<double>>& got, const std::vector<std::vector<double>>& want,
                  double tolerance, const std::string& what) {
    // Fatal, so that the loop does not index a row that is absent from one side. It ends this
    // helper alone, and the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) expectNear(got[i], want[i], tolerance, what);
  }
};

TEST_F(MatrixTest, DeterminantTraceAndEigenvaluesMatchNumpy) {
  EXPECT_NEAR(real("Det(a)"), kDet, 1e-4);
  EXPECT_NEAR(real("Trace(a)"), 15, 1e-6);
  const auto vectors = rows("Eigen(a)");
  EXPECT_EQ(vectors.size(), 3u);
  // Reads what the Eigen call above left in R_out, so no other command that sets R_out may come
  // between them.
  expectNear(systemReals("R_out"), kEigenvalues, 1e-4, "R_out of Eigen");
  // The columns are the eigenvectors scaled to sqrt(lambda): a v = lambda v.
  for (int c = 0; c < 3 && vectors.size() == 3; c++) {
    // The same numbers as the shell matrix a, repeated here so that the product can be formed
    // without the shell.
    const double m[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
    for (int r = 0; r < 3; r++) {
      double av = 0;
      for (int k = 0; k < 3; k++) av += m[r][k] * vectors[k][c];
      // Component r of eigenvector c stands at vectors[r][c]. Reading the result by rows instead
      // would break the equation, so this also fixes the layout.
      EXPECT_NEAR(av, kEigenvalues[c] * vectors[r][c], 1e-3) << "column " << c;
    }
  }
}

TEST_F(MatrixTest, TensorOfAlphaCarbonsIsThePopulationCovariance) {
  readUbiquitin();
  // A failed read inside the helper returns from the helper alone, and without this the test would
  // go on with no object.
  if (HasFatalFailure()) return;
  // The divisor is the number of atoms, 76, as with bias=True. Dividing by 75 would turn the first
  // entry from 41.456 into 42.008, far outside the tolerance.
  expectRows(rows("Tensor(Xyz(a_1ubi.a/*/ca))"), kCaCovariance, 1e-3, "Tensor");
  // One row has no spread; products are summed in double.
  matrix("one", 1, 3, {1, 2, 3});
  // Dividing by n - 1 would be a division by zero here, while the population form gives a matrix
  // of zeros.
  expectRows(rows("Tensor(one)"), {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1e-9, "one row");
}

TEST_F(MatrixTest, TransposeOfMatricesArraysAndTables) {
  expectRows(rows("Transpose(m23)"), {{1, 4}, {2, 5}, {3, 6}}, 0, "2 x 3");
  // An array counts as a single row, so its transpose is a column of four rows with one value
  // each.
  expectRows(rows("Transpose({1. 2. 3. 4.})"), {{1}, {2}, {3}, {4}}, 0, "array");
  // Split builds the table argument from the text. The check is that the call reports nothing; the
  // contents of u are not compared.
  run("u = Transpose(Split({\"p=1;q=2.5\"} \";\" \"=\"))\n");
  EXPECT_EQ(reported, "");
}

TEST_F(MatrixTest, DisgeoReproducesTheDistances) {
  // Four points of space and their distances.
  const double p[4][3] = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {1, 1, 5}};
  // Filled row by row, so the distance from point i to point j is at 4 * i + j. Points 1 and 2,
  // counted from 0, are (3,0,0) and (0,4,0), at a distance of 5.
  std::vector<float> d;
  for (auto& a : p)
    for (auto& b : p)
      d.push_back(static_cast<float>(std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                               (a[2] - b[2]) * (a[2] - b[2]))));
  matrix("dd", 4, 4, d);
  const auto x = rows("Disgeo(dd)");
  ASSERT_EQ(x.size(), 4u);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      // Distances leave the position, rotation and handedness of the points open, so the returned
      // coordinates are compared through their mutual distances and not with p.
      double s = 0;
      for (int k = 0; k < 3; k++) s += (x[i][k] - x[j][k]) * (x[i][k] - x[j][k]);
      EXPECT_NEAR(std::sqrt(s), d[static_cast<size_t>(4 * i + j)], 1e-3) << i << " " << j;
    }
  // One value for each of the four points, although the points span three dimensions.
  EXPECT_EQ(systemReals("R_out").size(), 4u);
}

TEST_F(MatrixTest, CorrelationsOfArraysAndMatrixRows) {
  EXPECT_NEAR(real("Corr({1. 2. 3.} {2. 4. 6.})"), 1, 1e-12);
  // The tolerance is about sixty times smaller than the value, so an r_out rounded to 0 would
  // fail.
  EXPECT_NEAR(settingReal("r_out", -1), 6.08e-18, 1e-19);
  matrix("m1", 2, 4, {1, 2, 3, 4, 2, 1, 0, 5});
  matrix("m2", 3, 4, {4, 3, 2, 1, 1, 3, 2, 5, 0, 1, 0, 1});
  // Rows are paired with rows: two in m1 and three in m2 give a 2 x 3 result, and both matrices
  // need rows of the same length.
  expectRows(rows("Corr(m1 m2)"), kCorr, 1e-6, "Corr");
  expectRows(rows("Corr(m1 m2 simple)"), kCorrSimple, 1e-6, "simple");
  // A row without spread correlates 0, warned about only with l_warn.
  matrix("m3flat", 1, 4, {2, 2, 2, 2});
  // The flat row has no deviation to divide by, and the matrix form gives 0 for it. The array form
  // refuses the same situation with message 1714, as the messages test shows.
  expectRows(rows("Corr(m3flat m2)"), {{0, 0, 0}}, 0, "flat");
  setLogical("l_warn", 1);
  run("M_got = Corr(m3flat m2)\n");
  EXPECT_NE(reported.find(" Warning> X or Y arrays contain identical values"), std::string::npos) << reported;
}

TEST_F(MatrixTest, Messages) {
  // The shape errors use m23 from SetUp. In the row-vector case its rows have 3 values and those
  // of its transpose 2, so they cannot be paired.
  const Script scripts[] = {
      {"print Trace(m23)\n", "", "[1747] non-square matrix in function Trace(M)"},
      {"print Det(m23)\n", "", "[1715] non-square matrix"},
      // Det checks its argument with reporting on: both messages.
      {"print Det(\"x\")\n", "", "[3238] Illegal argument #1. It is expected to be a MATRIX"},
      {"print Det(\"x\")\n", "", "[1754] wrong arguments in function Det. Determinant of a square matrix."},
      {"print Eigen(m23)\n", "", "[2754] non-square matrix"},
      {"print Disgeo(a)\n", "", "[275"},
      {"print Corr({1. 1. 1.} {1. 2. 3.})\n", "", "[1714] X or Y arrays contain identical values"},
      {"print Corr({1. 2.} {2. 4.})\n", "", "[1713] number of elements too small: n=2 "},
      {"print Corr({1. 2. 3.} {2. 4.})\n", "", "[1712] different number of elements in two arrays: 3 != 2"},
      {"print Corr(m23 Transpose(m23))\n", "", "[1461] row-vectors in two matrices have different dimensions"},
      {"print Transpose(\"x\")\n", "", "[1754] wrong arguments in function Transpose. matrix operation."},
      {"print Tensor(\"x\")\n", "", "[1754] wrong arguments in function Tensor."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(MatrixTest, DistributionAccumulatesAndRefusesAShortAccumulator) {
  // The accumulator holds the count, the sum and the sum of squares. A call adds its value first
  // and then returns how many standard deviations that value lies from the updated mean.
  run("R = {0. 0. 0.}\n");
  EXPECT_NEAR(real("Distribution(5. R)"), 0, 1e-12);
  // After a single value the variance is 25 - 5 * 5 = 0, and the result above is 0 instead of a
  // division by zero.
  expectNear(systemReals("R"), {1, 5, 25}, 0, "R after one value");
  // Mean 4, variance (25 + 9) / 2 - 16 = 1: 3 is one deviation below.
  EXPECT_NEAR(real("Distribution(3. R)"), -1, 1e-12);
  expectNear(systemReals("R"), {2, 8, 34}, 0, "R after two");
  run("R1 = {0.}\nprint Distribution(5. R1)\n");
  EXPECT_NE(reported.find("[1754] wrong arguments in function Distribution. "), std::string::npos) << reported;
  // The length has to be checked before anything is added, or the refused call would leave a
  // changed count behind.
  expectNear(systemReals("R1"), {0}, 0, "a short accumulator stays as it was");
}

TEST_F(MatrixTest, Volumes) {
  // A cell takes the root of 1 minus the squared cosines plus twice their product: three right
  // angles give 1 and so 10 * 10 * 10 = 1000, three zero angles give 1 - 3 + 2 = 0. With box, the
  // six numbers are two corners, here 1 * 2 * 3 = 6.
  const struct {
    const char* expr;
    double want;
  } cases[] = {
      {"Volume(1.)", 4.1887902047863905},
      {"Volume(\"GA\")", 115},
      {"Volume(\"g-A*\")", 67},  // only upper-case letters count
      {"Volume({2. 3. 4.})", 24},
      {"Volume({0. 0. 0. 1. 2. 3.} box)", 6},
      {"Volume({10. 10. 10. 90. 90. 90.})", 1000},
      {"Volume({10. 10. 10. 0. 0. 0.})", 0},  // the radicand is 0
  };
  for (const auto& c : cases) EXPECT_NEAR(real(c.expr), c.want, 1e-9) << c.expr;
  const Script scripts[] = {
      {"print Volume({1. 2.})\n", "", "[1754] wrong arguments in function Volume. Syntax:\n  Volume(<r_sphereRadius>)"},
      {"print Volume({1. 2. 3.} box)\n", "", "[1754] wrong arguments in function Volume."},
  };
  CHECK_SCRIPTS(scripts);
  setLogical("l_warn", 1);
  // Assigned and not printed, since the warning about the negative edge is what matters and no
  // volume is checked.
  run("r_got = Volume({-1. 1. 1. 90. 90. 90.})\n");
  EXPECT_NE(reported.find(" Warning> unexpected params in Box({a,b,c,alpha,beta,gamma})."), std::string::npos);
}

TEST_F(MatrixTest, VolumeOfAtomsAddsTheirHydrationVolumes) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  const double one = real("Volume(a_1ubi.a/1/*)");
  EXPECT_GT(one, 0);
  // Compared exactly, because r_out has to hold the very number returned; it is read before the
  // next Volume call.
  EXPECT_EQ(settingReal("r_out", -1), one);
  const double two = real("Volume(a_1ubi.a/2/*)");
  // Additive over residues: the atoms of both together give the sum of the two separate calls,
  // with no correction for contacts between them.
  EXPECT_NEAR(real("Volume(a_1ubi.a/1:2/*)"), one + two, 1e-9);
  // A selection that matches no atom has volume 0 and is not an error.
  EXPECT_EQ(real("Volume(a_1ubi.a/zz)"), 0);
}

}  // namespace fmatstat_test
