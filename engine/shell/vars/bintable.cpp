// Row selections by comparison: T.mass > 300, 5 < T.a, T.name == {a,b},
// T.smiles ~ C*. The comparison marks the rows in the table's next
// row-mask bit and the left word becomes a table word for them; no array
// is copied and no variable changes. Row subsets of one table combine with
// |, ^ and &; parrays compare item by item.
#include "engine/shell/vars/bintable.h"

#include <cstring>
#include <strings.h>

#include "base/values/extreal.h"
#include "chem/shell/chemhandles.h"  // chemical_match
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/optable.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vtcolumn.h"
#include "engine/util/wildcard.h"
#include "tables/shell/pitem.h"

namespace bintable {

// isComparison tests a range, so EQ to NE must stay contiguous, with MATCH and NOMATCH outside it.
enum { OR = 13, XOR = 14, AND = 15, EQ = 17, GT = 18, GE = 19, LT = 20, LE = 21, NE = 22, MATCH = 23, NOMATCH = 24 };

bool isComparison(int c) { return c >= EQ && c <= NE; }
bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }
// A size of -1 marks a column whose elements are not in memory. Its pt must not be indexed; the
// comparisons hand it to the vt functions or refuse it.
bool isVirtual(const void* a) { return static_cast<const S_VAAY*>(a)->size == -1; }

int rowsOf(const S_VATB* t) { return t && t->ms && t->nRow > 0 ? t->nRow : 0; }
// Elements of the column that rows can read: none for a virtual column.
int lengthOf(const S_VATB* t, const void* a) {
  // A column may be shorter or longer than its table: 5 elements in 8 rows give 5, 10 elements
  // give 8.
  int n = static_cast<const S_VAAY*>(a)->size, rows = rowsOf(t);
  return n < 0 ? 0 : n < rows ? n : rows;
}

// Each row's int holds up to 32 subsets, one per bit, so only bit m may change here.
void clearBit(S_VATB* t, unsigned m) {
  for (int i = 0, n = rowsOf(t); i < n; i++) t->ms[i] &= ~static_cast<int>(m);
}
// Runs over all rows, including those beyond the end of a short column, so rows that were never
// tested become selected.
void invertBit(S_VATB* t, unsigned m) {
  for (int i = 0, n = rowsOf(t); i < n; i++) t->ms[i] ^= static_cast<int>(m);
}

// Marks the rows of an in-memory column by cond(i): set where it holds,
// cleared where it fails and beyond the column unless onlySet.
template <class Cond>
int markRows(S_VATB* t, unsigned m, const void* a, bool onlySet, Cond cond) {
  // With onlySet, marks left by earlier calls survive, which lets several calls add up to an "or".
  // The caller must then have cleared the bit beforehand.
  int n = lengthOf(t, a), rows = rowsOf(t);
  int bit = static_cast<int>(m);
  for (int i = 0; i < n; i++) {
    if (cond(i)) t->ms[i] |= bit;
    else if (!onlySet) t->ms[i] &= ~bit;
  }
  for (int i = n; !onlySet && i < rows; i++) t->ms[i] &= ~bit;
  return 1;
}

int threeWay(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }

// EQ only sets the bit, so that columnAndList can call it once per list element without losing
// earlier hits. The other operators also clear the rows that fail.
int integers(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v, int op) {
  bool onlySet = op == EQ;
  if (isVirtual(a)) return vtCompareIntegers(t, m, a, v, op, onlySet);
  return markRows(t, m, a, onlySet, [&](int i) {
    // Compares in 64 bits and by order, not by subtraction, so a large v is neither cut down nor
    // able to overflow.
    long long x = a->pt[i];
    return check_op(x < v ? -1 : x > v ? 1 : 0, op);
  });
}

// Elements are widened to double and v is not rounded: 3 < 3.5 holds and 3 == 3.5 does not.
int integersAndReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v, int op) {
  if (isVirtual(a)) return wrer(" unsupported/unfinished ");
  return markRows(t, m, a, op == EQ, [&](int i) { return check_op(threeWay(a->pt[i], v), op); });
}

// Each element is compared together with its qualifier: qv belongs to the value, qx to the
// element, and a column without a spec array has qualifier 0 throughout. A pair that dspecOrdered
// rejects fails all of >, >=, < and <=, while == and != depend on dspecEqual alone.
int reals(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q, int op) {
  bool onlySet = op == EQ;
  if (isVirtual(a)) return vtCompareReals(t, m, a, v, op, onlySet);
  E_DBSPEC qv = static_cast<E_DBSPEC>(q);
  return markRows(t, m, a, onlySet, [&](int i) {
    E_DBSPEC qx = static_cast<E_DBSPEC>(a->spec ? a->spec[i] : 0);
    if (op == EQ) return dspecEqual(qx, qv, a->pt[i], v);
    if (op == NE) return !dspecEqual(qx, qv, a->pt[i], v);
    int d = dspecCmp(qx, qv, a->pt[i], v);
    return dspecOrdered(d) && check_op(d, op);
  });
}

