// KivTable's structure and rows: columns set, added, extended and named,
// rows resized, set and appended (an Int column taking a value beyond 32
// bits becomes a collection when asked, else holds the nearest 32-bit
// value), and rows stored from texts or values with
// the column types widened as they arrive (Null, Int, Real, String).
#include "base/eval/kivtable.h"

#include <cstdint>

#include "base/io/ubinstream.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"

namespace kivtable_h {

// A NullVector of n elements.
KivVariant nullColumn(int n) { return KivVariant::inlineValue(KV_NullVector, n); }

// Whether value is an Int beyond 32 bits bound for a column of 32-bit Int
// elements (or of nulls, which becomes one): it would be cut there.
bool beyond32Bits(const KivVariant& column, const KivVariant& value) {
  if (value.type() != KV_Int || (value.rawInt() >= INT32_MIN && value.rawInt() <= INT32_MAX)) return false;
  return column.type() == KV_IVector || column.type() == KV_NullVector;
}

// value stored at row of column. An Int beyond 32 bits either turns the
// column into a collection of its values first, which keeps 64 bits
// (wide), or is held at the nearest end of the range, as a shell table's
// Int column holds it (cells of 32 bits), never wrapped.
void storeCell(KivVariant& column, int row, const KivVariant& value, bool wide) {
  if (!beyond32Bits(column, value)) {
    column.resizeSetElementAt(row, value);
  } else if (!wide) {
    column.resizeSetElementAt(row, KivVariant(static_cast<int64_t>(value.rawInt() < 0 ? INT32_MIN : INT32_MAX)));
  } else {
    const int n = column.vectorSize();
    KivVariantVector all(n < 0 ? 0 : n);
    if (column.type() == KV_IVector)
      for (int r = 0; r < all.size(); ++r) all.r(r) = column.elementAt(r);
    column = KivVariant(all);
    column.resizeSetElementAt(row, value);
  }
}

// Whether a type needs no hex decoding: the types a text reads into.
bool isBasicCellType(int type) {
  return type == KV_String || type == KV_Int || type == KV_Real || type == KV_Chemical ||
         type == KV_Reaction;
}

bool isHexText(const KivString& text) {
  int n = text.length();
  if (n == 0 || n % 2 != 0) return false;
  const char* p = text.data();
  for (int i = 0; i < n; ++i) {
    char c = p[i];
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

// The value of a hex cell's bytes read as a variant binary form; Null when
// they do not read.
KivVariant fromHexCell(const KivString& text) {
  KivString bytes = KivString::fromHexPairs(text, 0);
  IBinStream in(bytes);
  KivVariant v;
  if (!v.readBinary(&in)) return KivVariant();
  return v;
}

// Whether a column can hold values of the type: some types (maps, lists)
// have no vector, and converting a column to one would lose it.
bool hasColumnVector(int type) {
  return KivVariant::isVectorType(KivVariant::createDefaultVectorOf(type, 0, false).type());
}

// The column type after one more value: an untyped column takes the
// value's type, the others widen as guessColumnType says.
KivVariantType widened(KivVariantType column, KivVariantType value) {
  KivVariantType t = column == KV_Null ? value : KivVariant::guessColumnType(column, value);
  if (t == column || t == KV_Null) return t;
  return hasColumnVector(t) ? t : KV_String;
}

}  // namespace kivtable_h

using namespace kivtable_h;

KivTableColumn::KivTableColumn() : values(nullColumn(-1)), attribute(0) {}

// ---- structure ----

void KivTable::setColumns(const KivStringVector& newNames, const GVector<KivVariantType>& types) {
  if (!types.isNull() && types.size() != newNames.size()) return;
  int n = newNames.size();
  int nRows = rowCount();
  names = newNames;
  GVector<KivTableColumn> fresh(n);
  for (int k = 0; k < n; ++k) {
    KivTableColumn& c = fresh.r(k);
    c.values = types.isNull() ? nullColumn(nRows)
                              : KivVariant::createDefaultVectorOf(types[k], nRows, false);
    c.attribute = 0;
  }
  columns = fresh;
}

void KivTable::addColumn(const KivString& name, KivVariantType type) {
  int nRows = rowCount();
  KivTableColumn c;
  c.values = KivVariant::createDefaultVectorOf(type, nRows, true);
  // The vectors start with their kind's defaults; Real cells are not determined.
  KivVariant empty = KivVariant::createEmptyND(type);
  for (int r = 0; r < nRows; ++r) c.values.setElementAt(r, empty);
  names.append(name);
  columns.append(c);
}

void KivTable::extendColumnNumber(int n) {
  if (columns.size() >= n) return;
  int nRows = rowCount();
  KivTableColumn c;
  c.values = nullColumn(nRows);
  while (columns.size() < n) columns.append(c);
}

void KivTable::generateColumnNames(int n) {
  KivStringVector fresh(n < 0 ? 0 : n);
  for (int i = 0; i < fresh.size(); ++i) fresh.r(i) = KivString::stdColumnName(i, 'A', 26);
  names = fresh;
}

void KivTable::generateMissingColumnNames() {
  int old = names.size();
  int n = columns.size();
  if (old == n) return;
  names.resizeDataSafe(n, KivString(""));
  for (int i = old; i < n; ++i) names.r(i) = KivString::stdColumnName(i, 'A', 26);
}

int KivTable::findColumnByName(const KivString& name, StringCmpMode mode) const {
  for (int i = 0; i < columns.size() && i < names.size(); ++i)
    if (names[i].equals(name, mode)) return i;
  return -1;
}

KivVariantVector KivTable::columnVariants() const {
  KivVariantVector out(columns.size());
  for (int i = 0; i < columns.size(); ++i) out.r(i) = columns[i].values;
  return out;
}

bool KivTable::isCorrect() const {
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].values.vectorSize() != rowCount()) return false;
  return true;
}

