// KivString search, cutting, splitting, case folding, trimming, replacement
// and generators, plus the Horspool byte search strnstr/strnistr. Every read
// is bounded by the stored length: views on foreign bytes carry no NUL.
#include "base/values/kivstring.h"

#include <climits>  // for INT_MAX
#include <cstring>  // for memchr, memcmp, memmove, strlen, strncmp
#include <new>      // for std::bad_alloc
#include <strings.h>  // for strncasecmp

#include "base/values/gvector.h"
#include "base/values/kivctools.h"  // for iirnnu_

namespace {


bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isWordChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The C library's upper-casing in the C locale: ASCII letters only, so the
// result does not depend on the process locale.
unsigned char asciiUpper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

unsigned char identity(unsigned char c) { return c; }

// Boyer-Moore-Horspool over bytes mapped through fold (identity or upper).
const char* horspool(const char* hay, int hayLength, const char* needle, int n,
                     unsigned char (*fold)(unsigned char)) {
  if (n <= 0) return hay;
  if (hayLength < n) return nullptr;
  const unsigned char* h = reinterpret_cast<const unsigned char*>(hay);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(needle);
  int shift[256];
  for (int& s : shift) s = n;
  for (int i = 0; i < n - 1; ++i) shift[fold(p[i])] = n - 1 - i;
  for (int c = n - 1; c < hayLength;) {
    int k = 0;
    while (k < n && fold(h[c - k]) == fold(p[n - 1 - k])) ++k;
    if (k == n) return hay + c - n + 1;
    c += shift[fold(h[c])];
  }
  return nullptr;
}

// Membership table of the bytes of a set (NUL bytes included).
struct ByteSet {
  bool has[256] = {};
  explicit ByteSet(const KivString& set) {
    const char* p = set.data();
    for (int i = 0, n = set.length(); i < n; ++i) has[static_cast<unsigned char>(p[i])] = true;
  }
  bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

// First and one-past-last non-white byte of n bytes (start == end when all white).
void whiteBounds(const char* p, int n, int& start, int& end) {
  start = 0;
  end = n;
  while (start < end && isCSpace(p[start])) ++start;
  while (end > start && isCSpace(p[end - 1])) --end;
}

// Common loop of the splitters: next(s, &sepLength) gives the position of the
// next separator at or after s, or -1.
template <class Next>
GVector<KivString> splitWith(const KivString& text, SplitBehavior b, Next next) {
  GVector<KivString> parts(0);
  int len = text.length();
  int s = 0;
  int sepLength = 0;
  for (int p = next(s, &sepLength); p >= 0; p = next(s, &sepLength)) {
    bool keep = p > s || b == KeepEmptyParts || (s > 0 && b == SkipEdgeEmptyParts);
    if (keep) parts.append(text.mid(s, p - s));
    s = p + sepLength;
  }
  if (len > s || b == KeepEmptyParts) parts.append(text.mid(s, len - s));
  return parts;
}

// Total byte count of n repetitions, refused like exhausted memory above 32 bits.
int repeatedLength(int length, int n) {
  long long total = static_cast<long long>(length) * n;
  if (total >= INT_MAX) throw std::bad_alloc();
  return static_cast<int>(total);
}

}  // namespace

// ---- Free searches ------------------------------------------------------

const char* strnstr(const char* hay, int hayLength, const char* needle, int n) {
  return horspool(hay, hayLength, needle, n, identity);
}

const char* strnistr(const char* hay, int hayLength, const char* needle, int n) {
  return horspool(hay, hayLength, needle, n, asciiUpper);
}

// ---- Search -------------------------------------------------------------

int KivString::index(char c, int from) const {
  int len = length();
  if (from < 0) from = 0;
  if (from >= len) return -1;
  const char* p = c_str();
  const void* hit = std::memchr(p + from, c, static_cast<size_t>(len - from));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - p) : -1;
}

