// Elements of parrays in expressions: p[i] by the item kind (vector items
// become shell arrays, a sequence item a sequence value, every other kind
// a one-item parray of a copy that remembers where it came from),
// p[{...}], p[i:j], and the parray cells of tables. Items are copied, never shared: the result lives until the
// command ends and the source is left alone.
#include <cstdlib>  // for free
#include <cstring>

#include "engine/sequence/align/seqitems.h"  // sequence_as_se
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/element.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"

namespace parrayelem {

const char kModule[] = "../vaarel";

int countOf(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

void setParray(S_CMWD* a, S_VAPTAY* r) {
  a->type = WD_PARRAYCONST;
  a->code = r->itemKind;
  a->real = 0;
  a->notDetermined = 0;
  a->value = r;
}

void setArray(S_CMWD* a, int type, void* r, int n) {
  a->type = type;
  a->code = n;
  a->real = 0;
  a->notDetermined = 0;
  a->value = r;
}

// A new parray of p's kind holding copies of the items at the 0-based
// places at[0..m-1]; an empty item stays empty. Null when a copy fails
// (an item whose owner is missing reports it).
S_VAPTAY* copies(const S_VAPTAY* p, const int* at, int m) {
  S_VAPTAY* r = mkbfptay(m, p->itemKind);
  if (!r) return nullptr;
  for (int k = 0; k < m; k++)
    if (p->pt[at[k]] && !(r->pt[k] = copyParrayItem(p, at[k]))) return nullptr;
  return r;
}

// The result remembers its source and the place of each item there: the
// commands that act on the selected items of an album or a slide show
// (set background image pics[2]) find them through it.
int recordSource(S_VAPTAY* r, const S_VAPTAY* p, const int* at, int m) {
  r->related = const_cast<S_VAPTAY*>(p);
  r->positions = static_cast<int*>(vkNNew0(sizeof(int), m > 0 ? m : 1, "int", kModule, __LINE__));
  if (!r->positions) return 0;
  if (m > 0) memcpy(r->positions, at, sizeof(int) * static_cast<size_t>(m));
  return 1;
}

// Item i (0-based) of a vector kind as a new shell array; 0 for the other
// kinds.
int vectorItem(S_CMWD* a, const S_VAPTAY* p, int i) {
  const void* item = p->pt[i];
  switch (p->itemKind) {
    case PT_RVECTOR: {
      S_VADBAY* r = rarrayFromPitem(item, true);
      if (!r) return -1;
      setArray(a, WD_RARRAYCONST, r, r->size);
      return 1;
    }
    case PT_IVECTOR: {
      S_VAIIAY* r = iarrayFromPitem(item, true, 0);
      if (!r) return -1;
      setArray(a, WD_IARRAYCONST, r, r->size);
      return 1;
    }
    case PT_SVECTOR: {
      S_VASTAY* r = sarrayFromPitem(item, true);
      if (!r) return -1;
      setArray(a, WD_SARRAYCONST, r, r->size);
      return 1;
    }
    default:
      return 0;
  }
}

// Item i (0-based) of a parray of sequences as a new sequence value.
int sequenceItem(S_CMWD* a, const S_VAPTAY* p, int i) {
  S_VASE* r = sequence_as_se(p->pt[i], true);
  if (!r) return 0;
  setArray(a, WD_SEQCONST, r, 0);
  return 1;
}

}  // namespace parrayelem

int parrayByIndex(S_CMWD* a, long i) {
  using namespace parrayelem;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(a->value);
  const int n = countOf(p);
  if (i < 1 || i > n) return wrer("[2191] index %ld of array %s out of range [%d:%d]", i, operandName(a), 1, n);
  const int at = static_cast<int>(i - 1);
  if (p->itemKind == PT_SEQUENCE) return sequenceItem(a, p, at);
  int v = vectorItem(a, p, at);
  if (v) return v > 0;
  S_VAPTAY* r = copies(p, &at, 1);
  if (!r || !recordSource(r, p, &at, 1)) return 0;
  setParray(a, r);
  return 1;
}

int parrayByArray(S_CMWD* a, const S_VAIIAY* ia) {
  using namespace parrayelem;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(a->value);
  const int n = countOf(p), m = ia->pt && ia->size > 0 ? ia->size : 0;
  // Every member is checked before anything is copied.
  for (int k = 0; k < m; k++)
    if (ia->pt[k] < 1 || ia->pt[k] > n)
      return wrer("[2211] -member #%d of index array (index=%d) is out of range [1:%d]", k + 1, ia->pt[k], n);
  int* at = static_cast<int*>(vkNNew0(sizeof(int), m > 0 ? m : 1, "int", kModule, __LINE__));
  if (!at) return 0;
  for (int k = 0; k < m; k++) at[k] = ia->pt[k] - 1;
  S_VAPTAY* r = copies(p, at, m);
  int ok = r && recordSource(r, p, at, m);
  free(at);
  if (!ok) return 0;
  setParray(a, r);
  return 1;
}

int parrayByRange(S_CMWD* a, long i, long j) {
  using namespace parrayelem;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(a->value);
  const int n = countOf(p);
  if (j == 0 || j > n) j = n;
  if (i < 1 || i > n || j < i) return wrer("[2182] index of %s  %s  out of range [%d:%d]", "parray", operandName(a), 1, n);
  const int m = static_cast<int>(j - i + 1);
  S_VAPTAY* r = mkbfptay(m, p->itemKind);
  if (!r) return 0;
  for (int k = 0; k < m; k++) {
    const int at = static_cast<int>(i - 1) + k;
    if (p->pt[at] && !(r->pt[k] = copyParrayItem(p, at))) return 0;
  }
  setParray(a, r);
  return 1;
}

int parrayCell(S_CMWD* a, const S_VAPTAY* column, int r) {
  using namespace parrayelem;
  if (r < 0 || r >= countOf(column)) return wrer("[2232] vek-absurd in index expression\n");
  S_VAPTAY* c = copies(column, &r, 1);
  if (!c) return 0;
  setParray(a, c);
  return 1;
}
