// Tests of SparseVector: sharing, inner product and squared distance against
// dense arithmetic for every combination of defaults, the text form in both
// directions, and the binary record with its malformed-input cases.
#include "base/values/sparsevector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"
#include "base/values/kivstring.h"

namespace sparsevector_test {

// Vectors are built by make() and, where arithmetic is checked, spread by dense() into plain
// arrays whose simple loops give the expected result. Indices are 1-based, and a component that is
// not stored stands at the vector's default, so many expected numbers depend on how many
// components are left unstored. The serialised forms are compared with literal text or bytes, or
// read back into a new vector and compared field by field. The tests share no state, since each
// builds its own vectors and streams.
typedef SparseVector<int, int> SVI;
typedef SparseVector<int, double> SVD;

// One stored component; index is the 1-based component number, not the position in the array.
template <class T>
struct Entry {
  int index;
  T value;
};

// Entries go in exactly as given, without sorting or a range check. Callers list them by ascending
// index from 1 to dim, because dense() writes to index - 1 and would otherwise leave its array.
template <class T>
SparseVector<int, T> make(int dim, T def, std::vector<Entry<T> > entries, bool inf = false) {
  SparseVector<int, T> v;
  v.init(static_cast<int>(entries.size()), static_cast<int>(entries.size()), dim, def, inf);
  // v was just initialised and has no copies yet, so fetching the values pointer has no shared
  // payload to detach from and idx stays valid through the loop.
  int* idx = v.refIndices();
  T* val = v.refValues();
  for (size_t i = 0; i < entries.size(); ++i) {
    idx[i] = entries[i].index;
    val[i] = entries[i].value;
  }
  return v;
}

// Components 1 to dim as a dense array.
template <class T>
std::vector<T> dense(const SparseVector<int, T>& v, int dim) {
  // Filling with the default first makes unstored components correct; the loop then overwrites the
  // stored ones. With default 7, entry 2:3 and dim 3 the result is 7, 3, 7.
  std::vector<T> out(dim, v.defaultValue());
  for (int i = 0; i < v.count(); ++i) out[v.indexAt(i) - 1] = v.valueAt(i);
  return out;
}

// Sums in T, so an int vector is compared with int arithmetic. b must be at least as long as a,
// whose size sets the loop.
template <class T>
T denseIp(const std::vector<T>& a, const std::vector<T>& b) {
  T s = 0;
  for (size_t k = 0; k < a.size(); ++k) s += a[k] * b[k];
  return s;
}

template <class T>
T denseSqrDist(const std::vector<T>& a, const std::vector<T>& b) {
  T s = 0;
  for (size_t k = 0; k < a.size(); ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

// A failed write is reported with EXPECT because the fatal ASSERT macros can only be used in
// functions returning void.
KivString textOf(const SparseVector<int, int>& v) {
  UOStrStream out;
  EXPECT_TRUE(v.writeTo(&out));
  return out.str();
}

KivString textOf(const SparseVector<int, double>& v) {
  UOStrStream out;
  EXPECT_TRUE(v.writeTo(&out));
  return out.str();
}

TEST(SparseVector, CopiesShareAndUnlinkDetaches) {
  SparseVector<int, int> a = make<int>(5, 0, {{2, 7}});
  SparseVector<int, int> b = a;
  EXPECT_EQ(a.refCount(), 2);
  EXPECT_EQ(a.payload(), b.payload());
  b.refValues()[0] = 9;  // detaches b
  EXPECT_NE(a.payload(), b.payload());
  EXPECT_EQ(a.valueAt(0), 7);
  EXPECT_EQ(b.valueAt(0), 9);
  EXPECT_EQ(b.dimension(), 5);
  // Assignment gives up b's detached payload (the one holding 9) and shares a's again, so the
  // count returns to 2.
  b = a;
  EXPECT_EQ(a.refCount(), 2);
  // Only b's reference is dropped; a keeps the payload and becomes its sole owner.
  b.destroy();
  EXPECT_TRUE(b.isNull());
  EXPECT_EQ(a.refCount(), 1);
}

TEST(SparseVector, InitReleasesTheOldPayload) {
  SparseVector<int, double> a = make<double>(3, 1.0, {{1, 2.0}});
  SparseVector<int, double> b = a;
  // a moves to a payload of its own while b keeps the old one, which is why b's reference count
  // falls to 1.
  a.init(0, 0, 8, 0.5, false);
  EXPECT_EQ(b.refCount(), 1);
  EXPECT_EQ(a.count(), 0);
  EXPECT_EQ(a.dimension(), 8);
  EXPECT_EQ(a.defaultValue(), 0.5);
}

TEST(SparseVector, AppendGrowsTheArrays) {
  SparseVector<int, int> v;
  // Starting from capacity 0 makes the appends themselves grow the storage. The last one, i = 50,
  // lands at position 49 with value 100.
  v.init(0, 0, 100, 0, false);
  for (int i = 1; i <= 50; ++i) v.append(i, i * 2);
  ASSERT_EQ(v.count(), 50);
  EXPECT_GE(v.capacity(), 50);
  EXPECT_EQ(v.indexAt(49), 50);
  EXPECT_EQ(v.valueAt(49), 100);
}

TEST(SparseVector, AppendArrayStoresOnlyValuesOffTheDefault) {
  SparseVector<int, int> v;  // null: starts empty with default 0
  const int first[] = {0, 3, 0};
  const int second[] = {5, 0};
  // Each call numbers its values onward from the current dimension: the first covers components 1
  // to 3, the second 4 and 5. Only 2:3 and 4:5 differ from the default 0, hence a count of 2.
  ASSERT_TRUE(v.appendArray(3, first));
  ASSERT_TRUE(v.appendArray(2, second));
  EXPECT_EQ(v.dimension(), 5);
  EXPECT_EQ(dense(v, 5), (std::vector<int>{0, 3, 0, 5, 0}));
  EXPECT_EQ(v.count(), 2);
  // A count of 0 succeeds without changing the dimension, and the array pointer may then be null.
  ASSERT_TRUE(v.appendArray(0, nullptr));
  EXPECT_EQ(v.dimension(), 5);

  // Against a non-zero default only the other values are stored.
  SparseVector<int, int> w = make<int>(2, 7, {{1, 1}});
  SparseVector<int, int> shared = w;
  // These become components 3 and 4. The 7 equals the default and is not stored, so 4:8 joins the
  // existing 1:1.
  const int third[] = {7, 8};
  ASSERT_TRUE(w.appendArray(2, third));
  EXPECT_EQ(dense(w, 4), (std::vector<int>{1, 7, 7, 8}));
  EXPECT_EQ(w.count(), 2);
  EXPECT_EQ(shared.dimension(), 2);  // the copy is detached first
  EXPECT_EQ(shared.count(), 1);
}

TEST(SparseVector, AppendArrayRefusesNegativeCountsAndIntOverflow) {
  SparseVector<int, int> v = make<int>(2147483600, 0, {});
  // Only the first element is 1; the remaining 63 are 0 and match the default.
  const int values[64] = {1};
  EXPECT_FALSE(v.appendArray(-1, values));
  // 2147483600 + 64 would pass the largest int, 2147483647. A refused call must leave both
  // dimension and count as they were.
  EXPECT_FALSE(v.appendArray(64, values));
  EXPECT_EQ(v.dimension(), 2147483600);
  EXPECT_EQ(v.count(), 0);
  // 47 is the largest count that still fits, since 2147483600 + 47 = 2147483647. The leading 1 is
  // stored at the old dimension plus one.
  EXPECT_TRUE(v.appendArray(47, values));
  EXPECT_EQ(v.dimension(), 2147483647);
  EXPECT_EQ(v.indexAt(0), 2147483601);
}

TEST(SparseVector, ConvertsIntegerVectorsToReals) {
  SparseVector<int, int> v = make<int>(9, -2, {{3, 4}, {9, 2147483647}});
  SparseVector<int, double> r = convertSparseVectorType(v);
  EXPECT_EQ(r.dimension(), 9);
  EXPECT_EQ(r.defaultValue(), -2.0);
  EXPECT_FALSE(r.infiniteDim());
  ASSERT_EQ(r.count(), 2);
  EXPECT_EQ(r.indexAt(1), 9);
  // A double holds every 32-bit int exactly, so exact equality is the right check even at the
  // largest int.
  EXPECT_EQ(r.valueAt(1), 2147483647.0);
  EXPECT_TRUE(convertSparseVectorType(SparseVector<int, int>()).isNull());
}

// Every pairing of zero and non-zero defaults, with indices stored in one
// vector only, in both, and at the ends of the range.
TEST(SparseVector, InnerProductAndDistanceMatchDenseArithmetic) {
  const int dim = 9;
  struct Case {
    double dx, dy;
  } cases[] = {{0, 0}, {2, 0}, {0, 3}, {2, 3}, {-1.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx=" << c.dx << " dy=" << c.dy);
    // x and y share indices 3 and 9; 1 and 5 are in x only, 2 in y only, and 4, 6, 7 and 8 in
    // neither. For dx=2, dy=3 those last four add 4 * 6 = 24 to an inner product of 30.5 and 4 * 1
    // = 4 to a distance of 66.25.
    SparseVector<int, double> x = make<double>(dim, c.dx, {{1, 4}, {3, -2}, {5, 1.5}, {9, 2}});
    SparseVector<int, double> y = make<double>(dim, c.dy, {{2, 1}, {3, 5}, {9, -1}});
    std::vector<double> a = dense(x, dim), b = dense(y, dim);
    EXPECT_DOUBLE_EQ(SVD::ip(x, y), denseIp(a, b));
    // The swapped call exchanges which vector holds the unmatched entries, so both kinds of
    // mismatch are met on either side.
    EXPECT_DOUBLE_EQ(SVD::ip(y, x), denseIp(a, b));
    EXPECT_DOUBLE_EQ(SVD::sqrDist(x, y), denseSqrDist(a, b));
    EXPECT_DOUBLE_EQ(SVD::sqrDist(y, x), denseSqrDist(a, b));
  }
}

TEST(SparseVector, IntInstancesComputeInIntegers) {
  const int dim = 6;
  int defaults[][2] = {{0, 0}, {1, 0}, {0, 2}, {3, -1}};
  for (auto& d : defaults) {
    // Only component 4 is stored in both. With defaults 3 and -1 the inner product is -2 - 3 - 3 -
    // 6 - 3 + 15 = -2 and the squared distance is 86.
    SparseVector<int, int> x = make<int>(dim, d[0], {{1, 2}, {4, 3}});
    SparseVector<int, int> y = make<int>(dim, d[1], {{4, -2}, {6, 5}});
    std::vector<int> a = dense(x, dim), b = dense(y, dim);
    EXPECT_EQ(SVI::ip(x, y), denseIp(a, b));
    EXPECT_EQ(SVI::sqrDist(x, y), denseSqrDist(a, b));
  }
}

TEST(SparseVector, IntSumsWrapLikeThirtyTwoBitIntegers) {
  SparseVector<int, int> x = make<int>(2, 0, {{1, 65536}, {2, 65536}});
  // 2 * 65536^2 = 2^33 wraps to 0 in 32 bits.
  EXPECT_EQ(SVI::ip(x, x), 0);
}

TEST(SparseVector, NullVectorCountsAsDefaultZero) {
  SparseVector<int, double> null;
  SparseVector<int, double> x = make<double>(4, 1.0, {{2, 3.0}});
  // The null side supplies 0 for each component, so the default 1 of x adds nothing in either
  // argument order.
  EXPECT_DOUBLE_EQ(SVD::ip(x, null), 0.0);
  EXPECT_DOUBLE_EQ(SVD::ip(null, x), 0.0);
  // Components 1, 3, 4 at 1 and component 2 at 3, against zeros.
  EXPECT_DOUBLE_EQ(SVD::sqrDist(x, null), 12.0);
  // With a null x the dimension is 0: y's entry adds (3 - 0)^2 and the
  // correction for components stored in neither is (0 - 1)^2 (0 + 0 - 0 - 1).
  EXPECT_DOUBLE_EQ(SVD::sqrDist(null, x), 8.0);
}

// The sum runs over v's entries. Index 1 is missing from u and takes the 7 passed as third
// argument, index 2 finds u's 3, giving 14 + 12 = 26.
TEST(SparseVector, HelperIpUsesTheDefaultWhereUStoresNothing) {
  SparseVector<int, int> u = make<int>(5, 7, {{2, 3}});
  SparseVector<int, int> v = make<int>(5, 0, {{1, 2}, {2, 4}});
  EXPECT_EQ(SVI::helper_ip(u, v, 7), 2 * 7 + 4 * 3);
}

TEST(SparseVector, WritesTheTextForm) {
  EXPECT_STREQ(textOf(make<int>(10, 0, {{1, 5}, {3, 2}})).c_str(), "( <0> [10] 1:5 3:2 )");
  // The infinite flag wins over the dimension: 10 was passed, yet the text shows [inf].
  EXPECT_STREQ(textOf(make<int>(10, 1, {}, true)).c_str(), "( <1> [inf] )");
  EXPECT_STREQ(textOf(SparseVector<int, int>()).c_str(), "( <0> [inf] )");
  EXPECT_STREQ(textOf(make<double>(4, 0.5, {{2, 2.5}})).c_str(), "( <0.5> [4] 2:2.5 )");
}

// The default and dimension parts are optional: without <...> the default is 0, and without [...]
// the vector is infinite and reports dimension 0. The parentheses may be missing too, and blanks
// are accepted around the colon.
TEST(SparseVector, ReadsTheTextForms) {
  struct Case {
    const char* text;
    bool infinite;
    int dimension;
    int def;
    std::vector<Entry<int> > entries;
  } cases[] = {
      {"(<1> [5] 2:3)", false, 5, 1, {{2, 3}}},
      {"( 2:3 4:1 )", true, 0, 0, {{2, 3}, {4, 1}}},
      {"([inf] 2:3)", true, 0, 0, {{2, 3}}},
      {"( <0> [10] 1:5 3:2 )", false, 10, 0, {{1, 5}, {3, 2}}},
      {"<2> [3] 1 : 4", false, 3, 2, {{1, 4}}},
      {"()", true, 0, 0, {}},
      {"", true, 0, 0, {}},
      // Neither sorted nor checked.
      {"(5:1 2:2)", true, 0, 0, {{5, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    UIStrStream in(c.text);
    SparseVector<int, int> v;
    ASSERT_TRUE(v.readFrom(&in));
    EXPECT_EQ(v.infiniteDim(), c.infinite);
    EXPECT_EQ(v.dimension(), c.dimension);
    EXPECT_EQ(v.defaultValue(), c.def);
    // This must be fatal, because the loop below uses v's count to index c.entries.
    ASSERT_EQ(v.count(), static_cast<int>(c.entries.size()));
    for (int i = 0; i < v.count(); ++i) {
      EXPECT_EQ(v.indexAt(i), c.entries[i].index);
      EXPECT_EQ(v.valueAt(i), c.entries[i].value);
    }
  }
}

TEST(SparseVector, TextRoundTripAndTheCharacterAfterTheParenthesis) {
  SparseVector<int, double> v = make<double>(7, -1.25, {{1, 0.5}, {7, 3}});
  KivString text = textOf(v);
  // The X marks how far the reader went, which the last check uses.
  text += "\nX";
  UIStrStream in(text);
  SparseVector<int, double> w;
  ASSERT_TRUE(w.readFrom(&in));
  EXPECT_EQ(w.dimension(), 7);
  EXPECT_EQ(w.defaultValue(), -1.25);
  ASSERT_EQ(w.count(), 2);
  EXPECT_EQ(w.valueAt(0), 0.5);
  EXPECT_EQ(w.indexAt(1), 7);
  // The line end after ")" is consumed with it; the next byte is left.
  EXPECT_EQ(in.get(), 'X');
}

TEST(SparseVector, RejectsTextThatIsNoEntryList) {
  // In turn: an index that is no number, a value that is no number, and a stray character after a
  // good entry.
  for (const char* text : {"(a:1)", "(1:b 2:3)", "(1:2 ; )"}) {
    SCOPED_TRACE(text);
    UIStrStream in(text);
    SparseVector<int, int> v;
    EXPECT_FALSE(v.readFrom(&in));
  }
}

TEST(SparseVector, BinaryRecordBytes) {
  OBinStream out;
  ASSERT_TRUE(make<int>(5, 1, {{2, 3}}).writeBinary(&out));
  // Little-endian fields: count 1, dimension code 6, default 1, then index 2 and value 3. The code
  // is the dimension plus one, which leaves 0 free to mean infinite.
  const unsigned char expected[] = {1, 0, 0, 0,  6, 0, 0, 0,  1, 0, 0, 0,
                                    2, 0, 0, 0,  3, 0, 0, 0};
  ASSERT_EQ(out.length(), static_cast<int>(sizeof expected));
  EXPECT_EQ(std::memcmp(out.data(), expected, sizeof expected), 0);

  OBinStream real;
  ASSERT_TRUE(make<double>(2, 0.0, {{1, 1.5}}).writeBinary(&real));
  // Count, dimension code, default, index and value: 28 bytes, with the default and the value
  // widened to 8 bytes each for double.
  EXPECT_EQ(real.length(), 4 + 4 + 8 + 4 + 8);
}

TEST(SparseVector, BinaryRoundTrip) {
  SparseVector<int, double> v = make<double>(12, 0.25, {{1, -2.0}, {5, 8.5}, {12, 1e-3}});
  OBinStream out;
  ASSERT_TRUE(v.writeBinary(&out));
  IBinStream in(out);
  SparseVector<int, double> w;
  ASSERT_TRUE(w.readBinary(&in));
  EXPECT_EQ(in.bytesLeft(), 0);
  EXPECT_FALSE(w.infiniteDim());
  EXPECT_EQ(w.dimension(), 12);
  EXPECT_EQ(w.defaultValue(), 0.25);
  ASSERT_EQ(w.count(), 3);
  // Reading allocates room for exactly the stored entries.
  EXPECT_EQ(w.capacity(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.indexAt(i), v.indexAt(i));
    EXPECT_EQ(w.valueAt(i), v.valueAt(i));
  }
}

TEST(SparseVector, NullAndInfiniteVectorsReadBackInfinite) {
  // The second vector was given dimension 9 as well as the infinite flag; the record keeps only
  // the flag, so 9 does not come back. A null vector returns as an initialised empty one.
  for (const SparseVector<int, int>& v : {SparseVector<int, int>(), make<int>(9, 0, {}, true)}) {
    OBinStream out;
    ASSERT_TRUE(v.writeBinary(&out));
    ASSERT_EQ(out.length(), 12);
    EXPECT_EQ(out.data()[4], 0);  // dimension code 0
    IBinStream in(out);
    SparseVector<int, int> w;
    ASSERT_TRUE(w.readBinary(&in));
    EXPECT_FALSE(w.isNull());
    EXPECT_TRUE(w.infiniteDim());
    EXPECT_EQ(w.dimension(), 0);
    EXPECT_EQ(w.count(), 0);
  }
}

TEST(SparseVector, TruncatedRecordsFail) {
  OBinStream out;
  ASSERT_TRUE(make<int>(5, 0, {{1, 1}, {2, 2}}).writeBinary(&out));
  // Two int entries make 12 + 2 * 8 = 28 bytes, so every prefix from 0 to 27 bytes is tried,
  // including cuts inside a field.
  for (int n = 0; n < out.length(); ++n) {
    SCOPED_TRACE(n);
    IBinStream in(out.data(), n);
    SparseVector<int, int> w;
    EXPECT_FALSE(w.readBinary(&in));
  }
}

TEST(SparseVector, StoredCountBeyondTheBytesFailsWithoutAllocating) {
  struct Case {
    int count;
  } cases[] = {{-1}, {0x7FFFFFFF}, {3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    OBinStream out;
    // The record is written by hand in field order, count, dimension code and default, so that the
    // count can disagree with the entries that follow.
    out.write4(c.count);
    out.write4(0u);
    out.write8(0.0);
    out.write4(1);
    out.write8(1.0);  // room for one entry only
    IBinStream in(out);
    SparseVector<int, double> w;
    EXPECT_FALSE(w.readBinary(&in));
  }
}

}  // namespace sparsevector_test
