// Rows of a table: row extras made on demand, rows picked by mask bits,
// rows inserted, deleted and moved across every column, the row masks and
// the row extras at once, rows copied from another table with each cell
// converted to the destination column's kind, and the rows of a generic
// table added.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/values/extreal.h"
#include "base/values/kivbitset.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "tables/shell/vektable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"

namespace {

// Keeps the parallel blocks of a table in step: the cells of each column, the mark bytes of real
// columns, the row masks and the optional row extras. insertRows opens a gap in all of them, and
// copied or added rows are then written into that gap through convertCell or setVariantElement.
// Tables in the result buffer draw on scratch memory and others on the heap, so isInBuffer decides
// how blocks grow and texts are copied. Changes meant for a linked SQL table are noted per row in
// the extras, which columnNamesForSqlUpdate reads back.
const char kRowsModule[] = "../vektable";
const unsigned int kAutoNumber = 0x8000;
const unsigned int kSqlPrimaryKey = 0x80000;

// A block of n elements of size bytes with count zeroed elements inserted
// at start: grown in place on the heap, copied into new scratch space in
// the buffer. Null after the allocation failure was reported.
void* withGap(void* old, size_t size, int n, int start, int count, bool inBuffer, const char* type) {
  // With n 5, start 2 and count 3, elements 0 and 1 stay, 2 to 4 move to 5 to 7, and 2 to 4 become
  // the gap. The heap branch moves within one block, where the ranges can overlap, so it needs
  // memmove; the scratch branch copies both parts into a new block.
  char* block;
  if (inBuffer) {
    block = static_cast<char*>(banew(size * static_cast<size_t>(n + count)));
    if (!block) return nullptr;
    if (old && start > 0) std::memcpy(block, old, size * static_cast<size_t>(start));
    if (old && n > start)
      std::memcpy(block + size * static_cast<size_t>(start + count),
                  static_cast<char*>(old) + size * static_cast<size_t>(start),
                  size * static_cast<size_t>(n - start));
  } else {
    block = static_cast<char*>(vkRenew(old, size, static_cast<long long>(n) + count, type, type,
                                       kRowsModule, __LINE__));
    if (!block) return nullptr;
    std::memmove(block + size * static_cast<size_t>(start + count),
                 block + size * static_cast<size_t>(start), size * static_cast<size_t>(n - start));
  }
  // The gap still holds old bytes after the move. In a text or item column these would be pointers
  // that also sit at their new places, and releasing one would spoil the other.
  std::memset(block + size * static_cast<size_t>(start), 0, size * static_cast<size_t>(count));
  return block;
}

// Removes element row of a block of n elements of size bytes.
void removeAt(void* block, size_t size, int n, int row) {
  // The block keeps its size and a stale last element, so the caller must lower the count. It must
  // also release what the element owns beforehand.
  if (!block) return;
  char* b = static_cast<char*>(block);
  std::memmove(b + size * static_cast<size_t>(row), b + size * static_cast<size_t>(row + 1),
               size * static_cast<size_t>(n - row - 1));
}

// Moves element from of a block to position to, the elements between
// shifting by one.
void rotate(void* block, size_t size, int from, int to) {
  // Position to is the final index: in A B C D, moving 1 to 3 gives A C D B, and moving 3 to 1
  // gives A D B C.
  if (!block || from == to) return;
  char* b = static_cast<char*>(block);
  // Has room for the larger of a row extra and a double, so size must not exceed that.
  char keep[sizeof(S_ROW_EX) > sizeof(double) ? sizeof(S_ROW_EX) : sizeof(double)];
  std::memcpy(keep, b + size * static_cast<size_t>(from), size);
  if (from < to)
    std::memmove(b + size * static_cast<size_t>(from), b + size * static_cast<size_t>(from + 1),
                 size * static_cast<size_t>(to - from));
  else
    std::memmove(b + size * static_cast<size_t>(to + 1), b + size * static_cast<size_t>(to),
                 size * static_cast<size_t>(from - to));
  std::memcpy(b + size * static_cast<size_t>(to), keep, size);
}

size_t cellSize(int type) {
  switch (type | 1) {
    case WD_IARRAY: return sizeof(int);
    case WD_RARRAY: return sizeof(double);
    default: return sizeof(void*);
  }
}

const char* rowCellKind(int type) {
  switch (type | 1) {
    case WD_IARRAY: return "int";
    case WD_RARRAY: return "double";
    case WD_SARRAY: return "char *";
    default: return "void *";
  }
}

// Sets a string cell to a copy of text; false when memory ran out.
bool setText(S_VASTAY* a, int i, const char* text, bool inBuffer) {
  // The copy is made before the old text is released, so text may point at the cell's own
  // contents, and a failed allocation leaves the cell unchanged.
  char* copy = cellTextCopy(text, inBuffer, kRowsModule);
  if (!copy) return false;
  releaseCellText(a->pt[i]);
  a->pt[i] = copy;
  return true;
}

// The integer at the start of text (blanks and a sign allowed, reading
// stops at the first other character; no digits: 0); false when the
// digits read do not fit 32 bits.
bool leadingInt(const char* text, int* out) {
  char* end = nullptr;
  // strtoll sets errno only on error, so a leftover ERANGE would reject a good number. "12abc"
  // gives 12 and "abc" gives 0, both accepted; "3000000000" is refused and leaves the cell as it
  // was.
  errno = 0;
  long long x = std::strtoll(text ? text : "", &end, 10);
  if (errno == ERANGE || x < INT_MIN || x > INT_MAX) return false;
  *out = static_cast<int>(x);
  return true;
}

// Converts source cell r of column (stype, s) into cell d of column (dtype,
// a); false when the pair or this cell cannot be converted.
bool convertCell(int dtype, void* a, int d, int stype, const void* s, int r, bool inBuffer) {
  switch (dtype) {
    case WD_IARRAYCONST: {
      int* to = static_cast<S_VAIIAY*>(a)->pt;
      if (stype == WD_IARRAYCONST) to[d] = static_cast<const S_VAIIAY*>(s)->pt[r];
      else if (stype == WD_RARRAYCONST) {
        // Halves round upward: 2.5 becomes 3 and -2.5 becomes -2. The range test below is written
        // as a negation so that NaN, which fails every comparison, is refused before the cast.
        double x = std::floor(static_cast<const S_VADBAY*>(s)->pt[r] + 0.5);
        if (!(x >= INT_MIN && x <= INT_MAX)) return false;
        to[d] = static_cast<int>(x);
      } else if (stype == WD_SARRAYCONST) {
        return leadingInt(static_cast<const S_VASTAY*>(s)->pt[r], &to[d]);
      } else return false;
      return true;
    }
    case WD_RARRAYCONST: {
      S_VADBAY* to = static_cast<S_VADBAY*>(a);
      double x = 0;
      int q = DB_PLAIN;
      bool converted = true;
      if (stype == WD_IARRAYCONST) x = static_cast<const S_VAIIAY*>(s)->pt[r];
      else if (stype == WD_RARRAYCONST) {
        const S_VADBAY* from = static_cast<const S_VADBAY*>(s);
        x = from->pt[r];
        q = from->spec ? static_cast<int>(from->spec[r]) : static_cast<int>(DB_PLAIN);
      } else if (stype == WD_SARRAYCONST) {
        const char* text = static_cast<const S_VASTAY*>(s)->pt[r];
        E_DBSPEC spec = DBSPEC_PLAIN;
        bool ok = false;
        x = atodspec(-1, text ? text : "", &spec, &ok, false);
        q = static_cast<int>(spec);
        // An empty text is an undefined cell; any other text without a
        // number makes the column not converted.
        if (text && *text && spec == DBSPEC_ND && !ok) converted = false;
        if (!text || !*text) q = DB_ND;
      } else return false;
      to->pt[d] = x;
      // The mark bytes are made only once a value needs one. If they exist already, a plain value
      // must reset its byte, since insertRowsFromTable marks new real cells as undefined before
      // they are filled.
      if (q != DB_PLAIN) {
        if (!demandArraySpec(to, inBuffer)) return false;
        to->spec[d] = static_cast<unsigned char>(q);
      } else if (to->spec) {
        to->spec[d] = 0;
      }
      return converted;
    }
    case WD_SARRAYCONST: {
      S_VASTAY* to = static_cast<S_VASTAY*>(a);
      if (stype == WD_IARRAYCONST)
        return setText(to, d, itoa(static_cast<const S_VAIIAY*>(s)->pt[r]).c_str(), inBuffer);
      if (stype == WD_RARRAYCONST)
        return setText(to, d, ftoa(static_cast<const S_VADBAY*>(s)->pt[r], "").c_str(), inBuffer);
      if (stype == WD_SARRAYCONST) {
        const char* text = static_cast<const S_VASTAY*>(s)->pt[r];
        return setText(to, d, text ? text : "", inBuffer);
      }
      return false;
    }
    case WD_PARRAYCONST: {
      S_VAPTAY* to = static_cast<S_VAPTAY*>(a);
      const S_VAPTAY* from = static_cast<const S_VAPTAY*>(s);
      if (stype != WD_PARRAYCONST || from->itemKind != to->itemKind) return false;
      // An inserted row can already hold a default item, which is freed before the slot is
      // overwritten. A null source item stays null.
      freeParrayItem(to, d);
      to->pt[d] = from->pt[r] ? copyParrayItem(from, r) : nullptr;
      return true;
    }
    default: return false;
  }
}

// Row insertion and copying skip these integer columns, so a new row keeps the number insertRows
// gave it, or 0 in a key column that is not auto-numbered.
bool isProtected(const S_VATB* t, int col) {
  return t->tbty[col] == WD_IARRAYCONST &&
         (static_cast<const S_VAANY*>(t->tb[col])->flags & (kAutoNumber | kSqlPrimaryKey));
}

// Converts source rows into destination rows first + k, column by column.
void copyCells(S_VATB* t, const S_VATB* s, int first, const NumVector<int>& rows,
               const NumVector<int>& map, NumVector<int>* unconverted, bool inBuffer) {
  // Needs row numbers within the source and first + rows.size() within the destination, which the
  // callers ensure. A null map pairs columns by position; otherwise map[i] is the source column
  // for destination column i, and -1 or a map that is too short skips it.
  for (int i = 0; i < t->nCol; i++) {
    int c = map.isNull() ? i : (i < map.size() ? map[i] : -1);
    if (c < 0 || c >= s->nCol || !s->tb[c] || !t->tb[i] || isProtected(t, i)) continue;
    const S_VAAY* from = static_cast<const S_VAAY*>(s->tb[c]);
    const S_VAAY* to = static_cast<const S_VAAY*>(t->tb[i]);
    // Virtual columns (count -1) and short ones are never indexed.
    if (!from->pt || from->size != s->nRow || !to->pt || to->size != t->nRow) continue;
    // A cell that fails does not stop the rest of its column. The source column number is reported
    // once per destination column, however many cells failed.
    bool all = true;
    for (int k = 0; k < rows.size(); k++)
      if (!convertCell(t->tbty[i], t->tb[i], first + k, s->tbty[c], s->tb[c], rows[k], inBuffer))
        all = false;
    if (!all && unconverted) unconverted->append(c);
  }
}

}  // namespace

