// copyTableVar: the deep copy of a table record for copyVar. Members are
// new variables named after the target table; only the rows of the current
// row subset are kept, in every column and in header matrices that have a
// row per table row.
#include "engine/shell/vars/copytable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/vektable.h"  // S_ROW_EX

namespace copytable {

// A macro rather than a function, so that __LINE__ is the line of each allocation that uses it.
#define TNNEW(type, name, n) static_cast<type*>(vkNNew(sizeof(type), (n), name, "vkassign", __LINE__))

// Bits a copy does not take over from its source. copyTableVar leaves indexHeader and sourceFile
// null, so the two TB_ bits would describe things the copy does not have.
const unsigned int kCleared = 0xF | TB_SQL_LINKED | TB_OWNS_INDEX, kParrayCleared = 0xF | 0x100;

// The rows kept: those whose mask word has the bit, in order.
std::vector<int> keptRows(const S_VATB* s, int bit) {
  // The list is ascending and free of duplicates, and the copy routines rely on that to keep
  // columns aligned. With bit 1 the test value is 2, so mask words 1, 3, 2 keep rows 1 and 2. A
  // table without mask words keeps no row.
  std::vector<int> rows;
  for (int i = 0; s->ms && i < s->nRow; i++)
    if (s->ms[i] & (1 << bit)) rows.push_back(i);
  return rows;
}

// The member's name in the target: the target's name, then the source
// member's name from its first point on, made valid.
std::string memberName(const S_VATB* t, const S_VAANY* member, int mode) {
  // For target T a member S.col becomes T.col. A member name without a point contributes only the
  // point itself, and the unconverted text is the fallback when makeVekName gives null.
  const char* point = strchr(member->name, '.');
  std::string text = std::string(t->name) + (point ? point : ".");
  E_MKNAME options = MKNAME_VALID | MKNAME_TABLE;
  if (mode & COPY_MACRO_ARGUMENT) options |= MKNAME_UNIQUE;
  const char* name = makeVekName(text.c_str(), -1, options);
  return name ? name : text;
}

// The result of wrer is passed up as copyColumn's failure value, which ends the column loop in
// copyTableVar.
int storeFull(int kind) {
  switch (kind) {
    case WD_IARRAY: return wrer("[786] too many integer columns, table not created");
    case WD_RARRAY: return wrer("[787] too many real columns, table not created");
    case WD_SARRAY: return wrer("[788] too many string array columns, table not created");
    default: return wrer("[788] too many pointer-array columns, table not created");
  }
}

// Elements of the kept rows that the column has (a short column keeps
// fewer); the new block has room for at least one.
template <class T>
T* keptElements(const T* pt, int size, const std::vector<int>& rows, const char* type, int* n) {
  *n = 0;
  T* out = TNNEW(T, type, rows.empty() ? 1 : static_cast<long long>(rows.size()));
  if (!out) return nullptr;
  // Because rows ascend, a short column can lose elements only at its end, so element i still
  // belongs to target row i. A column of size 3 with kept rows 0, 2, 5 gives two elements, those
  // of rows 0 and 2.
  for (int r : rows)
    if (pt && r < size) out[(*n)++] = pt[r];
  return out;
}

int copyIntegers(S_VAIIAY* c, const S_VAIIAY* a, const std::vector<int>& rows) {
  int n;
  // On failure pt is null and size is still the 0 set by releaseArray, so the record stays
  // consistent for the deletion of the half-made table.
  if (!(c->pt = keptElements(a->pt, a->size, rows, "int", &n))) return 0;
  c->size = n;
  c->flags = a->flags & ~0xFu;
  c->extra = copyArrayExtra(static_cast<const ArrayExtra*>(a->extra));
  return 1;
}

int copyReals(S_VADBAY* c, const S_VADBAY* a, const std::vector<int>& rows) {
  int n;
  if (!(c->pt = keptElements(a->pt, a->size, rows, "double", &n))) return 0;
  c->size = n;
  c->flags = a->flags & ~0xFu;
  c->extra = copyArrayExtra(static_cast<const ArrayExtra*>(a->extra));
  if (!a->spec || !n) return 1;
  if (!demandArraySpec(c, false)) return 0;
  // The filter is the same as in keptElements, so k runs in step with the copied values and each
  // spec entry stays with its own number.
  int k = 0;
  for (int r : rows)
    if (r < a->size) c->spec[k++] = a->spec[r];
  return 1;
}

int copyTexts(S_VASTAY* c, const S_VASTAY* a, const std::vector<int>& rows) {
  c->flags = a->flags & ~0xFu;
  c->extra = copyArrayExtra(static_cast<const ArrayExtra*>(a->extra));
  c->pt = TNNEW(char*, "char *", rows.empty() ? 1 : static_cast<long long>(rows.size()));
  if (!c->pt) return 0;
  // The size grows only after a text is stored, so after a failure it counts exactly the strings
  // the column owns.
  c->size = 0;
  for (int r : rows) {
    if (!a->pt || r >= a->size) continue;
    // A null element becomes an empty string of its own here, whereas copyVar's string array copy
    // keeps it null.
    const char* text = a->pt[r] ? a->pt[r] : "";
    char* copy = msncpy(text, -1);
    if (!copy) return wrer("[789] %s while creating a string array in table=table1", "*** NO MORE MEMORY ***");
    c->pt[c->size++] = copy;
  }
  return 1;
}

int copyItems(S_VAPTAY* c, const S_VAPTAY* a, const std::vector<int>& rows) {
  // Set before the first item is stored, so that a column abandoned half way already tells what
  // kind its items are.
  c->itemKind = a->itemKind;
  c->flags = a->flags & ~kParrayCleared;
  c->extra = copyArrayExtra(static_cast<const ArrayExtra*>(a->extra));
  c->pt = static_cast<void**>(vkNNew0(sizeof(void*), rows.empty() ? 1 : static_cast<long long>(rows.size()),
                                      "void*", "vkassign", __LINE__));
  if (!c->pt) return 0;
  c->size = 0;
  for (int r : rows) {
    if (!a->pt || r >= a->size) continue;
    // A null item is kept as null and still takes its place; skipping it would shift the later
    // items to wrong rows. Only a non-null item that cannot be copied is a failure.
    void* item = a->pt[r] ? copyParrayItem(a, r) : nullptr;
    if (a->pt[r] && !item) return 0;
    c->pt[c->size++] = item;
  }
  return 1;
}

// A member record made by mkshva may be one the target held before (a
// settings table restored in place): what its array held goes first.
void releaseArray(void* c, int kind) {
  // Pointers and sizes are reset as well as freed, so a failure right afterwards leaves an empty
  // array, not a dangling one. Other kinds pass through untouched, which lets copyHeader call this
  // for whatever reaches its default case.
  switch (kind) {
    case WD_IARRAY: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(c);
      free(a->pt), a->pt = nullptr, a->size = 0;
      freeArrayExtra(a);
      break;
    }
    case WD_RARRAY: {
      S_VADBAY* a = static_cast<S_VADBAY*>(c);
      free(a->pt), a->pt = nullptr, a->size = 0;
      free(a->spec), a->spec = nullptr;
      freeArrayExtra(a);
      break;
    }
    case WD_SARRAY: {
      S_VASTAY* a = static_cast<S_VASTAY*>(c);
      freeSarray(a);
      freeArrayExtra(a);
      break;
    }
    case WD_PARRAY: {
      S_VAPTAY* a = static_cast<S_VAPTAY*>(c);
      freeParray(a);
      freeArrayExtra(a);
      break;
    }
    default: break;
  }
}

