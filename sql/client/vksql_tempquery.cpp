// TempTableQuery: a query evaluated in stages, each a table that is made
// for the query and filled from a source query (possibly on another
// connection), and a final statement that reads the last stage.
#include <cstdint>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/sqlstatement.h"  // TempObjects
#include "sql/client/vkcommon_msg.h"  // LocallyDisableInfo, wrWarn
#include "sql/client/vksqlcomposite.h"

namespace {

// SQLite has no TRUNCATE statement: its tables are emptied by a delete. No
// platform value tells the dialects apart here, so the type decides.
KivString emptyingStatement(const VekSql& session) {
  return session.databaseType == 0 ? KivString("delete from ") : KivString("truncate table ");
}

// Whether the session's statement queries take bound parameters; the
// others substitute values into their text and take none.
bool bindsParameters(VekSql& session) {
  URefPointer<VekSqlQuery> probe = session.createQuery(true);
  return probe && probe->bindParameters;
}

}  // namespace

// ---- one stage

TempTableQuery::Table::Table(const KivString& name, VekSql* owner, const KivString& schema,
                             const GVector<SqlColumn>& columns, URefPointer<VekQuery>& source)
    : Named(name, false), ownerSession(owner), schema(schema), columns(columns), sourceQuery(source) {
  setSession();
  const KivString text = session->tableCreateQuery(schema, name, columns, false, temporary());
  try {
    run(text);
  } catch (...) {
    // No table came of it: the name is free again.
    if (temporary()) TempObjects::erase(schema, name);
    throw;
  }
}

TempTableQuery::Table::~Table() {
  try {
    Virova_ri::LocallyDisableInfo quiet;
    setSession();
    run("drop table " + session->dbSchemaTableName(schema, name));
    if (temporary()) TempObjects::erase(schema, name);
  } catch (...) {
    // The warning itself must not leave the destructor either.
    try {
      Virova_ri::wrWarn("Could not drop table " + ownerSession->dbSchemaTableName(schema, name));
    } catch (...) {
    }
  }
  sourceQuery = nullptr;
  session = nullptr;
}

bool TempTableQuery::Table::temporary() const {
  if (!ownerSession->platform)
    throw VekSql::Error(0, "The session of table " + name + " has no SQL platform", ownerSession);
  return !ownerSession->platform->noTemporaryTables;
}

void TempTableQuery::Table::setSession() {
  if (session) return;
  if (temporary()) {
    session = ownerSession;
    return;
  }
  URefPointer<VekSql> second(ownerSession->platform->getSession(ownerSession->connectParams));
  if (!second) throw VekSql::Error(0, "Cannot open a second connection for table " + name, ownerSession);
  // A new session has no transaction and no query yet: it may be made
  // writable at once.
  second->writable = true;
  session = second;
}

URefPointer<VekSqlQuery> TempTableQuery::Table::own(URefPointer<VekSqlQuery> query) const {
  query->exemptFromChecks = temporary();
  query->marksChange = false;
  return query;
}

void TempTableQuery::Table::run(const KivString& text) {
  URefPointer<VekSqlQuery> query = own(session->prepare(text, false));
  query->execute(false);
}

void TempTableQuery::Table::truncate() {
  if (empty) return;
  Virova_ri::LocallyDisableInfo quiet;
  setSession();
  run(emptyingStatement(*session) + session->dbSchemaTableName(schema, name));
  empty = true;
}

void TempTableQuery::Table::fill() {
  truncate();
  setSession();
  // A session whose queries take no bound parameters inserts each row
  // with its own row insert, which binds every value.
  URefPointer<VekSqlQuery> insert;
  KivStringVector names;
  if (bindsParameters(*session))
    insert = own(session->insert(schema, name, columns));
  else
    for (int i = 0; i < columns.size(); ++i) names.append(columns[i].name);
  Transaction writing(session.get(), !temporary());
  Transaction reading(sourceQuery->getSession(), false);
  executeAfresh(*sourceQuery);
  while (sourceQuery->step()) {
    sourceQuery->setRow(VekQuery::DecodeBlobs);
    const KivVariantVector& values = sourceQuery->row;
    if (insert) {
      for (int i = 0; i < values.size(); ++i) insert->setPtrInd(i, values[i]);
      executeAfresh(*insert);
    } else if (!session->insertIntoTable(sqlFullTableName(schema, name), names, values, nullptr)) {
      throw VekSql::Error(0, "Could not insert a row into table " + session->dbSchemaTableName(schema, name),
                          session.get());
    }
    empty = false;
  }
}

// ---- the query

TempTableQuery::~TempTableQuery() {
  finalQuery = nullptr;
  while (!tables.empty()) tables.pop_back();
}

VekSqlQuery& TempTableQuery::prepared() const {
  if (!finalQuery) throw VekSqlError(0, "The temporary-table query has no final statement", KivString());
  return *finalQuery;
}

