// Tests of the block compressor: exact stored bytes of the small cases, the
// code-length computation against an independent Huffman cost, blocks equal
// to the reference coder's, round trips over element widths and
// distributions, and malformed or truncated blocks.
#include "base/io/memcompress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivstring.h"
#include "tests/base/io/memcompressref.h"

namespace memcompress_test {

typedef std::vector<unsigned char> Bytes;

Bytes bytesOf(const KivString& s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  return Bytes(p, p + s.length());
}

// Records of n bytes packed back to back, built from one tag byte each.
Bytes recordsFromTags(const std::string& tags, int n) {
  // Byte k of a record is its tag plus k: tag W with n 4 gives W X Y Z. Records of different tags
  // differ in every byte, although their byte ranges overlap.
  Bytes out;
  for (char c : tags)
    for (int k = 0; k < n; ++k) out.push_back(static_cast<unsigned char>(c + k));
  return out;
}

// Stride 0 means records packed without gaps. The record count is the data size divided by n; the
// block does not hold it, so the decoding side must be told.
KivString compressBytes(const Bytes& data, unsigned long n, unsigned long width = 1) {
  return MemCompress::compress(static_cast<int>(data.size() / n), data.data(), n, 0, width);
}

// Decompresses a whole block into count packed records; false on rejection.
bool decodeBytes(const Bytes& block, int count, unsigned long n, Bytes& out,
                 unsigned long width = 1) {
  out.assign(static_cast<size_t>(count) * n, 0xEE);
  return MemCompress::decompress(block.data(), count, out.data(), n, 0, width, block.size(),
                                 nullptr);
}

// The cost sum(w x depth) of an optimal prefix code, by the textbook heap.
long long huffmanCost(const std::vector<int>& weights) {
  if (weights.size() < 2) return 0;
  std::priority_queue<long long, std::vector<long long>, std::greater<long long>> q;
  for (int w : weights) q.push(w);
  long long cost = 0;
  while (q.size() > 1) {
    long long a = q.top();
    q.pop();
    long long b = q.top();
    q.pop();
    // Every merge puts the records below it one bit deeper, so the merged weights add up to the
    // cost. For 1, 1, 2, 4 the merges are 2, 4 and 8, in sum 14, the same as 1x3 + 1x3 + 2x2 +
    // 4x1.
    cost += a + b;
    q.push(a + b);
  }
  return cost;
}

// Fibonacci-like counts of d distinct records of n bytes (the last byte
// numbers them), in source order.
Bytes fibonacciRecordsOfSize(int d, unsigned long n) {
  // The counts run 1, 1, 2, 3, 5 and so on, which drives a Huffman tree to its greatest depth: d
  // distinct records give a longest code of d - 1 bits. With d 5 the lengths are 4, 4, 3, 2, 1.
  Bytes out;
  long long a = 1, b = 1;
  for (int i = 0; i < d; ++i) {
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(a) * n, 0x33);
    for (long long k = 1; k <= a; ++k) out[at + k * n - 1] = static_cast<unsigned char>(i);
    long long c = a + b;
    a = b;
    b = c;
  }
  return out;
}

Bytes fibonacciRecords(int d) { return fibonacciRecordsOfSize(d, 1); }

// The header has 2 bytes for the form and the longest length, then one count per length: one byte
// each up to length 7, two up to 15, four beyond. So 8 gives 2 + 7 + 2 = 11, and 24 gives 2 + 7 +
// 16 + 36 = 61.
TEST(MemCompressHelpers, HeaderSizeByLongestCode) {
  const int cases[][2] = {{-1, 2}, {0, 2}, {1, 3}, {7, 9}, {8, 11}, {15, 25}, {16, 29}, {24, 61}};
  for (const auto& c : cases)
    EXPECT_EQ(MemCompress::sizeBinaryLengthHeaderUniqs24(c[0]), c[1]) << "Lmax " << c[0];
}

