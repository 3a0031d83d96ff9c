// The users and rights of an SQLite session. A database file has no users
// of its own: every user may modify the whole database, unless the file's
// DRAVEX_USERS names the connection's user; then the rows of the user's
// role in DRAVEX_ACCESS hold, and every statement is compiled under them.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "sql/sqlite/vksql_sqlite.h"
#include "sql/vkcommon_msg.h"  // Locally
#include "sql/vksqlaccess.h"

// What the statements of the session may do, loaded for one user.
struct VekSqlite::Rights {
  ~Rights() { sqlite3_finalize(version); }
  SqlDatabaseContent content;
  KivString user;           // the user they were loaded for
  bool restricted = false;  // a role's rows hold; else everything is allowed
  bool stale = false;       // the list of tables may have changed, or the load failed
  bool watch = false;       // a statement writing the rights tables was compiled
  bool unsettled = false;   // loaded inside a transaction that may still be undone
  int changes = 0;          // the connection's changes when they were loaded
  int64_t dataVersion = -1; // the file's version of other connections' commits then
  sqlite3_stmt* version = nullptr;  // "pragma main.data_version"
  std::string newIndex;     // the index the statement compiling creates
  std::string lastTable;    // the table asked for last and its position
  int lastPosition = -1;
  std::set<std::string> tempObjects;  // temporary tables and views the user created
};

