// The composite queries that change data instead of delivering rows:
// InsertSelectQuery, which drives a source's insert-select statement on a
// target session once per step of the source, and ConsistentChange, a
// tree of statements whose children run once per row of their parent.
#include <cstdint>

#include "base/values/kivvariant.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vksqlcomposite.h"

namespace {

KivStringVector prefixed(KivStringVector lines, const char* prefix) {
  lines.prependToAll(prefix);
  return lines;
}

}  // namespace

// ---- insert-select

InsertSelectQuery::InsertSelectQuery(VekSql* target, VekQuery& from, const KivString& schema,
                                     const KivString& table, const KivStringVector& columns)
    : targetSession(target), source(&from) {
  statementKind = SqlStatement::Other;
  // The head ends where the select begins; the source completes it into one insert-select
  // statement in the call below.
  const KivString head = "insert into " + target->dbSchemaTableName(schema, table) + target->vec2names(columns, true) +
                         "\n  ";
  // The same parameterOffset is handed to the source again at every step in execute, so both calls
  // agree on where the source's parameters sit in the insert.
  insertQuery = source->insertSelectQuery_create(target, head, parameterOffset);
  statementKind = SqlStatement::DataChange;
}

InsertSelectQuery::~InsertSelectQuery() { insertQuery = nullptr; }

void InsertSelectQuery::execute(bool) {
  // The source must step first, since the parameters set next are those of its current step. A
  // source without steps inserts nothing.
  while (source->insertSelectQuery_step()) {
    source->insertSelectQuery_setPtrInds(*insertQuery, parameterOffset);
    // One statement serves all steps, so it is started anew each time with the parameters just
    // set.
    executeAfresh(*insertQuery);
  }
  // Reached only after the last step; an exception on the way leaves the status unchanged.
  status = Executing;
}

KivStringVector InsertSelectQuery::getStatements() const {
  KivStringVector lines;
  lines.append(prefixed(source->getStatements(), "select: "));
  lines.append(prefixed(insertQuery->getStatements(), "insert: "));
  return lines;
}

void InsertSelectQuery::setKillable(bool killable) {
  source->setKillable(killable);
  insertQuery->setKillable(killable);
}

// Parameters from outside go to the source, which passes them on to the insert at each step.
// Setting them on insertQuery directly would bypass that.
void InsertSelectQuery::setPtrInd(int n, const KivVariant& value) { source->setPtrInd(n, value); }
uint64_t InsertSelectQuery::getPtrIndCapacity(int from, int to) const { return source->getPtrIndCapacity(from, to); }
KivVariantVector InsertSelectQuery::ptrInds2vec() const { return source->ptrInds2vec(); }
KivStringVector InsertSelectQuery::ptrInds2str() const { return source->ptrInds2str(); }
SqlColumn InsertSelectQuery::param2sqlColumn(int n) const { return source->param2sqlColumn(n); }

// An insert delivers no rows, so there are no columns and the output arguments are left alone.
int InsertSelectQuery::columns(KivStringVector*, GVector<KivVariantType>*) const { return 0; }

void InsertSelectQuery::bindPtrInd(int, const SqlColumn&) { throw Virova_ri::NeverCall(4779); }
uint64_t InsertSelectQuery::ptrInds2buffer(char*, int, int) const { throw Virova_ri::NeverCall(4782); }
uint64_t InsertSelectQuery::buffer2ptrInds(const char*, int, int) { throw Virova_ri::NeverCall(4783); }
bool InsertSelectQuery::step_() { throw Virova_ri::NeverCall(4776); }
void InsertSelectQuery::setRow(unsigned) { throw Virova_ri::NeverCall(4780); }
SqlColumn InsertSelectQuery::result2sqlColumn(int) const { throw Virova_ri::NeverCall(4778); }

// ---- consistent changes

ConsistentChange::~ConsistentChange() {
  children = GVector<URefPointer<ConsistentChange>>();
  query = nullptr;
}