// There are at most 2^L codes of length L, so 128 is the largest count for length 7 and fits one
// byte, while length 8 can need 256 and so two. Numbers are little-endian, and the four-byte form
// keeps the sign of -2.
TEST(MemCompressHelpers, LengthNumbersTakeTheWidthTheirLengthNeeds) {
  struct Case {
    int len, number;
    Bytes bytes;
  } cases[] = {{1, 1, {0x01}},
               {7, 128, {0x80}},
               {8, 0x1234, {0x34, 0x12}},
               {15, 0x8000, {0x00, 0x80}},
               {16, 0x01020304, {0x04, 0x03, 0x02, 0x01}},
               {24, -2, {0xFE, 0xFF, 0xFF, 0xFF}}};
  for (const Case& c : cases) {
    OBinStream os;
    ASSERT_TRUE(MemCompress::writeBinaryLengthStat(&os, c.len, c.number));
    EXPECT_EQ(bytesOf(os), c.bytes) << "length " << c.len;
    IBinStream is(os);
    int back = 0;
    ASSERT_TRUE(MemCompress::readBinaryLengthStat(&is, c.len, back));
    EXPECT_EQ(back, c.number);
    // One byte short: the read fails and the number stays as it was.
    IBinStream cut(os.data(), os.length() - 1);
    int untouched = 77;
    EXPECT_FALSE(MemCompress::readBinaryLengthStat(&cut, c.len, untouched));
    EXPECT_EQ(untouched, 77);
  }
}

TEST(MemCompressHelpers, CodeLengthsOfSmallWeightLists) {
  struct Case {
    std::vector<int> weights, lengths;
  } cases[] = {{{7}, {0}},
               {{1, 1}, {1, 1}},
               {{1, 1, 2, 4}, {3, 3, 2, 1}},
               {{5, 5, 5, 5}, {2, 2, 2, 2}},
               {{1, 1, 1, 1, 4, 8}, {4, 4, 4, 4, 2, 1}},
               {{1, 2, 3, 4, 5}, {3, 3, 2, 2, 2}}};
  for (Case& c : cases) {
    // calcCodeLengths overwrites the weights with the lengths, so it works on a copy. The weights
    // are passed in ascending order, and the lengths come back in the same positions, longest
    // first.
    std::vector<int> a = c.weights;
    MemCompress::calcCodeLengths(static_cast<int>(a.size()), a.data());
    EXPECT_EQ(a, c.lengths);
  }
}

TEST(MemCompressHelpers, CodeLengthsAreOptimalCompleteAndNonIncreasing) {
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 300; ++trial) {
    int d = 2 + static_cast<int>(rng() % 60);
    std::vector<int> w(d);
    for (int& x : w) x = 1 + static_cast<int>(rng() % (trial % 3 == 0 ? 4 : 1000));
    std::sort(w.begin(), w.end());
    std::vector<int> len = w;
    MemCompress::calcCodeLengths(d, len.data());
    long long cost = 0;
    double kraft = 0;
    for (int i = 0; i < d; ++i) {
      cost += static_cast<long long>(w[i]) * len[i];
      kraft += std::ldexp(1.0, -len[i]);
      if (i > 0) {
        EXPECT_LE(len[i], len[i - 1]);
      }
    }
    // Optimal codes for one weight list can differ in their lengths but not in their cost, so the
    // cost is compared.
    EXPECT_EQ(cost, huffmanCost(w)) << "trial " << trial;
    // A Kraft sum of 1 means that the code is complete: no bit pattern is left without a record.
    EXPECT_DOUBLE_EQ(kraft, 1.0);
  }
}

TEST(MemCompressBlock, CountZeroGivesEmptyStringAndDecodesWithoutReading) {
  unsigned char src = 1;
  KivString block = MemCompress::compress(0, &src, 4, 0, 1);
  EXPECT_FALSE(block.isNull());
  EXPECT_EQ(block.length(), 0);
  unsigned char dst[4] = {9, 9, 9, 9};
  // The null string is accepted as source because a count of 0 needs no input; with count 1 the
  // same source is refused further down.
  EXPECT_TRUE(MemCompress::decompress(KivString(), 0, dst, 4, 0, 1));
  for (unsigned char c : dst) EXPECT_EQ(c, 9);
}

// Refused are a negative count, the widths 3 and 16, a record size of 0, and a size that is not a
// multiple of the width, as 6 is not of 4.
TEST(MemCompressBlock, BadArgumentsGiveTheNullString) {
  unsigned char src[16] = {0};
  struct Case {
    int count;
    unsigned long n, width;
  } cases[] = {{-1, 4, 1}, {2, 4, 3}, {2, 4, 16}, {2, 0, 1}, {2, 6, 4}};
  for (const Case& c : cases)
    EXPECT_TRUE(MemCompress::compress(c.count, src, c.n, 0, c.width).isNull())
        << c.count << " " << c.n << " " << c.width;
}

