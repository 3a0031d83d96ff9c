// The editing library of database tables: an in-memory copy of one table
// whose rows carry an integer id in a key column (KivDBTable), recorded row
// changes that can reverse themselves (KivTableOperation) and the stack that
// gathers them into groups for undo and redo (KivTableOperationStack).
// Every change acts on the copy; an operation also names its database table
// and key column, so that a session can repeat it there (VekSql::
// applyOperations replays the operations in effect).
#ifndef VKB_SQL_DRAVEX_KIVDBTABLE_H
#define VKB_SQL_DRAVEX_KIVDBTABLE_H

#include <cstdint>

#include "base/eval/kivtable.h"
#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"

// A copy of a table with a key column. A live row holds its id (never 0)
// as an Int in the key column; a deleted row holds Int 0 there and keeps
// its other cells and its id entry, so rows are never removed and row
// indexes stay valid for the life of the copy. The data is shared with the
// table it was built from until a column is written.
class KivDBTable : public KivTable {
public:
  KivDBTable() = default;
  KivDBTable(const KivTable& table, const KivString& keyColumnName);

  // Takes the table's data (shared) and rebuilds the indexes.
  void setTable(const KivTable& table, const KivString& keyColumnName);
  // Names up to the first repeated one, the key column, ids up to the
  // first repeated one (as 32-bit integers) and the largest id.
  void rebuildIndexes(const KivString& keyColumnName);

  // A row argument of -1 on entry means "find the row by its id"; on
  // return it holds the row found or made (-1 when none).
  // An id already present updates that row (a deleted row stays deleted).
  bool insertRow(int& row, int64_t rowId, const KivStringVector& names, const KivVariantVector& values);
  // False at the first name that is not addressable or is the key column;
  // the cells written before it stay written.
  bool updateRow(int& row, int64_t rowId, const KivStringVector& names, const KivVariantVector& values);
  bool deleteRow(int& row, int64_t rowId);
  bool undeleteRow(int row, int64_t rowId);
  // The cells of the named columns; empty (not null) when one is unknown.
  const KivVariantVector subrowAsVariantVector(int row, const KivStringVector& names) const;

  // The row of an id; -1 when the id is not indexed.
  int findRowById(int64_t rowId) const;
  // Every column name, in column order.
  KivStringVector allColumnNames() const;
  // The column of a name; -1 when the name cannot be addressed.
  int columnOf(const KivString& name) const;

  int64_t maxRowId = 0;
  int32_t keyColumn = -1;
  KivUniqueIndex<KivString> columnIndex;
  // Id to row. Filled in row order by rebuildIndexes; a row inserted later
  // is entered under its own row index, which the ordinal of a plain unique
  // index would not give once a repeated id has stopped the filling.
  KivMap<int64_t, int> rowIdIndex;

private:
  void writeCell(int row, int column, const KivVariant& value);
};

enum KivTableOperationType : int32_t { OpNone = 0, OpInsert = 1, OpUpdate = 2, OpDelete = 3 };

// One row change. row, rowId, columns and oldValues are updated in place
// when the operation is applied, so a stacked operation remembers where it
// acted and what it replaced. An update saves the cells of the names up to
// the first it cannot address, the ones it may have written, so that its
// reverse restores them; an insert that meets a row of its id becomes an
// update of that row, so that undoing it restores the cells instead of
// deleting a row it never made; a delete that finds its row deleted
// already is undone by nothing, so the row stays deleted.
struct KivTableOperation {
  KivTableOperation() = default;
  KivTableOperation(KivTableOperationType type, const KivString& tableName, const KivString& keyColumnName,
                    int64_t rowId, const KivStringVector& columns, const KivVariantVector& values)
      : type(type), tableName(tableName), keyColumnName(keyColumnName), rowId(rowId), columns(columns),
        values(values) {}

  bool applyTo(KivDBTable& table);
  // The operation that undoes this one as last applied.
  const KivTableOperation reverseOperation() const;

  KivTableOperationType type = OpNone;
  KivString tableName;
  KivString keyColumnName;
  int64_t rowId = 0;
  int32_t row = -1;
  int32_t group = 0;
  KivStringVector columns;
  KivVariantVector values;
  KivVariantVector oldValues;
};

// Operations oldest first; the first `position` of them are in effect, the
// later ones were undone and wait for a redo. Adding never applies.
struct KivTableOperationStack {
  void addOperation(const KivTableOperation& operation);
  void addOperations(const GVector<KivTableOperation>& list);
  void applyLastGroupTo(KivDBTable& table);
  bool undoLastGroup(KivDBTable& table);
  bool redoLastGroup(KivDBTable& table);
  int32_t findLastGroupBeginning() const;

  GVector<KivTableOperation> operations;
  int32_t position = 0;
  // Non-zero: the group of every added operation; 0: one group per add call.
  int32_t fixedGroup = 0;

private:
  int32_t nextGroup() const;
};

#endif
