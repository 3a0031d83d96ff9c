// Compiled wildcard patterns for repeated first-match searches: the
// compiler (pn_compile), its release and the search (pn_first).
//
// The compiled search walks the elements as the plain matcher walks the
// pattern, keeping only the restart point of the last star. That is the
// repetition matcher's answer too when the pattern's repetitions have
// fixed counts (they become copies of their element) and no star stands
// before an element: such a match never backtracks.
#include "engine/util/wildcardscan.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/util/wildcard.h"

struct S_PNCODE {
  int anchored;                     // a leading '^': only the first start
  std::vector<int> items;           // element tables by index, kStar for a star
  std::vector<unsigned char> sets;  // 256 bytes an element: 1 where it takes the character
  int firsts;                       // 1 or 2: the first element takes only the letters
  unsigned char first[2];           // in first (one letter, or a letter in both cases)
};

namespace wildcardscan {

const int kStar = -1;
// The repetition matcher's step allowance per text character: a pattern
// whose attempt at one start costs no more never runs out of steps,
// whatever the text.
const long long kStepsPerChar = kPnStepsPerChar;

bool isModifier(const char* s) { return pn_is_modifier(s); }
bool readCount(const char** s, long long* v) { return pn_read_count(s, v); }

// The count of the modifier at q when it is well formed and fixed
// ("\{m\}" or "\{m,m\}", m >= 1), with *after behind its "\}".
bool fixedCount(const char* q, long long* count, const char** after) {
  const char* close = std::strstr(q + 2, "\\}");
  if (!close) return false;
  const char* d = q + 2;
  long long m = 0, n = 0;
  if (!readCount(&d, &m)) return false;
  n = m;
  if (*d == ',') {
    d++;
    if (!readCount(&d, &n)) return false;
  }
  if (d != close || n != m || m < 1) return false;
  *count = m;
  *after = close + 2;
  return true;
}

// The characters the element from s to next takes, asked of the plain
// matcher one character at a time, so that classes, ranges, negation and
// letter case mean exactly what they mean to the matchers. NUL ends a text
// and is never taken.
void fill(unsigned char* set, const char* s, const char* next, int ci) {
  set[0] = 0;
  if (*s == '?') {
    std::memset(set + 1, 1, 255);
    return;
  }
  std::string element(s, next);
  pn_matcher match = ci ? pn_ci_match : pn_match;
  char text[2] = {0, 0};
  for (int c = 1; c < 256; c++) {
    text[0] = static_cast<char>(c);
    set[c] = match(element.c_str(), text) != 0;
  }
}

// The characters of a set that takes one or two: their number, else 0.
int fewest(const unsigned char* set, unsigned char* first) {
  int n = 0;
  for (int c = 1; c < 256; c++) {
    if (!set[c]) continue;
    if (n == 2) return 0;
    first[n++] = static_cast<unsigned char>(c);
  }
  return n;
}

// Fills code from the pattern after its '^'; false for a pattern left to
// the matchers.
bool compile(S_PNCODE* code, const char* p, int ci) {
  const bool repeats = std::strstr(p, "\\{") != nullptr;
  // A zero count changes the pattern before matching: the matcher's case.
  if (repeats && std::strstr(p, "\\{0")) return false;
  long long steps = 1;  // the repetition matcher's steps at one start
  bool star = false;
  for (const char* s = p; *s;) {
    if (*s == '*') {
      if (code->items.empty() || code->items.back() != kStar) code->items.push_back(kStar);
      star = true;
      s++;
      continue;
    }
    // With repetitions a star before an element makes the matcher
    // backtrack, and a modifier here repeats nothing.
    if (repeats && (star || isModifier(s))) return false;
    const char* next = s + 1;
    long long cost = 1;
    if (*s == '[') {
      const char* close = std::strchr(s + 1, ']');
      if (!close) return false;
      next = close + 1;
      cost = close - (s + 1) + 1;
    }
    long long count = 1;
    const char* after = next;
    if (repeats && isModifier(next) && !fixedCount(next, &count, &after)) return false;
    if (repeats) {
      steps += 1 + (after - s) + count * cost;
      if (steps > kStepsPerChar) return false;
    }
    const int index = static_cast<int>(code->sets.size() / 256);
    code->sets.resize(code->sets.size() + 256);
    fill(&code->sets[static_cast<size_t>(index) * 256], s, next, ci);
    code->items.insert(code->items.end(), static_cast<size_t>(count), index);
    s = after;
  }
  code->firsts = !code->items.empty() && code->items[0] != kStar ? fewest(&code->sets[0], code->first) : 0;
  return true;
}

// The match at start, as the plain matcher with the open end clear: 0 or
// 1 plus the characters consumed up to the end or a final star. Sets
// *exhausted when a star's run reached the end of the text.
int match(const S_PNCODE* code, const unsigned char* start, int* exhausted) {
  const int* p = code->items.data();
  const int* end = p + code->items.size();
  const unsigned char* sets = code->sets.data();
  const unsigned char* t = start;
  const int* rp = nullptr;  // after the last star
  const unsigned char* rt = nullptr;
  for (;;) {
    if (p == end || !*t) {
      while (p < end && *p == kStar) p++;
      if (p == end && !*t) return static_cast<int>(t - start) + 1;
    } else if (*p == kStar) {
      p++;  // stars are merged
      if (p == end) return static_cast<int>(t - start) + 1;
      rp = p;
      rt = t;
      continue;
    } else if (sets[static_cast<size_t>(*p) * 256 + *t]) {
      p++;
      t++;
      continue;
    }
    if (!rp) return 0;
    t = ++rt;
    p = rp;
    if (!*t) {
      *exhausted = 1;
      return 0;
    }
  }
}

// The next start from i to last the first element takes, or -1. For one
// or two letters, memchr finds each; next[k] keeps where letter k is next
// (below i: not looked for yet, LLONG_MAX: no more), so that each is
// looked for once over the text.
long long nextStart(const S_PNCODE* code, const unsigned char* text, long long i, long long last,
                    long long* next) {
  if (code->firsts > 0) {
    long long best = LLONG_MAX;
    for (int k = 0; k < code->firsts; k++) {
      if (next[k] < i) {
        const void* at = std::memchr(text + i, code->first[k], static_cast<size_t>(last - i + 1));
        next[k] = at ? static_cast<const unsigned char*>(at) - text : LLONG_MAX;
      }
      if (next[k] < best) best = next[k];
    }
    return best == LLONG_MAX ? -1 : best;
  }
  const unsigned char* set = code->sets.data();
  for (; i <= last; i++)
    if (set[text[i]]) return i;
  return -1;
}

}  // namespace wildcardscan

S_PNCODE* pn_compile(const char* pattern, int ci) {
  S_PNCODE* code = new (std::nothrow) S_PNCODE();
  if (!code) return nullptr;
  code->anchored = pattern[0] == '^';
  bool ok = false;
  try {
    ok = wildcardscan::compile(code, pattern + code->anchored, ci);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (ok) return code;
  delete code;
  return nullptr;
}

void pn_release(S_PNCODE* code) { delete code; }

void pn_first(const S_PNCODE* code, const char* text, int minimum, int* result, int* position) {
  *result = 0;
  *position = -1;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
  long long last = static_cast<long long>(std::strlen(text)) - minimum;
  if (code->anchored && last > 0) last = 0;
  // A start the first element refuses fails at once, without a star's run.
  const bool sift = !code->items.empty() && code->items[0] != wildcardscan::kStar;
  long long next[2] = {-1, -1};
  for (long long i = 0; i <= last; i++) {
    if (sift && (i = wildcardscan::nextStart(code, t, i, last, next)) < 0) return;
    int exhausted = 0;
    int r = wildcardscan::match(code, t + i, &exhausted);
    if (r) {
      *result = r;
      *position = static_cast<int>(i);
      return;
    }
    if (exhausted) return;
  }
}
