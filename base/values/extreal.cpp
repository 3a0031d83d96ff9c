// Extended reals (a double with an E_DBSPEC qualifier): parsing, text,
// format rewriting, equality and ordering; RRange and its text form; the
// vector-norm codes by name.
#include "base/values/extreal.h"

#include <cctype>   // for isspace
#include <cfloat>   // for DBL_MAX, DBL_MIN
#include <cmath>    // for fabs
#include <cstdlib>  // for strtod
#include <cstring>  // for strcmp, strchr, strlen, strnlen
#include <string>   // the bounded copy of a parsed text

#include "base/values/kivstring.h"
#include "base/values/trimsmart.h"

namespace {

// Plain values and bounds differing by at most this (ten double epsilons)
// are equal.
const double kEqualEpsilon = 2.220446049250313e-15;

bool validQualifier(E_DBSPEC q) { return static_cast<unsigned>(q) <= DBSPEC_PINF; }

// One parse: the value, its qualifier, where parsing stopped, and whether
// an ND was written as such.
struct ParsedReal {
  double value = 0;
  E_DBSPEC qualifier = DBSPEC_ND;
  size_t end = 0;
  bool explicitNd = false;
};

// strtod from s + from; a plain (or bound) number when digits were read,
// else ND with value 0 and nothing consumed.
void readNumber(const char* s, size_t from, E_DBSPEC numberQualifier, ParsedReal& r) {
  char* e = nullptr;
  double v = std::strtod(s + from, &e);
  if (e == s + from) {
    r.qualifier = DBSPEC_ND;
    r.value = 0;
    r.end = from;
    return;
  }
  r.qualifier = numberQualifier;
  r.value = v;
  r.end = static_cast<size_t>(e - s);
}

// Parses the NUL-terminated text s of len bytes.
ParsedReal parseExtendedReal(const char* s, size_t len) {
  ParsedReal r;
  size_t i = 0;
  while (i < len && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  r.end = i;
  if (i == len) return r;  // nothing but white space: ND, not explicit
  switch (s[i]) {
    case '+':
    case '-':
      if (std::strcmp(s + i + 1, "INF") == 0) {
        r.qualifier = s[i] == '+' ? DBSPEC_PINF : DBSPEC_MINF;
        r.value = s[i] == '+' ? 1 : -1;
        r.end = len;
      } else {
        readNumber(s, i, DBSPEC_PLAIN, r);
      }
      break;
    case 'I':
      if (std::strcmp(s + i, "INF") == 0) {
        r.qualifier = DBSPEC_PINF;
        r.value = 1;
        r.end = len;
      }
      break;  // any other text starting with I is ND
    case '<':
    case '>': {
      size_t j = i + 1;
      if (s[j] == '=') ++j;  // <= reads as <, >= as >
      readNumber(s, j, s[i] == '<' ? DBSPEC_BELOW : DBSPEC_ABOVE, r);
      break;
    }
    case 'N':
      if (s[i + 1] == 'D') {
        r.explicitNd = true;
        r.end = i + 2;
      }
      break;  // any other text starting with N is ND
    default:
      readNumber(s, i, DBSPEC_PLAIN, r);
  }
  return r;
}

// Start and end of the next real conversion of a printf format at or after
// from, as the pattern (%([^%]*?)[fgeEG]) finds it: a '%', the fewest bytes
// other than '%', then one of f g e E G. False when there is none.
bool nextRealConversion(const char* f, size_t n, size_t from, size_t& start, size_t& end) {
  for (size_t p = from; p < n; ++p) {
    if (f[p] != '%') continue;
    for (size_t q = p + 1; q < n && f[q] != '%'; ++q) {
      if (std::strchr("fgeEG", f[q])) {  // f[q] is never the NUL here
        start = p;
        end = q + 1;
        return true;
      }
    }
  }
  return false;
}

// Every real conversion of format replaced by replacement, or by prefix
// followed by the conversion itself when keep is set.
KivString rewriteRealConversions(const char* format, const char* text, bool keep) {
  size_t n = std::strlen(format);
  KivString out("");
  size_t done = 0, start = 0, end = 0;
  while (nextRealConversion(format, n, done, start, end)) {
    out += KivString(format + done, static_cast<int>(start - done));
    out += text;
    if (keep) out += KivString(format + start, static_cast<int>(end - start));
    done = end;
  }
  out += format + done;
  return out;
}

}  // namespace

double atodspec(int length, const char* text, E_DBSPEC* qualifier, bool* ok, bool whole) {
  if (!text) {
    if (qualifier) *qualifier = DBSPEC_ND;
    if (ok) *ok = false;
    return 0;
  }
  // A NUL-terminated copy of the bounded text keeps strtod and the INF
  // checks inside the length bytes.
  size_t len = length < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(length));
  std::string copy(text, len);
  ParsedReal r = parseExtendedReal(copy.c_str(), len);
  if (qualifier) *qualifier = r.qualifier;
  if (ok) {
    size_t target = length < 0 ? len : static_cast<size_t>(length);
    bool good = length != 0 && (r.qualifier != DBSPEC_ND || r.explicitNd);
    if (good && whole) good = r.end == target;
    *ok = good;
  }
  return r.value;
}

