// What the built-in functions need of the SQL client layer that is not
// built yet: whether a table exists in a session's database.
#ifndef VKB_ENGINE_FUNCTIONS_SQLCLIENT_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_SQLCLIENT_SERVICES_H

class VekSql;

// Whether the session's database has the table. The schema reader is not
// built: false.
bool tableExists(const VekSql* session, const char* table);

#endif