int KivString::index(int n, const char* p, int from, StringCmpMode m) const {
  int len = length();
  if (from < 0) from = 0;
  if (from > len) return -1;
  if (n <= 0) return from;
  const char* text = c_str();
  const char* hit = m == CaseInsensitive ? strnistr(text + from, len - from, p, n)
                                         : strnstr(text + from, len - from, p, n);
  return hit ? static_cast<int>(hit - text) : -1;
}

int KivString::index(const char* p, int from, StringCmpMode m) const {
  return index(static_cast<int>(std::strlen(p)), p, from, m);
}

int KivString::find(const KivString& t, int from) const {
  return index(t.length(), t.c_str(), from, ExactBytes);
}

int KivString::rfind(char c, int from) const {
  int len = length();
  if (from == -1 || from >= len) from = len - 1;
  const char* p = c_str();
  for (int i = from; i >= 0; --i)
    if (p[i] == c) return i;
  return -1;
}

int KivString::rfind(const KivString& t, int from) const {
  int len = length();
  int n = t.length();
  if (from == -1 || from > len) from = len;
  if (from < 0) return -1;
  if (n == 0) return from;
  const char* p = c_str();
  const char* q = t.c_str();
  for (int i = from < len - n ? from : len - n; i >= 0; --i)
    if (std::memcmp(p + i, q, static_cast<size_t>(n)) == 0) return i;
  return -1;
}

int KivString::findFirstOf2(char a, char b, int from) const {
  const char* p = c_str();
  for (int i = from < 0 ? 0 : from, len = length(); i < len; ++i)
    if (p[i] == a || p[i] == b) return i;
  return -1;
}

int KivString::findFirstOf3(char a, char b, char c, int from) const {
  const char* p = c_str();
  for (int i = from < 0 ? 0 : from, len = length(); i < len; ++i)
    if (p[i] == a || p[i] == b || p[i] == c) return i;
  return -1;
}

int KivString::find_first_of(const KivString& set, int from) const {
  if (isNull()) return -1;
  ByteSet in(set);
  const char* p = c_str();
  for (int i = from < 0 ? 0 : from, len = length(); i < len; ++i)
    if (in(p[i])) return i;
  return -1;
}

int KivString::find_first_not_of(const KivString& set, int from) const {
  if (isNull()) return -1;
  ByteSet in(set);
  const char* p = c_str();
  for (int i = from < 0 ? 0 : from, len = length(); i < len; ++i)
    if (!in(p[i])) return i;
  return -1;
}

int KivString::findWhite(int from) const {
  const char* p = c_str();
  for (int i = from < 0 ? 0 : from, len = length(); i < len; ++i)
    if (isCSpace(p[i])) return i;
  return -1;
}

int KivString::countSubstr(int n, const char* p, StringCmpMode m) const {
  if (n < 1) return 0;
  int k = 0;
  for (int pos = index(n, p, 0, m); pos >= 0; pos = index(n, p, pos + n, m)) ++k;
  return k;
}

bool KivString::hasAt(int pos, int n, const char* p, StringCmpMode m) const {
  if (pos < 0) return false;
  if (n == 0) return true;
  if (n < 0 || static_cast<long long>(pos) + n > length()) return false;
  const char* s = c_str() + pos;
  size_t count = static_cast<size_t>(n);
  switch (m) {
    case CaseInsensitive: return strncasecmp(s, p, count) == 0;
    case CaseSensitive: return std::strncmp(s, p, count) == 0;
    default: return std::memcmp(s, p, count) == 0;
  }
}

bool KivString::hasAt(int pos, const char* p, StringCmpMode m) const {
  return hasAt(pos, static_cast<int>(std::strlen(p)), p, m);
}

bool KivString::startsWith(int n, const char* p, StringCmpMode m) const {
  return length() >= n && hasAt(0, n, p, m);
}

bool KivString::startsWith(const char* p, StringCmpMode m) const {
  return startsWith(static_cast<int>(std::strlen(p)), p, m);
}

