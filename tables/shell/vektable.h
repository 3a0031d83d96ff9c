// The table record's three homes and its handle VekTable: a shell table in
// the table store, a table in the result buffer (freed with the buffer) and
// a free-standing heap table (flag 0x200000, freed by kill); the handle's
// life operations, lookups of columns and headers by name, and the rules
// for good column names.
#ifndef VKB_TABLES_SHELL_VEKTABLE_H
#define VKB_TABLES_SHELL_VEKTABLE_H

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/values/gvector.h"          // for columnTypes
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"  // for the name lists
#include "base/values/numvector.h"        // for row lists and column maps

struct S_VAANY;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAPTAY;
struct S_VADB;
struct S_VAII;
struct S_VAST;
struct S_VAMT;
struct S_VATB;
class Chemical;
class ChemicalData;
class KivTable;
class OBinStream;
template <class T> class UMatrix;
class KivVariant;
class KivVariantVector;
class KivBitSet;
class TableSignature;
template <class K, class V> class KivMap;

// The extras of one row (the table's rowex holds one per row when present).
struct S_ROW_EX {
  unsigned int mask;               // 0x2 changed since the SQL write-back
  short height;                    // display height of the row's group
  unsigned char label;             // colour label, 0 for none
  unsigned char reserved;
  unsigned long long updatedCols;  // changed columns for the write-back
};

// The adder of every column and header: records of the kinds in types (even
// or odd codes) named by names, made in the table's home and spliced in at
// pos (-1: after the last column, or after the last header for headers).
// The new records, or the null vector after "Wrong argument for pos in
// addNewCol", "Data already there" or a refusal; *namesKept (when given)
// tells whether every descriptor got exactly the name asked for.
GVector<void*> addNewColHdr(S_VATB* table, const GVector<int>& types, const KivStringVector& names,
                            int pos, bool isHeader, bool* namesKept);
// One column through addNewColHdr; the new record or null.
void* addNewColumn(S_VATB* table, int type, const KivString& name, int pos, bool* namesKept);
// One header through addNewColHdr; the new record or null.
void* addNewHeader(S_VATB* table, int type, const KivString& name, int pos, bool* namesKept);
// A new result-buffer table of the string array's columns of table, in
// their order (names matching no column skipped); with flags bit 0x4000
// every header of table follows as a variant header.
S_VATB* tbColumnSelection(S_VATB* table, const S_VASTAY* names, unsigned int flags);
// Frees a free-standing table's descriptor record with what it holds.
void freeTableDescriptor(void* record, int type);

// A table record with room for nCol + nHeader descriptors (left for the
// caller to fill) and nRow row words of 1: in the result buffer, or on the
// heap marked free-standing. Null when the record cannot be had.
S_VATB* newTable(bool inBuffer, int nCol, int nHeader, int nRow);
// The text after the first point of text, or text itself (not a copy).
const char* checkcolname(const char* text);

// A handle on a table record; it owns nothing, and every operation answers
// false, null, 0 or -1 for a null handle.
class KivColor;

class VekTable {
public:
  static const char* const molecularNameColumn;          // "Molecule Name"
  static const char* const molecularNameColumnInternal;  // "NAME_"

  VekTable() : t(nullptr) {}
  explicit VekTable(S_VATB* record) : t(record) {}

  S_VATB* record() const { return t; }
  bool isNull() const { return t == nullptr; }

  // Life.
  void make(int nRow);           // a new free-standing table
  void makeInBuffer(int nRow);   // a new result-buffer table
  // A new table (result buffer or free-standing) of one column per value,
  // rows the first value's length; named A, B, ... without names.
  void make(const KivVariantVector& values, const KivStringVector& names, bool inBuffer);
  // The table variable `name`: a new one, or the existing table emptied of
  // its descriptors; null after the variable machinery's refusal.
  void makeInShell(const KivString& name, int nRow, bool unused);
  bool isInBuffer() const;
  // Frees a free-standing table and nulls the handle; other homes stay.
  void kill();
  // Deletes the shell table variable holding the record, descriptors too.
  static void killInShell(VekTable table);
  // Gives a table without rows and columns its rows; false otherwise.
  bool resizeEmptyTable(int nRow);

  // Checks and indices.
  bool assertCorrectness() const;
  int descIndex(const S_VAANY* record) const;

