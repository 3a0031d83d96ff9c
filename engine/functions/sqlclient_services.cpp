// The least form of the SQL connection lookup: no client is linked, so no
// connection is ever open.
#include "engine/functions/sqlclient_services.h"

#include "engine/shell/messages.h"

VekSql* VekSql::connectedInstance(const char* /*name*/, int /*flags*/, bool quiet) {
  if (!quiet) wrer("[1628] database client not connected.");
  return nullptr;
}

bool VekSql::tableExists(const char* /*table*/) const { return false; }
