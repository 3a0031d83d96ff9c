// Replacement by wildcard patterns (vkReplace, vkMuReplace), with the plain
// matcher. A match is always tried on what is left of the original text:
// the scan resumes after each inserted replacement. So the result is built
// front to back in one scratch block, without moving the rest of the text
// at every replacement; the block holds the text as it stands (the result
// so far and the unscanned rest) and grows in place while it is the last
// block of the main scratch area.
#include <cstring>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/wildcard.h"

namespace wildcard_replace {

// The result under construction.
struct S_PNOUT {
  char* block;
  size_t capacity;  // characters the block holds
  size_t used;      // result characters written
};

char* copyOf(const char* text) { return scratchCopy(text, std::strlen(text)); }

bool endsWith(const char* p, char c) {
  size_t n = std::strlen(p);
  return n > 0 && p[n - 1] == c;
}

// Cuts a trailing '$' off the caller's pattern: where it was, or null.
char* cutDollar(char* p) {
  size_t n = std::strlen(p);
  if (n == 0 || p[n - 1] != '$') return nullptr;
  p[n - 1] = 0;
  return p + n - 1;
}

void restoreDollar(char* cut) {
  if (cut) *cut = '$';
}

bool begin(S_PNOUT* o, size_t length) {
  o->block = bsnew(length);
  o->capacity = length;
  o->used = 0;
  return o->block != nullptr;
}

// Room for a current text of length characters.
bool makeRoom(S_PNOUT* o, size_t length) {
  if (length <= o->capacity) return true;
  if (!bresize(o->block, o->capacity + 1, length + 1)) return false;
  o->capacity = length;
  return true;
}

void put(S_PNOUT* o, const char* s, size_t n) {
  std::memcpy(o->block + o->used, s, n);
  o->used += n;
}

// Ends the result: the main area's cursor moves just past its NUL.
char* finish(S_PNOUT* o) {
  o->block[o->used] = 0;
  bresize(o->block, o->capacity + 1, o->used + 1);
  if (!isbfmain(o->block) && settingOn("l_bug")) wrou("!extra!\n");
  return o->block;
}

// A pattern ending in a star: the text up to its first match, then the
// replacement; the text itself when nothing matches.
char* cutAtFirst(const char* text, const char* p, bool anchored, int minimum,
                 const char* replacement) {
  size_t length = std::strlen(text);
  for (size_t i = 0; i + minimum <= length; i++) {
    int exhausted = 0;
    if (pn_match_ex(p, text + i, 0, &exhausted)) {
      S_PNOUT o;
      if (!begin(&o, i + std::strlen(replacement))) return nullptr;
      put(&o, text, i);
      put(&o, replacement, std::strlen(replacement));
      return finish(&o);
    }
    if (anchored || exhausted) break;
  }
  return copyOf(text);
}

// Every match from the start on, the scan going on after each replacement.
char* replaceAll(const char* text, const char* p, bool anchored, int minimum,
                 const char* replacement) {
  size_t length = std::strlen(text);
  size_t n = std::strlen(replacement);
  S_PNOUT o;
  if (!begin(&o, length)) return nullptr;
  size_t j = 0;  // the text as it stands: the result so far, then text + j
  while (j + minimum <= length) {
    int exhausted = 0;
    int r = pn_match_ex(p, text + j, 0, &exhausted);
    if (r) {
      // A pattern of minimum 1 or more consumes at least one character.
      size_t stretch = static_cast<size_t>(r - 1);
      if (!makeRoom(&o, o.used + n + (length - j - stretch))) {
        wrer("[3198] out of buffer space in Replace()");
        bfree(o.block);
        return nullptr;
      }
      put(&o, replacement, n);
      j += stretch;
    } else if (exhausted) {
      break;
    } else {
      o.block[o.used++] = text[j++];
    }
    if (anchored) break;
  }
  put(&o, text + j, length - j);
  return finish(&o);
}

// One pattern of vkMuReplace, prepared for the scan.
struct S_PNTRY {
  char* body;      // after a leading '^'
  char* dollar;    // where a trailing '$' was cut, or null
  bool anchored;   // tried only at the start
  bool closed;     // '$' or a trailing star: the match takes the rest
  bool exhausted;  // cannot match at any later position
};

void restoreAll(std::vector<S_PNTRY>& tries) {
  for (S_PNTRY& t : tries) restoreDollar(t.dollar);
  sh->pnopen = 0;
}

// The first pattern that matches at text + j: its index, or -1.
int firstMatch(std::vector<S_PNTRY>& tries, const char* text, size_t j, int* r) {
  for (size_t k = 0; k < tries.size(); k++) {
    S_PNTRY& t = tries[k];
    if (t.exhausted || (t.anchored && j > 0)) continue;
    sh->pnopen = t.closed ? 0 : 1;
    int exhausted = 0;
    *r = pn_match_ex(t.body, text + j, 0, &exhausted);
    if (*r) return static_cast<int>(k);
    if (exhausted) t.exhausted = true;
  }
  return -1;
}

// The scan of vkMuReplace over the prepared patterns; null after an error.
char* replaceMany(const char* text, std::vector<S_PNTRY>& tries, int smallest, int stride,
                  const char** replacements) {
  size_t length = std::strlen(text);
  S_PNOUT o;
  if (!begin(&o, length)) return nullptr;
  size_t j = 0;
  while (j + smallest <= length) {
    int r = 0;
    int k = firstMatch(tries, text, j, &r);
    if (k < 0) {
      o.block[o.used++] = text[j++];
      continue;
    }
    const char* replacement = replacements[k * stride];
    size_t n = std::strlen(replacement);
    bool closed = tries[k].closed;
    size_t rest = closed ? 0 : length - j - static_cast<size_t>(r - 1);
    if (!makeRoom(&o, o.used + n + rest)) {
      if (closed) wrer("[3201] out of buffer space in Replace()");
      else wrer("[3202] out of buffer space in Replace()");
      bfree(o.block);
      return nullptr;
    }
    put(&o, replacement, n);
    j = closed ? length : j + static_cast<size_t>(r - 1);
    if (j >= length) break;
  }
  put(&o, text + j, length - j);
  return finish(&o);
}

}  // namespace wildcard_replace