bool KivString::endsWith(int n, const char* p, StringCmpMode m) const {
  return length() >= n && hasAt(length() - n, n, p, m);
}

bool KivString::endsWith(const char* p, StringCmpMode m) const {
  return endsWith(static_cast<int>(std::strlen(p)), p, m);
}

bool KivString::matchText(int& pos, const KivString& t, StringCmpMode m) const {
  if (!hasAt(pos, t.length(), t.c_str(), m)) return false;
  pos += t.length();
  return true;
}

// ---- Cutting ------------------------------------------------------------

KivString KivString::mid(int pos, int n) const {
  int len = length();
  if (isNull() || pos < 0 || pos > len) return KivString();
  int rest = len - pos;
  if (n < 0 || n > rest) n = rest;
  if (pos == 0 && n == len) return *this;
  return KivString(c_str() + pos, n);
}

KivString KivString::at(int pos, int n) const {
  int len = length();
  if (pos < 0) pos = 0;
  if (pos >= len) return KivString("");
  if (n < 0) n = 0;
  if (n > len - pos) n = len - pos;
  if (pos == 0 && n == len) return *this;
  return KivString(c_str() + pos, n);
}

KivString KivString::substrFrTo(int from, int to) const {
  if (to < 0) to += length();
  return at(from, to - from + 1);
}

KivString KivString::substrSophisticated(int a, int b) const {
  int len = length();
  // 1-based positions; 0 and below count back from the last byte.
  int i = a > 0 ? a - 1 : len - 1 + a;
  int j = b > 0 ? b - 1 : len - 1 + b;
  if (i >= len) return KivString("");
  if (i <= j) {
    if (i < 0) i = 0;
    return at(i, j - i + 1);
  }
  if (j < 0) j = 0;
  KivString r = at(j, i - j + 1);
  return r.reversed();
}

KivString KivString::field(int k, char sep) const {
  if (k < 0) k += count(sep) + 1;
  if (k < 0) return KivString();
  int start = 0;
  for (int i = 0; i < k; ++i) {
    int p = index(sep, start);
    if (p < 0) return KivString();
    start = p + 1;
  }
  int end = index(sep, start);
  return mid(start, end < 0 ? -1 : end - start);
}

KivString KivString::truncated(int max, const KivString& marker) const {
  if (length() <= max) return *this;
  int m = marker.length();
  if (m < max) return at(0, max - m) + marker;
  return marker.at(0, max);
}

int KivString::nextLine(int pos, int* lineLength) const {
  int len = length();
  int ignored = 0;
  int& lineLen = lineLength ? *lineLength : ignored;
  if (pos < 0) pos = 0;
  if (pos >= len) {
    lineLen = 0;
    return -1;
  }
  int lf = index('\n', pos);
  if (lf < 0) {
    lineLen = len - pos;
    return -1;
  }
  lineLen = lf - pos;
  const char* p = c_str();
  int next = lf + 1;
  while (next < len && p[next] == '\r') ++next;
  return next;
}

// ---- Splitting ----------------------------------------------------------

GVector<KivString> KivString::split(char sep, SplitBehavior b) const {
  if (isNull()) {
    if (b != KeepEmptyParts) return GVector<KivString>();
    GVector<KivString> one(0);
    one.append(KivString(""));
    return one;
  }
  return splitWith(*this, b, [&](int s, int* sepLength) {
    *sepLength = 1;
    return index(sep, s);
  });
}

GVector<KivString> KivString::split(const KivString& sep, SplitBehavior b) const {
  if (isEmpty()) return GVector<KivString>();
  if (sep.isEmpty()) {
    GVector<KivString> bytes(0);
    for (int i = 0, len = length(); i < len; ++i) bytes.append(KivString(c_str() + i, 1));
    return bytes;
  }
  return splitWith(*this, b, [&](int s, int* sepLength) {
    *sepLength = sep.length();
    return find(sep, s);
  });
}

