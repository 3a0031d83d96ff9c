// Numbers of PDB columns read in place, the general forms behind the
// inline ones of pdbread.h. Short decimals: a mantissa below 10^15 divided
// by an exact power of ten is the correctly rounded value that strtod
// gives, so those are read directly; any other form (exponents, hex,
// "inf", long mantissas) goes through strtod on a copy of the columns.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/io/read/pdbread.h"

namespace {

bool pfSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool pfDigit(char c) { return c >= '0' && c <= '9'; }

// The columns a..b (1-based) of a line of n characters as [*from, *to).
void pfSpan(const char* l, int n, int a, int b, const char** from, const char** to) {
  int last = b < n ? b : n;
  *from = l + (a - 1 < last ? a - 1 : last);
  *to = l + last;
}

bool pfSlowReal(const char* from, const char* to, double* v) {
  char f[64];
  size_t k = static_cast<size_t>(to - from);
  if (k >= sizeof f) k = sizeof f - 1;
  std::memcpy(f, from, k);
  f[k] = 0;
  char* end = nullptr;
  *v = std::strtod(f, &end);
  return end != f;
}

}  // namespace

bool pdbLongGeneral(const char* l, int n, int a, int b, long* v) {
  const char *p, *to;
  pfSpan(l, n, a, b, &p, &to);
  while (p < to && pfSpace(*p)) p++;
  bool negative = false;
  if (p < to && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long value = 0;
  const char* digits = p;
  while (p < to && pfDigit(*p) && p - digits < 18) value = value * 10 + (*p++ - '0');
  if (p < to && pfDigit(*p)) {
    // Long enough to overflow: strtol decides.
    char f[64];
    size_t k = static_cast<size_t>(to - l - (a - 1));
    if (k >= sizeof f) k = sizeof f - 1;
    std::memcpy(f, l + (a - 1), k);
    f[k] = 0;
    char* end = nullptr;
    *v = std::strtol(f, &end, 10);
    return end != f;
  }
  if (p == digits) {
    *v = 0;
    return false;
  }
  *v = negative ? -value : value;
  return true;
}

bool pdbRealSlow(const char* from, const char* to, double* v) { return pfSlowReal(from, to, v); }

bool pdbRealGeneral(const char* l, int n, int a, int b, double* v) {
  static const double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char *from, *to;
  pfSpan(l, n, a, b, &from, &to);
  const char* p = from;
  while (p < to && pfSpace(*p)) p++;
  bool negative = false;
  if (p < to && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t m = 0;
  const char* digits = p;
  while (p < to && pfDigit(*p)) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
  int count = static_cast<int>(p - digits), fraction = 0;
  if (p < to && *p == '.') {
    const char* after = ++p;
    while (p < to && pfDigit(*p)) m = m * 10 + static_cast<uint64_t>(*p++ - '0');
    fraction = static_cast<int>(p - after);
    count += fraction;
  }
  if (count == 0 || count > 15 || (p < to && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')))
    return pfSlowReal(from, to, v);
  double x = static_cast<double>(m) / powers[fraction];
  *v = negative ? -x : x;
  return true;
}
