// The search for a new object name.
#include <cstdio>

#include "base/values/kivvariant.h"
#include "sql/client/sqlstatement.h"  // TempObjects
#include "sql/client/vksql.h"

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
