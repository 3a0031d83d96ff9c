// The SQLite session's row insert: one statement with numbered parameters,
// every value bound, stepped once. The compiled statement goes back to the
// session's store of compiled statements for the next row of the same
// table and columns, as a loop of inserts has them.
#include <sqlite3.h>

#include <cstdio>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/messages.h"
#include "sql/client/sqlstatement.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

namespace {

// "insert into t (a,b) values (?1,?2)" with the names escaped.
KivString sqliteInsertText(const VekSqlite& session, const KivString& table, const KivStringVector& columns) {
  KivString text("insert into " + session.escapedTableName(table) + " (" + session.declaredColumnList(columns, ",") +
                 ") values (");
  for (int i = 0; i < columns.size(); ++i) {
    char parameter[16];
    std::snprintf(parameter, sizeof parameter, "%s?%d", i ? "," : "", i + 1);
    text += parameter;
  }
  return text + ")";
}

}  // namespace

bool VekSqlite::insertIntoTable(const KivString& table, const KivStringVector& columns,
                                const KivVariantVector& values, int64_t* newId) {
  if (newId) *newId = 0;
  if (columns.size() != values.size()) return false;
  // Rights that changed let the kept statements go; rights that cannot be
  // read let nothing run.
  if (!holdRights()) return sqlError();
  // The same table and columns: the same text, not written again (most of
  // the cost of a row beside its step).
  if (insertText.isNull() || !(table == insertTable) || !(columns == insertColumns)) {
    insertText = sqliteInsertText(*this, table, columns);
    insertTable = table;
    insertColumns = columns;
  }
  const KivString text = insertText;
  setLastQuery(text);
  // Taken whatever the file's change count: an insert has no result
  // columns to describe, and SQLite compiles it anew at its step when the
  // schema changed. It goes back without the count.
  const unsigned generation = statementGeneration;
  int kind = 0;
  sqlite3_stmt* statement = takeStatement(text, &kind, true);
  if (!statement && !prepareQuery(text, &statement)) return false;
  // The row's texts are bound in place: the row outlives the step, and
  // every way out below clears the bindings or finalizes the statement.
  bool ok = true;
  for (int i = 0; ok && i < values.size(); ++i) ok = bindQueryField(statement, i, values[i], true);
  if (!ok) {
    sqlite3_finalize(statement);
    return false;
  }
  // A row committed on its own leaves the other kept statements current.
  const bool commits = sqlite3_get_autocommit(handle) != 0;
  const unsigned before = commits ? dataVersion() : 0;
  const int rc = sqlite3_step(statement);
  if (commits) ownChange(before);
  // A row coming back is not an insert that finished. A failed step is
  // reported once: finalizing repeats its error.
  if (rc != SQLITE_DONE) {
    if (rc != SQLITE_ROW) reportStepError(rc);
    sqlite3_finalize(statement);
    return false;
  }
  if (newId) *newId = sqlite3_last_insert_rowid(handle);
  // Reset at once: a statement left pending would hold its transaction.
  if (sqlite3_reset(statement) != SQLITE_OK ||
      !keepStatement(text, statement, SqlStatement::DataChange, generation, 0)) {
    if (!finalizeQuery(statement)) return false;
  }
  clearLastQuery();
  return true;
}
