// KivDBTable: the editable in-memory copy of a database table, its name
// and id indexes and the row writes (insert, update, delete, undelete).
#include "sql/dravex/kivdbtable.h"

#include "base/values/numvector.h"

KivDBTable::KivDBTable(const KivTable& table, const KivString& keyColumnName) {
  setTable(table, keyColumnName);
}

void KivDBTable::setTable(const KivTable& table, const KivString& keyColumnName) {
  // Plain assignment shares the column payloads; writeCell detaches the
  // one it writes, so the caller's table never changes.
  names = table.names;
  columns = table.columns;
  rows = table.rows;
  rebuildIndexes(keyColumnName);
}

void KivDBTable::rebuildIndexes(const KivString& keyColumnName) {
  columnIndex.clear();
  rowIdIndex.clear();
  keyColumn = -1;
  maxRowId = 0;
  if (columnCount() == 0 && rowCount() == 0) return;
  const int named = names.size() < columnCount() ? names.size() : columnCount();
  for (int c = 0; c < named; ++c) {
    if (columnIndex.contains(names[c])) break;
    columnIndex.add(names[c]);
  }
  keyColumn = columnOf(keyColumnName);
  if (keyColumn < 0) return;
  const NumVector<int> ids = columns[keyColumn].values.toIVector();
  const int n = ids.size() < rowCount() ? ids.size() : rowCount();
  for (int r = 0; r < n; ++r) {
    const int64_t id = ids[r];
    if (rowIdIndex.contains(id)) break;
    rowIdIndex.insert(id, r);
    if (id > maxRowId) maxRowId = id;
  }
}

int KivDBTable::columnOf(const KivString& name) const {
  const auto it = columnIndex.map().find(name);
  return it == columnIndex.map().end() ? -1 : it.value();
}

int KivDBTable::findRowById(int64_t rowId) const {
  const auto it = rowIdIndex.find(rowId);
  return it == rowIdIndex.end() ? -1 : it.value();
}

KivStringVector KivDBTable::allColumnNames() const {
  KivStringVector all;
  for (int c = 0; c < columnCount(); ++c) all.append(c < names.size() ? names[c] : KivString());
  return all;
}

void KivDBTable::writeCell(int row, int column, const KivVariant& value) {
  columns.r(column).values.setElementAt(row, value);
}

bool KivDBTable::insertRow(int& row, int64_t rowId, const KivStringVector& names,
                           const KivVariantVector& values) {
  if (rowId == 0 || names.size() != values.size()) return false;
  if (row == -1) {
    row = findRowById(rowId);
    if (row < 0) {
      if (keyColumn < 0) return false;
      row = rowCount();
      growToSize(row + 1);
      rowIdIndex.insert(rowId, row);
      writeCell(row, keyColumn, KivVariant(rowId));
      if (rowId > maxRowId) maxRowId = rowId;
    }
  }
  return updateRow(row, rowId, names, values);
}

bool KivDBTable::updateRow(int& row, int64_t rowId, const KivStringVector& names,
                           const KivVariantVector& values) {
  if (rowId == 0 || names.size() != values.size()) return false;
  if (row == -1) {
    row = findRowById(rowId);
    if (row < 0) return false;
  }
  if (row < 0 || row >= rowCount()) return false;
  for (int i = 0; i < names.size(); ++i) {
    const int c = columnOf(names[i]);
    if (c < 0 || c == keyColumn) return false;
    writeCell(row, c, values[i]);
  }
  return true;
}

bool KivDBTable::deleteRow(int& row, int64_t rowId) {
  if (rowId == 0 || keyColumn < 0) return false;
  if (row == -1) {
    row = findRowById(rowId);
    if (row < 0) return false;
  }
  if (row < 0 || row >= rowCount()) return false;
  writeCell(row, keyColumn, KivVariant(0));
  return true;
}

bool KivDBTable::undeleteRow(int row, int64_t rowId) {
  if (row < 0 || row >= rowCount() || keyColumn < 0) return false;
  writeCell(row, keyColumn, KivVariant(rowId));
  return true;
}

const KivVariantVector KivDBTable::subrowAsVariantVector(int row, const KivStringVector& names) const {
  KivVariantVector cells(0);
  for (int i = 0; i < names.size(); ++i) {
    const int c = columnOf(names[i]);
    if (c < 0) return KivVariantVector(0);
    cells.append(cell(row, c));
  }
  return cells;
}
