// Writing an engine table into the shell: create makes the shell table of
// the engine's name from chosen rows, the entries' buffers handed over;
// append adds the engine's rows to the existing table whose columns match.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/values/kivsort.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/vektable.h"
#include "tables/shell/vktable.h"

namespace {

// Moves an engine table's cells into shell variables, by handing over whole column buffers where
// it can and cell by cell otherwise. Both public methods take an optional row list; null or empty
// means the rows in their own order. The new-table path allocates first, then makes the table
// record, then fills columns in position order and headers after them. The append path compares
// the columns before it grows anything, then extends columns, row mask, row extras and headers in
// that order. Either way the engine's entries give up their cells, so the engine table is spent
// afterwards.
const char kWriteModule[] = "vktable";

// Texts and items are both held as pointers, so the default covers the two remaining column kinds.
size_t cellBytes(int type) {
  switch (type) {
    case WD_IARRAYCONST: return sizeof(int);
    case WD_RARRAYCONST: return sizeof(double);
    default: return sizeof(void*);
  }
}

const char* entryCellName(int type) {
  switch (type) {
    case WD_IARRAYCONST: return "int";
    case WD_RARRAYCONST: return "double";
    case WD_SARRAYCONST: return "char*";
    default: return "void*";
  }
}

// The shell variable full of the variable kind type + 1; null after the
// refusal's message.
void* newVariable(const KivString& full, int type, signed char level) {
  // The entry's type is the word for a constant, and the matching variable word is the next
  // number. This relies on the order of the words in vkwords.h. The table's own type list keeps
  // the entry's word, not type + 1.
  int index = -1;
  if (!mkshva(full.c_str(), type + 1, &index)) return nullptr;
  S_VAANY* r = static_cast<S_VAANY*>(getVarByType(index, type + 1, nullptr));
  if (r) r->level = level;
  return r;
}

// Cells of e into the array record a at places from..from+n-1: engine rows
// rows[k] (or k). Texts and items are moved; the entry keeps none of them.
bool moveCells(VKTableEntry* e, S_VAAY* a, int from, int n, const NumVector<int>& rows,
               bool useRows, bool inBuffer) {
  // With rows = {4, 1} and from = 3, engine row 4 lands in cell 3 and engine row 1 in cell 4. A
  // row listed twice would give its text to the first place and null to the second, since a move
  // empties the source.
  for (int k = 0; k < n; k++) {
    int src = useRows ? rows[k] : k;
    switch (e->type) {
      case WD_IARRAYCONST: static_cast<int*>(a->pt)[from + k] = e->ints()[src]; break;
      case WD_RARRAYCONST: {
        S_VADBAY* d = static_cast<S_VADBAY*>(static_cast<void*>(a));
        d->pt[from + k] = e->reals()[src];
        int q = e->qualifier(src);
        // Qualifier bytes are asked for only at the first nonzero qualifier, so a column of plain
        // reals stays without them. For qualifiers 0, 0, 1 the first two cells write no byte and
        // the third requests the array. From then on zeros are written too.
        if (q != 0 && !d->spec && !demandArraySpec(d, inBuffer)) return false;
        if (d->spec) d->spec[from + k] = static_cast<unsigned char>(q);
        break;
      }
      case WD_SARRAYCONST:
        static_cast<char**>(a->pt)[from + k] = e->texts()[src];
        // Clearing the source leaves one owner for the text, so a later freeColumn on the entry
        // cannot free what the shell now holds.
        e->texts()[src] = nullptr;
        break;
      case WD_PARRAYCONST:
        static_cast<void**>(a->pt)[from + k] = e->items()[src];
        e->items()[src] = nullptr;
        break;
      default: return false;
    }
  }
  return true;
}

// The entry's cells as the new array's data: the buffer itself (and the
// qualifier bytes of reals) when no rows are chosen, else block (made
// here when null).
bool fillArray(VKTableEntry* e, S_VAAY* a, int n, const NumVector<int>& rows, bool useRows,
               void* block) {
  // The item kind belongs to the array record rather than to its cells, so it is set before either
  // path below.
  if (e->type == WD_PARRAYCONST) static_cast<S_VAPTAY*>(static_cast<void*>(a))->itemKind = e->itemKind;
  if (!useRows && e->data) {
    a->pt = e->data;
    a->size = n;
    if (e->type == WD_RARRAYCONST) {
      // The qualifiers go along when a cell has one; else the array has
      // none.
      S_VADBAY* d = static_cast<S_VADBAY*>(static_cast<void*>(a));
      bool any = false;
      for (int k = 0; e->spec && k < n && !any; k++) any = e->spec[k] != 0;
      if (any) d->spec = e->spec;
      else std::free(e->spec);
      // Both branches have settled who owns the bytes, so the entry must forget them before it is
      // resized or destroyed.
      e->spec = nullptr;
    }
    // Cells past n (rows the engine dropped) are released here.
    e->resize(n < e->count ? n : e->count);
    // The shell array now owns the buffer; a zero count and capacity keep the entry consistent
    // with having none.
    e->data = nullptr;
    e->count = 0;
    e->capacity = 0;
    return true;
  }
  // At least one cell is requested, so an empty table still gets a real block and null can only
  // mean failure.
  if (!block) block = vkNNew0(cellBytes(e->type), n > 0 ? n : 1, entryCellName(e->type), kWriteModule, __LINE__);
  if (!block) return false;
  a->pt = block;
  a->size = n;
  bool ok = moveCells(e, a, 0, n, rows, useRows, false);
  // Cells that were moved are null by now; what is left to release are the rows the list did not
  // choose.
  e->freeColumn();
  return ok;
}

}  // namespace

