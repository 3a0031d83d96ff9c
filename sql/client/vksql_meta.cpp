// The metadata a chemical database keeps beside its tables: the value kinds
// of columns (DRAVEX_COLUMNS), the unique fields of tables
// (DRAVEX_CONSTRAINTS), their cleaning when a table goes, the removal of a
// table's nodes from the navigation tree DRAVEX_HIVE, tables made with
// their kinds recorded, and the database's format version. Every name and
// value goes into the statements as a bound parameter.
#include "base/values/kivmap.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlkeys.h"  // flaggedField
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"
#include "engine/util/urladdr.h"

const KivString constraintName("constraint_name");

KivStringVector sqlNames(std::initializer_list<const char*> list) {
  KivStringVector v(0);
  for (const char* n : list) v.append(n);
  return v;
}

KivVariantVector sqlValues(std::initializer_list<KivVariant> list) {
  KivVariantVector v(0);
  for (const KivVariant& x : list) v.append(x);
  return v;
}

bool foundId(VekSql* session, const KivString& text, const KivVariantVector& bound, int64_t* id) {
  GVector<KivVariantVector> rows(0);
  if (!session->runBound(text, bound, &rows, true)) return false;
  if (rows.size() != 1 || rows[0].size() != 1 || rows[0][0].isNull()) return false;
  bool ok = false;
  const int64_t n = rows[0][0].toInt(&ok);
  if (!ok) return false;
  if (id) *id = n;
  return true;
}

namespace {

const char kColumnsTable[] = "DRAVEX_COLUMNS";
const char kConstraintsTable[] = "DRAVEX_CONSTRAINTS";
const char kHiveTable[] = "DRAVEX_HIVE";
const char kVersionQuery[] = "select dravex_version()";

// The metadata table in the schema of the described table.
KivString metaTable(const KivString& table, const char* name) { return sqlFullTableName(table.field(-2, '.'), name); }

// The described table as the rows name it: its last part, never null.
KivString lastPart(const KivString& table) {
  const KivString part = table.field(-1, '.');
  return part.isNull() ? KivString("") : part;
}

SqlField idField() { return flaggedField("id", KV_Int, 0, FIELD_NOT_NULL | FIELD_PKEY | FIELD_AUTOINC); }

SqlField schemaField() {
  SqlField f = flaggedField("schema_name", KV_String, 200, 0);
  f.defaultValue = KivVariant("");
  return f;
}

SqlFieldVector columnsFields() {
  SqlFieldVector v(0);
  v.append(idField());
  v.append(schemaField());
  v.append(flaggedField("table_name", KV_String, 200, 0));
  v.append(flaggedField("column_name", KV_String, 200, 0));
  v.append(flaggedField("variant_type", KV_Int, 0, 0));
  v.append(flaggedField("master_column", KV_String, 200, 0));
  v.append(flaggedField("preferred_unit", KV_String, 0, 0));
  v.append(flaggedField("format", KV_String, 0, 0));
  return v;
}

SqlFieldVector constraintsFields() {
  SqlFieldVector v(0);
  v.append(idField());
  v.append(schemaField());
  v.append(flaggedField("table_name", KV_String, 200, 0));
  v.append(flaggedField("constraint_type", KV_String, 200, 0));
  v.append(flaggedField(constraintName.c_str(), KV_String, 1000, 0));
  return v;
}

// The kind recorded for a field: 0 for the kinds a SQL column type tells.
int recordedKind(const SqlField& f) {
  switch (f.type) {
    case KV_Null:
    case KV_String:
    case KV_Int:
    case KV_Real:
      return 0;
    default:
      return f.type;
  }
}

// Writes the row of key in the metadata table: an update of column when
// lookup finds it, else an insert of the columns.
bool writeMetaRow(VekSql* session, const KivString& meta, const KivString& lookup, const KivVariantVector& key,
                  const char* column, const KivVariant& value, const KivStringVector& columns,
                  const KivVariantVector& row) {
  int64_t id = 0;
  if (foundId(session, lookup, key, &id) && id != 0)
    return session->updateInTable(meta, "id", id, sqlNames({column}), sqlValues({value}), nullptr);
  return session->insertIntoTable(meta, columns, row, nullptr);
}

// Deletes the metadata rows of the table's last name part when the
// metadata table exists in the table's schema.
bool deleteMetaRows(VekSql* session, const char* name, const KivString& table) {
  const KivString meta = metaTable(table, name);
  if (!session->tableExists(meta)) return true;
  if (!session->mayChangeFile()) return false;
  return session->runBound("delete from " + session->escapedTableName(meta) + " where table_name=?1",
                           sqlValues({KivVariant(lastPart(table))}), nullptr, false);
}

}  // namespace