bool VekTable::isColumn(int col) const {
  return t && t->tb && t->tbty && col >= 0 && col < t->nCol && t->tb[col];
}

bool VekTable::allocRowex() {
  if (!t) return false;
  // A table without rows succeeds with no extras made, which is why callers test rowex again after
  // a true result.
  if (t->nRow <= 0 || t->rowex) return true;
  size_t bytes = sizeof(S_ROW_EX) * static_cast<size_t>(t->nRow);
  void* rows = isInBuffer() ? banew0(bytes) : vkNNew0(sizeof(S_ROW_EX), t->nRow, "S_ROW_EX", kRowsModule, __LINE__);
  if (!rows) return false;
  t->rowex = rows;
  return true;
}

NumVector<int> VekTable::bitselectedRows(unsigned int bits) const {
  if (!t) return NumVector<int>();
  NumVector<int> rows(0);
  for (int i = 0; t->ms && i < t->nRow; i++)
    if (static_cast<unsigned int>(t->ms[i]) & bits) rows.append(i);
  return rows;
}

bool VekTable::insertRows(int start, int count, bool undefinedReals) {
  if (!t || start < 0 || start > t->nRow) return false;
  if (count < 1) return true;
  // Written as a subtraction because nRow + count could itself overflow.
  if (t->nRow > INT_MAX - count) return false;
  bool inBuffer = isInBuffer();
  int n = t->nRow;
  for (int i = 0; t->tb && i < t->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    // A virtual column (count -1) has no cells to move.
    if (!a || a->size < 0) return false;
    int type = t->tbty[i];
    // Parray items sit in heap slots even in the buffer (the temporary
    // parray list frees them).
    bool scratch = inBuffer && type != WD_PARRAYCONST;
    void* block = withGap(a->pt, cellSize(type), a->size, start, count, scratch, rowCellKind(type));
    if (!block) return false;
    a->pt = block;
    int old = a->size;
    a->size = old + count;
    switch (type) {
      case WD_IARRAYCONST: {
        S_VAIIAY* ia = static_cast<S_VAIIAY*>(t->tb[i]);
        if (!(ia->flags & kAutoNumber)) break;
        // Numbering goes on from the largest value present: with 4 and 9 in the column, two new
        // rows get 10 and 11. If there is nothing above 0 it starts at 1.
        int most = 0;  // the new zero cells count in the maximum
        for (int k = 0; k < ia->size; k++)
          if (ia->pt[k] > most) most = ia->pt[k];
        for (int k = 0; k < count; k++) ia->pt[start + k] = most + 1 + k;
        break;
      }
      case WD_RARRAYCONST: {
        S_VADBAY* ra = static_cast<S_VADBAY*>(t->tb[i]);
        // Existing mark bytes must shift along with the cells, or the marks would belong to the
        // wrong rows. insertIntoArraySpec gets the old count because size has already grown.
        if (ra->spec && !insertIntoArraySpec(ra, start, count, old, inBuffer)) return false;
        if (undefinedReals) {
          if (!demandArraySpec(ra, inBuffer)) return false;
          std::memset(ra->spec + start, DB_ND, static_cast<size_t>(count));
        }
        break;
      }
      case WD_SARRAYCONST: {
        S_VASTAY* sa = static_cast<S_VASTAY*>(t->tb[i]);
        for (int k = 0; k < count; k++)
          if (!(sa->pt[start + k] = cellTextCopy("", inBuffer, kRowsModule))) return false;
        break;
      }
      case WD_PARRAYCONST: {
        S_VAPTAY* pa = static_cast<S_VAPTAY*>(t->tb[i]);
        // Molecule items stay null in new rows, while other kinds get a default item.
        if (pa->itemKind == PT_MOL) break;
        for (int k = 0; k < count; k++) pa->pt[start + k] = pitem_make_default(pa->itemKind);
        break;
      }
      default: break;
    }
  }
  int* ms = static_cast<int*>(withGap(t->ms, sizeof(int), n, start, count, inBuffer, "Sl_mask"));
  if (!ms) return false;
  t->ms = ms;
  // New rows start with the lowest bit alone, so they carry no other selection or fixed-row bit
  // from their neighbours.
  for (int k = 0; k < count; k++) ms[start + k] = 1;
  if (t->rowex) {
    void* rx = withGap(t->rowex, sizeof(S_ROW_EX), n, start, count, inBuffer, "S_ROW_EX");
    if (!rx) return false;
    t->rowex = rx;
  }
  // The row count grows last. After a failure above, nRow keeps its old value while columns
  // already handled are longer; rows being appended can then be cut off again with truncateRows.
  t->nRow = n + count;
  return true;
}

