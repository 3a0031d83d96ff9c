// Element-level operations on the shell arrays that tables use as columns:
// element comparison for sort-order checks, deletion by index with the
// per-kind hooks, arrays built from vectors and parray items, vectors read
// back, and matrix records as real matrices.
#include "tables/shell/shellarrays.h"

#include <cstdlib>  // for free
#include <cstring>  // for memmove, strcmp

#include "base/values/extreal.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace {

const char kArrayModule[] = "../vektable";

// ---- deletion hooks, one pair per record type

void elementHook(S_VAIIAY*, int, int, int) {}

// The qualifiers run parallel to the values, one byte each, so they shift with the same c, f and t
// that deleteItems uses for pt. Without this move a surviving real would take over the qualifier
// of a deleted neighbour.
void elementHook(S_VADBAY* a, int c, int f, int t) {
  if (a->spec && f > c) memmove(a->spec + c - t, a->spec + c + 1, static_cast<size_t>(f - c));
}

// Runs while slot c still holds the deleted element's own pointer, before the shift overwrites it.
// The shared emptyText is not an allocation of this array and must not reach free.
void elementHook(S_VASTAY* a, int c, int, int) {
  char*& s = a->pt[c];
  // Strings of a scratch array belong to the result buffer.
  if (s && s != sh->emptyText && !isbfcm(s)) free(s);
  s = nullptr;
}

void elementHook(S_VAPTAY* a, int c, int, int) { freeParrayItem(a, c); }

void afterHook(S_VAIIAY*) {}
void afterHook(S_VADBAY*) {}
void afterHook(S_VASTAY*) {}

// Called once per deletion, after size has been reduced, so the background update and the redraw
// already see the shortened array.
void afterHook(S_VAPTAY* a) {
  free(a->album);
  a->album = nullptr;
  if (sh->graphicsActive && a->itemKind == PT_IMAGE) {
    updateCurrentBackgroundImage();
    vkRedraw(1);
  }
}

// The storage an array drops when its last element goes: nothing of a
// scratch record (it belongs to the result buffer).
template <class A>
void dropStorage(A* a) {
  if (!isbfcm(a) && !isbfcm(a->pt)) free(a->pt);
  a->pt = nullptr;
}

void dropSpec(S_VADBAY* a) {
  if (!isbfcm(a) && !isbfcm(a->spec)) free(a->spec);
  a->spec = nullptr;
}
// Chosen for the array kinds without qualifiers; the plain overload above wins for S_VADBAY.
template <class A>
void dropSpec(A*) {}

// Closes the gaps in one pass: step t moves the block after the t-th deleted element left by t + 1
// places. With size 6, base 1 and indices 5, 2, 2 the list becomes 2, 5. Step 0 moves slots 2-4 to
// 1-3, step 1 moves slot 5 to 3, and old elements 0, 2, 3 and 5 remain.
template <class A>
bool deleteItems(A* a, int k, const int* indices, int base) {
  if (!a) return false;
  NumVector<int> d(0);
  for (int i = 0; indices && i < k; i++) d.append(indices[i]);
  // The range check reads just the first and last entry, and the shifts need ascending distinct
  // positions, so sorting and removing duplicates come first.
  d = d.sorted(0);
  d.unique();
  int m = d.size();
  if (m == 0) return true;
  // Checked before the first hook runs, so a refused call has freed and moved nothing. The sum is
  // made in long long because size + base could overflow an int.
  if (d[0] < base || static_cast<long long>(d[m - 1]) >= static_cast<long long>(a->size) + base) {
    if (m == 1) wrer("index %d is out of range [1-%d]\n", d[0], a->size);
    else wrer("At least one element index is out of range [1-%d]\n", a->size);
    return false;
  }
  for (int t = 0; t < m; t++) {
    int c = d[t] - base;
    // f is the next deleted slot, or the last slot of the array. The move includes f itself, but
    // writes only below it, so the next hook still finds the original element there; the stale
    // copy is then overwritten or falls beyond the new size.
    int f = t < m - 1 ? d[t + 1] - base : a->size - 1;
    elementHook(a, c, f, t);
    if (f > c)
      memmove(a->pt + c - t, a->pt + c + 1, sizeof(a->pt[0]) * static_cast<size_t>(f - c));
  }
  // Storage is not shrunk; pt keeps its old capacity until the last element goes.
  a->size -= m;
  if (a->size == 0) {
    dropStorage(a);
    dropSpec(a);
  }
  a->flags |= VA_MODIFIED;
  afterHook(a);
  return true;
}