bool VekSql::mayChangeFile() {
  if (!pageInput()) return true;
  const KivString& file = connectParams.fileName.isEmpty() ? connectionId : connectParams.fileName;
  return wrer(PAGE_WRITE_REFUSED, urlShown(file.c_str()).c_str()) != 0;
}

// ---- column kinds

bool VekSql::setDravexColumnTypes(const KivString& table, const SqlFieldVector& fields) {
  if (!connected || !mayChangeFile()) return false;
  const KivString meta = metaTable(table, kColumnsTable);
  if (!tableExists(meta)) {
    GVector<SqlIndex> unique(0);
    unique.append(SqlIndex(IndexUnique, sqlNames({"schema_name", "table_name", "column_name"})));
    if (!createTable(meta, columnsFields(), 0, nullptr, unique)) return false;
  }
  const KivString bare = lastPart(table);
  const KivString lookup = "select id from " + escapedTableName(meta) + " where table_name=?1 and column_name=?2";
  return inWritableTransaction(this, [&] {
    for (int i = 0; i < fields.size(); ++i) {
      const int kind = recordedKind(fields[i]);
      if (kind == 0) continue;
      const KivString name = fields[i].sqlName();
      const KivVariant k(static_cast<int64_t>(kind));
      if (!writeMetaRow(this, meta, lookup, sqlValues({KivVariant(bare), KivVariant(name)}), "variant_type", k,
                        sqlNames({"table_name", "column_name", "variant_type"}),
                        sqlValues({KivVariant(bare), KivVariant(name), k})))
        return false;
    }
    return true;
  });
}

KivMap<KivString, KivVariantType> VekSql::getDravexColumnTypes(const KivString& table) {
  KivMap<KivString, KivVariantType> kinds;
  if (table.isEmpty()) return kinds;
  const KivString meta = metaTable(table, kColumnsTable);
  if (!tableExists(meta)) return kinds;
  GVector<KivVariantVector> rows(0);
  if (!runBound("select " + escapedColumnName("column_name") + "," + escapedColumnName("variant_type") + " from " +
                    escapedTableName(meta) + " where table_name=?1",
                sqlValues({KivVariant(lastPart(table))}), &rows, false))
    return kinds;
  for (int r = 0; r < rows.size(); ++r) {
    const KivVariantVector& row = rows[r];
    if (row.size() != 2 || row[0].isNull()) continue;
    bool ok = false;
    const int64_t kind = row[1].toInt(&ok);
    // Kinds beyond the engine's value kinds are another program's.
    if (!ok || kind < 0 || kind > 30) continue;
    kinds[row[0].toString()] = static_cast<KivVariantType>(kind);
  }
  return kinds;
}

bool VekSql::createDravexTable(const KivString& table, const SqlFieldVector& fields, SqlCreateMode mode) {
  if (!mayChangeFile()) return false;
  return createTable(table, fields, mode, nullptr, GVector<SqlIndex>()) && setDravexColumnTypes(table, fields);
}

// ---- unique constraints

bool VekSql::setDravexUniqueConstraints(const KivString& table, const SqlFieldVector& fields) {
  if (!connected) return false;
  bool any = false;
  for (int i = 0; i < fields.size() && !any; ++i) any = (fields[i].flags & FIELD_UNIQUE) != 0;
  // No unique field: nothing to write, no metadata table made.
  if (!any) return true;
  if (!mayChangeFile()) return false;
  const KivString meta = metaTable(table, kConstraintsTable);
  if (!tableExists(meta) && !createTable(meta, constraintsFields(), 0, nullptr, GVector<SqlIndex>())) return false;
  const KivString bare = lastPart(table);
  const KivString lookup = "select id from " + escapedTableName(meta) +
                           " where table_name=?1 and constraint_type='unique' and " +
                           escapedColumnName(constraintName) + "=?2";
  return inWritableTransaction(this, [&] {
    for (int i = 0; i < fields.size(); ++i) {
      if (!(fields[i].flags & FIELD_UNIQUE)) continue;
      const KivVariant name(fields[i].sqlName());
      if (!writeMetaRow(this, meta, lookup, sqlValues({KivVariant(bare), name}), constraintName.c_str(), name,
                        sqlNames({"table_name", "constraint_type", constraintName.c_str()}),
                        sqlValues({KivVariant(bare), KivVariant("unique"), name})))
        return false;
    }
    return true;
  });
}