// A null query is ignored together with its count, which leaves the node a mere group of children.
void ConsistentChange::setQuery(URefPointer<VekSqlQuery> q, unsigned short count) {
  if (!q) return;
  query = q;
  parameterCount += count;
}

// Depth first: the statement, then for each of its rows every child with
// the row bound from parameterOffset on.
void ConsistentChange::execute(bool) {
  if (query) executeAfresh(*query);
  // A node without a query, or with one that changes data, yields no rows; its children then run
  // exactly once.
  const bool yieldsRows = query && query->statementKind == SqlStatement::RowYielding;
  if (yieldsRows) {
    while (query->step()) {
      query->setRow(DecodeBlobs);
      const KivVariantVector values = query->row;
      // All children are bound before the first one runs. With parameterOffset 3, a row of two
      // values sets the parameters 3 and 4, and setPtrInd carries them down the whole subtree.
      for (int c = 0; c < children.size(); ++c)
        for (int i = 0; i < values.size(); ++i) children[c]->setPtrInd(parameterOffset + i, values[i]);
      // The subtrees finish for this row before the parent steps on, so a child may rely on the
      // changes its elder siblings made for the same row.
      for (int c = 0; c < children.size(); ++c) children[c]->execute(false);
    }
  } else {
    for (int c = 0; c < children.size(); ++c) children[c]->execute(false);
  }
  // A second row of a one-row statement has failed in step already.
  if (yieldsRows && query->oneRow && query->rowCount != 1)
    throw VekSqlError(5045, "1-step query returned " + ui64toa(query->rowCount) + " rows",
                      query->getStatements().join("\n"));
}

// The parent comes before its children, as in execute, but each statement is listed once however
// many rows drive it.
KivStringVector ConsistentChange::getStatements() const {
  KivStringVector lines;
  if (query) lines.append(query->getStatements());
  for (int c = 0; c < children.size(); ++c) lines.append(children[c]->getStatements());
  return lines;
}

void ConsistentChange::setKillable(bool killable) {
  if (query) query->setKillable(killable);
  for (int c = 0; c < children.size(); ++c) children[c]->setKillable(killable);
}

// Every query of the subtree gets the value under the same number, so a parameter number means the
// same thing throughout the tree. Values from a parent's row overwrite it later where the numbers
// meet.
void ConsistentChange::setPtrInd(int n, const KivVariant& value) {
  if (query) query->setPtrInd(n, value);
  for (int c = 0; c < children.size(); ++c) children[c]->setPtrInd(n, value);
}

// The tree as a whole has no single session, parameter buffer or result row. It is driven by
// execute and setPtrInd, and the rest of the query interface throws.
VekSql* ConsistentChange::getSession() const { throw Virova_ri::NeverCall(5025); }
void ConsistentChange::createPtrInds(int) { throw Virova_ri::NeverCall(5026); }
void ConsistentChange::bindPtrInd(int, const SqlColumn&) { throw Virova_ri::NeverCall(5027); }
uint64_t ConsistentChange::getPtrIndCapacity(int, int) const { throw Virova_ri::NeverCall(5028); }
uint64_t ConsistentChange::ptrInds2buffer(char*, int, int) const { throw Virova_ri::NeverCall(5029); }
uint64_t ConsistentChange::buffer2ptrInds(const char*, int, int) { throw Virova_ri::NeverCall(5030); }
KivVariantVector ConsistentChange::ptrInds2vec() const { throw Virova_ri::NeverCall(5125); }
KivStringVector ConsistentChange::ptrInds2str() const { throw Virova_ri::NeverCall(5031); }
void ConsistentChange::unExecute() { throw Virova_ri::NeverCall(5032); }
bool ConsistentChange::step_() { throw Virova_ri::NeverCall(5033); }
void ConsistentChange::setRow(unsigned) { throw Virova_ri::NeverCall(5034); }
SqlColumn ConsistentChange::result2sqlColumn(int) const { throw Virova_ri::NeverCall(5035); }
SqlColumn ConsistentChange::param2sqlColumn(int) const { throw Virova_ri::NotImplemented(5036); }