bool VekTable::deleteRow(int row) {
  if (!t || row < 0 || row >= t->nRow) return false;
  // The columns are checked before anything is changed, so a virtual or short column makes the
  // call fail with the table intact.
  for (int i = 0; t->tb && i < t->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    if (!a || a->size != t->nRow || !a->pt) return false;
  }
  removeAt(t->ms, sizeof(int), t->nRow, row);
  removeAt(t->rowex, sizeof(S_ROW_EX), t->nRow, row);
  for (int i = 0; t->tb && i < t->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    int type = t->tbty[i];
    // Texts and items are released while row still addresses them; removeAt would overwrite the
    // pointers and lose them.
    if (type == WD_SARRAYCONST) releaseCellText(static_cast<S_VASTAY*>(t->tb[i])->pt[row]);
    if (type == WD_PARRAYCONST) freeParrayItem(static_cast<S_VAPTAY*>(t->tb[i]), row);
    if (type == WD_RARRAYCONST) {
      S_VADBAY* r = static_cast<S_VADBAY*>(t->tb[i]);
      if (r->spec) removeAt(r->spec, 1, a->size, row);
    }
    removeAt(a->pt, cellSize(type), a->size, row);
    a->size--;
  }
  t->nRow--;
  return true;
}

bool VekTable::truncateRows(int rows) {
  if (!t || rows < 0) return false;
  // Every column is cut, also one left longer than the table by a growth
  // that failed part way through the columns.
  for (int i = 0; t->tb && i < t->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    // A virtual column, with its count of -1, is passed over here too. Blocks are not shrunk: only
    // counts drop, after the texts and items past the cut are released.
    if (!a || a->size <= rows) continue;
    if (t->tbty[i] == WD_SARRAYCONST) {
      S_VASTAY* sa = static_cast<S_VASTAY*>(t->tb[i]);
      for (int k = rows; k < a->size; k++) {
        releaseCellText(sa->pt[k]);
        sa->pt[k] = nullptr;
      }
    } else if (t->tbty[i] == WD_PARRAYCONST) {
      for (int k = rows; k < a->size; k++) freeParrayItem(static_cast<S_VAPTAY*>(t->tb[i]), k);
    }
    a->size = rows;
  }
  if (t->nRow > rows) t->nRow = rows;
  return true;
}