GVector<KivStringVector> VekSql::getDravexUniqueConstraints(const KivString& table) {
  GVector<KivStringVector> constraints(0);
  const KivString meta = metaTable(table, kConstraintsTable);
  if (!tableExists(meta)) return constraints;
  GVector<KivVariantVector> rows(0);
  if (!runBound("select " + escapedColumnName(constraintName) + " from " + escapedTableName(meta) +
                    " where table_name=?1 and constraint_type='unique'",
                sqlValues({KivVariant(lastPart(table))}), &rows, false))
    return constraints;
  for (int r = 0; r < rows.size(); ++r) {
    const KivString text = rows[r].size() > 0 && !rows[r][0].isNull() ? rows[r][0].toString() : KivString("");
    KivStringVector columns(0);
    const GVector<KivString> parts = text.split(',');
    for (int k = 0; k < parts.size(); ++k) columns.append(parts[k]);
    constraints.append(columns);
  }
  return constraints;
}

// ---- cleaning after a drop

bool VekSql::deleteDravexColumnsOfTable(const KivString& table) { return deleteMetaRows(this, kColumnsTable, table); }

bool VekSql::deleteDravexConstraintsOfTable(const KivString& table) {
  return deleteMetaRows(this, kConstraintsTable, table);
}

// The table's nodes and their direct children. Each id read back is bound
// as an integer: the file is outside input, its cells may hold any text.
bool VekSql::deleteTableFromHive(const KivString& table) {
  const KivString hive = metaTable(table, kHiveTable);
  if (!tableExists(hive) || !mayChangeFile()) return false;
  const KivString schema = table.field(-2, '.');
  GVector<KivVariantVector> rows(0);
  const KivString h = escapedTableName(hive);
  if (!runBound("select id from " + h + " where node_type='table' and schema_name=?1 and table_name=?2",
                sqlValues({KivVariant(schema.isNull() ? KivString("") : schema), KivVariant(lastPart(table))}), &rows,
                false))
    return false;
  GVector<int64_t> found(0);
  for (int r = 0; r < rows.size(); ++r)
    if (rows[r].size() > 0 && rows[r][0].type() == KV_Int) found.append(rows[r][0].rawInt());
  if (found.isEmpty()) return false;
  // The answers of the deletes are not looked at: the nodes are gone or
  // were never there. A transaction that cannot be had deletes nothing.
  return inWritableTransaction(this, [&] {
    for (int i = 0; i < found.size(); ++i)
      runBound("delete from " + h + " where id=?1", sqlValues({KivVariant(found[i])}), nullptr, false);
    for (int i = 0; i < found.size(); ++i)
      runBound("delete from " + h + " where parent_id=?1", sqlValues({KivVariant(found[i])}), nullptr, false);
    return true;
  });
}

// ---- format version

KivString VekSql::dravexVersion() {
  if (versionMemo && versionMemo->known) return versionMemo->version;
  const KivString version = simpleStringQuery(kVersionQuery, KivString());
  if (versionMemo) {
    versionMemo->version = version;
    versionMemo->known = true;
  }
  return version;
}

bool VekSql::checkDravexVersion(const KivString& required, bool quiet) {
  const KivString v = dravexVersion();
  if (v.compare(required) >= 0) return true;
  if (!quiet)
    wrer("You're running '%s' Dravex version. '%s' or higher is required for this operation",
         v.isNull() ? "" : v.c_str(), required.isNull() ? "" : required.c_str());
  return false;
}

KivString VekSql::getDravexVersion() {
  if (!platform || !platform->hasVersionFunction) return KivString();
  try {
    URefPointer<VekSqlQuery> query =
        prepare("select dravex_version () from " + platform->oneRowTableSql() + " T", true);
    if (!query) return KivString();
    const KivVariant v = query2kivVariant(*query, "dravex_version");
    return v.isNull() ? KivString() : v.toString();
  } catch (const VekSqlError&) {
    return KivString();
  }
}