void KivTable::swap(KivTable& other) {
  KivStringVector n = names;
  GVector<KivTableColumn> c = columns;
  GVector<KivTableRow> r = rows;
  names = other.names;
  columns = other.columns;
  rows = other.rows;
  other.names = n;
  other.columns = c;
  other.rows = r;
}

// ---- rows ----

// The row list at n entries; entries past the old end have flags 0.
void KivTable::setRowCount(int n) {
  if (n < 0) n = 0;
  int old = rows.size();
  if (rows.isNull()) rows = GVector<KivTableRow>(0);
  rows.resizeDataSafe(n, KivTableRow());
  for (int r = old; r < n; ++r) rows.r(r).flags = 0;
}

void KivTable::resizeEmptyTable(int n) {
  setRowCount(n);
  for (int r = 0; r < rows.size(); ++r) rows.r(r).flags = 0;
}

void KivTable::growToSize(int n) {
  if (n <= rowCount()) return;
  setRowCount(n);
  for (int k = 0; k < columns.size(); ++k) columns.r(k).values.resizeSetElementAt(n - 1, KivVariant());
}

void KivTable::setRow(int row, const KivVariantVector& values) {
  if (values.size() != columns.size() || row < 0 || row >= rowCount()) return;
  for (int k = 0; k < columns.size(); ++k) columns.r(k).values.setElementAt(row, values[k]);
}

int KivTable::appendRow(const KivVariantVector& values, const NumVector<int>& columnMap, bool wideIntegers) {
  int nColumns = columns.size();
  if (columnMap.isNull()) {
    if (values.size() != nColumns) return -1;
  } else {
    // One entry per value, each a column: anything else is refused whole.
    if (columnMap.size() != values.size()) return -1;
    for (int i = 0; i < columnMap.size(); ++i)
      if (columnMap[i] < 0 || columnMap[i] >= nColumns) return -1;
  }
  int row = rowCount();
  setRowCount(row + 1);
  if (columnMap.isNull()) {
    for (int k = 0; k < nColumns; ++k) storeCell(columns.r(k).values, row, values[k], wideIntegers);
    return row;
  }
  GVector<bool> named(nColumns, false);
  for (int i = 0; i < columnMap.size(); ++i) {
    storeCell(columns.r(columnMap[i]).values, row, values[i], wideIntegers);
    named.r(columnMap[i]) = true;
  }
  // Columns the map leaves out take an empty value of their type.
  for (int k = 0; k < nColumns; ++k) {
    if (named[k]) continue;
    KivVariant& v = columns.r(k).values;
    v.resizeSetElementAt(row, KivVariant::createEmptyND(v.elementType()));
  }
  return row;
}

// Columns from column on get a null value at row.
void KivTable::nullFrom(int column, int row) {
  for (int k = column; k < columns.size(); ++k) columns.r(k).values.resizeSetElementAt(row, KivVariant());
}

void KivTable::storeGuessed(int column, int row, const KivString& text,
                            const GVector<KivVariantType>& types) {
  KivVariant& col = columns.r(column).values;
  KivVariantType current = col.elementType();
  bool typed = !types.isNull() && column < types.size();
  KivVariant value;
  if (typed && types[column] == KV_String)
    value = KivVariant(text);
  else
    value = KivVariant::fromStringGuessExtendedType(text, current);
  // Binary values (images, vectors) travel through CSV as hex pairs.
  if (typed && types[column] != value.type() && !isBasicCellType(types[column]) &&
      isHexText(text)) {
    KivVariant decoded = fromHexCell(text);
    if (!decoded.isNull() && hasColumnVector(decoded.type())) value = decoded;
  }
  // The hint is the column's type, so the guess only moves it towards
  // more general forms.
  if (value.type() != current && !value.isNull()) col = col.convertToVectorOf(value.type());
  col.resizeSetElementAt(row, value);
}

void KivTable::storeWidened(int column, int row, const KivVariant& value) {
  KivVariant& col = columns.r(column).values;
  KivVariantType current = col.elementType();
  KivVariantType target = widened(current, value.type());
  if (target != current && target != KV_Null) col = col.convertToVectorOf(target);
  if (value.type() != target && !value.isNull())
    col.resizeSetElementAt(row, value.convertTo(target));
  else
    col.resizeSetElementAt(row, value);
}

void KivTable::resizeSetRowGuessTypes(int row, const KivStringVector& texts,
                                      const GVector<KivVariantType>& types) {
  if (row < 0 || columns.size() < texts.size()) return;
  setRowCount(row + 1);
  for (int i = 0; i < texts.size(); ++i) storeGuessed(i, row, texts[i], types);
  nullFrom(texts.size(), row);
}

void KivTable::resizeSetRowGuessTypes(int row, const KivVariantVector& values) {
  if (row < 0 || columns.size() < values.size()) return;
  setRowCount(row + 1);
  for (int i = 0; i < values.size(); ++i) storeWidened(i, row, values[i]);
  nullFrom(values.size(), row);
}
