// The SQLite statement query: one prepared statement stepped row by row,
// values bound by position, result cells read as KivVariant values, result
// columns described from the prepared statement.
#include "sql/dravex/sqlite/vksql_sqlite.h"

#include <sqlite3.h>

#include <cstring>

#include "base/values/kivvariant.h"
#include "engine/shell/interp/messages.h"
#include "sql/client/vksqlfield.h"

namespace {

sqlite3* sqliteQueryHandle(VekSql* session) { return static_cast<VekSqlite*>(session)->handle; }

// Bytes into a cell as a String. The cell's own text of the row before is
// refilled when nothing else holds it and its buffer is not much larger
// than the text (a copy of the cell would share a big buffer kept from a
// long text): a string per cell and row is most of the cost of reading
// many rows.
void sqliteStoreText(KivVariant& cell, const char* bytes, int n) {
  if (!bytes) n = 0;
  if (cell.type() == KV_String && cell.qualifier() == 0 && cell.stringRef().useCount() == 1 &&
      cell.stringRef().capacity() <= 2 * n + 32) {
    KivString& s = cell.stringRef();
    s.clear();
    s.quickAdd(bytes, n);
    return;
  }
  cell = KivVariant(KivString(bytes, n));
}

// One result cell; stored value blobs decoded when asked for, else kept as
// the String of their bytes.
void sqliteStoreValue(KivVariant& cell, bool decodeBlobs, sqlite3_value* value) {
  if (!value) {
    cell = KivVariant();
    return;
  }
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      cell = KivVariant(static_cast<int64_t>(sqlite3_value_int64(value)));
      return;
    case SQLITE_FLOAT:
      cell = KivVariant(sqlite3_value_double(value));
      return;
    case SQLITE_BLOB: {
      const char* bytes = static_cast<const char*>(sqlite3_value_blob(value));
      int n = sqlite3_value_bytes(value);
      if (decodeBlobs)
        cell = variantFromSqlBlob(n, bytes);
      else
        sqliteStoreText(cell, bytes, n);
      return;
    }
    case SQLITE_NULL:
      cell = KivVariant();
      return;
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      sqliteStoreText(cell, text, sqlite3_value_bytes(value));
      return;
    }
  }
}

// The storage class of a result column's current value; NULL before the
// first row and after the last, where no value is current.
int sqliteColumnStorage(sqlite3_stmt* stmt, int i) {
  return sqlite3_data_count(stmt) > 0 ? sqlite3_column_type(stmt, i) : SQLITE_NULL;
}

// The value type of a storage class; -1 for a code outside the five.
int sqliteStorageType(int storageClass) {
  switch (storageClass) {
    case SQLITE_INTEGER:
      return KV_Int;
    case SQLITE_FLOAT:
      return KV_Real;
    case SQLITE_TEXT:
      return KV_String;
    case SQLITE_BLOB:
    case SQLITE_NULL:
      return KV_Null;
    default:
      return -1;
  }
}

}  // namespace

VekSqlQuery_Sqlite::VekSqlQuery_Sqlite(VekSqlite* session) : VekSqlQuery(session, false) {}

VekSqlQuery_Sqlite::~VekSqlQuery_Sqlite() { finalize(); }

// Whether the text from p to end holds only blanks, semicolons and
// comments: nothing SQLite would compile.
static bool sqliteRestIsEmpty(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ';') {
      ++p;
    } else if (c == '-' && p + 1 < end && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else if (c == '/' && p + 1 < end && p[1] == '*') {
      p += 2;
      while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) ++p;
      p = p + 1 < end ? p + 2 : end;
    } else {
      return false;
    }
  }
  return true;
}