// Makes column k of the target from the source's column.
int copyColumn(S_VATB* t, const S_VATB* s, int k, const std::vector<int>& rows, int mode) {
  const S_VAANY* a = static_cast<const S_VAANY*>(s->tb[k]);
  // The type table holds the WD_ kind with its lowest bit clear: the bit is set here for the
  // comparisons and for mkshva, and taken off again when the target's entry is stored.
  int kind = s->tbty[k] | 1;
  int index = -1;
  if (kind != WD_IARRAY && kind != WD_RARRAY && kind != WD_SARRAY && kind != WD_PARRAY)
    return wrer("[790] impossible member  %s  of the table section", ic2name(kind));
  if (!mkshva(memberName(t, a, mode).c_str(), kind, &index)) return storeFull(kind);
  void* c = getVarByType(index, kind, nullptr);
  releaseArray(c, kind);
  // The member is entered in the table before its elements are copied, so if the copy fails,
  // deleting the table takes this member along.
  t->tb[k] = c;
  t->tbty[k] = kind - 1;
  t->nCol = k + 1;
  switch (kind) {
    case WD_IARRAY: return copyIntegers(static_cast<S_VAIIAY*>(c), static_cast<const S_VAIIAY*>(s->tb[k]), rows);
    case WD_RARRAY: return copyReals(static_cast<S_VADBAY*>(c), static_cast<const S_VADBAY*>(s->tb[k]), rows);
    case WD_SARRAY: return copyTexts(static_cast<S_VASTAY*>(c), static_cast<const S_VASTAY*>(s->tb[k]), rows);
    default: return copyItems(static_cast<S_VAPTAY*>(c), static_cast<const S_VAPTAY*>(s->tb[k]), rows);
  }
}

