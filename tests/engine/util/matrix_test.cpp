// Tests of the matrix kit: products, transposition and trace, the LU solve
// and inverse against numpy's (a committed fixture), Gauss-Jordan
// inversion and its singular cases, symmetry operators, crystal
// coordinates, map statistics and the print-out.
#include "engine/util/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/ludet.h"
#include "tests/engine/testshell.h"
#include "tests/engine/util/rowmatrix.h"
#include "tests/engine/util/testerrors.h"
#include "tests/sourcedir.h"

namespace matrix_test {

using testshell::drain;

using rowmatrix::Rows;

class MatrixTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    gErrors.clear();
  }
  std::string errors() {
    std::string e = gErrors;
    gErrors.clear();
    return e;
  }
};

// One matrix of the numpy fixture.
struct Reference {
  int n;
  std::vector<std::vector<float>> a;
  double det;
  std::vector<std::vector<double>> inverse;
};

std::vector<Reference> readFixture() {
  std::ifstream in(testsource::sourceDir() + "/tests/data/matrix/random.txt");
  std::vector<Reference> all;
  std::string line;
  std::getline(in, line);  // the comment
  Reference r;
  while (in >> r.n) {
    r.a.assign(static_cast<size_t>(r.n), std::vector<float>(static_cast<size_t>(r.n)));
    r.inverse.assign(static_cast<size_t>(r.n), std::vector<double>(static_cast<size_t>(r.n)));
    for (auto& row : r.a)
      for (float& v : row) in >> v;
    in >> r.det;
    for (auto& row : r.inverse)
      for (double& v : row) in >> v;
    all.push_back(r);
  }
  return all;
}

TEST_F(MatrixTest, ProductsTransposeAndTrace) {
  const double id3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double m3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  double c[16];
  mt_mul(c, id3, m3, 3);
  EXPECT_EQ(std::vector<double>(c, c + 9), std::vector<double>(m3, m3 + 9));
  mt_mul(c, m3, id3, 3);
  EXPECT_EQ(std::vector<double>(c, c + 9), std::vector<double>(m3, m3 + 9));
  // Two turns of 30 and 60 degrees about z make one of 90.
  auto turn = [](double deg, double* m) {
    double r = deg * M_PI / 180;
    const double v[16] = {std::cos(r), -std::sin(r), 0, 0, std::sin(r), std::cos(r), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, v, sizeof v);
  };
  double a[16], b[16], want[16];
  turn(30, a);
  turn(60, b);
  turn(90, want);
  mt_mul4(c, a, b);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(c[i], want[i], 1e-12) << i;
  float af[16], bf[16], cf[16];
  for (int i = 0; i < 16; i++) af[i] = static_cast<float>(a[i]), bf[i] = static_cast<float>(b[i]);
  mt_mul4f(cf, af, bf);
  for (int i = 0; i < 16; i++) EXPECT_NEAR(cf[i], want[i], 1e-6) << i;

  int s0[3] = {1, 2, 3}, s1[3] = {4, 5, 6};
  int* s[2] = {s0, s1};
  int d0[2], d1[2], d2[2];
  int* d[3] = {d0, d1, d2};
  transposeMatrix(d, s, 2, 3);
  EXPECT_EQ((std::vector<int>{d0[0], d0[1], d1[0], d1[1], d2[0], d2[1]}), (std::vector<int>{1, 4, 2, 5, 3, 6}));

  Rows t({{1, 9}, {9, 2.5f}});
  float trace = 0;
  EXPECT_FLOAT_EQ(clMatrixTrace(t.p(), 2, &trace), 3.5f);
  EXPECT_FLOAT_EQ(trace, 3.5f);
}

// ludcmp and lubksb solve a system that needs a row swap; the solve skips
// leading zeros of the right-hand side without changing the answer.
TEST_F(MatrixTest, LuSolve) {
  Rows a({{0, 2, 1}, {1, 1, 1}, {2, 1, 0}});
  int index[3];
  double work[3];
  float parity = 0;
  ASSERT_EQ(ludcmp(a.p(), 3, index, &parity, work), 1);
  const float rhs[][3] = {{5, 4, 3}, {0, 0, 1}, {0, 1, 0}};
  const float third = 1.0f / 3;
  const float sol[][3] = {{2 * third, 5 * third, 5 * third}, {third, third, -2 * third}, {third, -2 * third, 4 * third}};
  for (int k = 0; k < 3; k++) {
    float b[3] = {rhs[k][0], rhs[k][1], rhs[k][2]};
    lubksb(a.p(), 3, index, b);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(b[i], sol[k][i], 1e-5) << k << " " << i;
  }
}

TEST_F(MatrixTest, InverseAndDeterminantAgainstNumpy) {
  std::vector<Reference> refs = readFixture();
  ASSERT_EQ(refs.size(), 16u);
  for (Reference& r : refs) {
    Rows a(r.a), out(r.n, r.n), gj(r.a);
    float det = 0;
    ASSERT_EQ(mt_det(a.p(), r.n, &det), 1);
    EXPECT_NEAR(det, r.det, 1e-4 * std::max(1.0, std::fabs(r.det))) << r.n;
    ASSERT_EQ(mt_inverse(a.p(), out.p(), r.n), 1) << r.n;
    ASSERT_EQ(invmat(gj.p(), r.n), 1) << r.n;
    for (int i = 0; i < r.n; i++)
      for (int j = 0; j < r.n; j++) {
        EXPECT_NEAR(out.cells[i][j], r.inverse[i][j], 1e-4) << r.n << " " << i << "," << j;
        EXPECT_NEAR(gj.cells[i][j], r.inverse[i][j], 1e-4) << r.n << " " << i << "," << j;
      }
    EXPECT_EQ(a.cells, r.a);  // mt_inverse leaves its argument
  }
  EXPECT_EQ(errors(), "");
}

