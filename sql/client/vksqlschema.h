// The definition values of tables, indexes and foreign keys: SqlIndex,
// SqlForeignKey and the back-end's table-creation hints.
#ifndef VKB_SQL_CLIENT_VKSQLSCHEMA_H
#define VKB_SQL_CLIENT_VKSQLSCHEMA_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "sql/client/vksqlfield.h"  // SqlIndexType

struct SqlIndex {
  SqlIndex() = default;
  SqlIndex(SqlIndexType type, const KivStringVector& columns) : type(type), columns(columns) {}
  SqlIndex(SqlIndexType type, const KivString& table, const KivStringVector& columns, const KivString& name)
      : type(type), table(table), columns(columns), name(name) {}

  SqlIndexType type = IndexNone;
  KivString table;  // possibly "schema.table"
  KivStringVector columns;
  KivString name;   // null or empty: createIndex makes one
  int tag = 0;
  KivString info;   // the first value of the index query's row
};

typedef GVector<SqlIndex> SqlIndexVector;

struct SqlForeignKey {
  bool operator==(const SqlForeignKey& o) const;
  bool operator!=(const SqlForeignKey& o) const { return !(*this == o); }

  KivString name;
  int onDelete = 0;  // 0 no rule, 1 cascade, 2 set null
  KivString schema;
  KivString table;
  KivStringVector columns;
  KivString refSchema;
  KivString refTable;
  KivStringVector refColumns;
};

// Back-end specific creation hints; the layer passes them through.
struct SqlTableHints {};

#endif
