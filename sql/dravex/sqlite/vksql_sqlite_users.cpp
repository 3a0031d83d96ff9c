// The users and rights of an SQLite session. A database file has no users
// of its own: every user may modify the whole database, unless the file's
// DRAVEX_USERS names the connection's user; then the rows of the user's
// role in DRAVEX_ACCESS hold, and every statement is compiled under them.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "sql/client/vkcommon_msg.h"  // Locally
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

// What the statements of the session may do, loaded for one user.
struct VekSqlite::Rights {
  // SQLite's order of names: ASCII letters without case.
  struct CaseBlind {
    using is_transparent = void;
    static bool less(const char* a, const char* b) { return sqlite3_stricmp(a, b) < 0; }
    bool operator()(const std::string& a, const std::string& b) const { return less(a.c_str(), b.c_str()); }
    bool operator()(const std::string& a, const char* b) const { return less(a.c_str(), b); }
    bool operator()(const char* a, const std::string& b) const { return less(a, b.c_str()); }
  };
  // A table's column names in that order, each with its field's position.
  using ColumnMap = std::vector<std::pair<std::string, int>>;

  ~Rights() {
    sqlite3_finalize(version);
    sqlite3_finalize(schema);
    sqlite3_finalize(timeout);
  }
  SqlDatabaseContent content;
  KivString user;           // the user they were loaded for
  bool restricted = false;  // a role's rows hold; else everything is allowed
  bool stale = false;       // the load failed: read again
  bool watch = false;       // a statement writing the rights tables may run uncompiled
  bool unsettled = false;   // loaded inside a transaction that may still be undone
  int changes = 0;          // the connection's changes when they were loaded
  int64_t dataVersion = -1;         // the file's version of other connections' commits then
  int64_t schemaVersion = -1;       // the file's schema version then
  unsigned fileVersion = 0;         // the connection's count of the file's changes then
  bool described = false;           // the content lists the file's tables at that schema version
  bool changed = false;             // the load changed what they allow (or may have)
  KivString text = "all";           // what they allow, as text (rightsText)
  int64_t role = 0;                 // the role whose grants the content holds
  GVector<SqlRoleGrant> grants;     // those grants; null: none applied
  std::vector<ColumnMap> columns;   // by table position, for the tables with column grants
  std::set<std::string, CaseBlind> views;  // the file's views, read with its tables
  sqlite3_stmt* version = nullptr;  // "pragma main.data_version"
  sqlite3_stmt* schema = nullptr;   // "pragma main.schema_version"
  sqlite3_stmt* timeout = nullptr;  // "pragma busy_timeout"
  // What the statement compiling has been allowed so far:
  std::string newIndex;        // the index it creates
  bool alterInTemp = false;    // its ALTER TABLE changes a temporary table
  unsigned char dropRows = 0;   // SQLite's own tables it drops rows of with a table or index (droppedRows)
  unsigned char dropReads = 0;  // of those, the one whose delete was allowed last: its condition reads it
  std::string lastTable;       // the table asked for last and its position
  int lastPosition = -1;
  std::set<std::string, CaseBlind> tempObjects;  // temporary tables and views the user created
};