bool VKTable::create(const NumVector<int>& rows) {
  bool useRows = !rows.isNull() && rows.size() > 0;
  // Only the first nRow entries of the list are used, so a longer list is accepted and a shorter
  // one refused before anything changes.
  if (useRows && rows.size() < nRow) return false;
  int nc = static_cast<int>(columns.size()), nh = static_cast<int>(headers.size());
  // What can run out of memory comes before the shell table is made, so a
  // failure leaves the engine's cells where they are.
  int* tbty = nullptr;
  void** tb = nullptr;
  // Indexed by the column's place in the engine, not by its place in the shell table, which may
  // differ after the sort below.
  std::vector<void*> blocks(static_cast<size_t>(nc), nullptr);
  // Usable at any stage, because pointers that were handed over are set to null and freeing null
  // does nothing.
  auto release = [&]() {
    std::free(tbty);
    std::free(tb);
    for (void* b : blocks) std::free(b);
  };
  if (nc + nh > 0) {
    tbty = static_cast<int*>(vkNNew0(sizeof(int), nc + nh, "enum E_VKWDTY", kWriteModule, __LINE__));
    tb = static_cast<void**>(vkNNew0(sizeof(void*), nc + nh, "void *", kWriteModule, __LINE__));
    if (!tbty || !tb) {
      release();
      return false;
    }
  }
  for (int i = 0; i < nc; i++) {
    const VKTableEntry* e = columns[static_cast<size_t>(i)];
    // This column's buffer will be handed over whole, so it needs no block.
    if (!useRows && e->data) continue;
    blocks[static_cast<size_t>(i)] =
        vkNNew0(cellBytes(e->type), nRow > 0 ? nRow : 1, entryCellName(e->type), kWriteModule, __LINE__);
    if (!blocks[static_cast<size_t>(i)]) {
      release();
      return false;
    }
  }
  VekTable vt;
  vt.makeInShell(name, nRow, false);
  if (vt.isNull()) {
    release();
    return false;
  }
  S_VATB* t = vt.record();
  t->tbty = tbty;
  t->tb = tb;
  // The table record owns both lists from here on, and release must no longer reach them.
  tbty = nullptr;
  tb = nullptr;
  int index = static_cast<int>(t - sh->vatb);
  // Frees the blocks not yet given to a column, then has the half-made table removed by its store
  // index.
  auto fail = [&]() {
    release();
    dtTable(index, 1);
    return false;
  };
  GVector<int> positions(nc);
  GVector<int> order(nc);
  for (int i = 0; i < nc; i++) {
    // A column without a position takes its own index: the second of three with -1 gets 1.
    if (columns[static_cast<size_t>(i)]->position == -1) columns[static_cast<size_t>(i)]->position = i;
    positions.r(i) = columns[static_cast<size_t>(i)]->position;
    order.r(i) = i;
  }
  // The order list is permuted along with the positions, so order[i] tells which engine column
  // becomes shell column i.
  if (nc >= 2) kivSort(positions, 1, &order);
  for (int i = 0; i < nc; i++) {
    VKTableEntry* e = columns[static_cast<size_t>(order[i])];
    int ignored = -1;
    KivString own = vt.validNewColumnName(e->name, WD_UNKNOWN, &ignored);
    KivString full = name;
    full += ".";
    full += own;
    S_VAAY* a = static_cast<S_VAAY*>(newVariable(full, e->type, t->level));
    if (!a) return fail();
    t->tb[i] = a;
    t->tbty[i] = e->type;
    // The count grows one column at a time, so on a failure the table never claims a column that
    // was not made.
    t->nCol++;
    void*& block = blocks[static_cast<size_t>(order[i])];
    if (!fillArray(e, a, nRow, rows, useRows, block)) return fail();
    // The array holds the block now, so release must skip it.
    block = nullptr;
  }
  int L = name.length();
  for (int j = 0; j < nh; j++) {
    VKTableEntry* e = headers[static_cast<size_t>(j)];
    KivString full = name;
    full += ".";
    // The room for a header name shrinks with the table name: a table name of 6 characters leaves
    // 120.
    full += VekEnv::getGoodVekName(e->name.c_str(), t, 126 - L);
    void* r = newVariable(full, e->type, t->level);
    if (!r) return fail();
    t->tb[nc + j] = r;
    t->tbty[nc + j] = e->type;
    t->nHeader++;
    if (e->type == WD_STRCONST) {
      S_VAST* s = static_cast<S_VAST*>(r);
      s->vu = static_cast<char*>(e->data);
      e->data = nullptr;
      // A header without text gets a one-byte block, so the variable's text pointer is not left
      // null.
      if (!s->vu) s->vu = static_cast<char*>(vkNNew0(1, 1, "char", kWriteModule, __LINE__));
    } else if (!fillArray(e, static_cast<S_VAAY*>(r), e->count, NumVector<int>(), false, nullptr)) {
      return fail();
    }
  }
  return true;
}

