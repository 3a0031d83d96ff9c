// formatFixed against snprintf's "%*.*f": exact ties, negative zero and
// values that round to it, values on both sides of the fast path's limit,
// every decimal count and width.
#include "base/values/fixednumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace fixednumber_test {

std::string printed(double v, int decimals, int width) {
  char b[FIXED_ROOM + 16];
  std::snprintf(b, sizeof b, "%*.*f", width, decimals, v);
  return b;
}

std::string fast(double v, int decimals, int width) {
  char b[FIXED_ROOM + 16];
  int n = formatFixed(b, v, decimals, width);
  EXPECT_EQ(n, static_cast<int>(std::string(b).size()));
  return b;
}

TEST(FixedNumber, EqualsPrintfOnTheCasesThatMatter) {
  const double values[] = {0.0,      -0.0,       0.5,       1.5,         2.5,        -2.5,     0.125,
                           0.0005,   -0.0005,    0.0015,    1.0005,      999.9995,   57.5,     33.454545,
                           1e-7,     -1e-7,     -4e-7,    5e-7,     0.0000005,      123456.7,  999999999.5, 1e9,        -1e9,     1e15,
                           1e300,    0.1 + 0.2,  2.675,     1.005,       -1234.5678, 3.14159265};
  for (double v : values)
    for (int decimals = 0; decimals <= 6; decimals++)
      for (int width : {0, 8, 12}) EXPECT_EQ(fast(v, decimals, width), printed(v, decimals, width)) << v << " " << decimals;
}

TEST(FixedNumber, NotFiniteValuesAsPrintf) {
  for (double v : {INFINITY, -INFINITY, NAN})
    for (int decimals : {0, 3, 6}) EXPECT_EQ(fast(v, decimals, 8), printed(v, decimals, 8));
}

TEST(FixedNumber, EqualsPrintfOnRandomValues) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-8, 10), decimals(0, 6);
  for (int i = 0; i < 200000; i++) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    const int d = decimals(rng);
    ASSERT_EQ(fast(v, d, 0), printed(v, d, 0)) << v << " " << d;
  }
}

// Floats (the page writers' coordinates and colours) of every exponent,
// subnormals included: the short products of their mantissas, also
// through the float writer.
TEST(FixedNumber, EqualsPrintfOnFloatsOfEveryExponent) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> decimals(0, 6);
  for (int i = 0; i < 200000; i++) {
    uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f) || std::fabs(f) >= 1e12f) continue;
    const int d = decimals(rng);
    ASSERT_EQ(fast(f, d, 0), printed(f, d, 0)) << f << " " << d;
    char b[FIXED_ROOM];
    const int n = formatFixedFloat(b, f, d);
    ASSERT_EQ(std::string(b, static_cast<size_t>(n)), printed(f, d, 0)) << f << " " << d;
    ASSERT_EQ(b[n], '\0');
  }
  // Sixteenths lie on the halves of two and three decimals.
  for (int j = -40000; j <= 40000; j++)
    for (const int d : {2, 3}) {
      const float f = static_cast<float>(j) / 16;
      char b[FIXED_ROOM];
      ASSERT_EQ(std::string(b, static_cast<size_t>(formatFixedFloat(b, f, d))), printed(f, d, 0)) << f << " " << d;
    }
}

// Values whose scaled form sits exactly on a half: printf rounds the
// binary value, which may lie on either side.
TEST(FixedNumber, HalvesAtEveryScale) {
  for (int d = 0; d <= 6; d++)
    for (long long k = 0; k < 2000; k++) {
      const double v = (k + 0.5) / std::pow(10.0, d);
      ASSERT_EQ(fast(v, d, 0), printed(v, d, 0)) << v << " " << d;
      ASSERT_EQ(fast(-v, d, 0), printed(-v, d, 0)) << -v << " " << d;
    }
}

}  // namespace fixednumber_test
