// vkBinaryOperation: one admitted binary operator between two value words,
// with the rules for the scalar kinds. Every result replaces the left word;
// numbers and logical values travel in the word, strings and arrays are
// new scratch records, so no variable is ever changed.
#include "engine/shell/vars/binop.h"

#include <climits>  // for INT_MAX
#include <cmath>
#include <cstring>

#include "base/values/extreal.h"
#include "engine/shell/vars/binarray.h"
#include "engine/shell/vars/bingrob.h"
#include "engine/shell/vars/binmatrix.h"
#include "engine/shell/vars/binparray.h"
#include "engine/shell/vars/binsel.h"
#include "engine/shell/vars/bintable.h"
#include "engine/shell/vars/binseq.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"  // for NOMORE_MESSAGE
#include "engine/util/wildcard.h"

const double kRealTolerance = 2.220446049250313e-15;

namespace binop {

// Operator codes.
enum {
  OR = 13, XOR = 14, AND = 15, EQ = 17, GT = 18, GE = 19, LT = 20, LE = 21, NE = 22,
  MATCH = 23, NOMATCH = 24, JOIN = 25, PLUS = 26, MINUS = 27, TIMES = 28, DIVIDE = 29
};

bool isComparison(int c) { return c >= EQ && c <= NE; }

// ---- operand access

bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }
bool isUndefined(const S_CMWD* w) { return w->type == WD_REALCONST && w->notDetermined == DB_ND; }
// The qualifier of a number word; integers are plain.
int qualifierOf(const S_CMWD* w) { return w->type == WD_REALCONST ? static_cast<int>(w->notDetermined) : 0; }
double realOf(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }

const char* textOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

const char* residuesOf(const S_CMWD* w) {
  const S_VASE* s = static_cast<const S_VASE*>(w->value);
  return s && s->se && s->length > 0 ? s->se : "";
}

// ---- results

// A new scratch string of a followed by b into w.
bool setString(S_CMWD* w, const char* a, const char* b) {
  size_t na = strlen(a), nb = strlen(b);
  // String lengths are ints: a longer sum cannot be had.
  if (na + nb > static_cast<size_t>(INT_MAX)) {
    sh->noMemory = 1;
    wrer("%s", NOMORE_MESSAGE[0]);
    return false;
  }
  S_VAST* s = mkbfst(static_cast<int>(na + nb));
  if (!s) return false;
  memcpy(s->vu, a, na);
  memcpy(s->vu + na, b, nb + 1);
  w->type = WD_STRCONST;
  w->code = static_cast<long>(na + nb);
  w->value = s;
  return true;
}

template <class A>
void setArray(S_CMWD* w, int type, A* a) {
  w->type = type;
  w->code = a->size;
  w->real = 0;
  w->notDetermined = 0;
  w->value = a;
}

// ---- integers

unsigned long long bits(long long v) { return static_cast<unsigned long long>(v); }
long long wrap(unsigned long long v) { return static_cast<long long>(v); }

// Quotient rounded toward zero; the one quotient that does not fit,
// INT64_MIN / -1, wraps to INT64_MIN as the assignment's "/=" does.
long long quotient(long long a, long long b) { return b == -1 ? wrap(0 - bits(a)) : a / b; }

int integers(S_CMWD* l, const S_CMWD* r, int c) {
  long long a = l->code, b = r->code;
  if (isComparison(c)) {
    setLogical(l, check_op(a < b ? -1 : a > b ? 1 : 0, c));
    return 1;
  }
  switch (c) {
    case OR: setInteger(l, a | b); return 1;
    case AND: setInteger(l, a & b); return 1;
    case PLUS: setInteger(l, wrap(bits(a) + bits(b))); return 1;
    case MINUS: setInteger(l, wrap(bits(a) - bits(b))); return 1;
    case TIMES: setInteger(l, wrap(bits(a) * bits(b))); return 1;
    case DIVIDE:
      if (b == 0) return wrer("[2149] Division by zero");
      setInteger(l, quotient(a, b));
      return 1;
    case JOIN: {
      S_VAIIAY* v = mkbfiiay(2);
      if (!v) return 0;
      v->pt[0] = static_cast<int>(a);
      v->pt[1] = static_cast<int>(b);
      setArray(l, WD_IARRAYCONST, v);
      return 1;
    }
    default:
      return 0;  // "^" has no rule for integers
  }
}

// ---- numbers with at least one real

// Equality within the tolerance, or by the qualifiers when either is set.
bool realsEqual(double a, int qa, double b, int qb) {
  if (qa || qb) return dspecEqual(static_cast<E_DBSPEC>(qa), static_cast<E_DBSPEC>(qb), a, b);
  return std::fabs(a - b) <= kRealTolerance;
}

