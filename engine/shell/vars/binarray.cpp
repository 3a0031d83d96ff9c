// vkArrayOperation: binary operators between integer, real and string
// arrays (and numbers or strings meeting them). Every result is a new
// scratch array placed in the left word, so the operands' variables stay
// as they were.
#include "engine/shell/vars/binarray.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "base/values/extreal.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/wildcard.h"

namespace binarray {

enum {
  EQ = 17, GT = 18, LE = 21, NE = 22, MATCH = 23, NOMATCH = 24, JOIN = 25, PLUS = 26, MINUS = 27,
  TIMES = 28, DIVIDE = 29
};

bool isArrayWord(const S_CMWD* w) {
  return w->type == WD_IARRAYCONST || w->type == WD_RARRAYCONST || w->type == WD_SARRAYCONST;
}
bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }

const S_VAIIAY* ia(const S_CMWD* w) { return static_cast<const S_VAIIAY*>(w->value); }
const S_VADBAY* ra(const S_CMWD* w) { return static_cast<const S_VADBAY*>(w->value); }
const S_VASTAY* sa(const S_CMWD* w) { return static_cast<const S_VASTAY*>(w->value); }

// Element count of an array word; a virtual array (count -1) is empty.
int countOf(const S_CMWD* w) {
  const S_VAAY* a = static_cast<const S_VAAY*>(w->value);
  return a && a->size > 0 && a->pt ? a->size : 0;
}

int intAt(const S_CMWD* w, int i) { return ia(w)->pt[i]; }
double realAt(const S_CMWD* w, int i) {
  return w->type == WD_IARRAYCONST ? static_cast<double>(ia(w)->pt[i]) : ra(w)->pt[i];
}
// Qualifier of element i; integers and arrays without qualifiers are plain.
int specAt(const S_CMWD* w, int i) {
  return w->type == WD_RARRAYCONST && ra(w)->spec ? ra(w)->spec[i] : 0;
}
bool hasSpecs(const S_CMWD* w) { return w->type == WD_RARRAYCONST && ra(w)->spec; }
const char* textAt(const S_CMWD* w, int i) {
  const char* t = sa(w)->pt[i];
  return t ? t : "";
}
const char* stringOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

// Whether the array word is a column of a table: its comparisons select
// table rows, which are not handled here.
bool isTableColumn(const S_CMWD* w) {
  if (!isArrayWord(w) || !w->value) return false;
  int column = -1;
  return vkfntbel(static_cast<const S_VAANY*>(w->value)->name, &column) >= 0 && column >= 0;
}

template <class A>
void place(S_CMWD* w, int type, A* a) {
  w->type = type;
  w->code = a->size;
  w->real = 0;
  w->notDetermined = 0;
  w->value = a;
}

// A new rarray of n elements with a qualifier per element when specs.
S_VADBAY* newReals(int n, bool specs) {
  S_VADBAY* v = mkbfdbay(n);
  if (!v) return nullptr;
  if (specs && !(v->spec = static_cast<unsigned char*>(banew0(n > 0 ? static_cast<size_t>(n) : 1)))) return nullptr;
  return v;
}

// ---- a number meets an array

// Turns the number word into an array as long as other: an integer into
// an iarray, a real into a rarray; its qualifier is not carried.
int spread(S_CMWD* number, int n) {
  if (number->type == WD_INTCONST) {
    S_VAIIAY* v = mkbfiiay(n);
    if (!v) return 0;
    // Array elements are 32-bit; the number's low bits are kept.
    for (int i = 0; i < n; i++) v->pt[i] = static_cast<int>(static_cast<unsigned int>(number->code));
    place(number, WD_IARRAYCONST, v);
    return 1;
  }
  S_VADBAY* v = newReals(n, false);
  if (!v) return 0;
  for (int i = 0; i < n; i++) v->pt[i] = number->real;
  place(number, WD_RARRAYCONST, v);
  return 1;
}

// ---- integer arrays

