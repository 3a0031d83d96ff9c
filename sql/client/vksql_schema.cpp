// The session's reading of the database catalogue: tables and views with
// their kinds, the ordinary tables, table existence and size, column names
// and value types, primary and unique keys, indexes, foreign keys, taken
// index and constraint names, comments and full-text indexes. The back-end
// gives the schema queries; this file binds their names and reads their
// rows in a fixed layout.
#include <algorithm>
#include <cstring>

#include "base/eval/typedesc.h"  // TableSignature
#include "base/values/kivvariant.h"
#include "sql/client/vkcommon.h"  // NeverCall
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlkeys.h"  // the companion tables' suffixes
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"

namespace {

// Cell c of the query's current row as text; null when the row is shorter.
KivString cellText(const VekSqlQuery& query, int c) {
  if (c < 0 || c >= query.row.size()) return KivString();
  const KivVariant& v = query.row[c];
  return v.type() == KV_Null ? KivString() : v.toString();
}

// Binds the names at positions 0, 1, ... and runs the query.
void bindSchemaNames(const VekSql* session, VekSqlQuery& query, std::initializer_list<KivString> names) {
  int position = 0;
  for (const KivString& name : names) session->setQuerySqlName(query, name, position++);
}

void runSchemaQuery(const VekSql* session, VekSqlQuery& query, std::initializer_list<KivString> names) {
  bindSchemaNames(session, query, names);
  query.execute(false);
}

// Steps to the next row and loads it; false at the end.
bool nextRow(VekSqlQuery& query) {
  if (!query.step()) return false;
  query.setRow(4);
  return true;
}

}  // namespace

// ---- table kinds

int VekSql::TableKind::comp(const TableKind& a, const TableKind& b) {
  return std::strcmp(a.name.isNull() ? "" : a.name.c_str(), b.name.isNull() ? "" : b.name.c_str());
}

KivString VekSql::TableKind::kindName(int kind) {
  switch (kind) {
    case Table:
      return "Table";
    case View:
      return "View";
    case MaterializedView:
      return "Materialized View";
    default:
      throw Virova_ri::NeverCall(5085);
  }
}

URefPointer<VekSqlQuery> VekSql::matViewsQuery() { return URefPointer<VekSqlQuery>(); }

GVector<VekSql::TableKind> VekSql::getTables(const KivString& schema, bool tablesFlag, bool withViews) {
  GVector<TableKind> tables(0);
  tables.reserve(32);
  auto byName = [](const TableKind& a, const TableKind& b) { return TableKind::comp(a, b) < 0; };
  auto sortTables = [&]() {
    if (tables.size() > 1) std::sort(tables.refData(), tables.refData() + tables.size(), byName);
  };
  {
    URefPointer<VekSqlQuery> q = tablesQuery(tablesFlag);
    runSchemaQuery(this, *q, {schema});
    KivStringVector names = query2kivStringVector(*q);
    for (int i = 0; i < names.size(); ++i) tables.append(TableKind(names[i], TableKind::Table));
  }
  if (URefPointer<VekSqlQuery> q = matViewsQuery()) {
    sortTables();
    runSchemaQuery(this, *q, {schema});
    KivStringVector names = query2kivStringVector(*q);
    for (int i = 0; i < names.size(); ++i) {
      TableKind key(names[i], TableKind::Table);
      TableKind* begin = tables.refData();
      TableKind* end = begin + tables.size();
      TableKind* at = std::lower_bound(begin, end, key, byName);
      if (at == end || TableKind::comp(*at, key) != 0)
        throw VekSql::Error(5086,
                            "Materialized view " + KivString::dress(names[i].c_str(), true) +
                                " is not found among tables",
                            this);
      at->kind = TableKind::MaterializedView;
    }
  }
  if (withViews) {
    URefPointer<VekSqlQuery> q = viewsQuery();
    runSchemaQuery(this, *q, {schema});
    KivStringVector names = query2kivStringVector(*q);
    for (int i = 0; i < names.size(); ++i) tables.append(TableKind(names[i], TableKind::View));
  }
  sortTables();
  return tables;
}

// ---- tables of the schema

bool VekSql::isAuxiliaryTableName(const KivString& name, KivString* base) const {
  int at = name.index("_fullts_");
  if (at >= 0) {
    if (base) *base = name.mid(0, at);
    return true;
  }
  for (const S_DRAVEX_KEY_TABLE* row = DraVexKeyTables; row->bit; ++row) {
    const char* suffix = row->suffix;
    if (!name.endsWith(suffix)) continue;
    if (base) *base = name.mid(0, name.length() - static_cast<int>(std::strlen(suffix)));
    return true;
  }
  return false;
}

