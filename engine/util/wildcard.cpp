// Wildcard patterns: the four matchers, the minimum length of a match and
// the first-match searches.
//
// The plain matchers walk pattern and text once, keeping only the restart
// point of the last star, so a match costs at most pattern x text steps.
// The repetition matchers search by recursion, fewest occurrences and
// shortest star runs first. Patterns come from pages, so that search is
// bounded: its depth, its number of steps, and a memo of the (pattern,
// text) positions already known to fail, which keeps legitimate patterns
// far below the step limit.
#include "engine/util/wildcard.h"

#include <climits>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"

namespace wildcard {

// Matcher families: bit 0 folds case, bit 1 knows repetitions.
enum { PLAIN = 0, PLAIN_CI = 1, REPEAT = 2, REPEAT_CI = 3 };

enum { MAX_DEPTH = 400 };                      // nested stars and repetitions
const long long WORK_BASE = 20000000;          // steps of one repetition search,
const long long WORK_PER_CHAR = kPnStepsPerChar;  // plus this many per text character
const long long MEMO_AFTER = 4096;             // steps before the memo is taken
const long long MEMO_BYTES = 4 * 1024 * 1024;  // largest memo

// Set whenever a matcher reports an error, so that a search stops at once
// instead of reporting it again at every position.
int reported;

bool openEnd() { return sh && sh->pnopen; }

int result(const char* start, const char* t) {
  return static_cast<int>(t - start) + 1;
}

// ASCII lower case; the engine compares signed bytes.
signed char lower(signed char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<signed char>(c + 32) : c;
}

bool sameChar(char a, char b, bool fold) {
  return fold ? lower(a) == lower(b) : a == b;
}

// Whether c is one of the class items from begin to end (the bytes between
// '[' and the first ']'): characters and ranges x-y, all negated by a
// leading '!'.
bool inClass(const char* begin, const char* end, char c, bool fold) {
  bool negate = begin < end && *begin == '!';
  if (negate) begin++;
  signed char x = fold ? lower(c) : static_cast<signed char>(c);
  bool hit = false;
  for (const char* s = begin; s < end && !hit;) {
    signed char lo = *s, hi = *s;
    if (s + 2 < end && s[1] == '-') {
      hi = s[2];
      s += 3;
    } else {
      s++;
    }
    if (fold) {
      lo = lower(lo);
      hi = lower(hi);
    }
    hit = lo <= x && x <= hi;
  }
  return hit != negate;
}

int failWith(int) {
  reported = 1;
  return 0;
}

int classError(int family) {
  switch (family) {
    case PLAIN: return failWith(wrer("[3195] missing ]"));
    case PLAIN_CI: return failWith(wrer("[3196] missing ]"));
    case REPEAT: return failWith(wrer("[3187] missing ]"));
    default: return failWith(wrer("[3192] missing ]"));
  }
}

// ---- repetition modifiers: backslash, '{', m [, n] backslash, '}' ----

enum { MOD_OK, MOD_OPEN, MOD_BAD };

struct S_PNMOD {
  long long m, n;
  const char* end;  // after the closing "\}"
};

bool isModifier(const char* p) { return pn_is_modifier(p); }
bool readCount(const char** s, long long* v) { return pn_read_count(s, v); }

// The modifier at p: the numbers must run exactly up to the closing
// backslash and n must not be below m; a sign is a stray character.
int readModifier(const char* p, S_PNMOD* mod) {
  const char* close = std::strstr(p + 2, "\\}");
  if (!close) return MOD_OPEN;
  mod->end = close + 2;
  const char* s = p + 2;
  if (!readCount(&s, &mod->m)) return MOD_BAD;
  mod->n = mod->m;
  if (*s == ',') {
    s++;
    if (!readCount(&s, &mod->n)) return MOD_BAD;
  }
  return s == close && mod->n >= mod->m ? MOD_OK : MOD_BAD;
}

// Reports the modifier at p, which is unclosed or malformed or follows
// nothing it could repeat.
int modifierError(int family, const char* p) {
  bool ci = family & 1;
  const char* close = std::strstr(p + 2, "\\}");
  if (!close) return failWith(ci ? wrer("[3193] missing \\}") : wrer("[3188] missing \\}"));
  int n = static_cast<int>(close + 2 - p);
  return failWith(ci ? wrer("[3194] in repetition modificator  %.*s", n, p)
                     : wrer("[3189] in repetition modificator  %.*s", n, p));
}

// ---- the plain matcher ----

// Matches pattern against the start of text. *exhausted (when given) is
// set when the last star's run reached the end of the text: every element
// consumes exactly one character, so no later start can match either.
int globMatch(const char* pattern, const char* text, int family, int* exhausted) {
  bool fold = family & 1;
  const char* p = pattern;
  const char* t = text;
  const char* rp = nullptr;  // after the last star
  const char* rt = nullptr;  // where that star's run ends now
  for (;;) {
    if (!*p || !*t) {
      if (!*p && openEnd()) return result(text, t);
      while (*p == '*') p++;
      if (!*p && !*t) return result(text, t);
    } else if (*p == '*') {
      while (*p == '*') p++;
      if (!*p) return result(text, t);
      rp = p;
      rt = t;
      continue;
    } else if (*p == '[') {
      const char* close = std::strchr(p + 1, ']');
      if (!close) return classError(family);
      if (inClass(p + 1, close, *t, fold)) {
        p = close + 1;
        t++;
        continue;
      }
    } else if (*p == '?' || sameChar(*p, *t, fold)) {
      p++;
      t++;
      continue;
    }
    // A failed element: the star's run takes one more character. rt was
    // set below the text's end, so rt + 1 is at most the NUL.
    if (!rp) return 0;
    t = ++rt;
    p = rp;
    if (!*t) {
      if (exhausted) *exhausted = 1;
      return 0;
    }
  }
}

// ---- the repetition matcher ----

// One repetition search: a single match, or the matches at every position
// of a search, which share the step budget and the memo.
struct S_PNRUN {
  const char* pattern;
  size_t patternLength;
  const char* base;    // the text; memo positions count from here
  long long length;
  const char* start;   // where the current match began
  int family;
  long long work;      // steps left
  long long memoAt;    // the memo is taken when work falls below this
  int depth;
  int abort;           // an error was reported: every level gives up
  // The memo: slotOf maps a pattern offset that recursion starts at (after
  // a star, after a modifier) to a slot, or -1. failBits holds one bit per
  // slot and text position for "fails from here"; starFail per slot the
  // first text offset from which every run of the star before it fails.
  int memoTried;
  char* memoMark;      // the scratch cursor before the memo
  int* slotOf;
  int nSlots;
  long long* starFail;
  unsigned char* failBits;
};

void runBegin(S_PNRUN* r, const char* pattern, const char* text, int family) {
  std::memset(r, 0, sizeof *r);
  r->pattern = pattern;
  r->patternLength = std::strlen(pattern);
  r->base = text;
  r->start = text;
  r->length = static_cast<long long>(std::strlen(text));
  r->family = family;
  r->work = WORK_BASE + WORK_PER_CHAR * r->length;
  r->memoAt = r->work - MEMO_AFTER;
}

void runEnd(S_PNRUN* r) {
  if (r->memoMark) bfree(r->memoMark);
  r->memoMark = nullptr;
  r->slotOf = nullptr;
  r->failBits = nullptr;
  r->starFail = nullptr;
}

int tooComplex(S_PNRUN* r) {
  if (!r->abort)
    wrer("[3183] wildcard pattern \"%.200s\" too complex to match", r->pattern);
  r->abort = 1;
  return failWith(0);
}

int abortRun(S_PNRUN* r, int) {
  r->abort = 1;
  return 0;
}

// Marks the recursion starts of the pattern (after a run of stars, after
// a modifier's closing "\}") in one backward pass; returns their number.
int markSlots(const S_PNRUN* r, int* slotOf) {
  const char* p = r->pattern;
  size_t length = r->patternLength;
  size_t close = 0;  // nearest "\}" at or after i + 2, 0: none
  int n = 0;
  for (size_t i = length; i-- > 0;) {
    if (i + 3 < length && p[i + 2] == '\\' && p[i + 3] == '}') close = i + 2;
    size_t target = 0;
    if (p[i] == '*' && p[i + 1] != '*') target = i + 1;
    else if (isModifier(p + i) && close) target = close + 2;
    if (target && slotOf[target] < 0) slotOf[target] = n++;
  }
  return n;
}

// Takes the memo once the run has done some work, when it fits well into
// the free part of the main scratch area (no extra chunk for it).
void takeMemo(S_PNRUN* r) {
  r->memoTried = 1;
  if (!sh || !sh->scratch) return;
  long long slots = 0;
  for (size_t i = 0; i < r->patternLength; i++)
    if (r->pattern[i] == '*' || isModifier(r->pattern + i)) slots++;
  if (slots == 0) return;
  long long bits = slots * (r->length + 1);
  long long bytes = static_cast<long long>(r->patternLength + 1) * sizeof(int) +
                    slots * static_cast<long long>(sizeof(long long)) + bits / 8 + 32;
  long long room = sh->scratch + sh->BufferSpace - sh->scratchTop;
  if (bits / 8 > MEMO_BYTES || bytes > room / 2) return;
  r->memoMark = sh->scratchTop;
  r->slotOf = static_cast<int*>(banew((r->patternLength + 1) * sizeof(int)));
  if (!r->slotOf) {
    runEnd(r);
    return;
  }
  for (size_t i = 0; i <= r->patternLength; i++) r->slotOf[i] = -1;
  r->nSlots = markSlots(r, r->slotOf);
  r->starFail = static_cast<long long*>(banew(r->nSlots * sizeof(long long)));
  size_t bitBytes = static_cast<size_t>(r->nSlots * (r->length + 1) / 8 + 1);
  r->failBits = static_cast<unsigned char*>(banew0(bitBytes));
  if (!r->starFail || !r->failBits) {
    runEnd(r);
    return;
  }
  for (int k = 0; k < r->nSlots; k++) r->starFail[k] = LLONG_MAX;
}

bool spend(S_PNRUN* r, long long steps) {
  r->work -= steps;
  if (r->work < 0) return tooComplex(r);
  if (!r->memoTried && r->work < r->memoAt) takeMemo(r);
  return true;
}

int slotAt(const S_PNRUN* r, const char* p) {
  return r->failBits ? r->slotOf[p - r->pattern] : -1;
}

long long bitAt(const S_PNRUN* r, int slot, const char* t) {
  return slot * (r->length + 1) + (t - r->base);
}

bool knownToFail(const S_PNRUN* r, int slot, const char* t) {
  if (slot < 0) return false;
  long long b = bitAt(r, slot, t);
  return r->failBits[b >> 3] >> (b & 7) & 1;
}

// One pattern element with its repetition counts.
struct S_PNEL {
  char kind;              // '?', '[' or 'c'
  char c;
  const char* begin;      // class items
  const char* end;
  long long least, most;  // occurrences
  long long cost;         // steps of one occurrence test
  bool repeated;          // a modifier follows
  const char* next;       // after the element and its modifier
};

int readElement(S_PNRUN* r, const char* p, S_PNEL* e) {
  if (isModifier(p)) return abortRun(r, modifierError(r->family, p));
  const char* q = p + 1;
  e->kind = *p == '?' ? '?' : *p == '[' ? '[' : 'c';
  e->c = *p;
  if (e->kind == '[') {
    const char* close = std::strchr(p + 1, ']');
    if (!close) return abortRun(r, classError(r->family));
    e->begin = p + 1;
    e->end = close;
    q = close + 1;
  }
  e->least = e->most = 1;
  e->cost = e->kind == '[' ? e->end - e->begin + 1 : 1;
  e->repeated = false;
  e->next = q;
  if (isModifier(q)) {
    S_PNMOD mod;
    if (readModifier(q, &mod) != MOD_OK) return abortRun(r, modifierError(r->family, q));
    e->least = mod.m;
    e->most = mod.n > 1 ? mod.n : 1;  // \{0\} and \{0,0\}: zero or one
    e->repeated = true;
    e->next = mod.end;
  }
  return spend(r, e->next - p);  // reading it
}

bool elementMatches(const S_PNRUN* r, const S_PNEL* e, char c) {
  if (!c) return false;
  bool fold = r->family & 1;
  if (e->kind == '?') return true;
  if (e->kind == '[') return inClass(e->begin, e->end, c, fold);
  return sameChar(e->c, c, fold);
}

int rmatch(S_PNRUN* r, const char* p, const char* t);

// The rest of the pattern after a star, tried after runs of 0, 1, ...
// characters.
int starRuns(S_PNRUN* r, const char* p, const char* t) {
  int slot = slotAt(r, p);
  long long stop = slot >= 0 ? r->starFail[slot] : LLONG_MAX;
  const char* first = t;
  for (;;) {
    if (t - r->base >= stop) break;
    int m = rmatch(r, p, t);
    if (m || r->abort) return m;
    if (!*t) break;
    t++;
    if (!spend(r, 1)) return 0;
  }
  slot = slotAt(r, p);  // the memo may have been taken meanwhile
  if (slot >= 0 && first - r->base < r->starFail[slot]) r->starFail[slot] = first - r->base;
  return 0;
}

int rmatchBody(S_PNRUN* r, const char* p, const char* t) {
  for (;;) {
    if (!spend(r, 1)) return 0;
    if (!*p) return openEnd() || !*t ? result(r->start, t) : 0;
    if (*p == '*') {
      while (*p == '*') p++;
      if (!*p) return result(r->start, t);
      return starRuns(r, p, t);
    }
    S_PNEL e;
    if (!readElement(r, p, &e)) return 0;
    long long k = 0;
    for (; k < e.least; k++, t++)
      if (!elementMatches(r, &e, *t) || !spend(r, e.cost)) return 0;
    // Optional occurrences, fewest first: the rest is tried before each.
    for (; k < e.most; k++, t++) {
      int m = rmatch(r, e.next, t);
      if (m || r->abort) return m;
      if (!elementMatches(r, &e, *t) || !spend(r, e.cost)) return 0;
    }
    p = e.next;
  }
}

int rmatch(S_PNRUN* r, const char* p, const char* t) {
  if (r->abort) return 0;
  if (r->depth >= MAX_DEPTH) return tooComplex(r);
  int slot = slotAt(r, p);
  if (knownToFail(r, slot, t)) return 0;
  r->depth++;
  int m = rmatchBody(r, p, t);
  r->depth--;
  slot = slotAt(r, p);
  if (!m && !r->abort && slot >= 0) {
    long long b = bitAt(r, slot, t);
    r->failBits[b >> 3] |= static_cast<unsigned char>(1 << (b & 7));
  }
  return m;
}

int bracketError(int family) {
  return failWith(family & 1 ? wrer("[3190] illegal [...] construction")
                             : wrer("[3185] illegal [...] construction"));
}

int zeroOpenError(int family) {
  return failWith(family & 1 ? wrer("[3191] missing \\} (after \\{0..)")
                             : wrer("[3186] missing \\} (after \\{0..)"));
}

// Checks the zero-minimum modifiers as removing each with the element
// before it, one after the other, meets them: a ']' before one needs a '['
// before it, and each needs a closing "\}". The shortened pattern is built
// in scratch and released. 1, or 0 after the error.
int zeroCheck(const char* pattern, int family) {
  if (!std::strstr(pattern, "\\{0")) return 1;
  char* b = bsnew(std::strlen(pattern));
  if (!b) return failWith(0);
  size_t n = 0;
  int ok = 1;
  for (const char* s = pattern; *s && ok;) {
    if (!(isModifier(s) && s[2] == '0')) {
      b[n++] = *s++;
      continue;
    }
    if (n > 0 && b[n - 1] == ']') {
      size_t k = n - 1;
      while (k > 0 && b[k - 1] != '[') k--;
      if (k == 0) {
        ok = bracketError(family);
        break;
      }
      n = k - 1;
    } else if (n > 0) {
      n--;
    }
    const char* close = std::strstr(s + 3, "\\}");
    if (!close) ok = zeroOpenError(family);
    else s = close + 2;
  }
  bfree(b);
  return ok;
}

int repeatMatch(const char* pattern, const char* text, int family) {
  if (!std::strstr(pattern, "\\{")) return globMatch(pattern, text, family, nullptr);
  if (!zeroCheck(pattern, family)) return 0;
  S_PNRUN run;
  runBegin(&run, pattern, text, family);
  int m = rmatch(&run, pattern, text);
  runEnd(&run);
  return m;
}

// ---- searches ----

int familyOf(pn_matcher match) {
  if (match == pn_match) return PLAIN;
  if (match == pn_ci_match) return PLAIN_CI;
  if (match == pn_new_match) return REPEAT;
  if (match == pn_ci_new_match) return REPEAT_CI;
  return -1;
}

// Tries the pattern at the positions 0 .. last of text (last < 0: none):
// the offset of the first match, -1 for none, -2 after an error.
long long searchRepeat(const char* p, const char* text, int family, long long last,
                       int* found) {
  if (last < 0) return -1;
  if (!zeroCheck(p, family)) return -2;
  S_PNRUN run;
  runBegin(&run, p, text, family);
  long long at = -1;
  for (long long i = 0; i <= last && at < 0 && !run.abort; i++) {
    run.start = text + i;
    *found = rmatch(&run, p, text + i);
    if (*found) at = i;
  }
  int failed = run.abort;
  runEnd(&run);
  return failed ? -2 : at;
}

long long searchPlain(const char* p, const char* text, pn_matcher match, int family,
                      long long last, int* found) {
  for (long long i = 0; i <= last; i++) {
    int exhausted = 0;
    *found = family >= 0 ? globMatch(p, text + i, family, &exhausted) : match(p, text + i);
    if (*found) return i;
    if (reported) return -2;
    if (exhausted) break;
  }
  return -1;
}

// The common part of both searches: 1 with the first match or none, 0
// after a matcher's error.
int search(const char* pattern, const char* text, pn_matcher match, long long minimum,
           int* result, int* position) {
  bool anchored = pattern[0] == '^';
  const char* p = anchored ? pattern + 1 : pattern;
  long long last = static_cast<long long>(std::strlen(text)) - minimum;
  if (anchored && last > 0) last = 0;
  int family = familyOf(match);
  int found = 0;
  reported = 0;
  long long at = family >= REPEAT && std::strstr(p, "\\{")
                     ? searchRepeat(p, text, family, last, &found)
                     : searchPlain(p, text, match, family, last, &found);
  if (at < 0) found = 0;
  if (result) *result = found;
  if (position) *position = at < 0 ? -1 : static_cast<int>(at);
  return at == -2 ? 0 : 1;
}

}  // namespace wildcard