// inline: the library is built position-independent, where only inline
// functions are sure to be inlined into the element loops.
inline unsigned int ubits(int v) { return static_cast<unsigned int>(v); }
inline int iwrap(unsigned int v) { return static_cast<int>(v); }

int lengthError(int c, int a, int b, bool reals) {
  switch (c) {
    case PLUS: return reals ? wrer("[4044e] arrays have different length: %d , %d", a, b)
                            : wrer("[4044d] arrays have different length: %d vs %d", a, b);
    case MINUS: return reals ? wrer("[4044h] arrays have different length: %d & %d", a, b)
                             : wrer("[4044g] two arrays have different length: %d vs %d", a, b);
    case TIMES: return reals ? wrer("[4044a] arrays have different length. %d and %d", a, b)
                             : wrer("[4044] arrays have different length: %d and %d", a, b);
    default: return reals ? wrer("[4044c] arrays have different length: %d and %d", a, b)
                          : wrer("[4044b] arrays have different length: %d and %d", a, b);
  }
}

// One loop per operator over raw element pointers, so that the compiler
// keeps them in registers and vectorises the sums.
int integerArrays(S_CMWD* l, const S_CMWD* r, int c) {
  int n = countOf(l), m = countOf(r);
  if (n != m) return lengthError(c, n, m, false);
  S_VAIIAY* v = mkbfiiay(n);
  if (!v) return 0;
  const int* a = n ? ia(l)->pt : nullptr;
  const int* b = n ? ia(r)->pt : nullptr;
  int* out = v->pt;
  switch (c) {
    case PLUS:
      for (int i = 0; i < n; i++) out[i] = iwrap(ubits(a[i]) + ubits(b[i]));
      break;
    case MINUS:
      for (int i = 0; i < n; i++) out[i] = iwrap(ubits(a[i]) - ubits(b[i]));
      break;
    case TIMES:
      for (int i = 0; i < n; i++) out[i] = iwrap(ubits(a[i]) * ubits(b[i]));
      break;
    default:
      for (int i = 0; i < n; i++) {
        if (b[i] == 0) return wrer("[2151] Division by zero");
        // INT_MIN / -1 wraps to INT_MIN as the scalars' quotient does.
        out[i] = b[i] == -1 ? iwrap(0u - ubits(a[i])) : a[i] / b[i];
      }
  }
  place(l, WD_IARRAYCONST, v);
  return 1;
}

// ---- real arrays and mixed integer and real arrays

// Element i of a product or quotient with qualifiers: the extended code's
// sign and qualifier.
void qualified(S_VADBAY* v, int i, const int* table, double a, int qa, double b, int qb, double magnitude) {
  int k = table[10 * extSpec(qa, a) + extSpec(qb, b)];
  v->pt[i] = xdspec_sign[k] * std::fabs(magnitude);
  v->spec[i] = static_cast<unsigned char>(xdspec_spec[k]);
}

// Unqualified elements, one loop per operator over raw pointers; false at
// a zero divisor (the elements before it are computed).
template <class A, class B>
bool plainLoop(const A* a, const B* b, int c, double* out, int k) {
  switch (c) {
    case PLUS:
      for (int i = 0; i < k; i++) out[i] = static_cast<double>(a[i]) + static_cast<double>(b[i]);
      return true;
    case MINUS:
      for (int i = 0; i < k; i++) out[i] = static_cast<double>(a[i]) - static_cast<double>(b[i]);
      return true;
    case TIMES:
      for (int i = 0; i < k; i++) out[i] = static_cast<double>(a[i]) * static_cast<double>(b[i]);
      return true;
    default:
      for (int i = 0; i < k; i++) {
        if (b[i] == 0) return false;
        out[i] = static_cast<double>(a[i]) / static_cast<double>(b[i]);
      }
      return true;
  }
}

bool plainReals(const S_CMWD* l, const S_CMWD* r, int c, double* out, int k) {
  if (k <= 0) return true;
  bool li = l->type == WD_IARRAYCONST, ri = r->type == WD_IARRAYCONST;
  if (li) return plainLoop(ia(l)->pt, ra(r)->pt, c, out, k);
  if (ri) return plainLoop(ra(l)->pt, ia(r)->pt, c, out, k);
  return plainLoop(ra(l)->pt, ra(r)->pt, c, out, k);
}