void TempTableQuery::prepare(URefPointer<VekSqlQuery>& query, const SqlStatement& statement) {
  finalQuery = query;
  prepared().prepare(statement, compositePrepareFlags);
  status = Prepared;
  oneRow = finalQuery->oneRow;
  statementKind = finalQuery->statementKind;
}

void TempTableQuery::fillTables() {
  for (size_t i = 0; i < tables.size(); ++i) {
    tables[i]->fill();
    if (i == 0) continue;
    // The previous stage is no longer needed once this one holds its rows.
    tables[i - 1]->truncate();
    tables[i - 1]->session = nullptr;
  }
  if (!tables.empty()) tables.back()->session = nullptr;
}

void TempTableQuery::execute(bool force) {
  VekSqlQuery& last = prepared();
  rowCount = 0;
  if (force) {
    last.execute(true);
  } else {
    fillTables();
    executeAfresh(last);
  }
  if (resultTypes.isEmpty()) {
    resultTypes = last.resultTypes;
    row.resize(resultTypes.size());
  }
  if (!force) status = Executing;
}

bool TempTableQuery::step_() {
  const bool more = prepared().step();
  if (!more) status = Completed;
  return more;
}

void TempTableQuery::setRow(unsigned options) {
  VekSqlQuery& last = prepared();
  last.setRow(options);
  row = last.row;
}

void TempTableQuery::unExecute() {
  VekQuery::unExecute();
  prepared().unExecute();
  for (const std::unique_ptr<Table>& t : tables) t->truncate();
}

VekSql* TempTableQuery::getSession() const { return prepared().getSession(); }

SqlColumn TempTableQuery::result2sqlColumn(int column) const { return prepared().result2sqlColumn(column); }

// Parameter i means the same value in every statement of every stage.
void TempTableQuery::setKillable(bool killable) {
  for (const std::unique_ptr<Table>& t : tables) t->sourceQuery->setKillable(killable);
  prepared().setKillable(killable);
}

void TempTableQuery::createPtrInds(int count) {
  for (const std::unique_ptr<Table>& t : tables) t->sourceQuery->createPtrInds(count);
  prepared().createPtrInds(count);
}

void TempTableQuery::bindPtrInd(int n, const SqlColumn& column) {
  for (const std::unique_ptr<Table>& t : tables) t->sourceQuery->bindPtrInd(n, column);
  prepared().bindPtrInd(n, column);
}

void TempTableQuery::setPtrInd(int n, const KivVariant& value) {
  for (const std::unique_ptr<Table>& t : tables) t->sourceQuery->setPtrInd(n, value);
  prepared().setPtrInd(n, value);
}

KivVariantVector TempTableQuery::ptrInds2vec() const {
  KivVariantVector values(0);
  for (const std::unique_ptr<Table>& t : tables) values.append(t->sourceQuery->ptrInds2vec());
  values.append(prepared().ptrInds2vec());
  return values;
}

KivStringVector TempTableQuery::ptrInds2str() const {
  KivStringVector texts;
  for (const std::unique_ptr<Table>& t : tables) texts.append(t->sourceQuery->ptrInds2str());
  texts.append(prepared().ptrInds2str());
  return texts;
}

SqlColumn TempTableQuery::param2sqlColumn(int n) const {
  for (const std::unique_ptr<Table>& t : tables) {
    SqlColumn column = t->sourceQuery->param2sqlColumn(n);
    if (column.dataType != SqlColumn::DataNull) return column;
  }
  return prepared().param2sqlColumn(n);
}

uint64_t TempTableQuery::getPtrIndCapacity(int, int) const { throw Virova_ri::NotImplemented(4172); }
uint64_t TempTableQuery::ptrInds2buffer(char*, int, int) const { throw Virova_ri::NotImplemented(4173); }
uint64_t TempTableQuery::buffer2ptrInds(const char*, int, int) { throw Virova_ri::NotImplemented(4174); }

KivStringVector TempTableQuery::getStatements() const {
  KivStringVector lines;
  for (const std::unique_ptr<Table>& t : tables) {
    const VekSql* owner = t->ownerSession;
    const KivString connection =
        owner->platform ? owner->platform->dBConnectParams2name(owner->connectParams) : KivString("");
    KivStringVector statements = t->sourceQuery->getStatements();
    statements.prependToAll("Temporary table " + t->schema + "." + t->name + "@" + connection + ": ");
    lines.append(statements);
  }
  lines.append(prepared().getStatements());
  return lines;
}

URefPointer<VekSqlQuery> TempTableQuery::insertSelectQuery_create(VekSql* session, const KivString& head,
                                                                  int& offset) {
  VekSqlQuery& last = prepared();
  fillTables();
  return last.insertSelectQuery_create(session, head, offset);
}
