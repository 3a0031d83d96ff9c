// Tests of the dense matrix routines: storage forms, column statistics, LU
// pivots and singular matrices, inverses and determinants against numpy,
// integer powers and elimination with pivot repair.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "learn/data/matrixroutines.h"

namespace matrixroutines_test {

// A temporary-form matrix holding the rows, freed on scope exit.
struct M {
  double** a;
  int n, m;
  M(std::vector<std::vector<double> > rows) : n(static_cast<int>(rows.size())), m(static_cast<int>(rows[0].size())) {
    a = kiv_allocMtmp(n, m);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) a[i][j] = rows[i][j];
  }
  ~M() { kiv_freeMtmp(a); }
  std::vector<std::vector<double> > rows() const {
    std::vector<std::vector<double> > r(n, std::vector<double>(m));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j) r[i][j] = a[i][j];
    return r;
  }
};

const std::vector<std::vector<double> > kFive = {
    {4, 1, -2, 3, 0.5}, {1, 5, 0, 2, 1}, {-2, 0, 6, 1, -1}, {3, 2, 1, 7, 2}, {0.5, 1, -1, 2, 3}};

TEST(MatrixRoutines, Storage) {
  EXPECT_EQ(kiv_allocMtmp(0, 3), nullptr);
  EXPECT_EQ(kiv_allocMtmp(3, 0), nullptr);
  EXPECT_EQ(allocV(0), nullptr);
  M a({{1, 2}, {3, 4}, {5, 9}});
  EXPECT_EQ(a.a[1], a.a[0] + 2);  // one block
  double out[2] = {-1, -1};
  ASSERT_EQ(meanM(a.a, out, 3, 2), 1);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 5);
  double keep[2] = {-1, -1};
  EXPECT_EQ(meanM(a.a, keep, 0, 2), 0);
  EXPECT_EQ(keep[0], -1);
  ASSERT_EQ(minM(a.a, out, 3, 2), 1);
  EXPECT_EQ(out[1], 2);
  ASSERT_EQ(maxM(a.a, out, 3, 2), 1);
  EXPECT_EQ(out[1], 9);
}

TEST(MatrixRoutines, LuPivotsAndSingular) {
  M a({{0, 1}, {1, 0}});
  int perm[2];
  long double sign = 0;
  ASSERT_EQ(gaussLU_M(a.a, 2, perm, &sign), 1);
  EXPECT_EQ(sign, -1);
  EXPECT_EQ(perm[0], 1);
  EXPECT_EQ(perm[1], 1);
  M z({{1, 2}, {0, 0}});
  EXPECT_EQ(gaussLU_M(z.a, 2, perm, &sign), 0);
  // Equal scaled pivots: the later row is taken.
  M tie({{1, 2}, {-2, 4}});
  ASSERT_EQ(gaussLU_M(tie.a, 2, perm, &sign), 1);
  EXPECT_EQ(perm[0], 1);
  EXPECT_EQ(sign, -1);
}

TEST(MatrixRoutines, DeterminantsAndInverse) {
  struct {
    std::vector<std::vector<double> > rows;
    double det;
  } cases[] = {
      {{{1, 2}, {3, 4}}, -2},
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, 1},
      {{{1, 2, 3, 4}, {0, 0, 0, 0}, {1, 0, 1, 0}, {2, 2, 2, 1}}, 0},
      {{{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}, 6},
      {kFive, 509.7500000000001},
  };
  for (auto& c : cases) {
    M a(c.rows);
    long double d = -99;
    ASSERT_EQ(detM(a.a, a.n, &d), 1);
    EXPECT_NEAR(static_cast<double>(d), c.det, 1e-12 * 510) << a.n;
    EXPECT_EQ(a.rows(), c.rows);  // a copy is decomposed
  }
  const double inv5[5][5] = {
      {0.75134870034330536, -0.030407062285434036, 0.37959784207945052, -0.45806768023540928, 0.31682197155468356},
      {-0.030407062285434064, 0.2309955860716037, -0.012751348700343312, -0.036292300147130946, -0.051986267778322721},
      {0.37959784207945058, -0.01275134870034331, 0.3849926434526727, -0.28886709171162323, 0.26189308484551238},
      {-0.45806768023540934, -0.036292300147130939, -0.28886709171162317, 0.48553212358999492, -0.33153506620892581},
      {0.31682197155468356, -0.051986267778322715, 0.26189308484551238, -0.33153506620892581, 0.60617949975478169}};
  M a(kFive), inv(kFive);
  ASSERT_EQ(inverseM(a.a, inv.a, 5), 1);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(inv.a[i][j], inv5[i][j], 1e-12) << i << " " << j;
  M d({{2, 0}, {0, 4}});
  ASSERT_EQ(inverseM(d.a, nullptr, 2), 1);
  EXPECT_EQ(d.rows(), (std::vector<std::vector<double> >{{0.5, 0}, {0, 0.25}}));
  M s({{1, 2}, {2, 4}});
  EXPECT_EQ(inverseM(s.a, nullptr, 2), 0);
  EXPECT_EQ(s.rows(), (std::vector<std::vector<double> >{{1, 2}, {2, 4}}));
}

TEST(MatrixRoutines, Powers) {
  M a({{1, 1}, {0, 2}}), out({{9, 9}, {9, 9}});
  ASSERT_EQ(powerM(a.a, out.a, 0, 2), 1);
  EXPECT_EQ(out.rows(), (std::vector<std::vector<double> >{{1, 0}, {0, 1}}));
  ASSERT_EQ(powerM(a.a, out.a, 3, 2), 1);
  EXPECT_EQ(out.rows(), (std::vector<std::vector<double> >{{1, 7}, {0, 8}}));
  ASSERT_EQ(powerM(a.a, out.a, -1, 2), 1);
  EXPECT_EQ(out.rows(), (std::vector<std::vector<double> >{{1, -0.5}, {0, 0.5}}));
}

TEST(MatrixRoutines, EliminationRepairsPivots) {
  struct {
    std::vector<std::vector<double> > in, out;
    int ok;
  } cases[] = {
      {{{0, 1}, {1, 1}}, {{1, 2}, {0, -1}}, 1},
      {{{0, 1}, {0, 1}}, {{1, 1}, {0, 0}}, 1},
      {{{0, 0}, {0, 1}}, {{0, 0}, {0, 1}}, 0},
  };
  for (auto& c : cases) {
    M a(c.in);
    EXPECT_EQ(gaussTrans(a.a, 2, 2), c.ok);
    EXPECT_EQ(a.rows(), c.out);
  }
}

}  // namespace matrixroutines_test