int realArrays(S_CMWD* l, const S_CMWD* r, int c) {
  bool mixed = l->type != r->type;
  int n = countOf(l), m = countOf(r);
  // The mixed -, * and / use the shorter length.
  if (n != m && (!mixed || c == PLUS)) {
    if (mixed) return wrer("[4044f] arrays have different length: %d and %d", n, m);
    return lengthError(c, n, m, true);
  }
  int k = n < m ? n : m;
  bool specs = hasSpecs(l) || hasSpecs(r);
  S_VADBAY* v = newReals(k, specs);
  if (!v) return 0;
  if (!specs) {
    if (!plainReals(l, r, c, v->pt, k)) return mixed ? wrer("[2153] Division by zero") : wrer("[2152] Division by zero");
    place(l, WD_RARRAYCONST, v);
    return 1;
  }
  for (int i = 0; i < k; i++) {
    double a = realAt(l, i), b = realAt(r, i);
    int qa = specAt(l, i), qb = specAt(r, i);
    switch (c) {
      case PLUS:
      case MINUS:
        v->pt[i] = c == PLUS ? a + b : a - b;
        if (!specs) break;
        // Mixed sums keep the real array's qualifiers as they were.
        if (mixed) v->spec[i] = static_cast<unsigned char>(hasSpecs(l) ? qa : qb);
        else v->spec[i] = static_cast<unsigned char>((c == PLUS ? dbspec_binop_add : dbspec_binop_subtract)[6 * qa + qb]);
        break;
      case TIMES:
        if (specs) qualified(v, i, xdspec_binop_mul, a, qa, b, qb, a * b);
        else v->pt[i] = a * b;
        break;
      default:
        if (specs) {
          qualified(v, i, xdspec_binop_div, a, qa, b, qb, b != 0 ? a / b : a);
        } else {
          if (b == 0) return mixed ? wrer("[2153] Division by zero") : wrer("[2152] Division by zero");
          v->pt[i] = a / b;
        }
    }
  }
  place(l, WD_RARRAYCONST, v);
  return 1;
}

// ---- whole-array equality

bool sameArrays(const S_CMWD* l, const S_CMWD* r) {
  int n = countOf(l);
  if (n != countOf(r)) return false;
  for (int i = 0; i < n; i++) {
    switch (l->type) {
      case WD_IARRAYCONST:
        if (intAt(l, i) != intAt(r, i)) return false;
        break;
      case WD_RARRAYCONST:
        if (!dspecEqual(static_cast<E_DBSPEC>(specAt(l, i)), static_cast<E_DBSPEC>(specAt(r, i)), realAt(l, i),
                        realAt(r, i)))
          return false;
        break;
      default:
        if (strcmp(textAt(l, i), textAt(r, i)) != 0) return false;
    }
  }
  return true;
}

// ---- string arrays

bool caseSensitive() { return settingOn("l_caseSensitivity"); }

bool keeps(const char* text, const char* s, int c, bool exact) {
  switch (c) {
    case EQ: return exact ? strcmp(text, s) == 0 : strcasecmp(text, s) == 0;
    case NE: return exact ? strcmp(text, s) != 0 : strcasecmp(text, s) != 0;
    default: {
      bool m = (exact ? pn_new_match(s, text) : pn_ci_new_match(s, text)) != 0;
      return c == MATCH ? m : !m;
    }
  }
}

// sarray ==, !=, ~ or !~ string: the elements that pass, in order.
int filter(S_CMWD* l, const S_CMWD* r, int c) {
  int n = countOf(l);
  const char* s = stringOf(r);
  bool exact = caseSensitive();
  S_VASTAY* v = mkbfstay(n);
  if (!v) return 0;
  int kept = 0;
  for (int i = 0; i < n; i++) {
    const char* t = textAt(l, i);
    if (!keeps(t, s, c, exact)) continue;
    if (!(v->pt[kept] = scratchCopy(t, strlen(t)))) return 0;
    kept++;
  }
  v->size = kept;
  place(l, WD_SARRAYCONST, v);
  return 1;
}

