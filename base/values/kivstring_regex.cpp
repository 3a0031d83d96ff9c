// KivString operations by regular expression: search, counting, substrings,
// fields, excerpts, splitting, white-space simplification and replacement,
// all through the engine KivRegex and its match rules.
#include "base/io/kivregex.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"

namespace {

bool stringRegexWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// One match from from: the reported span (group's capture for group > 0)
// and the end of the whole match, as positions in the text.
struct Span {
  int start = -1;
  int length = -1;
  int wholeEnd = -1;
};

bool findFrom(const KivString& s, const KivRegex& r, int from, int group, Span& out,
              int* error) {
  int st, len, ws, wl, err;
  bool found = r.match(s.data() + from, st, len, ws, wl, err, s.length() - from, group);
  if (error) *error = err;
  if (!found) return false;
  out.start = st < 0 ? -1 : from + st;
  out.length = len;
  out.wholeEnd = from + ws + wl;
  return true;
}

}  // namespace

int KivString::index(const KivRegex& r, int* length, int from, int group, int* error) const {
  if (length) *length = -1;
  if (error) *error = 0;
  if (from < 0 || isNull() || from >= this->length()) return -1;
  Span m;
  if (!findFrom(*this, r, from, group, m, error)) return -1;
  if (length) *length = m.length;
  return m.start;
}

int KivString::match(const char* pattern, int& length, int& error, int from) const {
  KivRegex r{KivString(pattern)};
  error = r.compile(0);
  if (error) {
    length = -1;
    return -1;
  }
  return index(r, &length, from, 0);
}

int KivString::count(const KivRegex& r) const {
  int n = 0, from = 0, len = 0;
  for (int at = index(r, &len, from); at >= 0; at = index(r, &len, from)) {
    ++n;
    int next = at + (len > 0 ? len : 0);
    from = next > from ? next : from + 1;
  }
  return n;
}

KivString KivString::substr(const KivRegex& r, int from, int n, int group, int* error) const {
  if (error) *error = 0;
  int len = length();
  if (from < 0 || n < -1 || from > len) return KivString();
  if (n == -1) n = len - from;
  if (from + static_cast<long long>(n) > len) return KivString();
  int st, l, ws, wl, err;
  bool found = r.match(data() + from, st, l, ws, wl, err, n, group);
  if (error) *error = err;
  if (!found || st < 0 || l < 0) return KivString();
  return KivString(data() + from + st, l);
}

KivString KivString::field(int k, const KivRegex& sep, const KivString& after) const {
  if (k < 0) return KivString("");
  int a = 0;
  if (!after.isEmpty()) {
    int p = find(after);
    if (p < 0) return KivString("");
    a = p + after.length();
  }
  int len = 0;
  int p = index(sep, &len, a);
  if (p < 0) return k == 0 ? mid(a) : KivString("");
  if (p == a) {  // a separator right at the start is skipped once
    a = p + len;
    p = index(sep, &len, a);
  }
  for (int i = 1; i <= k; ++i) {
    if (p < 0) return KivString("");
    a = p + len;
    p = index(sep, &len, a);
  }
  if (p == a) {
    a = p + len;
    p = index(sep, &len, a);
  }
  return p < 0 ? mid(a) : mid(a, p - a);
}

KivString KivString::truncated(int max, const KivRegex& r, const KivString& marker) const {
  if (length() <= max) return *this;
  int at = index(r);
  if (at < 0) return truncated(max, marker);
  int start = at - (max / 8 + 1);
  if (start < 0) start = 0;
  if (start > 0) {
    // Back to the start of the word there.
    const char* p = data();
    if (!stringRegexWordByte(p[start])) {
      ++start;
    } else {
      while (start > 0 && stringRegexWordByte(p[start - 1])) --start;
    }
  }
  int keep = max - marker.length();
  return mid(start, keep < 0 ? 0 : keep) + marker;
}

GVector<KivString> KivString::split(const KivRegex& r, SplitBehavior b, int group) const {
  if (isNull()) return GVector<KivString>();
  GVector<KivString> parts(0);
  int len = length();
  int s = 0;     // start of the current part
  int from = 0;  // where the next search starts: after the previous whole match
  Span m;
  while (from < len && findFrom(*this, r, from, group, m, nullptr)) {
    // A group that took no part, or was captured before this part, separates nothing.
    if (m.start >= s && m.length >= 0) {
      bool keep = m.start > s || b == KeepEmptyParts || (s > 0 && b == SkipEdgeEmptyParts);
      if (keep) parts.append(mid(s, m.start - s));
      s = m.start + m.length;
    }
    from = m.wholeEnd > from ? m.wholeEnd : from + 1;
  }
  if (len > s || b == KeepEmptyParts) parts.append(mid(s, len - s));
  return parts;
}

GVector<KivString> KivString::splitRegex(const KivString& pattern, SplitBehavior b, int group,
                                         int* error) const {
  KivRegex r(pattern);
  int err = r.compile(0);
  if (error) *error = err;
  if (err) return GVector<KivString>();
  return split(r, b, group);
}

KivString KivString::simplified() const { return asReplaced(*KivRegex::whitespace(), " "); }

int KivString::replace(const KivRegex& r, const char* replacement, bool global, int group,
                       int* error) {
  int err = 0, n = 0;
  KivString result = r.replace(*this, replacement, err, global, group, &n);
  *this = result;
  if (error) *error = err;
  return n;
}

KivString KivString::asReplaced(const KivRegex& r, const char* replacement, int group,
                                int* error) const {
  int err = 0;
  KivString result = r.replace(*this, replacement, err, true, group, nullptr);
  if (error) *error = err;
  return result;
}

KivString KivString::asReplaced(const KivRegex& r, const KivString& replacement, int group,
                                int* error) const {
  return asReplaced(r, replacement.c_str(), group, error);
}
