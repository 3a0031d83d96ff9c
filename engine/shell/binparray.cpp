// vkParrayOperation: // and + on parrays. Results are temporary parrays
// of deep item copies (freed when the command ends), so an operand
// variable keeps its items.
#include "engine/shell/binparray.h"

#include <climits>

#include "engine/shell/collections.h"
#include "engine/shell/messages.h"
#include "engine/shell/parray.h"
#include "engine/shell/pitem.h"
#include "engine/shell/tempvals.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"

namespace binparray {

enum { JOIN = 25, PLUS = 26 };

int countOf(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

// Copies the items of p into q from position at; false when a copy failed.
bool copyItems(S_VAPTAY* q, int at, const S_VAPTAY* p) {
  for (int i = 0, n = countOf(p); i < n; i++)
    if (p->pt[i] && !(q->pt[at + i] = copyParrayItem(p, i))) return false;
  return true;
}

// A temporary deep copy of p, or null after the message.
S_VAPTAY* copied(const S_VAPTAY* p) {
  S_VAPTAY* q = mkbfptay(countOf(p), p->itemKind);
  if (q && !copyItems(q, 0, p)) return nullptr;
  return q;
}

void place(S_CMWD* w, S_VAPTAY* p) {
  w->type = WD_PARRAYCONST;
  w->code = p->itemKind;
  w->value = p;
}

int joinParrays(S_CMWD* l, const S_VAPTAY* a, const S_VAPTAY* b) {
  if (a->itemKind != b->itemKind) return wrer("parray subtype mismatch");
  long long k = static_cast<long long>(countOf(a)) + countOf(b);
  if (k > INT_MAX) return wrer("[4045] joined array too long: %lld elements", k);
  S_VAPTAY* q = mkbfptay(static_cast<int>(k), a->itemKind);
  if (!q || !copyItems(q, 0, a) || !copyItems(q, countOf(a), b)) return 0;
  place(l, q);
  return 1;
}

bool isCollection(const S_VAPTAY* p) { return p->itemKind == PT_COLLECTION || p->itemKind == PT_VARIANT; }

}  // namespace binparray

int vkParrayOperation(S_CMWD* l, S_CMWD* r, int c) {
  using namespace binparray;
  if (l->type != WD_PARRAYCONST || !l->value) return -1;
  const S_VAPTAY* a = static_cast<const S_VAPTAY*>(l->value);
  const S_VAPTAY* b = r->type == WD_PARRAYCONST ? static_cast<const S_VAPTAY*>(r->value) : nullptr;
  if (c == JOIN && isCollection(a)) {
    S_VAPTAY* q = copied(a);
    if (!q || !arrayContact(q, r)) return 0;
    place(l, q);
    return 1;
  }
  if (c == JOIN && b) return joinParrays(l, a, b);
  // Two collections of one item each merge, the right's entries winning.
  if (c == PLUS && b && a->itemKind == PT_COLLECTION && b->itemKind == PT_COLLECTION) {
    if (countOf(a) != 1 || countOf(b) != 1) return 0;
    S_VAPTAY* q = copied(a);
    if (!q || !collectionContact(q, b)) return 0;
    place(l, q);
    return 1;
  }
  return -1;
}