bool VekTable::moveRow(int from, int to) {
  if (!t || from < 0 || to < 0 || from >= t->nRow || to >= t->nRow) return false;
  // With the shapes checked first, the rest only moves memory in place and allocates nothing, so
  // no failure can leave the columns out of step.
  for (int i = 0; t->tb && i < t->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    if (!a || a->size != t->nRow || !a->pt) return false;
  }
  if (from == to) return true;
  rotate(t->ms, sizeof(int), from, to);
  rotate(t->rowex, sizeof(S_ROW_EX), from, to);
  for (int i = 0; t->tb && i < t->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
    rotate(a->pt, cellSize(t->tbty[i]), from, to);
    if (t->tbty[i] == WD_RARRAYCONST) rotate(static_cast<S_VADBAY*>(t->tb[i])->spec, 1, from, to);
  }
  return true;
}

// ---- rows copied from another table

bool VekTable::insertRowsFromTable(const VekTable& source, int position, unsigned int rowBits,
                                   bool byName, const NumVector<int>& map,
                                   NumVector<int>* unconverted) {
  const S_VATB* s = source.record();
  if (!t || !s) return false;
  NumVector<int> rows = source.bitselectedRows(rowBits);
  int n = rows.size();
  if (n == 0) return true;
  if (position == -1) position = t->nRow;
  if (!insertRows(position, n, true)) return false;
  // When a table is copied into itself, the rows were numbered before the gap opened. With rows 1
  // and 3 chosen and position 2, row 3 now sits at 5 while row 1 stays, so numbers from position
  // on grow by n.
  if (s == t)
    for (int k = 0; k < n; k++)
      if (rows[k] >= position) rows.r(k) += n;
  // A given map takes precedence over byName. With neither, the map stays null and copyCells pairs
  // columns by position.
  NumVector<int> columns = map;
  if (columns.isNull() && byName) {
    columns = NumVector<int>(t->nCol);
    for (int i = 0; i < t->nCol; i++)
      columns.r(i) = t->tb[i] ? columnIndexByName(s, checkcolname(static_cast<const S_VAANY*>(t->tb[i])->name),
                                                  false, true, false)
                              : -1;
  }
  copyCells(t, s, position, rows, columns, unconverted, isInBuffer());
  return true;
}

