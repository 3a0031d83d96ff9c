// The SQLite statement query: one prepared statement stepped row by row,
// values bound by position, result cells read as KivVariant values.
#include "sql/sqlite/vksql_sqlite.h"

#include <sqlite3.h>

#include "base/kivvariant.h"
#include "engine/shell/messages.h"

namespace {

sqlite3* sqliteQueryHandle(VekSql* session) { return static_cast<VekSqlite*>(session)->handle; }

// One result cell; stored value blobs decoded when asked for, else kept as
// the String of their bytes.
KivVariant sqliteValueToVariant(bool decodeBlobs, sqlite3_value* value) {
  if (!value) return KivVariant();
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      return KivVariant(static_cast<int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
      return KivVariant(sqlite3_value_double(value));
    case SQLITE_BLOB: {
      const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
      int n = sqlite3_value_bytes(value);
      if (decodeBlobs) return variantFromSqlBlob(n, bytes);
      return KivVariant(KivString(bytes, n));
    }
    case SQLITE_NULL:
      return KivVariant();
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return KivVariant(KivString(text, sqlite3_value_bytes(value)));
    }
  }
}

}  // namespace

VekSqlQuery_Sqlite::VekSqlQuery_Sqlite(VekSqlite* session) : VekSqlQuery(session, false) {}

VekSqlQuery_Sqlite::~VekSqlQuery_Sqlite() { finalize(); }

void VekSqlQuery_Sqlite::prepare(const SqlStatement& s, unsigned flags) {
  finalize();
  statement = s;
  statement.owner = this;
  status = Prepared;
  statementKind = statement.getType();
  if (statementKind == SqlStatement::RowYielding) status = Executing;
  doneAtPrepare = sqliteIsolationStatement(statement.sql);
  if (doneAtPrepare) return;
  sqlite3* db = sqliteQueryHandle(session);
  int rc = db ? sqlite3_prepare_v2(db, statement.sql.c_str(), statement.sql.length(), &stmt, nullptr)
              : SQLITE_MISUSE;
  if (rc == SQLITE_OK) return;
  sqlite3_finalize(stmt);
  stmt = nullptr;
  if (!(flags & 1)) session->sqlError();
  throw VekSqlQuery::Error(4234, "prepare", statement.sql);
}

void VekSqlQuery_Sqlite::execute(bool) {
  if (!session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  status = Executing;
  rowCount = 0;
  if (statementKind == SqlStatement::RowYielding) return;
  if (fetchRow() != 2) throw VekSqlQuery::Error(4237, "execute", statement.sql);
}

int VekSqlQuery_Sqlite::fetchRow() {
  if (!stmt && doneAtPrepare) return 2;
  int rc = stmt ? sqlite3_step(stmt) : SQLITE_MISUSE;
  if (rc == SQLITE_ROW) return 1;
  if (rc == SQLITE_DONE || rc == SQLITE_INTERRUPT) return 2;
  if (rc == SQLITE_BUSY)
    wrer("sqlite step error: %s", "busy");
  else if (rc == SQLITE_MISUSE)
    wrer("sqlite step error: %s", "misuse");
  else
    session->sqlError();
  // finalize repeats the step's error: not reported again.
  sqlite3_finalize(stmt);
  stmt = nullptr;
  return 0;
}

bool VekSqlQuery_Sqlite::finalize() {
  if (!stmt) return true;
  int rc = sqlite3_finalize(stmt);
  stmt = nullptr;
  if (rc == SQLITE_OK || rc == SQLITE_INTERRUPT) return true;
  return session->sqlError();
}

bool VekSqlQuery_Sqlite::bindField(int position, const KivVariant& value) {
  return static_cast<VekSqlite*>(session)->bindQueryField(stmt, position, value);
}

void VekSqlQuery_Sqlite::resetBindings() {
  if (!stmt || sqlite3_reset(stmt) != SQLITE_OK) return;
  sqlite3_clear_bindings(stmt);
}

void VekSqlQuery_Sqlite::tryInterrupt() {
  if (stmt) sqlite3_interrupt(sqlite3_db_handle(stmt));
}

void VekSqlQuery_Sqlite::setRow(unsigned flags) {
  int n = stmt ? sqlite3_data_count(stmt) : 0;
  KivVariantVector values(n);
  for (int i = 0; i < n; ++i) values.r(i) = sqliteValueToVariant((flags & 4) != 0, sqlite3_column_value(stmt, i));
  row = values;
}