// A header matrix with a row per table row keeps the selected rows, and a
// square one the selected columns too.
int trimMatrix(S_VAMT* c, const S_VAMT* m, const std::vector<int>& rows) {
  // Only the shape decides. With rows 1 and 3 kept, a 5 x 5 matrix becomes 2 x 2 and its element
  // [0][1] comes from [1][3], while a 5 x 7 matrix becomes 2 x 7.
  bool square = m->rows == m->cols;
  if (settingOn("l_info"))
    wrou(square ? " Info> %s looks like a distance/similarity matrix, will be trimmed accordingly\n"
                : " Info> %s looks like a descriptor matrix, will be trimmed accordingly\n",
         m->name);
  int n = static_cast<int>(rows.size());
  int cols = square ? n : m->cols;
  c->mt = nullptr;
  c->rows = c->cols = 0;
  c->aux = nullptr;
  c->flags = m->flags & ~0xFu;
  // No kept rows is a success with an empty matrix; the fields were reset above for this case and
  // for a failed allocation.
  if (!n || !cols) return 1;
  c->mt = reinterpret_cast<float**>(new_mt(n, cols, sizeof(float)));
  if (!c->mt) return 0;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < cols; j++) c->mt[i][j] = m->mt[rows[i]][square ? rows[j] : j];
  c->rows = n;
  c->cols = cols;
  return 1;
}

int copyHeader(S_VATB* t, const S_VATB* s, int k, const std::vector<int>& rows, int mode) {
  const S_VAANY* h = static_cast<const S_VAANY*>(s->tb[k]);
  int kind = s->tbty[k] | 1;
  int index = -1;
  if (!mkshva(memberName(t, h, mode).c_str(), kind, &index)) return wrer("[791] vek-absurd in table assignment");
  void* c = getVarByType(index, kind, nullptr);
  if (!c) return wrer("[791] vek-absurd in table assignment");
  t->tb[k] = c;
  t->tbty[k] = kind - 1;
  // Headers follow the columns in tb, so k counts from the first column: with 3 columns, k = 4 is
  // the second header. This needs nCol to be final.
  t->nHeader = k + 1 - t->nCol;
  switch (kind) {
    case WD_INTEGER: static_cast<S_VAII*>(c)->value = static_cast<const S_VAII*>(h)->value; return 1;
    case WD_REAL: static_cast<S_VADB*>(c)->value = static_cast<const S_VADB*>(h)->value; return 1;
    case WD_LOGICAL: static_cast<S_VALO*>(c)->value = static_cast<const S_VALO*>(h)->value; return 1;
    case WD_STRING: {
      S_VAST* str = static_cast<S_VAST*>(c);
      const char* text = static_cast<const S_VAST*>(h)->vu;
      // The shared empty text belongs to the shell and must not be freed; any other old text is
      // the record's own.
      if (str->vu && str->vu != sh->emptyText) free(str->vu);
      str->vu = msncpy(text ? text : "", -1);
      return str->vu ? 1 : 0;
    }
    case WD_MATRIX: {
      const S_VAMT* m = static_cast<const S_VAMT*>(h);
      // The row count is compared with the source's full nRow, not with the number of kept rows. A
      // matrix of any other height is copied whole.
      if (m->mt && m->rows == s->nRow && m->rows > 0) return trimMatrix(static_cast<S_VAMT*>(c), m, rows);
      return copyVar(kind, c, h, mode);
    }
    default:
      // copyVar overwrites the element pointers of an array without freeing them, so the old
      // content has to go first.
      releaseArray(c, kind);
      return copyVar(kind, c, h, mode);
  }
}

