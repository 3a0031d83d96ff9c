// KivTable: the plain in-memory table of the base library. Named columns of
// typed values, held column by column as one vector-valued KivVariant each,
// with a per-column attribute and per-row flags that the table only
// carries; types guessed and widened as text rows arrive; CSV text in both
// directions and a binary record.
#ifndef VKB_BASE_EVAL_KIVTABLE_H
#define VKB_BASE_EVAL_KIVTABLE_H

#include <cstdint>  // for the attribute and flag widths
#include <cstdio>   // for FILE

#include "base/values/gvector.h"          // for the column and row lists
#include "base/values/kivstring.h"        // for names
#include "base/values/kivstringvector.h"  // for the name list
#include "base/values/kivvariant.h"       // for the column values

class KivIn;
class KivVariantVector;
class OBinStream;
class IBinStream;
template <class T> class NumVector;

// 1: the first line holds the column names; any other value: it is data.
enum TableReadHeaderMode : int { TableHeaderAsData = 0, TableHeaderNames = 1 };

// One column: all its values as one vector value (a NullVector while no
// value has a type) and an integer the table carries unchanged.
struct KivTableColumn {
  KivTableColumn();
  KivVariant values;
  int32_t attribute;
};

struct KivTableRow {
  uint16_t flags = 0;
};

class KivTable {
public:
  // Progress reports of the file reader: a text and a number.
  typedef int (*Progress)(const char* text, int value);

  // ---- structure ----
  // Takes the names and one column per name: typed default vectors of the
  // row count with a type list, NullVectors without one. A type list of
  // another length changes nothing.
  void setColumns(const KivStringVector& names, const GVector<KivVariantType>& types);
  // A column of the type's empty values, one per row.
  void addColumn(const KivString& name, KivVariantType type);
  // NullVector columns up to n; the names are left short.
  void extendColumnNumber(int n);
  void generateColumnNames(int n);
  void generateMissingColumnNames();
  int findColumnByName(const KivString& name, StringCmpMode mode) const;
  KivVariantVector columnVariants() const;
  bool isCorrect() const;

  int columnCount() const { return columns.size(); }
  int rowCount() const { return rows.size(); }
  KivVariantType columnType(int column) const { return columns[column].values.elementType(); }
  KivVariant cell(int row, int column) const { return columns[column].values.elementAt(row); }

  // ---- rows ----
  void resizeEmptyTable(int n);
  void growToSize(int n);
  void setRow(int row, const KivVariantVector& values);
  // The new row's index; -1 (nothing changed) for a value count that does
  // not fit, or a map entry outside the columns. With wideIntegers an Int
  // column taking a value beyond 32 bits becomes a collection of its values
  // (query results); without, it is held at the nearest end of the 32-bit
  // range, as a shell table's Int column holds it.
  int appendRow(const KivVariantVector& values, const NumVector<int>& columnMap, bool wideIntegers = false);
  // One row from texts or values, widening column types; nothing when the
  // table has fewer columns than the row has items.
  void resizeSetRowGuessTypes(int row, const KivStringVector& texts,
                              const GVector<KivVariantType>& types);
  void resizeSetRowGuessTypes(int row, const KivVariantVector& values);

  // ---- text and binary forms ----
  // Appends the table as CSV; option bit 0 writes the names first (false
  // without names).
  bool writeAsCsvTo(KivString& out, char separator, unsigned options) const;
  // Every record is data, whatever the mode; the columns are named A, B ...
  void readFromCsvFile(char separator, FILE* file, TableReadHeaderMode mode, Progress progress);
  void readFromCsvInput(KivIn& in, const KivString& separators, TableReadHeaderMode mode,
                        char comment, const GVector<KivVariantType>& types);
  void readFromCsvInputString(const KivString& text, const KivString& separators,
                              TableReadHeaderMode mode, const GVector<KivVariantType>& types);
  bool writeBinary(OBinStream* out) const;
  // The table is unchanged when the record does not read.
  bool readBinary(IBinStream* in);

  void swap(KivTable& other);

  KivStringVector names;
  GVector<KivTableColumn> columns;
  GVector<KivTableRow> rows;

private:
  void storeGuessed(int column, int row, const KivString& text,
                    const GVector<KivVariantType>& types);
  void storeWidened(int column, int row, const KivVariant& value);
  void setRowCount(int n);
  void nullFrom(int column, int row);
};

#endif
