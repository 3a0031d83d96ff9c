// Shared fixtures of the hive library tests: an in-memory hive from a list
// of nodes, with its columns at the positions the accessors read, and a
// database content from a list of tables with their columns.
#ifndef VKB_TESTS_SQL_DRAVEX_HIVEFIXTURE_H
#define VKB_TESTS_SQL_DRAVEX_HIVEFIXTURE_H

#include <initializer_list>

#include "base/eval/kivtable.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/dravexhive.h"

namespace hivefixture {

// One hive row; title is the column, or the table for a table node.
struct Node {
  int id;
  int parent;
  const char* type;
  const char* schema;
  const char* table;
  const char* column;
  int linked;
};

inline DravexHive hive(std::initializer_list<Node> nodes) {
  KivTable t;
  KivStringVector names(0);
  for (const char* n : {"id", "parent_id", "title", "vorevov_node_id", "display_order", "node_type", "schema_name",
                        "table_name", "column_name", "linked_id", "link_weight"})
    names.append(KivString(n));
  GVector<KivVariantType> types(0);
  for (KivVariantType k : {KV_Int, KV_Int, KV_String, KV_String, KV_Int, KV_String, KV_String, KV_String,
                           KV_String, KV_Int, KV_Real})
    types.append(k);
  t.setColumns(names, types);
  for (const Node& n : nodes) {
    const int r = t.rowCount();
    t.growToSize(r + 1);
    auto set = [&](int c, const KivVariant& v) { t.columns.r(c).values.setElementAt(r, v); };
    set(0, KivVariant(n.id));
    set(1, KivVariant(n.parent));
    set(2, KivVariant(n.column[0] ? n.column : n.table));
    set(5, KivVariant(n.type));
    set(6, KivVariant(n.schema));
    set(7, KivVariant(n.table));
    set(8, KivVariant(n.column));
    set(9, KivVariant(n.linked));
  }
  DravexHive h;
  h.setQueriedTable(t);
  h.hiveTableName = "DRAVEX_HIVE";
  return h;
}

struct Table {
  const char* name;
  std::initializer_list<const char*> columns;
  int main;  // -1 an ordinary table, -2 metadata, else its main table
};

// The content of database "main", its table map built.
inline SqlDatabaseContent content(std::initializer_list<Table> tables) {
  SqlDatabaseContent c(KivString("main"));
  c.tableNames = KivStringVector(0);
  c.fields = GVector<SqlFieldVector>(0);
  c.mainTable = GVector<int>(0);
  for (const Table& t : tables) {
    c.tableNames.append(KivString(t.name));
    SqlFieldVector f(0);
    for (const char* col : t.columns) f.append(SqlField(KivString(col), KV_Int, 0));
    c.fields.append(f);
    c.mainTable.append(t.main);
  }
  c.buildTableSearch();
  return c;
}

}  // namespace hivefixture

#endif