namespace {

using Rights = VekSqlite::Rights;

bool isRightsTable(const char* table) {
  for (const char* name : VekSql::dravexRightsTables)
    if (sqlite3_stricmp(table, name) == 0) return true;
  return false;
}

// A name of the metadata tables' kind, which the rights are read from.
bool isDravexName(const char* name) { return name && sqlite3_strnicmp(name, "DRAVEX_", 7) == 0; }

// The value of a pragma of the file, through a statement kept for every
// statement's check; -2 when it cannot be read (a locked file among
// others), which forces a load.
int64_t pragmaValue(sqlite3* db, sqlite3_stmt** st, const char* text) {
  if (!*st && sqlite3_prepare_v2(db, text, -1, st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(*st);
    *st = nullptr;
    return -2;
  }
  const int64_t n = sqlite3_step(*st) == SQLITE_ROW ? sqlite3_column_int64(*st, 0) : -2;
  sqlite3_reset(*st);
  return n;
}

// The file's count of commits made by other connections.
int64_t otherCommits(sqlite3* db, Rights& r) { return pragmaValue(db, &r.version, "pragma main.data_version"); }

// The file's count of schema changes, this connection's own included.
int64_t schemaVersion(sqlite3* db, Rights& r) { return pragmaValue(db, &r.schema, "pragma main.schema_version"); }

// Whether the schema is still the one the rights were read at. Outside a
// transaction only a commit changes it: another connection's shows in the
// count of their commits, one of this connection's in the connection's
// count of changes; the schema version is read only then.
bool sameSchema(VekSqlite& session, Rights& r, bool settled) {
  const unsigned version = session.dataVersion();
  if (settled && version == r.fileVersion) return true;
  if (schemaVersion(session.handle, r) != r.schemaVersion) return false;
  if (settled) r.fileVersion = version;
  return true;
}

// Whether the last read failed because another connection holds the file.
bool lockedOut(sqlite3* db) { return sqlite3_errcode(db) == SQLITE_BUSY; }

// The rows of an engine read of the rights; false when it fails.
bool readRows(VekSql& session, const char* text, const KivVariantVector& values, GVector<KivVariantVector>* rows) {
  *rows = GVector<KivVariantVector>(0);
  return session.runBound(text, values, rows, true);
}

// One integer of a read that yields one row; -1 when it fails.
int64_t readInteger(VekSql& session, const char* text, const KivVariantVector& values, int column) {
  GVector<KivVariantVector> rows;
  if (!readRows(session, text, values, &rows) || rows.size() != 1 || rows[0].size() <= column) return -1;
  return rows[0][column].toInt();
}

// Whether the file holds a rights table, its name in any case: 1 as a
// table, 0 not at all, -1 when that cannot be read or an object of the
// name is no table, which allows nothing.
int rightsTableState(VekSql& session, const char* name) {
  GVector<KivVariantVector> rows;
  if (!readRows(session,
                "select count(*), coalesce(max(type='table'), 0) from main.sqlite_master where name=?1 collate nocase",
                sqlValues({KivVariant(KivString(name))}), &rows) ||
      rows.size() != 1 || rows[0].size() != 2)
    return -1;
  if (rows[0][1].toInt() != 0) return 1;
  return rows[0][0].toInt() == 0 ? 0 : -1;
}

// Whether main.DRAVEX_USERS names the user: 1 with the role, 0 when the
// table or the row is missing, -1 when it cannot be read (a locked file, a
// changed table, an object of the name that is not a table), which allows
// nothing. Names match as SQLite matches them, without case; a role is
// read as SQLite reads an integer.
int userRole(VekSql& session, const KivString& user, int64_t* role) {
  const int state = rightsTableState(session, VekSql::dravexRightsTables[0]);
  if (state != 1) return state;
  GVector<KivVariantVector> rows;
  if (!readRows(session, "select coalesce(cast(role_id as integer), 0) from main.DRAVEX_USERS where user_name=?1",
                sqlValues({KivVariant(user)}), &rows))
    return -1;
  if (rows.isEmpty()) return 0;
  *role = rows[0].size() > 0 ? rows[0][0].toInt() : 0;
  return 1;
}

// Whether a temporary object is named like a metadata table (or that
// cannot be read): unqualified reads of the rights tables would find it
// first. Names compare as SQLite compares them, without case: never by
// LIKE, whose case a pragma changes.
bool tempDravexObjects(VekSql& session) {
  return readInteger(session,
                     "select count(*) from temp.sqlite_master where substr(name, 1, 7) = 'DRAVEX_' collate nocase",
                     KivVariantVector(0), 0) != 0;
}

// The names of the file's views, which a temporary table or view of the
// name would stand before; false when they cannot be read.
bool readMainViews(VekSql& session, std::set<std::string, Rights::CaseBlind>* views) {
  GVector<KivVariantVector> rows;
  if (!readRows(session, "select name from main.sqlite_master where type='view'", KivVariantVector(0), &rows))
    return false;
  views->clear();
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].size() > 0) views->insert(rows[i][0].toString().c_str());
  return true;
}

