// Fuzz harness of the wildcard patterns: patterns, texts and replacements
// as a page's script hands them to the matchers, the searches and the
// replacers. The input is a mode byte, a fill byte, then NUL-separated
// fields: pattern, text, replacement, and further pattern and replacement
// pairs for the multiple replace. Besides the sanitizers, each call is
// checked against what must hold whatever the input: results within the
// text, scratch given back, pnopen cleared and the caller's pattern put
// back; small inputs are also compared with plain reference versions that
// have no memo, no early stop and no one-pass replacement, and the
// compiled first-match scan with the matchers' search.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzshell.h"
#include "fuzz/fuzzseeds.h"
#include "engine/util/wildcard.h"
#include "engine/util/wildcardscan.h"

namespace {

int reports;  // errors the engine reported

}  // namespace

// The host's error channel: counted, otherwise noise here.
int winErrorMessagePopup(const char*, va_list) {
  reports++;
  return 1;
}

namespace {

const size_t MAX_PATTERN = 256;
const size_t MAX_TEXT = 2048;
const size_t CHECK_TEXT = 64;  // texts short enough for the position checks
const int MAX_PAIRS = 8;

char* scratchStart;

void setUp() {
  if (!vkbfuzz::startQuietShell()) return;
  scratchStart = sh->scratchTop;
}

[[noreturn]] void fail(const char* what, const std::string& pattern, const std::string& text) {
  std::fprintf(stderr, "wildcard_fuzz: %s\n pattern \"%s\"\n text \"%s\"\n", what,
               pattern.c_str(), text.c_str());
  abort();
}

void check(bool ok, const char* what, const std::string& pattern, const std::string& text) {
  if (!ok) fail(what, pattern, text);
}

pn_matcher matcherOf(int k) {
  static const pn_matcher all[] = {pn_match, pn_ci_match, pn_new_match, pn_ci_new_match};
  return all[k & 3];
}

bool endsWith(const std::string& s, char c) { return !s.empty() && s.back() == c; }

// ---- the reference matcher: plain recursion, no memo, no early stop ----

struct S_REF {
  const char* start;
  bool open;
  bool fold;
  bool repeat;  // knows modifiers
  long steps;
  bool unsure;  // malformed, or too long to finish: no verdict
};

char lowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool refClass(const char* b, const char* e, char c, bool fold) {
  bool negated = b < e && *b == '!';
  if (negated) b++;
  signed char x = static_cast<signed char>(fold ? lowerOf(c) : c);
  for (const char* s = b; s < e; s++) {
    signed char lo = static_cast<signed char>(fold ? lowerOf(*s) : *s);
    signed char hi = lo;
    if (s + 2 < e && s[1] == '-') {
      s += 2;
      hi = static_cast<signed char>(fold ? lowerOf(*s) : *s);
    }
    if (lo <= x && x <= hi) return !negated;
  }
  return negated;
}

// m or m,n between p + 2 and the first "\}"; false when malformed.
bool refModifier(const char* p, long long* m, long long* n, const char** after) {
  const char* close = std::strstr(p + 2, "\\}");
  if (!close) return false;
  std::string body(p + 2, close);
  size_t comma = body.find(',');
  std::string a = body.substr(0, comma);
  std::string b = comma == std::string::npos ? a : body.substr(comma + 1);
  auto number = [](const std::string& s, long long* v) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    *v = 0;
    for (char c : s) *v = std::min(*v * 10 + (c - '0'), 1000000000000LL);
    return true;
  };
  if (!number(a, m) || !number(b, n) || *n < *m) return false;
  *after = close + 2;
  return true;
}

