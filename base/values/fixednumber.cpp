// The exact binary value of v, mantissa × 2^e, is scaled by 10^decimals in
// 128-bit integers and rounded once, half to even on exact ties, as glibc's
// printf rounds; below 1e12 the scaled value fits. Larger magnitudes,
// infinities and NaN are printed by snprintf.
#include "base/values/fixednumber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const uint64_t kUnit[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
const double kFastLimit = 1e12;
const double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
const double kTwo52 = 4503599627370496.0;

int slow(char* out, double v, int decimals, int width) {
  return std::snprintf(out, FIXED_ROOM + static_cast<size_t>(width > 0 ? width : 0), "%*.*f", width, decimals, v);
}

// |v| × 10^decimals rounded to an integer, half to even. With up to
// three decimals the 53-bit mantissa times 10^decimals stays below 2^63,
// so 64 bits hold the product; more decimals take 128.
uint64_t scaled(double v, int decimals) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (exponent)
    mantissa |= uint64_t{1} << 52;
  else
    exponent = 1;
  const int e = exponent - 1075;  // |v| = mantissa 2^e
  if ((mantissa & ((uint64_t{1} << 29) - 1)) == 0) {
    // At most 24 significant bits (every float): times 10^decimals (at
    // most 20 bits) the product is exact in a double, and adding and
    // taking away 2^52 rounds it half to even, as the binary rounding
    // below does.
    const double x = std::fabs(v) * kScale[decimals];
    if (x < kTwo52) return static_cast<uint64_t>((x + kTwo52) - kTwo52);
  }
  if (decimals <= 3) {
    const uint64_t q = mantissa * kUnit[decimals];
    if (e >= 0) return q << e;
    const int shift = -e;
    if (shift > 64) return 0;  // below half a unit
    if (shift == 64) return q > (uint64_t{1} << 63) ? 1 : 0;
    const uint64_t rest = q & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
    const uint64_t r = q >> shift;
    return r + (rest > half || (rest == half && (r & 1)) ? 1 : 0);
  }
  unsigned __int128 q = static_cast<unsigned __int128>(mantissa) * kUnit[decimals];
  if (e >= 0) return static_cast<uint64_t>(q << e);
  if (e <= -128) return 0;  // far under half a unit
  const int shift = -e;
  const unsigned __int128 one = 1;
  const unsigned __int128 rest = q & ((one << shift) - 1), half = one << (shift - 1);
  q >>= shift;
  if (rest > half || (rest == half && (q & 1))) q++;
  return static_cast<uint64_t>(q);
}

// "00" to "99".
const char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of v (1 for 0).
int digitCount(uint64_t v) {
  int n = 1;
  for (; v >= 100; v /= 100) n += 2;
  return v >= 10 ? n + 1 : n;
}

// The digits of v ending just before end, two at a time.
void wholeDigits(char* end, uint64_t v) {
  while (v >= 100) {
    const unsigned pair = static_cast<unsigned>(v % 100);
    v /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * pair, 2);
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
}

// r / 10^D with D decimals, a sign and padding to width, written straight
// into out (divisions by constants); the length.
template <int D>
int emit(char* out, uint64_t r, bool negative, int width) {
  constexpr uint64_t unit = D == 0 ? 1 : D == 1 ? 10 : D == 2 ? 100 : D == 3 ? 1000 : D == 4 ? 10000
                          : D == 5 ? 100000 : 1000000;
  const uint64_t whole = r / unit;
  const int k = digitCount(whole) + (D > 0 ? D + 1 : 0) + (negative ? 1 : 0);
  int n = 0;
  for (int pad = width - k; pad > 0; pad--) out[n++] = ' ';
  if (negative) out[n] = '-';
  n += k;
  char* end = out + n;
  *end = 0;
  if (D > 0) {
    uint64_t f = r % unit;
    for (int i = 0; i < D; i++, f /= 10) *--end = static_cast<char>('0' + f % 10);
    *--end = '.';
  }
  wholeDigits(end, whole);
  return n;
}

}  // namespace

int formatFixed(char* out, double v, int decimals, int width) {
  if (decimals < 0 || decimals > 6) return slow(out, v, decimals < 0 ? 0 : 6, width);
  if (!(std::fabs(v) < kFastLimit)) return slow(out, v, decimals, width);
  const uint64_t r = scaled(v, decimals);
  const bool negative = std::signbit(v);
  switch (decimals) {
    case 0: return emit<0>(out, r, negative, width);
    case 1: return emit<1>(out, r, negative, width);
    case 2: return emit<2>(out, r, negative, width);
    case 3: return emit<3>(out, r, negative, width);
    case 4: return emit<4>(out, r, negative, width);
    case 5: return emit<5>(out, r, negative, width);
    default: return emit<6>(out, r, negative, width);
  }
}

namespace {

// "000" to "999".
struct Triples {
  char t[3000];
  constexpr Triples() : t() {
    for (int i = 0; i < 1000; i++) {
      t[3 * i] = static_cast<char>('0' + i / 100);
      t[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
      t[3 * i + 2] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr Triples kTriples;

// r / 10^D (D 2 or 3) with a sign, straight into out; the length.
template <int D>
int emitShort(char* out, uint32_t r, bool negative) {
  constexpr uint32_t unit = D == 2 ? 100 : 1000;
  uint32_t whole = r / unit;
  const uint32_t fraction = r % unit;
  const int digits = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : digitCount(whole);
  int n = 0;
  if (negative) out[n++] = '-';
  n += digits;
  char* end = out + n;
  while (whole >= 100) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (whole % 100), 2);
    whole /= 100;
  }
  if (whole >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * whole, 2);
  } else {
    *--end = static_cast<char>('0' + whole);
  }
  out[n++] = '.';
  std::memcpy(out + n, kTriples.t + 3 * fraction + (3 - D), D);
  n += D;
  out[n] = 0;
  return n;
}

}  // namespace

int formatFixedFloat(char* out, float v, int decimals) {
  if (decimals != 2 && decimals != 3) return formatFixed(out, v, decimals);
  // The float's value times 100 or 1000 is exact in a double; adding and
  // taking away 2^52 rounds it half to even, as printf rounds.
  const double x = std::fabs(static_cast<double>(v)) * (decimals == 2 ? 100.0 : 1000.0);
  if (!(x < 4294967295.0)) return formatFixed(out, v, decimals);
  const uint32_t r = static_cast<uint32_t>((x + kTwo52) - kTwo52);
  return decimals == 2 ? emitShort<2>(out, r, std::signbit(v)) : emitShort<3>(out, r, std::signbit(v));
}
