// Convenience queries of the session: whole statements run in one call into
// a generic table, one value or a success flag; rows inserted, updated and
// deleted by key; the narrowing of a real column whose values are integers.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "sql/client/sqlstatement.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"
#include "tables/shell/vektable.h"

namespace {

// The "SQL> text" echo on standard output while TOOLS.sqlDebugQueries is set.
void echoQuery(const KivString& text) {
  if (settingOn("TOOLS.sqlDebugQueries")) std::printf("SQL> %s\n", text.isNull() ? "" : text.c_str());
}

// The statement runner of the convenience queries: the text prepared
// under the flags, the values (when given) bound at ?1..?n; a statement
// that yields rows is executed and its query handed to read, any other
// runs only with flag 2 (its count of changed rows to *affected): its
// execute checks it and runs it to its end (runToEnd on SQLite). False
// when any of it fails.
template <class Read>
bool runStatement(VekSql* session, const KivString& text, unsigned flags, int* affected, Read read,
                  const KivVariantVector* values = nullptr) {
  if (affected) *affected = -1;
  session->setLastQuery(text);
  echoQuery(text);
  try {
    URefPointer<VekSqlQuery> query = session->prepareQuery(text, flags);
    if (!query) return false;
    for (int i = 0; values && i < values->size(); ++i)
      if (!query->bindField(i, (*values)[i])) return false;
    query->setKillable(!(flags & 8));
    if (query->statementKind == SqlStatement::RowYielding) {
      query->execute(false);
      read(*query);
    } else if (flags & 2) {
      query->execute(false);
      if (affected) *affected = session->nofRowsAffected();
    }
    if (!query->finalize()) return false;
    session->clearLastQuery();
    return true;
  } catch (...) {
    return false;
  }
}

// Rows of a statement read whole, for the single-value queries: at most
// limit + 1 (one more tells that there are more).
bool readRows(VekSql* session, const KivString& text, unsigned flags, int limit, GVector<KivVariantVector>& rows) {
  return runStatement(session, text, flags, nullptr, [&](VekSqlQuery& query) {
    while (rows.size() <= limit && query.step()) {
      query.setRow((flags & 4) ? 4 : 0);
      rows.append(query.getRow_());
    }
  });
}

// "(1,2,3)"; "()" for no ids.
KivString idList(const NumVector<int>& ids) { return ids.join("(", ",", ")"); }

// The table made empty again from the query's columns, typed Null, when
// they are not the table's: the statement was compiled anew at its first
// step (the schema changed since it was compiled).
void describeAgain(const VekSqlQuery& query, KivTable& table) {
  KivStringVector names;
  query.columns(&names, nullptr);
  bool same = names.size() == table.columnCount() && table.names.size() >= names.size();
  for (int i = 0; same && i < names.size(); ++i) same = names[i].equals(table.names[i]);
  if (same) return;
  GVector<KivVariantType> types(names.size(), KV_Null);
  KivTable described;
  described.setColumns(names, types);
  table.swap(described);
}

// Appends the query's remaining rows to the table; false when a row does
// not fit its columns. A table made empty from the query's columns before
// the first step (described) takes the columns after it.
bool appendRows(VekSqlQuery& query, unsigned flags, KivTable& table, bool described) {
  const NumVector<int> noMap;
  bool first = true;
  while (query.step()) {
    if (first && described) describeAgain(query, table);
    first = false;
    query.setRow((flags & 4) ? 4 : 0);
    if (table.appendRow(query.getRow_(), noMap, true) < 0) return false;
  }
  if (first && described) describeAgain(query, table);
  return true;
}

}  // namespace

// ---- statement runners

bool VekSql::runBound(const KivString& text, const KivVariantVector& values, GVector<KivVariantVector>* rows,
                      bool quiet) {
  const unsigned flags = (quiet ? 1 : 0) | 2 | 4;
  return runStatement(
      this, text, flags, nullptr,
      [&](VekSqlQuery& query) {
        while (query.step()) {
          query.setRow(4);
          if (rows) rows->append(query.getRow_());
        }
      },
      &values);
}

bool VekSql::executeStatement(const KivString& text, unsigned flags, KivTable* table, int* affected) {
  bool appended = true;
  const bool ran = runStatement(this, text, flags, affected, [&](VekSqlQuery& query) {
    if (!table) return;
    KivTable filled;
    const bool given = table->columnCount() > 0 || table->rowCount() > 0;
    if (given) {
      filled = *table;
    } else {
      filled = query.createTable();
    }
    appended = appendRows(query, flags, filled, !given);
    if (appended) table->swap(filled);
  });
  return ran && appended;
}

