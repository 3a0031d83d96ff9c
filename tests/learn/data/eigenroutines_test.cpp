// Tests of the eigenvalue routines: roots of characteristic polynomials
// (against numpy for a symmetric 6 x 6), inverse iteration, the symmetric
// route with sorting and normalising, classical scaling, covariance, and
// rotation and screw axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "learn/data/eigenroutines.h"
#include "learn/data/matrixroutines.h"

namespace eigenroutines_test {

struct M {
  double** a;
  int n, m;
  M(std::vector<std::vector<double> > rows) : n(static_cast<int>(rows.size())), m(static_cast<int>(rows[0].size())) {
    a = kiv_allocMtmp(n, m);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) a[i][j] = rows[i][j];
  }
  ~M() { kiv_freeMtmp(a); }
};

std::vector<double> realRoots(const std::vector<std::vector<double> >& rows) {
  M a(rows);
  double* roots = nullptr;
  int count = -1;
  EXPECT_EQ(egenValuesM(a.a, a.n, &roots, &count), 1);
  std::vector<double> r(roots, roots + (count > 0 ? count : 0));
  freeV(roots);
  std::sort(r.begin(), r.end());
  return r;
}

TEST(EigenRoutines, CharacteristicPolynomial) {
  std::vector<double> r = realRoots({{2, 1}, {0, 3}});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0], 2, 1e-9);
  EXPECT_NEAR(r[1], 3, 1e-9);
  double c1[] = {4}, c2[] = {0, -1};
  EXPECT_EQ(static_cast<double>(pnValue(c1, 1.5, 1)), 2.5);
  EXPECT_EQ(static_cast<double>(pnValue(c2, 3, 2)), 8);
  const double want[] = {0.9594640383366932, 1.9250847910786903, 2.980659802306073,
                         3.9036377721565048, 4.462027700024148,  6.7691258960978935};
  std::vector<double> six = realRoots({{6, 1, 0.5, 0, 0.2, 0.1},
                                       {1, 5, 0.3, 0.4, 0, 0},
                                       {0.5, 0.3, 4, 0.2, 0.1, 0},
                                       {0, 0.4, 0.2, 3, 0.3, 0.1},
                                       {0.2, 0, 0.1, 0.3, 2, 0.2},
                                       {0.1, 0, 0, 0.1, 0.2, 1}});
  ASSERT_EQ(six.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(six[i], want[i], 1e-6) << i;
}

TEST(EigenRoutines, InverseIteration) {
  M a({{2, 1}, {0, 4}}), v({{0, 0}, {0, 0}});
  double ev[] = {2.0000001, 3.9999999};
  ASSERT_EQ(eigenVectors(a.a, ev, v.a, 2, 2), 1);
  EXPECT_EQ(v.a[0][0], 1);
  EXPECT_NEAR(v.a[1][0], 0, 1e-5);
  EXPECT_NEAR(v.a[1][1], 2, 1e-5);
  double exact[] = {2};
  EXPECT_EQ(eigenVectors(a.a, exact, v.a, 2, 1), 0);  // singular shift
}

// The Hessenberg routines index from 1: row and column 0 stay unused.
std::vector<std::pair<double, double> > hessenbergEigenvalues(const std::vector<std::vector<double> >& rows) {
  int n = static_cast<int>(rows.size());
  double** a = kiv_allocMtmp(n + 1, n + 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i + 1][j + 1] = rows[i][j];
  std::vector<double> wr(n + 1), wi(n + 1);
  eigenvaluesBalancM(a, n);
  hessenbergReductionM(a, n);
  EXPECT_EQ(findEigenValuesForHessenbergM(a, n, wr.data(), wi.data()), 1);
  kiv_freeMtmp(a);
  std::vector<std::pair<double, double> > r;
  for (int i = 1; i <= n; ++i) r.push_back({wr[i], wi[i]});
  std::sort(r.begin(), r.end());
  return r;
}

TEST(EigenRoutines, HessenbergRoute) {
  auto r = hessenbergEigenvalues({{4, 1, -2, 3}, {1, 0, 2, 1}, {-3, 2, 1, 0.5}, {2, -1, 1, 5}});
  const double want[] = {-2.663374864220806, 1.718663832871852, 3.8818714411944213, 7.062839590154532};
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r[i].first, want[i], 1e-9) << i;
    EXPECT_EQ(r[i].second, 0) << i;
  }
  // A rotation by 90 degrees: the pair +-i.
  auto c = hessenbergEigenvalues({{0, -1}, {1, 0}});
  EXPECT_NEAR(c[0].first, 0, 1e-12);
  EXPECT_NEAR(std::fabs(c[0].second), 1, 1e-12);
  EXPECT_NEAR(c[0].second, -c[1].second, 1e-12);
}