GVector<KivString> KivString::hierarchySplit(char sep, int minCount) const {
  GVector<KivString> parts;
  if (!isNull()) {
    parts = GVector<KivString>(0);
    int end = length();
    for (int p = rfind(sep, end - 1); p >= 0; p = p > 0 ? rfind(sep, p - 1) : -1) {
      parts.append(mid(p + 1, end - p - 1));
      end = p;
    }
    parts.append(mid(0, end));
  }
  while (parts.size() < minCount) parts.append(KivString());
  return parts;
}

// ---- Case and trimming --------------------------------------------------

void KivString::makeUpper(char* p, int n) {
  for (int i = 0; i < n; ++i) p[i] = UpcaseChar(p[i]);
}

void KivString::makeLower(char* p, int n) {
  for (int i = 0; i < n; ++i) p[i] = LowcaseChar(p[i]);
}

KivString& KivString::makeLower() {
  if (isNull()) return *this;
  unlink();
  makeLower(d_->buffer, d_->length);
  return *this;
}

KivString KivString::asUpper() const {
  KivString r(*this);
  if (r.isEmpty()) return r;
  r.unlink();
  makeUpper(r.d_->buffer, r.d_->length);
  return r;
}

KivString KivString::asLower() const {
  KivString r(*this);
  return r.makeLower();
}

KivString KivString::asCapitalized() const {
  if (isEmpty() || !isAsciiLetter(c_str()[0])) return *this;
  KivString r(*this);
  char* p = r.chars();
  p[0] = static_cast<char>(asciiUpper(static_cast<unsigned char>(p[0])));
  return r;
}

KivString KivString::asDecapitalized() const {
  if (isEmpty() || !isAsciiLetter(c_str()[0])) return *this;
  KivString r(*this);
  char* p = r.chars();
  if (p[0] <= 'Z') p[0] = static_cast<char>(p[0] + 32);
  return r;
}

void KivString::trimSpaces(char* p, int& n) {
  int start = 0;
  int end = 0;
  whiteBounds(p, n, start, end);
  if (start > 0) std::memmove(p, p + start, static_cast<size_t>(end - start));
  n = end - start;
  p[n] = 0;
}

// The in-place trims touch nothing when there is nothing to remove, and
// write the terminator only inside the buffer (a view has no room for it).
KivString& KivString::trimSpaces() {
  int start = 0;
  int end = 0;
  whiteBounds(c_str(), length(), start, end);
  if (start == 0 && end == length()) return *this;
  unlink();
  if (start > 0) std::memmove(d_->buffer, d_->buffer + start, static_cast<size_t>(end - start));
  d_->length = end - start;
  terminate();
  return *this;
}

KivString KivString::trimmed() const {
  KivString r(*this);
  return r.trimSpaces();
}

KivString& KivString::trimLeadingSpaces() {
  int start = 0;
  int len = length();
  const char* p = c_str();
  while (start < len && isCSpace(p[start])) ++start;
  if (start == 0) return *this;
  unlink();
  std::memmove(d_->buffer, d_->buffer + start, static_cast<size_t>(len - start));
  d_->length = len - start;
  terminate();
  return *this;
}

KivString& KivString::trimTrailingSpaces() {
  int len = length();
  int end = len;
  const char* p = c_str();
  while (end > 0 && isCSpace(p[end - 1])) --end;
  if (end == len) return *this;
  unlink();
  d_->length = end;
  terminate();
  return *this;
}

KivString& KivString::removeAllOf(char c) {
  if (index(c) < 0) return *this;
  unlink();
  char* p = d_->buffer;
  int kept = 0;
  for (int i = 0; i < d_->length; ++i)
    if (p[i] != c) p[kept++] = p[i];
  d_->length = kept;
  terminate();
  return *this;
}

// ---- Replacement --------------------------------------------------------