char* vkReplace(const char* text, char* pattern, const char* replacement) {
  using namespace wildcard_replace;
  sh->pnopen = 0;
  if (!*text) return scratchCopy(text, 0);
  bool anchored = pattern[0] == '^';
  char* p = anchored ? pattern + 1 : pattern;
  // pn_len skips the one leading '^' itself: a second one is text.
  int minimum = pn_len(pattern);
  char* result = nullptr;
  if (minimum < 0) {
    wrer("[3197] invalid pattern in Replace()");
  } else if (minimum == 0) {
    result = copyOf(replacement);
  } else if (endsWith(p, '*')) {
    result = cutAtFirst(text, p, anchored, minimum, replacement);
  } else {
    char* dollar = cutDollar(p);
    sh->pnopen = dollar ? 0 : 1;
    result = replaceAll(text, p, anchored, minimum, replacement);
    restoreDollar(dollar);
  }
  sh->pnopen = 0;
  return result;
}

char* vkMuReplace(const char* text, int count, char** patterns, int stride,
                  const char** replacements) {
  using namespace wildcard_replace;
  sh->pnopen = 0;
  // A negative stride would index before the replacements.
  if (stride > 1 || stride < 0) {
    wrer("[3199] INTERNAL ERROR: invalid use in vkMuReplace");
    return nullptr;
  }
  if (!*text) return scratchCopy(text, 0);
  int smallest = -1;
  for (int k = 0; k < count; k++) {
    int minimum = pn_len(patterns[k]);
    if (minimum < 0) {
      wrer("[3200] invalid pattern #%d ('%s') in Replace(... S_ ...)", k + 1, patterns[k]);
      return nullptr;
    }
    if (minimum == 0) return copyOf(replacements[k * stride]);
    if (smallest < 0 || minimum < smallest) smallest = minimum;
  }
  if (smallest < 0) return copyOf(text);
  std::vector<S_PNTRY> tries(static_cast<size_t>(count));
  for (int k = 0; k < count; k++) {
    S_PNTRY& t = tries[k];
    t.anchored = patterns[k][0] == '^';
    t.body = t.anchored ? patterns[k] + 1 : patterns[k];
    t.dollar = cutDollar(t.body);
    t.closed = t.dollar || endsWith(t.body, '*');
    t.exhausted = false;
  }
  char* result = replaceMany(text, tries, smallest, stride, replacements);
  restoreAll(tries);
  return result;
}
