// Tests of the number scanner the column and database readers share: its
// fast road gives strtod's value and end on every text, and the kind that
// colNumberKind gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/io/read/colshared.h"

namespace colshared_test {

TEST(ColumnNumberTest, SameAsTheLibrary) {
  // The texts sit at the edges of exact conversion: 9007199254740993 is 2^53 + 1, which no double
  // holds, and 1e22 is the last power of ten a double holds exactly, so 1e23 must be rounded. In
  // "1e" and "1e+" the number ends after the 1.
  const char* const texts[] = {
      "1", "-0", "+7", "2.5", "1.", ".5", "-.5", "1e5", "1E-5", "1e", "1e+", "1.e3", "0x10", "0X1p3",
      "123456789012345678", "9007199254740993", "9007199254740992", "12345678901234567890123",
      "1e22", "1e23", "1e-22", "1e-23", "3.14159265358979", "0.1", "0.30000000000000004",
      "1.7976931348623157e308", "1e400", "inf", "-nan", " 5", "", "-", ".", "1.5e-7", "4.35",
      "000000000000000000001", "0000000000000000000000.5", "2147483647", "2147483648", "-2147483648",
      "-2147483649", "12abc", "5 6", "5,6", "1e99999999999", "0e999"};
  for (const char* t : texts) {
    char* libEnd = nullptr;
    double lib = std::strtod(t, &libEnd);
    const char* end = nullptr;
    char kind = 0;
    double v = colNumber(t, &end, &kind);
    // Comparing bytes tells -0 from 0 and lets a NaN match itself, neither of which == does.
    EXPECT_EQ(std::memcmp(&v, &lib, sizeof v), 0) << t << ": " << v << " vs " << lib;
    // Where no number is found, as in "-" or ".", strtod's end is the start of the text.
    EXPECT_EQ(end, libEnd) << t;
    EXPECT_EQ(kind, colNumberKind(t, libEnd, lib)) << t;
  }
}

TEST(ColumnNumberTest, KindsOfNumbers) {
  // A point or exponent gives 'r' even for a whole value such as 1e3; so does an integer outside
  // 32 bits, as 3000000000, while -2147483648 just fits.
  struct {
    const char* text;
    char kind;
  } cases[] = {{"12", 'i'}, {"-12", 'i'}, {"1.0", 'r'}, {"1e3", 'r'}, {"0x10", 'i'},
               {"3000000000", 'r'}, {"-2147483648", 'i'}, {"inf", 'r'}, {"nan", 'r'}};
  for (const auto& c : cases) {
    const char* end = nullptr;
    char kind = 0;
    colNumber(c.text, &end, &kind);
    EXPECT_EQ(kind, c.kind) << c.text;
  }
}

}  // namespace colshared_test