bool pn_is_modifier(const char* p) { return p[0] == '\\' && p[1] == '{'; }

bool pn_read_count(const char** s, long long* v) {
  const char* d = *s;
  if (*d < '0' || *d > '9') return false;
  long long n = 0;
  for (; *d >= '0' && *d <= '9'; d++) {
    n = n * 10 + (*d - '0');
    if (n > kPnMostCount) n = kPnMostCount;
  }
  *s = d;
  *v = n;
  return true;
}

int pn_match(const char* pattern, const char* text) {
  return wildcard::globMatch(pattern, text, wildcard::PLAIN, nullptr);
}

int pn_ci_match(const char* pattern, const char* text) {
  return wildcard::globMatch(pattern, text, wildcard::PLAIN_CI, nullptr);
}

int pn_new_match(const char* pattern, const char* text) {
  return wildcard::repeatMatch(pattern, text, wildcard::REPEAT);
}

int pn_ci_new_match(const char* pattern, const char* text) {
  return wildcard::repeatMatch(pattern, text, wildcard::REPEAT_CI);
}

int pn_match_ex(const char* pattern, const char* text, int ci, int* exhausted) {
  return wildcard::globMatch(pattern, text, ci ? wildcard::PLAIN_CI : wildcard::PLAIN,
                             exhausted);
}