  // Lookups: the first descriptor of the name decides; a different type
  // (or item kind) gives null. The parray lookups set *index even then.
  S_VAIIAY* findIarrayColumnByName(const char* name, int* index = nullptr) const;
  S_VADBAY* findRarrayColumnByName(const char* name, int* index = nullptr) const;
  S_VASTAY* findSarrayColumnByName(const char* name, int* index = nullptr) const;
  S_VAPTAY* findParrayColumnByName(const char* name, int kind, int* index = nullptr) const;
  S_VADB* findRHeaderByName(const char* name, int* index = nullptr) const;
  S_VAPTAY* findParrayHeaderByName(const char* name, int kind, int* index = nullptr) const;
  // Headers whose name begins with name, ignoring case.
  S_VAPTAY* findParrayHeaderByNameStart(const char* name, int kind, int* index = nullptr) const;
  // The first string column flagged 0x200000, else the first string column.
  int findNameColumn() const;
  bool isEmptySarrayColumn(int col) const;
  int maxColLength() const;

  // Column names.
  KivString validColumnName(const KivString& text) const;
  // A good name whose full name is free for a variable of word type type;
  // *index gets the index of such a variable of that name, else -1.
  KivString validNewColumnName(const KivString& text, int type, int* index) const;
  // Appends to names a good name made from text (a letter name for an
  // empty text) that names does not hold yet.
  static KivString& addValidColumnName(int prefixLength, KivStringVector& names,
                                       const KivString& text);
  // The same for a list that grows by many names: index holds the names
  // of the list and the numbers tried after each name, so that each new
  // name costs the same however long the list is. The list takes names
  // only through this call.
  struct ColumnNameIndex {
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, unsigned> next;  // by name: the first number not tried
  };
  static KivString& addValidColumnName(int prefixLength, KivStringVector& names,
                                       const KivString& text, ColumnNameIndex& index);
  static KivStringVector makeValidNames(int prefixLength, const KivStringVector& texts);
  KivStringVector columnNames(bool shortNames) const;
  GVector<int> columnTypes() const;

  // True when most of the first 20 strings parse as SMILES (f / n <= 0.3
  // in single precision, n the whole count).
  static bool isSmiles(const S_VASTAY* array);
  // The colour of row mark `mark`: 0x010101 (no colour) for 0, else piece
  // mark - 1 of the setting GUI.tableRowMarkColors (tables/shell/arrayextra.cpp).
  static KivColor labelColor(int mark);

  // ---- cells as variants and texts (tables/shell/tablevariant.cpp)
  // Mapping C: the column word type for values of a variant type, with the
  // parray item kind (0 for other columns) in *itemKind.
  static int columnVekType(int variantType, int* itemKind = nullptr);
  // Mapping D: the variant type of one element of a column.
  static int columnElementVariantType(int type, int itemKind);
  // The same for descriptor col; 42 outside the descriptors.
  int columnElementVariantType(int col) const;
  static KivVariant elementAsVariant(int type, const void* array, int index);
  // Stores v into element index; true when it now holds the converted value.
  static bool setVariantElement(int type, void* array, int index, const KivVariant& v,
                                bool inBuffer);
  // The element's text (reals by format, else s_realFormat; a format that is
  // not one conversion of the kind is replaced); null outside the array.
  static KivString elementAsString(int type, const void* array, int index, const char* format);
  static KivStringVector arrayAsSVector(int type, const void* array, const char* format);
  // Row row's cells from the values named by the columns' short names
  // (other keys ignored, columns without a key kept); false for a row
  // outside the table.
  bool setRowFromCollection(int row, const KivMap<KivString, KivVariant>& values);
  // Row row as a map of the columns' short names to their cells.
  KivMap<KivString, KivVariant> rowAsCollection(int row) const;
  // Element i of v into column col for every row i whose mask word shares
  // a bit with mask, in order; false at the first refusal (earlier rows
  // keep their values) and for a vector shorter than the table.
  bool setVariantColumn(int col, const KivVariant& v, unsigned int mask);