bool caseSensitive() { return settingOn("l_caseSensitivity"); }

}  // namespace bintable

using namespace bintable;

// These wrappers fix the operator and return what the shared function returns. The Eq forms only
// add marks for columns in memory, so their callers clear the bit first; the other forms overwrite
// it for the whole table.
int cmpIarrayEqInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v) { return integers(t, m, a, v, EQ); }
int cmpIarrayNeInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v) { return integers(t, m, a, v, NE); }
int cmpIarrayGtInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v) { return integers(t, m, a, v, GT); }
int cmpIarrayGeInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v) { return integers(t, m, a, v, GE); }
int cmpIarrayLtInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v) { return integers(t, m, a, v, LT); }
int cmpIarrayLeInt(S_VATB* t, unsigned m, const S_VAIIAY* a, long long v) { return integers(t, m, a, v, LE); }
int cmpIarrayEqReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v) { return integersAndReal(t, m, a, v, EQ); }
int cmpIarrayNeReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v) { return integersAndReal(t, m, a, v, NE); }
int cmpIarrayGtReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v) { return integersAndReal(t, m, a, v, GT); }
int cmpIarrayGeReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v) { return integersAndReal(t, m, a, v, GE); }
int cmpIarrayLtReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v) { return integersAndReal(t, m, a, v, LT); }
int cmpIarrayLeReal(S_VATB* t, unsigned m, const S_VAIIAY* a, double v) { return integersAndReal(t, m, a, v, LE); }
int cmpRarrayEqReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q) { return reals(t, m, a, v, q, EQ); }
int cmpRarrayNeReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q) { return reals(t, m, a, v, q, NE); }
int cmpRarrayGtReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q) { return reals(t, m, a, v, q, GT); }
int cmpRarrayGeReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q) { return reals(t, m, a, v, q, GE); }
int cmpRarrayLtReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q) { return reals(t, m, a, v, q, LT); }
int cmpRarrayLeReal(S_VATB* t, unsigned m, const S_VADBAY* a, double v, int q) { return reals(t, m, a, v, q, LE); }

// Sets the bit of equal rows and never clears one for a column in memory. Null elements are
// replaced before the comparison because strcmp and strcasecmp cannot take null.
int cmpSarrayEqString(S_VATB* t, unsigned m, const S_VASTAY* a, const char* s) {
  if (isVirtual(a)) return vtSearchTexts(t, m, a, s, false);
  bool exact = caseSensitive();
  return markRows(t, m, a, true, [&](int i) {
    const char* x = a->pt[i] ? a->pt[i] : "";
    return (exact ? strcmp(x, s) : strcasecmp(x, s)) == 0;
  });
}

// Same contract as cmpSarrayEqString, with the element tested against a pattern. The case setting
// is read once per call, so all rows are judged alike.
int cmpSarrayEqxString(S_VATB* t, unsigned m, const S_VASTAY* a, const char* pattern) {
  if (isVirtual(a)) return vtSearchTexts(t, m, a, pattern, true);
  bool exact = caseSensitive();
  return markRows(t, m, a, true, [&](int i) {
    const char* x = a->pt[i] ? a->pt[i] : "";
    return (exact ? pn_new_match(pattern, x) : pn_ci_new_match(pattern, x)) != 0;
  });
}

namespace bintable {

// ---- operands

// The table whose column the word's record is, or null.
S_VATB* columnTable(const S_CMWD* w) {
  // The type is checked before the record is read as S_VAANY, since other words hold other things
  // in value. The table is then found through the record's name, so an array that belongs to no
  // table gives null.
  switch (w->type) {
    case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_PARRAYCONST: break;
    default: return nullptr;
  }
  if (!w->value) return nullptr;
  int column = -1;
  int k = vkfntbel(static_cast<const S_VAANY*>(w->value)->name, &column);
  return k >= 0 && column >= 0 ? &sh->vatb[k] : nullptr;
}

const char* textOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}
// An integer word keeps its number in code, a real word in real; reading the wrong field would
// give a stale value.
double realOf(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }
int qualifierOf(const S_CMWD* w) { return w->type == WD_REALCONST ? w->notDetermined : 0; }

