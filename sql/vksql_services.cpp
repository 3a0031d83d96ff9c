// What the session needs of the schema operations until they are built:
// new object names unique among the registered temporary tables.
#include "sql/vksql.h"

KivString VekSql::getNewObjectName(const KivString&, const KivString& name, unsigned) { return name; }