namespace {

bool isRightsTable(const char* table) {
  for (const char* name : VekSql::dravexRightsTables)
    if (sqlite3_stricmp(table, name) == 0) return true;
  return false;
}

// A name of the metadata tables' kind, which the rights are read from.
bool isDravexName(const char* name) { return name && sqlite3_strnicmp(name, "DRAVEX_", 7) == 0; }

// The file's count of commits made by other connections; -2 when it
// cannot be read, which forces a load.
int64_t otherCommits(sqlite3* db, VekSqlite::Rights& r) {
  if (!r.version && sqlite3_prepare_v2(db, "pragma main.data_version", -1, &r.version, nullptr) != SQLITE_OK) {
    sqlite3_finalize(r.version);
    r.version = nullptr;
    return -2;
  }
  const int64_t n = sqlite3_step(r.version) == SQLITE_ROW ? sqlite3_column_int64(r.version, 0) : -2;
  sqlite3_reset(r.version);
  return n;
}

// Whether main.DRAVEX_USERS names the user: 1 with the role, 0 when the
// table or the row is missing, -1 when it cannot be read (a locked file, a
// changed table, an object of the name that is not a table), which allows
// nothing. Names match as SQLite matches them, without case.
int userRole(sqlite3* db, const KivString& user, int64_t* role) {
  sqlite3_stmt* st = nullptr;
  int answer = -1;
  if (sqlite3_prepare_v2(db,
                         "select count(*), coalesce(max(type='table'), 0) from main.sqlite_master where "
                         "name='DRAVEX_USERS' collate nocase",
                         -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    answer = sqlite3_column_int64(st, 1) ? 1 : sqlite3_column_int64(st, 0) == 0 ? 0 : -1;
  sqlite3_finalize(st);
  if (answer != 1) return answer;
  st = nullptr;
  answer = -1;
  if (sqlite3_prepare_v2(db, "select role_id from main.DRAVEX_USERS where user_name=?1", -1, &st, nullptr) ==
          SQLITE_OK &&
      sqlite3_bind_text(st, 1, user.c_str(), user.length(), SQLITE_TRANSIENT) == SQLITE_OK) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      *role = sqlite3_column_int64(st, 0);
      answer = 1;
    } else if (rc == SQLITE_DONE) {
      answer = 0;
    }
  }
  sqlite3_finalize(st);
  return answer;
}

// Whether a temporary object is named like a metadata table: unqualified
// reads of the rights tables would find it first.
bool tempDravexObjects(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool found = true;
  if (sqlite3_prepare_v2(db, "select count(*) from temp.sqlite_master where name like 'DRAVEX\\_%' escape '\\'", -1,
                         &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    found = sqlite3_column_int64(st, 0) != 0;
  sqlite3_finalize(st);
  return found;
}

// The column names of a table of the file (generated and hidden ones
// too), as the names the rights rows match; null when it cannot be read.
SqlFieldVector mainColumns(sqlite3* db, const KivString& table) {
  sqlite3_stmt* st = nullptr;
  SqlFieldVector fields;
  if (sqlite3_prepare_v2(db, "select name from pragma_table_xinfo(?1, 'main')", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_bind_text(st, 1, table.c_str(), table.length(), SQLITE_TRANSIENT) == SQLITE_OK) {
    fields = SqlFieldVector(0);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(st, 0);
      fields.append(SqlField(KivString(name ? reinterpret_cast<const char*>(name) : ""), KV_String, 0));
    }
    if (rc != SQLITE_DONE) fields = SqlFieldVector();
  }
  sqlite3_finalize(st);
  return fields;
}

// Whether some statement of the connection other than the version reader
// may change rows: compiled under the watch, it may run after a load.
bool writerPending(sqlite3* db, const VekSqlite::Rights& r) {
  for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
    if (st != r.version && !sqlite3_stmt_readonly(st)) return true;
  return false;
}

// What the rights allow, as text: loads that leave it alone keep the
// compiled statements.
KivString rightsText(const VekSqlite::Rights& r) {
  KivString text = r.restricted ? "restricted" : "all";
  const KivStringVector lines = r.content.listAccessCommands(false);
  for (int i = 0; i < lines.size(); ++i) text += "\n" + lines[i];
  return text;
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
// the whole table). A column the fields do not name has the table's code;
// the row id and the empty name (a count of rows) count as any part of the
// table for reading.
unsigned char grantedCode(VekSqlite::Rights& r, const char* table, const char* column, bool reading) {
  const SqlDatabaseAccessInfo& access = r.content.access;
  if (access.tableInfo.isNull()) return access.databaseCode;
  const int t = tablePosition(r, table);
  if (t < 0) return access.databaseCode;
  if (!column || access.tableInfo[t].columnCodes.isNull()) return access.tableAccess(t);
  static const SqlFieldVector none;
  const SqlFieldVector& fields = r.content.fields.size() > t ? r.content.fields[t] : none;
  const int n = fields.size() < access.tableInfo[t].columnCodes.size() ? fields.size()
                                                                       : access.tableInfo[t].columnCodes.size();
  for (int c = 0; c < n; ++c)
    if (std::strcmp(fields[c].sqlName().c_str(), column) == 0) return access.columnAccess(t, c);
  const bool wholeRow = !*column || sqlite3_stricmp(column, "ROWID") == 0;
  return reading && wholeRow ? access.tablePartialAccess(t) : access.tableAccess(t);
}

const unsigned char kWrite = 2;

// Whether a name is one of the file's tables, as SQLite matches names.
bool namesMainTable(const VekSqlite::Rights& r, const char* name) {
  const KivStringVector& tables = r.content.tableNames;
  for (int t = 0; t < tables.size(); ++t)
    if (sqlite3_stricmp(tables[t].c_str(), name) == 0) return true;
  return false;
}

// How often the rights are read while other connections keep committing.
const int kRightsLoads = 4;

// The schema table: its rows change only through the statements that
// create and drop, which are authorized by themselves.
bool isSchemaTable(const char* table) {
  for (const char* name : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"})
    if (sqlite3_stricmp(table, name) == 0) return true;
  return false;
}

int allowed(VekSqlite::Rights& r, const char* table, const char* column, unsigned char needed) {
  if (!r.restricted || (r.content.access.databaseCode & needed) == needed) return SQLITE_OK;
  // A write names its table; one that does not is not allowed.
  if (!table) return needed == AccessRead ? SQLITE_OK : SQLITE_DENY;
  // SQLite's own tables (the schema, the autoincrement counters, the
  // statistics) are read by everyone; changed only with the database's
  // write.
  if (sqlite3_strnicmp(table, "sqlite_", 7) == 0)
    return needed == AccessRead || isSchemaTable(table) ? SQLITE_OK : SQLITE_DENY;
  const unsigned char code = grantedCode(r, table, column, needed == AccessRead);
  return (code & needed) == needed ? SQLITE_OK : SQLITE_DENY;
}

// Pragmas that only read, for users who may not change the file: those
// whose argument names what they read, and those that read a setting when
// given no value.
bool readingPragma(const char* name, const char* value) {
  for (const char* p : {"table_info", "table_xinfo", "table_list", "index_list", "index_info", "index_xinfo",
                        "foreign_key_list", "foreign_key_check", "integrity_check", "quick_check"})
    if (sqlite3_stricmp(name, p) == 0) return true;
  if (value) return false;
  for (const char* p : {"application_id", "auto_vacuum", "collation_list", "compile_options", "data_version",
                        "database_list", "encoding", "foreign_keys", "freelist_count", "function_list",
                        "journal_mode", "module_list", "page_count", "page_size", "pragma_list", "schema_version",
                        "user_version"})
    if (sqlite3_stricmp(name, p) == 0) return true;
  return false;
}

// Drops the triggers and views of the temporary schema: made under one
// user, they would run or stand before the file's tables under the next.
bool dropTempCode(sqlite3* db, VekSqlite& session) {
  std::vector<std::string> drops;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "select type, name from temp.sqlite_master where type in ('trigger', 'view') order by "
                         "type='view'",
                         -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (type && name)
      drops.push_back(std::string("drop ") + type + " if exists temp." +
                      session.VekSql::escapedTableName(KivString(name)).c_str());
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return false;
  bool dropped = true;
  for (const std::string& drop : drops)
    if (sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) dropped = false;
  return dropped;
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

// The rights of a role named in the file: its tables and their columns as
// the file holds them, then the role's rows. False when the tables cannot
// be read.
bool VekSqlite::loadRoleRights(Rights& r, int64_t role) {
  SqlDatabaseContent& content = r.content;
  try {
    if (tempDravexObjects(handle)) return false;
    getDatabaseContent(false, content, content.name, 0, 0);
    content.reserveTableFields();
    for (int t = 0; t < content.tableNames.size(); ++t) {
      content.fields.r(t) = mainColumns(handle, content.tableNames[t]);
      if (content.fields[t].isNull()) return false;
    }
    // A row naming a table the file lacks ends the rows read; those
    // before it hold.
    loadRoleDatabaseAccessInfo(role, content);
    return true;
  } catch (const VekSqlError&) {
    return false;
  }
}

void VekSqlite::holdRights() {
  if (!handle || rightsLoading) return;
  const KivString& user = connectParams.user;
  // The engine's own statements below compile without the rights (and
  // while statements may only read, without that rule either).
  Virova_ri::Locally<bool> loading(rightsLoading, true);
  if (user.isEmpty()) {
    if (rights) dropTempCode(handle, *this);
    releaseRights();
    return;
  }
  Rights* r = rights;
  const bool tempDropped = !r || r->user == user || dropTempCode(handle, *this);
  if (r) r->newIndex.clear();
  const bool settled = sqlite3_get_autocommit(handle);
  if (r && r->user == user && !r->stale && otherCommits(handle, *r) == r->dataVersion &&
      !(settled && (r->unsettled || (r->watch && r->changes != sqlite3_total_changes(handle)))))
    return;
  // The caller's statement stays the one an error report shows.
  const KivString caller = lastQuery;
  const KivString before = r ? rightsText(*r) : KivString("all");
  if (!r) rights = r = new Rights;
  if (r->user != user) r->tempObjects.clear();
  r->user = user;
  // Stays set when the load is left by an exception: read again then.
  r->stale = true;
  r->lastTable.clear();
  r->lastPosition = -1;
  r->changes = sqlite3_total_changes(handle);
  // Outside a transaction each read sees the file as committed then: a
  // commit of another connection between them would pair the user's old
  // role with the new rows. Read again until no commit came between.
  bool loaded = false;
  for (int attempt = 0; attempt < kRightsLoads; ++attempt) {
    r->dataVersion = otherCommits(handle, *r);
    int64_t role = 0;
    const int named = userRole(handle, user, &role);
    r->restricted = named != 0;
    loaded = named >= 0;
    if (named == 0) {
      r->content = userDatabaseAccess(user, connectParams.database);
    } else {
      r->content = SqlDatabaseContent(connectParams.database.isNull() ? KivString("") : connectParams.database);
      if (named > 0) loaded = loadRoleRights(*r, role);
    }
    if (!tempDropped) loaded = false;
    if (!loaded || otherCommits(handle, *r) == r->dataVersion) break;
    loaded = false;
  }
  if (!loaded) {
    // Rights that could not be read, or not read whole, allow nothing,
    // and are read again for the next statement.
    r->restricted = true;
    r->content = SqlDatabaseContent(connectParams.database.isNull() ? KivString("") : connectParams.database);
    r->content.access.reset();
  }
  if (r->restricted) r->content.access.unknown = false;
  r->stale = !loaded;
  // Rows read inside a transaction may be undone: read again after it.
  r->unsettled = !settled;
  lastQuery = caller;
  // The kept statements were compiled under the rights before, or while
  // they loaded, without them.
  dropInsertStatement();
  dropStatements();
  r->watch = writerPending(handle, *r);
  // Setting the authorizer again expires every statement compiled under
  // the rights before: a live query compiles anew at its next run.
  if (rightsText(*r) != before) allowReadsOnly(readsOnly);
}

int VekSqlite::authorizeRights(int action, const char* a, const char* b, const char* database) {
  Rights* r = rights;
  if (!r || rightsLoading) return SQLITE_OK;
  const bool fileWrite = !r->restricted || (r->content.access.databaseCode & kWrite);
  // Checked whatever database they name: a pragma or a statement on a
  // temporary object may still change the file or how it is checked.
  switch (action) {
    case SQLITE_PRAGMA:  // a: the pragma, b: its value
      return fileWrite || (a && readingPragma(a, b)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_REINDEX:  // also asked for the index a statement creates
      return fileWrite || (a && r->newIndex == a) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_ANALYZE:
      return fileWrite ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_VIEW:
      // Such a table would stand before the file's rights tables, or
      // before a table of the file.
      if (!r->restricted) return SQLITE_OK;
      if (!a || isDravexName(a) || namesMainTable(*r, a)) return SQLITE_DENY;
      r->tempObjects.insert(a);
      return SQLITE_OK;
    case SQLITE_CREATE_TEMP_TRIGGER:  // a: the trigger, b: its table
      // A trigger on a table of the file runs under whoever changes it;
      // one on the user's own temporary objects only.
      return !r->restricted || (b && r->tempObjects.count(b)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_VTABLE:  // a: the table, b: the module
      if (r->restricted && database && std::strcmp(database, "main") != 0 &&
          (!a || isDravexName(a) || namesMainTable(*r, a)))
        return SQLITE_DENY;
      break;
    case SQLITE_ALTER_TABLE: {  // a: the database, b: the table
      // The new name of a renamed temporary table is not told: the rights
      // are read again, and a temporary object of a metadata table's name
      // then allows nothing.
      if (a && std::strcmp(a, "main") != 0) {
        if (r->restricted) r->stale = true;
        return SQLITE_OK;
      }
      const int answer = allowed(*r, b, nullptr, kWrite);
      if (answer == SQLITE_OK) r->stale = true;
      return answer;
    }
    default:
      break;
  }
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
      if (!fileWrite) return SQLITE_DENY;
      r->stale = true;
      return SQLITE_OK;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
      // A trigger's body runs under whoever changes its table.
      return fileWrite ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DROP_TABLE: {
      const int answer = allowed(*r, a, nullptr, kWrite);
      if (answer == SQLITE_OK) r->stale = true;
      return answer;
    }
    case SQLITE_CREATE_INDEX: {
      const int answer = allowed(*r, b, nullptr, kWrite);
      if (answer == SQLITE_OK && a) r->newIndex = a;
      return answer;
    }
    case SQLITE_DROP_INDEX:
      return allowed(*r, b, nullptr, kWrite);
    default:
      return SQLITE_OK;
  }
}