// The operator seen from the other side: v < column is column > v.
int mirrored(int c) {
  // 5 < T.a is carried out as T.a > 5. Equality and inequality read the same from both sides and
  // pass through.
  switch (c) {
    case GT: return LT;
    case LT: return GT;
    case GE: return LE;
    case LE: return GE;
    default: return c;
  }
}

// code keeps the mask number exactly as takeRowMask gave it; combine reduces it to a bit index.
// This overwrites value, so a column held in the same word must be finished with first.
void tableWord(S_CMWD* w, S_VATB* t, int row) {
  w->type = WD_TABLECONST;
  w->code = row;
  w->real = row;
  w->notDetermined = 0;
  w->value = t;
}

// ---- a column against one value

int columnAndValue(S_VATB* t, unsigned m, const S_CMWD* col, const S_CMWD* v, int c) {
  const void* a = col->value;
  if (col->type == WD_IARRAYCONST && v->type == WD_INTCONST && isComparison(c))
    return integers(t, m, static_cast<const S_VAIIAY*>(a), v->code, c);
  if (col->type == WD_IARRAYCONST && v->type == WD_REALCONST && isComparison(c))
    return integersAndReal(t, m, static_cast<const S_VAIIAY*>(a), v->real, c);
  // A real column takes integers as well: realOf widens them and qualifierOf gives them qualifier
  // 0.
  if (col->type == WD_RARRAYCONST && isNumber(v) && isComparison(c))
    return reals(t, m, static_cast<const S_VADBAY*>(a), realOf(v), qualifierOf(v), c);
  if (col->type != WD_SARRAYCONST || v->type != WD_STRCONST) return 0;
  const S_VASTAY* s = static_cast<const S_VASTAY*>(a);
  // The string routines only set: the bit is cleared first and inverted
  // at the end for the negated operators.
  if (c == EQ || c == NE) {
    if (!cmpSarrayEqString(t, m, s, textOf(v))) return 0;
  } else if (c == MATCH || c == NOMATCH) {
    if (!cmpSarrayEqxString(t, m, s, textOf(v))) return 0;
  } else {
    return 0;
  }
  // Negation is done by inversion, so rows beyond the end of the column are selected too: != on 3
  // elements in a table of 5 rows also marks the last two.
  if (c == NE || c == NOMATCH) invertBit(t, m);
  return 1;
}

// ---- a column against a list: a row equal to (matching) any element

int columnAndList(S_VATB* t, unsigned m, const S_CMWD* col, const S_CMWD* list, int c) {
  // Collects the rows equal to one or another element, then inverts for the negated operators, so
  // != means equal to none. For values 1, 3 and the list {1,2}, == marks the first row and != the
  // second. An empty list gives no rows for == and all rows for !=. The bit must be clear on
  // entry.
  bool match = c == MATCH || c == NOMATCH;
  if (c != EQ && c != NE && !match) return 0;
  if (match && col->type != WD_SARRAYCONST) return 0;
  if (col->type != list->type) return 0;
  const S_VAAY* l = static_cast<const S_VAAY*>(list->value);
  int n = l && l->size > 0 ? l->size : 0;
  for (int k = 0; k < n; k++) {
    int ok;
    switch (col->type) {
      case WD_IARRAYCONST:
        // EQ is passed even when c is NE: calling with NE would clear or set rows by the last
        // element alone.
        ok = integers(t, m, static_cast<const S_VAIIAY*>(col->value), static_cast<const S_VAIIAY*>(list->value)->pt[k], EQ);
        break;
      case WD_RARRAYCONST: {
        const S_VADBAY* r = static_cast<const S_VADBAY*>(list->value);
        ok = reals(t, m, static_cast<const S_VADBAY*>(col->value), r->pt[k], r->spec ? r->spec[k] : 0, EQ);
        break;
      }
      // Only string arrays arrive here: rowsByComparison passes lists that isList accepts, and the
      // column's type equals the list's.
      default: {
        const char* s = static_cast<const S_VASTAY*>(list->value)->pt[k];
        const S_VASTAY* a = static_cast<const S_VASTAY*>(col->value);
        ok = match ? cmpSarrayEqxString(t, m, a, s ? s : "") : cmpSarrayEqString(t, m, a, s ? s : "");
      }
    }
    if (!ok) return 0;
  }
  if (c == NE || c == NOMATCH) invertBit(t, m);
  return 1;
}

bool isList(const S_CMWD* w) {
  return w->type == WD_IARRAYCONST || w->type == WD_RARRAYCONST || w->type == WD_SARRAYCONST;
}

