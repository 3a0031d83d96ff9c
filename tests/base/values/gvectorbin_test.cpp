// Tests of the binary form of GVector: the stored bytes, round trips of
// numbers, strings and records, null against empty, and readers given
// truncated, malformed or oversized input.
#include "base/values/gvectorbin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "tests/base/values/testbytes.h"

namespace gvectorbin_test {

using testbytes::bytesOf;
using testbytes::hexOf;

// Returns the stored bytes of v as hex text. The check inside is not fatal, so after a failed
// write the caller's comparison still runs and shows the bytes that came out.
template <class T>
std::string written(const GVector<T>& v) {
  OBinStream os;
  EXPECT_TRUE(writeBinary(&os, v));
  return hexOf(os);
}

GVector<double> doubles(std::initializer_list<double> xs) {
  GVector<double> v;
  for (double x : xs) v.append(x);
  return v;
}

// A record with its own binary form: one byte; writing 255 fails.
struct Rec {
  int x = 0;
  // The test on 255 comes first and short-circuits, so a refused record adds no byte to the
  // stream.
  bool writeBinary(OBinStream* s) const {
    return x != 255 && s->write1(static_cast<unsigned char>(x));
  }
  bool readBinary(IBinStream* s) {
    // The byte goes through a local, so x keeps its old value when the stream has run out.
    unsigned char c;
    if (!s->read1(c)) return false;
    x = c;
    return true;
  }
};

// --- bytes ---------------------------------------------------------------

TEST(GVectorBinary, ByteExamples) {
  // A short count n is stored as 0x80 + n, here 0x81 for one element. The double follows with its
  // low byte first: 1.5 is 0x3FF8000000000000.
  EXPECT_EQ(written(doubles({1.5})), "81 00 00 00 00 00 00 F8 3F");
  // A null vector is the single byte F9, while an empty one is the count 80; readers must be able
  // to tell them apart.
  EXPECT_EQ(written(GVector<double>()), "F9");
  EXPECT_EQ(written(GVector<double>(0)), "80");
  GVector<int> ints;
  ints << 1 << -2;
  EXPECT_EQ(written(ints), "82 01 00 00 00 FE FF FF FF");
  GVector<unsigned int> u;
  u << 0x12345678u;
  EXPECT_EQ(written(u), "81 78 56 34 12");
  GVector<KivString> s;
  s << KivString("ab") << KivString() << KivString("");
  // Each string carries its own count byte: 82 61 62 is "ab", F9 the null string and 80 the empty
  // one.
  EXPECT_EQ(written(s), "83 82 61 62 F9 80");
}

TEST(GVectorBinary, LongCountUsesFourBytes) {
  // 121 cannot use the one-byte count, since 0x80 + 121 would be 0xF9, the null marker.
  GVector<int> v(121, 7);
  OBinStream os;
  ASSERT_TRUE(writeBinary(&os, v));
  EXPECT_EQ(os.length(), 4 + 121 * 4);
  // The long count has its high byte first, unlike the numbers after it, so a first byte below
  // 0x80 marks the long form. Eleven characters are four hex pairs with three spaces, and 0x79 is
  // 121.
  EXPECT_EQ(hexOf(os).substr(0, 11), "00 00 00 79");
  IBinStream is(os);
  GVector<int> back;
  ASSERT_TRUE(readBinary(&is, back));
  EXPECT_TRUE(back == v);
}

TEST(GVectorBinary, WriteBinaryGVectorUsesTheRecordWriter) {
  GVector<Rec> v(2);
  v.r(0).x = 5;
  v.r(1).x = 200;
  OBinStream os;
  ASSERT_TRUE(writeBinaryGVector(&os, v));
  EXPECT_EQ(hexOf(os), "82 05 C8");
  OBinStream nul;
  ASSERT_TRUE(writeBinaryGVector(&nul, GVector<Rec>()));
  EXPECT_EQ(hexOf(nul), "F9");
  OBinStream d;
  ASSERT_TRUE(writeBinaryGVector(&d, doubles({1.5})));
  EXPECT_EQ(hexOf(d), "81 00 00 00 00 00 00 F8 3F");
}

TEST(GVectorBinary, WriteStopsAtTheFirstFailedElement) {
  GVector<Rec> v(3);
  v.r(0).x = 1;
  v.r(1).x = 255;
  v.r(2).x = 3;
  OBinStream os;
  EXPECT_FALSE(writeBinary(&os, v));
  // The count and the first record are already out when the second fails, and the third is not
  // tried. The count still says three, so a caller must discard the output of a failed write.
  EXPECT_EQ(hexOf(os), "83 01");
  OBinStream os2;
  EXPECT_FALSE(writeBinaryGVector(&os2, v));
}

// --- round trips ---------------------------------------------------------

TEST(GVectorBinary, RoundTrips) {
  GVector<double> d = doubles({0.0, -1.25, 1e300});
  OBinStream os;
  ASSERT_TRUE(writeBinary(&os, d));
  GVector<KivString> s;
  // The 200 characters force the long count inside an element; the null and empty strings need
  // just their one byte.
  s << KivString("x") << KivString() << KivString("") << KivString(200, 'z');
  ASSERT_TRUE(writeBinary(&os, s));

  // Both vectors lie back to back in one stream, so the first read must use up exactly its own
  // bytes for the second to start at its count.
  IBinStream is(os);
  GVector<double> d2;
  GVector<KivString> s2;
  ASSERT_TRUE(readBinary(&is, d2));
  ASSERT_TRUE(readBinary(&is, s2));
  EXPECT_EQ(is.bytesLeft(), 0);
  EXPECT_TRUE(d2 == d);
  ASSERT_EQ(s2.size(), 4);
  EXPECT_TRUE(s2[1].isNull());
  EXPECT_FALSE(s2[2].isNull());
  EXPECT_TRUE(s2 == s);
}

TEST(GVectorBinary, NullAndEmptyReadBack) {
  // The vector starts with an element, so each read has to drop the old contents as well as set
  // the new state.
  GVector<double> v = doubles({1.0});
  KivString nul = bytesOf({0xF9});
  IBinStream a(nul);
  ASSERT_TRUE(readBinary(&a, v));
  EXPECT_TRUE(v.isNull());

  KivString empty = bytesOf({0x80});
  IBinStream b(empty);
  ASSERT_TRUE(readBinary(&b, v));
  EXPECT_FALSE(v.isNull());
  EXPECT_EQ(v.size(), 0);
}

TEST(GVectorBinary, ReadingDetachesASharedVector) {
  GVector<double> v = doubles({1.0, 2.0, 3.0});
  // Both vectors now share one block. The read must give v a block of its own before storing 9.0,
  // or other would change too.
  GVector<double> other = v;
  OBinStream os;
  writeBinary(&os, doubles({9.0}));
  IBinStream is(os);
  ASSERT_TRUE(readBinary(&is, v));
  EXPECT_TRUE(v == doubles({9.0}));
  EXPECT_TRUE(other == doubles({1.0, 2.0, 3.0}));
}

TEST(GVectorBinary, ReadingIntoNullSizesByTheGrowthRule) {
  OBinStream os;
  writeBinary(&os, doubles({1, 2, 3, 4}));
  IBinStream is(os);
  GVector<double> v;
  ASSERT_TRUE(readBinary(&is, v));
  EXPECT_EQ(v.capacity(), 7);  // 4 + 4/2 + 1
}

// --- malformed input -----------------------------------------------------

TEST(GVectorBinary, BadInputFailsAndLeavesTheVectorAlone) {
  struct Case {
    const char* name;
    KivString input;
  };
  // In turn: no count at all, a first byte above the null marker, three of the four bytes of a
  // long count, 2^31-1 doubles with 8 bytes behind them, and two doubles needing 16 bytes with 15
  // present.
  const Case cases[] = {
      {"no bytes", KivString("")},
      {"unused first byte", bytesOf({0xFA, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"short long count", bytesOf({0x00, 0x00, 0x01})},
      {"count past the bytes", bytesOf({0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"two doubles in 15 bytes",
       bytesOf({0x82, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    GVector<double> v = doubles({4.0, 5.0});
    // Comparing the address as well as the values shows that a refused count leads to no
    // reallocation or detach.
    const double* before = v.data();
    IBinStream is(c.input);
    EXPECT_FALSE(readBinary(&is, v)) << c.name;
    EXPECT_EQ(v.data(), before) << c.name;
    EXPECT_TRUE(v == doubles({4.0, 5.0})) << c.name;

    GVector<double> n;
    IBinStream is2(c.input);
    EXPECT_FALSE(readBinary(&is2, n)) << c.name;
    // A failed read must not turn a null vector into an empty one.
    EXPECT_TRUE(n.isNull()) << c.name;
  }
}

TEST(GVectorBinary, CountThatExactlyFitsIsAccepted) {
  // Boundary of the count check: two doubles need 16 bytes and exactly 16 follow the count.
  KivString in = bytesOf({0x82, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
  IBinStream is(in);
  GVector<double> v;
  ASSERT_TRUE(readBinary(&is, v));
  EXPECT_TRUE(v == doubles({1.5, 1.5}));
}

TEST(GVectorBinary, HugeStringCountIsRefusedBeforeSizing) {
  // Strings take at least one byte each: 2^31-1 of them cannot fit in 3.
  KivString in = bytesOf({0x7F, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80});
  IBinStream is(in);
  GVector<KivString> v;
  EXPECT_FALSE(readBinary(&is, v));
  EXPECT_TRUE(v.isNull());
}

TEST(GVectorBinary, TruncatedElementsKeepWhatWasRead) {
  // Three strings announced, the second one cut short.
  KivString in = bytesOf({0x83, 0x81, 'a', 0x85, 'b', 'c'});
  IBinStream is(in);
  GVector<KivString> v;
  // The count 3 passes the check, as five bytes follow it, so the four old elements are cut to
  // three before any string is read. Reading then stops at the second string, which announces five
  // characters and has two; the third keeps "old2".
  v << KivString("old0") << KivString("old1") << KivString("old2") << KivString("old3");
  EXPECT_FALSE(readBinary(&is, v));
  ASSERT_EQ(v.size(), 3);
  EXPECT_STREQ(v[0].c_str(), "a");
  EXPECT_STREQ(v[2].c_str(), "old2");

  // Twelve bytes follow the count where two doubles need 16. With elements of fixed size the
  // shortage shows before any of them is read.
  KivString cut = bytesOf({0x82, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0});
  IBinStream is2(cut);
  GVector<double> d;
  EXPECT_FALSE(readBinary(&is2, d));  // refused by the count check
}

// --- header --------------------------------------------------------------

TEST(GVectorBinaryHeader, SizesWithoutReading) {
  KivString in = bytesOf({0x83, 1, 2, 3});
  IBinStream is(in);
  GVector<Rec> v;
  ASSERT_TRUE(readBinaryGVectorHeader(&is, v));
  EXPECT_EQ(v.size(), 3);
  // Only the count byte is consumed; the elements are left for the caller to read.
  EXPECT_EQ(is.position(), 1);

  GVector<int> shared(5, 1);
  GVector<int> other = shared;
  // Three ints are accepted with three bytes behind the count, so the header check asks for one
  // byte per element and not for sizeof(int).
  IBinStream is2(in);
  ASSERT_TRUE(readBinaryGVectorHeader(&is2, shared));
  EXPECT_EQ(shared.size(), 3);
  // Cutting five shared elements to three detaches first, which leaves other with its five.
  EXPECT_EQ(shared.refCount(), 1);
  EXPECT_EQ(other.size(), 5);
}

TEST(GVectorBinaryHeader, NullMarkerAndBadCounts) {
  GVector<int> v(2, 1);
  KivString nul = bytesOf({0xF9});
  IBinStream a(nul);
  ASSERT_TRUE(readBinaryGVectorHeader(&a, v));
  EXPECT_TRUE(v.isNull());

  const KivString bad[] = {
      bytesOf({0xFB}),
      bytesOf({0x84, 1, 2, 3}),  // four elements in three bytes
      bytesOf({0x7F, 0xFF, 0xFF, 0xFE}),
      KivString(""),
  };
  for (const KivString& in : bad) {
    GVector<int> w(2, 1);
    IBinStream is(in);
    EXPECT_FALSE(readBinaryGVectorHeader(&is, w)) << hexOf(in);
    EXPECT_EQ(w.size(), 2);
  }
}

}  // namespace gvectorbin_test