bool listed(const char* t, const S_CMWD* r) {
  for (int j = 0, m = countOf(r); j < m; j++)
    if (strcmp(t, textAt(r, j)) == 0) return true;
  return false;
}

// sarray - sarray: the left's elements found nowhere in the right.
int removal(S_CMWD* l, const S_CMWD* r) {
  int n = countOf(l);
  S_VASTAY* v = mkbfstay(n);
  if (!v) return 0;
  int kept = 0;
  for (int i = 0; i < n; i++)
    if (!listed(textAt(l, i), r)) {
      const char* t = textAt(l, i);
      if (!(v->pt[kept++] = scratchCopy(t, strlen(t)))) return 0;
    }
  v->size = kept;
  place(l, WD_SARRAYCONST, v);
  return 1;
}

// The text element i of r adds to a string array's element.
const char* suffixAt(const S_CMWD* r, int i, char* buffer, int room) {
  switch (r->type) {
    case WD_STRCONST: return stringOf(r);
    case WD_IARRAYCONST: liitoa(intAt(r, i), buffer, room); return buffer;
    case WD_RARRAYCONST: return dtoa(buffer, room, realAt(r, i));
    default: return textAt(r, i);
  }
}

// sarray + string or array: element-wise concatenation.
int concatenation(S_CMWD* l, const S_CMWD* r) {
  int n = countOf(l);
  if (r->type != WD_STRCONST && countOf(r) != n) return wrer("[4043] arrays have different length.");
  S_VASTAY* v = mkbfstay(n);
  if (!v) return 0;
  char buffer[128];
  for (int i = 0; i < n; i++) {
    const char* a = textAt(l, i);
    const char* b = suffixAt(r, i, buffer, 127);
    size_t na = strlen(a), nb = strlen(b);
    char* t = scratchCopy(a, na + nb);
    if (!t) return 0;
    memcpy(t + na, b, nb + 1);
    v->pt[i] = t;
  }
  place(l, WD_SARRAYCONST, v);
  return 1;
}

// ---- joins

// The joined element count, or -1 after the message when it does not fit.
int joinedCount(int n, int m) {
  long long k = static_cast<long long>(n) + m;
  if (k > INT_MAX) return wrer("[4045] joined array too long: %lld elements", k), -1;
  return static_cast<int>(k);
}

// A real truncated into a 32-bit element: not-a-number gives 0 and values
// beyond the range its nearest end.
int truncated(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return static_cast<int>(x);
}

int joinIntegers(S_CMWD* l, const S_CMWD* r) {
  int n = countOf(l), m = r->type == WD_IARRAYCONST ? countOf(r) : 1;
  int k = joinedCount(n, m);
  if (k < 0) return 0;
  S_VAIIAY* v = mkbfiiay(k);
  if (!v) return 0;
  if (n) memcpy(v->pt, ia(l)->pt, static_cast<size_t>(n) * sizeof(int));
  if (r->type == WD_IARRAYCONST) {
    if (m) memcpy(v->pt + n, ia(r)->pt, static_cast<size_t>(m) * sizeof(int));
  } else {
    v->pt[n] = r->type == WD_INTCONST ? static_cast<int>(static_cast<unsigned int>(r->code)) : truncated(r->real);
  }
  place(l, WD_IARRAYCONST, v);
  return 1;
}