TEST(MemCompressBlock, SizesBeyondAStringAreRefusedBeforeReading) {
  // count x n + 1 exceeds 2^31 - 1; the source (one byte) must not be read.
  unsigned char one = 0;
  // 0x40000000 x 2 + 1 is 2^31 + 1, two more than a string can hold. In the last case below the
  // records alone would fit, and the extra form byte takes the size to 2^31.
  EXPECT_TRUE(MemCompress::compress(0x40000000, &one, 2, 0, 1).isNull());
  EXPECT_TRUE(MemCompress::compress(2, &one, 1UL << 40, 0, 1).isNull());
  MemCompress mc;
  EXPECT_FALSE(mc.setData(0x7FFFFFFF, &one, 1, 0, 1));
}

TEST(MemCompressBlock, TenEqualRecordsStoreTheRecordOnce) {
  Bytes data;
  for (int i = 0; i < 10; ++i) data.insert(data.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  // The second byte is the longest code length, 0 here: ten records take no code bits, and the
  // decoder repeats the one stored record as often as the caller's count says.
  Bytes block = bytesOf(compressBytes(data, 4));
  EXPECT_EQ(block, (Bytes{0x01, 0x00, 0xDE, 0xAD, 0xBE, 0xEF}));
  Bytes out;
  ASSERT_TRUE(decodeBytes(block, 10, 4, out));
  EXPECT_EQ(out, data);
}

TEST(MemCompressBlock, OneRecordIsStoredPlainly) {
  Bytes data = {1, 2, 3, 4};
  Bytes block = bytesOf(compressBytes(data, 4));
  // Coded, the record would take 2 + 4 bytes; the plain form takes 5 with its form byte and is
  // chosen as the smaller.
  EXPECT_EQ(block, (Bytes{0x00, 1, 2, 3, 4}));
  Bytes out;
  ASSERT_TRUE(decodeBytes(block, 1, 4, out));
  EXPECT_EQ(out, data);
}

TEST(MemCompressBlock, CanonicalCodeOfFourTwoOneOne) {
  // W four times, X twice, Y and Z once; Y sorts before Z by bytes.
  Bytes data = recordsFromTags("WWXYWXZW", 4);
  Bytes block = bytesOf(compressBytes(data, 4));
  Bytes expected = {0x01, 0x03, 0x02, 0x01, 0x01};  // Lmax 3; 2, 1, 1 codes of length 3, 2, 1
  // Records are stored by ascending count and, among equals, by their bytes, the order in which
  // codes are given out. The longest length starts at 0, the next shorter at (start + number of
  // codes) / 2: length 3 has 000 and 001, length 2 has (0 + 2) / 2 = 01, length 1 has (1 + 1) / 2
  // = 1.
  for (const char* r : {"Y", "Z", "X", "W"}) {
    Bytes rec = recordsFromTags(r, 4);
    expected.insert(expected.end(), rec.begin(), rec.end());
  }
  // W=1 W=1 X=01 Y=000 W=1 X=01 Z=001 W=1: 11010001 010011(00)
  expected.push_back(0xD1);
  expected.push_back(0x4C);
  EXPECT_EQ(block, expected);
  Bytes out;
  ASSERT_TRUE(decodeBytes(block, 8, 4, out));
  EXPECT_EQ(out, data);
}

TEST(MemCompressBlock, EmptyCodeLengthBetweenUsedOnesDecodes) {
  // Counts 1, 1, 1, 1, 4, 8 give lengths 4, 4, 4, 4, 2, 1: no code of length 3.
  Bytes data = recordsFromTags("ABCDEEEEFFFFFFFF", 2);
  // An unused length still halves the start: (0 + 4) / 2 = 2 for length 3, then (2 + 0) / 2 = 1
  // for length 2, which makes the codes 0000 to 0011, 01 and 1.
  Bytes block = bytesOf(compressBytes(data, 2, 2));
  ASSERT_GE(block.size(), 6u);
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 6), (Bytes{0x01, 0x04, 0x04, 0x00, 0x01, 0x01}));
  Bytes out;
  ASSERT_TRUE(decodeBytes(block, 16, 2, out, 2));
  EXPECT_EQ(out, data);
}

