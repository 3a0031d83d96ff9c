// Unique: repeated values removed from sorted arrays, distinct values and
// their counts of integer and string arrays in map order, chemicals by
// unique SMILES, and the rows of a table that start a run of equal values
// in one column, answered as a new row selection of the same table. Also
// sortVector, the plain sort of a real array.
#include "engine/functions/text/funique.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/values/kivmap.h"
#include "base/values/kivsort.h"
#include "base/values/kivstring.h"
#include "chem/shell/chemhandles.h"  // chemical_eq, chemical_cmp_usmiles
#include "engine/functions/objects/fnhandlers.h"
#include "engine/shell/interp/cmwords.h"  // KF_reverse
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/exprwords.h"  // takeRowMask
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // bstrdup
#include "tables/shell/parray.h"  // copyParrayItem
#include "tables/shell/pitem.h"

namespace funique {

const char* const kUniqueSyntax =
    " Syntax:\n"
    " Unique( <sorted_array> ) => <unique_array>\n"
    " Unique( <I|S> sort ) => <I|S_unique_array>\n"
    " Unique( <I|S> number ) => <I_quantities>\n"
    " Unique( <T> <s_columnName> ) => <T_unique>\n";

const int kMostCount = 2147483647;

int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

const char* textAt(const S_VASTAY* s, int i) { return s->pt[i] ? s->pt[i] : ""; }

template <class K>
void countInto(KivMap<K, int>& m, const K& k) {
  int& c = m[k];
  if (c < kMostCount) ++c;
}

// The distinct values in increasing order, or how often each occurs:
// a sorted copy read in runs gives what a map of counts would, in a
// fraction of its time on large arrays.
int intKeys(S_CMWD* w, const S_VAIIAY* a, bool counts) {
  std::vector<int> v(a->pt, a->pt + (a->size > 0 ? a->size : 0));
  std::sort(v.begin(), v.end());
  // The runs overwrite the front of the sorted copy: value or count k at k.
  int distinct = 0;
  for (size_t i = 0; i < v.size();) {
    size_t end = i + 1;
    while (end < v.size() && v[end] == v[i]) end++;
    const size_t run = end - i;
    v[distinct++] = !counts ? v[i] : run < static_cast<size_t>(kMostCount) ? static_cast<int>(run) : kMostCount;
    i = end;
  }
  S_VAIIAY* r = mkbfiiay(distinct);
  if (!r) return 0;
  std::copy(v.begin(), v.begin() + distinct, r->pt);
  return out(w, r);
}

int textKeys(S_CMWD* w, const S_VASTAY* s, bool counts) {
  KivMap<KivString, int> m;
  for (int i = 0; i < s->size; i++) countInto(m, KivString(textAt(s, i)));
  int k = 0;
  if (counts) {
    S_VAIIAY* r = mkbfiiay(m.count());
    if (!r) return 0;
    for (KivMap<KivString, int>::ConstIterator it = m.begin(); it != m.end(); ++it) r->pt[k++] = *it;
    return out(w, r);
  }
  S_VASTAY* r = mkbfstay(m.count());
  if (!r) return 0;
  for (KivMap<KivString, int>::ConstIterator it = m.begin(); it != m.end(); ++it) {
    r->pt[k] = bstrdup(it.key().c_str());
    if (!r->pt[k++]) return wrer("no buffer space. %s", kUniqueSyntax);
  }
  return out(w, r);
}

int sortedTexts(S_CMWD* w, const S_VASTAY* s) {
  S_VASTAY* r = mkbfstay(s->size);
  if (!r) return 0;
  int k = 0;
  for (int i = 0; i < s->size; i++) {
    if (i > 0 && std::strcmp(textAt(s, i), textAt(s, i - 1)) == 0) continue;
    r->pt[k] = bstrdup(textAt(s, i));
    if (!r->pt[k++]) return wrer("no buffer space. %s", kUniqueSyntax);
  }
  r->size = k;
  return out(w, r);
}

// A sorted array without its repeated neighbours, into r made for its size.
template <class A>
int sortedRuns(S_CMWD* w, const A* a, A* r) {
  if (!r) return 0;
  int k = 0;
  for (int i = 0; i < a->size; i++)
    if (i == 0 || a->pt[i] != a->pt[i - 1]) r->pt[k++] = a->pt[i];
  r->size = k;
  return out(w, r);
}

int sortedReals(S_CMWD* w, const S_VADBAY* a) { return sortedRuns(w, a, mkbfdbay(a->size)); }

int sortedInts(S_CMWD* w, const S_VAIIAY* a) { return sortedRuns(w, a, mkbfiiay(a->size)); }

// The column whose name after its first "." is the given one, -1 for none.
int columnNamed(const S_VATB* t, const char* name) {
  for (int c = 0; c < t->nCol; c++) {
    const S_VAANY* d = static_cast<const S_VAANY*>(t->tb[c]);
    if (!d) continue;
    const char* dot = std::strchr(d->name, '.');
    if (std::strcmp(dot ? dot + 1 : d->name, name) == 0) return c;
  }
  return -1;
}

// Whether row r differs from row r - 1 in a comparable column.
int differs(const S_VATB* t, int c, int r) {
  const void* col = t->tb[c];
  switch (t->tbty ? t->tbty[c] & ~1 : -1) {
    case WD_RARRAYCONST: {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(col);
      return a->pt[r] != a->pt[r - 1];
    }
    case WD_IARRAYCONST: {
      const S_VAIIAY* a = static_cast<const S_VAIIAY*>(col);
      return a->pt[r] != a->pt[r - 1];
    }
    case WD_SARRAYCONST: {
      const S_VASTAY* a = static_cast<const S_VASTAY*>(col);
      return std::strcmp(textAt(a, r), textAt(a, r - 1)) != 0;
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(col);
      if (!p->pt) return 0;
      return !chemical_eq(static_cast<ChemicalData*>(p->pt[r]), static_cast<ChemicalData*>(p->pt[r - 1]));
    }
    default: return -1;
  }
}

bool comparable(const S_VATB* t, int c) {
  const int kind = t->tbty ? t->tbty[c] & ~1 : -1;
  if (kind == WD_PARRAYCONST) return static_cast<const S_VAPTAY*>(t->tb[c])->itemKind == PT_MOL;
  return kind == WD_RARRAYCONST || kind == WD_IARRAYCONST || kind == WD_SARRAYCONST;
}

int tableRuns(S_CMWD* w, S_VATB* t, const char* name) {
  const int c = columnNamed(t, name ? name : "");
  if (c < 0) {
    wrer("no column '%s' in table\n%s", name ? name : "", kUniqueSyntax);
    return wrer("%s", kUniqueSyntax);
  }
  if (!comparable(t, c)) return wrer(" cannot Unique this array type\n%s", kUniqueSyntax);
  const int k = takeRowMask();
  const int bit = 1 << (k % 32);
  for (int r = 0; t->ms && r < t->nRow; r++) {
    t->ms[r] &= ~bit;
    if (r == 0 || differs(t, c, r) > 0) t->ms[r] |= bit;
  }
  w->type = WD_TABLECONST;
  w->value = t;
  w->code = k;
  w->real = 0;
  return 1;
}

// One copy of the first chemical of each run of equal unique SMILES, in
// SMILES order.
int distinctChemicals(S_CMWD* w, const S_VAPTAY* p) {
  const int n = p->pt ? p->size : 0;
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) order[static_cast<size_t>(i)] = i;
  ChemicalData* const* items = reinterpret_cast<ChemicalData* const*>(p->pt);
  std::sort(order.begin(), order.end(),
            [items](int a, int b) { return chemical_cmp_usmiles(items + a, items + b) < 0; });
  std::vector<int> firsts;
  for (int i = 0; i < n; i++)
    if (i == 0 || chemical_cmp_usmiles(items + order[static_cast<size_t>(i)],
                                       items + order[static_cast<size_t>(i - 1)]) != 0)
      firsts.push_back(order[static_cast<size_t>(i)]);
  S_VAPTAY* r = mkbfptay(static_cast<int>(firsts.size()), PT_MOL);
  if (!r) return 0;
  for (size_t k = 0; k < firsts.size(); k++) r->pt[k] = copyParrayItem(p, firsts[k]);
  return out(w, r);
}

}  // namespace funique