// The column names of a table of the file (generated and hidden ones
// too), as the names the rights rows match; null when it cannot be read.
SqlFieldVector mainColumns(VekSql& session, const KivString& table) {
  GVector<KivVariantVector> rows;
  if (!readRows(session, "select name from pragma_table_xinfo(?1, 'main')", sqlValues({KivVariant(table)}), &rows))
    return SqlFieldVector();
  SqlFieldVector fields(0);
  for (int i = 0; i < rows.size(); ++i)
    fields.append(SqlField(rows[i].size() > 0 ? rows[i][0].toString() : KivString(""), KV_String, 0));
  return fields;
}

// The columns of the tables whose columns grants name, from the file's own
// tables; false when they cannot be read. The other tables need none:
// their rights are the table's.
bool describeGrantedColumns(VekSql& session, SqlDatabaseContent& content, const GVector<SqlRoleGrant>& grants) {
  if (content.tableIndex.isNull()) content.buildTableSearch();
  for (int i = 0; i < grants.size(); ++i) {
    if (grants[i].table == "*" || grants[i].column == "*") continue;
    const int t = content.findTable(grants[i].table);
    if (t < 0 || t >= content.fields.size() || !content.fields[t].isNull()) continue;
    content.fields.r(t) = mainColumns(session, content.tableNames[t]);
    if (content.fields[t].isNull()) return false;
  }
  return true;
}

// The fields of every table with column grants by name, once per load: a
// statement of many columns asks for each of them.
void mapColumns(Rights& r) {
  const SqlDatabaseAccessInfo& access = r.content.access;
  r.columns.clear();
  for (int t = 0; t < access.tableInfo.size() && t < r.content.fields.size(); ++t) {
    const SqlFieldVector& fields = r.content.fields[t];
    if (access.tableInfo[t].columnCodes.isNull() || fields.isNull()) continue;
    if (static_cast<int>(r.columns.size()) <= t) r.columns.resize(t + 1);
    Rights::ColumnMap& names = r.columns[t];
    names.reserve(fields.size());
    for (int c = 0; c < fields.size(); ++c) names.emplace_back(fields[c].sqlName().c_str(), c);
    // Stable: of names equal without case the first field is found, as a
    // walk through the fields would find it.
    std::stable_sort(names.begin(), names.end(),
                     [](const Rights::ColumnMap::value_type& x, const Rights::ColumnMap::value_type& y) {
                       return Rights::CaseBlind::less(x.first.c_str(), y.first.c_str());
                     });
  }
}

// The position of a column among the fields of table t; -1 when the fields
// do not name it.
int columnPosition(const Rights& r, int t, const char* column) {
  if (t >= static_cast<int>(r.columns.size())) return -1;
  const Rights::ColumnMap& names = r.columns[t];
  const auto it = std::lower_bound(names.begin(), names.end(), column,
                                   [](const Rights::ColumnMap::value_type& x, const char* name) {
                                     return Rights::CaseBlind::less(x.first.c_str(), name);
                                   });
  return it != names.end() && sqlite3_stricmp(it->first.c_str(), column) == 0 ? it->second : -1;
}

// Whether some statement of the connection other than the pragma readers
// may change rows: compiled under the watch, it may run after a load.
bool writerPending(sqlite3* db, const Rights& r) {
  for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
    if (st != r.version && st != r.schema && st != r.timeout && !sqlite3_stmt_readonly(st)) return true;
  return false;
}

// What the rights allow, as text: loads that leave it alone keep the
// compiled statements.
KivString rightsText(const Rights& r) {
  KivString text = r.restricted ? "restricted" : "all";
  const KivStringVector lines = r.content.listAccessCommands(false);
  for (int i = 0; i < lines.size(); ++i) text += "\n" + lines[i];
  return text;
}