KivStringVector VekSql::nonSystemTableList(const KivString& schema) {
  KivStringVector all = tableList(schema);
  KivStringVector kept(0);
  for (int i = 0; i < all.size(); ++i) {
    const KivString& name = all[i];
    if (name.startsWith("DRAVEX_", CaseInsensitive)) continue;
    if (isAuxiliaryTableName(name, nullptr)) continue;
    kept.append(name);
  }
  return kept;
}

bool VekSql::tableExists(const KivString& name) {
  KivString table = name.field(-1, '.');
  KivString schema = name.field(-2, '.');
  if (schema.isEmpty()) schema = defaultSchemaName();
  try {
    return table2privilege(schema, table, 2) != 0;
  } catch (const VekSqlError&) {
    return false;
  }
}

long VekSql::tableSize(const KivString& table) {
  int64_t n = 0;
  if (!simpleIntQuery("select count(*) from " + escapedTableName(table), &n)) return -1;
  return static_cast<long>(n);
}

bool VekSql::tableColumnTypeList(const KivString& table, KivStringVector* names, GVector<KivVariantType>* types,
                                 int* keyPosition) {
  unsigned request = (names ? 1u : 0u) | (types ? 2u : 0u) | (keyPosition ? 32u : 0u);
  SqlFieldVector fields = describeTable(table, request, keyPosition);
  if (fields.isNull()) return false;
  const int n = fields.size();
  if (names) {
    *names = KivStringVector(n);
    for (int i = 0; i < n; ++i) names->r(i) = fields[i].name;
  }
  if (types) {
    *types = GVector<KivVariantType>(n);
    for (int i = 0; i < n; ++i) types->r(i) = fields[i].type;
  }
  return true;
}

KivStringVector VekSql::tableColumnList(const KivString& table) {
  KivStringVector names;
  if (!tableColumnTypeList(table, &names, nullptr, nullptr)) return KivStringVector();
  return names;
}

KivString VekSql::tablePrimaryKey(const KivString& table) {
  int key = -1;
  SqlFieldVector fields = describeTable(table, 33, &key);
  if (key < 0 || key >= fields.size()) return KivString();
  return fields[key].sqlName();
}

// ---- keys and indexes

SqlIndex VekSql::getPrimaryKey(const KivString& schema, const KivString& table) {
  URefPointer<VekSqlQuery> q = primaryKeyQuery();
  runSchemaQuery(this, *q, {schema, table});
  KivString name;
  KivStringVector columns(0);
  while (nextRow(*q)) {
    KivString constraint = cellText(*q, 0);
    KivString column = cellText(*q, 1);
    if (constraint.isEmpty()) throw VekSql::Error(4196, "PK: empty constraint name", this);
    if (column.isEmpty()) throw VekSql::Error(4197, "PK: empty column name", this);
    if (name.isEmpty())
      name = constraint;
    else if (!(constraint == name))
      throw VekSql::Error(4198, "PK: more than 1", this);
    columns.append(column);
  }
  if (name.isEmpty()) return SqlIndex();
  return SqlIndex(IndexUnique, table, columns, name);
}

GVector<SqlIndex> VekSql::getAlternateKeys(const KivString& schema, const KivString& table) {
  URefPointer<VekSqlQuery> q = alternateKeyQuery();
  runSchemaQuery(this, *q, {schema, table});
  GVector<SqlIndex> keys(0);
  KivString name;
  KivStringVector columns;
  auto close = [&]() {
    if (!name.isEmpty()) keys.append(SqlIndex(IndexUnique, table, columns, name));
  };
  while (nextRow(*q)) {
    KivString constraint = cellText(*q, 0);
    if (constraint.isEmpty()) throw VekSql::Error(4199, "Unique key constraint name is empty", this);
    if (!(constraint == name)) {
      close();
      name = constraint;
      columns = KivStringVector(0);
    }
    columns.append(cellText(*q, 1));
  }
  close();
  return keys;
}

GVector<SqlIndex> VekSql::getKeys(const KivString& schema, const KivString& table) {
  GVector<SqlIndex> keys = getAlternateKeys(schema, table);
  SqlIndex primary = getPrimaryKey(schema, table);
  if (!primary.name.isEmpty()) keys.insertAt(0, primary);
  return keys;
}

GVector<SqlIndex> VekSql::getIndexes(const KivString& schema, const KivString& table) {
  URefPointer<VekSqlQuery> q = indexQuery();
  runSchemaQuery(this, *q, {schema, table});
  GVector<SqlIndex> indexes(0);
  SqlIndex current;
  auto close = [&]() {
    if (!current.name.isEmpty()) indexes.append(current);
  };
  while (nextRow(*q)) {
    KivString name = cellText(*q, 1);
    if (name.isEmpty()) throw VekSql::Error(4994, "Index name is empty", this);
    if (name == current.name) {
      current.columns.append(cellText(*q, 3));
      continue;
    }
    close();
    bool isUnique = q->row.size() > 2 && q->row[2].toInt() != 0;
    KivStringVector columns(0);
    columns.append(cellText(*q, 3));
    current = SqlIndex(isUnique ? IndexUnique : IndexPlain, table, columns, name);
    current.info = cellText(*q, 0);
  }
  close();
  return indexes;
}