void sortVector(int n, double* x, unsigned long long options) {
  if (n < 2 || !x) return;
  kivSort(x, 0, n - 1, (options & KF_reverse) ? 2 : 1);
}

int f_uNIQUE(S_CMWD* w) {
  namespace fu = funique;
  S_VATB* t = nullptr;
  S_VAIIAY* ia = nullptr;
  S_VASTAY* sa = nullptr;
  S_VADBAY* d = nullptr;
  S_VAPTAY* p = nullptr;
  S_CMWD* k = nullptr;
  const char* name = nullptr;
  if (gefuar(0, "T(Ts)", &t, &name)) return fu::tableRuns(w, t, name);
  if (gefuar(0, "I(I{sort})", &ia, &k)) return fu::intKeys(w, ia, false);
  if (gefuar(0, "I(I{number})", &ia, &k)) return fu::intKeys(w, ia, true);
  if (gefuar(0, "S(S{sort})", &sa, &k)) return fu::textKeys(w, sa, false);
  if (gefuar(0, "I(S{number})", &sa, &k)) return fu::textKeys(w, sa, true);
  if (gefuar(0, "S(S)", &sa)) return fu::sortedTexts(w, sa);
  if (gefuar(0, "D(D)", &d)) return fu::sortedReals(w, d);
  if (gefuar(0, "I(I)", &ia)) return fu::sortedInts(w, ia);
  if (gefuar(0, "X(X)", &p)) return fu::distinctChemicals(w, p);
  return wrer(" wrong arguments %s", fu::kUniqueSyntax);
}
