// Tests of the LU decomposition and the determinant: the direct small
// sizes against the decomposition path, singular matrices, pivoting.
#include "engine/util/ludet.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/testshell.h"

namespace ludet_test {

// A row-pointer matrix over its own storage.
struct Matrix {
  explicit Matrix(std::vector<std::vector<float>> v) : cells(std::move(v)) {
    for (auto& r : cells) rows.push_back(r.data());
  }
  float** p() { return rows.data(); }
  std::vector<std::vector<float>> cells;
  std::vector<float*> rows;
};

class LuTest : public testshell::ShellTest {};

TEST_F(LuTest, Determinants) {
  struct Case {
    std::vector<std::vector<float>> m;
    float det;
  };
  const Case cases[] = {
      {{{1, 2}, {3, 4}}, -2},
      {{{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}, 6},
      {{{1, 2, 0, 0}, {3, 4, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 2}}, -6},
      {{{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 4, 0}, {0, 0, 0, 0, 5}}, 120},
      // A row swap in the decomposition flips the sign.
      {{{0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {0, 0, 0, 0, 1}}, -1},
      {{{1, 2, 3, 4, 5}, {2, 4, 6, 8, 10}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 1, 1}}, 0},
      {{{7}}, 7},
  };
  for (const Case& c : cases) {
    Matrix m(c.m);
    float det = 99;
    ASSERT_EQ(mt_det(m.p(), static_cast<int>(c.m.size()), &det), 1);
    EXPECT_NEAR(det, c.det, 1e-4) << c.m.size();
    // The matrix itself is left as it was.
    EXPECT_EQ(m.cells, c.m);
  }
}

TEST_F(LuTest, DecompositionPivotsAndRefusesSingular) {
  Matrix swap({{0, 1}, {1, 0}});
  int index[2];
  double work[2];
  float parity = 0;
  ASSERT_EQ(ludcmp(swap.p(), 2, index, &parity, work), 1);
  EXPECT_EQ(parity, -1);
  EXPECT_EQ(index[0], 1);
  EXPECT_EQ(swap.p()[0][0], 1);
  Matrix zeroRow({{1, 2}, {0, 0}});
  EXPECT_EQ(ludcmp(zeroRow.p(), 2, index, &parity, work), 0);
  Matrix zeroPivot({{1, 2}, {2, 4}});
  EXPECT_EQ(ludcmp(zeroPivot.p(), 2, index, &parity, work), 0);
}

}  // namespace ludet_test