TEST(MemCompressBlock, LongestCodeLimitIsTwentyFourBits) {
  Bytes at24 = fibonacciRecords(25);  // lengths 24, 24, 23, ..., 1
  KivString block = compressBytes(at24, 1);
  ASSERT_FALSE(block.isNull());
  Bytes b = bytesOf(block);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 24);
  Bytes out;
  ASSERT_TRUE(decodeBytes(b, static_cast<int>(at24.size()), 1, out));
  EXPECT_EQ(out, at24);
  // 26 distinct records need a code of 25 bits, one over the limit. compress then gives the null
  // string instead of falling back to the plain form, and setData leaves no analysis behind.
  for (int d : {26, 30}) {
    Bytes over = fibonacciRecords(d);
    EXPECT_TRUE(compressBytes(over, 1).isNull()) << d << " distinct records";
    MemCompress mc;
    EXPECT_FALSE(mc.setData(static_cast<int>(over.size()), over.data(), 1, 0, 1));
    EXPECT_EQ(mc.uncompressedSize(), 0);
  }
}

TEST(MemCompressBlock, SourceStrideReadsOnlyTheFirstNBytes) {
  Bytes packed = recordsFromTags("abcaab", 3);
  Bytes strided;
  for (size_t i = 0; i < packed.size(); i += 3) {
    strided.insert(strided.end(), packed.begin() + i, packed.begin() + i + 3);
    // The first gap byte changes from record to record, so equal records would look different if
    // the gap were read as part of them.
    strided.insert(strided.end(), {static_cast<unsigned char>(i), 0x5A, 0x77, 0x01, 0x02});
  }
  KivString expected = MemCompress::compress(6, packed.data(), 3, 0, 1);
  KivString got = MemCompress::compress(6, strided.data(), 3, 8, 1);
  EXPECT_EQ(bytesOf(got), bytesOf(expected));
  // A plain block copies the strided records the same way.
  Bytes two = recordsFromTags("ab", 3);
  Bytes twoStrided = {two[0], two[1], two[2], 0xFF, 0xFF, two[3], two[4], two[5], 0xFF, 0xFF};
  // Two distinct 3-byte records would take 3 + 6 + 1 = 10 bytes coded against 7 plain, hence form
  // byte 0.
  EXPECT_EQ(bytesOf(MemCompress::compress(2, twoStrided.data(), 3, 5, 1)),
            (Bytes{0x00, two[0], two[1], two[2], two[3], two[4], two[5]}));
}

TEST(MemCompressBlock, DestinationStrideWritesOnlyTheFirstNBytes) {
  Bytes data = recordsFromTags("qqrqsqqr", 2);
  for (bool plain : {false, true}) {
    // The plain block is put together by hand because the compressor picks the coded form for this
    // data: 12 bytes against 17.
    Bytes block = plain ? Bytes{0x00} : bytesOf(compressBytes(data, 2, 2));
    if (plain) block.insert(block.end(), data.begin(), data.end());
    ASSERT_EQ(block[0], plain ? 0 : 1);
    Bytes out(8 * 5, 0xEE);
    ASSERT_TRUE(
        MemCompress::decompress(block.data(), 8, out.data(), 2, 5, 2, block.size(), nullptr));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(out[i * 5], data[i * 2]);
      EXPECT_EQ(out[i * 5 + 1], data[i * 2 + 1]);
      for (int k = 2; k < 5; ++k) EXPECT_EQ(out[i * 5 + k], 0xEE) << "gap byte " << i << "," << k;
    }
  }
}

