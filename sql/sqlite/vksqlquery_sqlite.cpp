// The SQLite statement query: one prepared statement stepped row by row,
// values bound by position.
#include "sql/sqlite/vksql_sqlite.h"

#include <sqlite3.h>

VekSqlQuery_Sqlite::VekSqlQuery_Sqlite(VekSqlite* session) : VekSqlQuery(session, false) {}
VekSqlQuery_Sqlite::~VekSqlQuery_Sqlite() {}
void VekSqlQuery_Sqlite::prepare(const SqlStatement&, unsigned) {}
void VekSqlQuery_Sqlite::execute(bool) {}
int VekSqlQuery_Sqlite::fetchRow() { return 0; }
bool VekSqlQuery_Sqlite::finalize() { return true; }
bool VekSqlQuery_Sqlite::bindField(int, const KivVariant&) { return false; }
void VekSqlQuery_Sqlite::resetBindings() {}
void VekSqlQuery_Sqlite::tryInterrupt() {}
void VekSqlQuery_Sqlite::setRow(unsigned) {}
