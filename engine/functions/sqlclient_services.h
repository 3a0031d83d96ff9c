// What the built-in functions need of the SQL client layer until it is
// built: the lookup of the current connection, which finds none.
#ifndef VKB_ENGINE_FUNCTIONS_SQLCLIENT_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_SQLCLIENT_SERVICES_H

class VekSql {
public:
  // The connection of that name (empty: the current one); none is ever
  // open here, so null, after "[1628] database client not connected."
  // unless quiet.
  static VekSql* connectedInstance(const char* name, int flags, bool quiet = false);
  bool tableExists(const char* table) const;
};

#endif