int refMatch(S_REF& r, const char* p, const char* t) {
  if (r.unsure || ++r.steps > 2000000) {
    r.unsure = true;
    return 0;
  }
  if (!*p) return r.open || !*t ? static_cast<int>(t - r.start) + 1 : 0;
  if (*p == '*') {
    while (*p == '*') p++;
    if (!*p) return static_cast<int>(t - r.start) + 1;
    for (;; t++) {
      int m = refMatch(r, p, t);
      if (m || r.unsure || !*t) return m;
    }
  }
  if (r.repeat && p[0] == '\\' && p[1] == '{') {
    r.unsure = true;
    return 0;
  }
  char kind = *p == '?' ? '?' : *p == '[' ? '[' : 'c';
  const char* b = p + 1;
  const char* e = b;
  const char* q = p + 1;
  if (kind == '[') {
    e = std::strchr(p + 1, ']');
    if (!e) {
      r.unsure = true;
      return 0;
    }
    q = e + 1;
  }
  long long least = 1, most = 1;
  if (r.repeat && q[0] == '\\' && q[1] == '{') {
    if (!refModifier(q, &least, &most, &q)) {
      r.unsure = true;
      return 0;
    }
    if (most < 1) most = 1;
  }
  auto matches = [&](char c) {
    if (!c) return false;
    if (kind == '?') return true;
    if (kind == '[') return refClass(b, e, c, r.fold);
    return r.fold ? lowerOf(c) == lowerOf(*p) : c == *p;
  };
  for (long long k = 0;; k++, t++) {
    if (k >= least) {
      int m = refMatch(r, q, t);
      if (m || r.unsure || k == most) return m;
    }
    if (!matches(*t)) return 0;
  }
}

// ---- the checks ----

void checkMatcher(int family, const std::string& pattern, const std::string& text, bool open) {
  sh->pnopen = open ? 1 : 0;
  char* top = sh->scratchTop;
  reports = 0;
  int r = matcherOf(family)(pattern.c_str(), text.c_str());
  check(sh->scratchTop == top, "matcher kept scratch", pattern, text);
  check(sh->pnopen == (open ? 1 : 0), "matcher changed pnopen", pattern, text);
  check(r >= 0 && static_cast<size_t>(r) <= text.size() + 1, "result beyond the text", pattern,
        text);
  if (r > 0 && !open && !endsWith(pattern, '*'))
    check(static_cast<size_t>(r) == text.size() + 1, "closed match left text", pattern, text);
  if (reports || text.size() > CHECK_TEXT) return;
  S_REF ref = {text.c_str(), open, (family & 1) != 0, family >= 2, 0, false};
  int expected = refMatch(ref, pattern.c_str(), text.c_str());
  if (!ref.unsure) check(r == expected, "matcher differs from the reference", pattern, text);
}

// The search again by direct matcher calls at every position.
void checkSearch(int family, std::string pattern, const std::string& text) {
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  int result = -5, position = -5;
  sh->pnopen = 1;
  char* top = sh->scratchTop;
  reports = 0;
  int ok = pn_ends(buffer.data(), text.c_str(), matcherOf(family), &result, &position);
  check(sh->scratchTop == top, "search kept scratch", pattern, text);
  check(sh->pnopen == 0, "search left pnopen set", pattern, text);
  check(pattern == buffer.data(), "search changed the pattern", pattern, text);
  check(ok == 1 || reports > 0, "search failed silently", pattern, text);
  if (!ok || reports) return;
  check(position >= -1 && position <= static_cast<int>(text.size()), "position", pattern, text);
  if (text.size() > CHECK_TEXT) return;
  int minimum = pn_len(pattern.c_str());
  bool anchored = !pattern.empty() && pattern[0] == '^';
  if (anchored) pattern.erase(0, 1);
  unsigned char open = 1;
  if (endsWith(pattern, '$')) {
    pattern.pop_back();
    open = 0;
  }  // a pattern ending in a star keeps what the caller had: 1
  long long last = static_cast<long long>(text.size()) - minimum;
  if (anchored && last > 0) last = 0;
  for (long long i = 0; i <= last; i++) {
    sh->pnopen = open;
    int r = matcherOf(family)(pattern.c_str(), text.c_str() + i);
    if (reports) break;
    if (i < position || position < 0) check(r == 0, "search missed a match", pattern, text);
    if (i == position) {
      check(r == result, "search result differs", pattern, text);
      break;
    }
  }
  sh->pnopen = 0;
}