bool VKTable::append(const NumVector<int>& rows) {
  bool useRows = !rows.isNull() && rows.size() > 0;
  if (useRows && rows.size() < nRow) return false;
  int index = -1;
  if (fnimna(name.c_str(), &index) != WD_TABLE) return false;
  S_VATB* t = &sh->vatb[index];
  int nc = static_cast<int>(columns.size());
  if (t->nCol != nc) return false;
  // Columns are compared by place, type, exact name and item kind. This finishes before the first
  // renewal, since the loop after it changes the shell's arrays in place.
  for (int i = 0; i < nc; i++) {
    const VKTableEntry* e = columns[i];
    const char* dot = std::strchr(static_cast<const S_VAANY*>(t->tb[i])->name, '.');
    if (t->tbty[i] != e->type || !dot || std::strcmp(dot + 1, e->name.c_str() ? e->name.c_str() : "")) return false;
    if (e->type == WD_PARRAYCONST && static_cast<const S_VAPTAY*>(t->tb[i])->itemKind != e->itemKind)
      return false;
  }
  static const char* const pointers[] = {"piiay->pt", "pdbay->pt", "pstay->pt", "pptay->pt"};
  for (int i = 0; i < nc; i++) {
    VKTableEntry* e = columns[i];
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    int which = e->type == WD_IARRAYCONST ? 0 : e->type == WD_RARRAYCONST ? 1 : e->type == WD_SARRAYCONST ? 2 : 3;
    // With 3 old cells and nRow = 2 the block grows to 5, and the new cells are 3 and 4.
    int old = a->size > 0 ? a->size : 0;
    void* block = vkRenew(a->pt, cellBytes(e->type), old + nRow, pointers[which], entryCellName(e->type),
                          kWriteModule, __LINE__);
    if (!block) return false;
    a->pt = block;
    if (e->type == WD_RARRAYCONST) {
      S_VADBAY* d = static_cast<S_VADBAY*>(static_cast<void*>(a));
      if (d->spec) {
        unsigned char* s = static_cast<unsigned char*>(
            vkRenew(d->spec, 1, old + nRow, "pdbay->spec", "unsigned char", kWriteModule, __LINE__));
        if (!s) return false;
        // The added bytes start as unqualified, matching reals that carry no qualifier.
        std::memset(s + old, 0, static_cast<size_t>(nRow));
        d->spec = s;
      }
    }
    a->size = old + nRow;
    if (!moveCells(e, a, old, nRow, rows, useRows, false)) return false;
    e->freeColumn();
  }
  int* ms = static_cast<int*>(vkRenew(t->ms, sizeof(int), t->nRow + nRow, "ptb->ms", "Sl_mask", kWriteModule, __LINE__));
  if (!ms) return false;
  // The added rows are switched on in the row mask. t->nRow still holds the old count here and for
  // the row extras, so it may grow only after both.
  for (int k = 0; k < nRow; k++) ms[t->nRow + k] = 1;
  t->ms = ms;
  if (t->rowex) {
    void* rx = vkRenew(t->rowex, sizeof(S_ROW_EX), t->nRow + nRow, "ptb->rowex", "S_ROW_EX", kWriteModule, __LINE__);
    if (!rx) return false;
    std::memset(static_cast<S_ROW_EX*>(rx) + t->nRow, 0, sizeof(S_ROW_EX) * static_cast<size_t>(nRow));
    t->rowex = rx;
  }
  t->nRow += nRow;
  // Headers: each entry replaces a header variable of its name.
  int nh = static_cast<int>(headers.size());
  if (nh == 0) return true;
  for (VKTableEntry* e : headers) {
    KivString full = name;
    full += ".";
    full += e->name;
    int k = -1;
    int type = fnimna(full.c_str(), &k);
    if (type == WD_STRING || type == WD_IARRAY || type == WD_RARRAY || type == WD_SARRAY)
      dtAll(getVarByType(k, type, nullptr), type);
  }
  // Taken after the deletions above, so any change they make to the header count is included.
  int total = t->nCol + t->nHeader;
  int* tbty = static_cast<int*>(vkRenew(t->tbty, sizeof(int), total + nh, "ptb->tbty", "enum E_VKWDTY", kWriteModule, __LINE__));
  if (!tbty) return false;
  // Stored at once, because renewing may have moved the block and a later return must not leave
  // the table with the old pointer.
  t->tbty = tbty;
  void** tb = static_cast<void**>(vkRenew(t->tb, sizeof(void*), total + nh, "ptb->tb", "void*", kWriteModule, __LINE__));
  if (!tb) return false;
  t->tb = tb;
  for (VKTableEntry* e : headers) {
    KivString full = name;
    full += ".";
    full += e->name;
    void* r = newVariable(full, e->type, t->level);
    if (!r) return false;
    int at = t->nCol + t->nHeader;
    t->tb[at] = r;
    t->tbty[at] = e->type;
    t->nHeader++;
    if (e->type == WD_STRCONST) {
      static_cast<S_VAST*>(r)->vu = static_cast<char*>(e->data);
      e->data = nullptr;
    } else if (!fillArray(e, static_cast<S_VAAY*>(r), e->count, NumVector<int>(), false, nullptr)) {
      return false;
    }
  }
  return true;
}