// A new row subset of t from a comparison of column word col with other
// (the value on the left when mirrored).
int rowsByComparison(S_CMWD* l, S_VATB* t, const S_CMWD* col, const S_CMWD* other, int c) {
  // The bit may still carry marks from an earlier use of the same position, hence the clearing
  // before the comparison. Mask number 37, for example, uses bit 5, as number 5 does.
  int row = takeRowMask();
  unsigned m = 1u << (row % 32);
  clearBit(t, m);
  int ok = isList(other) ? columnAndList(t, m, col, other, c) : columnAndValue(t, m, col, other, c);
  // A failure leaves l as it was. The word is rewritten only now because l and col can be the same
  // word, whose column is needed until the comparison ends.
  if (!ok) return 0;
  tableWord(l, t, row);
  return 1;
}

// What a value on the left may meet on the right: an integer an iarray,
// any number an rarray, a string an sarray (== and != only).
bool mirrorable(const S_CMWD* v, const S_CMWD* col, int c) {
  // The remaining pairs are refused, among them a real against an iarray and a string with an
  // ordering operator.
  if (!isComparison(c)) return false;
  switch (col->type) {
    case WD_IARRAYCONST: return v->type == WD_INTCONST;
    case WD_RARRAYCONST: return isNumber(v);
    case WD_SARRAYCONST: return v->type == WD_STRCONST && (c == EQ || c == NE);
    default: return false;
  }
}

// ---- two row subsets of one table

int combine(S_CMWD* l, const S_CMWD* r, int c) {
  // Masks of different tables describe unrelated rows, so they cannot be combined; the message
  // number depends on the operator.
  if (l->value != r->value) {
    switch (c) {
      case OR: return wrer("[2176] can not operate on two DIFFERENT tables");
      case XOR: return wrer("[2178] can not operate on two DIFFERENT tables");
      default: return wrer("[2171] can not operate on two DIFFERENT tables");
    }
  }
  S_VATB* t = static_cast<S_VATB*>(l->value);
  // Adding 32 before the second remainder keeps the bit index within 0 to 31 even for a negative
  // code: -1 becomes 31.
  int a = static_cast<int>(((l->code % 32) + 32) % 32), b = static_cast<int>(((r->code % 32) + 32) % 32);
  if (a == b) return 1;
  for (int i = 0, n = rowsOf(t); i < n; i++) {
    unsigned w = static_cast<unsigned>(t->ms[i]);
    unsigned x = (w >> a) & 1u, y = (w >> b) & 1u;
    unsigned v = c == OR ? (x | y) : c == XOR ? (x ^ y) : (x & y);
    // The result replaces the left subset's bit, so the left word needs no change, and the right
    // subset keeps its marks. With a = 2 and b = 5, XOR on a row that has both bits clears bit 2
    // and leaves bit 5.
    t->ms[i] = static_cast<int>((w & ~(1u << a)) | (v << a));
  }
  return 1;
}

// ---- parrays

int countOf(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

// Items compared three-way; an empty item is smaller than any other.
int itemOrder(int kind, const void* a, const void* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return pitem_compare(kind, a, b);
}

// One right item that satisfies the operator is enough; with no right items the answer is false.
bool holdsForSome(const S_VAPTAY* l, int i, const S_VAPTAY* r, int c) {
  for (int k = 0, n = countOf(r); k < n; k++)
    if (check_op(itemOrder(l->itemKind, l->pt[i], r->pt[k]), c)) return true;
  return false;
}

// ~ and !~ of a parray column: chemicals contained in, or variants
// matching, the right operand.
int parrayMatch(S_CMWD* l, S_VATB* t, const S_VAPTAY* a, const S_CMWD* r, int c) {
  const S_VAPTAY* b = r->type == WD_PARRAYCONST ? static_cast<const S_VAPTAY*>(r->value) : nullptr;
  bool chemicals = a->itemKind == PT_MOL && b && b->itemKind == PT_MOL;
  bool variants = a->itemKind == PT_VARIANT && c == MATCH;
  // Chemicals need molecules on both sides and allow both operators; variants accept ~ alone but
  // leave the right operand's type to variantMatch. Leaving before takeRowMask avoids using up a
  // mask for a pair that is refused.
  if (!chemicals && !variants) return 0;
  int row = takeRowMask();
  unsigned m = 1u << (row % 32);
  clearBit(t, m);
  int n = countOf(a) < rowsOf(t) ? countOf(a) : rowsOf(t);
  for (int i = 0; i < n; i++) {
    bool found = false;
    if (chemicals) {
      // Stops at the first right item that matches and passes over empty ones, which
      // chemical_match is not given.
      for (int k = 0; !found && k < countOf(b); k++) {
        if (!a->pt[i] || !b->pt[k]) continue;
        found = chemical_match(static_cast<ChemicalData*>(a->pt[i]), static_cast<ChemicalData*>(b->pt[k]), false,
                               false, 0) > 0;
      }
    } else {
      found = a->pt[i] && variantMatch(static_cast<const KivVariant*>(a->pt[i]), r);
    }
    if (found) t->ms[i] |= static_cast<int>(m);
  }
  // Rows with an empty item were never marked, so !~ selects them.
  if (c == NOMATCH) invertBit(t, m);
  tableWord(l, t, row);
  return 1;
}

}  // namespace bintable