KivTable VekSql::queryTable(const KivString& text, unsigned flags) {
  KivTable table;
  if (!executeStatement(text, flags, &table, nullptr)) return KivTable();
  return table;
}

int VekSql::queryToVekOrSqlTable(const KivString& text, VekTable& target, const URefPointer<VekSql>& targetSession,
                                 const KivString& targetTable, unsigned flags, int* rowCount, int mode) {
  KivTable table;
  if (!executeStatement(text, flags, &table, rowCount)) return 0;
  if (table.columnCount() == 0 && table.rowCount() == 0) return 1;
  if (rowCount) *rowCount = table.rowCount();
  if (table.rowCount() == 0) return 1;
  if (targetSession) return targetSession->insertIntoTable(targetTable, table) ? 1 : 0;
  return target.addTableRows(table, mode, -1) ? 1 : 0;
}

KivTable VekSql::queryColumns(const KivStringVector& columns, const GVector<KivVariantType>& types,
                              const KivString& table, const KivString& condition, unsigned flags) {
  if (columns.isNull() || columns.size() == 0) return KivTable();
  KivString text("select ");
  addEscapedColumnList(text, columns, ",", KivString());
  text += " from " + escapedTableName(table);
  if (!condition.isEmpty()) {
    if (condition[0] != ' ') text += " ";
    text += condition;
  }
  KivTable result;
  result.setColumns(columns, types);
  if (!tableExists(table)) return result;
  if (!executeStatement(text, flags, &result, nullptr)) return KivTable();
  return result;
}

KivTable VekSql::queryFields(const SqlFieldVector& fields, const KivString& table, const KivString& condition,
                             unsigned flags) {
  return queryColumns(fields.listColumnSqlNames(true), fields.listColumnElementTypes(true), table, condition, flags);
}

KivTable VekSql::queryColumnsByIds(const KivStringVector& columns, const GVector<KivVariantType>& types,
                                   const KivString& table, const KivString& idColumn, const NumVector<int>& ids,
                                   unsigned flags) {
  return queryColumns(columns, types, table, "where " + escapedColumnName(idColumn) + " in " + idList(ids), flags);
}

KivTable VekSql::queryFieldsByIds(const SqlFieldVector& fields, const KivString& table, const KivString& idColumn,
                                  const NumVector<int>& ids, unsigned flags) {
  return queryColumnsByIds(fields.listColumnSqlNames(true), fields.listColumnElementTypes(true), table, idColumn,
                           ids, flags);
}

// The caller's prepared query is run and read but kept prepared.
KivTable VekSql::queryTableOnce(URefPointer<VekSqlQuery>& query, unsigned flags) {
  if (!query) return KivTable();
  try {
    query->execute(false);
    KivStringVector names;
    if (query->columns(&names, nullptr) == 0) return KivTable();
    GVector<KivVariantType> types(names.size(), KV_Null);
    KivTable table;
    table.setColumns(names, types);
    if (!appendRows(*query, flags, table, true)) return KivTable();
    return table;
  } catch (...) {
    return KivTable();
  }
}

