// DravexHive: the hive and views table definitions, the node accessors of
// the in-memory hive and the node edits as row operations.
#include "sql/dravex/dravexhive.h"

#include <climits>

#include "base/values/kivvariantvector.h"
#include "sql/client/vksql.h"  // sqlFullTableName
#include "sql/client/vksqlfield.h"

namespace dravexhive_cpp {

SqlField field(const char* name, KivVariantType type, int32_t width, int32_t flags, const KivVariant& def) {
  SqlField f(KivString(name), type, width);
  f.flags = flags;
  f.defaultValue = def;
  return f;
}

}  // namespace dravexhive_cpp

SqlFieldVector DravexHive::hiveTableDefinition() {
  using dravexhive_cpp::field;
  SqlFieldVector def(0);
  def.append(field("id", KV_Int, 0, FIELD_NOT_NULL | FIELD_PKEY | FIELD_AUTOINC, KivVariant()));
  def.append(field("parent_id", KV_Int, 0, 0, KivVariant(0)));
  def.append(field("node_type", KV_String, 200, 0, KivVariant()));
  def.append(field("vorevov_node_id", KV_String, 0, 0, KivVariant()));
  def.append(field("schema_name", KV_String, 0, 0, KivVariant()));
  def.append(field("table_name", KV_String, 0, 0, KivVariant()));
  def.append(field("column_name", KV_String, 0, 0, KivVariant()));
  def.append(field("title", KV_String, 0, 0, KivVariant()));
  def.append(field("display_order", KV_Int, 0, 0, KivVariant()));
  def.append(field("description", KV_String, 0, 0, KivVariant()));
  def.append(field("linked_id", KV_Int, 0, 0, KivVariant(0)));
  def.append(field("link_weight", KV_Real, 0, 0, KivVariant()));
  return def;
}

SqlFieldVector DravexHive::viewsTableDefinition() {
  using dravexhive_cpp::field;
  SqlFieldVector def(0);
  for (const char* name : {"schema_name", "table_name", "query"}) def.append(field(name, KV_String, 0, 0, KivVariant()));
  return def;
}

void DravexHive::setQueriedTable(const KivTable& table) { setTable(table, KivString("id")); }

KivString DravexHive::text(int32_t row, int32_t column) const {
  if (row < 0 || row >= rowCount() || column >= columnCount()) return KivString();
  const KivVariant v = cell(row, column);
  return v.isNull() ? KivString() : v.toString();
}

// Read as the table reads integers: capped at the 32-bit maximum.
int64_t DravexHive::integer(int32_t row, int32_t column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return 0;
  const int64_t n = cell(row, column).toInt();
  return n > INT_MAX ? INT_MAX : n;
}

bool DravexHive::isColumn(int32_t row) const { return text(row, ColNodeType) == KivString("column"); }

KivString DravexHive::ultimateName(int32_t row) const {
  KivString name = text(row, ColSchemaName);
  const KivString type = text(row, ColNodeType);
  const bool column = type == KivString("column");
  if (column || type == KivString("table")) name.appendWithSep(KivString("."), text(row, ColTableName));
  if (column) name.appendWithSep(KivString("."), text(row, ColColumnName));
  return name;
}

GVector<int> DravexHive::listDirectlyLinkedNodesFor(int32_t row) {
  GVector<int> linked;
  if (text(row, ColNodeType) != KivString("table") || keyColumn < 0) return linked;
  const int64_t table = integer(row, keyColumn);
  GVector<int> found(0);
  for (int i = 0; i < rowCount(); ++i) {
    if (!isColumn(i)) continue;
    const int64_t target = integer(i, ColLinkedId);
    const int targetRow = target != 0 ? findRowById(target) : -1;
    if (targetRow < 0) continue;
    if (integer(i, ColParentId) == table) found.append(targetRow);
    if (integer(targetRow, ColParentId) == table) found.append(i);
  }
  if (found.isEmpty()) return linked;
  // Few entries: an insertion sort that drops repeats.
  linked = GVector<int>(0);
  for (int k = 0; k < found.size(); ++k) {
    int at = 0;
    while (at < linked.size() && linked[at] < found[k]) ++at;
    if (at < linked.size() && linked[at] == found[k]) continue;
    linked.insertAt(at, found[k]);
  }
  return linked;
}

void DravexHive::setLinkedRows(int32_t row, int32_t linkedRow, double weight) {
  if (keyColumn < 0 || row < 0 || row >= rowCount() || linkedRow < 0 || linkedRow >= rowCount()) return;
  if (ColLinkWeight >= columnCount()) return;
  const KivVariant id(integer(linkedRow, keyColumn));
  columns.r(ColLinkedId).values.setElementAt(row, id);
  columns.r(ColLinkWeight).values.setElementAt(row, KivVariant(weight));
}

KivTableOperation DravexHive::operation(KivTableOperationType type, int64_t rowId,
                                        std::initializer_list<int32_t> positions,
                                        const KivVariantVector& values) const {
  KivStringVector names(0);
  for (int32_t p : positions) names.append(p < this->names.size() ? this->names[p] : KivString());
  const KivString key = keyColumn >= 0 && keyColumn < this->names.size() ? this->names[keyColumn] : KivString();
  return KivTableOperation(type, sqlFullTableName(hiveSchemaName, hiveTableName), key, rowId, names, values);
}

KivTableOperation DravexHive::newTableNodeOperation(const KivString& schema, const KivString& table,
                                                    int64_t parentId) const {
  return operation(OpInsert, 0, {ColSchemaName, ColTableName, ColParentId, ColTitle, ColNodeType},
                   sqlValues({schema, table, KivVariant(parentId), table, KivVariant("table")}));
}

KivTableOperation DravexHive::newColumnNodeOperation(const KivString& schema, const KivString& table,
                                                     const KivString& column, int64_t parentId) const {
  return operation(OpInsert, 0, {ColSchemaName, ColTableName, ColColumnName, ColParentId, ColTitle, ColNodeType},
                   sqlValues({schema, table, column, KivVariant(parentId), column, KivVariant("column")}));
}

KivTableOperation DravexHive::renameNodeOperation(int64_t nodeId, const KivString& title) const {
  return operation(OpUpdate, nodeId, {ColTitle}, sqlValues({title}));
}

KivTableOperation DravexHive::linkNodeOperation(int64_t nodeId, int64_t linkedNodeId, double weight) const {
  return operation(OpUpdate, nodeId, {ColLinkedId, ColLinkWeight},
                   sqlValues({KivVariant(linkedNodeId), KivVariant(weight)}));
}

KivTableOperation DravexHive::unlinkNodeOperation(int64_t nodeId) const {
  return operation(OpUpdate, nodeId, {ColLinkedId, ColLinkWeight}, sqlValues({KivVariant(0), KivVariant(0.0)}));
}

KivTableOperation DravexHive::deleteNodeOperation(int64_t nodeId) const {
  return operation(OpDelete, nodeId, {}, KivVariantVector(0));
}