bool compareReals(double a, int qa, double b, int qb, int c) {
  if (c == EQ) return realsEqual(a, qa, b, qb);
  if (c == NE) return !realsEqual(a, qa, b, qb);
  if (qa || qb) {
    // An order that the qualifiers leave open holds for no comparison.
    int d = dspecCmp(static_cast<E_DBSPEC>(qa), static_cast<E_DBSPEC>(qb), a, b);
    return dspecOrdered(d) && check_op(d, c);
  }
  bool near = std::fabs(a - b) <= kRealTolerance;
  switch (c) {
    case GT: return a > b && !near;
    case LT: return a < b && !near;
    case GE: return a >= b || near;
    default: return a <= b || near;  // LE
  }
}

// A product or quotient of qualified reals: the sign and qualifier of the
// extended class that the table gives.
void qualifiedResult(S_CMWD* l, const int* table, double a, int qa, double b, int qb, double magnitude) {
  int k = table[10 * extSpec(qa, a) + extSpec(qb, b)];
  setReal(l, xdspec_sign[k] * std::fabs(magnitude), xdspec_spec[k]);
}

int realJoin(S_CMWD* l, double a, int qa, double b, int qb) {
  S_VADBAY* v = mkbfdbay(2);
  if (!v) return 0;
  v->pt[0] = a;
  v->pt[1] = b;
  if (qa || qb) {
    if (!(v->spec = static_cast<unsigned char*>(banew0(2)))) return 0;
    v->spec[0] = static_cast<unsigned char>(qa);
    v->spec[1] = static_cast<unsigned char>(qb);
  }
  setArray(l, WD_RARRAYCONST, v);
  return 1;
}

int reals(S_CMWD* l, const S_CMWD* r, int c) {
  double a = realOf(l), b = realOf(r);
  int qa = qualifierOf(l), qb = qualifierOf(r);
  if (isComparison(c)) {
    setLogical(l, compareReals(a, qa, b, qb, c));
    return 1;
  }
  switch (c) {
    case PLUS: setReal(l, a + b, dbspec_binop_add[6 * qa + qb]); return 1;
    case MINUS: setReal(l, a - b, dbspec_binop_subtract[6 * qa + qb]); return 1;
    case TIMES:
      if (!qa && !qb) setReal(l, a * b, DB_PLAIN);
      else qualifiedResult(l, xdspec_binop_mul, a, qa, b, qb, a * b);
      return 1;
    case DIVIDE:
      if (!qa && !qb) {
        if (b == 0) return wrer("[2150] Division by zero");
        setReal(l, a / b, DB_PLAIN);
      } else {
        qualifiedResult(l, xdspec_binop_div, a, qa, b, qb, b != 0 ? a / b : a);
      }
      return 1;
    case JOIN: return realJoin(l, a, qa, b, qb);
    default: return 0;
  }
}

// ---- logical values

int logicals(S_CMWD* l, const S_CMWD* r, int c) {
  long a = l->code, b = r->code;
  switch (c) {
    case OR: setLogical(l, a == 0 ? b != 0 : 1); return 1;
    case AND: setLogical(l, a != 0 ? b != 0 : 0); return 1;
    case XOR: setLogical(l, (a ^ b) != 0); return 1;
    case EQ: setLogical(l, a == b); return 1;
    case NE: setLogical(l, a != b); return 1;
    default: return 0;
  }
}

// ---- strings and sequences

// Whether text matches pattern as a whole, case-blind unless the setting
// l_caseSensitivity is on.
bool matches(const char* text, const char* pattern) {
  return (settingOn("l_caseSensitivity") ? pn_new_match(pattern, text) : pn_ci_new_match(pattern, text)) != 0;
}

int textComparison(S_CMWD* l, const char* a, const char* b, int c) {
  if (c == MATCH || c == NOMATCH) {
    bool m = matches(a, b);
    setLogical(l, c == MATCH ? m : !m);
    return 1;
  }
  int d = strcmp(a, b);
  setLogical(l, check_op(d < 0 ? -1 : d > 0 ? 1 : 0, c));
  return 1;
}

int stringJoin(S_CMWD* l, const char* a, const char* b) {
  S_VASTAY* v = mkbfstay(2);
  if (!v) return 0;
  if (!(v->pt[0] = scratchCopy(a, strlen(a))) || !(v->pt[1] = scratchCopy(b, strlen(b)))) return 0;
  setArray(l, WD_SARRAYCONST, v);
  return 1;
}

int strings(S_CMWD* l, const S_CMWD* r, int c) {
  const char* a = textOf(l);
  const char* b = textOf(r);
  if (isComparison(c) || c == MATCH || c == NOMATCH) return textComparison(l, a, b, c);
  if (c == JOIN) return stringJoin(l, a, b);
  if (c == PLUS) return setString(l, a, b) ? 1 : 0;
  return 0;
}