bool VekTable::assignValuesFromTable(const VekTable& source, int first, const NumVector<int>& rows,
                                     const NumVector<int>& map, NumVector<int>* unconverted) {
  const S_VATB* s = source.record();
  if (!t || t->nCol == 0) return true;
  // Bounds are checked in full before any cell is written, because copyCells relies on them.
  // Source rows may repeat, and the destination rows are overwritten in place.
  if (!s || first < 0 || first + rows.size() > t->nRow) return false;
  for (int k = 0; k < rows.size(); k++)
    if (rows[k] < 0 || rows[k] >= s->nRow) return false;
  copyCells(t, s, first, rows, map, unconverted, isInBuffer());
  return true;
}

// ---- row extras and row masks

namespace {

const unsigned int kSqlPKeyFlag = 0x80000;
const unsigned int kRowChanged = 0x2;
const unsigned long long kAllColumns = ~0ULL;

// Bits 0 mean every row, also in a table without row masks.
bool rowQualifies(const S_VATB* t, int i, unsigned int rowBits) {
  return rowBits == 0 || (t->ms && (static_cast<unsigned int>(t->ms[i]) & rowBits));
}

// The column that column h of source fills: the same position (mode 0) or
// the column of its name (mode 1, byName); -1 for none.
int destinationColumn(const KivTable& source, int h, int mode, const KivMap<KivString, int>& byName) {
  if (mode == 0) return h;
  if (mode != 1 || h >= source.names.size()) return -1;
  KivMap<KivString, int>::ConstIterator it = byName.find(source.names[h]);
  return it != byName.end() ? it.value() : -1;
}

}  // namespace