// A new array record of n elements: a scratch record, or a zeroed heap
// record with heap storage. Null after the message.
template <class A, class E>
A* newArray(int n, bool inBuffer, A* (*scratch)(int), const char* recordType,
            const char* elementType) {
  if (n < 0) return nullptr;
  if (inBuffer) return scratch(n);
  // Zeroing matters: fields the callers don't set, such as flags, extra and spec, start empty. For
  // n = 0 the result is a valid record with a null pt.
  A* a = static_cast<A*>(vkNew0(sizeof(A), recordType, kArrayModule, __LINE__));
  if (!a) return nullptr;
  if (n > 0) {
    a->pt = static_cast<E*>(vkNNew0(sizeof(E), n, elementType, kArrayModule, __LINE__));
    if (!a->pt) {
      free(a);
      return nullptr;
    }
  }
  a->size = n;
  return a;
}

// The text must live where its record lives: elementHook frees heap strings one by one and leaves
// scratch strings to the result buffer.
char* copyText(const KivString& s, bool inBuffer) {
  const char* text = s.isNull() ? "" : s.c_str();
  return inBuffer ? bstrdup(text) : msncpy(text, -1);
}

// The cast is unchecked, so T must match the item's kind. The static default object outlives the
// call, which makes returning a reference to it valid.
template <class T>
const T& itemValue(const void* item) {
  static const T none;
  return item ? *static_cast<const T*>(item) : none;
}

}  // namespace

// ---- comparison

int cmpElements(const S_VAIIAY* a, int i, int j) {
  // Compared rather than subtracted, since x - y can overflow, as with -2147483648 and 1.
  int x = a->pt[i], y = a->pt[j];
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Swapping both qualifiers and values flips the sign just for pairs with an ND, so ND moves to the
// other end while the remaining pairs keep their order. Without spec the flag has no effect.
int cmpElements(const S_VADBAY* a, int i, int j, bool undeterminedReversed) {
  double x = a->pt[i], y = a->pt[j];
  if (!a->spec) return x > y ? 1 : (x < y ? -1 : 0);
  E_DBSPEC qi = static_cast<E_DBSPEC>(a->spec[i]), qj = static_cast<E_DBSPEC>(a->spec[j]);
  if (undeterminedReversed && (qi == DBSPEC_ND || qj == DBSPEC_ND)) return dspecCmp(qj, qi, y, x);
  return dspecCmp(qi, qj, x, y);
}

// strcmp orders by unsigned bytes, so bytes from 0x80 up come after ASCII; a null element equals
// "".
int cmpElements(const S_VASTAY* a, int i, int j) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a->pt[i] ? a->pt[i] : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(a->pt[j] ? a->pt[j] : "");
  return strcmp(reinterpret_cast<const char*>(x), reinterpret_cast<const char*>(y));
}

int cmpElements(const S_VAPTAY* a, int i, int j) {
  return pitem_column_compare(a->itemKind, a->pt[i], a->pt[j]);
}

// ---- deletion

bool deleteIarrayItems(S_VAIIAY* a, int k, const int* indices, int base) {
  return deleteItems(a, k, indices, base);
}
bool deleteRarrayItems(S_VADBAY* a, int k, const int* indices, int base) {
  return deleteItems(a, k, indices, base);
}
bool deleteSarrayItems(S_VASTAY* a, int k, const int* indices, int base) {
  return deleteItems(a, k, indices, base);
}
bool deleteParrayItems(S_VAPTAY* a, int k, const int* indices, int base) {
  return deleteItems(a, k, indices, base);
}

// ---- arrays from vectors

S_VAIIAY* iarrayFromVec(const NumVector<int>& v, bool inBuffer, int offset) {
  S_VAIIAY* a = newArray<S_VAIIAY, int>(v.size(), inBuffer, mkbfiiay, "S_VAIIAY", "int");
  for (int i = 0; a && i < v.size(); i++) a->pt[i] = v[i] + offset;
  return a;
}

S_VADBAY* rarrayFromVec(const NumVector<double>& v, bool inBuffer) {
  S_VADBAY* a = newArray<S_VADBAY, double>(v.size(), inBuffer, mkbfdbay, "S_VADBAY", "double");
  for (int i = 0; a && i < v.size(); i++) a->pt[i] = v[i];
  return a;
}

