// The SQLite session's row insert: one statement with numbered parameters,
// every value bound, stepped once.
#include <sqlite3.h>

#include <cstdio>

#include "base/kivvariant.h"
#include "base/kivvariantvector.h"
#include "sql/sqlite/vksql_sqlite.h"

bool VekSqlite::insertIntoTable(const KivString& table, const KivStringVector& columns,
                                const KivVariantVector& values, int64_t* newId) {
  if (newId) *newId = 0;
  if (columns.size() != values.size()) return false;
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
  sqlite3_stmt* statement = nullptr;
  if (!prepareQuery(text, &statement)) return false;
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
    if (rc != SQLITE_ROW) sqlError();
    sqlite3_finalize(statement);
    return false;
  }
  if (!finalizeQuery(statement)) return false;
  clearLastQuery();
  if (newId) *newId = sqlite3_last_insert_rowid(handle);
  return true;
}
