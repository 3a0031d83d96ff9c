// Plain decimal integers and reals. Short reals take the exact path of a
// mantissa below 2^53 scaled by a power of ten up to 1e22 (both exact
// doubles, one correctly rounded operation); longer ones go to
// std::from_chars, which rounds correctly too; what it reports as out of
// range goes to strtod itself, so that infinities and underflows match.
#include "base/values/plainnumber.h"

#include <charconv>  // for from_chars
#include <cstdint>   // for uint64_t, int64_t
#include <cstdlib>   // for strtod
#include <string>    // the NUL-terminated copy strtod needs

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The parts of a plain real: up to 19 significant digits in mantissa
// (more: long), the power of ten that scales it.
struct PlainParts {
  bool negative = false;
  bool longMantissa = false;
  uint64_t mantissa = 0;
  long exponent = 0;
};

bool split(const char* p, const char* end, PlainParts& r) {
  if (p < end && (*p == '+' || *p == '-')) r.negative = *p++ == '-';
  int significant = 0;
  bool any = false;
  auto take = [&](char c, bool fraction) {
    any = true;
    if (r.mantissa == 0 && c == '0') {
      if (fraction) r.exponent--;
      return;
    }
    if (significant < 19) {
      r.mantissa = r.mantissa * 10 + static_cast<unsigned>(c - '0');
      significant++;
      if (fraction) r.exponent--;
    } else {
      r.longMantissa = true;
    }
  };
  for (; p < end && digit(*p); p++) take(*p, false);
  if (p < end && *p == '.')
    for (p++; p < end && digit(*p); p++) take(*p, true);
  if (!any) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    p++;
    bool minus = false;
    if (p < end && (*p == '+' || *p == '-')) minus = *p++ == '-';
    if (p == end || !digit(*p)) return false;
    long e = 0;
    for (; p < end && digit(*p); p++)
      if (e < 100000) e = e * 10 + (*p - '0');
    r.exponent += minus ? -e : e;
  }
  return p == end;
}

double viaStrtod(const char* p, const char* end) {
  std::string copy(p, static_cast<size_t>(end - p));
  return std::strtod(copy.c_str(), nullptr);
}

}  // namespace

bool plainInt32(const char* p, const char* end, int* value) {
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end) return false;
  int64_t v = 0;
  int significant = 0;
  for (; p < end; p++) {
    if (!digit(*p)) return false;
    if (v == 0 && *p == '0') continue;
    if (++significant > 10) return false;
    v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *value = static_cast<int>(v);
  return true;
}

bool isPlainReal(const char* p, const char* end) {
  PlainParts parts;
  return split(p, end, parts);
}

bool plainReal(const char* p, const char* end, double* value) {
  PlainParts r;
  if (!split(p, end, r)) return false;
  if (r.mantissa == 0 && !r.longMantissa) {
    *value = r.negative ? -0.0 : 0.0;
    return true;
  }
  if (!r.longMantissa && r.mantissa <= (1ULL << 53) && r.exponent >= -22 && r.exponent <= 22) {
    double m = static_cast<double>(r.mantissa);
    double v = r.exponent < 0 ? m / kPowers[-r.exponent] : m * kPowers[r.exponent];
    *value = r.negative ? -v : v;
    return true;
  }
  const char* from = *p == '+' ? p + 1 : p;  // from_chars takes no plus sign
  double v = 0;
  std::from_chars_result got = std::from_chars(from, end, v);
  *value = got.ec == std::errc() && got.ptr == end ? v : viaStrtod(p, end);
  return true;
}
