// Tests of FloatMatrix: the spare element, trace, clipping, appending
// rows and columns, transposition, determinant and statistics.
#include <gtest/gtest.h>

#include <cmath>

#include "learn/data/floatmatrix.h"

namespace floatmatrix_test {

Array<double> arr(std::initializer_list<double> v) {
  Array<double> a(static_cast<int>(v.size()));
  int i = 0;
  for (double x : v) a.block[i++] = x;
  return a;
}

TEST(FloatMatrix, AccessTraceAndClipping) {
  FloatMatrix m(2, 3, true);
  m.q(-1, 0) = 7;  // the spare element
  m.q(0, 5) = 8;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.q(r, c), 0);
  EXPECT_EQ(m.trace(), 0);  // not square
  m.q(0, 0) = -5;
  m.q(1, 2) = NAN;
  m.Trim(-1, 1);
  EXPECT_EQ(m.q(0, 0), -1);
  EXPECT_TRUE(std::isnan(m.q(1, 2)));
}

TEST(FloatMatrix, AppendTransposeAndStatistics) {
  FloatMatrix m(arr({1, 2}), 0);  // one row
  m.append(arr({3, 4}));
  m.appendCol(arr({5, 6}));
  ASSERT_EQ(m.rows, 2);
  ASSERT_EQ(m.cols, 3);
  EXPECT_EQ(m.q(1, 2), 6);
  Array<double> mean = m.Mean();
  EXPECT_EQ(mean.count, 3);
  EXPECT_EQ(mean.block[0], 2);
  Array<double> rowSums = m.Sum(0);
  EXPECT_EQ(rowSums.block[1], 13);
  m.Transpose();
  EXPECT_EQ(m.rows, 3);
  EXPECT_EQ(m.q(2, 1), 6);
  FloatMatrix sq(arr({1, 3}), 1);
  sq.appendCol(arr({2, 4}));
  long double d = 0;
  EXPECT_EQ(sq.Det(&d), 1);
  EXPECT_EQ(static_cast<double>(d), -2);
  FloatMatrix copy(sq);
  copy.q(0, 0) = 9;
  EXPECT_EQ(sq.q(0, 0), 1);
  FloatMatrix empty(0, 0, true);
  empty.appendCol(copy);
  EXPECT_EQ(empty.q(0, 0), 9);
}

}  // namespace floatmatrix_test