  // ---- descriptors (tables/shell/tabledescs.cpp)
  KivString name() const;
  const char* getColumnName(int col, bool shortName) const;
  KivString descFullName(int i) const;
  KivString descName(int i) const;
  KivVariant descAsVariant(int i) const;
  int columnIndex(const KivString& name) const;
  KivVariant getHeader(const KivString& name, const KivVariant& byDefault) const;
  KivString getSHeader(const KivString& name, const KivString& byDefault) const;
  bool deleteHeader(const KivString& name);
  S_VAIIAY* addIarrayColumn(const KivString& name, int pos);
  S_VADBAY* addRarrayColumn(const KivString& name, int pos);
  S_VASTAY* addSarrayColumn(const KivString& name, int pos);
  S_VAPTAY* addParrayColumn(const KivString& name, int kind, int pos);
  // Empty columns through the adder; true (whether added or not) unless
  // the handle is null or the lists differ in length.
  bool addColumns(const GVector<int>& types, const KivStringVector& names, int pos);
  // The column type that holds values of variantType, added empty.
  bool addVariantColumn(int variantType, const KivString& name, int pos);
  // Descriptors of the types that hold the values, filled with them; false
  // when a name had to change (unless fixNames), a column value is not a
  // vector of nRow elements, or a store fails. New descriptors stay.
  bool addVariantDescs_h(bool isHeader, const KivStringVector& names, const KivVariantVector& values,
                         int pos, bool fixNames, const GVector<int>* hints);
  bool addVariantColumns(const KivStringVector& names, const KivVariantVector& values, int pos);
  bool addVariantColumnsFixNames(const KivStringVector& names, const KivVariantVector& values,
                                 int pos);
  bool addVariantHeaders(const KivStringVector& names, const KivVariantVector& values, int pos);
  bool addVariantColumn(const KivString& name, const KivVariant& value, int pos);
  bool addVariantHeader(const KivString& name, const KivVariant& value, int pos);
  // The header of exactly that name takes value; else it is added last.
  bool setHeader(const KivString& name, const KivVariant& value);
  // Columns of the types a signature describes (each entry's lowest
  // variant type through columnVekType), at pos (-1: the end).
  bool addColumns(const TableSignature& signature, int pos);
  // One entry per column: its name and its element type as an array.
  TableSignature signature() const;
  // A copy of source's cells (at rows, or all with the null vector) as a new
  // column; null unless the count equals nRow.
  void* addArrayColumn(const KivString& name, int type, const void* source,
                       const NumVector<int>& rows, int pos);
  void* addArrayFromTable(const VekTable& source, int col, const NumVector<int>& rows, int pos);
  bool deleteDesc(int first, int count);
  bool moveColumn(int from, int to);
  KivMap<KivString, int> columnNameSearch() const;

  // ---- filled columns, headers, selections (tables/shell/tablefill.cpp)
  // An empty column of type 12, 14, 16 or 40 (of kind) at the end; with a
  // null name validNewColumnName of "A".
  void* addColumn(const KivString& name, int type, int kind);
  // Filled columns: the column is added first; data of a length other than
  // nRow leave it there empty and give null. flags are ORed in.
  S_VAIIAY* addIarrayColumn(const KivString& name, const NumVector<int>& values, int pos,
                            unsigned int flags);
  S_VADBAY* addRarrayColumn(const KivString& name, const NumVector<double>& values, int pos,
                            unsigned int flags);
  S_VASTAY* addSarrayColumn(const KivString& name, const KivStringVector& texts, int pos,
                            unsigned int flags);
  // Chemical columns: the records are taken over; the chemicals' records
  // get one more reference each.
  S_VAPTAY* addParrayColumn(const KivString& name, const std::vector<ChemicalData*>& records,
                            int pos);
  S_VAPTAY* addParrayColumn(const KivString& name, const std::vector<Chemical>& chemicals, int pos);
  // The column of that kind and name overwritten, else added; null (nothing
  // done) for a length other than nRow.
  S_VAIIAY* addOrReplaceIarrayColumn(const KivString& name, const NumVector<int>& values, int pos,
                                     unsigned int flags);
  S_VADBAY* addOrReplaceRarrayColumn(const KivString& name, const NumVector<double>& values,
                                     int pos, unsigned int flags);
  // An integer (2), real (3) or string (1) column by the texts' guessed
  // type; 0 when their number is not nRow.
  int addColumnGuessType(const KivString& name, const KivStringVector& texts, int pos,
                         unsigned int flags);
  // addVariantDescs_h with fixed names; a changed name keeps the asked-for
  // one as display name (TOOLS.useLongTableColumns).
  bool addVariantColumnsKeepLongNames(const KivStringVector& names, const KivVariantVector& values,
                                      int pos, const GVector<int>* hints);
  bool addTableColumns(const KivTable& table, int pos, const GVector<int>* hints);
  bool setFromTable(const KivTable& table);
  // Headers: null or false when not added or renamed (a renamed one stays).
  S_VAII* addIHeader(const KivString& name, int value, int pos, unsigned int flags);
  S_VADB* addRHeader(const KivString& name, double value, int pos, unsigned int flags);
  S_VAST* addSHeader(const KivString& name, const KivString& text, int pos, unsigned int flags);
  bool addRarrayHeader(const KivString& name, const NumVector<double>& values, int pos,
                       unsigned int flags);
  bool addSarrayHeader(const KivString& name, const KivStringVector& texts, int pos,
                       unsigned int flags);
  S_VAMT* addMatrixHeader(const KivString& name, int rows, int cols, int pos);
  // The variable table.name takes the value: added at the end when the
  // shell does not know it, false when it is of another type.
  bool setIHeader(const KivString& name, int value);
  bool setRHeader(const KivString& name, double value);
  bool setSHeader(const KivString& name, const KivString& text);
  bool setRarrayHeader(const KivString& name, const NumVector<double>& values);
  bool setMatrixHeader(const KivString& name, const UMatrix<double>& values);
  // A new result-buffer table of copies of the named columns, in order.
  VekTable columnSelection(const char* const* names, int count) const;
  // Every column removed, nRow 0; headers stay.
  bool deleteAllColumns();

