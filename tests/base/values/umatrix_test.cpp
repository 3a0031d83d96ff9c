// Tests of the dense matrix UMatrix: storage kinds and growth, copy-on-write,
// reductions, fills, products, the text form both ways and the binary form
// both ways, with truncated, oversized and malformed input.
#include "base/values/umatrix.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/extreal.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "tests/base/values/testbytes.h"

namespace umatrix_test {

using testbytes::bytesOf;
using testbytes::hexOf;

typedef UMatrix<int> IMat;
typedef UMatrix<double> RMat;

std::string str(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// The column count is that of the first row, so every later row must have the same length: a
// longer one would be written outside its row, and cells missing from a shorter one are not
// written here. An empty list gives 0 x 0.
template <class T>
UMatrix<T> make(std::initializer_list<std::initializer_list<T>> rows) {
  int nc = rows.size() ? static_cast<int>(rows.begin()->size()) : 0;
  UMatrix<T> m(static_cast<int>(rows.size()), nc);
  int i = 0;
  for (const auto& r : rows) {
    int j = 0;
    for (T x : r) m.setAt(i, j++, x);
    ++i;
  }
  return m;
}

template <class T>
NumVector<T> vec(std::initializer_list<T> xs) {
  NumVector<T> v(0);
  for (T x : xs) v.append(x);
  return v;
}

// A lower triangle of order n with (i, j) = 10 i + j.
IMat triangle(int n) {
  IMat m = IMat::makeLT(n);
  // Only positions on or below the diagonal are written, since a triangle stores no others. Order
  // 3 gives 0, 10, 11, 20, 21, 22 in storage order. qSetAt does not detach, which is fine while m
  // is the only owner of its block.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) m.qSetAt(i, j, 10 * i + j);
  return m;
}

// The hex text makes a wrong byte visible in the failure output. A failed write is recorded by
// EXPECT_TRUE without stopping, so the caller still compares the bytes that were written.
template <class T>
std::string written(const UMatrix<T>& m) {
  OBinStream os;
  EXPECT_TRUE(m.writeBinary(&os));
  return hexOf(os);
}

template <class T>
UMatrix<T> roundTrip(const UMatrix<T>& m) {
  OBinStream os;
  EXPECT_TRUE(m.writeBinary(&os));
  IBinStream is(os);
  // The target starts as 7 x 7 nines, so a read that failed to replace the shape or the values
  // would show up in the caller's comparison.
  UMatrix<T> back(7, 7, T(9));
  EXPECT_TRUE(back.readBinary(&is));
  // Nothing may be left over: the reader has to consume exactly what writeBinary produced, or a
  // record following it in the same stream would be misread.
  EXPECT_EQ(is.bytesLeft(), 0);
  return back;
}

// ---- shape and storage ----

TEST(UMatrixShape, NullAnswersZeroAndIsSquareAndEmpty) {
  IMat m;
  EXPECT_TRUE(m.isNull());
  EXPECT_EQ(m.rows(), 0);
  EXPECT_EQ(m.cols(), 0);
  EXPECT_EQ(m.elements(), 0);
  EXPECT_TRUE(m.isEmpty());
  EXPECT_TRUE(m.isSquare());
  EXPECT_TRUE(m.isFull());
  EXPECT_FALSE(m.isTriang());
  // The step from one diagonal element to the next is the column count plus one, so 0 columns give
  // 1 here and the 2 x 3 matrix of the next test gives 4.
  EXPECT_EQ(m.diagStep(), 1);
  EXPECT_EQ(m.getData(), nullptr);
  EXPECT_EQ(m.getRowData(0), nullptr);
  EXPECT_FALSE(m.isGoodEl(0));
  EXPECT_FALSE(m.isGoodRowIndex(0));
  EXPECT_TRUE(m.hasGoodSize());
}

TEST(UMatrixShape, QueriesOfFullAndTriangle) {
  IMat f(2, 3, 0);
  EXPECT_EQ(f.area(), 6);
  EXPECT_EQ(f.elements(), 6);
  EXPECT_EQ(f.maxRank(), 2);
  EXPECT_EQ(f.size(0), 2);
  EXPECT_EQ(f.size(1), 3);
  EXPECT_EQ(f.diagStep(), 4);
  EXPECT_TRUE(f.isGoodPos(1, 2));
  EXPECT_FALSE(f.isGoodPos(2, 0));
  IMat t = IMat::makeLT(4);
  EXPECT_TRUE(t.isTriang());
  EXPECT_EQ(t.memtype(), 1);
  // Order 4 stores 4 * 5 / 2 = 10 elements, not 16.
  EXPECT_EQ(t.elements(), 10);
  EXPECT_TRUE(t.isGoodPos(3, 3));
  EXPECT_FALSE(t.isGoodPos(1, 2));
  // The shapes are both 4 x 4, but the storage kinds differ, and hasSameSize counts that as a
  // difference.
  EXPECT_FALSE(t.hasSameSize(IMat(4, 4)));
  // A matrix without elements has no data pointer either, so a null getData does not tell a null
  // matrix from an empty one.
  EXPECT_EQ(IMat(0, 5).getData(), nullptr);
  EXPECT_TRUE(IMat(0, 5).isEmpty());
}

TEST(UMatrixShape, ValueGivesZeroAboveTheDiagonalOfATriangle) {
  IMat t = triangle(3);
  EXPECT_EQ(t.value(2, 1), 21);
  EXPECT_EQ(t.value(1, 2), 0);
  EXPECT_EQ(t.el(5), 22);  // row 2 starts at element 3
}

TEST(UMatrixShape, TriangleGrownOneOrderAtATimeKeepsItsElements) {
  IMat t = IMat::makeLT(0);
  for (int n = 1; n <= 3; ++n) {
    // No fill value is passed, so the loop below writes the new last row before anything reads it.
    // Earlier rows are not written again, so the comparison with triangle(3) shows that they
    // survived each growth.
    t.growSquareBy(1);
    ASSERT_EQ(t.rows(), n);
    ASSERT_EQ(t.cols(), n);
    for (int j = 0; j < n; ++j) t.qSetAt(n - 1, j, 10 * (n - 1) + j);
  }
  EXPECT_TRUE(t.isTriang());
  EXPECT_EQ(t, triangle(3));
  // Only stored elements follow the header: six ints make 24 bytes, where a full 3 x 3 matrix
  // would need 36.
  EXPECT_EQ(written(t), "83 83 01 00 00 00 00 00 0A 00 00 00 0B 00 00 00 "
                        "14 00 00 00 15 00 00 00 16 00 00 00");
  EXPECT_EQ(roundTrip(t), t);
  // Further growth through reallocations still keeps every stored element.
  t.growSquareTo(40);
  // Only the first three rows are checked, because the rows added by the growth to order 40 have
  // not been given values.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) EXPECT_EQ(t.at(i, j), 10 * i + j);
}

TEST(UMatrixShape, GrowRowsKeepsTheRowsOfAFullMatrix) {
  IMat m = make<int>({{1, 2}, {3, 4}});
  m.growRowsBy(5);
  ASSERT_EQ(m.rows(), 7);
  ASSERT_EQ(m.cols(), 2);
  for (int i = 2; i < 7; ++i) m.setRowAll(i, i);
  EXPECT_EQ(m.at(0, 1), 2);
  EXPECT_EQ(m.at(1, 0), 3);
  EXPECT_EQ(m.at(6, 1), 6);
  IMat n;
  // Growing a null matrix by rows makes it 3 x 0: the rows are counted, but with no columns there
  // is still nothing stored.
  n.growRowsTo(3);
  EXPECT_EQ(n.rows(), 3);
  EXPECT_EQ(n.cols(), 0);
}

// A full matrix whose column count changes with growSquareTo: the old
// elements stay where they were in the block, but every position of the new
// shape must be addressable (the sanitizer build checks the writes).
TEST(UMatrixShape, GrowSquareOfAFullMatrixLaysOutTheNewColumns) {
  IMat m(3, 2, 1);
  m.growSquareTo(3);
  ASSERT_TRUE(m.hasSize(3, 3));
  // The old values are not compared, because the row length goes from 2 to 3 and they now answer
  // to other positions: what was (1, 0), at index 2, is now (0, 2). Filling all nine cells tests
  // the new layout instead, eight sevens and one eight giving 64.
  m.setAll(7);
  m.setAt(2, 2, 8);
  EXPECT_EQ(m.sum(), 8 * 7 + 8);
  m.growSquareTo(0);
  EXPECT_TRUE(m.hasSize(0, 0));
  EXPECT_EQ(m.elements(), 0);
}

TEST(UMatrixShape, ResizeRules) {
  IMat m(2, 2, 5);
  const int* before = m.getData();
  m.resize(2, 2);
  EXPECT_EQ(m.getData(), before);  // same shape: nothing
  // A changed shape refills the whole matrix: the sum is 6 * 1. Had the four fives been kept, it
  // would be 4 * 5 + 2 = 22.
  m.resize(2, 3, 1);
  EXPECT_TRUE(m.hasSize(2, 3));
  EXPECT_EQ(m.sum(), 6);
  IMat t = IMat::makeLT(3);
  t.resize(3, 2);
  EXPECT_TRUE(t.isTriang());  // same rows: the payload keeps its kind
  // Changing the row count replaces the triangle by a full matrix. The 2 columns expected below
  // come from the resize above, so that call did change the column count even though the kind
  // stayed.
  t.resizeRows(4);
  EXPECT_TRUE(t.isFull());
  EXPECT_TRUE(t.hasSize(4, 2));
  IMat n;
  n.resize(1, 4, 2);
  EXPECT_EQ(n.sum(), 8);
}

TEST(UMatrixShape, SizesBeyond32BitsAreRefusedBeforeAllocating) {
  // The element count has to fit a signed int: 50000 * 50000 is 2500000000, above INT_MAX
  // (2147483647), though it would still fit an unsigned one.
  EXPECT_THROW(IMat(50000, 50000), std::bad_alloc);
  EXPECT_THROW(IMat(INT_MAX, 2), std::bad_alloc);
  // A triangle is measured by its stored elements, 70000 * 70001 / 2 = 2450035000, which is again
  // above INT_MAX.
  EXPECT_THROW(RMat::makeLT(70000), std::bad_alloc);
  // 65536 * 65536 is 2^32, which becomes 0 in 32-bit arithmetic. The product must be formed in a
  // wider type, or this request would pass for an empty matrix.
  EXPECT_THROW(RMat::randomInRange(65536, 65536, 0, 1), std::bad_alloc);
  // A failed growth leaves the matrix as it was.
  IMat m = make<int>({{1, 2}});
  EXPECT_THROW(m.growRowsTo(INT_MAX), std::bad_alloc);
  EXPECT_EQ(m, make<int>({{1, 2}}));
  IMat t = triangle(2);
  EXPECT_THROW(t.growSquareTo(70000), std::bad_alloc);
  EXPECT_TRUE(t.hasSize(2, 2));
  EXPECT_EQ(t.at(1, 1), 11);
  IMat f(3, 3, 1);
  EXPECT_THROW(f.growSquareTo(INT_MAX), std::bad_alloc);
  EXPECT_EQ(f, IMat(3, 3, 1));
  IMat r(2, 1);
  EXPECT_THROW(r.resize(2, INT_MAX), std::bad_alloc);
}

// ---- construction helpers ----

TEST(UMatrixMake, IdentityCopyRowsColumnsAndOuterProduct) {
  EXPECT_EQ(IMat::idMatrix(2), make<int>({{1, 0}, {0, 1}}));
  int r0[] = {1, 2}, r1[] = {3, 4};
  // copy takes an array of row pointers, so the rows need not lie next to each other in memory.
  const int* rp[] = {r0, r1};
  EXPECT_EQ(IMat::copy(2, 2, rp), make<int>({{1, 2}, {3, 4}}));
  EXPECT_EQ(IMat::oneRow(vec<int>({1, 2, 3})), make<int>({{1, 2, 3}}));
  EXPECT_TRUE(IMat::oneColumn(vec<int>({4, 5})).hasSize(2, 1));
  EXPECT_EQ(IMat::oneColumn(vec<int>({4, 5})).at(1, 0), 5);
  IMat a;
  // An empty vector still counts as one row or one column: assignRow gives 1 x 0 and assignColumn
  // 0 x 1.
  a.assignRow(NumVector<int>(0));
  EXPECT_TRUE(a.hasSize(1, 0));
  a.assignColumn(NumVector<int>(0));
  EXPECT_TRUE(a.hasSize(0, 1));
  EXPECT_EQ(IMat::outerProduct(vec<int>({1, 2}), vec<int>({3, 4, 5})),
            make<int>({{3, 4, 5}, {6, 8, 10}}));
}

TEST(UMatrixMake, RandomInRange) {
  IMat fives = IMat::randomInRange(3, 3, 5, 5);
  EXPECT_EQ(fives, IMat(3, 3, 5));
  // For integers both ends of the range can be drawn. With even draws, the chance that 400 of them
  // miss a given one of the five values is 0.8^400, about 10^-39, so the test can rely on seeing
  // both ends.
  IMat ints = IMat::randomInRange(20, 20, -2, 2);
  EXPECT_EQ(ints.getMin(), -2);
  EXPECT_EQ(ints.getMax(), 2);  // 400 draws from five values
  RMat reals = RMat::randomInRange(10, 10, 1.0, 2.0);
  // For reals the upper end is exclusive, hence GE for the minimum but LT for the maximum.
  EXPECT_GE(reals.getMin(), 1.0);
  EXPECT_LT(reals.getMax(), 2.0);
  // A negative count gives a null matrix, whereas a count that is too large throws.
  EXPECT_TRUE(IMat::randomInRange(-1, 3, 0, 1).isNull());
  EXPECT_TRUE(IMat::randomInRange(3, -1, 0, 1).isNull());
}

TEST(UMatrixMake, FloatMatricesConstructResizeAndCopy) {
  UMatrix<float> f(2, 2, 1.5f);
  // g starts out sharing the block of f, so the resize below must give g a block of its own; the
  // check of f.at(1, 1) would catch a write into the shared one.
  UMatrix<float> g(f);
  g.resize(3, 3, 0.5f);
  EXPECT_FLOAT_EQ(f.at(1, 1), 1.5f);
  EXPECT_FLOAT_EQ(g.at(2, 2), 0.5f);
  g.growRowsTo(5);
  EXPECT_EQ(g.rows(), 5);
  g.nullify();
  EXPECT_TRUE(g.isNull());
}

// ---- copy-on-write ----

TEST(UMatrixShare, SetAtDetachesAndQSetAtDoesNot) {
  IMat a = make<int>({{1, 2}, {3, 4}});
  IMat b(a);
  EXPECT_FALSE(a.isUnlinked());
  b.setAt(0, 0, 9);
  EXPECT_EQ(a.at(0, 0), 1);
  EXPECT_EQ(b.at(0, 0), 9);
  // Once b has detached, a is the sole owner again, so a further setAt on a would not need to
  // copy.
  EXPECT_TRUE(a.isUnlinked());
  IMat c(a);
  // qSetAt writes straight into the shared block, so the change appears in a as well. Use it only
  // where the matrix is known to be unshared or where all sharers are meant to see the write.
  c.qSetAt(1, 1, 7);
  EXPECT_EQ(a.at(1, 1), 7);
}

TEST(UMatrixShare, DetachedTriangleStaysATriangle) {
  IMat t = triangle(3);
  IMat u(t);
  u.setAt(2, 0, -1);
  EXPECT_TRUE(u.isTriang());
  EXPECT_EQ(t.at(2, 0), 20);
  EXPECT_EQ(u.at(2, 0), -1);
  EXPECT_EQ(u.at(2, 2), 22);
}

TEST(UMatrixShare, MatricesAsVectorElementsShareAndRelease) {
  RMat m = make<double>({{1, 2}});
  {
    GVector<RMat> v;
    for (int i = 0; i < 20; ++i) v.append(m);  // growth copies the elements
    // Equal data pointers show that growing the vector copied references to the block and not the
    // elements themselves.
    EXPECT_EQ(v[19].getData(), m.getData());
    v.r(3).setAt(0, 0, 5.0);
    EXPECT_EQ(m.at(0, 0), 1.0);
    EXPECT_EQ(v[3].at(0, 0), 5.0);
  }
  // The vector held 19 sharing elements and one detached one. All the shares must be released when
  // it is destroyed; a single one left over would keep m from being unlinked.
  EXPECT_TRUE(m.isUnlinked());
}

TEST(UMatrixShare, OperatorsOnSharedCopiesLeaveTheOriginal) {
  RMat a = make<double>({{1, 2}});
  RMat b = a * 2.0;
  EXPECT_EQ(a, make<double>({{1, 2}}));
  EXPECT_EQ(b, make<double>({{2, 4}}));
  a += a;  // the operand is the matrix itself
  EXPECT_EQ(a, make<double>({{2, 4}}));
}

// ---- reductions ----

TEST(UMatrixReduce, SumsExtremaAndTrace) {
  IMat m = make<int>({{3, -1, 4}, {-1, 5, 9}});
  EXPECT_EQ(m.sum(), 19);
  EXPECT_EQ(m.sumOfSquares(), 9 + 1 + 16 + 1 + 25 + 81);
  EXPECT_EQ(m.sumAbs(), 23);
  // The trace of a matrix that is not square stops at the shorter side: 3 + 5 = 8.
  EXPECT_EQ(m.trace(), 8);
  EXPECT_EQ(m.range(), 10);
  int at = -5;
  EXPECT_EQ(m.getMin(&at), -1);
  EXPECT_EQ(at, 1);  // the first of two
  EXPECT_EQ(m.getMax(&at), 9);
  // getMin and getMax report the index in storage order, here 1 * 3 + 2 = 5. The row forms below
  // report a column and the column forms a row.
  EXPECT_EQ(at, 5);
  int col = -5, row = -5;
  EXPECT_EQ(m.getRowMin(1, &col), -1);
  EXPECT_EQ(col, 0);
  EXPECT_EQ(m.getRowMax(0, &col), 4);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(m.getColMin(0, &row), -1);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(m.getColMax(2, &row), 9);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(m.getRow(1), vec<int>({-1, 5, 9}));
  EXPECT_EQ(m.getCol(2), vec<int>({4, 9}));
}

TEST(UMatrixReduce, EmptyAndNullGiveZeroAndWriteNoIndex) {
  const IMat cases[] = {IMat(), IMat(0, 0), IMat(3, 0), IMat(0, 4)};
  for (const IMat& m : cases) {
    // No valid index is negative, so -7 still being there proves that nothing was written.
    int at = -7;
    EXPECT_EQ(m.sum(), 0);
    EXPECT_EQ(m.trace(), 0);
    EXPECT_EQ(m.getMin(&at), 0);
    EXPECT_EQ(m.getMax(&at), 0);
    EXPECT_EQ(at, -7);
    int lo = -7, hi = -7;
    // getMin answers 0 for an empty matrix, which could also be a real minimum. The result of
    // getMinMax is what tells the two apart.
    EXPECT_FALSE(m.getMinMax(&lo, &hi));
    EXPECT_EQ(lo, -7);
    RRange r = m.getRange();
    EXPECT_EQ(r.min, RRange::emptyMin);
    EXPECT_EQ(r.max, RRange::emptyMax);
  }
  EXPECT_EQ(IMat(3, 0).getRowMin(1), 0);
  EXPECT_EQ(IMat(1, 1, 5).range(), 0);
}

TEST(UMatrixReduce, RealExtremaStepOverALeadingNaN) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so a scan that took the first element as its starting extremum
  // would never replace it. The NaN is placed first to test exactly that.
  RMat m = make<double>({{nan, 2.0, -3.0}});
  double lo = 0, hi = 0;
  ASSERT_TRUE(m.getMinMax(&lo, &hi));
  EXPECT_EQ(lo, -3.0);
  EXPECT_EQ(hi, 2.0);
  RRange r = m.getRange();
  EXPECT_EQ(r.min, -3.0);
  EXPECT_EQ(r.max, 2.0);
  EXPECT_TRUE(m.getMinMax(nullptr, &hi));
  EXPECT_FALSE(m == m);  // a NaN never compares equal
}

TEST(UMatrixReduce, IntegerSumsAndArithmeticWrap) {
  IMat m = make<int>({{INT_MAX, 1}});
  EXPECT_EQ(m.sum(), INT_MIN);
  EXPECT_EQ(make<int>({{INT_MIN}}).sumAbs(), INT_MIN);
  // The quotient 2^31 does not fit an int, and the plain division is undefined in C++ (it traps on
  // x86), so a divisor of -1 needs separate care to give the wrapped value INT_MIN.
  EXPECT_EQ((make<int>({{INT_MIN}}) / -1).at(0, 0), INT_MIN);
  // 2 * (2^31 - 1) is 2^32 - 2, which wraps to -2.
  EXPECT_EQ((make<int>({{INT_MAX}}) * 2).at(0, 0), -2);
  EXPECT_EQ((make<int>({{7, -7}}) / 2), make<int>({{3, -3}}));
}

TEST(UMatrixReduce, TriangleReductionsWalkItsStoredElements) {
  IMat t = triangle(3);
  EXPECT_EQ(t.elements(), 6);
  EXPECT_EQ(t.sum(), 0 + 10 + 11 + 20 + 21 + 22);
  EXPECT_EQ(t.getMax(), 22);
}

// ---- fills ----

TEST(UMatrixFill, RowsColumnsAndDiagonal) {
  IMat m(3, 3, 0);
  // The value comes first and the index second: this puts ones into row 0, not zeros into row 1.
  // setColumnAll takes its arguments in the same order.
  m.setRowAll(1, 0);
  m.setColumnAll(2, 2);
  EXPECT_EQ(m, make<int>({{1, 1, 2}, {0, 0, 2}, {0, 0, 2}}));
  m.setDiagonalAll(5);
  EXPECT_EQ(m, make<int>({{5, 1, 2}, {0, 5, 2}, {0, 0, 5}}));
  // Unlike setDiagonalAll, which left the ones and twos beside the diagonal alone,
  // setDiagonalMatrix also clears everything off the diagonal.
  m.setDiagonalMatrix(3);
  EXPECT_EQ(m, make<int>({{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}));
  m.setIdMatrix();
  EXPECT_EQ(m, IMat::idMatrix(3));
  int vals[] = {7, 8, 9};
  m.setRow(2, vals);
  // Row 2 and column 0 meet at (2, 0), where the later call wins: the 7 written by setRow becomes
  // 6.
  m.setCol(0, vec<int>({4, 5, 6}));
  EXPECT_EQ(m, make<int>({{4, 0, 0}, {5, 1, 0}, {6, 8, 9}}));
  int block[6] = {0, 0, 0, 0, 0, 0};
  // Value 1, three times, at a step of 2: indices 0, 2 and 4 are written, and the sum over the odd
  // indices shows that the gaps stay untouched.
  IMat::setFields_h(1, 3, block, 2);
  EXPECT_EQ(block[0] + block[2] + block[4], 3);
  EXPECT_EQ(block[1] + block[3] + block[5], 0);
  IMat n;
  n.setAll(1);
  n.setRowAll(1, 0);
  EXPECT_TRUE(n.isNull());
}

// ---- products ----

TEST(UMatrixProduct, MatrixTimesMatrix) {
  IMat a = make<int>({{1, 2, 3}, {4, 5, 6}});
  IMat b = make<int>({{7, 8}, {9, 10}, {11, 12}});
  EXPECT_EQ(IMat::mul(a, b), make<int>({{58, 64}, {139, 154}}));
  // The product is 2 x 2 while a is 2 x 3, so the result cannot be built in place over the operand
  // it is still reading.
  a *= b;
  EXPECT_EQ(a, make<int>({{58, 64}, {139, 154}}));
  EXPECT_EQ(IMat::mul(IMat(), b).rows(), 0);
}

TEST(UMatrixProduct, VectorProductsAndMismatches) {
  IMat a = make<int>({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(IMat::mul(vec<int>({1, 1}), a), vec<int>({5, 7, 9}));
  EXPECT_EQ(IMat::mul(a, vec<int>({1, 0, 1})), vec<int>({4, 10}));
  // A length mismatch is answered with a null vector, not an exception: 3 entries against 2 rows
  // here, 2 entries against 3 columns below.
  EXPECT_TRUE(IMat::mul(vec<int>({1, 1, 1}), a).isNull());
  EXPECT_TRUE(IMat::mul(a, vec<int>({1, 1})).isNull());
}

TEST(UMatrixProduct, DeflateByAUnitVector) {
  RMat a = make<double>({{2, 1}, {1, 3}});
  // e0^T A is {2, 1}, and e0 times that is subtracted. Multiplying from the other side would clear
  // column 0 instead, which is why the expected matrix is not symmetric.
  a.deflateBy(vec<double>({1, 0}));  // (I - e0 e0^T) A clears row 0
  EXPECT_EQ(a, make<double>({{0, 0}, {1, 3}}));
}

TEST(UMatrixProduct, TransposeSwapsAndElementwise) {
  IMat a = make<int>({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(a.transposed(), make<int>({{1, 4}, {2, 5}, {3, 6}}));
  EXPECT_TRUE(IMat().transposed().isNull());
  IMat s(a);
  s.swapRows(0, 1);
  EXPECT_EQ(s, make<int>({{4, 5, 6}, {1, 2, 3}}));
  s.swapColumns(0, 2);
  EXPECT_EQ(s, make<int>({{6, 5, 4}, {3, 2, 1}}));
  // After both swaps s holds the elements of a in reverse order, so each pair adds up to 7. This
  // also shows that swapping in s left a alone, although s began as a copy of it.
  EXPECT_EQ(a + s, IMat(2, 3, 7));
  EXPECT_EQ(a - a, IMat(2, 3, 0));
  EXPECT_EQ(a + 1 - 1, a);
}

TEST(UMatrixProduct, FullFormsOfATriangle) {
  IMat t = triangle(3);
  EXPECT_EQ(t.fullMatrix(), make<int>({{0, 0, 0}, {10, 11, 0}, {20, 21, 22}}));
  EXPECT_EQ(t.fullSymm(), make<int>({{0, 10, 20}, {10, 11, 21}, {20, 21, 22}}));
  EXPECT_EQ(t.fullLT(-1), make<int>({{0, -1, -1}, {10, 11, -1}, {20, 21, 22}}));
  EXPECT_EQ(t.fullUT(-1), make<int>({{0, 10, 20}, {-1, 11, 21}, {-1, -1, 22}}));
  IMat f = make<int>({{1, 2}, {3, 4}});
  EXPECT_EQ(f.fullMatrix().getData(), f.getData());  // shared
  // For a full matrix the lower triangle is the source: the 3 below the diagonal replaces the 2
  // above it.
  EXPECT_EQ(f.fullSymm(), make<int>({{1, 3}, {3, 4}}));
}

TEST(UMatrixCompare, NullEqualsZeroByZeroAndKindsDiffer) {
  EXPECT_TRUE(IMat() == IMat(0, 0));
  // The kind is compared even when there are no elements, so a triangle of order 0 differs from a
  // null matrix.
  EXPECT_FALSE(IMat() == IMat::makeLT(0));
  EXPECT_FALSE(triangle(2) == triangle(2).fullMatrix());
  EXPECT_TRUE(make<int>({{1, 2}}) != make<int>({{1, 3}}));
  EXPECT_TRUE(make<int>({{1, 2}}) != make<int>({{1}, {2}}));
}

// ---- text forms ----

TEST(UMatrixText, PrintWithModelBrackets) {
  IMat m = make<int>({{1, 2}, {3, 4}});
  UOStrStream os;
  // The six marks are, in order: open matrix, open row, between elements, close row, between rows,
  // close matrix. A blank mark prints nothing. The separator argument stands before each element
  // and after the last one in a row, and the row mark is left out after the last row.
  EXPECT_TRUE(m.printTo(&os, 3, "(   |)", " ", "\n"));
  EXPECT_EQ(str(os.str()), "(\n   1   2 |\n   3   4 \n)");
  EXPECT_EQ(str(m.toString(3, "(   |)", " ", "\n")), "(\n   1   2 |\n   3   4 \n)");
  EXPECT_EQ(str(IMat(0, 3).toString(3, "(   |)", " ", "\n")), "(\n)");
}

TEST(UMatrixText, VariantFormEndsAtTheClosingNul) {
  IMat m = make<int>({{1, 2}, {3, 4}});
  EXPECT_EQ(str(m.toString(3, "     ", " ", "\n")), "   1   2 \n   3   4 \n");
  UOStrStream os;
  m.printTo(&os, 3, "     ", " ", "\n");
  const KivString& raw = os.str();
  // Two rows of 10 characters and the NUL make 21. The text from toString above compares equal
  // without that NUL, so it ends before it.
  ASSERT_EQ(raw.length(), 21);  // the closing writes one NUL byte
  EXPECT_EQ(raw[20], '\0');
  EXPECT_EQ(str(triangle(2).toString(3, "     ", " ", "\n")), "   0   0 \n  10  11 \n");
}

TEST(UMatrixText, PrintEveryBracketMark) {
  IMat m = make<int>({{1, 2}, {3, 4}});
  EXPECT_EQ(str(m.toString(0, "[<,>;]", " ", "\n")), "[\n< 1, 2 >;\n< 3, 4 >\n]");
  RMat r = make<double>({{0.5, -2}});
  EXPECT_EQ(str(r.toString(5, "      ", "", "/")), "  0.5   -2/");
}

struct ReadCase {
  const char* text;
  bool ok;
  std::vector<std::vector<int>> rows;  // expected matrix when ok
};

TEST(UMatrixText, FromStringCases) {
  // Without an opening bracket, the input may end only after a finished row: 1 2|3 4| is accepted
  // because the last bar ends the second row, while 1 2|3 4 runs out in the middle of one.
  const ReadCase cases[] = {
      {"(1 2|3 4)", true, {{1, 2}, {3, 4}}},
      {"(\n   1   2 |\n   3   4 \n)", true, {{1, 2}, {3, 4}}},
      {"  ( -1\t2 | 3 4 )  ", true, {{-1, 2}, {3, 4}}},
      {"", true, {}},
      {"  \n\t ", true, {}},
      {"()", true, {}},
      {"(|)", true, {{}}},
      {"(1 2|3)", true, {{1, 2}, {3, 0}}},  // shorter rows padded with zeros
      {"(5)", true, {{5}}},
      {"1 2|3 4|", true, {{1, 2}, {3, 4}}},
      {"1 2)", true, {{1, 2}}},  // a closing never opened ends the matrix
      {"1 2|3 4", false, {}},    // the last row reaches the end of the input
      {"(1 2", false, {}},
      {"(1 x|2)", false, {}},
      {"(1 2|3 4", false, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.text);
    IMat m(1, 1, 42);
    bool ok = m.fromString(KivString(c.text));
    ASSERT_EQ(ok, c.ok);
    if (!ok) {
      EXPECT_EQ(m, IMat(1, 1, 42));  // unchanged
      continue;
    }
    // Even a blank text gives a matrix with no rows and not a null one, so a successful read can
    // be told from a matrix that was never set.
    EXPECT_FALSE(m.isNull());
    ASSERT_EQ(m.rows(), static_cast<int>(c.rows.size()));
    ASSERT_EQ(m.cols(), c.rows.empty() ? 0 : static_cast<int>(c.rows[0].size()));
    for (int i = 0; i < m.rows(); ++i)
      for (int j = 0; j < m.cols(); ++j) EXPECT_EQ(m.at(i, j), c.rows[i][j]);
  }
}

TEST(UMatrixText, ReadFromRefusesShortBracketsAndStopsBeforeAStrayClosing) {
  IMat m(1, 1, 3);
  UIStrStream a("(1 2)");
  // Four marks are too few, since the row separator is the fifth, and the call fails before
  // changing m.
  EXPECT_FALSE(m.readFrom(&a, "(  |"));
  EXPECT_EQ(m, IMat(1, 1, 3));
  UIStrStream b("1 2) rest");
  ASSERT_TRUE(m.readFrom(&b, "(   |)"));
  EXPECT_EQ(m, make<int>({{1, 2}}));
  EXPECT_EQ(b.get(), ')');
  // Five brackets: the closing is the NUL, so a text without it reads on.
  UIStrStream c("1 2;3 4;");
  ASSERT_TRUE(m.readFrom(&c, "    ;"));
  EXPECT_EQ(m, make<int>({{1, 2}, {3, 4}}));
}

TEST(UMatrixText, RoundTripsThroughTheModelForm) {
  RMat r = make<double>({{0.5, -1.25, 3}, {1e-3, 2e10, -0}});
  RMat back;
  // The 3 is a minimum width: longer numbers such as -1.25 must be printed whole, or the values
  // read back would differ.
  ASSERT_TRUE(back.fromString(r.toString(3, "(   |)", " ", "\n")));
  EXPECT_EQ(back, r);
  IMat t = triangle(4);
  IMat tb;
  ASSERT_TRUE(tb.fromString(t.toString(3, "(   |)", " ", "\n")));
  // The text does not carry the storage kind, so a triangle comes back as a full matrix with zeros
  // above the diagonal.
  EXPECT_EQ(tb, t.fullMatrix());
}

// ---- binary form ----

TEST(UMatrixBinary, WrittenBytes) {
  EXPECT_EQ(written(IMat()), "F9");
  EXPECT_EQ(written(make<int>({{1, 2, 3}, {4, 5, -1}})),
            "82 83 00 00 01 00 00 00 02 00 00 00 03 00 00 00 "
            "04 00 00 00 05 00 00 00 FF FF FF FF");
  EXPECT_EQ(written(make<double>({{1.0}})), "81 81 00 00 00 00 00 00 00 00 F0 3F");
  EXPECT_EQ(written(IMat(3, 0)), "83 80 00 00");
  EXPECT_EQ(written(IMat::makeLT(0)), "80 80 01 00");
  // A count of 200 no longer fits the short form and takes four bytes, which makes this header 7
  // bytes long instead of 4.
  EXPECT_EQ(written(IMat(200, 0)), "00 00 00 C8 80 00 00");
}

TEST(UMatrixBinary, RoundTrips) {
  const IMat ints[] = {IMat(0, 0), IMat(4, 0), IMat(0, 2), make<int>({{1, -2}, {INT_MIN, INT_MAX}}),
                       triangle(1), triangle(5), IMat::makeLT(0), IMat(130, 1, 6)};
  for (const IMat& m : ints) {
    IMat back = roundTrip(m);
    // A null matrix compares equal to 0 x 0, so the equality below could not notice a 0 x 0 matrix
    // that came back null.
    EXPECT_FALSE(back.isNull());
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.memtype(), m.memtype());
  }
  RMat r = make<double>({{0.1, -0.0}, {1e300, -4.5}});
  EXPECT_EQ(roundTrip(r), r);
  IMat n(2, 2, 1);
  KivString nullMark = bytesOf({0xF9});
  IBinStream is(nullMark);
  ASSERT_TRUE(n.readBinary(&is));
  EXPECT_TRUE(n.isNull());
}

// Every proper prefix of a valid record fails; the header failures leave the
// matrix as it was.
TEST(UMatrixBinary, TruncatedInputFails) {
  OBinStream os;
  ASSERT_TRUE(make<double>({{1, 2}, {3, 4}}).writeBinary(&os));
  KivString full(os);
  // The record is a 4-byte header and four doubles, 36 bytes, so the cuts fall within the header,
  // between elements and inside them.
  for (int n = 0; n < full.length(); ++n) {
    SCOPED_TRACE(n);
    IBinStream is(full.data(), n);
    RMat m(1, 1, 8.0);
    EXPECT_FALSE(m.readBinary(&is));
    EXPECT_EQ(m, RMat(1, 1, 8.0));
  }
}

struct BadHeader {
  const char* what;
  KivString input;
};

TEST(UMatrixBinary, MalformedAndOversizedHeadersFailUnchanged) {
  // The oversized cases claim far more elements than the few bytes behind the header can hold. The
  // read has to answer false for them; an exception like the one the constructors throw would fail
  // the test.
  const BadHeader cases[] = {
      {"columns null", bytesOf({0x82, 0xF9, 0x00, 0x00})},
      {"row byte past the null marker", bytesOf({0xFA, 0x81, 0x00, 0x00, 1, 0, 0, 0})},
      {"kind 2", bytesOf({0x81, 0x81, 0x02, 0x00, 1, 0, 0, 0})},
      {"kind 256", bytesOf({0x81, 0x81, 0x00, 0x01, 1, 0, 0, 0})},
      {"triangle not square", bytesOf({0x82, 0x81, 0x01, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})},
      {"rows x columns beyond 32 bits",
       bytesOf({0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 1, 0, 0, 0})},
      {"rows x columns beyond the bytes left",
       bytesOf({0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 1, 0, 0, 0})},
      {"triangle beyond 32 bits", bytesOf({0x00, 0x01, 0x11, 0x70, 0x00, 0x01, 0x11, 0x70, 0x01,
                                         0x00, 1, 0, 0, 0})},
      {"triangle beyond the bytes left", bytesOf({0x83, 0x83, 0x01, 0x00, 1, 0, 0, 0, 2, 0, 0, 0})},
      {"one element short", bytesOf({0x81, 0x82, 0x00, 0x00, 1, 0, 0, 0, 2, 0, 0})},
  };
  for (const BadHeader& c : cases) {
    SCOPED_TRACE(c.what);
    IBinStream is(c.input);
    IMat m = make<int>({{5, 6}});
    EXPECT_FALSE(m.readBinary(&is));
    EXPECT_EQ(m, make<int>({{5, 6}}));
  }
}

TEST(UMatrixBinary, ReadsOnlyItsOwnRecord) {
  OBinStream os;
  ASSERT_TRUE(make<int>({{1}, {2}}).writeBinary(&os));
  ASSERT_TRUE(triangle(2).writeBinary(&os));
  ASSERT_TRUE(os.write4(77));
  IBinStream is(os);
  IMat a, b;
  ASSERT_TRUE(a.readBinary(&is));
  ASSERT_TRUE(b.readBinary(&is));
  EXPECT_EQ(a, make<int>({{1}, {2}}));
  EXPECT_EQ(b, triangle(2));
  int tail = 0;
  // Reading 77 here shows that the second matrix stopped at its own last element. The reader goes
  // by the sizes in the header and not by the end of the stream.
  ASSERT_TRUE(is.read4(tail));
  EXPECT_EQ(tail, 77);
}

}  // namespace umatrix_test
