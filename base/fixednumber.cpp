// The exact binary value of v, mantissa × 2^e, is scaled by 10^decimals in
// 128-bit integers and rounded once, half to even on exact ties, as glibc's
// printf rounds; below 1e12 the scaled value fits. Larger magnitudes,
// infinities and NaN are printed by snprintf.
#include "base/fixednumber.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const uint64_t kUnit[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
const double kFastLimit = 1e12;

int slow(char* out, double v, int decimals, int width) {
  return std::snprintf(out, FIXED_ROOM + static_cast<size_t>(width > 0 ? width : 0), "%*.*f", width, decimals, v);
}

// |v| × 10^decimals rounded to an integer, half to even.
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

}  // namespace

int formatFixed(char* out, double v, int decimals, int width) {
  if (decimals < 0 || decimals > 6) return slow(out, v, decimals < 0 ? 0 : 6, width);
  if (!(std::fabs(v) < kFastLimit)) return slow(out, v, decimals, width);
  const uint64_t r = scaled(v, decimals);
  char d[40];
  int k = 0;
  uint64_t fraction = r % kUnit[decimals], whole = r / kUnit[decimals];
  for (int i = 0; i < decimals; i++, fraction /= 10) d[k++] = static_cast<char>('0' + fraction % 10);
  if (decimals > 0) d[k++] = '.';
  do {
    d[k++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole);
  if (std::signbit(v)) d[k++] = '-';
  int n = 0;
  for (int pad = width - k; pad > 0; pad--) out[n++] = ' ';
  while (k) out[n++] = d[--k];
  out[n] = 0;
  return n;
}
