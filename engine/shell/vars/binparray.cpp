// vkParrayOperation: // and + on parrays, and the arithmetic of dates
// held in parrays. Results are temporary parrays of deep item copies
// (freed when the command ends) or scratch records, so an operand variable
// keeps its items.
#include "engine/shell/vars/binparray.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/values/kivdate.h"

#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/environ.h"  // date_add, date_diff
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace binparray {

enum { JOIN = 25, PLUS = 26, MINUS = 27 };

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

// ---- dates

bool isDates(const S_CMWD* w) {
  return w->type == WD_PARRAYCONST && w->value && static_cast<const S_VAPTAY*>(w->value)->itemKind == PT_DATE;
}
const S_VAPTAY* datesOf(const S_CMWD* w) { return static_cast<const S_VAPTAY*>(w->value); }
const KivDate* dateAt(const S_VAPTAY* p, int i) { return static_cast<const KivDate*>(p->pt[i]); }

// Every date moved by days; absent items stay absent.
int shifted(S_CMWD* l, const S_VAPTAY* a, double days) {
  S_VAPTAY* q = mkbfptay(countOf(a), PT_DATE);
  if (!q) return 0;
  for (int i = 0; i < countOf(a); i++) {
    if (!dateAt(a, i)) continue;
    KivDate* d = new KivDate(*dateAt(a, i));
    date_add(*d, days);
    q->pt[i] = d;
  }
  place(l, q);
  return 1;
}

// Differences in days, item by item or each against a single right date;
// an absent date gives an undefined difference.
int differences(S_CMWD* l, const S_VAPTAY* a, const S_VAPTAY* b) {
  int n = countOf(a), m = countOf(b);
  if (m != n && m != 1) return 0;
  S_VADBAY* v = mkbfdbay(n);
  if (!v) return 0;
  for (int i = 0; i < n; i++) {
    const KivDate* x = dateAt(a, i);
    const KivDate* y = dateAt(b, m == 1 ? 0 : i);
    if (x && y) {
      v->pt[i] = date_diff(*x, *y);
      continue;
    }
    if (!v->spec && !(v->spec = static_cast<unsigned char*>(banew0(static_cast<size_t>(n))))) return 0;
    v->spec[i] = DB_ND;
  }
  l->type = WD_RARRAYCONST;
  l->code = n;
  l->value = v;
  return 1;
}

// The date's text and the string, in the order of the operands.
int dateText(S_CMWD* l, const S_VAPTAY* dates, const S_CMWD* text, bool dateFirst) {
  if (countOf(dates) != 1) return 0;
  char* date = pitem_as_string(PT_DATE, dates->pt[0], 0);
  if (!date) return 0;
  const S_VAST* t = static_cast<const S_VAST*>(text->value);
  const char* s = t && t->vu ? t->vu : "";
  size_t nd = strlen(date), ns = strlen(s);
  S_VAST* r = mkbfst(static_cast<int>(nd + ns));
  if (r) {
    memcpy(r->vu, dateFirst ? date : s, dateFirst ? nd : ns);
    memcpy(r->vu + (dateFirst ? nd : ns), dateFirst ? s : date, (dateFirst ? ns : nd) + 1);
  }
  free(date);
  if (!r) return 0;
  l->type = WD_STRCONST;
  l->code = static_cast<long>(nd + ns);
  l->value = r;
  return 1;
}

bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }
double numberOf(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }

int dates(S_CMWD* l, S_CMWD* r, int c) {
  if (isDates(l)) {
    const S_VAPTAY* a = datesOf(l);
    if (c == PLUS && isNumber(r)) return shifted(l, a, numberOf(r));
    if (c == MINUS && r->type == WD_INTCONST) return shifted(l, a, -numberOf(r));
    if (c == MINUS && isDates(r)) return differences(l, a, datesOf(r));
    if (c == PLUS && r->type == WD_STRCONST) return dateText(l, a, r, true);
    return -1;
  }
  if (c == PLUS && l->type == WD_STRCONST && isDates(r)) return dateText(l, datesOf(r), l, false);
  return -1;
}

}  // namespace binparray

int vkParrayOperation(S_CMWD* l, S_CMWD* r, int c) {
  using namespace binparray;
  if (c == PLUS || c == MINUS) {
    int done = dates(l, r, c);
    if (done >= 0) return done;
  }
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
