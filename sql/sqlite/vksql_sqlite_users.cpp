// The users and rights of an SQLite session. A database file has no users
// of its own: every user may modify the whole database, unless the file's
// DRAVEX_USERS names the connection's user; then the rows of the user's
// role in DRAVEX_ACCESS hold, and every statement is compiled under them.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "sql/sqlite/vksql_sqlite.h"
#include "sql/vkcommon_msg.h"  // Locally
#include "sql/vksqlaccess.h"

// What the statements of the session may do, loaded for one user.
struct VekSqlite::Rights {
  SqlDatabaseContent content;
  KivString user;           // the user they were loaded for
  bool restricted = false;  // a role's rows hold; else everything is allowed
  bool stale = false;       // the list of tables may have changed
  bool watch = false;       // a statement writing the rights tables was compiled
  int changes = 0;          // the connection's changes when they were loaded
  std::string lastTable;    // the table asked for last and its position
  int lastPosition = -1;
};

namespace {

bool isRightsTable(const char* table) {
  for (const char* name : {"DRAVEX_USERS", "DRAVEX_ROLES", "DRAVEX_ACCESS"})
    if (sqlite3_stricmp(table, name) == 0) return true;
  return false;
}

// The role of the user when DRAVEX_USERS names the user (the table may be
// missing).
bool userRole(sqlite3* db, const KivString& user, int64_t* role) {
  sqlite3_stmt* st = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "select role_id from DRAVEX_USERS where user_name=?1", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(st, 1, user.c_str(), user.length(), SQLITE_TRANSIENT) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    *role = sqlite3_column_int64(st, 0);
    found = true;
  }
  sqlite3_finalize(st);
  return found;
}

// The position of a table in the content; -1 when it does not list it.
int tablePosition(VekSqlite::Rights& r, const char* table) {
  if (r.lastTable != table) {
    r.lastTable = table;
    r.lastPosition = r.content.findTable(KivString(table));
  }
  return r.lastPosition;
}

// The code the rights give on a table, or on one of its columns (null:
// the whole table; a column the fields do not name, such as the row id,
// counts as any part of the table for reading).
unsigned char grantedCode(VekSqlite::Rights& r, const char* table, const char* column, bool reading) {
  const SqlDatabaseAccessInfo& access = r.content.access;
  if (access.tableInfo.isNull()) return access.databaseCode;
  const int t = tablePosition(r, table);
  if (t < 0) return access.databaseCode;
  if (!column || access.tableInfo[t].columnCodes.isNull()) return access.tableAccess(t);
  const SqlFieldVector& fields = r.content.fields.size() > t ? r.content.fields[t] : SqlFieldVector();
  const int n = fields.size() < access.tableInfo[t].columnCodes.size() ? fields.size()
                                                                       : access.tableInfo[t].columnCodes.size();
  for (int c = 0; c < n; ++c)
    if (std::strcmp(fields[c].sqlName().c_str(), column) == 0) return access.columnAccess(t, c);
  return reading ? access.tablePartialAccess(t) : access.tableAccess(t);
}

int allowed(VekSqlite::Rights& r, const char* table, const char* column, unsigned char needed) {
  if (!r.restricted || (r.content.access.databaseCode & needed) == needed) return SQLITE_OK;
  // SQLite's own tables (the schema, the autoincrement counters).
  if (!table || sqlite3_strnicmp(table, "sqlite_", 7) == 0) return SQLITE_OK;
  const unsigned char code = grantedCode(r, table, column, needed == AccessRead);
  return (code & needed) == needed ? SQLITE_OK : SQLITE_DENY;
}

const unsigned char kWrite = 2;

// Pragmas whose argument names what they read.
bool readingPragma(const char* name) {
  for (const char* p : {"table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list",
                        "foreign_key_check", "integrity_check", "quick_check"})
    if (sqlite3_stricmp(name, p) == 0) return true;
  return false;
}

}  // namespace

KivString VekSqlite::currentUserName() { return KivString(); }

SqlDatabaseContent VekSqlite::userDatabaseAccess(const KivString&, const KivString&) {
  SqlDatabaseContent content{KivString("")};
  content.access.setDatabaseAccess(AccessModify, AccessReplace);
  return content;
}

void VekSqlite::releaseRights() {
  delete rights;
  rights = nullptr;
}

void VekSqlite::holdRights() {
  if (!handle || rightsLoading) return;
  const KivString& user = connectParams.user;
  if (user.isEmpty()) {
    releaseRights();
    return;
  }
  Rights* r = rights;
  if (r && r->user == user && !r->stale && !(r->watch && r->changes != sqlite3_total_changes(handle))) return;
  Virova_ri::Locally<bool> loading(rightsLoading, true);
  // The caller's statement stays the one an error report shows.
  const KivString caller = lastQuery;
  // The rights are read with the engine's own statements (the table
  // descriptions are pragmas), also while statements may only read.
  const bool reading = readsOnly;
  if (reading) allowReadsOnly(false);
  if (!r) rights = r = new Rights;
  r->user = user;
  r->stale = r->watch = false;
  r->lastTable.clear();
  r->lastPosition = -1;
  int64_t role = 0;
  r->restricted = userRole(handle, user, &role);
  r->content = userDatabaseAccess(user, connectParams.database);
  if (r->restricted) {
    r->content = SqlDatabaseContent(connectParams.database.isNull() ? KivString("") : connectParams.database);
    try {
      getDatabaseContent(false, r->content, r->content.name, 1, 0);
      loadRoleDatabaseAccessInfo(role, r->content);
    } catch (...) {
    }
    // Rights that could not be read allow what was read of them.
    r->content.access.unknown = false;
  }
  r->changes = sqlite3_total_changes(handle);
  if (reading) allowReadsOnly(true);
  lastQuery = caller;
  // The kept statements were compiled under the rights before, or while
  // they loaded, without them.
  dropInsertStatement();
  dropStatements();
}

int VekSqlite::authorizeRights(int action, const char* a, const char* b, const char* database) {
  Rights* r = rights;
  if (!r || rightsLoading) return SQLITE_OK;
  // Temporary objects are not the file's.
  if (database && std::strcmp(database, "main") != 0) return SQLITE_OK;
  switch (action) {
    case SQLITE_READ:
      return allowed(*r, a, b, AccessRead);
    case SQLITE_INSERT:
    case SQLITE_DELETE:
      if (a && isRightsTable(a)) r->watch = true;
      return allowed(*r, a, nullptr, kWrite);
    case SQLITE_UPDATE:
      if (a && isRightsTable(a)) r->watch = true;
      return allowed(*r, a, b, kWrite);
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
      r->stale = true;
      return !r->restricted || (r->content.access.databaseCode & kWrite) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DROP_TABLE:
      r->stale = true;
      return allowed(*r, a, nullptr, kWrite);
    case SQLITE_ALTER_TABLE:  // a: the database, b: the table
      r->stale = true;
      return allowed(*r, b, nullptr, kWrite);
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
      return allowed(*r, b, nullptr, kWrite);
    case SQLITE_PRAGMA:
      // A pragma given a value may change the file.
      if (!b || !r->restricted || (r->content.access.databaseCode & kWrite) || (a && readingPragma(a)))
        return SQLITE_OK;
      return SQLITE_DENY;
    default:
      return SQLITE_OK;
  }
}