int pn_len(const char* pattern) {
  using wildcard::S_PNMOD;
  const char* p = pattern[0] == '^' ? pattern + 1 : pattern;
  long long n = 0;
  bool element = false;  // a modifier may follow
  while (*p) {
    if (*p == '[') {
      const char* close = std::strchr(p + 1, ']');
      if (!close) return -1;
      n++;
      p = close + 1;
      element = true;
    } else if (wildcard::isModifier(p)) {
      S_PNMOD mod;
      if (!element || wildcard::readModifier(p, &mod) != wildcard::MOD_OK) return -1;
      n += mod.m - 1;
      p = mod.end;
      element = false;
    } else if (*p == '*' || (*p == '$' && !p[1])) {
      p++;
      element = false;
    } else {
      n++;
      p++;
      element = true;
    }
  }
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int pn_ends(char* pattern, const char* text, pn_matcher match, int* result, int* position) {
  int minimum = pn_len(pattern);
  if (minimum < 0) {
    sh->pnopen = 0;
    return wrer("[3182] invalid pattern \"%s\"", pattern);
  }
  size_t n = std::strlen(pattern);
  char* dollar = n > 0 && pattern[n - 1] == '$' ? pattern + n - 1 : nullptr;
  if (dollar) {
    *dollar = 0;
    sh->pnopen = 0;
  } else if (n == 0 || pattern[n - 1] != '*') {
    sh->pnopen = 1;
  }
  int ok = wildcard::search(pattern, text, match, minimum, result, position);
  if (dollar) *dollar = '$';
  sh->pnopen = 0;
  return ok;
}

int pn_ends2(const char* pattern, const char* text, pn_matcher match, int minimum,
             int* result, int* position) {
  if (minimum < 0) return wrer("[3181] invalid pattern \"%s\"", pattern);
  return wildcard::search(pattern, text, match, minimum, result, position);
}