void VekSqlQuery_Sqlite::prepare(const SqlStatement& s, unsigned flags) {
  finalize();
  statement = s;
  statement.owner = this;
  preparedText = statement.sql;
  resultTypes = GVector<ResultType>();
  status = Prepared;
  // The kind by the first words; a compiled statement tells whether rows
  // come (below), so that the words are read only when it yields none.
  statementKind = SqlStatement::Other;
  finished = false;
  doneAtPrepare = sqliteIsolationStatement(statement.sql);
  if (doneAtPrepare) {
    statementKind = statement.getType();
    return;
  }
  // SQLite would stop reading at a zero byte (a marker left unbound) and
  // run what comes before it.
  if (std::memchr(statement.sql.c_str(), 0, static_cast<size_t>(statement.sql.length()))) {
    statementKind = statement.getType();
    if (!(flags & 1)) wrer("SQL text holds a zero byte: %s", statement.sql.c_str());
    throw VekSqlQuery::Error(4234, "prepare", this);
  }
  VekSqlite* lite = static_cast<VekSqlite*>(session);
  if (!lite->holdRights()) {
    statementKind = statement.getType();
    if (!(flags & 1)) session->sqlError();
    throw VekSqlQuery::Error(4234, "prepare", this);
  }
  sqlite3* db = sqliteQueryHandle(session);
  generation = lite->statementGeneration;
  int keptKind = 0;
  if (db && (stmt = lite->takeStatement(statement.sql, &keptKind))) {
    statementKind = keptKind;
    if (statementKind == SqlStatement::RowYielding) status = Executing;
    return;
  }
  // Compiled without the hint that it lives long: most texts run once, and
  // their compilation is quicker from the connection's small-block memory.
  const char* tail = nullptr;
  int rc = db ? sqlite3_prepare_v2(db, statement.sql.c_str(), statement.sql.length(), &stmt, &tail)
              : SQLITE_MISUSE;
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    statementKind = statement.getType();
    if (!(flags & 1)) session->sqlError();
    throw VekSqlQuery::Error(4234, "prepare", this);
  }
  // SQLite compiles the first statement and leaves the rest: run alone it
  // would look like the whole text. A second statement is refused.
  if (stmt && tail && !sqliteRestIsEmpty(tail, statement.sql.c_str() + statement.sql.length())) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    statementKind = statement.getType();
    if (!(flags & 1)) wrer("SQL text holds more than one statement: %s", statement.sql.c_str());
    throw VekSqlQuery::Error(4234, "prepare", this);
  }
  // A text of blanks or comments compiles to no statement: nothing to run.
  if (!stmt) doneAtPrepare = true;
  // "with ...", "select" and a line break, a leading comment: the first
  // word does not tell whether rows come; the compiled statement does.
  if (stmt && sqlite3_column_count(stmt) > 0) {
    statementKind = SqlStatement::RowYielding;
    status = Executing;
  } else {
    statementKind = statement.getType();
    if (statementKind == SqlStatement::RowYielding) statementKind = SqlStatement::Other;
  }
}

void VekSqlQuery_Sqlite::execute(bool) {
  if (!session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  // Rights changed since the statement compiled are brought up to date at
  // its first step (fetchRow), where SQLite compiles it anew under them.
  status = Executing;
  rowCount = 0;
  if (statementKind != SqlStatement::RowYielding) {
    if (!runToEnd()) throw VekSqlQuery::Error(4237, "execute", this);
    return;
  }
  if (resultTypes.size() > 0) return;
  describeColumns();
}

void VekSqlQuery_Sqlite::describeColumns() {
  const int n = stmt ? sqlite3_column_count(stmt) : 0;
  if (n == 0) throw VekSqlQuery::Error(4235, "SqLite: No columns", this);
  resultTypes.resize(n);
  for (int i = 0; i < n; ++i) {
    const int storage = sqliteColumnStorage(stmt, i);
    const int type = sqliteStorageType(storage);
    if (type < 0) throw VekSqlQuery::Error(4236, "Unknown SQLite type " + itoa(storage), this);
    resultTypes.r(i) = ResultType(KivString(sqlite3_column_name(stmt, i)), type, false, 0);
    placeholder2resultType(i);
  }
}

bool VekSqlQuery_Sqlite::sameColumns() const {
  const int n = sqlite3_column_count(stmt);
  if (n != resultTypes.size()) return false;
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const char* had = resultTypes[i].name.c_str();
    if (std::strcmp(name ? name : "", had ? had : "") != 0) return false;
  }
  return true;
}

int VekSqlQuery_Sqlite::columns(KivStringVector* names, GVector<KivVariantType>* types) const {
  const int n = stmt ? sqlite3_column_count(stmt) : 0;
  if (names) {
    names->resize(n);
    for (int i = 0; i < n; ++i) names->r(i) = KivString(sqlite3_column_name(stmt, i));
  }
  if (types) {
    types->resize(n);
    for (int i = 0; i < n; ++i) {
      const int storage = sqliteColumnStorage(stmt, i);
      const int type = sqliteStorageType(storage);
      if (type < 0) throw VekSqlError(4238, "Unknown SQLite type " + itoa(storage), KivString());
      types->r(i) = static_cast<KivVariantType>(type);
    }
  }
  return n;
}

SqlColumn VekSqlQuery_Sqlite::param2sqlColumn(int) const { throw Virova_ri::NotImplemented(4788); }
SqlColumn VekSqlQuery_Sqlite::result2sqlColumn(int) const { throw Virova_ri::NotImplemented(4786); }

