// Numbers as text: the position-based readers, whole-string conversions,
// integer and real formatting (ftoa decides how every real of the engine
// looks), English plurals, column names and the system's own printf.
#include "kivstring.h"

#include <cerrno>    // errno of strtol / strtod
#include <climits>   // INT_MIN, INT_MAX, LONG_MIN, LONG_MAX
#include <clocale>   // struct lconv
#include <cmath>     // std::isnan, std::isinf, std::fabs
#include <cstdio>    // snprintf, vsnprintf
#include <cstdlib>   // strtol, strtod
#include <cstring>   // strlen, strnlen, strchr
#include <vector>    // scratch buffers of itoa and appendf

struct lconv* currentLconv = nullptr;

namespace {

// Above this many bytes the growth rule (n + n/2 + 1) would leave int range,
// so an appendf reserve beyond it is not applied in advance.
const long long kMaxReservedLength = 1LL << 30;

// Bytes kept by ftoa for an explicit format.
const int kFtoaFormatLimit = 1024;

// Reserve of the own printf for a real conversion: the widest %f of a double.
const int kRealReserve = 318;

bool isWhiteByte(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

bool isLetterByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A NUL-terminated text of the bytes from pos on. Own buffers always carry
// their terminator; a view on foreign bytes does not, so its tail is copied
// into keep first.
const char* terminatedFrom(const KivString& s, int pos, KivString& keep) {
  const StrData* d = s.record();
  if (!d || d->length < d->capacity) return s.c_str() + pos;
  keep = KivString(s.c_str() + pos, s.length() - pos);
  return keep.c_str();
}

// strtol of the whole text; ok is false unless every byte was consumed
// and the value fits in 64 bits.
long wholeLong(const KivString& s, int base, bool& ok) {
  KivString keep;
  const char* p = terminatedFrom(s, 0, keep);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, base);
  ok = !s.isEmpty() && errno != ERANGE && end == p + s.length();
  return v;
}

// The decimal point of the engine's numeric locale, "." while none is set.
char decimalPoint() {
  if (currentLconv && currentLconv->decimal_point && currentLconv->decimal_point[0])
    return currentLconv->decimal_point[0];
  return '.';
}

// The C library formats in its own numeric locale; when that still is "C"
// while the engine's record names another point, the point is put in.
void usePoint(char* text, char point) {
  if (point == '.' || std::strchr(text, point)) return;
  if (char* p = std::strchr(text, '.')) *p = point;
}

// A %f text: trailing zeros go, the point stays last for whole numbers;
// a text without the point gets one.
KivString trimFixed(char* text, char point) {
  usePoint(text, point);
  int n = static_cast<int>(std::strlen(text));
  if (!std::strchr(text, point)) {
    text[n++] = point;
    text[n] = 0;
  } else {
    while (n > 0 && text[n - 1] == '0') --n;
  }
  return KivString(text, n);
}

// A %e text shortened: mantissa without trailing zeros (and without a bare
// point), exponent with its sign and without leading zeros. Returned
// unchanged when neither side lost anything.
KivString trimExponent(char* text, char point) {
  usePoint(text, point);
  const char* e = std::strchr(text, 'e');
  if (!e) return KivString(text);
  int mantEnd = static_cast<int>(e - text);
  int m = mantEnd;
  while (m > 0 && text[m - 1] == '0') --m;
  if (m > 0 && !isDigitByte(text[m - 1])) --m;
  int expPos = mantEnd + 1;
  int digits = expPos;
  if (text[digits] == '+' || text[digits] == '-') ++digits;
  int sig = digits;
  while (text[sig] == '0' && isDigitByte(text[sig + 1])) ++sig;
  if (m == mantEnd && sig == digits) return KivString(text);
  KivString r(text, m);
  r.append('e');
  r.quickAdd(text + expPos, digits - expPos);
  r.quickAdd(text + sig, static_cast<int>(std::strlen(text + sig)));
  return r;
}

// A real conversion that the C library can format with one double: flags,
// width and precision digits, at most one l, and one of e E f F g G a A;
// doubled percent signs anywhere. Anything else (%s, %n, *, a second
// conversion) would read arguments that are not there.
bool isSingleRealFormat(const char* f) {
  int conversions = 0;
  for (const char* p = f; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (*p && std::strchr(" #+-0'", *p)) ++p;
    while (isDigitByte(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (isDigitByte(*p)) ++p;
    }
    if (*p == 'l') ++p;
    if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// Digits of a width or precision, saturated: the C library refuses values
// beyond int range anyway, this only sizes the reserve.
int saturatedNumber(const char* p, const char* end) {
  long long v = 0;
  for (; p < end; ++p) {
    v = v * 10 + (*p - '0');
    if (v > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(v);
}

// One conversion of the own printf, split into its parts.
struct Conversion {
  const char* flag;      // the flag byte or null
  const char* width;     // first width digit
  int widthDigits;
  const char* precision; // the point or null
  int precisionBytes;    // the point and its digits
  char length;           // 0, 'h', 'l' or 'L' ('L' also stands for I64)
  char conv;             // the conversion byte, 0 at the end of the format
  int widthValue() const { return saturatedNumber(width, width + widthDigits); }
};

// Parses the conversion after the '%' at p; returns the byte after it, or
// null for an I that is not followed by 64.
const char* parseConversion(const char* p, Conversion& c) {
  c = Conversion{nullptr, nullptr, 0, nullptr, 0, 0, 0};
  if (*p && std::strchr(" #+-0", *p)) c.flag = p++;
  c.width = p;
  while (isDigitByte(*p) && c.widthDigits < 20) ++p, ++c.widthDigits;
  if (*p == '.') {
    c.precision = p++;
    while (isDigitByte(*p)) ++p;
    c.precisionBytes = static_cast<int>(p - c.precision);
  }
  if (*p == 'h' || *p == 'l' || *p == 'L') {
    c.length = *p++;
  } else if (*p == 'I') {
    if (p[1] != '6' || p[2] != '4') return nullptr;
    c.length = 'L';
    p += 3;
  }
  c.conv = *p;
  return *p ? p + 1 : p;
}

// The C library's text of a conversion: the parsed parts with the length
// modifier that matches the value actually passed.
KivString cFormat(const Conversion& c, const char* length) {
  KivString f("%");
  if (c.flag) f.append(*c.flag);
  f.quickAdd(c.width, c.widthDigits);
  if (c.precision) f.quickAdd(c.precision, c.precisionBytes);
  f += length;
  f.append(c.conv);
  return f;
}

int widthOr40(const Conversion& c) { return c.widthDigits ? c.widthValue() : 40; }

// Reserve of a %s conversion: the larger of the text length + 1 and the
// width (or 40). A precision bounds the bytes looked at.
int textReserve(const Conversion& c, const char* v) {
  long long n;
  if (c.precision) {
    int prec = saturatedNumber(c.precision + 1, c.precision + c.precisionBytes);
    n = static_cast<long long>(strnlen(v, static_cast<size_t>(prec)));
  } else {
    n = static_cast<long long>(std::strlen(v));
  }
  long long reserve = n + 1 > widthOr40(c) ? n + 1 : widthOr40(c);
  return reserve > INT_MAX ? INT_MAX : static_cast<int>(reserve);
}

// One conversion of the own printf appended to out; false when the C
// library fails. Every conversion takes exactly the argument the table of
// the own printf gives it, so later conversions stay in step.
bool appendConversion(KivString& out, const Conversion& c, va_list* ap) {
  switch (c.conv) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
      if (c.length == 'l' || c.length == 'L') {
        long v = va_arg(*ap, long);
        return out.appendf(widthOr40(c), cFormat(c, "l").c_str(), v);
      } else {
        int v = va_arg(*ap, int);
        return out.appendf(widthOr40(c), cFormat(c, c.length == 'h' ? "h" : "").c_str(), v);
      }
    case 'e': case 'E': case 'g': case 'G': case 'f': {
      double v = va_arg(*ap, double);
      int w = c.widthDigits ? c.widthValue() : 0;
      return out.appendf(w > kRealReserve ? w : kRealReserve, cFormat(c, "").c_str(), v);
    }
    case 'c': {
      if (c.length == 'l') return true;  // wide character: nothing, no argument
      int v = va_arg(*ap, int);
      return out.appendf(widthOr40(c), cFormat(c, "").c_str(), v);
    }
    case 'p': {
      void* v = va_arg(*ap, void*);
      void* low = reinterpret_cast<void*>(static_cast<unsigned long>(
          static_cast<unsigned>(reinterpret_cast<unsigned long>(v))));
      return out.appendf(widthOr40(c), cFormat(c, "").c_str(), low);
    }
    case 's': {
      if (c.length == 'l') return true;  // wide text: nothing, no argument
      const char* v = va_arg(*ap, const char*);
      if (!v) v = "";
      return out.appendf(textReserve(c, v), cFormat(c, "").c_str(), v);
    }
    case 'n':
      // Takes its pointer to keep the arguments in step, never writes through it.
      (void)va_arg(*ap, int*);
      return true;
    default:
      return true;  // unknown conversion: nothing, no argument
  }
}

}  // namespace

// ---- Readers at a position ----------------------------------------------

bool KivString::readInt(int& pos, int* out) const {
  // The two values readLong refuses on overflow lie outside int anyway.
  long v;
  int p = pos;
  if (!readLong(p, &v) || v < INT_MIN || v > INT_MAX) return false;
  pos = p;
  if (out) *out = static_cast<int>(v);
  return true;
}

bool KivString::readLong(int& pos, long* out) const {
  if (pos < 0 || pos >= length()) return false;
  KivString keep;
  const char* p = terminatedFrom(*this, pos, keep);
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(p, &end, 0);
  if (end == p || errno == ERANGE || v == LONG_MAX || v == LONG_MIN) return false;
  pos += static_cast<int>(end - p);
  if (out) *out = v;
  return true;
}

bool KivString::readDouble(int& pos, double* out) const {
  if (pos < 0 || pos >= length()) return false;
  KivString keep;
  const char* p = terminatedFrom(*this, pos, keep);
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (end == p || std::isinf(v)) return false;
  pos += static_cast<int>(end - p);
  if (out) *out = v;
  return true;
}

bool KivString::eatWhite(int& pos) const {
  if (pos < 0) return false;
  int p = pos;
  const char* s = c_str();
  while (p < length() && isWhiteByte(static_cast<unsigned char>(s[p]))) ++p;
  bool moved = p > pos;
  pos = p;
  return moved;
}

bool KivString::readUntilWhite(int& pos, KivString* out) const {
  if (pos < 0 || pos >= length()) return false;
  int p = pos;
  const char* s = c_str();
  while (p < length() && !isWhiteByte(static_cast<unsigned char>(s[p]))) ++p;
  if (p == pos) return false;
  if (out) *out = KivString(s + pos, p - pos);
  pos = p;
  return true;
}

bool KivString::parseFixedDecimal(long* mantissa, int* exponent) const {
  if (isEmpty()) return false;
  const char* s = c_str();
  long m = 0, place = 1;
  bool placeOverflow = false, seenNonZero = false, seenPoint = false;
  int e = 0;
  for (int i = length() - 1; i >= 0; --i) {
    char c = s[i];
    int scanned = length() - 1 - i;
    if (c == '.') {
      if (seenPoint) return false;
      seenPoint = true;
      e -= scanned;
    } else if (c == '0' && !seenNonZero) {
      ++e;
    } else if (isDigitByte(c)) {
      if (c != '0') {
        // A digit beyond the range of long: the number cannot be held.
        long add;
        if (placeOverflow || __builtin_mul_overflow(static_cast<long>(c - '0'), place, &add) ||
            __builtin_add_overflow(m, add, &m))
          return false;
        seenNonZero = true;
      }
      if (!placeOverflow && __builtin_mul_overflow(place, 10L, &place)) placeOverflow = true;
    } else {
      return false;
    }
  }
  if (m == 0) e = 0;
  if (mantissa) *mantissa = m;
  if (exponent) *exponent = e;
  return true;
}

// ---- Whole-string conversion --------------------------------------------

int KivString::toInt(bool* ok, int base) const {
  bool whole;
  long v = wholeLong(*this, base, whole);
  if (v < INT_MIN || v > INT_MAX) {
    // Refused rather than cut to 32 bits.
    if (ok) *ok = false;
    return 0;
  }
  if (ok) *ok = whole;
  return static_cast<int>(v);
}

double KivString::toDouble(bool* ok) const {
  KivString keep;
  const char* p = terminatedFrom(*this, 0, keep);
  char* end = nullptr;
  double v = std::strtod(p, &end);
  if (ok) *ok = !isEmpty() && end == p + length();
  return v;
}

bool KivString::toNumber(double& out) const {
  bool ok;
  out = toDouble(&ok);
  return !isNull() && ok;
}

// ---- Formatting ---------------------------------------------------------

KivString itoa(int v) { return KivString::printf("%d", v); }

KivString itoa(int v, const char* format) {
  bool ok;
  int bound = upboundFormattedIntWidth(format, &ok);
  if (!ok) return itoa(v);
  std::vector<char> buf(static_cast<size_t>(bound) + 1);
  int n = std::snprintf(buf.data(), buf.size(), format, v);
  if (n < 0) return itoa(v);
  return KivString(buf.data(), n < bound ? n : bound);
}

KivString ltoa(long v) { return KivString::printf("%ld", v); }

KivString i64toa(long v) { return ltoa(v); }

KivString ui64toa(unsigned long v) { return KivString::printf("%lu", v); }

int upboundFormattedIntWidth(const char* format, bool* ok) {
  bool dummy;
  bool& good = ok ? *ok : dummy;
  good = false;
  if (!format || !*format) return 0;
  const char* p = format;
  long long count = 0;
  while (*p && *p != '%') ++p, ++count;
  if (!*p) return static_cast<int>(count < INT_MAX ? count : INT_MAX);
  ++p;
  // Flags and point. A '*' would take the width from a missing argument.
  while (*p && !isLetterByte(*p) && !isDigitByte(*p)) {
    if (*p == '*') return 0;
    ++p, ++count;
  }
  if (!*p) return static_cast<int>(count);
  if (isDigitByte(*p)) {
    long long w = 0;
    while (isDigitByte(*p)) {
      w = w * 10 + (*p++ - '0');
      if (w >= INT_MAX) return 0;  // wider than the C library can format
    }
    count += w > 30 ? w : 30;
    if (*p == '%') {
      ++count;
    } else if (!*p || !std::strchr("diuxXcC", *p)) {
      return 0;
    }
  } else {
    count += 30;
    if (!std::strchr("diuxXcC", *p)) return 0;
  }
  for (++p; *p; ++p) {
    if (*p == '%') {
      if (p[1] != '%') return static_cast<int>(count);
      ++p;
    }
    ++count;
  }
  if (count >= INT_MAX) return 0;  // no buffer can hold that
  good = true;
  return static_cast<int>(count);
}

KivString KivString::number(int v, const KivString& format) { return itoa(v, format.c_str()); }

KivString KivString::number(unsigned v, int) { return printf("%u", v); }

KivString KivString::alignedIntFormat(int max, char flag) {
  long long a = max < 0 ? -static_cast<long long>(max) : max;
  int digits = 0;
  for (; a > 0; a /= 10) ++digits;
  if (digits < 1) digits = 1;
  KivString f("%");
  if (flag) f.append(flag);
  f += itoa(digits);
  f.append('d');
  return f;
}

KivString KivString::stdColumnName(int n, char first, int radix) {
  if (radix < 1) return KivString();
  KivString r("");
  int q;
  do {
    q = n / radix;
    int rem = n % radix;
    r.insert(0, static_cast<char>(first + rem));
    n = q - 1;
  } while (q != 0);
  return r;
}

KivString commaize(const KivString& digits) {
  if (digits.isNull()) return KivString();
  int n = digits.length();
  KivString r("");
  const char* s = digits.c_str();
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) r.append(',');
    r.append(s[i]);
  }
  return r;
}

KivString& KivString::addIndex(unsigned k) {
  if (length() > 0 && isDigitByte(c_str()[length() - 1])) append('_');
  *this += number(k);
  return *this;
}

KivString ftoa(double x, const char* format) {
  if (format && *format && isSingleRealFormat(format)) {
    char buf[kFtoaFormatLimit + 1];
    int n = std::snprintf(buf, sizeof buf, format, x);
    if (n >= 0) return KivString(buf, n < kFtoaFormatLimit ? n : kFtoaFormatLimit);
  }
  if (std::isnan(x)) return KivString("null");
  if (std::isinf(x)) return KivString(x > 0 ? "inf" : "-inf");
  char buf[400];  // the widest %f below 1e7 and every %e fit easily
  double a = std::fabs(x);
  if (x == 0 || (a >= 1e-5 && a <= 1e7)) {
    std::snprintf(buf, sizeof buf - 1, "%f", x);
    return trimFixed(buf, decimalPoint());
  }
  std::snprintf(buf, sizeof buf, "%e", x);
  return trimExponent(buf, decimalPoint());
}

KivString KivString::engPlural(int n, const KivString& word, const KivString& pluralSuffix,
                               const KivString& separator) {
  KivString r("");
  if (!separator.isNull()) {
    r += itoa(n);
    r += separator;
  }
  if (n == 1) {
    r += word;
    return r;
  }
  if (!pluralSuffix.isNull()) {
    r += word;
    r += pluralSuffix;
    return r;
  }
  int len = word.length();
  const char* w = word.c_str();
  char last = len > 0 ? w[len - 1] : 0;
  char before = len > 1 ? w[len - 2] : 0;
  if (last == 'y') {
    r += KivString(w, len - 1);
    r += "ies";
  } else if (last == 's' || last == 'x' || last == 'z' ||
             (last == 'h' && (before == 's' || before == 'c' || before == 'z'))) {
    r += word;
    r += "es";
  } else {
    r += word;
    r += "s";
  }
  return r;
}

KivString KivString::engPluralChoice(int n, const KivString& singular, const KivString& plural,
                                     const KivString& separator) {
  KivString r = itoa(n);
  r += separator;
  r += n == 1 ? singular : plural;
  return r;
}

// ---- printf family ------------------------------------------------------

// Formats into a scratch buffer first, so an argument may point into this
// very string, then grows once (by the reserve when that is larger) and
// appends. Nothing changes when the C library fails.
bool KivString::appendf(int reserve, const char* format, ...) {
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  char small[256];
  int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  std::vector<char> big;
  const char* text = small;
  if (n >= static_cast<int>(sizeof small)) {
    big.resize(static_cast<size_t>(n) + 1);
    n = std::vsnprintf(big.data(), big.size(), format, again);
    text = big.data();
  }
  va_end(again);
  if (n < 0 || static_cast<long long>(length()) + n >= INT_MAX) return false;
  unlink();
  long long len = length();
  if (len + n >= capacity()) {
    long long want = len + (reserve > n ? reserve : n);
    if (want > kMaxReservedLength) want = len + n;
    qAllocate(static_cast<int>(want), want + want / 2 + 1 <= INT_MAX);
  }
  quickAdd(text, n);
  return true;
}

// Builds the text in a fresh string and assigns it at the end, so text
// arguments that point into this string stay readable throughout.
bool KivString::vsprintf(const char* format, va_list args) {
  KivString out("");
  bool ok = format != nullptr;
  va_list ap;
  va_copy(ap, args);
  for (const char* p = format; ok && p && *p;) {
    const char* pct = std::strchr(p, '%');
    if (!pct) {
      out += p;
      break;
    }
    out.quickAdd(p, static_cast<int>(pct - p));
    if (pct[1] == '%') {
      out.append('%');
      p = pct + 2;
      continue;
    }
    Conversion c;
    p = parseConversion(pct + 1, c);
    if (!p) {
      ok = false;
      break;
    }
    if (!c.conv) break;  // a lone '%' at the end
    ok = appendConversion(out, c, &ap);
  }
  va_end(ap);
  *this = out;
  return ok;
}

bool KivString::sprintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  bool ok = vsprintf(format, ap);
  va_end(ap);
  return ok;
}

KivString KivString::printf(const char* format, ...) {
  KivString r;
  va_list ap;
  va_start(ap, format);
  bool ok = r.vsprintf(format, ap);
  va_end(ap);
  return ok ? r : KivString();
}
