// The hive, the navigation tree of a chemical database: the definitions of
// its tables DRAVEX_HIVE and DRAVEX_VIEWS, and DravexHive, the in-memory
// copy of the hive table with its node accessors and the operations that
// add, rename, link, unlink and delete nodes.
#ifndef VKB_SQL_DRAVEX_DRAVEXHIVE_H
#define VKB_SQL_DRAVEX_DRAVEXHIVE_H

#include <cstdint>
#include <initializer_list>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "sql/dravex/kivdbtable.h"

class SqlFieldVector;

// A table node has node_type "table"; a column node has "column" and its
// table node's id in parent_id; a column node links to another column node
// through linked_id, with link_weight belonging to the linking node.
class DravexHive : public KivDBTable {
public:
  // Positions of the hive columns in the table given to setQueriedTable.
  enum : int32_t {
    ColParentId = 1,
    ColTitle = 2,
    ColNodeType = 5,
    ColSchemaName = 6,
    ColTableName = 7,
    ColColumnName = 8,
    ColLinkedId = 9,
    ColLinkWeight = 10
  };

  static SqlFieldVector hiveTableDefinition();
  static SqlFieldVector viewsTableDefinition();

  // The queried hive table, its key column "id".
  void setQueriedTable(const KivTable& table);

  bool isColumn(int32_t row) const;
  // schema.table for a table node, schema.table.column for a column node,
  // empty parts and their dots left out; the schema alone for other kinds.
  KivString ultimateName(int32_t row) const;
  // The column nodes a table node's columns link to and those that link to
  // them, rows ascending; null for a column node or a table without links.
  GVector<int> listDirectlyLinkedNodesFor(int32_t row);
  // Writes the link into the copy directly, outside the undo stack.
  void setLinkedRows(int32_t row, int32_t linkedRow, double weight);

  // The edits, to be applied by the caller (usually through a stack).
  KivTableOperation newTableNodeOperation(const KivString& schema, const KivString& table,
                                          int64_t parentId) const;
  KivTableOperation newColumnNodeOperation(const KivString& schema, const KivString& table,
                                           const KivString& column, int64_t parentId) const;
  KivTableOperation renameNodeOperation(int64_t nodeId, const KivString& title) const;
  KivTableOperation linkNodeOperation(int64_t nodeId, int64_t linkedNodeId, double weight) const;
  KivTableOperation unlinkNodeOperation(int64_t nodeId) const;
  KivTableOperation deleteNodeOperation(int64_t nodeId) const;

  KivString hiveTableName;
  KivString hiveSchemaName;

private:
  KivString text(int32_t row, int32_t column) const;
  int64_t integer(int32_t row, int32_t column) const;
  KivTableOperation operation(KivTableOperationType type, int64_t rowId, std::initializer_list<int32_t> positions,
                              const KivVariantVector& values) const;
};

#endif
