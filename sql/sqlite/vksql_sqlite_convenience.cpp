// The SQLite session's row insert: one statement with numbered parameters,
// every value bound, stepped once. The compiled statement is kept for the
// next row of the same table and columns, as a loop of inserts has them.
#include <sqlite3.h>

#include <cstdio>

#include "base/kivvariant.h"
#include "base/kivvariantvector.h"
#include "engine/shell/messages.h"
#include "sql/sqlite/vksql_sqlite.h"

void VekSqlite::dropInsertStatement() {
  if (insertStatement) sqlite3_finalize(insertStatement);
  insertStatement = nullptr;
  insertText = KivString();
  insertTable = KivString();
  insertColumns = KivStringVector();
}

bool VekSqlite::insertIntoTable(const KivString& table, const KivStringVector& columns,
                                const KivVariantVector& values, int64_t* newId) {
  if (newId) *newId = 0;
  if (columns.size() != values.size()) return false;
  // Rights that changed let the kept statement go.
  if (!holdRights()) return sqlError();
  sqlite3_stmt* statement = nullptr;
  if (insertStatement && !readsOnly && table == insertTable && columns == insertColumns) {
    // The same table and columns: the same text.
    setLastQuery(insertText);
    statement = insertStatement;
    insertStatement = nullptr;  // its bindings were let go after its last row
  } else {
    dropInsertStatement();
    KivString text("insert into " + escapedTableName(table) + " (");
    addEscapedColumnList(text, columns, ",", KivString());
    text += ") values (";
    for (int i = 0; i < values.size(); ++i) {
      char parameter[16];
      std::snprintf(parameter, sizeof parameter, "%s?%d", i ? "," : "", i + 1);
      text += parameter;
    }
    text += ")";
    setLastQuery(text);
    if (!prepareQuery(text, &statement)) return false;
    insertText = text;
    insertTable = table;
    insertColumns = columns;
  }
  bool ok = true;
  for (int i = 0; ok && i < values.size(); ++i) ok = bindQueryField(statement, i, values[i]);
  if (!ok) {
    sqlite3_finalize(statement);
    return false;
  }
  // A row coming back is not an insert that finished. A failed step is
  // reported once: finalizing repeats its error.
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    if (rc != SQLITE_ROW) reportStepError(rc);
    sqlite3_finalize(statement);
    return false;
  }
  if (newId) *newId = sqlite3_last_insert_rowid(handle);
  // Reset at once: a statement left pending would hold its transaction.
  // The bound values are let go; they could be large.
  if (sqlite3_reset(statement) != SQLITE_OK || sqlite3_clear_bindings(statement) != SQLITE_OK || readsOnly) {
    if (!finalizeQuery(statement)) return false;
  } else {
    insertStatement = statement;
  }
  clearLastQuery();
  return true;
}
