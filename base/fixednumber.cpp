// The fast path scales |v| by 10^decimals and rounds once. While the
// scaled value stays below 1e9 the product's rounding error is far below
// the 1e-6 margin kept around ties, so the digits are printf's; anything
// closer to a tie, larger, or not finite is printed by snprintf.
#include "base/fixednumber.h"

#include <cmath>
#include <cstdio>

namespace {

const double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
const long long kUnit[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

int slow(char* out, double v, int decimals, int width) {
  return std::snprintf(out, FIXED_ROOM + static_cast<size_t>(width > 0 ? width : 0), "%*.*f", width, decimals, v);
}

}  // namespace

int formatFixed(char* out, double v, int decimals, int width) {
  if (decimals < 0 || decimals > 6) return slow(out, v, decimals < 0 ? 0 : decimals > 6 ? 6 : decimals, width);
  const double s = std::fabs(v) * kScale[decimals];
  const double whole = std::floor(s);
  if (!(s < 1e9) || std::fabs(s - whole - 0.5) < 1e-6) return slow(out, v, decimals, width);
  long long r = static_cast<long long>(whole) + (s - whole > 0.5 ? 1 : 0);
  char d[32];
  int k = 0;
  long long frac = r % kUnit[decimals], ip = r / kUnit[decimals];
  for (int i = 0; i < decimals; i++) {
    d[k++] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  if (decimals > 0) d[k++] = '.';
  do {
    d[k++] = static_cast<char>('0' + ip % 10);
    ip /= 10;
  } while (ip);
  if (std::signbit(v)) d[k++] = '-';
  int n = 0;
  for (int pad = width - k; pad > 0; pad--) out[n++] = ' ';
  while (k) out[n++] = d[--k];
  out[n] = 0;
  return n;
}
