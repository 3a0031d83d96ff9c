// ZDB tables: the column objects (numeric, string and encoded-value
// columns) that hold one row's values and describe themselves in the extra
// header of the file, the table layout TableEssence that writes and reads
// headers and rows through them, and TessEval, the filter scan over the
// rows of a file.
#ifndef VKB_TABLES_INDEXED_ZDB_H
#define VKB_TABLES_INDEXED_ZDB_H

#include <cstdint>  // for the column value
#include <cstdio>   // for FILE

#include "base/eval/kiveval.h"
#include "base/eval/kivfindex.h"
#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "tables/indexed/ress.h"

class OBinStream;
class IBinStream;

// One column: its field type and name, and its value in the current row.
// Shared through URefPointer.
class ColumnPack {
public:
  enum : int { NumericKind = 1, StringKind = 2, ObjectKind = 3 };
  enum : int { HiddenFlag = 1 };  // no counterpart in a shell table

  explicit ColumnPack(RESS_FIELD_TYPE type);
  virtual ~ColumnPack();
  ColumnPack(const ColumnPack&) = delete;
  ColumnPack& operator=(const ColumnPack&) = delete;

  // What the column adds to its header after kind, name and flags.
  virtual bool writeHeader_v(OBinStream& s) const;
  virtual bool readHeader_v(IBinStream& s);
  // The current value in the field's row form.
  virtual bool writeValue_v(OBinStream& s) const;
  virtual KivVariant getAsVariant_v() const;
  virtual KivVariantType variantType() const;

  // 1 signed, 2 unsigned, 3 real, 4 string, 0 otherwise.
  static int memStrorageType(RESS_FIELD_TYPE type);
  // Parses the first n characters as the column's number.
  bool setValueFromString(unsigned long n, const char* chars);
  bool writeHeader(OBinStream& s) const;
  // Name, flags and readHeader_v; the kind byte is read by createFromBinary.
  bool readHeader(IBinStream& s);
  // The value of a present field whose row length is n.
  bool readValue(unsigned long n, IBinStream& s);
  // Read a value of the column's type without keeping it (out may be null).
  bool readValueInt(IBinStream& s, int* out) const;
  bool readValueDouble(IBinStream& s, double* out) const;
  // Appends the column's field to a layout; fixed strings are refused.
  bool addTo(RawEssence* raw, bool nullable) const;
  // The column of a field from its header in the file, or null.
  static ColumnPack* createFromBinary(IBinStream& s, RESS_FIELD_TYPE type);

  RESS_FIELD_TYPE type;
  int kind;
  KivString name;
  int flags;
  union {
    int64_t i;  // integer types
    double d;   // types 9 and 10
  } value;
  int storage;
  unsigned long length;
  KivString text;
  bool hasValue;
  int refCount;

protected:
  ColumnPack(RESS_FIELD_TYPE type, int kind);
};

// A text column (kind 2, type 103).
class ColumnPack_String : public ColumnPack {
public:
  ColumnPack_String();
  ~ColumnPack_String() override;

  bool writeHeader_v(OBinStream& s) const override;
  bool readHeader_v(IBinStream& s) override;
  bool writeValue_v(OBinStream& s) const override;
  KivVariant getAsVariant_v() const override;
  KivVariantType variantType() const override;

  // Copies the current value's length bytes from the stream to out.
  bool readValueDirect(IBinStream& s, char* out);

  KivString source;  // the text written for the current row
  KivString headerText1;
  KivString headerText2;
};

// A column of encoded values of one variant type (kind 3, type 103).
class ColumnPack_Object : public ColumnPack {
public:
  // binaryVersion is the type's header code; 0 for a column read from a file.
  ColumnPack_Object();
  explicit ColumnPack_Object(KivVariantType objectType);
  ~ColumnPack_Object() override;

  bool writeHeader_v(OBinStream& s) const override;
  bool readHeader_v(IBinStream& s) override;
  bool writeValue_v(OBinStream& s) const override;
  KivVariant getAsVariant_v() const override;
  KivVariantType variantType() const override;

  // Encodes the value into text with binaryVersion.
  bool setValue(const KivVariant& v);

  KivVariantType objectType;
  unsigned short binaryVersion;
};

// A ZDB layout: one column per field, the field layout, table-level data of
// the extra header and the row index of the open file. Shared through
// URefPointer.
class TableEssence {
public:
  TableEssence();
  virtual ~TableEssence();
  TableEssence(const TableEssence&) = delete;
  TableEssence& operator=(const TableEssence&) = delete;

  // Appends a nullable column (shared) under the name; null does nothing.
  void addColumn(ColumnPack* column, const KivString& name);
  int findColumnByName(const KivString& name) const;
  int findColumnByType(KivVariantType type) const;
  bool isCompatibleWith(const TableEssence& o) const;
  void clearRowData();

  // The whole file header, X and the extra header included.
  bool writeHeader(OBinStream& s) const;
  bool readHeader(IBinStream& s);
  bool readHeader(FILE* f);
  bool readHeaderExtra(IBinStream& s, unsigned long x);
  // Reads the field layout and leaves the file at the first row.
  bool begin(FILE* f);

  bool writeRow(OBinStream& s);
  // A row held in memory, from its signature.
  bool readRow(IBinStream& s);
  bool readRowBody(IBinStream& s);
  // False with *ok true: no more rows; false with *ok false: damage.
  bool readNextRow(FILE* f, bool* ok, KivString& buffer);
  bool createIndex(FILE* f, RawEssence::Progress progress);
  // The single failure exit of the readers.
  bool readError() const;

  GVector<URefPointer<ColumnPack>> columns;
  RawEssence raw;
  KivBitSet headerBits;
  GVector<int> headerInts;
  GVector<double> headerReals;
  GVector<KivString> headerStrings;
  KivFindex index;
  int refCount;
};

// A filter expression evaluated on the current row of a table: names are
// the table's columns.
class TessEval : public KivEval {
public:
  explicit TessEval(TableEssence* table);
  ~TessEval() override;

  KivVariant funcI(int id, const KivVariantVector& args) const override;
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  // One bit per row read, in file order, up to maxHits matches (-1: no
  // limit); a null set on damage or without a table.
  KivBitSet runSelectQuery(FILE* f, int maxHits);

  TableEssence* table;  // not owned
};

#endif