// The position of a table in the content; -1 when it does not list it.
int tablePosition(Rights& r, const char* table) {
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
unsigned char grantedCode(Rights& r, const char* table, const char* column, bool reading) {
  const SqlDatabaseAccessInfo& access = r.content.access;
  if (access.tableInfo.isNull()) return access.databaseCode;
  const int t = tablePosition(r, table);
  if (t < 0) return access.databaseCode;
  if (!column || access.tableInfo[t].columnCodes.isNull()) return access.tableAccess(t);
  const int c = columnPosition(r, t, column);
  if (c >= 0 && c < access.tableInfo[t].columnCodes.size()) return access.columnAccess(t, c);
  const bool wholeRow = !*column || sqlite3_stricmp(column, "ROWID") == 0;
  return reading && wholeRow ? access.tablePartialAccess(t) : access.tableAccess(t);
}

const unsigned char kWrite = 2;

// Whether a name is one of the file's tables, as SQLite matches names.
bool namesMainTable(const Rights& r, const char* name) {
  const KivStringVector& tables = r.content.tableNames;
  for (int t = 0; t < tables.size(); ++t)
    if (sqlite3_stricmp(tables[t].c_str(), name) == 0) return true;
  return false;
}

// Whether a name is one of the file's tables or views.
bool namesFileObject(const Rights& r, const char* name) {
  return namesMainTable(r, name) || r.views.find(name) != r.views.end();
}

// Whether a table is one of SQLite's views of the connection, not of the
// file's rows: its compiled statements (their texts may be another
// user's), the file's pages and their use. The name of a file table is the
// table.
bool isConnectionTable(const Rights& r, const char* table) {
  if (sqlite3_stricmp(table, "sqlite_stmt") == 0 || sqlite3_stricmp(table, "sqlite_dbpage") == 0) return true;
  return sqlite3_stricmp(table, "dbstat") == 0 && !namesMainTable(r, table);
}

// Whether a virtual-table module gives those views under another name: a
// temporary table over it would read every table's pages and sizes.
bool isConnectionModule(const char* module) {
  for (const char* m : {"dbstat", "sqlite_dbpage", "sqlite_stmt"})
    if (sqlite3_stricmp(module, m) == 0) return true;
  return false;
}

// How often the rights are read while other connections keep committing.
const int kRightsLoads = 4;

// How long (ms) the rights' reads wait for another connection's write
// lock; the session's own statements meet a lock at once.
const int kRightsWait = 1000;

// SQLite's busy handling with that timeout while the rights are read; the
// connection's own timeout (its pragma busy_timeout) again after.
class RightsWait {
 public:
  RightsWait(sqlite3* db, Rights& r) : db_(db), before_(pragmaValue(db, &r.timeout, "pragma busy_timeout")) {
    sqlite3_busy_timeout(db_, kRightsWait);
  }
  ~RightsWait() { sqlite3_busy_timeout(db_, before_ > 0 && before_ <= INT32_MAX ? static_cast<int>(before_) : 0); }
  RightsWait(const RightsWait&) = delete;
  RightsWait& operator=(const RightsWait&) = delete;

 private:
  sqlite3* db_;
  int64_t before_;
};

// The schema table: its rows change only through the statements that
// create and drop, which are authorized by themselves.
bool isSchemaTable(const char* table) {
  for (const char* name : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"})
    if (sqlite3_stricmp(table, name) == 0) return true;
  return false;
}

// SQLite's own functions that ALTER TABLE ... RENAME runs over the schema.
bool isRenameFunction(const char* name) {
  return sqlite3_stricmp(name, "sqlite_rename_table") == 0 || sqlite3_stricmp(name, "sqlite_rename_column") == 0;
}

// SQLite's own functions that ALTER TABLE ... DROP COLUMN runs over the
// schema: one takes the column out, one rewrites the quotes of every view
// and trigger of the table's schema.
bool isColumnDropFunction(const char* name) {
  return sqlite3_stricmp(name, "sqlite_drop_column") == 0 || sqlite3_stricmp(name, "sqlite_rename_quotefix") == 0;
}

// The rows of SQLite's own tables a drop deletes by itself, as bits: the
// autoincrement counter of a dropped table, the statistics of a dropped
// table or index; 0 for any other table.
const unsigned char kCounterRows = 1;
const unsigned char kStatisticsRows = 2 | 4 | 8 | 16;

unsigned char droppedRows(const char* table) {
  if (sqlite3_stricmp(table, "sqlite_sequence") == 0) return kCounterRows;
  static const char* const stats[] = {"sqlite_stat1", "sqlite_stat2", "sqlite_stat3", "sqlite_stat4"};
  for (int i = 0; i < 4; ++i)
    if (sqlite3_stricmp(table, stats[i]) == 0) return static_cast<unsigned char>(2 << i);
  return 0;
}

// Whether the rights read every table of the file, in part at least. The
// autoincrement counters and the statistics hold a row for any table (its
// highest row id, its row count, samples of its indexes' keys): only
// such rights read them whole, and SQLite has no rule for their rows.
bool readsEveryTable(const Rights& r) {
  const SqlDatabaseAccessInfo& access = r.content.access;
  if (r.stale) return false;
  if (access.tableInfo.isNull()) return (access.databaseCode & AccessRead) != 0;
  const KivStringVector& tables = r.content.tableNames;
  for (int t = 0; t < tables.size(); ++t) {
    if (sqlite3_strnicmp(tables[t].c_str(), "sqlite_", 7) == 0) continue;
    if (t >= access.tableInfo.size() || !(access.tablePartialAccess(t) & AccessRead)) return false;
  }
  return true;
}

int allowed(Rights& r, const char* table, const char* column, unsigned char needed) {
  if (!r.restricted || (r.content.access.databaseCode & needed) == needed) return SQLITE_OK;
  // A write names its table; one that does not is not allowed.
  if (!table) return needed == AccessRead ? SQLITE_OK : SQLITE_DENY;
  // SQLite's own tables are changed only with the database's write; the
  // schema is read by everyone, the counters and statistics with every
  // table.
  if (sqlite3_strnicmp(table, "sqlite_", 7) == 0) {
    if (needed != AccessRead) return isSchemaTable(table) ? SQLITE_OK : SQLITE_DENY;
    return !droppedRows(table) || readsEveryTable(r) ? SQLITE_OK : SQLITE_DENY;
  }
  // A table-valued pragma (no file table of its name) asks for its pragma
  // when it runs: that answer holds. Rights not read list no tables.
  if (needed == AccessRead && sqlite3_strnicmp(table, "pragma_", 7) == 0 && !r.stale && !namesMainTable(r, table))
    return SQLITE_OK;
  const unsigned char code = grantedCode(r, table, column, needed == AccessRead);
  return (code & needed) == needed ? SQLITE_OK : SQLITE_DENY;
}

// Pragmas that only read, for users who may not change the file: those
// whose argument names what they read, and those that read a setting when
// given no value. Not foreign_key_check: it tells row ids of its table and
// which keys its parents hold, whatever the user may read.
bool readingPragma(const char* name, const char* value) {
  for (const char* p : {"table_info", "table_xinfo", "table_list", "index_list", "index_info", "index_xinfo",
                        "foreign_key_list", "integrity_check", "quick_check"})
    if (sqlite3_stricmp(name, p) == 0) return true;
  if (value) return false;
  for (const char* p : {"application_id", "auto_vacuum", "collation_list", "compile_options", "data_version",
                        "database_list", "encoding", "foreign_keys", "freelist_count", "function_list",
                        "journal_mode", "module_list", "page_count", "page_size", "pragma_list", "schema_version",
                        "user_version"})
    if (sqlite3_stricmp(name, p) == 0) return true;
  return false;
}

// Drops the objects of the temporary schema: made under one user, its
// triggers would run, its tables and views stand before the file's under
// the next. Triggers go first, then views, then virtual tables (whose
// shadow tables go with them and cannot be dropped by themselves), then
// tables.
bool dropTempObjects(VekSqlite& session) {
  GVector<KivVariantVector> rows;
  if (!readRows(session,
                "select type, name from temp.sqlite_master where type in ('trigger', 'view', 'table') order by case "
                "when type='trigger' then 0 when type='view' then 1 when rootpage=0 then 2 else 3 end",
                KivVariantVector(0), &rows))
    return false;
  bool dropped = true;
  for (int i = 0; i < rows.size(); ++i) {
    if (rows[i].size() != 2) continue;
    const KivString drop =
        "drop " + rows[i][0].toString() + " if exists temp." + session.VekSql::escapedTableName(rows[i][1].toString());
    if (sqlite3_exec(session.handle, drop.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) dropped = false;
  }
  return dropped;
}

// Rights that allow nothing: the database's codes reset, no grants.
void allowNothing(Rights& r, const KivString& database) {
  r.changed = true;
  r.restricted = true;
  r.content = SqlDatabaseContent(database.isNull() ? KivString("") : database);
  r.content.access.reset();
  r.described = false;
  r.grants = GVector<SqlRoleGrant>();
  r.columns.clear();
  r.views.clear();
}

// What a change of the session's user leaves behind: the temporary
// objects (dropTempObjects) and the kept statements, whose texts are the
// previous user's. False when an object could not be dropped.
bool leaveUser(VekSqlite& session) {
  session.dropStatements();
  return dropTempObjects(session);
}

// Reads the rights of the session's user, from the count of other
// connections' commits seen last. Outside a transaction each read sees
// the file as committed then: a commit of another connection between them
// would pair the user's old role with the new rows. Read again until no
// commit came between. False when they cannot be read.
bool loadRights(VekSqlite& session, Rights& r, int64_t commits) {
  for (int attempt = 0; attempt < kRightsLoads; ++attempt) {
    r.dataVersion = commits;
    if (commits == -2) return false;
    int64_t role = 0;
    const int named = userRole(session, r.user, &role);
    if (named < 0) return false;
    r.restricted = named != 0;
    if (named == 0) {
      r.schemaVersion = schemaVersion(session.handle, r);
      if (r.schemaVersion == -2) return false;
      r.content = session.userDatabaseAccess(r.user, session.connectParams.database);
      r.changed = true;
      r.described = false;
      r.grants = GVector<SqlRoleGrant>();
      r.columns.clear();
    } else if (!session.loadRoleRights(r, role)) {
      return false;
    }
    const int64_t after = otherCommits(session.handle, r);
    if (after == commits) {
      r.fileVersion = session.dataVersion();
      return true;
    }
    commits = after;
  }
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

// The rights of a role named in the file: the file's tables (described
// again when its schema changed), then the role's rows, applied when they
// are not those the content holds. False when they cannot be read.
bool VekSqlite::loadRoleRights(Rights& r, int64_t role) {
  try {
    if (tempDravexObjects(*this)) return false;
    const int64_t schema = schemaVersion(handle, r);
    if (schema == -2) return false;
    if (!r.described || schema != r.schemaVersion) {
      r.described = false;
      r.content = SqlDatabaseContent(connectParams.database.isNull() ? KivString("") : connectParams.database);
      getDatabaseContent(false, r.content, r.content.name, 0, 0);
      // No list at all: it could not be read (the file holds the users'
      // table at least).
      if (r.content.tableNames.isNull() || !readMainViews(*this, &r.views)) return false;
      // Only the tables with column grants get their columns, below.
      r.content.reserveTableFields();
      r.grants = GVector<SqlRoleGrant>();
      r.schemaVersion = schema;
      r.described = true;
      r.changed = true;
    }
    const int access = rightsTableState(*this, dravexRightsTables[2]);
    if (access < 0) return false;
    GVector<SqlRoleGrant> grants(0);
    // The file's table: a temporary one of its name stands before it.
    if (access > 0 && !readRoleGrants(role, r.content, &grants, "main." + escapedTableName(dravexRightsTables[2])))
      return false;
    if (role == r.role && grants == r.grants) return true;
    r.changed = true;
    if (!describeGrantedColumns(*this, r.content, grants)) return false;
    r.content.access.reset();
    r.content.access.unknown = false;
    // A row naming a table or column the file lacks is skipped; the others
    // hold.
    applyRoleGrants(grants, r.content, true);
    r.role = role;
    r.grants = grants;
    mapColumns(r);
    return true;
  } catch (const VekSqlError&) {
    return false;
  }
}

bool VekSqlite::holdRights() {
  if (!handle || rightsLoading) return true;
  rightsBusy = false;
  const KivString& user = connectParams.user;
  // The engine's own statements below compile without the rights (and
  // while statements may only read, without that rule either).
  Virova_ri::Locally<bool> loading(rightsLoading, true);
  if (user.isEmpty()) {
    if (rights && !leaveUser(*this)) {
      // The user before left temporary objects that could not be dropped
      // (a statement of theirs still runs): nothing is allowed, and they
      // are tried again at the next statement.
      rights->user = KivString();
      rights->stale = true;
      allowNothing(*rights, connectParams.database);
      rights->content.access.unknown = false;
      rights->text = rightsText(*rights);
      allowReadsOnly(readsOnly);
      return true;
    }
    releaseRights();
    return true;
  }
  const bool fresh = !rights || rights->user != user;
  const bool tempDropped = !fresh || leaveUser(*this);
  if (!rights) rights = new Rights;
  Rights& r = *rights;
  r.newIndex.clear();
  r.alterInTemp = false;
  r.dropRows = 0;
  r.dropReads = 0;
  const bool settled = sqlite3_get_autocommit(handle);
  const RightsWait wait(handle, r);
  const int64_t commits = otherCommits(handle, r);
  if (!fresh && !r.stale && commits == r.dataVersion && sameSchema(*this, r, settled) &&
      !(settled && (r.unsettled || (r.watch && r.changes != sqlite3_total_changes(handle)))))
    return true;
  // The caller's statement stays the one an error report shows.
  const Virova_ri::Locally<KivString> caller(lastQuery, lastQuery);
  if (fresh) {
    r.tempObjects.clear();
    r.described = false;
  }
  // Temporary objects that could not be dropped are tried again.
  r.user = tempDropped ? user : KivString();
  // Stays set when the load is left by an exception: read again then.
  r.stale = true;
  r.lastTable.clear();
  r.lastPosition = -1;
  r.changes = sqlite3_total_changes(handle);
  r.changed = fresh;
  const bool loaded = tempDropped && loadRights(*this, r, commits);
  if (!loaded) {
    // Rights that could not be read, or not read whole, allow nothing,
    // and are read again for the next statement.
    rightsBusy = lockedOut(handle);
    allowNothing(r, connectParams.database);
  }
  if (r.restricted) r.content.access.unknown = false;
  r.stale = !loaded;
  // Rows read inside a transaction may be undone: read again after it.
  r.unsettled = !settled;
  // Setting the authorizer again expires every statement compiled under
  // the rights before and empties the kept ones: a live query compiles
  // anew at its next run. Rights read again as they were keep them.
  if (r.changed) {
    const KivString text = rightsText(r);
    if (text != r.text) {
      r.text = text;
      allowReadsOnly(readsOnly);
    }
  }
  // A writer of the rights tables compiled before may run again without
  // being asked for; the writers compiled before these rights (for another
  // user, or for none) were never asked for.
  r.watch = (r.watch || fresh) && writerPending(handle, r);
  return !rightsBusy;
}

int VekSqlite::authorizeRights(int action, const char* a, const char* b, const char* database, const char* trigger) {
  Rights* r = rights;
  if (!r || rightsLoading) return SQLITE_OK;
  // A drop's delete of its counter or statistics reads the name column
  // of its condition next, and nothing else.
  const unsigned char dropReads = r->dropReads;
  r->dropReads = 0;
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
      // before a table or view of the file (which rights not read do not
      // list).
      if (!r->restricted) return SQLITE_OK;
      if (!a || r->stale || isDravexName(a) || namesFileObject(*r, a)) return SQLITE_DENY;
      r->tempObjects.insert(a);
      return SQLITE_OK;
    case SQLITE_CREATE_TEMP_TRIGGER:  // a: the trigger, b: its table
      // A trigger on a table or view of the file runs under whoever
      // changes it; one on the user's own temporary objects only. The
      // table comes without its database: a name of the file's is refused.
      if (!r->restricted) return SQLITE_OK;
      return b && r->tempObjects.find(b) != r->tempObjects.end() && !namesFileObject(*r, b) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_READ:  // a: the table
      if (r->restricted && a && isConnectionTable(*r, a)) return SQLITE_DENY;
      if (a && !trigger && (dropReads & droppedRows(a))) {
        r->dropReads = dropReads;
        return SQLITE_OK;
      }
      break;
    case SQLITE_CREATE_VTABLE:  // a: the table, b: the module
      if (r->restricted && (!b || isConnectionModule(b))) return SQLITE_DENY;
      if (r->restricted && database && std::strcmp(database, "main") != 0 &&
          (!a || isDravexName(a) || namesFileObject(*r, a)))
        return SQLITE_DENY;
      break;
    case SQLITE_ALTER_TABLE:  // a: the database, b: the table
      // A temporary table's columns are the user's own; a rename is asked
      // for below.
      r->alterInTemp = a && std::strcmp(a, "main") != 0;
      return r->alterInTemp ? SQLITE_OK : allowed(*r, b, nullptr, kWrite);
    case SQLITE_FUNCTION:  // b: the function
      // A rename rewrites every table, view and trigger that names what it
      // renames (the foreign keys of other tables too): it needs the
      // database's write. The new name of a temporary table is not told
      // (it could be a file table's): restricted users rename none.
      if (r->restricted && b && isRenameFunction(b) && (r->alterInTemp || !fileWrite)) return SQLITE_DENY;
      // A column dropped from a file table rewrites the views and
      // triggers of the file too.
      if (r->restricted && b && isColumnDropFunction(b) && !r->alterInTemp && !fileWrite) return SQLITE_DENY;
      return SQLITE_OK;
    default:
      break;
  }
  // Temporary objects are not the file's.
  if (database && std::strcmp(database, "main") != 0) return SQLITE_OK;
  switch (action) {
    case SQLITE_READ:
      return allowed(*r, a, b, AccessRead);
    case SQLITE_INSERT:
      if (a && isRightsTable(a)) r->watch = true;
      return allowed(*r, a, nullptr, kWrite);
    case SQLITE_DELETE:
      if (a && isRightsTable(a)) r->watch = true;
      // A dropped table's autoincrement counter and a dropped table's or
      // index's statistics go with it: each of those tables once, by the
      // drop itself (a trigger it fires names itself).
      if (a && !trigger && (r->dropRows & droppedRows(a))) {
        r->dropRows &= ~droppedRows(a);
        r->dropReads = droppedRows(a);
        return SQLITE_OK;
      }
      return allowed(*r, a, nullptr, kWrite);
    case SQLITE_UPDATE:
      if (a && isRightsTable(a)) r->watch = true;
      // A drop sets the root pages in the schema last: its deletes are
      // done.
      if (a && isSchemaTable(a)) r->dropRows = 0;
      return allowed(*r, a, b, kWrite);
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    // A trigger's body runs under whoever changes its table.
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
      return fileWrite ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DROP_TABLE: {
      const int answer = allowed(*r, a, nullptr, kWrite);
      r->dropRows = answer == SQLITE_OK ? kCounterRows | kStatisticsRows : 0;
      return answer;
    }
    case SQLITE_CREATE_INDEX: {
      const int answer = allowed(*r, b, nullptr, kWrite);
      if (answer == SQLITE_OK && a) r->newIndex = a;
      return answer;
    }
    case SQLITE_DROP_INDEX: {
      const int answer = allowed(*r, b, nullptr, kWrite);
      r->dropRows = answer == SQLITE_OK ? kStatisticsRows : 0;
      return answer;
    }
    default:
      return SQLITE_OK;
  }
}