bool VekSql::executePraparedQueriesForId(const GVector<URefPointer<VekSqlQuery>>& queries, int64_t id) {
  try {
    for (int i = 0; i < queries.size(); ++i) {
      VekSqlQuery* query = queries[i].get();
      if (!query || !query->resetBindings() || !query->bindField(0, KivVariant(id))) return false;
      if (!query->runToEnd()) return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

// ---- single values

bool VekSql::simpleIntQuery(const KivString& text, int64_t* value) {
  GVector<KivVariantVector> rows(0);
  if (!readRows(this, text, 1, 1, rows) || rows.size() != 1 || rows[0].size() != 1) return false;
  // A null (max of an empty table) is no integer value.
  const KivVariant& v = rows[0][0];
  bool ok = false;
  const int64_t n = v.isNull() ? 0 : v.toInt(&ok);
  if (!ok) return false;
  if (value) *value = n;
  return true;
}

int64_t VekSql::simpleIntQuery(const KivString& text) {
  int64_t n = 0;
  return simpleIntQuery(text, &n) ? n : 0;
}

int64_t VekSql::simpleIntQueryIfExists(const KivString& text, int64_t fallback) {
  int64_t n = 0;
  return simpleIntQuery(text, &n) ? n : fallback;
}

NumVector<int> VekSql::simpleIarrayQuery(const KivString& text) {
  KivTable t = queryTable(text, 1);
  if (t.rowCount() < 1 || t.columnCount() != 1) return NumVector<int>();
  bool ok = false;
  NumVector<int> v = t.columns[0].values.toIVector(&ok);
  return ok ? v : NumVector<int>();
}

// A null first value has no text: the fallback.
KivString VekSql::simpleStringQuery(const KivString& text, const KivString& fallback) {
  GVector<KivVariantVector> rows(0);
  if (!readRows(this, text, 1, 0, rows) || rows.size() < 1 || rows[0].size() < 1) return fallback;
  const KivVariant& v = rows[0][0];
  return v.isNull() ? fallback : v.toString();
}

KivStringVector VekSql::simpleVectorQuery(const KivString& text, int column) {
  KivTable t = queryTable(text, 0);
  if ((t.columnCount() == 0 && t.rowCount() == 0) || column < 0 || column >= t.columnCount())
    return KivStringVector();
  bool ok = false;
  KivStringVector v = t.columns[column].values.toSVector(&ok);
  if (!ok) return KivStringVector();
  // A column of nulls only has no element values: each row is an empty text.
  if (v.size() != t.rowCount()) v = KivStringVector(t.rowCount(), KivString(""));
  return v;
}

KivVariant VekSql::query2kivVariant(VekSqlQuery& query, const char* what) {
  const KivVariantVector& row = query.getOneRow(what);
  if (row.size() != 1) throw VekSql::Error(4193, KivString(what ? what : "") + ": # Select-items is not 1", this);
  return row[0];
}

bool VekSql::query2bool(VekSqlQuery& query) {
  const KivVariant v = query2kivVariant(query, "Data");
  const int64_t n = v.toInt();
  if ((v.type() == KV_Int || v.type() == KV_Real) && (n == 0 || n == 1)) return n == 1;
  if (v.type() == KV_Logical) return n != 0;
  char text[64];
  std::snprintf(text, sizeof text, "query2bool: ty=%d value=%lld", static_cast<int>(v.type()),
                static_cast<long long>(n));
  throw VekSqlQuery::Error(4194, text, &query);
}

// The first value of each row as text (a value of another type converted).
KivStringVector VekSql::query2kivStringVector(VekSqlQuery& query) {
  KivStringVector out(0);
  while (query.step()) {
    query.setRow(4);
    const KivVariantVector& row = query.getRow_();
    out.append(row.size() > 0 && !row[0].isNull() ? row[0].toString() : KivString(""));
  }
  return out;
}

int64_t VekSql::maxPkey(const KivString& table, const KivString& column) {
  return simpleIntQuery("select Max(" + escapedColumnName(column) + ") from " + escapedTableName(table));
}

// ---- row changes

bool VekSql::insertIntoTable(const KivString& table, const KivStringVector& columns, const KivVariantVector& values,
                             int64_t* newId) {
  if (columns.size() != values.size()) return false;
  KivString text("insert into " + escapedTableName(table) + " (" + declaredColumnList(columns, ",") + ") values (");
  for (int i = 0; i < values.size(); ++i) {
    if (i) text += ",";
    if (!printEscapedTo(text, values[i])) return false;
  }
  text += ")";
  if (!execQuery(text)) {
    if (newId) *newId = 0;
    return false;
  }
  if (newId) *newId = lastInsertId();
  return true;
}

bool VekSql::insertIntoTable(const KivString& table, const KivTable& rows) {
  KivVariantVector values(rows.columnCount());
  for (int r = 0; r < rows.rowCount(); ++r) {
    for (int c = 0; c < rows.columnCount(); ++c) values.r(c) = rows.columns[c].values.elementAt(r);
    if (!insertIntoTable(table, rows.names, values, nullptr)) return false;
  }
  return true;
}

bool VekSql::insertIntoTable(const KivString& table, const KivString& idColumn, int64_t id,
                             const KivStringVector& columns, const KivVariantVector& values) {
  KivStringVector names(columns);
  names.append(idColumn);
  KivVariantVector all(values);
  all.append(KivVariant(id));
  return insertIntoTable(table, names, all, nullptr);
}

URefPointer<VekSqlQuery> VekSql::insert(const KivString& schema, const KivString& table,
                                        const GVector<SqlColumn>& columns) {
  URefPointer<VekSqlQuery> query = createQuery(true);
  if (!query) return query;
  query->oneRow = true;
  SqlStatement statement(query.get());
  statement << "insert into " << dbSchemaTableName(schema, table) << " (";
  for (int i = 0; i < columns.size(); ++i) {
    if (i) statement << ", ";
    statement << quoted(columns[i].name);
  }
  statement << ") values (";
  for (int i = 0; i < columns.size(); ++i) {
    if (i) statement << ",";
    statement.addSelectItem(i, -1);
  }
  statement << ")";
  query->prepare(statement, 4);
  query->createPtrInds(query->getNextDataNum());
  for (int i = 0; i < columns.size() && i < query->ptrInds.size(); ++i) query->bindPtrInd(i, columns[i]);
  return query;
}

// The names are escaped and the values bound: a column name or a value can
// never rewrite the statement (another column, the key).
bool VekSql::updateInTable(const KivString& table, const KivString& keyColumn, int64_t key,
                           const KivStringVector& columns, const KivVariantVector& values, int* affected) {
  if (columns.size() != values.size()) return false;
  KivString text("update " + escapedTableName(table) + " set ");
  for (int i = 0; i < columns.size(); ++i) {
    if (i) text += ",";
    text += escapedColumnName(columns[i]) + "=?" + itoa(i + 1);
  }
  text += " where " + escapedColumnName(keyColumn) + "=?" + itoa(columns.size() + 1);
  setLastQuery(text);
  echoQuery(text);
  try {
    URefPointer<VekSqlQuery> query = prepareQuery(text, 0);
    if (!query || query->statementKind == SqlStatement::RowYielding) return false;
    for (int i = 0; i < values.size(); ++i)
      if (!query->bindField(i, values[i])) return false;
    if (!query->bindField(values.size(), KivVariant(key))) return false;
    const bool done = query->runToEnd();
    if (!query->finalize() || !done) return false;
  } catch (...) {
    return false;
  }
  clearLastQuery();
  if (affected) *affected = nofRowsAffected();
  return true;
}

bool VekSql::deleteFromTable(const KivString& table, const KivString& keyColumn, int64_t key) {
  if (!execQuery("delete from " + escapedTableName(table) + " where " + escapedColumnName(keyColumn) + "=" +
                 i64toa(static_cast<long>(key))))
    return false;
  return nofRowsAffected() == 1;
}

bool VekSql::deleteFromTableAll(const KivString& table) { return execQuery("delete from " + escapedTableName(table)); }

void VekSql::real2integer(const KivString& schema, const KivString& table, SqlColumn& column) {
  checkInTransaction(true);
  if (column.dataType != SqlColumn::DataNumber || column.getKivVariantType() != KV_Real) return;
  const KivString q = quoted(column.name);
  URefPointer<VekSqlQuery> query = createQuery(true);
  SqlStatement statement(query.get());
  statement << "select max(abs(" << q << "))" << ", max(abs(" << q << " - round(" << q << ")))"
            << " from " << dbSchemaTableName(schema, table);
  query->prepare(statement, 4);
  const KivString what = "Checking whether " + column.name + " is \"int\"";
  const KivVariantVector row = query->getOneRow(what.c_str());
  const KivVariant m = row.size() > 0 ? row[0] : KivVariant();
  const KivVariant f = row.size() > 1 ? row[1] : KivVariant();
  if (f.type() == KV_Int && f.rawInt() != 0) return;
  if (f.type() == KV_Real && f.rawReal() >= 0.0001) return;
  if (f.isNull() && column.scale != 0) return;
  if (column.scale == SqlColumn::undefScale) {
    column.scale = 0;
  } else if (column.scale > 0) {
    const int64_t digits = static_cast<int64_t>(column.precision) - column.scale;
    column.makeFit(SqlColumn("x", SqlColumn::Number(), true, static_cast<uint32_t>(digits > 1 ? digits : 1), 0,
                             KivString()));
  }
  // The magnitude as a real first: a value beyond 64 bits has no Int.
  const double magnitude = std::fabs(m.toReal());
  const uint64_t largest = magnitude >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(magnitude);
  if (SqlColumn::num2precision(largest) <= 9) {
    const uint32_t cap = static_cast<uint32_t>(column.scale + 9 > 1 ? column.scale + 9 : 1);
    if (column.precision > cap) column.precision = cap;
  }
}
