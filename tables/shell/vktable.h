// The table engine VKTable: a working copy of a table outside the shell's
// table store (named column and header entries, each owning its cells),
// opened over a shell table or set up directly, filled by the group-by,
// join and split, and written back into the shell with create or append.
// Also the comparison state and the two index comparisons for sorting and
// searching table cells, and the sorted key order of group and join.
#ifndef VKB_TABLES_SHELL_VKTABLE_H
#define VKB_TABLES_SHELL_VKTABLE_H

#include <cstdint>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/numvector.h"

struct S_VATB;
class VKTableGrp;

// One column or header of an engine. Cells by type: 12 int, 14 double with
// an optional qualifier byte per cell (spec, null while every cell is
// plain), 16 owned texts (a cell may be null), 40 owned items of itemKind
// (a cell may be null); 10 one owned text (headers only).
class VKTableEntry {
public:
  VKTableEntry(const KivString& name, const char* text);                  // 10
  VKTableEntry(const KivString& name, char* const* texts, int n);         // 16, copies
  VKTableEntry(const KivString& name, const int* values, int n);          // 12
  VKTableEntry(const KivString& name, const double* values, int n);       // 14, plain
  VKTableEntry(const KivString& name, void* const* items, int kind, int n);  // 40, copies
  // Fresh cells: 0, ND reals, no texts, no items.
  VKTableEntry(const KivString& name, int type, int n, int kind, int position);
  ~VKTableEntry();
  VKTableEntry(const VKTableEntry&) = delete;
  VKTableEntry& operator=(const VKTableEntry&) = delete;

  // Keeps the first n cells; false (nothing changed) for n above count.
  bool resize(int n);
  // Frees every cell and the buffers.
  void freeColumn();
  // One more cell at the end, a copy of cell i; false after the report.
  bool appendCopyOf(int i);
  // A real cell with its qualifier (bytes made on first need).
  bool setReal(int i, double value, int qualifier);
  int qualifier(int i) const { return spec ? spec[i] : 0; }
  // Room for n cells without changing count; false after the report.
  bool reserve(int n);
  // At least n cells, the new ones zero (plain 0 reals); false after the
  // report.
  bool extend(int n);

  int* ints() const { return static_cast<int*>(data); }
  double* reals() const { return static_cast<double*>(data); }
  char** texts() const { return static_cast<char**>(data); }
  void** items() const { return static_cast<void**>(data); }

  KivString name;
  int type;
  int itemKind;
  int count;
  int position;      // place in the created table; -1: its index
  void* data;
  unsigned char* spec;
  int capacity;      // cells the buffer holds (geometric growth)

private:
  size_t cellSize() const;
};

class VKTable {
public:
  // Opens over record: with wrap a copy of its columns and headers is taken
  // and the shell table deleted (kept, its texts copied, with keep);
  // otherwise only its name and row count.
  VKTable(S_VATB* record, bool wrap, bool append, bool keep = false);
  // Direct set-up: no record, no name, no entries.
  explicit VKTable(int nRow);
  ~VKTable();
  VKTable(const VKTable&) = delete;
  VKTable& operator=(const VKTable&) = delete;

  // Names the table to create; false after [3813], [3860] or [3812]. An
  // existing table of the name is deleted unless in append mode.
  bool setName(const KivString& text);
  // The checks and naming of setName; nothing is deleted.
  bool acceptName(const KivString& text);
  // A legal column name not yet used by a column entry.
  KivString columnName(const KivString& requested, const KivString& prefix) const;
  // The spreadsheet name of start (or the first free one from it).
  KivString autoColumnName(int start, bool unique) const;
  int name2index(const KivString& text) const;
  // The own name of descriptor i of record (arrays only), else null.
  const char* columnName(int i) const;
  int columnIndex(const char* fullName) const;
  static bool exists(const char* text);
  // A column entry of type 12, 14, 16 or 40 with nRow fresh cells.
  bool createColumn(const KivString& text, int type, int kind, int position);
  // A copy of row i appended; the new row's index, 0 without columns, -1
  // after an allocation failure.
  int cloneRow(int i);
  // String columns of whole numbers become integer or real columns.
  void convertColumns(int strictEmpty);
  // The table into the shell (rows: engine rows in order, or all).
  bool create(const NumVector<int>& rows);
  bool append(const NumVector<int>& rows);

  // The commands' engines.
  static int groupTableColumn(const char* outputName, int table, VKTableGrp* list, int n,
                              const char* separator);
  static int join(S_VATB* t1, int c1, S_VATB* t2, int c2, const char* outputName,
                  const char* columnText, const char* const* columnList, int nColumnList,
                  int mode, long stereo);
  static int splitColumn(S_VATB* table, int column, const char* separator, const char* newName);

  S_VATB* record;
  std::vector<VKTableEntry*> columns;
  std::vector<VKTableEntry*> headers;
  KivString name;
  int nRow;
  unsigned int flags;  // 2 append mode, 4 an existing table of the name
  // A wrapping open that could not copy every cell: the shell table stays
  // and the engine must not be written.
  bool incomplete = false;
};

// The comparison state of VKTableCompareIdx and VKTableSortCompare, set
// just before each sort or search.
extern int VKTableCompareColunmType;
extern int VKTableCompareColunmType2;
extern const void* VKTableCompareColunmPtr;
extern const int* VKTableCompareColunmOrder;
// The canonical text of a chemical item; null while no writer is
// installed (chemicals then compare by their item comparison).
extern const char* (*VKTableCompareSmilesFunc)(const void* item);

// Cells a and b of the array (pointers to their indexes): ascending, ties
// by the order array when set. A real NaN orders after every number.
int VKTableCompareIdx(const void* a, const void* b);
// A key (pointer to an int, a double, the text, or the item) against the
// cell of index *c; no tie-break.
int VKTableSortCompare(const void* key, const void* c);
// The rows 0..n-1 of a key column (shell array of word type type) in the
// order of VKTableCompareIdx, ties by row, for the group's runs of equal
// keys and the join's searches. Integer and real keys are sorted by a
// stable radix sort and kept beside their rows, so that runs and searches
// read them in order instead of through the column; other kinds sort
// through the comparison state, which this sets.
class VKTableKeyOrder {
public:
  VKTableKeyOrder(const void* array, int type, int n);

  // Whether the keys at sorted places p and p + 1 are equal: integers and
  // reals by value (a NaN equals nothing), texts by their bytes, items by
  // their comparison.
  bool sameAsNext(int p) const;
  // The row the POSIX bsearch probe over the sorted rows meets first
  // with a key equal to key (as VKTableSortCompare takes it), or -1.
  int search(const void* key) const;
  // search for the key of every row of keys (integers or reals of this
  // kind), by row; searched in key order, so that neighbouring searches
  // share their probes. Empty for other kinds.
  std::vector<int> searchAll(const VKTableKeyOrder& keys) const;

  std::vector<int> rows;

private:
  const void* array;
  int type;
  // Integer and real keys in sorted order, as unsigned numbers of the same
  // order (a signed zero as +0, every NaN as one value above +INF).
  std::vector<uint32_t> keys32;
  std::vector<uint64_t> keys64;
};
// The POSIX bsearch probe over the n indexes of order: the first probe
// that compares equal, or -1.
int vkTableSearch(const void* key, const int* order, int n);

// The own name of column col of table t: its name after the first ".".
const char* ownColumnName(const S_VATB* t, int col);

// A column that holds no cells of its table (count other than nRow, as
// for a virtual column): refused with [3857]. 1 when the column is usable.
int checkTableColumnCells(const S_VATB* table, int column);

#endif
