// Tests of the plain decimal readers: the forms they take and refuse, and
// reals bit for bit against strtod on hard cases (long mantissas, halfway
// points, exponents near the limits, subnormals, overflow, signed zero)
// and on a seeded sweep of digit counts and exponents.
#include "base/values/plainnumber.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace plainnumber_test {

uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

bool readReal(const std::string& s, double* v) { return plainReal(s.data(), s.data() + s.size(), v); }

// The text as plainReal reads it against strtod of the whole text.
void expectLikeStrtod(const std::string& s) {
  double v = 0;
  ASSERT_TRUE(readReal(s, &v)) << s;
  char* stop = nullptr;
  double want = std::strtod(s.c_str(), &stop);
  ASSERT_EQ(*stop, '\0') << s;
  EXPECT_EQ(bits(v), bits(want)) << s << ": " << v << " against " << want;
}

TEST(PlainReal, HardCasesMatchStrtod) {
  const char* cases[] = {
      "0", "-0", "+0", "0.0", "-0.0", "0e5", "-0e-400", ".5", "5.", "-.5", "+5.", "1.5", "-2.25",
      "123.456", "1e0", "1E22", "1e23", "9007199254740992", "9007199254740993", "9007199254740995",
      "123456789012345678", "1234567890123456789", "12345678901234567890",
      "0.1", "0.2", "0.3", "3.14159265358979323846264338327950288",
      "2.2250738585072011e-308", "2.2250738585072014e-308", "2.225073858507201136057409796709131975934819546351645648e-308",
      "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "5e-324", "1e-320",
      "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "1e308", "1e309",
      "1e400", "-1e400", "1e-400", "-1e-400", "1e99999999999", "1e-99999999999",
      // Halfway between two doubles, with and without a last digit past it.
      "9007199254740993.0000000000000001", "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124",
      "0.000000000000000000000000000000000000000000001", "000000000000000000000000000123.5e-2",
      "1000000000000000000000000000000000000000000000000000e-30", "7.038531e-26", "8.589973e9",
      "4503599627370496.5", "4503599627370497.5", "1e-22", "1e-23", "123e-22", "9007199254740991e22",
  };
  for (const char* c : cases) expectLikeStrtod(c);
}

TEST(PlainReal, OnlyPlainDecimalsAreTaken) {
  const char* refused[] = {"", "+", "-", ".", "e5", ".e5", "1e", "1e+", "1.5x", " 1", "1 ", "0x1p3",
                           "0x10", "inf", "nan", "INF", "ND", "<5", "1,5", "1..5", "--1", "1e5.5"};
  for (const char* r : refused) {
    double v = 0;
    EXPECT_FALSE(plainReal(r, r + std::strlen(r), &v)) << r;
    EXPECT_FALSE(isPlainReal(r, r + std::strlen(r))) << r;
  }
  const char* taken[] = {"1", "-1", "+.5e-3", "5.E2", "00", "1e+0"};
  for (const char* t : taken) EXPECT_TRUE(isPlainReal(t, t + std::strlen(t))) << t;
}

// Random digits at every length from 1 to 25 with exponents across the
// whole range: every result equal to strtod's.
TEST(PlainReal, SweepMatchesStrtod) {
  std::mt19937_64 rng(20261219);
  for (int i = 0; i < 200000; i++) {
    int digits = 1 + static_cast<int>(rng() % 25);
    std::string s = rng() % 2 ? "-" : "";
    int point = static_cast<int>(rng() % (digits + 1));
    for (int d = 0; d < digits; d++) {
      if (d == point && rng() % 2) s += '.';
      s += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 3) s += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
    expectLikeStrtod(s);
    if (HasFailure()) return;
  }
}

TEST(PlainInt32, FitsLikeStrtol) {
  struct {
    const char* text;
    bool taken;
    int value;
  } cases[] = {
      {"0", true, 0},           {"-0", true, 0},          {"+7", true, 7},
      {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN}, {"2147483648", false, 0},
      {"-2147483649", false, 0}, {"00000000000000000000042", true, 42}, {"99999999999", false, 0},
      {"", false, 0},           {"-", false, 0},          {"1.0", false, 0},
      {" 1", false, 0},         {"1e3", false, 0},        {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    int v = -1;
    EXPECT_EQ(plainInt32(c.text, c.text + std::strlen(c.text), &v), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(v, static_cast<int>(std::strtol(c.text, nullptr, 10))) << c.text;
    }
  }
}

}  // namespace plainnumber_test
