// The client-side column model: SqlColumn (a column as the database sees it,
// with the fit and widening rules between columns), SqlField (a column as
// the engine sees it, with its one-line text form) and SqlFieldVector (an
// ordered field list with the list builders of the query and command code).
// Plain values; none holds a session.
#ifndef VKB_SQL_CLIENT_VKSQLFIELD_H
#define VKB_SQL_CLIENT_VKSQLFIELD_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"

class KivStringVector;
template <class T> class NumVector;
template <class K, class V> class KivMap;

// A number clamped to the database integer range [dbIntMin, dbIntMax].
int64_t toDbInt(int64_t n);
// min(n, dbIntMax); a negative n throws VekSqlError 4123 "Negative number n".
int64_t toDbUInt(int64_t n);

class SqlColumn {
public:
  // SQL data category.
  enum DataType : int32_t { DataNumber = 0, DataString = 1, DataDate = 2, DataNull = 3 };

  // Tags selecting the constructor.
  struct Number {};
  struct String {};
  struct Lob {};
  struct Date {};
  struct Boolean {};
  struct KivColor {};

  static const int32_t undefScale;  // 2147483647: a floating-point number
  static const SqlColumn integer;   // "Integer", nullable, precision 9, scale 0

  // The empty column: null name, null category, not nullable, numbers 0.
  SqlColumn() = default;
  SqlColumn(const KivString& name, Number, bool nullable, uint32_t precision, int32_t scale,
            const KivString& defaultValue);
  SqlColumn(const KivString& name, String, bool nullable, uint32_t length, bool fixedLength,
            bool character, const KivString& defaultValue);
  SqlColumn(const KivString& name, Lob, bool nullable, bool character,
            const KivString& defaultValue);
  SqlColumn(const KivString& name, Date, bool nullable, const KivString& defaultValue);
  SqlColumn(const KivString& name, Boolean, bool nullable, const KivString& defaultValue);
  SqlColumn(const KivString& name, KivColor, bool nullable, const KivString& defaultValue);

  // Whether every value of this column can be stored in other.
  bool fits(const SqlColumn& other) const;
  // Narrows this column to fit into other; false when impossible.
  bool makeFit(const SqlColumn& other);
  // Widens this column to hold every value of other as well.
  void generalize(const SqlColumn& other);

  uint32_t num2maxLength() const;  // longest text of a value of a number column
  uint32_t integer2bytes() const;  // bytes of the integer part of a number column
  static uint32_t num2precision(uint64_t n);  // decimal digits of n (1 for 0)

  KivString type() const;              // "INTEGER(9,0)", "VARCHAR(80)", "DATE" ...
  KivString str(bool withName) const;  // one-line description
  SqlColumn toString() const;          // the column as a string column
  // String, Date, Int (fits into integer) or Real; the null category
  // throws VekSqlError 4153.
  KivVariantType getKivVariantType() const;
  uint64_t getResultSize() const;  // buffer bytes of one fetched value
  // A value parsed from its SQL text: Null for a null text; VekSqlError
  // 4153-4156 when the text is not a value of the column's type.
  KivVariant getKivVariant(const KivString& text) const;

  bool operator==(const SqlColumn& other) const;
  bool operator!=(const SqlColumn& other) const { return !(*this == other); }

  KivString name;
  DataType dataType = DataNull;
  bool nullable = false;
  KivString defaultValue;  // SQL text; null: no default
  bool autoPopulated = false;
  uint32_t precision = 0;
  int32_t scale = 0;
  bool unlimited = false;
  uint32_t length = 0;
  bool fixedLength = false;
  bool character = false;
};

// Bits of SqlField::flags.
enum {
  FIELD_NOT_NULL = 0x1,
  FIELD_PKEY = 0x2,
  FIELD_AUTOINC = 0x4,
  FIELD_FIXED = 0x8,
  FIELD_FIXED_BINARY = 0x10,
  FIELD_UNIQUE = 0x20,
  FIELD_MAY_BE_UNIQUE = 0x40,
  FIELD_BINARY = 0x80
};

// The index to create on a column.
enum SqlIndexType : int32_t { IndexNone = 0, IndexPlain = 1, IndexUnique = 2, IndexFulltext = 3 };

class SqlField {
public:
  SqlField() = default;
  SqlField(const KivString& name, KivVariantType type, int32_t length);

  // The standard primary key: Int, not null, key, auto-increment.
  static SqlField primary(const KivString& name);
  // Each run of characters other than letters, digits and "_" becomes "_".
  static KivString makeSqlName(const KivString& text);

  KivString sqlName() const;         // sqlName when non-empty, else name
  KivString typeName() const;        // lower-case value type name
  KivString shortTableName() const;  // tableName after its last "."

  // The text form "source type[(length)] sqlName [pkey] [autoinc] [unique]
  // [fulltext]"; fromString is false at the first failure (members set
  // before it keep their values).
  KivString toString() const;
  bool fromString(const KivString& text);

  KivVariantType type = KV_Null;
  int32_t length = 0;  // size of sized types; 0 unsized
  KivString sqlType;
  KivString name;
  KivString sqlName_;  // the member sqlName; sqlName() answers the name in use
  int32_t flags = 0;
  SqlIndexType indexType = IndexNone;
  KivVariant defaultValue;
  int32_t columnIndex = -1;  // source column from 0; -1 unset
  KivString tableName;       // schema.table
};

// An ordered field list (copy-on-write). The builders with withPkey false
// skip fields carrying FIELD_PKEY; every list keeps the vector's order.
class SqlFieldVector : public GVector<SqlField> {
public:
  SqlFieldVector() {}
  explicit SqlFieldVector(int n) : GVector<SqlField>(n) {}
  SqlFieldVector(const GVector<SqlField>& v) : GVector<SqlField>(v) {}

  NumVector<int> listColumnOrder(bool withPkey) const;
  GVector<KivVariantType> listColumnElementTypes(bool withPkey) const;
  KivStringVector listColumnNames(bool withPkey) const;
  KivStringVector listColumnSqlNames(bool withPkey) const;
  KivStringVector listColumnSqlTypes(bool withPkey) const;
  KivStringVector listColumnNamesAndTypes(bool withPkey) const;  // "mw real"
  // sqlName() of the full-text fields; the null vector when there is none.
  KivStringVector fulltextFieldList() const;
  SqlFieldVector copyNonPkeyFields() const;
  // sqlName() to the count of entries before it was entered.
  KivMap<KivString, int> buildNameSearch() const;
  KivString chemicalColumnSqlName() const;  // first Chemical field; null when none
  int findByName(const KivString& name) const;  // exact name; -1 when none
};

#endif