TEST_F(MatrixTest, SingularMatrices) {
  Rows singular({{1, 2, 3}, {2, 4, 6}, {1, 0, 1}}), out(3, 3);
  EXPECT_EQ(mt_inverse(singular.p(), out.p(), 3), 0);
  EXPECT_NE(errors().find("[2958] cannot invert a singular matrix"), std::string::npos);

  Rows id({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  ASSERT_EQ(invmat(id.p(), 3), 1);
  EXPECT_EQ(id.cells, (std::vector<std::vector<float>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));

  Rows zeroColumn({{1, 0, 2}, {3, 0, 4}, {5, 0, 7}});
  EXPECT_EQ(invmat(zeroColumn.p(), 3), 0);
  EXPECT_NE(errors().find("[2961] Singular matrix in g-j inversion"), std::string::npos);

  // Values without any usable pivot make a column be chosen twice: the
  // inversion reports [2960] and stops instead of handing back garbage.
  const float nan = std::nanf("");
  Rows unusable({{1, nan, nan}, {nan, nan, nan}, {nan, nan, nan}});
  EXPECT_EQ(invmat(unusable.p(), 3), 0);
  EXPECT_NE(errors().find("[2960] Singular matrix in g-j inversion"), std::string::npos);
}

TEST_F(MatrixTest, SymmetryOperators) {
  const double op[12] = {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0};
  double x, y, z;
  gensym1(op, &x, &y, &z, 1, 2, 3);
  EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{1.5, 2, 3}));
  gensym0(op, &x, &y, &z, 1, 2, 3);
  EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{1, 2, 3}));
  // gensym0 turns by the transposed rotation: a quarter turn back.
  const double quarter[12] = {0, -1, 0, 7, 1, 0, 0, 7, 0, 0, 1, 7};
  gensym1(quarter, &x, &y, &z, 1, 0, 0);
  EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{7, 8, 7}));
  gensym0(quarter, &x, &y, &z, 0, 1, 0);
  EXPECT_EQ((std::vector<double>{x, y, z}), (std::vector<double>{1, 0, 0}));
}

TEST_F(MatrixTest, CrystalCoordinates) {
  const double right = M_PI / 2;
  const double cube[6] = {10, 10, 10, right, right, right};
  float f[3] = {0.5f, 0.5f, 0.5f}, c[3];
  float* in[1] = {f};
  float* out[1] = {c};
  ASSERT_EQ(calcFractionalCoordinates(cube, out, in, 1, true), 1);
  for (float v : c) EXPECT_NEAR(v, 5, 1e-5);
  float* back[1] = {c};
  ASSERT_EQ(calcFractionalCoordinates(cube, back, back, 1, false), 1);
  for (float v : c) EXPECT_NEAR(v, 0.5, 1e-6);
  // A monoclinic cell goes there and back too.
  const double mono[6] = {12, 15, 9, right, 1.9, right};
  float p[3] = {0.1f, 0.7f, 0.3f}, q[3];
  float* pp[1] = {p};
  float* qq[1] = {q};
  ASSERT_EQ(calcFractionalCoordinates(mono, qq, pp, 1, true), 1);
  ASSERT_EQ(calcFractionalCoordinates(mono, qq, qq, 1, false), 1);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(q[i], p[i], 1e-6) << i;
  const double flat[6] = {10, 10, 10, 0, 0, 0};
  EXPECT_EQ(calcFractionalCoordinates(flat, out, in, 1, true), 0);
  EXPECT_NE(errors().find("[3831] 3 crystallographic axes in plane"), std::string::npos);
}

TEST_F(MatrixTest, MapStatistics) {
  // A 2 x 2 x 2 map of 2s, then one of 1..8.
  for (int kind = 0; kind < 2; kind++) {
    std::vector<float> block(256 + 8);
    int32_t sizes[3] = {2, 2, 2};
    std::memcpy(block.data(), sizes, sizeof sizes);
    for (int i = 0; i < 8; i++) block[256 + static_cast<size_t>(i)] = kind ? static_cast<float>(i + 1) : 2.0f;
    S_VAMP m{};
    m.fi = block.data();
    m.bytes = static_cast<long long>(block.size() * sizeof(float));
    m.grid = block.data() + 256;
    clpamp(&m);
    EXPECT_EQ(block[MAP_HEADER_MIN], kind ? 1 : 2);
    EXPECT_EQ(block[MAP_HEADER_MAX], kind ? 8 : 2);
    EXPECT_FLOAT_EQ(block[MAP_HEADER_MEAN], kind ? 4.5f : 2);
    EXPECT_FLOAT_EQ(block[MAP_HEADER_RMS], kind ? std::sqrt(5.25f) : 0);
  }
}

TEST_F(MatrixTest, PrintOut) {
  const double m[4] = {1, -2.5, 0.125, 3};
  mt_show("M", m, 2);
  mt_show("none", m, 0);
  EXPECT_EQ(drain(out), "\nM>   1.000000  -2.500000\nM>   0.125000   3.000000\n\n");
}

}  // namespace matrix_test
