// Assignment to tables: copies of row subsets through copyVar, rows from
// collections, the in-place compaction t = t[filter] (kmTable), and the
// restore of a built-in settings table, whose program and directory
// settings page input may not change.
#include "engine/shell/vars/assigntable.h"

#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/sysvars.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"  // S_ROW_EX

namespace assigntable {

enum { PLAIN = 1, ONE = 4 };

// Moves the kept elements of a block down; the count kept.
template <class T, class Drop>
int compact(T* pt, int size, const int* ms, int nRow, int mask, Drop drop) {
  int k = 0;
  for (int j = 0; j < size; j++) {
    if (j < nRow && (ms[j] & mask)) pt[k++] = pt[j];
    else drop(pt[j]);
  }
  return k;
}

int compactColumn(void* c, int type, const int* ms, int nRow, int mask) {
  switch (type | 1) {
    case WD_IARRAY: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(c);
      if (a->pt) a->size = compact(a->pt, a->size, ms, nRow, mask, [](int) {});
      return a->pt ? a->size : 0;
    }
    case WD_RARRAY: {
      S_VADBAY* a = static_cast<S_VADBAY*>(c);
      if (!a->pt) return 0;
      if (a->spec) compact(a->spec, a->size, ms, nRow, mask, [](unsigned char) {});
      return a->size = compact(a->pt, a->size, ms, nRow, mask, [](double) {});
    }
    case WD_SARRAY: {
      S_VASTAY* a = static_cast<S_VASTAY*>(c);
      if (!a->pt) return 0;
      return a->size = compact(a->pt, a->size, ms, nRow, mask, [](char* t) {
               if (t != sh->emptyText) free(t);
             });
    }
    default: {
      S_VAPTAY* a = static_cast<S_VAPTAY*>(c);
      if (!a->pt) return 0;
      // Dropped items go before the kept ones move over their slots.
      for (int j = 0; j < a->size; j++)
        if (!(j < nRow && (ms[j] & mask)) && a->pt[j]) freeParrayItem(a, j);
      return a->size = compact(a->pt, a->size, ms, nRow, mask, [](void*) {});
    }
  }
}

bool isColumnKind(int type) {
  int k = type | 1;
  return k == WD_IARRAY || k == WD_RARRAY || k == WD_SARRAY || k == WD_PARRAY;
}

// ---- settings tables

long storeIndex(const S_VATB* t) { return t - sh->vatb; }
bool isSettingsTable(const S_VATB* t) { return storeIndex(t) >= 0 && storeIndex(t) < SV_TABLES; }

const char* memberSuffix(const void* member) {
  const char* point = strchr(static_cast<const S_VAANY*>(member)->name, '.');
  return point ? point : "";
}

int incompatible(const S_VATB* t, const S_VATB* v, bool shape) {
  return shape ? wrer("[747] cannot restore system table %s settings with incompatible table %s", t->name, v->name)
               : wrer("[748] cannot restore system table %s settings with incompatible table %s", t->name, v->name);
}

// Page input may not restore a table that holds a program, filter, library
// or directory setting: the gate answers for each member.
int pageMayRestore(const S_VATB* t) {
  for (int k = 0; k < t->nCol + t->nHeader; k++)
    if (t->tb[k] && !pageMaySet(static_cast<const S_VAANY*>(t->tb[k])->name)) return 0;
  return pageMaySet(t->name);
}

int restoreSettings(S_VATB* t, const S_VATB* v) {
  if (t->nCol != v->nCol || t->nHeader != v->nHeader) return incompatible(t, v, true);
  for (int k = 0; k < t->nCol + t->nHeader; k++)
    if (!t->tb[k] || !v->tb[k] || (t->tbty[k] | 1) != (v->tbty[k] | 1) ||
        strcmp(memberSuffix(t->tb[k]), memberSuffix(v->tb[k])) != 0)
      return incompatible(t, v, false);
  if (!pageMayRestore(t)) return 0;
  // The members stay and are reused by name; only the lists are new.
  free(t->tb), t->tb = nullptr;
  free(t->tbty), t->tbty = nullptr;
  free(t->ms), t->ms = nullptr;
  unsigned int flags = t->flags;  // a settings table stays one
  int ok = copyVar(WD_TABLE, t, v, 0);
  t->flags = flags;
  return ok;
}

void setRowCount(int n) {
  int type = WD_UNKNOWN;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (type == WD_INTEGER && out) out->value = n;
}

}  // namespace assigntable

int kmTable(S_VATB* t, int mask) {
  using namespace assigntable;
  int nRow = t->ms ? t->nRow : 0;
  for (int k = 0; k < t->nCol; k++)
    if (!isColumnKind(t->tbty[k])) return wrer("[794] vek-absurd in T_1 = f(T_1)");
  // The per-row extras (labels, write-back marks) follow their rows.
  if (t->rowex) compact(static_cast<S_ROW_EX*>(t->rowex), nRow, t->ms, nRow, mask, [](const S_ROW_EX&) {});
  int longest = 0;
  for (int k = 0; k < t->nCol; k++) {
    int n = t->tb[k] ? compactColumn(t->tb[k], t->tbty[k], t->ms, nRow, mask) : 0;
    if (n > longest) longest = n;
  }
  t->nRow = longest;
  for (int i = 0; i < longest; i++) t->ms[i] = mask;
  return 1;
}

int assignTable(S_CMWD* first, int words, S_CMWD* value) {
  using namespace assigntable;
  S_VATB* t = static_cast<S_VATB*>(first->value);
  bool collections = value->type == WD_PARRAYCONST && value->value &&
                     static_cast<const S_VAPTAY*>(value->value)->itemKind == PT_COLLECTION;
  if (words == ONE && collections) {
    if (!tableAssign(t, first->next->next, value)) return wrer("[743] wrong table assignment");
  } else {
    sh->tableRowBit = static_cast<int>(value->code);
    bool table = value->type == WD_TABLECONST && value->value;
    const S_VATB* v = table ? static_cast<const S_VATB*>(value->value) : nullptr;
    if (!t->tb) {
      if (words != PLAIN) return wrer("[749] wrong table initialization");
      if (!table) return wrer("[746] wrong factor assignment or name conflict");
      if (!copyVar(WD_TABLE, t, v, 0)) return 0;
    } else {
      if (words != PLAIN || !table) return wrer("[746] wrong factor assignment or name conflict");
      int ok;
      if (v == t) ok = kmTable(t, 1 << (((sh->tableRowBit % 32) + 32) % 32));
      else if (isSettingsTable(t)) ok = restoreSettings(t, v);
      else ok = freeTable(t, 1) && copyVar(WD_TABLE, t, v, 0);
      if (!ok) return 0;
    }
  }
  first->value = t;
  setRowCount(t->nRow);
  return 1;
}
