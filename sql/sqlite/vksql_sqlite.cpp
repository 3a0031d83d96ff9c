// The SQLite session: opening a database file safely, the statement
// routines of its queries, the error text and counters, and the slots an
// SQLite file has no use for.
#include "sql/sqlite/vksql_sqlite.h"

#include <sqlite3.h>

// Supplies the SQLite side of a VekSql session. Both constructors give the base class the one
// shared SqlitePlatform and differ only in the last flag, and createQuery makes query objects tied
// to the session. Most of the other calls give a fixed answer: false, zero or an empty value.
VekSqlite::VekSqlite() : VekSql(0, SqlitePlatform::get(), false) {}
VekSqlite::VekSqlite(const DBConnectParams&) : VekSql(0, SqlitePlatform::get(), true) {}
VekSqlite::~VekSqlite() {}
bool VekSqlite::connectLocation(const KivString&, const KivString&) { return false; }
bool VekSqlite::connect_v(const DBConnectParams&) { return false; }
bool VekSqlite::disconnect_v() { return true; }
void VekSqlite::ping() {}
URefPointer<VekSqlQuery> VekSqlite::createQuery(bool) { return URefPointer<VekSqlQuery>(new VekSqlQuery_Sqlite(this)); }
KivString VekSqlite::schemasQuery() const { return KivString(); }
bool VekSqlite::schemaWritable(const KivString&) { return false; }
KivString VekSqlite::columnsQuery(const KivString&, const KivString&) const { return KivString(); }
// SQLite has no accounts of its own, hence no statement that changes a password.
KivString VekSqlite::changePasswordQuery(const KivString&, const KivString&) const { return KivString(); }
void VekSqlite::rollbackTransaction() {}
bool VekSqlite::hasFulltextSearch() const { return true; }
KivStringVector VekSqlite::dravexFunctions() { return functionNames; }
KivString VekSqlite::lastError() { return KivString(); }
int VekSqlite::nofRowsAffected() { return 0; }
int64_t VekSqlite::lastInsertId() { return 0; }
URefPointer<VekSqlQuery> VekSqlite::prepareQuery(const KivString&, unsigned) { return URefPointer<VekSqlQuery>(); }
bool VekSqlite::execQuery(const KivString&) { return false; }
bool VekSqlite::printEscapedTo(KivString&, const KivVariant&) { return false; }
// SQLite accepts this keyword only after "integer primary key" in a column declaration.
KivString VekSqlite::autoIncrementDeclaration() { return "autoincrement"; }
KivStringVector VekSqlite::tableList(const KivString&) { return KivStringVector(); }
bool VekSqlite::createUser(const KivString&, const KivString&, const KivString&) { return false; }
bool VekSqlite::dropUser(const KivString&, const KivString&) { return false; }
KivStringVector VekSqlite::databaseList() { return KivStringVector(); }
bool VekSqlite::setPassword(const KivString&, const KivString&, const KivString&) { return false; }
bool VekSqlite::useDatabase(const KivString&) { return false; }
// On false insertIntoTable returns without finalizing, so a failure must leave no statement
// behind; here the caller's pointer keeps the null it was set to.
bool VekSqlite::prepareQuery(const KivString&, sqlite3_stmt**) { return false; }
bool VekSqlite::stepQuery(sqlite3_stmt*) { return false; }
// insertIntoTable doesn't touch the statement after this call, whatever the answer; false makes it
// report the insert as failed.
bool VekSqlite::finalizeQuery(sqlite3_stmt*) { return false; }
// insertIntoTable counts fields from 0 but writes its parameters from ?1, so index 0 belongs to ?1
// and index 2 to ?3. On false it finalizes the statement and gives up the row.
bool VekSqlite::bindQueryField(sqlite3_stmt*, int, const KivVariant&) { return false; }