// The replace as first described: the text edited in place, each match
// tried at every position, no early stop.
std::string refReplace(const std::string& text, std::string p, const std::string& with,
                       bool* refused) {
  *refused = false;
  if (text.empty()) return text;
  int minimum = pn_len(p.c_str());
  bool anchored = !p.empty() && p[0] == '^';
  if (anchored) p.erase(0, 1);
  if (minimum < 0) {
    *refused = true;
    return "";
  }
  if (minimum == 0) return with;
  if (endsWith(p, '*')) {
    for (size_t i = 0; i + minimum <= text.size(); i++) {
      if (pn_match(p.c_str(), text.c_str() + i)) return text.substr(0, i) + with;
      if (anchored) break;
    }
    return text;
  }
  sh->pnopen = 1;
  if (endsWith(p, '$')) {
    p.pop_back();
    sh->pnopen = 0;
  }
  std::string s = text;
  for (size_t i = 0; i + minimum <= s.size();) {
    int r = pn_match(p.c_str(), s.c_str() + i);
    if (r) {
      s.replace(i, static_cast<size_t>(r - 1), with);
      i += with.size();
    } else {
      i++;
    }
    if (anchored) break;
  }
  sh->pnopen = 0;
  return s;
}

void checkReplace(const std::string& pattern, const std::string& text, const std::string& with,
                  unsigned char fill) {
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  // A fill byte above 200 leaves that little room in the main area, so
  // that growth fails or the block lies in an extra chunk.
  if (fill > 200) {
    long room = static_cast<long>(sh->scratch + sh->BufferSpace - sh->scratchTop);
    if (!bunew(static_cast<size_t>(room - (fill - 200) * 4))) abort();
  }
  char* top = sh->scratchTop;
  sh->pnopen = 1;
  reports = 0;
  char* r = vkReplace(text.c_str(), buffer.data(), with.c_str());
  check(sh->pnopen == 0, "replace left pnopen set", pattern, text);
  check(pattern == buffer.data(), "replace changed the pattern", pattern, text);
  std::string got = r ? r : "";
  if (!r) {
    check(reports > 0, "replace failed silently", pattern, text);
    check(sh->scratchTop == top, "failed replace kept scratch", pattern, text);
  } else if (isbfmain(r)) {
    check(sh->scratchTop == r + got.size() + 1, "replace left scratch", pattern, text);
  }
  int before = reports;
  bool refused = false;
  std::string expected = refReplace(text, pattern, with, &refused);
  if (refused || reports != before) return;
  if (r) check(got == expected, "replace differs from the reference", pattern, text);
  else check(fill > 200, "replace refused", pattern, text);
}

void checkMuReplace(const std::vector<std::string>& patterns, const std::string& text,
                    const std::vector<std::string>& withs, int stride) {
  std::vector<std::vector<char>> buffers;
  for (const std::string& p : patterns) {
    buffers.emplace_back(p.begin(), p.end());
    buffers.back().push_back(0);
  }
  std::vector<char*> ps;
  for (std::vector<char>& b : buffers) ps.push_back(b.data());
  std::vector<const char*> ws;
  for (const std::string& w : withs) ws.push_back(w.c_str());
  char* top = sh->scratchTop;
  sh->pnopen = 1;
  reports = 0;
  char* r = vkMuReplace(text.c_str(), static_cast<int>(ps.size()), ps.data(), stride, ws.data());
  check(sh->pnopen == 0, "multiple replace left pnopen set", patterns[0], text);
  for (size_t k = 0; k < patterns.size(); k++)
    check(patterns[k] == ps[k], "multiple replace changed a pattern", patterns[k], text);
  if (!r) {
    check(reports > 0, "multiple replace failed silently", patterns[0], text);
    check(sh->scratchTop == top, "failed multiple replace kept scratch", patterns[0], text);
    return;
  }
  check(sh->scratchTop == r + std::strlen(r) + 1, "multiple replace left scratch", patterns[0],
        text);
  // With one pattern it is the single replace (stride 1), except where a
  // star ends the pattern before a '$': the single replace then ends the
  // stretch at the star, the multiple one takes the rest of the text.
  const std::string& p0 = patterns[0];
  bool starEnd = endsWith(p0, '*') || (p0.size() > 1 && p0.compare(p0.size() - 2, 2, "*$") == 0);
  if (patterns.size() == 1 && stride == 1 && !starEnd) {
    std::vector<char> one(patterns[0].begin(), patterns[0].end());
    one.push_back(0);
    std::string got = r;
    char* single = vkReplace(text.c_str(), one.data(), withs[0].c_str());
    check(single && got == single, "one-pattern replace differs", patterns[0], text);
  }
}

