// The least form of the table lookup of a database session: no schema
// reader is built, so no table is known.
#include "engine/functions/sqlclient_services.h"

bool tableExists(const VekSql* /*session*/, const char* /*table*/) { return false; }
