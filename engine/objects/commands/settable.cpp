// The set table and set factor forms: the current table and factor table,
// and a table's number of rows.
#include "engine/objects/commands/settable.h"

#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace settable {

// The row-mask word; named so that an allocation failure names it.
typedef int Sl_mask;

const unsigned kFactorTable = 0x1000;

bool resizable(int type) {
  int k = type | 1;
  return k == WD_IARRAY || k == WD_RARRAY || k == WD_SARRAY;
}

// Makes room for n elements in a column without changing its size; 0
// after the allocation message.
int reserve(void* column, int type, int n) {
  switch (type | 1) {
    case WD_IARRAY: {
      S_VAIIAY* piiay = static_cast<S_VAIIAY*>(column);
      return n <= piiay->size || NRENEW(piiay->pt, int, n) != nullptr;
    }
    case WD_RARRAY: {
      S_VADBAY* pdbay = static_cast<S_VADBAY*>(column);
      if (n <= pdbay->size) return 1;
      if (!NRENEW(pdbay->pt, double, n)) return 0;
      // The qualifiers run beside the values: they grow with them.
      return !pdbay->spec || NREALLOC(pdbay->spec, unsigned char, n) != nullptr;
    }
    default: {
      // The new cells get texts of their own: cells are freed and replaced
      // one by one elsewhere, so they never share a text.
      S_VASTAY* pstay = static_cast<S_VASTAY*>(column);
      if (n <= pstay->size) return 1;
      if (!NRENEW(pstay->pt, char*, n)) return 0;
      for (int i = pstay->size; i < n; i++) {
        if ((pstay->pt[i] = msnew(0))) continue;
        for (int j = pstay->size; j < i; j++) free(pstay->pt[j]);
        return 0;
      }
      return 1;
    }
  }
}

// Frees the texts reserve made beyond a string column's size.
void unreserve(void* column, int type, int n) {
  if ((type | 1) != WD_SARRAY) return;
  S_VASTAY* a = static_cast<S_VASTAY*>(column);
  for (int i = a->size; i < n; i++) free(a->pt[i]);
}

// Sets a column's size to n: new numbers 0 (the new texts were made by
// reserve), texts beyond n freed.
void resize(void* column, int type, int n) {
  switch (type | 1) {
    case WD_IARRAY: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(column);
      for (int i = a->size; i < n; i++) a->pt[i] = 0;
      a->size = n;
      break;
    }
    case WD_RARRAY: {
      S_VADBAY* a = static_cast<S_VADBAY*>(column);
      for (int i = a->size; i < n; i++) {
        a->pt[i] = 0;
        if (a->spec) a->spec[i] = 0;
      }
      a->size = n;
      break;
    }
    default: {
      S_VASTAY* a = static_cast<S_VASTAY*>(column);
      for (int i = n; i < a->size; i++)
        if (a->pt[i] != sh->emptyText) free(a->pt[i]);
      a->size = n;
      break;
    }
  }
}

int longestColumn(const S_VATB* t) {
  int n = 0;
  for (int k = 0; k < t->nCol; k++) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(t->tb[k]);
    if (a && resizable(t->tbty[k]) && a->size > n) n = a->size;
  }
  return n;
}

int makeCurrent(S_VATB* t, bool factor) {
  if (!factor) {
    sh->currentTable = t;
    return 1;
  }
  if (!(t->flags & kFactorTable))
    return wrer("[2614] cannot set current factor to %s , which is not a factor table", t->name);
  std::snprintf(sh->factorTable, sizeof sh->factorTable, "%s", t->name);
  return 1;
}

}  // namespace settable

S_VATB* currentFactorTable() {
  if (!sh || !sh->factorTable[0]) return nullptr;
  int type = 0;
  void* v = fnimnaValue(sh->factorTable, &type);
  S_VATB* t = type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  return t && (t->flags & settable::kFactorTable) ? t : nullptr;
}

int vkSetTable(S_VATB* ptb, bool factor, int n) {
  if (!sh->currentTable) return 1;
  if (n == -2) return settable::makeCurrent(ptb, factor);
  if (n == -1) n = settable::longestColumn(ptb);
  if (n < 0) return wrer("[2570] wrong arguments of  %s  command", "set");
  // Every column is checked and given its room before any changes, so a
  // failure leaves the columns of equal length.
  for (int k = 0; k < ptb->nCol; k++)
    if (ptb->tb[k] && !settable::resizable(ptb->tbty[k])) return wrer("assertion failed: wrong column type");
  if (n > ptb->nRow && !NRENEW(ptb->ms, settable::Sl_mask, n)) return 0;
  for (int k = 0; k < ptb->nCol; k++) {
    if (!ptb->tb[k] || settable::reserve(ptb->tb[k], ptb->tbty[k], n)) continue;
    for (int j = 0; j < k; j++)
      if (ptb->tb[j]) settable::unreserve(ptb->tb[j], ptb->tbty[j], n);
    return 0;
  }
  if (n > ptb->nRow) {
    // New rows start unselected; the per-row extras no longer match the rows.
    for (int i = ptb->nRow; i < n; i++) ptb->ms[i] = 0;
    free(ptb->rowex);
    ptb->rowex = nullptr;
  }
  ptb->nRow = n;
  for (int k = 0; k < ptb->nCol; k++)
    if (ptb->tb[k]) settable::resize(ptb->tb[k], ptb->tbty[k], n);
  ptb->flags |= VA_MODIFIED;
  return 1;
}

int vkSetTableForm(bool factor) {
  S_VATB* t = gecmtb(nullptr);
  if (!t) return wrer("[2613] no table selected");
  int n = gecmop(cm_auto) ? -1 : gecmii(-2);
  return vkSetTable(t, factor, n);
}