unsigned int VekTable::selectionRowexMask(unsigned int* andMask, unsigned int rowBits) const {
  unsigned int orBits = 0;
  unsigned int andBits = ~0u;
  bool any = false;
  const S_ROW_EX* rx = t ? static_cast<const S_ROW_EX*>(t->rowex) : nullptr;
  for (int i = 0; rx && i < t->nRow; i++) {
    if (!rowQualifies(t, i, rowBits)) continue;
    orBits |= rx[i].mask;
    andBits &= rx[i].mask;
    any = true;
  }
  // Masks 0x3 and 0x6 give the result 0x7 and andMask 0x2. With no qualifying row andBits is still
  // all ones, so any turns it into 0.
  if (andMask) *andMask = any ? andBits : 0;
  return orBits;
}

int VekTable::countSelectionRowexMaskBit(unsigned int bits, unsigned int rowBits) const {
  const S_ROW_EX* rx = t ? static_cast<const S_ROW_EX*>(t->rowex) : nullptr;
  int n = 0;
  for (int i = 0; rx && i < t->nRow; i++)
    if (rowQualifies(t, i, rowBits) && (rx[i].mask & bits)) n++;
  return n;
}

void VekTable::setSelectionRowexMask(unsigned int bits, bool on, unsigned int rowBits) {
  // Extras are made on demand even when bits are being cleared; if that fails, nothing is changed
  // and nothing is reported.
  if (!allocRowex() || !t->rowex) return;
  S_ROW_EX* rx = static_cast<S_ROW_EX*>(t->rowex);
  for (int i = 0; i < t->nRow; i++) {
    if (!rowQualifies(t, i, rowBits)) continue;
    if (on) rx[i].mask |= bits;
    else rx[i].mask &= ~bits;
  }
}

KivBitSet VekTable::rowBitMask(unsigned int bits, bool value, int* count) const {
  int n = t ? t->nRow : 0;
  KivBitSet set(n);
  int c = 0;
  for (int i = 0; i < n; i++) {
    // Without row masks no row has the bits, so value false selects every row and value true none.
    bool has = t->ms && (static_cast<unsigned int>(t->ms[i]) & bits);
    if (has == value) {
      set.setBit(i);
      c++;
    }
  }
  if (count) *count = c;
  return set;
}

// ---- SQL bookkeeping

S_VAIIAY* VekTable::setSqlPKeyColumn(int col) {
  if (!isColumn(col) || t->tbty[col] != WD_IARRAYCONST) return nullptr;
  S_VAIIAY* a = static_cast<S_VAIIAY*>(t->tb[col]);
  // This is the same bit that isProtected tests, so marking a column also shields it from row
  // copies and additions. Marks on other columns stay, and findSqlPKeyColumn returns the first
  // marked one.
  a->flags |= kSqlPKeyFlag;
  return a;
}

