// Row operations on a KivDBTable and the stack that groups them: applying,
// reversing, and undoing and redoing whole groups.
#include "sql/dravex/kivdbtable.h"

namespace kivtableoperation_cpp {

// The cells of the row under the names up to the first one that cannot be
// addressed: what an update may write before it stops.
KivVariantVector cellsBefore(const KivDBTable& table, int row, const KivStringVector& names) {
  KivVariantVector cells(0);
  if (row < 0) return cells;
  for (int i = 0; i < names.size(); ++i) {
    const int c = table.columnOf(names[i]);
    if (c < 0) break;
    cells.append(table.cell(row, c));
  }
  return cells;
}

// Whether the row a delete saved held key 0, the mark of a deleted row.
bool foundDeleted(const KivTableOperation& op) {
  for (int i = 0; i < op.columns.size() && i < op.oldValues.size(); ++i)
    if (op.columns[i] == op.keyColumnName) return op.oldValues[i].type() == KV_Int && op.oldValues[i].toInt() == 0;
  return false;
}

}  // namespace kivtableoperation_cpp

// ---- one operation

bool KivTableOperation::applyTo(KivDBTable& table) {
  using kivtableoperation_cpp::cellsBefore;
  switch (type) {
    case OpUpdate:
      oldValues = cellsBefore(table, table.findRowById(rowId), columns);
      return table.updateRow(row, rowId, columns, values);
    case OpInsert:
      if (rowId == 0) rowId = table.maxRowId + 1;
      // A known row was inserted before (a redo) or is the reverse of a
      // delete: its cells are still there, so bringing back its id is all.
      if (row != -1) return table.undeleteRow(row, rowId);
      if (table.findRowById(rowId) >= 0) {
        type = OpUpdate;
        return applyTo(table);
      }
      return table.insertRow(row, rowId, columns, values);
    case OpDelete: {
      const int found = table.findRowById(rowId);
      columns = table.allColumnNames();
      oldValues = found < 0 ? KivVariantVector(0) : table.subrowAsVariantVector(found, columns);
      return table.deleteRow(row, rowId);
    }
    case OpNone: break;
  }
  return false;
}

const KivTableOperation KivTableOperation::reverseOperation() const {
  KivTableOperation back;
  back.tableName = tableName;
  back.keyColumnName = keyColumnName;
  back.row = row;
  switch (type) {
    case OpUpdate:
      back.type = OpUpdate;
      back.rowId = rowId;
      // Only the cells that were saved go back.
      back.columns = oldValues.size() < columns.size() ? KivStringVector(columns.mid(0, oldValues.size())) : columns;
      back.values = oldValues;
      break;
    case OpDelete:
      // A delete that found its row deleted already changed nothing: its
      // reverse must not bring the row back.
      if (kivtableoperation_cpp::foundDeleted(*this)) {
        back.columns = KivStringVector(0);
        back.values = KivVariantVector(0);
        back.row = -1;
        break;
      }
      back.type = OpInsert;
      back.rowId = rowId;
      back.columns = columns;
      back.values = oldValues;
      break;
    case OpInsert:
      back.type = OpDelete;
      back.rowId = rowId;
      back.columns = KivStringVector(0);
      back.values = KivVariantVector(0);
      break;
    case OpNone:
      back.columns = KivStringVector(0);
      back.values = KivVariantVector(0);
      back.row = -1;
      break;
  }
  return back;
}

// ---- the stack

int32_t KivTableOperationStack::nextGroup() const {
  if (fixedGroup != 0) return fixedGroup;
  return position == 0 ? 1 : operations[position - 1].group + 1;
}

void KivTableOperationStack::addOperation(const KivTableOperation& operation) {
  const int32_t group = nextGroup();
  operations.resize(position + 1);
  KivTableOperation& slot = operations.r(position);
  slot = operation;
  slot.group = group;
  ++position;
}

void KivTableOperationStack::addOperations(const GVector<KivTableOperation>& list) {
  if (list.isEmpty()) return;
  const int32_t group = nextGroup();
  operations.resize(position + list.size());
  for (int i = 0; i < list.size(); ++i) {
    KivTableOperation& slot = operations.r(position);
    slot = list[i];
    slot.group = group;
    ++position;
  }
}

int32_t KivTableOperationStack::findLastGroupBeginning() const {
  if (position == 0) return 0;
  const int32_t group = operations[position - 1].group;
  int32_t i = position - 1;
  while (i > 0 && operations[i - 1].group == group) --i;
  return i;
}

void KivTableOperationStack::applyLastGroupTo(KivDBTable& table) {
  for (int32_t i = findLastGroupBeginning(); i < position; ++i) operations.r(i).applyTo(table);
}

bool KivTableOperationStack::undoLastGroup(KivDBTable& table) {
  if (position <= 0) return false;
  const int32_t group = operations[position - 1].group;
  do {
    KivTableOperation back = operations[position - 1].reverseOperation();
    back.applyTo(table);
    --position;
  } while (position > 0 && operations[position - 1].group == group);
  return true;
}

bool KivTableOperationStack::redoLastGroup(KivDBTable& table) {
  if (position >= operations.size()) return false;
  const int32_t group = operations[position].group;
  while (position < operations.size() && operations[position].group == group) {
    operations.r(position).applyTo(table);
    ++position;
  }
  return true;
}