  // ---- rows (tables/shell/tablerows.cpp)
  bool allocRowex();
  // Over the rows whose mask word has a bit of rowBits (every row for 0):
  // the OR of their row-extra masks (*andMask the AND), the number whose
  // mask has one of bits, and the bits set or cleared (extras made first).
  unsigned int selectionRowexMask(unsigned int* andMask, unsigned int rowBits) const;
  int countSelectionRowexMaskBit(unsigned int bits, unsigned int rowBits) const;
  void setSelectionRowexMask(unsigned int bits, bool on, unsigned int rowBits);
  // Bit i set when (mask word i has one of bits) == value.
  KivBitSet rowBitMask(unsigned int bits, bool value, int* count) const;
  // SQL bookkeeping: the primary-key integer column (flag 0x80000) and,
  // for SQL-linked tables, the rows and columns changed since the write-back.
  S_VAIIAY* setSqlPKeyColumn(int col);
  S_VAIIAY* findSqlPKeyColumn(int* index) const;
  void markRowUpdated(int row, int col);
  KivStringVector columnNamesForSqlUpdate() const;
  NumVector<int> bitselectedRows(unsigned int bits) const;
  bool insertRows(int start, int count, bool undefinedReals);
  bool deleteRow(int row);
  // The rows from rows on gone in one cut: their cells let go, every column
  // longer than rows (also one longer than the table) and the table
  // shortened to it; the mask words and row extras stay allocated. False
  // without a table or for a negative count.
  bool truncateRows(int rows);
  bool moveRow(int from, int to);
  // Rows of source selected by rowBits inserted before position (-1: at
  // the end), converting each cell to the destination column's kind;
  // source columns that cannot be converted are appended to unconverted.
  bool insertRowsFromTable(const VekTable& source, int position, unsigned int rowBits, bool byName,
                           const NumVector<int>& map, NumVector<int>* unconverted);
  bool assignValuesFromTable(const VekTable& source, int first, const NumVector<int>& rows,
                             const NumVector<int>& map, NumVector<int>* unconverted);

  // All rows of a generic table inserted before row position (-1: at the
  // end), columns matched by position (mode 0) or by name (mode 1); a table
  // without columns takes the source's columns.
  bool addTableRows(const KivTable& source, int mode, int position);
  // Source row i written over row rows[i] (rows outside the table skipped),
  // columns matched as addTableRows does, key columns included; false for
  // a row list of another length than the source's rows, or at the first
  // cell that cannot be stored (the cells stored so far stay).
  bool setTableRows(const KivTable& source, const NumVector<int>& rows, int mode, bool markUpdated);

  // ---- text forms (tables/shell/tabletext.cpp)
  // HTML table markup and a TeX tabular of the columns, with the heading
  // row of the columns' short names when heading.
  KivString showAsHtml(bool heading) const;
  KivString showAsTex(bool heading) const;
  // " %d rows of itb-stream: %s\n": the rows carrying selection bit rowBit
  // (every row for 0) and the column names; 1.
  int showBinaryInfo(int rowBit) const;

  // ---- distinct values (tables/shell/sarraytable.cpp)
  // The distinct values of column col, each flagged 1 once a row without
  // the hidden bit 28 holds it; with maxCount (not -1) the scan stops one
  // key past it and *truncated tells whether it did. The null map for a
  // column of another kind.
  KivMap<KivVariant, unsigned int> uniqueValuesFor(int col, int maxCount, bool* truncated) const;

  // ---- the binary row pipe (tables/shell/rowpipe.cpp)
  // The record of row row (magic, length, names, values) appended to s;
  // false when a write failed.
  bool writeRowBinary(int row, const KivStringVector& names, OBinStream* s) const;
  // The records of the rows carrying selection bit rowBit to f, or the
  // summary line of showBinaryInfo when f is a terminal; true when all
  // were written and f flushed.
  bool writeBinaryPipe(FILE* f, int rowBit) const;