TEST(MemCompressBlock, RoundTripsOverWidthsAndDistributions) {
  std::mt19937 rng(777);
  struct Shape {
    unsigned long n, width;
  } shapes[] = {{1, 1}, {3, 1}, {2, 2}, {6, 2}, {4, 4}, {12, 4}, {8, 8}, {16, 8}};
  // Each distribution draws a record number; the records come from a table.
  std::vector<std::function<int()>> draws = {
      [&] { return static_cast<int>(rng() % 3); },                     // few, uniform
      [&] { return static_cast<int>(rng() % 200); },                   // many, uniform
      [&] { return static_cast<int>(std::geometric_distribution<int>(0.3)(rng)); },  // skewed
      [&] { return static_cast<int>(rng()); },                         // nearly all distinct
  };
  for (const Shape& s : shapes) {
    for (size_t d = 0; d < draws.size(); ++d) {
      for (int count : {1, 2, 7, 500}) {
        Bytes data(static_cast<size_t>(count) * s.n);
        for (int i = 0; i < count; ++i) {
          // The drawn number seeds a generator of its own, so equal numbers give equal records,
          // and how often a number is drawn sets how often its record occurs.
          std::mt19937 rec(static_cast<unsigned>(draws[d]()));
          for (unsigned long k = 0; k < s.n; ++k) data[i * s.n + k] = static_cast<unsigned char>(rec());
        }
        KivString block = MemCompress::compress(count, data.data(), s.n, 0, s.width);
        ASSERT_FALSE(block.isNull());
        EXPECT_LE(block.length(), count * static_cast<int>(s.n) + 1);
        Bytes out(data.size(), 0xEE);
        ASSERT_TRUE(MemCompress::decompress(block, count, out.data(), s.n, 0, s.width))
            << "n " << s.n << " distribution " << d << " count " << count;
        EXPECT_EQ(out, data);
        if (d == 0 && count == 500) {
          EXPECT_EQ(block[0], 1) << "few distinct records compress";
        }
      }
    }
  }
}

// The record arrays of the comparison with the reference coder, for one
// record size n; every array is count records packed back to back.
struct Input {
  std::string what;
  Bytes data;
};

std::vector<Input> referenceInputs(unsigned long n) {
  std::mt19937 rng(static_cast<unsigned>(n) * 7 + 1);
  // The bytes of record number id: distinct ids give distinct records (the
  // low bytes hold the id), the rest scrambled.
  auto recordOf = [n](uint32_t id) {
    Bytes r(n);
    uint64_t x = id * 0x9E3779B97F4A7C15ull + 1;
    for (unsigned long k = 0; k < n; ++k) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9ull;
      r[k] = static_cast<unsigned char>(x >> 56);
    }
    // The id overwrites the last bytes, lowest byte last. With n 1 just 8 bits of it remain, so
    // ids 1 and 257 give the same record.
    for (unsigned long k = 0; k < n && k < 4; ++k)
      r[n - 1 - k] = static_cast<unsigned char>(id >> (8 * k));
    return r;
  };
  auto arrayOf = [&](const std::vector<uint32_t>& ids) {
    Bytes out;
    for (uint32_t id : ids) {
      Bytes r = recordOf(id);
      out.insert(out.end(), r.begin(), r.end());
    }
    return out;
  };
  std::vector<uint32_t> skewed(3001);
  for (uint32_t& id : skewed) id = static_cast<uint32_t>(std::geometric_distribution<int>(0.05)(rng));
  // The same records with the same counts, so the code table equals that of the random array and
  // the difference lies in the bit stream.
  std::vector<uint32_t> sorted = skewed;
  std::sort(sorted.begin(), sorted.end());
  std::vector<uint32_t> distinct(n == 1 ? 256 : 5000);  // past the dictionary's first size
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint32_t>(i);
  std::vector<uint32_t> large(1 << 19);
  for (uint32_t& id : large) {
    uint32_t x = static_cast<uint32_t>(rng());
    // An x of 20 gives 20 % 8 = 4 and so id 4; an x of 13 gives 5 and so id 13. An x % 8 below 5
    // leaves ten values of x % 16, so about five eighths of the draws share ten ids.
    id = x % 8 < 5 ? x % 16 : x % 20000;  // many distinct records, some very common
  }
  return {{"random", arrayOf(skewed)},
          {"sorted", arrayOf(sorted)},
          {"constant", arrayOf(std::vector<uint32_t>(777, 42))},
          {"every record distinct", arrayOf(distinct)},
          {"a single record", arrayOf({9})},
          {"longest code", fibonacciRecordsOfSize(25, n)},
          {"largest block", n == 4 ? arrayOf(large) : Bytes()}};
}