// A string + a number: the number's text appended, an integer in decimal,
// a real as the engine writes reals (no trailing zeros).
int stringAndNumber(S_CMWD* l, const S_CMWD* r, int c) {
  if (c != PLUS) return 0;
  char buffer[128];
  if (r->type == WD_INTCONST) liitoa(r->code, buffer, 127);
  else dtoa(buffer, 127, r->real);
  return setString(l, textOf(l), buffer) ? 1 : 0;
}

int sequences(S_CMWD* l, const S_CMWD* r, int c) {
  if (!isComparison(c)) return 0;
  const S_VASE* a = static_cast<const S_VASE*>(l->value);
  const S_VASE* b = static_cast<const S_VASE*>(r->value);
  if (c == EQ || c == NE) {
    bool same = a && b && a->length == b->length && strcmp(residuesOf(l), residuesOf(r)) == 0;
    setLogical(l, c == EQ ? same : !same);
    return 1;
  }
  return textComparison(l, residuesOf(l), residuesOf(r), c);
}

// ---- preferences

int preferenceAndInteger(S_CMWD* l, const S_CMWD* r, int c) {
  const S_VAPREF* p = static_cast<const S_VAPREF*>(l->value);
  long n = r->code;
  int count = p ? p->nItems : 0;
  if ((n < 1 || n > count) && settingOn("l_warn"))
    wrwarn(c == EQ ? " Warning> [242] integer %ld beyond the preference range [1:%d]\n"
                   : " Warning> [243] integer %ld beyond the preference range [1:%d]\n",
           n, count);
  bool same = p && n == p->current + 1;
  setLogical(l, c == EQ ? same : !same);
  return 1;
}

int preferenceAndString(S_CMWD* l, const S_CMWD* r, int c) {
  const S_VAPREF* p = static_cast<const S_VAPREF*>(l->value);
  bool valid = p && p->current >= 0 && p->current < p->nItems && p->current < PREF_MAX_ITEMS &&
               p->items[p->current];
  bool same = valid && strcmp(p->items[p->current], textOf(r)) == 0;
  setLogical(l, c == EQ ? same : !same);
  return 1;
}

int preferences(S_CMWD* l, const S_CMWD* r, int c) {
  if (c != EQ && c != NE) return 0;
  if (r->type == WD_INTCONST) return preferenceAndInteger(l, r, c);
  if (r->type == WD_STRCONST) return preferenceAndString(l, r, c);
  return 0;
}

// ---- dispatch

// == and != of the undefined value with a value that is not a number:
// true only when both are undefined reals.
int undefinedValue(S_CMWD* l, const S_CMWD* r, int c) {
  if (c != EQ && c != NE) return 0;
  bool both = isUndefined(l) && isUndefined(r);
  setLogical(l, c == EQ ? both : !both);
  return 1;
}

int dispatch(S_CMWD* l, S_CMWD* r, int c) {
  int L = l->type, R = r->type;
  if (isNumber(l) && isNumber(r)) return L == WD_INTCONST && R == WD_INTCONST ? integers(l, r, c) : reals(l, r, c);
  // Comparisons of table columns select rows, also against the undefined
  // value; parrays compare here too.
  int rows = vkTableOperation(l, r, c);
  if (rows >= 0) return rows;
  bool undefined = isUndefined(l) || isUndefined(r);
  if (!(undefined && (c == EQ || c == NE))) {
    int done = vkArrayOperation(l, r, c);
    if (done < 0) done = vkMatrixOperation(l, r, c);
    if (done < 0) done = vkSelectionOperation(l, r, c);
    if (done < 0) done = vkParrayOperation(l, r, c);
    if (done < 0) done = vkGrobOperation(l, r, c);
    if (done < 0) done = vkSequenceOperation(l, r, c);
    if (done >= 0) return done;
  }
  if (undefined) return undefinedValue(l, r, c);
  if (L == WD_LOGCONST && R == WD_LOGCONST) return logicals(l, r, c);
  if (L == WD_STRCONST && R == WD_STRCONST) return strings(l, r, c);
  if (L == WD_STRCONST && isNumber(r)) return stringAndNumber(l, r, c);
  if (L == WD_SEQCONST && R == WD_SEQCONST) return sequences(l, r, c);
  if (L == WD_SEQCONST && R == WD_STRCONST && (c == MATCH || c == NOMATCH))
    return textComparison(l, residuesOf(l), textOf(r), c);
  if (L == WD_PREFCONST) return preferences(l, r, c);
  // Graphics objects, profiles, alignments, tables and parrays have no
  // rule here.
  return 0;
}

}  // namespace binop

int vkBinaryOperation(S_CMWD** cursor) {
  S_CMWD* w = cursor ? *cursor : nullptr;
  S_CMWD* l = w ? w->prev : nullptr;
  S_CMWD* r = w ? w->next : nullptr;
  if (!l || !r) return 0;
  if (!binop::dispatch(l, r, static_cast<int>(w->code))) return 0;
  joinWords(l, r->next);
  *cursor = l;
  return 1;
}