bool VekSql::indexExistsInSchema(const KivStringVector*, const KivString& schema, const KivString& name) {
  URefPointer<VekSqlQuery> q = indexExistsQuery();
  bindSchemaNames(this, *q, {schema, dbTableName(name, false)});
  return query2bool(*q);  // runs it
}

bool VekSql::constraintExistsInSchema(const KivString& schema, const KivString& name) {
  URefPointer<VekSqlQuery> q = constraintExistsQuery();
  bindSchemaNames(this, *q, {schema, dbTableName(name, false)});
  return query2bool(*q);  // runs it
}

// ---- foreign keys

GVector<SqlForeignKey> VekSql::query2foreignKeys(VekSqlQuery& query) {
  query.execute(false);
  GVector<SqlForeignKey> keys(0);
  SqlForeignKey current;
  auto close = [&]() {
    if (!current.name.isEmpty()) keys.append(current);
  };
  while (nextRow(query)) {
    const KivVariant& ruleCell = query.row.size() > 1 ? query.row[1] : KivVariant();
    KivString rule = ruleCell.type() == KV_String ? ruleCell.toString() : KivString();
    int onDelete;
    if (rule == "NO ACTION" || rule == "RESTRICT")
      onDelete = 0;
    else if (rule == "CASCADE")
      onDelete = 1;
    else if (rule == "SET NULL")
      onDelete = 2;
    else
      throw VekSql::Error(4200, "Bad foreign key delete rule", this);
    KivString name = cellText(query, 0);
    if (name.isEmpty()) throw VekSql::Error(4201, "Foreign key constraint name is empty", this);
    KivString schema = cellText(query, 2), table = cellText(query, 3);
    KivString refSchema = cellText(query, 5), refTable = cellText(query, 6);
    if (name == current.name) {
      if (onDelete != current.onDelete || !(schema == current.schema) || !(table == current.table) ||
          !(refSchema == current.refSchema) || !(refTable == current.refTable))
        throw VekSql::Error(4202, "Bad foreign key data", this);
      current.columns.append(cellText(query, 4));
      current.refColumns.append(cellText(query, 7));
      continue;
    }
    close();
    current = SqlForeignKey();
    current.name = name;
    current.onDelete = onDelete;
    current.schema = schema;
    current.table = table;
    current.refSchema = refSchema;
    current.refTable = refTable;
    current.columns = KivStringVector(0);
    current.columns.append(cellText(query, 4));
    current.refColumns = KivStringVector(0);
    current.refColumns.append(cellText(query, 7));
  }
  close();
  return keys;
}

GVector<SqlForeignKey> VekSql::getForeignKeysFrom(const KivString& schema, const KivString& table) {
  URefPointer<VekSqlQuery> q = foreignKeyFromQuery();
  setQuerySqlName(*q, schema, 0);
  setQuerySqlName(*q, table, 1);
  return query2foreignKeys(*q);
}

GVector<SqlForeignKey> VekSql::getForeignKeysTo(const KivString& schema, const KivString& table) {
  URefPointer<VekSqlQuery> q = foreignKeyToQuery();
  setQuerySqlName(*q, schema, 0);
  setQuerySqlName(*q, table, 1);
  return query2foreignKeys(*q);
}

TableSignature VekSql::tableSignature(const KivString& table, int* keyPosition) {
  KivStringVector names;
  GVector<KivVariantType> types;
  if (!tableColumnTypeList(table, &names, &types, keyPosition)) return TableSignature();
  GVector<int> kinds(types.size());
  for (int i = 0; i < types.size(); ++i) kinds.r(i) = types[i];
  TableSignature signature{TypeSignature(kinds, names)};
  signature.vectorizeTypes();
  signature.name = table.field(-1, '.');
  return signature;
}

// ---- comments and full-text indexes

KivString VekSql::getTableComment(const KivString& schema, const KivString& table) {
  URefPointer<VekSqlQuery> q = tableCommentQuery();
  runSchemaQuery(this, *q, {schema, table});
  if (!nextRow(*q) || q->row.size() < 1) return KivString();
  return q->row[0].toString();
}

KivString VekSql::getColumnComment(const KivString& schema, const KivString& table, const KivString& column) {
  URefPointer<VekSqlQuery> q = columnCommentQuery();
  runSchemaQuery(this, *q, {schema, table, column});
  if (!nextRow(*q) || q->row.size() < 1) return KivString();
  return q->row[0].toString();
}

bool VekSql::hasFulltextIndex(const KivString& table) {
  GVector<SqlIndex> indexes = tableIndexList(table);
  for (int i = 0; i < indexes.size(); ++i)
    if (indexes[i].type == IndexFulltext) return true;
  return false;
}