// With v = a, b, c and order 2, 0, 1 the result is c, a, b. An order longer than v is accepted and
// its surplus ignored; a repeated index gives separate copies.
S_VASTAY* sarrayFromVec(const KivStringVector& v, bool inBuffer, const NumVector<int>& order) {
  int n = v.size();
  if (!order.isNull() && order.size() < n) return nullptr;
  S_VASTAY* a = newArray<S_VASTAY, char*>(n, inBuffer, mkbfstay, "S_VASTAY", "char *");
  for (int i = 0; a && i < n; i++) {
    int from = order.isNull() ? i : order[i];
    // Stopping at i means slots 0 to i - 1 hold strings, so exactly those are freed, then the
    // storage and the record. Scratch pieces stay with the result buffer.
    if (from < 0 || from >= n || !(a->pt[i] = copyText(v[from], inBuffer))) {
      if (!inBuffer) {
        for (int k = 0; k < i; k++) free(a->pt[k]);
        free(a->pt);
        free(a);
      }
      return nullptr;
    }
  }
  return a;
}

S_VAIIAY* iarrayFromPitem(const void* item, bool inBuffer, int offset) {
  return iarrayFromVec(itemValue<NumVector<int>>(item), inBuffer, offset);
}

S_VADBAY* rarrayFromPitem(const void* item, bool inBuffer) {
  return rarrayFromVec(itemValue<NumVector<double>>(item), inBuffer);
}

S_VASTAY* sarrayFromPitem(const void* item, bool inBuffer) {
  return sarrayFromVec(itemValue<KivStringVector>(item), inBuffer, NumVector<int>());
}

// ---- vectors from arrays

NumVector<int> iarrayAsVec(const S_VAIIAY* a) {
  // A null record gives the null vector, but a record without storage gives an empty one.
  if (!a) return NumVector<int>();
  NumVector<int> v(a->pt ? a->size : 0);
  for (int i = 0; i < v.size(); i++) v.r(i) = a->pt[i];
  return v;
}

NumVector<double> rarrayAsVec(const S_VADBAY* a) {
  if (!a) return NumVector<double>();
  NumVector<double> v(a->pt ? a->size : 0);
  for (int i = 0; i < v.size(); i++) v.r(i) = a->pt[i];
  return v;
}

KivStringVector sarrayAsVec(const S_VASTAY* a) {
  if (!a) return KivStringVector();
  KivStringVector v(a->pt ? a->size : 0);
  for (int i = 0; i < v.size(); i++) v.r(i) = KivString(a->pt[i] ? a->pt[i] : "");
  return v;
}

namespace {

// The argument word of the array type: the next argument for the end
// code, else the option's value.
const void* arrayArgument(int code, int type) {
  const S_CMWD* w = code == VK_N_COMMANDS ? gecmar(type) : geopar(code, type);
  return w ? w->value : nullptr;
}

}  // namespace

NumVector<int> iarrayAsVec_gecmar(int code) {
  return iarrayAsVec(static_cast<const S_VAIIAY*>(arrayArgument(code, WD_IARRAYCONST)));
}

NumVector<double> rarrayAsVec_gecmar(int code) {
  return rarrayAsVec(static_cast<const S_VADBAY*>(arrayArgument(code, WD_RARRAYCONST)));
}

KivStringVector sarrayAsVec_gecmar(int code) {
  return sarrayAsVec(static_cast<const S_VASTAY*>(arrayArgument(code, WD_SARRAYCONST)));
}

// ---- matrices

UMatrix<double> vamtAsRMatrix(const S_VAMT* m) {
  // Covers empty shapes too: allocateVamtData can leave 3 x 0 with a null mt, which comes back
  // here as 0 x 0.
  if (!m || m->rows <= 0 || m->cols <= 0 || !m->mt) return UMatrix<double>(0, 0);
  UMatrix<double> r(m->rows, m->cols);
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) r.q(i, j) = m->mt[i][j];
  return r;
}

// A matrix that already has rows is refused, because replacing mt would lose them. After a failed
// allocation rows and cols hold the requested size while mt is null, so callers must test the
// result.
bool allocateVamtData(S_VAMT* m, int rows, int cols, bool inBuffer) {
  if (!m || rows < 0 || cols < 0 || m->mt) return false;
  m->rows = rows;
  m->cols = cols;
  // An empty shape succeeds without storage and still records its dimensions: 0 x 5 keeps its 5
  // columns.
  if (static_cast<long long>(rows) * cols == 0) return true;
  void** block = inBuffer ? bmnew(rows, cols, 4) : new_mt(rows, cols, 4);
  m->mt = reinterpret_cast<float**>(block);
  return block != nullptr;
}
