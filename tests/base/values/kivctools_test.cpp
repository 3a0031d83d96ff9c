// Tests of the small C helpers: hexadecimal pairs, backslash escapes, the
// string hash, C-string copies, random ranges and bit reversal.
#include "base/values/kivctools.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace kivctools_test {

// Digits come out in upper case with the high half first, so 0xB3 gives 'B' then '3'. Each pair is
// read back as well, which holds the two helpers to being inverses on these bytes.
TEST(KivCTools, HexDigitPairs) {
  struct Case {
    unsigned char byte;
    const char* digits;
  } cases[] = {{0x0A, "0A"}, {0x00, "00"}, {0xFF, "FF"}, {0x7F, "7F"}, {0xB3, "B3"}};
  for (const Case& c : cases) {
    // The '#' is a guard behind the two digits. Since out never becomes a C string, the comparison
    // below passes an explicit length of 2.
    char out[3] = {'?', '?', '#'};
    bin2hex_(out, c.byte);
    EXPECT_EQ(std::string(out, 2), c.digits);
    EXPECT_EQ(out[2], '#');  // no terminator written
    EXPECT_EQ(hex2bin_(c.digits), c.byte);
  }
}

// A character that is no hex digit counts as 0 in its own place only: "G1" is 0 * 16 + 1 = 1 and
// "1G" is 1 * 16 + 0 = 16. The result alone therefore cannot tell "zz" from "00".
TEST(KivCTools, HexToByteAcceptsBothCasesAndZeroesOthers) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"7f", 127}, {"7F", 127}, {"G1", 1}, {"1G", 16}, {"zz", 0}, {"aB", 0xAB}, {"09", 9}};
  for (const Case& c : cases) EXPECT_EQ(hex2bin_(c.text), c.value) << c.text;
}

// The text starts after the backslash, and consumed reports how many of its characters the escape
// used. Digits are read as decimal, so "065" is 65 and not octal 53, and a letter without a
// special meaning stands for its own code.
TEST(KivCTools, EscapeSequences) {
  struct Case {
    const char* text;
    int value;
    int consumed;
  } cases[] = {
      {"0123", 12, 3},   // decimal, three digits at most
      {"065", 65, 3},
      {"9x", 9, 1},
      {"12a", 12, 2},
      {"255", 255, 3},
      {"x41", 65, 3},
      {"xfF", 255, 3},
      {"xZ1", 1, 3},
      {"a", 7, 1},
      {"b", 8, 1},
      {"f", 12, 1},
      {"n", 10, 1},
      {"r", 13, 1},
      {"t", 9, 1},
      {"v", 11, 1},
      {"q", 113, 1},
      {"\\", '\\', 1},
      {"\xe9", 0xE9, 1},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that left consumed untouched would fail.
    int consumed = -1;
    EXPECT_EQ(escape2special(c.text, consumed), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
}

TEST(KivCTools, HexEscapeAtEndOfTextStopsAtTheTerminator) {
  // A heap copy, so that the sanitizer build catches any read past the NUL.
  for (const char* text : {"x", "x4"}) {
    char* p = _newStr(text);
    int consumed = 0;
    int v = escape2special(p, consumed);
    EXPECT_EQ(consumed, static_cast<int>(std::strlen(text))) << text;
    // A lone digit is taken as the high one: "x4" gives 4 * 16 = 0x40, while "x" gives 0.
    EXPECT_EQ(v, std::strlen(text) == 2 ? 0x40 : 0) << text;
    std::free(p);
  }
}

// The arguments after the text are the modulus and the multiplier. For "ab" the sum is 31 * 97 +
// 98 = 3105, and 3105 % 101 = 75.
TEST(KivCTools, StringHash) {
  EXPECT_EQ(str_hash("", 101, 31), 0);
  EXPECT_EQ(str_hash("a", 101, 31), 97);
  EXPECT_EQ(str_hash("ab", 101, 31), (31 * 97 + 98) % 101);
  EXPECT_EQ(str_hash("\xff", 1000, 7), 255);  // bytes taken unsigned
  EXPECT_EQ(str_hash("abc", 1, 31), 0);
  // Products that leave 32 bits wrap instead of being undefined.
  int h = str_hash("the quick brown fox jumps over the lazy dog", INT_MAX, 65599);
  // The bounds admit negative results, so the test does not promise that a long text hashes to a
  // usable table index.
  EXPECT_GT(h, -INT_MAX);
  EXPECT_LT(h, INT_MAX);
  EXPECT_EQ(h, str_hash("the quick brown fox jumps over the lazy dog", INT_MAX, 65599));
}

TEST(KivCTools, StringCopies) {
  EXPECT_EQ(_newStr(nullptr), nullptr);
  EXPECT_EQ(newStr(nullptr), nullptr);
  const char text[] = "copy me";
  char* a = _newStr(text);
  char* b = newStr(text);
  EXPECT_STREQ(a, text);
  EXPECT_STREQ(b, text);
  EXPECT_NE(a, text);
  // The two copiers use different allocators: _newStr pairs with free, newStr with delete[].
  std::free(a);
  delete[] b;
  char* e = newStr("");
  EXPECT_STREQ(e, "");
  delete[] e;
}

TEST(KivCTools, RandomRanges) {
  // An empty range yields its lower bound; otherwise the upper bound is excluded.
  EXPECT_EQ(iirnnu_(5, 5), 5);
  EXPECT_EQ(__InitRandomSeed__, 0);  // the first draw seeded the generator

  std::set<long> seen;
  for (int i = 0; i < 3000; ++i) {
    long v = iirnnu_(0, 150);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 150);
    seen.insert(v);
  }
  // With even draws a given value is missed with a chance of about (149/150)^3000, or 2 in a
  // billion, so the limit of 140 out of 150 leaves ample room.
  EXPECT_GT(seen.size(), 140u);  // every value is reachable

  for (int i = 0; i < 200; ++i) {
    long v = iirnnu_(-3, 2);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 2);
    // Both bounds lie beyond 32 bits, so a draw narrowed to int on its way would fall outside
    // them.
    long big = iirnnu_(10000000000L, 10000000005L);
    ASSERT_GE(big, 10000000000L);
    ASSERT_LT(big, 10000000005L);
    double d = dbrnnu_(-1.5, 2.5);
    ASSERT_GE(d, -1.5);
    ASSERT_LT(d, 2.5);
  }
  EXPECT_EQ(dbrnnu_(3.0, 3.0), 3.0);
}

// The lowest n bits are mirrored within n places: 6 in three bits is 110, which becomes 011 = 3. A
// count of zero or less gives 0.
TEST(KivCTools, BitReversal) {
  struct Case {
    unsigned int value;
    int n;
    unsigned int expected;
  } cases[] = {
      {1, 4, 8},
      {0xF0, 4, 0},  // bits above n dropped
      {0x1, 1, 1},
      {0x6, 3, 0x3},
      {0x1, 32, 0x80000000u},
      {0x80000000u, 32, 1},
      {0x12345678u, 32, 0x1E6A2C48u},
      {0xFF, 0, 0},
      {0xFF, -3, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(rev_bits(c.value, c.n), c.expected) << c.value << "/" << c.n;
}

}  // namespace kivctools_test
