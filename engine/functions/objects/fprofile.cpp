// The built-in function Profile: the weighted position profile of an
// alignment through mkProfile, and the profile of a sequence pattern
// (mkProfilePattern): one position per pattern position with the
// frequencies of its letters.
#include "engine/functions/objects/fnhandlers.h"

#include <cstring>

#include "engine/functions/objects/fusw.h"  // fnWrongArguments
#include "engine/functions/objects/profpattern.h"
#include "engine/objects/build/profweights.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/wildcard.h"  // pn_len, pn_read_count

namespace fprofile {

const char kHelp[] =
    "sequence profile or positional weight matrix. Syntax:\n  Profile(<ali>) => <profile>\n  Profile(<s_seqPattern> "
    "pattern) => <profile> # e.g. Profile(\"A?A[AC]\" pattern)\n";

// Pattern profiles longer than this are refused: pages write patterns.
constexpr int kMostPositions = 1000000;

int wrong() { return wrer("[1372] Profile(s_ pattern): wrong pattern"); }

bool upper(char c) { return c >= 'A' && c <= 'Z'; }

// A class "[..]" or "[!..]" at p into row; *end past its "]". False for
// an unclosed or empty class or a character that is no upper-case letter.
bool readClass(const char* p, float* row, const char** end) {
  bool exclude = p[1] == '!';
  const char* q = p + (exclude ? 2 : 1);
  const char* close = std::strchr(q, ']');
  if (!close || close == q) return false;
  int listed[26] = {0};
  for (const char* c = q; c < close; c++) {
    if (!upper(*c)) return false;
    listed[*c - 'A']++;
  }
  const int n = static_cast<int>(close - q);
  if (!exclude) {
    for (int k = 0; k < 26; k++) row[k] += static_cast<float>(listed[k]) / n;
  } else {
    int z = 0;
    for (int k = 0; k < 26; k++) z += listed[k] == 0;
    if (z > 0) {
      for (int k = 0; k < 26; k++) row[k] = listed[k] ? 0.0f : 1.0f / z;
    } else {
      for (int k = 0; k < 27; k++) row[k] = 0;
    }
  }
  *end = close + 1;
  return true;
}

// A repetition "\{k\}" or "\{k,m\}" at p: k into *k, *end past it.
bool readRepeat(const char* p, long long* k, const char** end) {
  const char* q = p + 2;
  long long m = 0;
  if (!pn_read_count(&q, k)) return false;
  if (*q == ',') {
    q++;
    if (!pn_read_count(&q, &m) || m < *k) return false;
  }
  if (q[0] != '\\' || q[1] != '}') return false;
  *end = q + 2;
  return true;
}

}  // namespace fprofile

int mkProfilePattern(const char* pattern, S_VAPF** out) {
  using namespace fprofile;
  if (!pattern || !out) return wrong();
  const int n = pn_len(pattern);
  if (n < 1 || n > kMostPositions) return wrong();
  S_VAPF* pf = mkbfpf(n);
  if (!pf) return 0;
  for (int i = 0; i < n; i++) std::memset(pf->mx[i], 0, 29 * sizeof(float));
  *out = pf;
  const char* p = pattern[0] == '^' ? pattern + 1 : pattern;
  // Elements past the pattern's length (after a count of 0) write nothing.
  int row = 0;
  bool element = false;  // a repetition needs an element before it
  while (*p) {
    if (upper(*p) || *p == '?') {
      if (*p != '?' && row < n) pf->mx[row][*p - 'A'] = 1;
      row++, p++, element = true;
    } else if (*p == '*') {
      p++, element = false;
    } else if (*p == '$') {
      return p[1] ? wrong() : 1;
    } else if (*p == '[') {
      float ignored[29] = {0};
      if (!readClass(p, row < n ? pf->mx[row] : ignored, &p)) return wrong();
      row++, element = true;
    } else if (p[0] == '\\' && p[1] == '{') {
      long long k = 0;
      if (!element || !readRepeat(p, &k, &p)) return wrong();
      // The element before stands k times in all.
      for (long long c = 1; c < k && row < n; c++, row++)
        if (row >= 1) std::memcpy(pf->mx[row], pf->mx[row - 1], 27 * sizeof(float));
      // A count of 0 takes the element back out, as the pattern's length does.
      if (k == 0 && --row < n) std::memset(pf->mx[row], 0, 29 * sizeof(float));
      element = false;
    } else {
      return wrong();
    }
  }
  return 1;
}

int f_pROFILE(S_CMWD* w) {
  void* a = nullptr;
  const char* s = nullptr;
  S_CMWD* c = nullptr;
  if (gefuar(0, "h(A)", &a)) {
    S_VAAL* al = static_cast<S_VAAL*>(a);
    S_VAPF* p = al ? mkbfpf(al->length) : nullptr;
    if (!p || !mkProfile(al, p)) return 0;
    p->shared = al;
    w->type = WD_PROFCONST;
    w->value = p;
    return 1;
  }
  if (gefuar(0, "h(s{pattern})", &s, &c)) {
    S_VAPF* p = nullptr;
    int ok = mkProfilePattern(s ? s : "", &p);
    if (p) w->value = p;
    return ok;
  }
  return fnWrongArguments("Profile", fprofile::kHelp);
}
