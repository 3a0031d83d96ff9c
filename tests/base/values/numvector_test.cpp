// Tests of NumVector: progressions, random fill, arithmetic with its null
// and size rules, normalisation, sorting with a permutation, the text join,
// both binary forms with truncated and oversized input, adjacency lists.
#include "base/values/numvector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "tests/base/values/testbytes.h"

namespace numvector_test {

using testbytes::bytesOf;
using testbytes::hexOf;

// The result is non-null for an empty list too, so `vec<int>({})` and `NumVector<int>()` give the
// two states that the null and empty cases below tell apart.
template <class T>
NumVector<T> vec(std::initializer_list<T> xs) {
  NumVector<T> v;
  v.reserve(static_cast<int>(xs.size()));  // non-null even when empty
  for (T x : xs) v.append(x);
  return v;
}

// Copies the elements out so that one EXPECT_EQ compares and prints the whole vector. Null and
// empty both come out as an empty std::vector, so a test that cares about null must check isNull()
// as well.
template <class T>
std::vector<T> items(const GVector<T>& v) {
  return std::vector<T>(v.begin(), v.end());
}

// The payload is shared between the base and the derived class in both directions: building g from
// v and assigning g to w copy no elements, which the equal data pointers show.
TEST(NumVectorConstruct, FillAndShareWithGVector) {
  NumVector<int> v(3, 7);
  EXPECT_EQ(items(v), (std::vector<int>{7, 7, 7}));
  GVector<int> g(v);
  NumVector<int> w;
  w = g;
  EXPECT_EQ(w.data(), v.data());
  // The three handles are v, g and w.
  EXPECT_EQ(v.refCount(), 3);
  w.refData()[0] = 1;  // detaches
  EXPECT_EQ(v[0], 7);
}

// Each element is the one before plus the step, and the comparisons are exact on purpose. The
// three-element case gives the same doubles for a running sum and for start + i * step; the
// eleven-element case is the one that tells them apart.
TEST(NumVectorProgression, RunningSumNotMultiplication) {
  NumVector<double> v = NumVector<double>::arProgression(0.1, 3, 0.1);
  ASSERT_EQ(v.size(), 3);
  double second = 0.1 + 0.1;
  double third = second + 0.1;
  EXPECT_EQ(v[0], 0.1);
  EXPECT_EQ(v[1], second);
  EXPECT_EQ(v[2], third);
  // Ten additions of 0.1 round below 1, where 0 + 10 * 0.1 gives 1 exactly.
  NumVector<double> tenth = NumVector<double>::arProgression(0.0, 11, 0.1);
  // Element 10 is reached after ten steps from 0.0, so the expected value repeats those ten
  // additions and carries the same rounding.
  double sum = 0;
  for (int i = 0; i < 10; ++i) sum += 0.1;
  EXPECT_EQ(tenth[10], sum);
  EXPECT_NE(tenth[10], 1.0);

  EXPECT_EQ(items(NumVector<int>::arProgression(5, 4, -2)), (std::vector<int>{5, 3, 1, -1}));
  NumVector<float> f = NumVector<float>::arProgression(0.5f, 3, 1.0f);
  EXPECT_EQ(items(f), (std::vector<float>{0.5f, 1.5f, 2.5f}));
  // A count of zero gives an empty, non-null vector, while a negative count gives null.
  NumVector<int> empty = NumVector<int>::arProgression(0, 0, 1);
  EXPECT_FALSE(empty.isNull());
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(NumVector<int>::arProgression(0, -1, 1).isNull());
}

// With 2000 even draws from five values, the chance that a given value never turns up is 0.8 to
// the power 2000, so the coverage check does not fail by bad luck.
TEST(NumVectorRandom, IntegersCoverBothEndsInclusive) {
  EXPECT_EQ(items(NumVector<int>::randomInRange(4, 3, 3)), (std::vector<int>{3, 3, 3, 3}));
  NumVector<int> v = NumVector<int>::randomInRange(2000, -2, 2);
  ASSERT_EQ(v.size(), 2000);
  bool seen[5] = {};
  for (int x : v) {
    // These must be ASSERTs: they leave the test before a value outside -2..2 could index past the
    // five flags. The index x + 2 maps -2..2 to 0..4.
    ASSERT_GE(x, -2);
    ASSERT_LE(x, 2);
    seen[x + 2] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_TRUE(NumVector<int>::randomInRange(-1, 0, 1).isNull());
  NumVector<int> none = NumVector<int>::randomInRange(0, 0, 1);
  EXPECT_FALSE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
}

// For reals the upper bound is excluded, unlike the integer form above, which must be able to
// return both ends.
TEST(NumVectorRandom, RealsHalfOpen) {
  NumVector<double> v = NumVector<double>::randomInRange(1000, 1.0, 2.0);
  ASSERT_EQ(v.size(), 1000);
  for (double x : v) {
    ASSERT_GE(x, 1.0);
    ASSERT_LT(x, 2.0);
  }
  EXPECT_TRUE(NumVector<double>::randomInRange(-5, 0, 1).isNull());
}

TEST(NumVectorToRVector, ConvertsAndPicksByIndex) {
  const int ints[] = {4, 5, 6};
  EXPECT_EQ(items(NumVector<int>::toRVector(3, ints)), (std::vector<double>{4, 5, 6}));
  // The result has the length of the index vector, and an index may repeat: 2, 0, 2 picks 6, 4, 6
  // out of 4, 5, 6.
  NumVector<int> idx = vec<int>({2, 0, 2});
  EXPECT_EQ(items(NumVector<int>::toRVector(3, ints, idx)), (std::vector<double>{6, 4, 6}));
  // A null index vector means no selection, so all the elements are converted. This is the
  // opposite of the empty one at the end of the test.
  EXPECT_EQ(items(NumVector<int>::toRVector(3, ints, NumVector<int>())),
            (std::vector<double>{4, 5, 6}));
  const double reals[] = {0.5, 1.5};
  EXPECT_EQ(items(NumVector<double>::toRVector(2, reals, vec<int>({1}))),
            (std::vector<double>{1.5}));
  // An empty, non-null index vector selects nothing.
  NumVector<double> none = NumVector<double>::toRVector(2, reals, vec<int>({}));
  EXPECT_FALSE(none.isNull());
  EXPECT_EQ(none.size(), 0);
}

// Operands of different size, or with a null among them, give a null result. Two empty operands
// have the same shape and give an empty, non-null one.
TEST(NumVectorArithmetic, SumNeedsSameShape) {
  struct Case {
    const char* name;
    NumVector<int> a, b;
    bool resultNull;
    std::vector<int> sum;
  };
  const Case cases[] = {
      {"both null", NumVector<int>(), NumVector<int>(), true, {}},
      {"one null", vec<int>({1}), NumVector<int>(), true, {}},
      {"null first", NumVector<int>(), vec<int>({1}), true, {}},
      {"counts differ", vec<int>({1, 2}), vec<int>({1}), true, {}},
      {"both empty", vec<int>({}), vec<int>({}), false, {}},
      {"element-wise", vec<int>({1, 2, 3}), vec<int>({10, 20, 30}), false, {11, 22, 33}},
  };
  for (const Case& c : cases) {
    NumVector<int> s = c.a + c.b;
    // Checked apart from the elements, because items() returns the same empty list for a null and
    // for an empty sum.
    EXPECT_EQ(s.isNull(), c.resultNull) << c.name;
    EXPECT_EQ(items(s), c.sum) << c.name;
  }
}

// Both operands are the same vector here and its payload has a second holder. The sum must go into
// a payload of its own, and reading a must not detach it from alias.
TEST(NumVectorArithmetic, SumLeavesOperandsAndSharersAlone) {
  NumVector<int> a = vec<int>({1, 2});
  NumVector<int> alias(a);
  NumVector<int> s = a + a;
  EXPECT_EQ(items(s), (std::vector<int>{2, 4}));
  EXPECT_EQ(items(a), (std::vector<int>{1, 2}));
  EXPECT_EQ(alias.data(), a.data());
  EXPECT_NE(s.data(), a.data());

  NumVector<double> x = vec<double>({5, 7});
  NumVector<double> d = x - vec<double>({1, 2});
  EXPECT_EQ(items(d), (std::vector<double>{4, 5}));
  EXPECT_TRUE((x - vec<double>({1})).isNull());
}

// Where the binary operators answer a mismatch with null, the in-place ones leave the left side as
// it was: a longer operand, a null operand and a null left side all change nothing.
TEST(NumVectorArithmetic, InPlaceMismatchChangesNothing) {
  NumVector<double> v = vec<double>({1, 2});
  v += vec<double>({1, 2, 3});
  v -= NumVector<double>();
  EXPECT_EQ(items(v), (std::vector<double>{1, 2}));
  NumVector<double> n;
  n += vec<double>({1});
  EXPECT_TRUE(n.isNull());

  // Taken before the next change so that v has to detach: v becomes 1.5, 2.5 while shared keeps 1,
  // 2. From then on each has its own payload, and the self-operand cases below test aliasing
  // alone.
  NumVector<double> shared(v);
  v += vec<double>({0.5, 0.5});
  EXPECT_EQ(items(v), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(items(shared), (std::vector<double>{1, 2}));
  auto& sameV = v;  // the operand is the vector being changed
  v -= sameV;
  EXPECT_EQ(items(v), (std::vector<double>{0, 0}));
  shared += shared;
  EXPECT_EQ(items(shared), (std::vector<double>{2, 4}));
}

TEST(NumVectorArithmetic, ScaleAndCumulate) {
  NumVector<double> v = vec<double>({1, -2, 3});
  NumVector<double> keep(v);
  v *= 2.0;
  EXPECT_EQ(items(v), (std::vector<double>{2, -4, 6}));
  EXPECT_EQ(items(keep), (std::vector<double>{1, -2, 3}));
  NumVector<double> n;
  n *= 3.0;
  EXPECT_TRUE(n.isNull());

  // The running sum replaces the elements in place: 2, then 2 - 4 = -2, then -2 + 6 = 4.
  v.makeCumulative();
  EXPECT_EQ(items(v), (std::vector<double>{2, -2, 4}));
  // With no first element to start from, the call must still return and leave the vector empty
  // rather than null.
  NumVector<double> e = vec<double>({});
  e.makeCumulative();
  EXPECT_FALSE(e.isNull());
}

// Elements are divided by the Euclidean length: 3, 4 has length 5 and becomes 0.6, 0.8. The sign
// survives, so -2 becomes -1. A length of zero or close to it leaves the vector alone instead of
// dividing.
TEST(NumVectorNormalize, Table) {
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},
      {{3, 4}, {0.6, 0.8}},
      {{1e-16, 0}, {1e-16, 0}},  // within the bound: unchanged
      {{-2}, {-1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Starting from an empty, non-null vector keeps the last row a test of empty; null has its own
    // check after the loop.
    NumVector<double> v = vec<double>({});
    for (double x : c.in) v.append(x);
    v.normalize();
    ASSERT_EQ(v.size(), static_cast<int>(c.out.size()));
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the test does not depend on how
    // the quotient is rounded.
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_DOUBLE_EQ(v[i], c.out[i]);
  }
  // Element 1 starts as a plain 1, so finding NaN there proves that the division took place.
  NumVector<double> nan = vec<double>({NAN, 1});
  nan.normalize();
  EXPECT_TRUE(std::isnan(nan[1]));  // a NaN norm divides
  NumVector<double> null;
  null.normalize();
  EXPECT_TRUE(null.isNull());
}

// normalized() makes a new payload when there is something to divide, and returns the shared one
// when normalising would change nothing, as with the zero vector.
TEST(NumVectorNormalize, NormalizedCopiesOrShares) {
  NumVector<double> v = vec<double>({3, 4});
  NumVector<double> n = v.normalized();
  EXPECT_NE(n.data(), v.data());
  EXPECT_EQ(items(v), (std::vector<double>{3, 4}));
  EXPECT_DOUBLE_EQ(n[0], 0.6);

  NumVector<double> zero = vec<double>({0, 0});
  EXPECT_EQ(zero.normalized().data(), zero.data());
  NumVector<double> null;
  EXPECT_TRUE(null.normalized().isNull());
}

// The argument scales counts to probabilities: 2 * 0.25 = 0.5 twice gives ln 2, and 5 * 0.2 = 1
// gives 0. The zero count must be skipped, since 0 * log(0) would turn the sum into NaN.
TEST(NumVectorEntropy, ShannonOfCounts) {
  NumVector<int> counts = vec<int>({2, 0, 2});
  EXPECT_DOUBLE_EQ(counts.entropy(0.25), std::log(2.0));
  EXPECT_DOUBLE_EQ(vec<int>({5}).entropy(0.2), 0.0);
  EXPECT_EQ(NumVector<int>().entropy(1.0), 0.0);
  EXPECT_EQ(vec<int>({}).entropy(1.0), 0.0);
}

// Only neighbours are compared, so the last 1 stays because a 2 stands before it. The vector
// shares its payload with keep, which must not see the change.
TEST(NumVectorUnique, RunsToFirstElement) {
  NumVector<int> v = vec<int>({1, 1, 2, 1});
  NumVector<int> keep(v);
  v.unique();
  EXPECT_EQ(items(v), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(items(keep), (std::vector<int>{1, 1, 2, 1}));
  NumVector<int> null;
  null.unique();
  EXPECT_TRUE(null.isNull());
}

// Order 1 is ascending and 2 descending. The source is left unsorted, and a single element needs
// no sorting, so its payload is shared rather than copied.
TEST(NumVectorSorted, CopyInOrder) {
  NumVector<int> v = vec<int>({3, 1, 2, 1});
  EXPECT_EQ(items(v.sorted(1)), (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ(items(v.sorted(2)), (std::vector<int>{3, 2, 1, 1}));
  EXPECT_EQ(items(v), (std::vector<int>{3, 1, 2, 1}));
  NumVector<int> one = vec<int>({9});
  EXPECT_EQ(one.sorted(1).data(), one.data());
  EXPECT_TRUE(NumVector<int>().sorted(1).isNull());
}

// Null and empty vectors both print just the brackets. A whole real keeps its decimal point, 100
// as "100.", NaN is written as null, and a null pointer for a bracket or the separator counts as
// empty text.
TEST(NumVectorJoin, IntegersAndReals) {
  EXPECT_STREQ(vec<int>({1, 2, 3}).join("{", ",", "}").c_str(), "{1,2,3}");
  EXPECT_STREQ(vec<int>({-4}).join("(", ";", ")").c_str(), "(-4)");
  EXPECT_STREQ(vec<int>({}).join("{", ",", "}").c_str(), "{}");
  EXPECT_STREQ(NumVector<int>().join("{", ",", "}").c_str(), "{}");
  EXPECT_STREQ(vec<int>({1, 2}).join("", " ", "").c_str(), "1 2");
  EXPECT_STREQ(vec<double>({0.5, 100.0}).join("{", ",", "}").c_str(), "{0.5,100.}");
  EXPECT_STREQ(vec<double>({NAN, INFINITY, -INFINITY}).join("[", ",", "]").c_str(),
               "[null,inf,-inf]");
  EXPECT_STREQ(vec<double>({1.5}).join(nullptr, nullptr, nullptr).c_str(), "1.5");
}

// Returns the collected bytes through the stream's conversion to KivString. EXPECT_TRUE rather
// than ASSERT_TRUE, because a gtest ASSERT cannot be used in a function that returns a value.
KivString writtenNew(const NumVector<double>& v) {
  OBinStream os;
  EXPECT_TRUE(v.writeBinary(&os));
  return os;
}

KivString writtenOld(const NumVector<double>& v) {
  OBinStream os;
  EXPECT_TRUE(v.writeBinary_old(&os));
  return os;
}

// The new form starts with a packed length, 0x80 + n for a short vector and F9 for null. The old
// one has a 4-byte count, low byte first, which is zero for both null and empty. The elements
// follow as little-endian doubles: 1.0 is 3FF0000000000000, so F0 3F comes last.
TEST(NumVectorBinary, StoredBytes) {
  EXPECT_EQ(hexOf(writtenNew(NumVector<double>())), "F9");
  EXPECT_EQ(hexOf(writtenNew(vec<double>({}))), "80");
  EXPECT_EQ(hexOf(writtenNew(vec<double>({1.0}))), "81 00 00 00 00 00 00 F0 3F");
  EXPECT_EQ(hexOf(writtenOld(NumVector<double>())), "00 00 00 00");
  EXPECT_EQ(hexOf(writtenOld(vec<double>({}))), "00 00 00 00");
  EXPECT_EQ(hexOf(writtenOld(vec<double>({-2.0}))), "01 00 00 00 00 00 00 00 00 00 00 C0");
}

TEST(NumVectorBinary, RoundTripsKeepNullAndEmpty) {
  std::vector<double> big;
  for (int i = 0; i < 130; ++i) big.push_back(i * 0.25 - 3);  // past the short length
  NumVector<double> bigVec;
  for (double x : big) bigVec.append(x);
  const NumVector<double> inputs[] = {NumVector<double>(), vec<double>({}),
                                      vec<double>({1.5, -0.0, NAN}), bigVec};
  for (const NumVector<double>& in : inputs) {
    KivString b = writtenNew(in);
    IBinStream is(b);
    // Starts non-null, so the null input proves that reading replaces the earlier value.
    NumVector<double> out = vec<double>({42});
    ASSERT_TRUE(out.readBinary(&is));
    EXPECT_EQ(out.isNull(), in.isNull());
    ASSERT_EQ(out.size(), in.size());
    // Compared as bytes because == would call NaN unequal to itself and would not tell -0.0 from
    // 0.0.
    EXPECT_EQ(KivString(reinterpret_cast<const char*>(out.data()), out.size() * 8),
              KivString(reinterpret_cast<const char*>(in.data()), in.size() * 8));
    EXPECT_EQ(is.bytesLeft(), 0);
  }
  for (const NumVector<double>& in : inputs) {
    KivString b = writtenOld(in);
    IBinStream is(b);
    NumVector<double> out;
    ASSERT_TRUE(out.readBinary_old(&is));
    EXPECT_FALSE(out.isNull());  // the old form has no null
    ASSERT_EQ(out.size(), in.size());
    for (int i = 0; i < in.size(); ++i) {
      if (std::isnan(in[i])) {
        EXPECT_TRUE(std::isnan(out[i]));
      } else {
        EXPECT_EQ(out[i], in[i]);
      }
    }
  }
}

// Reading must not write into the payload that shared still holds: out ends with one element and
// shared keeps its two.
TEST(NumVectorBinary, ReadDetachesSharedVector) {
  NumVector<double> out = vec<double>({1, 2});
  NumVector<double> shared(out);
  KivString b = writtenNew(vec<double>({7}));
  IBinStream is(b);
  ASSERT_TRUE(out.readBinary(&is));
  EXPECT_EQ(items(out), (std::vector<double>{7}));
  EXPECT_EQ(items(shared), (std::vector<double>{1, 2}));
}

TEST(NumVectorBinary, UnsignedElements) {
  KivString b = bytesOf({0x82, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  IBinStream is(b);
  NumVector<unsigned int> v;
  ASSERT_TRUE(v.readBinary(&is));
  EXPECT_EQ(items(v), (std::vector<unsigned int>{1u, 0xFFFFFFFFu}));
  // Two 4-byte elements are promised but five bytes follow, so the read fails and w stays null.
  KivString cut = bytesOf({0x82, 1, 0, 0, 0, 0xFF});
  IBinStream shortIs(cut);
  NumVector<unsigned int> w;
  EXPECT_FALSE(w.readBinary(&shortIs));
  EXPECT_TRUE(w.isNull());
}

// Stored counts that the remaining bytes cannot hold fail before anything
// is allocated, and the vector keeps its earlier value.
TEST(NumVectorBinary, ForgedOrTruncatedInputFails) {
  struct Case {
    const char* name;
    KivString input;
  };
  // A first byte with the top bit clear begins a 4-byte length, high byte first. 10 00 00 00 is
  // 268435456 elements, and times 8 that is 2^31, one more than an int holds, so a size computed
  // in int would wrap.
  const Case packed[] = {
      {"empty input", bytesOf({})},
      {"bad length byte", bytesOf({0xFA})},
      {"three elements promised, two present",
       bytesOf({0x83, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"largest 4-byte length", bytesOf({0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})},
      {"length over INT_MAX/8", bytesOf({0x10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"truncated long length", bytesOf({0x00, 0x00})},
      {"one byte short", bytesOf({0x81, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : packed) {
    IBinStream is(c.input);
    NumVector<double> v = vec<double>({9, 8});
    EXPECT_FALSE(v.readBinary(&is)) << c.name;
    EXPECT_EQ(items(v), (std::vector<double>{9, 8})) << c.name;
  }
  // The old count is a signed int, low byte first: 00 00 00 80 is the most negative one and FF FF
  // FF 7F is INT_MAX. Both must be refused before the count is multiplied by the element size.
  const Case old[] = {
      {"empty input", bytesOf({})},
      {"short count", bytesOf({1, 0})},
      {"top bit set", bytesOf({0, 0, 0, 0x80})},
      {"count -1", bytesOf({0xFF, 0xFF, 0xFF, 0xFF})},
      {"largest count", bytesOf({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"two promised, one present", bytesOf({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"element cut short", bytesOf({1, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : old) {
    IBinStream is(c.input);
    NumVector<double> v = vec<double>({9, 8});
    EXPECT_FALSE(v.readBinary_old(&is)) << c.name;
    EXPECT_EQ(items(v), (std::vector<double>{9, 8})) << c.name;
  }
}

// Reading the marker drops this vector's hold on the shared payload, so the count falls from 2 to
// 1.
TEST(NumVectorBinary, NullMarkerReleasesPayload) {
  NumVector<double> v = vec<double>({1});
  NumVector<double> shared(v);
  KivString marker = bytesOf({0xF9});
  IBinStream is(marker);
  ASSERT_TRUE(v.readBinary(&is));
  EXPECT_TRUE(v.isNull());
  EXPECT_EQ(shared.refCount(), 1);
}

// perm[i] is the index that the element now at i had before the sort. Swapping 0 and 1 is its own
// inverse, so this case would also pass with the mapping reversed; the random test below settles
// the direction.
TEST(KivSortTellOrder, StringsSortedWithFormerIndices) {
  GVector<KivString> s;
  s << KivString("b") << KivString("a") << KivString("c");
  NumVector<int> perm = kivSortTellOrder(s, 1);
  EXPECT_EQ(items(perm), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(s[0], "a");
  EXPECT_EQ(s[1], "b");
  EXPECT_EQ(s[2], "c");
}

TEST(KivSortTellOrder, PermutationMapsSortedToOriginal) {
  NumVector<double> orig = NumVector<double>::randomInRange(200, -50, 50);
  for (KivSortOrder order : {1, 2}) {
    // Shares orig's payload until the sort, so orig stays unsorted and serves as the reference for
    // perm.
    GVector<double> v(orig);
    NumVector<int> perm = kivSortTellOrder(v, order);
    ASSERT_EQ(perm.size(), orig.size());
    EXPECT_EQ(orig.refCount(), 1);  // the sort detached v from orig
    for (int i = 0; i < v.size(); ++i) {
      EXPECT_EQ(v[i], orig[perm[i]]);
      if (i > 0) {
        EXPECT_TRUE(order == 2 ? v[i - 1] >= v[i] : v[i - 1] <= v[i]);
      }
    }
  }
}

// A null input still gives an empty, non-null permutation.
TEST(KivSortTellOrder, NullAndSingle) {
  GVector<int> null;
  NumVector<int> p = kivSortTellOrder(null, 1);
  EXPECT_FALSE(p.isNull());
  EXPECT_EQ(p.size(), 0);
  GVector<int> one(1, 5);
  EXPECT_EQ(items(kivSortTellOrder(one, 1)), (std::vector<int>{0}));
}

// The edges are a flat array of vertex pairs, here 0-1 and 1-2. Each edge is entered in the lists
// of both its ends, and a vertex without edges, such as 3, keeps a null list.
TEST(GraphAdjacencyLists, NeighboursInEdgeOrder) {
  const int edges[] = {0, 1, 1, 2};
  GVector<NumVector<int>> l = graphAdjacencyLists(4, 2, edges);
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(items(l[0]), (std::vector<int>{1}));
  EXPECT_EQ(items(l[1]), (std::vector<int>{0, 2}));
  EXPECT_EQ(items(l[2]), (std::vector<int>{1}));
  EXPECT_TRUE(l[3].isNull());
  EXPECT_EQ(l[0].capacity(), 2);  // a list starts with room for two
}

// The loop 2-2 enters vertex 2 in its own list twice, once for each end, and the repeated edge 0-1
// is listed twice on both sides. With no edges the array pointer may be null.
TEST(GraphAdjacencyLists, DuplicatesAndLoopsKept) {
  const int edges[] = {0, 1, 0, 1, 2, 2};
  GVector<NumVector<int>> l = graphAdjacencyLists(3, 3, edges);
  EXPECT_EQ(items(l[0]), (std::vector<int>{1, 1}));
  EXPECT_EQ(items(l[1]), (std::vector<int>{0, 0}));
  EXPECT_EQ(items(l[2]), (std::vector<int>{2, 2}));
  EXPECT_EQ(graphAdjacencyLists(0, 0, nullptr).size(), 0);
}

}  // namespace numvector_test
