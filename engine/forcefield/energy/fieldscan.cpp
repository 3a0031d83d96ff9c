// The field scanner of the parameter readers. The library texts are read at
// every start-up; the C library's sscanf builds a stream per call and its
// number conversions take the general multi-precision path, which made the
// readers the largest part of starting. Plain decimals short enough for an
// exact conversion are converted here; everything else goes to the C library.
#include "engine/forcefield/energy/fieldscan.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fieldscan {

inline bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool digit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* p) {
  while (blank(*p)) p++;
  return p;
}

// Powers of ten that doubles and floats hold exactly.
const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const float kPow10f[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// A plain decimal at p: [sign] digits [. digits] [e [sign] digits], with
// one digit at least before the exponent. *taken is what the scanf family
// consumes (an exponent mark and its sign even without digits after them),
// *valid where strtod stops; the significant digits (at most 19) go to
// *mantissa with *scale the power of ten, *exact false when digits were
// dropped or the exponent is large. 0 when p holds no plain decimal
// (hexadecimal, infinity, not-a-number, no digit): the caller asks libc.
struct S_DECIMAL {
  const char* taken;
  const char* valid;
  uint64_t mantissa;
  int scale;
  bool negative;
  bool exact;
};

int decimal(const char* p, S_DECIMAL* d) {
  d->negative = false;
  d->exact = true;
  if (*p == '+' || *p == '-') d->negative = *p++ == '-';
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return 0;
  uint64_t m = 0;
  int digits = 0, scale = 0, seen = 0;
  for (; digit(*p); p++, seen++) {
    if (digits < 19) {
      if (m || *p != '0') {
        m = 10 * m + static_cast<uint64_t>(*p - '0');
        digits++;
      }
    } else {
      scale++;
      if (*p != '0') d->exact = false;
    }
  }
  if (*p == '.') {
    p++;
    for (; digit(*p); p++, seen++) {
      if (digits < 19) {
        if (m || *p != '0') {
          m = 10 * m + static_cast<uint64_t>(*p - '0');
          digits++;
        }
        scale--;
      } else if (*p != '0') {
        d->exact = false;
      }
    }
  }
  if (!seen) return 0;
  d->valid = d->taken = p;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    bool minus = false;
    if (*q == '+' || *q == '-') minus = *q++ == '-';
    d->taken = q;
    if (digit(*q)) {
      int e = 0;
      for (; digit(*q); q++)
        if (e < 100000) e = 10 * e + (*q - '0');
      scale += minus ? -e : e;
      d->valid = d->taken = q;
    }
  }
  d->mantissa = m;
  d->scale = scale;
  return 1;
}

// The correctly rounded double of d when one operation on exact operands
// gives it; 0 when strtod must do it.
int exactDouble(const S_DECIMAL& d, double* v) {
  if (!d.exact || d.mantissa > (1ULL << 53)) return 0;
  double m = static_cast<double>(d.mantissa);
  if (d.mantissa == 0) {
    *v = d.negative ? -0.0 : 0.0;
    return 1;
  }
  if (d.scale < -22 || d.scale > 22) return 0;
  m = d.scale < 0 ? m / kPow10[-d.scale] : m * kPow10[d.scale];
  *v = d.negative ? -m : m;
  return 1;
}

int exactFloat(const S_DECIMAL& d, float* v) {
  if (!d.exact || d.mantissa > (1ULL << 24)) return 0;
  float m = static_cast<float>(d.mantissa);
  if (d.mantissa == 0) {
    *v = d.negative ? -0.0f : 0.0f;
    return 1;
  }
  if (d.scale < -10 || d.scale > 10) return 0;
  m = d.scale < 0 ? m / kPow10f[-d.scale] : m * kPow10f[d.scale];
  *v = d.negative ? -m : m;
  return 1;
}

// A real at p (blanks skipped already) into a double or a float; the
// characters taken, or -1 for no real (a matching failure).
int real(const char* p, double* dv, float* fv) {
  S_DECIMAL d;
  if (decimal(p, &d)) {
    if (dv && !exactDouble(d, dv)) *dv = std::strtod(p, nullptr);
    if (fv && !exactFloat(d, fv)) *fv = std::strtof(p, nullptr);
    return static_cast<int>(d.taken - p);
  }
  int n = -1;
  double v = 0;
  float f = 0;
  if (dv ? std::sscanf(p, "%lf%n", &v, &n) != 1 : std::sscanf(p, "%f%n", &f, &n) != 1) return -1;
  if (dv) *dv = v;
  if (fv) *fv = f;
  return n;
}