void VekSqlQuery_Sqlite::bind(int, int32_t*&, void*&) {}
void VekSqlQuery_Sqlite::bind(int, double*&, void*&) {}
void VekSqlQuery_Sqlite::bind(int, char*&, uint64_t, void*&) {}
void VekSqlQuery_Sqlite::bind(int, char*&, uint64_t, void*&, void*&) {}
void VekSqlQuery_Sqlite::bind(int, uint64_t, bool, void*&) {}
void VekSqlQuery_Sqlite::setLob_(int, const char*, uint64_t) {}

int VekSqlQuery_Sqlite::fetchRow() {
  if ((!stmt && doneAtPrepare) || finished) return 2;
  VekSqlite* lite = static_cast<VekSqlite*>(session);
  // A statement stepped from its start, with or without execute, runs
  // under the rights as they are now; it does not run while they cannot
  // be read.
  if (stmt && !sqlite3_stmt_busy(stmt) && !lite->holdRights()) {
    lite->reportStepError(SQLITE_BUSY);
    return 0;
  }
  const bool changes = statementKind == SqlStatement::DataChange;
  const unsigned before = changes ? lite->dataVersion() : 0;
  // A run's first step fixes how far SQLite's heap may grow for it.
  if (stmt && !sqlite3_stmt_busy(stmt)) heapLimit = sqlitePageHeapLimit();
  lite->progressStopped = false;
  const SqliteHeapLimit heap(heapLimit);
  int rc = stmt ? sqlite3_step(stmt) : SQLITE_MISUSE;
  if (!VekSqlite::keepsSchema(statementKind)) lite->dropStatements();
  if (changes) lite->ownChange(before);
  // The first step compiles the statement anew when the schema changed
  // since it was compiled (another connection's change shows only here):
  // its columns are described again.
  if (statementKind == SqlStatement::RowYielding && rowCount == 0 && (rc == SQLITE_ROW || rc == SQLITE_DONE) &&
      !sameColumns())
    describeColumns();
  if (rc == SQLITE_ROW) return 1;
  // An interrupted statement, whoever stopped it, did not reach its end:
  // it fails with SQLite's "interrupted" rather than look complete.
  if (rc == SQLITE_DONE) {
    finished = true;
    return 2;
  }
  heap.refused(rc);
  lite->reportStepError(rc);
  // finalize repeats the step's error: not reported again.
  sqlite3_finalize(stmt);
  stmt = nullptr;
  return 0;
}

bool VekSqlQuery_Sqlite::finalize() {
  if (!stmt) return true;
  sqlite3_stmt* done = stmt;
  stmt = nullptr;
  // The reset answers the last step's error as finalizing would; a
  // statement without one goes back to the session.
  const int rc = sqlite3_reset(done);
  VekSqlite* lite = static_cast<VekSqlite*>(session);
  if (rc == SQLITE_OK && lite->keepStatement(preparedText, done, statementKind, generation, lite->dataVersion()))
    return true;
  sqlite3_finalize(done);
  if (rc == SQLITE_OK || rc == SQLITE_INTERRUPT) return true;
  return session->sqlError();
}

bool VekSqlQuery_Sqlite::bindField(int position, const KivVariant& value) {
  return static_cast<VekSqlite*>(session)->bindQueryField(stmt, position, value);
}

bool VekSqlQuery_Sqlite::resetBindings() {
  if (!stmt) return false;
  // A reset after an interrupt answers the interrupt but resets all the same.
  const bool reset = sqlite3_reset(stmt) == SQLITE_OK;
  finished = false;
  return reset && sqlite3_clear_bindings(stmt) == SQLITE_OK;
}

void VekSqlQuery_Sqlite::unExecute() {
  VekSqlQuery::unExecute();
  if (stmt) sqlite3_reset(stmt);
  finished = false;
}

bool VekSqlQuery_Sqlite::tryInterrupt() {
  if (stmt) sqlite3_interrupt(sqlite3_db_handle(stmt));
  return false;
}

void VekSqlQuery_Sqlite::setRow(unsigned flags) {
  const int n = stmt ? sqlite3_data_count(stmt) : 0;
  // The row's vector is refilled; one held elsewhere as well is copied first.
  if (row.isNull() || row.size() != n) row = KivVariantVector(n);
  KivVariant* cells = row.refData();
  const bool decode = (flags & 4) != 0;
  VekSqlite* lite = static_cast<VekSqlite*>(session);
  for (int i = 0; i < n; ++i) {
    sqlite3_value* value = sqlite3_column_value(stmt, i);
    // A row the search's match has just decoded is not decoded again.
    if (decode && lite->takeMatchedRow(value, cells[i])) continue;
    sqliteStoreValue(cells[i], decode, value);
  }
}