// Builds the result in a new string, so that many replacements stay linear
// and from/to may point into this string's own bytes.
int KivString::replace(int n, const char* from, int m, const char* to, bool all,
                       bool wholeWords) {
  int len = length();
  if (n < 1 || len < n) return 0;
  if (m < 0) m = 0;
  const char* text = c_str();
  KivString out;
  int made = 0;
  int copied = 0;  // bytes of text already moved to out
  int pos = 0;
  while (pos <= len - n) {
    const char* hit = strnstr(text + pos, len - pos, from, n);
    if (!hit) break;
    int found = static_cast<int>(hit - text);
    bool embedded = found > 0 && isWordChar(text[found - 1]);
    embedded = embedded || (found + n < len && isWordChar(text[found + n]));
    if (wholeWords && embedded) {
      pos = found + 1;
      continue;
    }
    if (out.isNull()) out = KivString("");
    out.appendBytes(text + copied, found - copied, false, false);
    out.appendBytes(to, m, false, false);
    copied = pos = found + n;
    ++made;
    if (!all) break;
  }
  if (made == 0) return 0;
  out.appendBytes(text + copied, len - copied, true, false);
  out.d_->optionByte = d_->optionByte;
  *this = out;
  return made;
}

int KivString::replace(const char* from, const char* to, bool all, bool wholeWords) {
  return replace(static_cast<int>(std::strlen(from)), from, static_cast<int>(std::strlen(to)), to,
                 all, wholeWords);
}

int KivString::replace(char a, char b) {
  int k = count(a);
  if (k == 0) return 0;
  char* p = chars();
  for (int i = 0, len = length(); i < len; ++i)
    if (p[i] == a) p[i] = b;
  return k;
}

KivString KivString::asReplaced(const char* from, const char* to) const {
  KivString r(*this);
  r.replace(from, to, true, false);
  return r;
}

// ---- Generators ---------------------------------------------------------

KivString KivString::times(int n) const {
  if (n < 0) return KivString();
  int len = length();
  if (len == 0) return KivString("");
  KivString r(repeatedLength(len, n), '\0');
  char* p = r.d_->buffer;
  for (int i = 0; i < n; ++i)
    std::memcpy(p + static_cast<long long>(i) * len, c_str(), static_cast<size_t>(len));
  return r;
}

KivString KivString::reversed() const {
  int len = length();
  KivString r(len, '\0');
  const char* p = c_str();
  for (int i = 0; i < len; ++i) r.d_->buffer[i] = p[len - 1 - i];
  return r;
}

KivString& KivString::shuffle() {
  int len = length();
  if (len == 0) return *this;
  char* p = chars();
  for (int i = len - 1; i >= 0; --i) {
    int j = static_cast<int>(iirnnu_(0, i + 1));
    if (i > j) {
      char t = p[i];
      p[i] = p[j];
      p[j] = t;
    }
  }
  return *this;
}

KivString KivString::randomBytes(int n) {
  KivString r(n < 0 ? 0 : n, '\0');
  for (int i = 0; i < n; ++i) r.d_->buffer[i] = static_cast<char>(iirnnu_(-128, 128));
  return r;
}

KivString KivString::randomString(int n, const KivString& alphabet) {
  if (n == 0) return KivString("");
  if (alphabet.isEmpty()) return KivString();
  KivString r(n < 0 ? 0 : n, '\0');
  const char* a = alphabet.c_str();
  long size = alphabet.length();
  for (int i = 0; i < n; ++i) r.d_->buffer[i] = a[iirnnu_(0, size)];
  return r;
}

// ---- String kernel ------------------------------------------------------

double KivString::sqrNorm(const KivString& s) { return s.length(); }

double KivString::ip(const KivString& a, const KivString& b) {
  if (a.isNull() || b.isNull()) return 0;
  int n = a.length() < b.length() ? a.length() : b.length();
  const char* p = a.c_str();
  const char* q = b.c_str();
  int same = 0;
  for (int i = 0; i < n; ++i)
    if (p[i] == q[i]) ++same;
  return same;
}

double KivString::sqrDist(const KivString& a, const KivString& b) {
  return sqrNorm(a) + sqrNorm(b) - 2 * ip(a, b);
}
