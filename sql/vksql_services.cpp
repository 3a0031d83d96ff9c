// The cleaning of a dropped table's metadata rows, and the search for a
// new object name.
#include <cstdio>

#include "base/kivvariant.h"
#include "sql/sqlstatement.h"  // TempObjects
#include "sql/vksql.h"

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
