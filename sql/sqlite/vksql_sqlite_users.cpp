// The users and rights of an SQLite session: a database file has no users
// of its own, so every user may modify the whole database.
#include "sql/sqlite/vksql_sqlite.h"
#include "sql/vksqlaccess.h"

KivString VekSqlite::currentUserName() { return KivString(); }

SqlDatabaseContent VekSqlite::userDatabaseAccess(const KivString&, const KivString&) {
  SqlDatabaseContent content{KivString("")};
  content.access.setDatabaseAccess(AccessModify, AccessReplace);
  return content;
}
