// Word pointers over command text: white-space words, delimiter-set fields,
// quote, comment and bracket scanners. Every function is one forward scan
// (ptlsch scans backward) over a NUL-terminated text.
#include "engine/util/wordptr.h"

#include <cstring>  // for strchr, strlen

#include "engine/shell/interp/messages.h"

namespace {

// The C-locale white-space class; a negative (high) byte is never blank.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first occurrence of c in the delimiter set, or null (never for NUL).
const char* inSet(char c, const char* set) {
  return c ? std::strchr(set, c) : nullptr;
}

// A delimiter written twice in a row in the set collapses runs of itself.
bool isCollapsing(const char* first) { return first[1] == first[0]; }

// First unescaped quote character q at or after text, or null. A backslash
// toggles the escape state; any other character clears it.
char* findUnescaped(char* text, char q) {
  bool escaped = false;
  for (char* p = text; *p; ++p) {
    if (*p == '\\') {
      escaped = !escaped;
      continue;
    }
    if (*p == q && !escaped) return p;
    escaped = false;
  }
  return nullptr;
}

}  // namespace

char* ptfsch(char* text) {
  while (*text && isBlank(*text)) ++text;
  return text;
}

char* ptfsbk(char* text) {
  while (*text && !isBlank(*text)) ++text;
  return text;
}

char* ptnxwd(char* text) { return ptfsch(ptfsbk(ptfsch(text))); }

char* ptwd(char* text, int n) {
  for (int i = 0; i < n; ++i) text = ptnxwd(text);
  return text;
}

char* ptlsch(char* text, char c) {
  for (char* p = text + std::strlen(text); p > text;) {
    --p;
    if (*p == c) return p;
    if (!isBlank(*p)) return nullptr;
  }
  return nullptr;
}

char* skipwd(char* text) {
  if (*text == '"') {
    char* close = std::strchr(text + 1, '"');
    if (!close) {
      wrer("[3215] unbalanced quotes");
      return nullptr;
    }
    return close + 1;
  }
  return std::strchr(text, ' ');
}

char* ptfsbkzd(char* text, const char* set) {
  while (*text && !inSet(*text, set)) ++text;
  return text;
}

char* ptfschzd(char* text, const char* set) {
  for (char* p = text;; ++p) {
    if (!*p) return nullptr;
    const char* d = inSet(*p, set);
    if (!d) return p;
    if (!isCollapsing(d)) return p + 1;
  }
}

char* ptnxwdzd(char* text, const char* set) { return ptfschzd(ptfsbkzd(text, set), set); }

char* ptfswdzd(char* text, const char* set) {
  const char* d = inSet(*text, set);
  if (d && isCollapsing(d)) return ptfschzd(text, set);
  return text;
}

char* s_squote(char* text) { return findUnescaped(text, '\''); }

char* s_dquote(char* text) { return findUnescaped(text, '"'); }

char* s_comment(char* text) {
  for (char* p = text; *p; ++p) {
    if (*p == '#') return p;
    if (*p == '"' || *p == '\'') {
      p = findUnescaped(p + 1, *p);
      if (!p) return nullptr;
    }
  }
  return nullptr;
}

char* s_dbracket(char* text) {
  if (*text != '(') return text;
  int depth = 0;
  for (char* p = text; *p; ++p) {
    if (*p == '(') {
      ++depth;
    } else if (*p == ')' && --depth == 0) {
      return p;
    }
  }
  return nullptr;
}