// On entry *table is the left array's table or null. On return it is non-null only if rows were
// marked, with the mask number in *row; otherwise the return value is the plain truth of the
// comparison.
int parrayCompare(const S_VAPTAY* l, const S_VAPTAY* r, int c, S_VATB** table, int* row) {
  S_VATB* t = *table;
  *table = nullptr;
  // Different kinds are ordered by their kind numbers and give a single truth value, even for a
  // table column, with no mask taken.
  if (l->itemKind != r->itemKind) return check_op(l->itemKind - r->itemKind, c);
  if (t) {
    *row = takeRowMask();
    unsigned m = 1u << (*row % 32);
    clearBit(t, m);
    // Inequality is tested as equality and inverted, because "differs from some item" is not
    // "differs from all": against {A,B} a row holding A differs from B, yet must not be marked.
    int test = c == NE ? EQ : c;
    int n = countOf(l) < rowsOf(t) ? countOf(l) : rowsOf(t);
    for (int i = 0; i < n; i++)
      if (holdsForSome(l, i, r, test)) t->ms[i] |= static_cast<int>(m);
    if (c == NE) invertBit(t, m);
    *table = t;
    return 1;
  }
  int nl = countOf(l), nr = countOf(r);
  // Arrays of different size are decided by size alone, without looking at their items.
  if (nl != nr) return check_op(nl - nr, c);
  for (int i = 0; i < nl; i++)
    for (int k = 0; k < nr; k++)
      if (!check_op(itemOrder(l->itemKind, l->pt[i], r->pt[k]), c)) return 0;
  return 1;
}

// Tries the rules in a fixed order: two row subsets, a parray on the left, a column on the left,
// then a column on the right. Later rules rely on the earlier ones having returned.
int vkTableOperation(S_CMWD* l, S_CMWD* r, int c) {
  if (l->type == WD_TABLECONST && r->type == WD_TABLECONST && (c == OR || c == XOR || c == AND) && l->value && r->value)
    return combine(l, r, c);
  bool compare = isComparison(c), match = c == MATCH || c == NOMATCH;
  if (!compare && !match) return -1;
  // Looked up before anything is written to l, since the result replaces the column record in that
  // word.
  S_VATB* lt = columnTable(l);
  if (l->type == WD_PARRAYCONST) {
    const S_VAPTAY* a = static_cast<const S_VAPTAY*>(l->value);
    if (match) return lt ? parrayMatch(l, lt, a, r, c) : -1;
    if (r->type != WD_PARRAYCONST || !r->value || !a) return lt ? 0 : -1;
    S_VATB* t = lt;
    int row = 0;
    int result = parrayCompare(a, static_cast<const S_VAPTAY*>(r->value), c, &t, &row);
    if (result < 0) return 0;
    // parrayCompare has set t to null unless it marked rows, so this chooses between a row subset
    // and a plain logical.
    if (t) tableWord(l, t, row);
    else setLogical(l, result);
    return 1;
  }
  // A column on the right counts as a list here: T.a == T.b marks rows of T.a equal to some
  // element of T.b, not to the element in the same row.
  if (lt && (isNumber(r) || isList(r) || r->type == WD_STRCONST)) {
    bool numeric = l->type != WD_SARRAYCONST;
    // Numbers and text do not mix, and the pattern operators have no meaning for numeric columns;
    // such pairs get -1, not a failure.
    if (numeric && (!compare || r->type == WD_STRCONST || r->type == WD_SARRAYCONST)) return -1;
    if (!numeric && !(r->type == WD_STRCONST || r->type == WD_SARRAYCONST)) return -1;
    return rowsByComparison(l, lt, l, r, c);
  }
  S_VATB* rt = columnTable(r);
  if (rt && r->type != WD_PARRAYCONST && compare && (isNumber(l) || l->type == WD_STRCONST)) {
    if (!mirrorable(l, r, c)) return 0;
    // The column comes from r but the result still goes to l, so the operands swap roles and the
    // operator is mirrored.
    return rowsByComparison(l, rt, r, l, mirrored(c));
  }
  return -1;
}