// The per-row extras (labels, write-back marks) of the kept rows, in their
// order.
bool copyRowExtras(S_VATB* t, const S_VATB* s, const std::vector<int>& rows) {
  // The caller makes sure that at least one row is kept. rowex is set only once the block is
  // filled.
  int n = static_cast<int>(rows.size());
  S_ROW_EX* to = static_cast<S_ROW_EX*>(vkNNew(sizeof(S_ROW_EX), n, "S_ROW_EX", "vkassign", __LINE__));
  if (!to) return false;
  const S_ROW_EX* from = static_cast<const S_ROW_EX*>(s->rowex);
  for (int i = 0; i < n; i++) to[i] = from[rows[i]];
  t->rowex = to;
  return true;
}

}  // namespace copytable

// Builds the target in stages: empty record, member tables, mask words, row extras, columns,
// headers, with ok stopping the work at the first failure. The source must be another record than
// the target, whose counts are zeroed before the source's columns are read.
int copyTableVar(S_VATB* t, const S_VATB* s, int mode) {
  using namespace copytable;
  int members = s->nCol + s->nHeader;
  // Wraps the row bit into 0 to 31 for negative values too, since % keeps the sign: 33 gives 1,
  // and -1 gives 31.
  std::vector<int> rows = keptRows(s, ((sh->tableRowBit % 32) + 32) % 32);
  int n = static_cast<int>(rows.size());
  t->flags = s->flags & ~kCleared;
  // Both counts start at 0 and grow with each member made, so they never cover an unfilled entry
  // of tb.
  t->nCol = t->nHeader = 0;
  t->nRow = 0;
  t->indexHeader = nullptr;
  t->sourceFile = nullptr;
  t->rowex = nullptr;
  t->chemicalViewOptions = s->chemicalViewOptions;
  t->tb = static_cast<void**>(vkNNew0(sizeof(void*), members > 0 ? members : 1, "void *", "vkassign", __LINE__));
  t->tbty = static_cast<int*>(vkNNew0(sizeof(int), members > 0 ? members : 1, "enum E_VKWDTY", "vkassign", __LINE__));
  t->ms = nullptr;
  bool ok = t->tb && t->tbty;
  // With no kept rows ms stays null, yet the columns and headers are still made, the columns
  // empty.
  if (ok && n > 0) {
    t->ms = static_cast<int*>(vkNNew(sizeof(int), n, "Sl_mask", "vkassign", __LINE__));
    ok = t->ms != nullptr;
    for (int i = 0; ok && i < n; i++) t->ms[i] = 1;
  }
  if (ok) t->nRow = n;
  if (ok && s->rowex && n > 0) ok = copyRowExtras(t, s, rows);
  // Columns must come before headers, because copyHeader works out nHeader from the finished nCol.
  for (int k = 0; ok && k < s->nCol; k++) ok = copyColumn(t, s, k, rows, mode);
  for (int k = s->nCol; ok && k < members; k++) ok = copyHeader(t, s, k, rows, mode);
  if (ok) return 1;
  // The members made so far go with the table.
  int index = -1;
  for (int i = 0; i < sh->nTables; i++)
    if (&sh->vatb[i] == t) index = i;
  if (index >= 0) dtTable(index, 1);
  return 0;
}