  // ---- views (tables/shell/tableviews.cpp)
  // Views are texts {name,{hidden..},{column filter ..},fixed} kept in the
  // string-array header "VIEWS", index i its string i. Texts are read as
  // literals only (strings, numbers, braces, commas); a text with a name or
  // a call counts as unreadable.
  // The view text of the present display state of the columns.
  KivString currentView(const KivString& name) const;
  // Appends currentView (name) to the views; true.
  bool storeCurrentView(const KivString& name);
  // The hidden and fixed flags and the filter texts of the columns from a
  // view text; false (nothing changed) for a text that does not read as a
  // collection. Columns of a result-buffer table that have no display
  // extras get none (nothing would free them), and so no filter.
  bool setCurrentView(const KivString& text);
  // View index; the null string outside the views.
  KivString viewAt(int index) const;
  // All views (the null vector when there are none); names entry i gets
  // the name of view i (null when it does not read).
  KivStringVector getViews(KivStringVector* names) const;
  // View index under another name, in the evaluator's text form (the
  // double-quoted form when a text holds a line feed, which single quotes
  // cannot).
  void renameView(int index, const KivString& name);
  void removeView(int index);
  // Matrix headers of nRow by nRow, with the distance flag 0x1000 unless
  // all; and those of nRow rows whatever their columns.
  GVector<S_VAMT*> listDistanceMatrices(bool all) const;
  GVector<S_VAMT*> listParallelMatrices() const;

  // ---- plots (tables/shell/tableplots.cpp)
  // The handle of a plot description: the first "name=" field's value, or
  // the null string.
  static KivString plotGetName(const KivString& description);

  // ---- generated columns (tables/shell/tableeval.cpp)
  // Entry 0 of column col's expressions, or the null string when it has
  // none (an empty text counts as none).
  KivString columnGeneratingEval(int col) const;
  bool hasColumnGeneratingEvals() const;
  // Every generated column recomputed in dependency order for the rows
  // whose mask word shares a bit with rowMask, l_info off meanwhile; false
  // after the first column that failed (its message printed).
  bool recalculateRows(unsigned int rowMask);
  // The same for one row or a list of rows: they alone carry row bit 30
  // (which stays set) and are recomputed under that mask. Indices outside
  // the table are skipped.
  bool recalculateRow(int row);
  bool recalculateRows(const NumVector<int>& rows);

  // ---- the add command's forms (tables/shell/tableadd.cpp)

  // ---- display, format and label commands (tables/shell/tableformat.cpp)
  // The 3D browse mode. On: the lock column "L" (flag 0x4000) right after
  // the chemical column "mol", the order column "O" last (flags 0x8000 and
  // 0x2000, cells 1 to nRow), and the headers "lockAction" and "cursor" made
  // from the non-empty actions with "yes" (notSimple) or "no"; a column of
  // either name and another type first moves to a free name. False after
  // "Table %s has no 'mol' column", or when a column cannot be moved or
  // added. Off: both integer columns deleted, both headers emptied.
  bool setBrowseMode(bool off, bool notSimple, const KivString& lockAction, const KivString& cursorAction);
  // The integer column of the browse mode named name, made at pos when
  // absent; null when it cannot be had.
  S_VAIIAY* browseColumn(const char* name, int pos);
  // Bit 26 (fixed row) of the rows selected in rowMask set, or cleared.
  void setFixedRows(unsigned int rowMask, bool on);

  // ---- find, move and result names (tables/shell/tablefind.cpp)

  // ---- cells, ranges and groups (tables/shell/tablecells.cpp)
  double elementAsReal(int col, int row) const;
  bool isNullValue(int col, int row) const;
  int elementCompare(int col, int row1, int row2) const;
  int calcSortOrder(int col) const;
  KivBitSet columnNDMask(int col) const;
  void getColumnRange(int col, double* minimum, double* maximum) const;
  NumVector<double> columnAsRVector(int col) const;
  void pivotColumn(int col, bool on);
  int groupSizeAt(int col, int row, int* visibleOffset, int* groupStart) const;
  int rotateElementInGroup(int col, int row, int step);
  void setGroupHeight(int col, int row, int height);

private:
  bool isColumn(int col) const;
  int findTyped(const char* name, bool headers, int type, int* index) const;
  S_VAPTAY* findParray(int i, int kind, int* index) const;

  S_VATB* t;
};

#endif
