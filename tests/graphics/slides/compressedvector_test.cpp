// Compressed display vectors: exact record multiples round-trip, other
// sizes and counts give null vectors, uniform words shrink far below their
// plain size, the stored form, and forged counts that the block cannot
// hold are refused before anything is allocated.
#include <gtest/gtest.h>

#include "base/io/ubinstream.h"
#include "graphics/slides/compressedvector.h"

namespace compressedvector_test {

typedef CompressedVector<unsigned char> Bytes;
typedef CompressedVector<unsigned int> Words;

GVector<unsigned char> bytes(int n) {
  GVector<unsigned char> v(n);
  for (int i = 0; i < n; ++i) v.r(i) = static_cast<unsigned char>(i * 7 % 5);
  return v;
}

TEST(CompressedVector, RecordMultiplesRoundTrip) {
  GVector<unsigned char> v = bytes(22);
  Bytes c = Bytes::compress(v, 11);
  EXPECT_EQ(c.count, 22);
  EXPECT_FALSE(c.data.isNull());
  GVector<unsigned char> back = Bytes::decompress(c, 11);
  ASSERT_EQ(back.size(), 22);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(back[i], v[i]) << i;
}

TEST(CompressedVector, OtherSizesGiveNullVectors) {
  Bytes c = Bytes::compress(bytes(23), 11);
  EXPECT_EQ(c.count, 0);
  EXPECT_TRUE(c.data.isNull());
  GVector<unsigned char> empty = Bytes::decompress(c, 11);
  EXPECT_FALSE(empty.isNull());
  EXPECT_EQ(empty.size(), 0);
  Bytes ten = Bytes::compress(bytes(10), 1);
  EXPECT_TRUE(Bytes::decompress(ten, 3).isNull());  // 10 is no multiple of 3
}

TEST(CompressedVector, UniformWordsShrink) {
  Words c = Words::compress(GVector<unsigned int>(10000, 0x41u), 1);
  EXPECT_EQ(c.count, 10000);
  EXPECT_LT(c.data.length(), 400);
  GVector<unsigned int> back = Words::decompress(c, 1);
  ASSERT_EQ(back.size(), 10000);
  for (int i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], 0x41u);
}

TEST(CompressedVector, StoredForm) {
  Bytes c = Bytes::compress(bytes(22), 11);
  OBinStream os;
  ASSERT_TRUE(c.writeBinary_oldc(&os));
  // int32 count, little-endian, then the old-form string.
  EXPECT_EQ(static_cast<unsigned char>(os.c_str()[0]), 22);
  EXPECT_EQ(static_cast<unsigned char>(os.c_str()[4]), 0x80 + c.data.length());
  IBinStream is(os.c_str(), os.length());
  Bytes back;
  ASSERT_TRUE(back.readBinary_oldc(&is));
  EXPECT_EQ(back.count, 22);
  EXPECT_TRUE(back.data == c.data);
  // Count 0 and an empty string: an empty vector.
  const char zero[] = {0, 0, 0, 0, '\x80'};
  IBinStream z(zero, sizeof zero);
  Bytes e;
  ASSERT_TRUE(e.readBinary_oldc(&z));
  EXPECT_EQ(Bytes::decompress(e, 1).size(), 0);
  EXPECT_FALSE(Bytes::decompress(e, 1).isNull());
  IBinStream shortStream(zero, 3);
  EXPECT_FALSE(e.readBinary_oldc(&shortStream));
}

TEST(CompressedVector, ForgedCountsAreRefused) {
  // A one-record code holds any count in a few bytes: the count is capped.
  Words one = Words::compress(GVector<unsigned int>(4, 9u), 1);
  one.count = 0x7FFFFFF0;
  EXPECT_TRUE(Words::decompress(one, 1).isNull());
  // A plain block must hold every record.
  Words plain = Words::compress(GVector<unsigned int>(3, 0u), 1);
  plain.data = KivString("\0\1\2\3\4", 5);
  plain.count = 2;
  EXPECT_TRUE(Words::decompress(plain, 1).isNull());
  plain.count = 1;
  GVector<unsigned int> v = Words::decompress(plain, 1);
  ASSERT_EQ(v.size(), 1);
  EXPECT_EQ(v[0], 0x04030201u);
}

}  // namespace compressedvector_test