// A whole number in base ten at p as strtol reads it (strtoul when
// unsign), saturated as they saturate; the characters taken, or -1 for no
// digit. The bits are those of the long or unsigned long result.
int whole(const char* p, bool unsign, unsigned long* v) {
  const char* q = p;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (!digit(*q)) return -1;
  uint64_t m = 0;
  bool over = false;
  const uint64_t limit = unsign ? ULONG_MAX : negative ? static_cast<uint64_t>(LONG_MAX) + 1 : LONG_MAX;
  for (; digit(*q); q++) {
    uint64_t k = static_cast<uint64_t>(*q - '0');
    if (!over && m <= (limit - k) / 10) m = 10 * m + k;
    else over = true;
  }
  if (over) *v = unsign ? ULONG_MAX : negative ? static_cast<unsigned long>(LONG_MIN) : LONG_MAX;
  else *v = negative ? 0 - m : m;
  return static_cast<int>(q - p);
}

}  // namespace fieldscan

int ffScan(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* p = text;
  const char* f = format;
  int assigned = 0;
  bool ended = false;  // input failure: the text ran out
  while (*f) {
    if (fieldscan::blank(*f)) {
      while (fieldscan::blank(*f)) f++;
      p = fieldscan::skipBlanks(p);
      continue;
    }
    if (*f != '%') {
      if (*p != *f) {
        ended = !*p;
        break;
      }
      p++, f++;
      continue;
    }
    f++;
    bool keep = true;
    if (*f == '*') keep = false, f++;
    int width = 0;
    while (fieldscan::digit(*f)) width = 10 * width + (*f++ - '0');
    int size = 0;  // 'h' short, 'l' long or double
    if (*f == 'h' || *f == 'l') size = *f++;
    char c = *f++;
    if (c == 'n') {
      if (keep) *va_arg(args, int*) = static_cast<int>(p - text);
      continue;
    }
    if (c == '%') {
      p = fieldscan::skipBlanks(p);
      if (*p != '%') {
        ended = !*p;
        break;
      }
      p++;
      continue;
    }
    if (c != 'c') p = fieldscan::skipBlanks(p);
    if (!*p) {
      ended = true;
      break;
    }
    if (c == 'd' || c == 'u') {
      unsigned long v = 0;
      int n = fieldscan::whole(p, c == 'u', &v);
      if (n < 0) break;
      p += n;
      if (keep) {
        if (size == 'h') *va_arg(args, short*) = static_cast<short>(v);
        else if (size == 'l' && c == 'u') *va_arg(args, unsigned long*) = v;
        else if (size == 'l') *va_arg(args, long*) = static_cast<long>(v);
        else if (c == 'u') *va_arg(args, unsigned*) = static_cast<unsigned>(v);
        else *va_arg(args, int*) = static_cast<int>(v);
      }
    } else if (c == 'f' || c == 'g' || c == 'e') {
      double dv = 0;
      float fv = 0;
      int n = size == 'l' ? fieldscan::real(p, &dv, nullptr) : fieldscan::real(p, nullptr, &fv);
      if (n < 0) break;
      p += n;
      if (keep) {
        if (size == 'l') *va_arg(args, double*) = dv;
        else *va_arg(args, float*) = fv;
      }
    } else if (c == 's') {
      char* to = keep ? va_arg(args, char*) : nullptr;
      int n = 0;
      while (*p && !fieldscan::blank(*p) && (!width || n < width)) {
        if (to) to[n] = *p;
        n++, p++;
      }
      if (to) to[n] = 0;
    } else if (c == 'c') {
      char* to = keep ? va_arg(args, char*) : nullptr;
      int n = width ? width : 1, k = 0;
      for (; k < n && *p; k++, p++)
        if (to) to[k] = *p;
    } else {
      break;  // a directive the readers do not use: scanning stops
    }
    if (keep) assigned++;
  }
  va_end(args);
  return ended && !assigned ? -1 : assigned;
}

double ffStrtod(const char* text, char** end) {
  const char* p = fieldscan::skipBlanks(text);
  fieldscan::S_DECIMAL d;
  double v = 0;
  if (!fieldscan::decimal(p, &d) || !fieldscan::exactDouble(d, &v)) return std::strtod(text, end);
  if (end) *end = const_cast<char*>(d.valid);
  return v;
}