TEST(MemCompressBlock, BlocksEqualTheReferenceCodersAndRoundTrip) {
  struct Shape {
    unsigned long n, width, gap;
  } shapes[] = {{1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {4, 4, 0}, {4, 2, 3},
                {8, 8, 0}, {12, 4, 0}, {16, 8, 5}};
  for (const Shape& s : shapes) {
    for (const Input& in : referenceInputs(s.n)) {
      if (in.data.empty()) continue;
      const int count = static_cast<int>(in.data.size() / s.n);
      const unsigned long stride = s.n + s.gap;
      Bytes src(static_cast<size_t>(count) * stride, 0x5A);
      for (int i = 0; i < count; ++i)
        std::memcpy(&src[i * stride], &in.data[i * s.n], s.n);
      const std::string what = in.what + ", n " + std::to_string(s.n) + ", stride " +
                               std::to_string(stride);
      Bytes block = bytesOf(MemCompress::compress(count, src.data(), s.n, stride, s.width));
      // The reference coder is given no width: the width may change how records are read, but must
      // not change the block.
      Bytes expected = bytesOf(memcompressref::compress(count, src.data(), s.n, stride));
      ASSERT_EQ(block.size(), expected.size()) << what;
      EXPECT_TRUE(block == expected) << what;
      Bytes out;
      ASSERT_TRUE(decodeBytes(block, count, s.n, out, s.width)) << what;
      EXPECT_TRUE(out == in.data) << what;
    }
  }
}

TEST(MemCompressBlock, EveryTruncationOfAValidBlockFails) {
  std::mt19937 rng(99);
  Bytes skewed(300 * 4);
  for (size_t i = 0; i < skewed.size(); i += 4) {
    int r = std::geometric_distribution<int>(0.4)(rng);
    std::memcpy(&skewed[i], &r, 4);
  }
  // The samples include a block without code bits, one in the plain form, and one whose header has
  // counts of four bytes: 18 Fibonacci counts give a longest code of 17.
  struct Sample {
    Bytes data;
    unsigned long n;
  } samples[] = {{recordsFromTags("WWXYWXZW", 4), 4},
                 {recordsFromTags("ZZZZZZZZZZ", 4), 4},
                 {recordsFromTags("P", 4), 4},
                 {skewed, 4},
                 {fibonacciRecords(18), 1}};
  for (const Sample& s : samples) {
    int count = static_cast<int>(s.data.size() / s.n);
    Bytes block = bytesOf(compressBytes(s.data, s.n));
    Bytes out;
    ASSERT_TRUE(decodeBytes(block, count, s.n, out));
    ASSERT_EQ(out, s.data);
    for (size_t len = 0; len < block.size(); ++len) {
      // An exact-size heap copy lets the address sanitizer catch any overread.
      std::unique_ptr<unsigned char[]> heap(new unsigned char[len]);
      std::memcpy(heap.get(), block.data(), len);
      Bytes dst(static_cast<size_t>(count) * s.n);
      EXPECT_FALSE(MemCompress::decompress(heap.get(), count, dst.data(), s.n, 0, 1, len, nullptr))
          << "prefix of " << len << " of " << block.size() << " bytes";
    }
  }
}

TEST(MemCompressBlock, MalformedHeadersAreRejected) {
  const Bytes rec = {1, 2};
  auto with = [&](Bytes head, Bytes tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // All rows use records of 2 bytes. In the row of the far index the stream is 32 zero bits, then
  // 0x08, so the first 1 is bit 37 of 136. The code 1 means index 1, while the one stored record
  // has index 0.
  struct Case {
    const char* what;
    Bytes block;
    int count;
  } cases[] = {
      {"form byte 2", {0x02, 0x00, 1, 2}, 1},
      {"form byte FF", {0xFF, 0x00, 1, 2}, 1},
      {"Lmax 25", with({0x01, 25}, Bytes(100, 0)), 1},
      {"no Lmax byte", {0x01}, 1},
      {"no distinct records", {0x01, 0x01, 0x00, 0x00}, 2},
      {"more distinct records than records", with({0x01, 0x01, 0x02}, {1, 2, 3, 4, 0x40}), 1},
      {"negative number of a long length",
       with({0x01, 16, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(15 * 2 + 4 + 16, 0)), 4},
      {"plain form one byte short", {0x00, 1, 2, 3}, 2},
      {"single record missing a byte", {0x01, 0x00, 1}, 3},
      {"decoded index not below D", with({0x01, 0x01, 0x01}, with(rec, {0x80})), 1},
      // Lmax 1, one code "0": a "1" in the middle of a long stream.
      {"decoded index not below D far into the stream",
       with({0x01, 0x01, 0x01}, with(rec, with(Bytes(4, 0), with({0x08}, Bytes(12, 0))))), 136},
  };
  for (const Case& c : cases) {
    Bytes out;
    EXPECT_FALSE(decodeBytes(c.block, c.count, 2, out)) << c.what;
  }
  // The incomplete code above decodes its one valid code word, also in a
  // long stream.
  Bytes ok = with({0x01, 0x01, 0x01}, with(rec, {0x00}));
  Bytes out;
  EXPECT_TRUE(decodeBytes(ok, 1, 2, out));
  EXPECT_EQ(out, rec);
  EXPECT_TRUE(decodeBytes(with({0x01, 0x01, 0x01}, with(rec, Bytes(17, 0))), 136, 2, out));
}

TEST(MemCompressBlock, TableWithAnEmptyLengthOfOddStartDecodesByTheSearch) {
  // Two codes of length 3, none of length 2, one of length 1: start(3) 0,
  // start(2) 1, start(1) 0, so the first code of length 2 lies above that
  // of length 1. The search over the lengths decides: 001 is record 1, 000
  // record 0, and a 0 followed by a 1 is the length-1 code of record 2.
  // Records 1 and 0 twelve times (001000 each), then record 2.
  Bytes block = {0x01, 0x03, 0x02, 0x00, 0x01, 'a', 'A', 'b', 'B', 'c', 'C'};
  for (int i = 0; i < 3; ++i) block.insert(block.end(), {0x20, 0x82, 0x08});
  // The bits 010, read as a length-3 code, would be 2, past the two codes of that length, so the
  // leading 0 counts as the code of length 1. It is the 25th record, and the bits after it are not
  // needed.
  block.push_back(0x40);
  Bytes expected;
  for (int i = 0; i < 12; ++i) expected.insert(expected.end(), {'b', 'B', 'a', 'A'});
  expected.insert(expected.end(), {'c', 'C'});
  Bytes out;
  ASSERT_TRUE(decodeBytes(block, 25, 2, out, 2));
  EXPECT_EQ(out, expected);
}

TEST(MemCompressBlock, HugeRecordSizesFailWithoutOverflow) {
  // Four records of 2^62 bytes make 2^64, which wraps to 0 in 64-bit arithmetic. A length check on
  // the plain product would then pass, and the copy would run far outside both buffers.
  const unsigned long huge = 1UL << 62;
  Bytes plain = {0x00, 1, 2, 3, 4};
  Bytes twoDistinct = {0x01, 0x01, 0x02, 1, 2, 3, 4, 0x40};
  Bytes out(16);
  for (const Bytes* b : {&plain, &twoDistinct}) {
    EXPECT_FALSE(MemCompress::decompress(b->data(), 4, out.data(), huge, 1, 1, b->size(), nullptr));
    EXPECT_FALSE(
        MemCompress::decompress(b->data(), 0x7FFFFFFF, out.data(), 8, 0, 8, b->size(), nullptr));
  }
}

TEST(MemCompressBlock, DecompressRefusesBadArguments) {
  Bytes block = {0x00, 1, 2, 3, 4};
  unsigned char out[8];
  EXPECT_FALSE(MemCompress::decompress(block.data(), -1, out, 4, 0, 1, block.size(), nullptr));
  EXPECT_FALSE(MemCompress::decompress(block.data(), 1, out, 4, 0, 3, block.size(), nullptr));
  EXPECT_FALSE(MemCompress::decompress(block.data(), 1, out, 0, 0, 1, block.size(), nullptr));
  EXPECT_FALSE(MemCompress::decompress(KivString(), 1, out, 4, 0, 1));
  // Width 4 is accepted although the records start one byte into the block, so the source need not
  // be aligned to the width.
  EXPECT_TRUE(MemCompress::decompress(block.data(), 1, out, 4, 0, 4, block.size(), nullptr));
}

TEST(MemCompressBlock, RandomCorruptionNeverReadsOutOfBounds) {
  std::mt19937 rng(4242);
  Bytes data;
  for (int i = 0; i < 400; ++i) {
    unsigned short v = static_cast<unsigned short>(std::geometric_distribution<int>(0.2)(rng));
    data.push_back(static_cast<unsigned char>(v));
    data.push_back(static_cast<unsigned char>(v >> 8));
  }
  Bytes block = bytesOf(compressBytes(data, 2, 2));
  ASSERT_EQ(block[0], 1);
  // No result is checked, because a changed block can still decode, for instance when just the
  // bytes of a stored record changed. What is tested is memory access: source and destination are
  // heap arrays of exact size, so the address sanitizer reports a step outside either.
  for (int trial = 0; trial < 3000; ++trial) {
    Bytes bad = block;
    int flips = 1 + static_cast<int>(rng() % 3);
    for (int f = 0; f < flips; ++f) {
      size_t at = rng() % (trial % 2 ? bad.size() : 12);  // half of them in the header
      bad[at] = static_cast<unsigned char>(rng());
    }
    size_t len = bad.size() - (trial % 5 == 0 ? rng() % bad.size() : 0);
    std::unique_ptr<unsigned char[]> heap(new unsigned char[len]);  // exact size
    std::memcpy(heap.get(), bad.data(), len);
    std::unique_ptr<unsigned char[]> dst(new unsigned char[data.size()]);
    MemCompress::decompress(heap.get(), 400, dst.get(), 2, 0, 2, len, nullptr);
  }
}

TEST(MemCompressAnalysis, SizesAndWritersOfBothForms) {
  MemCompress mc;
  EXPECT_EQ(mc.uncompressedSize(), 0);
  unsigned char buf[64];
  EXPECT_FALSE(mc.writeCompressed(buf));
  EXPECT_FALSE(mc.writeUncompressed(buf));
  EXPECT_TRUE(mc.statistics().isNull());

  Bytes data = recordsFromTags("WWXYWXZW", 4);
  ASSERT_TRUE(mc.setData(8, data.data(), 4, 0, 4));
  EXPECT_EQ(mc.uncompressedSize(), 33);
  // Header with longest code 3, four distinct records of 4 bytes, and 14 code bits rounded up to 2
  // bytes.
  EXPECT_EQ(mc.compressedSize(), 5 + 16 + 2);
  Bytes plain(33);
  ASSERT_TRUE(mc.writeUncompressed(plain.data()));
  EXPECT_EQ(plain[0], 0);
  EXPECT_EQ(Bytes(plain.begin() + 1, plain.end()), data);
  Bytes packed(23);
  ASSERT_TRUE(mc.writeCompressed(packed.data()));
  EXPECT_EQ(packed, bytesOf(compressBytes(data, 4)));

  // A failed analysis leaves none behind.
  EXPECT_FALSE(mc.setData(0, data.data(), 4, 0, 4));
  EXPECT_EQ(mc.uncompressedSize(), 0);
  EXPECT_EQ(mc.compressedSize(), 0);
}

TEST(MemCompressAnalysis, StatisticsText) {
  Bytes data = recordsFromTags("WWXYWXZW", 4);
  MemCompress with(MemCompress::ComputeEntropy);
  // Counts 4, 2, 1, 1 of 8 give 4/8 x 1 + 2/8 x 2 + 2 x 1/8 x 3 = 1.75 bits. All shares are powers
  // of two, so the code reaches the entropy and the last line shows 0.
  ASSERT_TRUE(with.setData(8, data.data(), 4, 0, 1));
  EXPECT_EQ(std::string(with.statistics().data()),
            "Entropy                 = 1.75 bits.\n"
            "Minimum-redundancy code = 1.75 bits.\n"
            "Inefficency             =  0.00%.\n");
  // The entropy is computed on request alone; without the flag its value and the comparison line
  // are left out.
  MemCompress without;
  ASSERT_TRUE(without.setData(8, data.data(), 4, 0, 1));
  EXPECT_EQ(std::string(without.statistics().data()),
            "Entropy unknown.\n"
            "Minimum-redundancy code = 1.75 bits.\n");
  // One distinct record: zero entropy, so no inefficiency line.
  Bytes same = recordsFromTags("AAAA", 4);
  ASSERT_TRUE(with.setData(4, same.data(), 4, 0, 1));
  EXPECT_EQ(std::string(with.statistics().data()),
            "Entropy                 = 0.00 bits.\n"
            "Minimum-redundancy code = 0.00 bits.\n");
  // Counts 3, 1: entropy 0.81 bits, one bit per record, 23.26% above it.
  Bytes uneven = recordsFromTags("AAAB", 4);
  // The entropy is 0.75 x log2(4/3) + 0.25 x 2 = 0.8113. Two distinct records need one bit each,
  // and 1 / 0.8113 = 1.2326.
  ASSERT_TRUE(with.setData(4, uneven.data(), 4, 0, 1));
  EXPECT_EQ(std::string(with.statistics().data()),
            "Entropy                 = 0.81 bits.\n"
            "Minimum-redundancy code = 1.00 bits.\n"
            "Inefficency             = 23.26%.\n");
}

}  // namespace memcompress_test
