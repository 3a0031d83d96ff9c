// Single-column unique constraints of a chemical table checked row by row
// while rows are imported or written back: ordinary columns against the
// table, the chemical column by its unique key in the "_ukey" table.
#ifndef VKB_SQL_DRAVEX_VKSQL_UNIQUE_H
#define VKB_SQL_DRAVEX_VKSQL_UNIQUE_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"

class KivVariantVector;
class SqlFieldVector;
class VekSql;
class VekSqlQuery;

// One enforced constraint: a statement with one placeholder selecting the
// id of a row that holds the key, and the field index it binds.
struct DravexUniqueConstraint {
  URefPointer<VekSqlQuery> query;
  NumVector<int> columns;
};

// Fills list from the single-column entries of keys that name a field;
// false after a statement that cannot be had.
bool prepareUniqueConstraints(GVector<DravexUniqueConstraint>& list, const GVector<KivStringVector>& keys,
                              const URefPointer<VekSql>& session, const KivString& table,
                              const SqlFieldVector& fields, const KivString& idColumn);
// *conflict (when given) gets the id of another row holding one of row's
// keys, 0 for none; false when the check could not be run.
bool findUniqueConstraintsViolation(const GVector<DravexUniqueConstraint>& list, const URefPointer<VekSql>& session,
                                    const SqlFieldVector& fields, const KivVariantVector& row, int64_t* conflict,
                                    int64_t ownId);
// Whether a single-column constraint names a Chemical field: the key
// tables are then filled row by row.
bool needsToUpdateKeysImmediately(const GVector<KivStringVector>& keys, const SqlFieldVector& fields);

#endif