int joinReals(S_CMWD* l, const S_CMWD* r) {
  bool numberRight = isNumber(r);
  int n = countOf(l), m = numberRight ? 1 : countOf(r);
  int k = joinedCount(n, m);
  if (k < 0) return 0;
  int qr = r->type == WD_REALCONST ? static_cast<int>(r->notDetermined) : 0;
  bool specs = hasSpecs(l) || hasSpecs(r) || qr != 0;
  S_VADBAY* v = newReals(k, specs);
  if (!v) return 0;
  for (int i = 0; i < n; i++) {
    v->pt[i] = realAt(l, i);
    if (specs) v->spec[i] = static_cast<unsigned char>(specAt(l, i));
  }
  if (numberRight) {
    v->pt[n] = r->type == WD_INTCONST ? static_cast<double>(r->code) : r->real;
    if (specs) v->spec[n] = static_cast<unsigned char>(qr);
  } else {
    for (int j = 0; j < m; j++) {
      v->pt[n + j] = realAt(r, j);
      if (specs) v->spec[n + j] = static_cast<unsigned char>(specAt(r, j));
    }
  }
  place(l, WD_RARRAYCONST, v);
  return 1;
}

int joinTexts(S_CMWD* l, const S_CMWD* r) {
  int n = countOf(l), m = r->type == WD_SARRAYCONST ? countOf(r) : 1;
  int k = joinedCount(n, m);
  if (k < 0) return 0;
  S_VASTAY* v = mkbfstay(k);
  if (!v) return 0;
  for (int i = 0; i < k; i++) {
    const char* t = i < n ? textAt(l, i) : r->type == WD_SARRAYCONST ? textAt(r, i - n) : stringOf(r);
    if (!(v->pt[i] = scratchCopy(t, strlen(t)))) return 0;
  }
  place(l, WD_SARRAYCONST, v);
  return 1;
}

int join(S_CMWD* l, const S_CMWD* r) {
  int L = l->type, R = r->type;
  if (L == WD_IARRAYCONST && (R == WD_IARRAYCONST || isNumber(r))) return joinIntegers(l, r);
  if ((L == WD_IARRAYCONST || L == WD_RARRAYCONST) && (R == WD_IARRAYCONST || R == WD_RARRAYCONST || isNumber(r)))
    return joinReals(l, r);
  if (L == WD_SARRAYCONST && (R == WD_SARRAYCONST || R == WD_STRCONST)) return joinTexts(l, r);
  return -1;
}

// ---- dispatch

bool isNumericArray(int type) { return type == WD_IARRAYCONST || type == WD_RARRAYCONST; }

int operate(S_CMWD* l, S_CMWD* r, int c) {
  int L = l->type, R = r->type;
  if (isNumericArray(L) && isNumericArray(R)) {
    if (c == EQ || c == NE) {
      if (L != R) return -1;
      bool same = sameArrays(l, r);
      setLogical(l, c == EQ ? same : !same);
      return 1;
    }
    if (c < PLUS || c > DIVIDE) return -1;
    return L == WD_IARRAYCONST && R == WD_IARRAYCONST ? integerArrays(l, r, c) : realArrays(l, r, c);
  }
  if (L == WD_SARRAYCONST) {
    if (R == WD_SARRAYCONST && (c == EQ || c == NE)) {
      bool same = sameArrays(l, r);
      setLogical(l, c == EQ ? same : !same);
      return 1;
    }
    if (R == WD_STRCONST && (c == EQ || c == NE || c == MATCH || c == NOMATCH)) return filter(l, r, c);
    if (R == WD_SARRAYCONST && c == MINUS) return removal(l, r);
    if (c == PLUS && (R == WD_STRCONST || R == WD_SARRAYCONST || isNumericArray(R))) return concatenation(l, r);
  }
  return -1;
}

}  // namespace binarray

int vkArrayOperation(S_CMWD* l, S_CMWD* r, int c) {
  using namespace binarray;
  if (!isArrayWord(l) && !isArrayWord(r)) return -1;
  bool comparison = (c >= EQ && c <= NE) || c == MATCH || c == NOMATCH;
  // Comparisons of table columns select rows: no rule here yet.
  if (comparison && (isTableColumn(l) || isTableColumn(r))) return -1;
  if (c == JOIN) return join(l, r);
  if (isNumber(l) && isArrayWord(r)) {
    if (!spread(l, countOf(r))) return 0;
  } else if (isNumber(r) && isArrayWord(l)) {
    if (!spread(r, countOf(l))) return 0;
  }
  return operate(l, r, c);
}