// Splits the input after the two leading bytes into NUL-separated fields.
std::vector<std::string> fields(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 2; i < size; i++) {
    if (data[i] == 0) out.emplace_back();
    else out.back() += static_cast<char>(data[i]);
  }
  while (out.size() < 3) out.emplace_back();
  return out;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const char* seeds[][3] = {
      {"a*b", "aab", "x"},
      {"*a", "aba", "o"},
      {"[a-c]x[!d-f]", "bxq", ""},
      {"a\\{1,3\\}b", "aaab", "B"},
      {"a\\{0\\}b\\{0\\}c", "ac", "-"},
      {"[ab]\\{0,20\\}[ab]\\{0,20\\}c", "abababababab", "-"},
      {"]\\{0\\}", "]", "x"},
      {"^a", "banana", "o"},
      {"a$", "banana", "o"},
      {"n*", "banana", "x"},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaa", "y"},
  };
  int k = 0;
  for (const auto& s : seeds) {
    for (int mode = 0; mode < 8; mode++) {
      std::string bytes;
      bytes += static_cast<char>(mode);
      bytes += static_cast<char>(0);
      bytes += s[0];
      bytes += '\0';
      bytes += s[1];
      bytes += '\0';
      bytes += s[2];
      if (mode == 7) bytes += std::string("\0an\0X", 5);
      out.add("seed" + std::to_string(k++), bytes);
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 2) return 0;
  std::vector<std::string> f = fields(data, size);
  for (size_t i = 0; i < f.size(); i++)
    if (f[i].size() > (i == 1 ? MAX_TEXT : MAX_PATTERN)) f[i].resize(i == 1 ? MAX_TEXT : MAX_PATTERN);
  const std::string& pattern = f[0];
  const std::string& text = f[1];
  int mode = data[0];
  int which = mode >> 4 & 3;
  int length = pn_len(pattern.c_str());
  if (length < -1) abort();
  switch (mode & 7) {
    case 0:
    case 1:
    case 2:
    case 3:
      checkMatcher(mode & 3, pattern, text, mode & 8);
      break;
    case 4:
      checkSearch(which, pattern, text);
      break;
    case 5: {
      int result = 0, position = 0;
      sh->pnopen = mode & 8 ? 1 : 0;
      char* top = sh->scratchTop;
      reports = 0;
      int ok = pn_ends2(pattern.c_str(), text.c_str(), matcherOf(which), length, &result,
                        &position);
      check(sh->scratchTop == top, "second search kept scratch", pattern, text);
      check(ok == 1 || reports > 0, "second search failed silently", pattern, text);
      check(sh->pnopen == (mode & 8 ? 1 : 0), "second search changed pnopen", pattern, text);
      // The compiled scan gives the repetition matchers' first match.
      if (ok == 1 && !(mode & 8) && which >= 2 && length >= 0) {
        if (S_PNCODE* code = pn_compile(pattern.c_str(), which & 1)) {
          int compiledResult = 0, compiledPosition = 0;
          pn_first(code, text.c_str(), length, &compiledResult, &compiledPosition);
          pn_release(code);
          check(compiledResult == result && compiledPosition == position, "compiled scan differs", pattern, text);
        }
      }
      sh->pnopen = 0;
      break;
    }
    case 6:
      checkReplace(pattern, text, f[2], data[1]);
      break;
    default: {
      std::vector<std::string> patterns{pattern}, withs{f[2]};
      for (size_t i = 3; i + 1 < f.size() && patterns.size() < MAX_PAIRS; i += 2) {
        patterns.push_back(f[i]);
        withs.push_back(f[i + 1]);
      }
      int stride = data[1] % 4 == 3 ? 2 : data[1] % 4 == 2 ? 0 : 1;
      checkMuReplace(patterns, text, withs, stride);
      break;
    }
  }
  sh->pnopen = 0;
  bfree(scratchStart);
  freeScratchChunks(0);
  return 0;
}