double atodspec(const char* text, E_DBSPEC* qualifier, bool whole) {
  if (text)
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return atodspec(-1, text, qualifier, nullptr, whole);
}

KivString dspectoa(double value, E_DBSPEC qualifier, const char* format) {
  switch (qualifier) {
    case DBSPEC_PLAIN: return ftoa(value, format);
    case DBSPEC_ND: return KivString("ND");
    case DBSPEC_BELOW: return KivString("<") + ftoa(value, format);
    case DBSPEC_ABOVE: return KivString(">") + ftoa(value, format);
    case DBSPEC_MINF: return KivString("-INF");
    case DBSPEC_PINF: return KivString("+INF");
  }
  return KivString();
}

KivString dspecProcessFormat(E_DBSPEC qualifier, const char* format, bool* textOnly, bool html) {
  bool onlyText = qualifier == DBSPEC_ND || qualifier == DBSPEC_MINF || qualifier == DBSPEC_PINF;
  if (textOnly) *textOnly = onlyText;
  if (!format) return KivString();
  switch (qualifier) {
    case DBSPEC_ND: return rewriteRealConversions(format, "ND", false);
    case DBSPEC_BELOW: return rewriteRealConversions(format, html ? "&lt;" : "<", true);
    case DBSPEC_ABOVE: return rewriteRealConversions(format, html ? "&gt;" : ">", true);
    case DBSPEC_MINF: return rewriteRealConversions(format, "-INF", false);
    case DBSPEC_PINF: return rewriteRealConversions(format, "+INF", false);
    default: return KivString(format);
  }
}

bool dspecEqual(E_DBSPEC a, E_DBSPEC b, double va, double vb) {
  if (!validQualifier(a) || a != b) return false;
  if (a == DBSPEC_ND || a == DBSPEC_MINF || a == DBSPEC_PINF) return true;
  return std::fabs(va - vb) <= kEqualEpsilon;
}

int dspecCmp(E_DBSPEC a, E_DBSPEC b, double va, double vb) {
  if (!validQualifier(a)) return 0;
  if (a == DBSPEC_MINF) return b == DBSPEC_MINF ? 0 : b == DBSPEC_ND ? -2 : -1;
  if (a == DBSPEC_PINF) return b == DBSPEC_PINF ? 0 : b == DBSPEC_ND ? -2 : 1;
  if (!validQualifier(b)) return 2;
  if (a == DBSPEC_ND) return b == DBSPEC_ND ? 0 : 2;
  if (b == DBSPEC_ND) return -2;
  if (b == DBSPEC_MINF) return 1;
  if (b == DBSPEC_PINF) return -1;
  // Plain values and bounds: a bound orders only when it lies on the far
  // side of the other value.
  switch (a * 4 + b) {
    case DBSPEC_PLAIN * 4 + DBSPEC_PLAIN: return va > vb ? 1 : va < vb ? -1 : 0;
    case DBSPEC_PLAIN * 4 + DBSPEC_BELOW: return va >= vb ? 1 : -2;
    case DBSPEC_PLAIN * 4 + DBSPEC_ABOVE: return va <= vb ? -1 : -2;
    case DBSPEC_BELOW * 4 + DBSPEC_PLAIN: return va <= vb ? -1 : -2;
    case DBSPEC_BELOW * 4 + DBSPEC_ABOVE: return va <= vb ? -1 : -2;
    case DBSPEC_ABOVE * 4 + DBSPEC_PLAIN: return vb <= va ? 1 : -2;
    case DBSPEC_ABOVE * 4 + DBSPEC_BELOW: return vb <= va ? 1 : -2;
    default: return -2;  // two bounds on the same side
  }
}

const double RRange::emptyMin = DBL_MAX;
const double RRange::emptyMax = DBL_MIN;

bool RRange::fromString(const char* text, char separator) {
  *this = RRange();
  if (!text) return false;
  const char* sep = std::strchr(text, separator);
  if (!sep || sep == text || !sep[1]) return false;
  char* e = nullptr;
  double lo = std::strtod(text, &e);
  if (e != sep) return false;
  double hi = std::strtod(sep + 1, &e);
  if (*e != '\0' || !(hi >= lo)) return false;
  min = lo;
  max = hi;
  return true;
}

KivString RRange::toString(char separator) const {
  if (max < min) return KivString();
  KivString out = ftoa(min);
  out.append(separator);
  out += ftoa(max);
  return out;
}

RRange RRange::rangeWithoutOutliers(int n, const double* values) {
  if (n == 0) return RRange();
  RRange r(0, 0);
  trimSmart(n, values, nullptr, 0.1, 0.1, 0, &r.min, &r.max);
  return r;
}

int normTypeByName(const char* name) {
  if (!name) return 0;
  KivString s = KivString(name).asLower();
  static const struct {
    const char* name;
    int code;
  } kNorms[] = {{"range", 1},    {"rmsd", 2},      {"l1", 3},   {"cityblock", 3},
                {"manhattan", 3}, {"l2", 4},        {"euclidean", 4},
                {"linf", 5},     {"linfinity", 5}};
  for (const auto& k : kNorms)
    if (s == k.name) return k.code;
  return 0;
}