S_VAIIAY* VekTable::findSqlPKeyColumn(int* index) const {
  if (index) *index = -1;
  for (int c = 0; t && t->tb && c < t->nCol; c++) {
    if (!isColumn(c) || t->tbty[c] != WD_IARRAYCONST) continue;
    S_VAIIAY* a = static_cast<S_VAIIAY*>(t->tb[c]);
    if (!(a->flags & kSqlPKeyFlag)) continue;
    if (index) *index = c;
    return a;
  }
  return nullptr;
}

void VekTable::markRowUpdated(int row, int col) {
  if (!t || !(t->flags & TB_SQL_LINKED) || row < 0 || row >= t->nRow) return;
  if (!allocRowex() || !t->rowex) return;
  S_ROW_EX& rx = static_cast<S_ROW_EX*>(t->rowex)[row];
  rx.mask |= kRowChanged;
  // Column 3 sets bit 0x8, on top of columns noted earlier for the row. The 64-bit constant is
  // needed for shifts past the width of an int.
  if (col >= 0 && col < 64) rx.updatedCols |= 1ULL << col;
  else rx.updatedCols = kAllColumns;  // -1 and 64 or more: every column
}

KivStringVector VekTable::columnNamesForSqlUpdate() const {
  if (!t) return KivStringVector();
  KivStringVector all = columnNames(true);
  KivStringVector names(0);
  const S_ROW_EX* rx = static_cast<const S_ROW_EX*>(t->rowex);
  for (int i = 0; rx && i < t->nRow; i++) {
    if (!(rx[i].mask & kRowChanged)) continue;
    // One row changed as a whole settles the answer, so the scan ends there. If no changed row
    // names a column, the full list is returned as well.
    if (rx[i].updatedCols == kAllColumns) return all;
    for (int c = 0; c < t->nCol && c < 63; c++)
      if (rx[i].updatedCols & (1ULL << c)) names.append(all[c]);
  }
  return names.size() ? names : all;
}

// ---- rows of a generic table

bool VekTable::addTableRows(const KivTable& source, int mode, int position) {
  if (!t) return false;
  int n = source.rowCount();
  if (n == 0) return true;
  if (t->nCol == 0) return setFromTable(source);
  if (mode == 0 && source.columnCount() != t->nCol) return false;
  if (position == -1) position = t->nRow;
  // New real cells start as plain zeros here, unlike in insertRowsFromTable. A failure while
  // filling returns false with the inserted rows left in the table.
  if (!insertRows(position, n, false)) return false;
  const KivMap<KivString, int> byName = mode == 1 ? columnNameSearch() : KivMap<KivString, int>();
  bool inBuffer = isInBuffer();
  for (int h = 0; h < source.columnCount(); h++) {
    const int d = destinationColumn(source, h, mode, byName);
    if (!isColumn(d) || isProtected(t, d)) continue;
    const KivVariant& cells = source.columns[h].values;
    for (int i = 0; i < n; i++) {
      if (!setVariantElement(t->tbty[d], t->tb[d], position + i, cells.elementAt(i), inBuffer))
        return false;
      markRowUpdated(position + i, -1);
    }
  }
  return true;
}

bool VekTable::setTableRows(const KivTable& source, const NumVector<int>& rows, int mode, bool markUpdated) {
  if (!t) return false;
  int n = source.rowCount();
  // rows[i] is the destination of source row i, so the counts must agree. Extra source columns in
  // mode 0 are dropped by isColumn, without the equal-count demand of addTableRows.
  if (rows.size() != n) return false;
  const KivMap<KivString, int> byName = mode == 1 ? columnNameSearch() : KivMap<KivString, int>();
  bool inBuffer = isInBuffer();
  for (int h = 0; h < source.columnCount(); h++) {
    const int d = destinationColumn(source, h, mode, byName);
    // Refreshing rows in place writes their keys as they are: unlike a
    // row insertion, the key and auto-number columns are not protected.
    if (!isColumn(d)) continue;
    const KivVariant& cells = source.columns[h].values;
    for (int i = 0; i < n; i++) {
      int r = rows[i];
      // A row number outside the table is skipped, and the other rows are still written.
      if (r < 0 || r >= t->nRow) continue;
      if (!setVariantElement(t->tbty[d], t->tb[d], r, cells.elementAt(i), inBuffer)) return false;
      if (markUpdated) markRowUpdated(r, -1);
    }
  }
  return true;
}
