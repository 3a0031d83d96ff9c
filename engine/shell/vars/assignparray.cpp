// Assignment to parrays: whole parrays, single items (from parrays of one
// item or from shell values), index arrays and ranges, appends of deep
// copies, and collections merged or appended to.
#include "engine/shell/vars/assignparray.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"  // ictmppt
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace assignparray {

enum { PLAIN = 1, ONE = 4, RANGE = 6 };
const unsigned int kTableMember = 0x800000;

int countOf(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

bool isTableColumn(const S_VAPTAY* p) {
  int column = -1;
  int t = vkfntbel(p->name, &column);
  return t >= 0 && t < sh->nTables && column >= 0 && column < sh->vatb[t].nCol;
}

// Copies of the value's items, all made before the target changes; false
// (the copies freed) when one could not be made.
bool copies(const S_VAPTAY* v, std::vector<void*>* out) {
  for (int i = 0; i < countOf(v); i++) {
    void* c = v->pt[i] ? copyParrayItem(v, i) : nullptr;
    if (v->pt[i] && !c) {
      for (void* p : *out) pitem_free(v->itemKind, p);
      out->clear();
      return false;
    }
    out->push_back(c);
  }
  return true;
}

// Puts item into position i (0-based), the old item freed.
void put(S_VAPTAY* t, int i, void* item) {
  if (t->pt[i]) freeParrayItem(t, i);
  t->pt[i] = item;
}

int append(S_VAPTAY* t, const S_CMWD* value) {
  if (t->itemKind == PT_COLLECTION || t->itemKind == PT_VARIANT) return arrayContact(t, value) ? 1 : 0;
  if (value->type != WD_PARRAYCONST || !value->value) return wrer("[3943] wrong parray concatenation assignment");
  const S_VAPTAY* v = static_cast<const S_VAPTAY*>(value->value);
  if (!countOf(v)) return 1;
  if (v->itemKind != t->itemKind) return wrer("[3944] parray subtype mismatch\n");
  std::vector<void*> items;
  if (!copies(v, &items)) return 0;
  int size = countOf(t);
  long long n = static_cast<long long>(size) + static_cast<long long>(items.size());
  if (n > INT_MAX || !vkRenew(t->pt, sizeof(void*), n, "sh->vaptay[nu].pt", "void*", "vkassign", __LINE__)) {
    for (void* p : items) pitem_free(t->itemKind, p);
    return n > INT_MAX ? wrer("[4046] array too long: %lld elements", n) : 0;
  }
  t->pt = static_cast<void**>(sh->lastAlloc);
  for (size_t k = 0; k < items.size(); k++) t->pt[size + static_cast<int>(k)] = items[k];
  t->size = static_cast<int>(n);
  return 1;
}

int whole(S_VAPTAY* t, const S_VAPTAY* v) {
  if (v == t) return 1;
  if (isTableColumn(t) && countOf(v) != countOf(t))
    return wrer("[4108] size mismatch when assigning to a table column: %d instead of %d", countOf(v), countOf(t));
  // The copy goes into a fresh record first, so that a failure leaves the
  // target's items.
  S_VAPTAY copy = *t;
  copy.pt = nullptr;
  copy.size = 0;
  copy.extra = nullptr;
  // A command's temporary result is freed after the command: its items
  // move instead of being copied.
  S_VAPTAY* temporary = ictmppt(v) ? const_cast<S_VAPTAY*>(v) : nullptr;
  if (!(temporary ? takeParray(&copy, temporary) : copyVar(WD_PARRAY, &copy, v, 0))) return 0;
  freeParray(t);
  freeArrayExtra(t);  // the value's extras come with the copy
  *t = copy;
  return 1;
}

int range(S_VAPTAY* t, const S_CMWD* a, const S_VAPTAY* v) {
  long x = a->code, y = a->next->next->code;
  int size = countOf(t);
  if (x < 1 || x > y || y > size)
    return wrer("[707] at least one of indices %ld:%ld of parray %s out of range [%d:%d]", x, y, t->name, 1, size);
  if (y - x + 1 != countOf(v))
    return wrer("[4120] range size vs right array dimension mismatch [%ld vs %d]\n", y - x + 1, countOf(v));
  std::vector<void*> items;
  if (!copies(v, &items)) return 0;
  for (long i = x; i <= y; i++) put(t, static_cast<int>(i - 1), items[static_cast<size_t>(i - x)]);
  return 1;
}

// Every copy is made before the first position changes, so that p[ka] = p
// reads the items as they were; at a bad index the positions before it
// stay assigned and the copies left over go.
int indexArray(S_VAPTAY* t, const S_VAIIAY* ka, const S_VAPTAY* v) {
  int size = countOf(t), m = ka->pt && ka->size > 0 ? ka->size : 0, n = countOf(v);
  bool spread = n == 1 && m > 1;
  int count = spread ? m : (m < n ? m : n);
  std::vector<void*> items;
  for (int k = 0; k < count; k++) {
    int from = spread ? 0 : k;
    void* item = v->pt[from] ? copyParrayItem(v, from) : nullptr;
    if (v->pt[from] && !item) {
      for (void* p : items) pitem_free(v->itemKind, p);
      return 0;
    }
    items.push_back(item);
  }
  for (int k = 0; k < count; k++) {
    int i = ka->pt[k];
    if (i < 1 || i > size) {
      for (int r = k; r < count; r++) pitem_free(v->itemKind, items[static_cast<size_t>(r)]);
      return wrer("[709] index %d out of range [%d,%d]", i, 1, size);
    }
    put(t, i - 1, items[static_cast<size_t>(k)]);
  }
  return 1;
}

int single(S_VAPTAY* t, long k, const S_CMWD* value) {
  int size = countOf(t);
  if (k < 1 || k > size) return wrer("[716] index %ld of array %s out of range [%d,%d]", k, t->name, 1, size);
  void* item = nullptr;
  if (value->type == WD_PARRAYCONST && value->value) {
    const S_VAPTAY* v = static_cast<const S_VAPTAY*>(value->value);
    if (countOf(v) != 1) return wrer("[4112] right side parray must be of size 1");
    if (v->itemKind != t->itemKind) return wrer("[3944] parray subtype mismatch in element assignment");
    if (v->pt[0] && !(item = copyParrayItem(v, 0))) return 0;
    put(t, static_cast<int>(k - 1), item);
    setChemNameFromParray(t, static_cast<int>(k - 1), false);
    return 1;
  }
  if (!(item = pitem_from_shell_object(t->itemKind, value->type, value->value)))
    return wrer("[4113] unsupported parray assignment");
  put(t, static_cast<int>(k - 1), item);
  return 1;
}

int set(S_VAPTAY* t, int words, const S_CMWD* a, const S_CMWD* value) {
  const S_VAPTAY* v = value->type == WD_PARRAYCONST ? static_cast<const S_VAPTAY*>(value->value) : nullptr;
  if (words == PLAIN && v) return whole(t, v);
  if (words == RANGE && v && v->itemKind == t->itemKind) return range(t, a, v);
  if (words == ONE && a->type == WD_IARRAYCONST && v) {
    if (v->itemKind != t->itemKind) return wrer("[3944] parray subtype mismatch in element assignment");
    return indexArray(t, static_cast<const S_VAIIAY*>(a->value), v);
  }
  if (words == ONE && a->type == WD_INTCONST) return single(t, a->code, value);
  return wrer("[3943] wrong parray assignment");
}

}  // namespace assignparray

int assignParray(S_CMWD* first, int words, int op, S_CMWD* value) {
  using namespace assignparray;
  S_VAPTAY* t = static_cast<S_VAPTAY*>(first->value);
  const S_CMWD* a = words > PLAIN ? first->next->next : nullptr;
  int ok;
  switch (op) {
    case OP_SET: ok = set(t, words, a, value); break;
    case OP_APPEND:
      ok = words == PLAIN ? append(t, value) : wrer("[3943] wrong parray concatenation assignment");
      break;
    case OP_ADD:
      if (words == PLAIN && t->itemKind == PT_COLLECTION && value->type == WD_PARRAYCONST && value->value) {
        ok = collectionContact(t, static_cast<const S_VAPTAY*>(value->value)) ? 1 : 0;
        break;
      }
      // Any other "+=" would change nothing: refused rather than taken.
      ok = wrer("[3943] wrong parray assignment or name conflict");
      break;
    default: ok = wrer("[3943] wrong parray assignment or name conflict");
  }
  if (!ok) return 0;
  first->value = t;
  first->code = t->itemKind;
  if (t->flags & kTableMember) t->flags |= VA_MODIFIED;
  return 1;
}