TEST(EigenRoutines, SymmetricRoute) {
  M a({{2, 1, 0}, {1, 2, 0}, {0, 0, 5}});
  double d[3], e[3];
  tridiagonalM(a.a, 3, d, e);
  ASSERT_TRUE(findEVV(d, e, 3, a.a));
  sortEVV(d, a.a, 3);
  EXPECT_NEAR(d[0], 5, 1e-12);
  EXPECT_NEAR(d[1], 3, 1e-12);
  EXPECT_NEAR(d[2], 1, 1e-12);
  renormEVV(d, a.a, 3, 3);
  EXPECT_NEAR(a.a[2][0], 1, 1e-12);
  EXPECT_NEAR(std::fabs(a.a[0][1]), std::sqrt(0.5), 1e-12);

  M z({{3, 1, 2}, {-3, 9, 9}, {-4, 9, 9}});
  double s[3] = {1, 3, 2};
  sortEVV(s, z.a, 3);
  EXPECT_EQ(std::vector<double>(s, s + 3), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(z.a[0][0], 1);
  EXPECT_EQ(z.a[0][1], 2);
  EXPECT_EQ(z.a[0][2], 3);
  M col({{-3}, {-4}}), col1({{-3}, {-4}});
  renormEVV(nullptr, col.a, 2, 1);
  renormEVV1(nullptr, col1.a, 2, 1);
  EXPECT_NEAR(col.a[0][0], 0.6, 1e-15);
  EXPECT_NEAR(col.a[1][0], 0.8, 1e-15);
  EXPECT_NEAR(col1.a[0][0], -0.6, 1e-15);
}

TEST(EigenRoutines, ScalingAndCovariance) {
  M d({{0, 1, 2}, {1, 0, 1}, {2, 1, 0}});
  double out[4];
  ASSERT_EQ(disgeoM(d.a, 3, out), 1);
  EXPECT_NEAR(d.a[0][2], 2, 1e-9);
  EXPECT_NEAR(d.a[1][2], 0, 1e-9);
  EXPECT_NEAR(d.a[2][2], 0, 1e-9);
  EXPECT_NEAR(out[0], 0, 1e-9);
  EXPECT_NEAR(out[1], 100, 1e-9);
  M p({{0, 0}, {2, 2}}), cov({{9, 9}, {9, 9}});
  tensorM(p.a, cov.a, 2, 2);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k) EXPECT_EQ(cov.a[i][k], 1);
}

TEST(EigenRoutines, Axes) {
  struct {
    std::vector<std::vector<double> > r;
    double axis[3], angle;
  } cases[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 1}, 0},
      {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 1}, 90},
      {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {1, 0, 0}, 180},
  };
  for (auto& c : cases) {
    M r(c.r);
    double axis[3], point[3] = {9, 9, 9}, angle = -1;
    axisM(r.a, axis, point, &angle);
    EXPECT_NEAR(angle, c.angle, 1e-9);
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(axis[j], c.axis[j], 1e-9) << c.angle << " " << j;
      EXPECT_EQ(point[j], 0);
    }
  }
  const double shiftOnly[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  double axis[3], point[3], angle = -7, shift = -1;
  ASSERT_EQ(axisV(shiftOnly, axis, point, &angle, &shift), 1);
  EXPECT_EQ(shift, 5);
  EXPECT_EQ(axis[0], 1);
  EXPECT_EQ(angle, -7);
  // 90 degrees about the line x = 1, y = 0 (parallel to z), then 2 along z.
  const double screw[12] = {0, -1, 0, 1, 1, 0, 0, -1, 0, 0, 1, 2};
  ASSERT_EQ(axisV(screw, axis, point, &angle, &shift), 1);
  EXPECT_NEAR(angle, 90, 1e-9);
  EXPECT_NEAR(shift, 2, 1e-9);
  EXPECT_NEAR(point[0], 1, 1e-9);
  EXPECT_NEAR(point[1], 0, 1e-9);
  EXPECT_NEAR(axis[2], 1, 1e-9);
}

}  // namespace eigenroutines_test
