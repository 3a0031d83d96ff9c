// What the schema operations need of families not built yet, in their
// least form: single-value and one-column queries, the truth value of a
// query, and the cleaning of a dropped table's metadata rows. Also the
// search for a new object name.
#include <cstdio>

#include "base/kivvariant.h"
#include "sql/sqlstatement.h"  // TempObjects
#include "sql/vksql.h"
#include "sql/vksqlquery.h"

namespace {

// The rows of a statement that yields rows, each loaded with flag 4; false
// when it cannot be run (reported unless quiet).
bool servicesRows(VekSql* session, const KivString& text, bool quiet, GVector<KivVariantVector>& rows) {
  try {
    URefPointer<VekSqlQuery> q = session->prepareQuery(text, quiet ? 1 : 0);
    if (!q || q->statementKind != SqlStatement::RowYielding) return false;
    q->execute(false);
    while (q->step()) {
      q->setRow(4);
      rows.append(q->row);
    }
    return q->finalize();
  } catch (const VekSqlError&) {
    return false;
  }
}

}  // namespace

bool VekSql::simpleIntQuery(const KivString& text, int64_t* value) {
  GVector<KivVariantVector> rows(0);
  if (!servicesRows(this, text, true, rows) || rows.size() != 1 || rows[0].size() != 1) return false;
  const KivVariant& v = rows[0][0];
  bool ok = false;
  int64_t n = v.type() == KV_Null ? 0 : v.toInt(&ok);
  if (!ok) return false;
  if (value) *value = n;
  return true;
}

int64_t VekSql::simpleIntQuery(const KivString& text) {
  int64_t n = 0;
  return simpleIntQuery(text, &n) ? n : 0;
}

KivStringVector VekSql::simpleVectorQuery(const KivString& text, int column) {
  GVector<KivVariantVector> rows(0);
  if (!servicesRows(this, text, false, rows) || column < 0) return KivStringVector();
  KivStringVector out(0);
  for (int i = 0; i < rows.size(); ++i) {
    if (column >= rows[i].size()) return KivStringVector();
    out.append(rows[i][column].toString());
  }
  return out;
}

bool VekSql::query2bool(VekSqlQuery& query) {
  query.execute(false);
  if (!query.step()) throw VekSqlError(4133, "Data is not found", KivString());
  query.setRow(4);
  if (query.row.size() != 1) throw VekSql::Error(4193, "Data: # Select-items is not 1", this);
  const KivVariant& v = query.row[0];
  int64_t n = v.toInt();
  if ((v.type() == KV_Int || v.type() == KV_Real) && (n == 0 || n == 1)) return n == 1;
  if (v.type() == KV_Logical) return n != 0;
  char text[64];
  std::snprintf(text, sizeof text, "query2bool: ty=%d value=%lld", static_cast<int>(v.type()),
                static_cast<long long>(n));
  throw VekSqlQuery::Error(4194, text, query.statement.sql);
}

KivStringVector VekSql::query2kivStringVector(VekSqlQuery& query) {
  KivStringVector out(0);
  while (query.step()) {
    query.setRow(4);
    out.append(query.row.size() > 0 ? query.row[0].toString() : KivString());
  }
  return out;
}

// 64-bit: row ids beyond 2^31 come back whole.
int64_t VekSql::maxPkey(const KivString& table, const KivString& column) {
  return simpleIntQuery("select Max(" + escapedColumnName(column) + ") from " + escapedTableName(table));
}

namespace {

// Deletes the metadata rows of the table's last name part when the
// metadata table exists in the table's schema.
bool deleteMetadataRows(VekSql* session, const char* metadata, const KivString& table) {
  const KivString meta = sqlFullTableName(table.field(-2, '.'), metadata);
  if (!session->tableExists(meta)) return true;
  return session->execQuery("delete from " + session->escapedTableName(meta) +
                            " where table_name=" + VekSql::sqlConstant(table.field(-1, '.')));
}

}  // namespace

bool VekSql::deleteDravexColumnsOfTable(const KivString& table) {
  return deleteMetadataRows(this, "DRAVEX_COLUMNS", table);
}

bool VekSql::deleteDravexConstraintsOfTable(const KivString& table) {
  return deleteMetadataRows(this, "DRAVEX_CONSTRAINTS", table);
}

KivString VekSql::getNewObjectName(const KivString& schema, const KivString& name, unsigned long maxLength) {
  Transaction scope(this, false);
  GVector<TableKind> tables = getTables(schema, true, true);
  auto taken = [&](const KivString& candidate) {
    const KivString stored = dbTableName(candidate, false);
    for (int i = 0; i < tables.size(); ++i)
      if (tables[i].name == stored) return true;
    return TempObjects::contains(schema, candidate) || indexExistsInSchema(nullptr, schema, candidate) ||
           constraintExistsInSchema(schema, candidate);
  };
  KivString candidate = caseInsensitiveNames ? name.asLower() : name;
  for (unsigned long i = 0; taken(candidate); ++i) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "_%lu", i);
    KivString suffix(digits);
    long room = static_cast<long>(maxLength) - suffix.length();
    if (room < 0) room = 0;
    candidate = (room < name.length() ? name.mid(0, static_cast<int>(room)) : name) + suffix;
    if (caseInsensitiveNames) candidate = candidate.asLower();
  }
  return candidate;
}
