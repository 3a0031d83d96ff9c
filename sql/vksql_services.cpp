// What the session needs of the schema operations until they are built:
// new object names unique among the registered temporary tables.
#include "sql/vksql.h"

#include "sql/sqlstatement.h"  // TempObjects

// The name cut to maxLength when no temporary table of the schema holds
// it; else the first of name1, name2, ... that none holds, the name cut so
// that the digits fit.
KivString VekSql::getNewObjectName(const KivString& schema, const KivString& name, unsigned maxLength) {
  auto head = [&](long long room) {
    if (room < 0) room = 0;
    return room < name.length() ? name.mid(0, static_cast<int>(room)) : name;
  };
  KivString candidate = head(maxLength);
  for (unsigned k = 1; TempObjects::contains(schema, candidate); ++k) {
    KivString digits = KivString::number(k);
    candidate = head(static_cast<long long>(maxLength) - digits.length()) + digits;
  }
  return candidate;
}
