// MultiDbQuery: a chain of statement queries, possibly on different
// sessions, joined as nested loops: each later member is bound to values
// of the current rows before it and run again for every new combination.
// Also the re-run of a query that composites share.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "base/io/kiverror.h"
#include "base/values/kivvariant.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vksqlcomposite.h"

namespace {

// "query/column", both counted from 1; a caller-supplied parameter's
// column therefore shows as 65536.
KivString whatText(const MultiDbQuery::What& w) {
  return itoa(static_cast<int>(w.query) + 1) + "/" + itoa(static_cast<int>(w.column) + 1);
}

}  // namespace

void executeAfresh(VekQuery& query) {
  if (query.status > VekQuery::Prepared) query.unExecute();
  query.execute(false);
}

MultiDbQuery::~MultiDbQuery() {
  endTransactions();
  resultSources = GVector<What>();
  parameterSources = GVector<What>();
  while (queries.size() > 0) queries.resize(queries.size() - 1);
}

void MultiDbQuery::endTransactions() {
  while (!transactions.empty()) transactions.pop_back();
}

KivVariant MultiDbQuery::current(const What& what) const {
  if (what.query >= queries.size()) return KivVariant();
  const KivVariantVector& values = queries[what.query]->row;
  return what.column < values.size() ? values[what.column] : KivVariant();
}

void MultiDbQuery::execute(bool force) {
  if (resultTypes.isEmpty()) {
    for (int i = 0; i < queries.size(); ++i) queries[i]->execute(true);
    GVector<ResultType> types(resultSources.size());
    for (int i = 0; i < resultSources.size(); ++i) {
      const What& w = resultSources[i];
      if (w.query >= queries.size()) continue;
      const GVector<ResultType>& member = queries[w.query]->resultTypes;
      if (w.column < member.size()) types.r(i) = member[w.column];
    }
    resultTypes = types;
  }
  if (force) return;
  std::set<VekSql*> sessions;
  if (queries.size() > 0) sessions.insert(queries[queries.size() - 1]->getSession());
  for (int i = 0; i < queries.size(); ++i) {
    VekSql* session = queries[i]->getSession();
    if (sessions.insert(session).second) {
      // Made first: a vector that cannot grow then loses no transaction.
      std::unique_ptr<Transaction> reading = std::make_unique<Transaction>(session, false);
      transactions.push_back(std::move(reading));
    }
    queries[i]->unExecute();  // the chain starts afresh
  }
  status = Executing;
  rowCount = 0;
}

bool MultiDbQuery::stepPartial(int index) {
  if (index < 0 || index >= queries.size()) return false;
  VekSqlQuery& q = *queries[index];
  for (;;) {
    const bool executed = q.status > Prepared;
    // A member that has completed has no further row until it runs again.
    if (q.status == Executing && q.step()) {
      q.setRow(DecodeBlobs);
      return true;
    }
    if (index == 0) {
      if (executed) return false;
    } else {
      if (!stepPartial(index - 1)) return false;
      for (int i = 0; i < parameterSources.size(); ++i) {
        const What& w = parameterSources[i];
        if (w.query >= index || w.column == NoColumn) continue;
        const KivVariant value = current(w);
        try {
          q.setPtrInd(i, value);
        } catch (const VekSqlError& e) {
          const KivString detail =
              "The value is obtained from field # " + itoa(static_cast<int>(w.column) + 1) +
              " of the select-statement:\n  " + queries[w.query]->getStatements().join("\n") +
              "\nThe refernced key column is equated to bound parameter # " + itoa(i) +
              " in the select-statement:\n  " + q.getStatements().join("\n") + "\nMismatch reason: " + e.message();
          throw KivError(4353,
                         "The value " + value.toString().dressed() +
                             " does not match the type or width of the referenced key column",
                         detail);
        }
      }
    }
    executeAfresh(q);
  }
}

bool MultiDbQuery::step_() {
  if ((rowLimit == 0 || rowCount < rowLimit) && stepPartial(queries.size() - 1)) return true;
  complete();
  return false;
}

// Members stopped by the row limit are reset as well: an open statement
// would keep its read lock past the end of its transaction.
void MultiDbQuery::complete() {
  status = Completed;
  for (int i = 0; i < queries.size(); ++i)
    if (queries[i]->status > Prepared) queries[i]->unExecute();
  endTransactions();
}

void MultiDbQuery::setRow(unsigned) {
  row.resize(resultSources.size());
  for (int i = 0; i < resultSources.size(); ++i) row.r(i) = current(resultSources[i]);
}

void MultiDbQuery::unExecute() {
  VekQuery::unExecute();
  for (int i = 0; i < queries.size(); ++i) queries[i]->unExecute();
  endTransactions();
}

VekSql* MultiDbQuery::getSession() const {
  return queries.size() > 0 ? queries[queries.size() - 1]->getSession() : nullptr;
}

SqlColumn MultiDbQuery::result2sqlColumn(int column) const {
  if (column < 0 || column >= resultSources.size()) return SqlColumn();
  const What& w = resultSources[column];
  if (w.query >= queries.size()) return SqlColumn();
  return queries[w.query]->result2sqlColumn(w.column);
}

SqlColumn MultiDbQuery::param2sqlColumn(int n) const {
  for (int i = 0; i < queries.size(); ++i) {
    SqlColumn column = queries[i]->param2sqlColumn(n);
    if (column.dataType != SqlColumn::DataNull) return column;
  }
  return SqlColumn();
}

// ---- parameters given by the caller: shared by all members

void MultiDbQuery::createPtrInds(int count) { parameterCount = count; }

void MultiDbQuery::bindPtrInd(int n, const SqlColumn& column) {
  for (int i = 0; i < queries.size(); ++i) queries[i]->bindPtrInd(n, column);
}

void MultiDbQuery::setPtrInd(int n, const KivVariant& value) {
  for (int i = 0; i < queries.size(); ++i) queries[i]->setPtrInd(n, value);
}

void MultiDbQuery::setKillable(bool killable) {
  for (int i = 0; i < queries.size(); ++i) queries[i]->setKillable(killable);
}

uint64_t MultiDbQuery::getPtrIndCapacity(int from, int to) const {
  uint64_t total = 0;
  for (int n = from; n < to; ++n) {
    for (int i = 0; i < queries.size(); ++i) {
      const uint64_t bytes = queries[i]->getPtrIndCapacity(n, n + 1);
      if (bytes == 0) continue;
      total += bytes;
      break;
    }
  }
  return total;
}

uint64_t MultiDbQuery::ptrInds2buffer(char* buffer, int from, int to) const {
  uint64_t at = 0;
  for (int n = from; n < to; ++n) {
    for (int i = 0; i < queries.size(); ++i) {
      const uint64_t bytes = queries[i]->ptrInds2buffer(buffer + at, n, n + 1);
      if (bytes == 0) continue;
      at += bytes;
      break;
    }
  }
  return at;
}

uint64_t MultiDbQuery::buffer2ptrInds(const char* buffer, int from, int to) {
  if (from >= to) return 0;
  uint64_t at = 0;
  for (int n = from; n < to; ++n) {
    uint64_t advance = 0;
    for (int i = 0; i < queries.size(); ++i) {
      const uint64_t bytes = queries[i]->buffer2ptrInds(buffer + at, n, n + 1);
      if (advance == 0) advance = bytes;
    }
    at += advance;
  }
  return at;
}

KivVariantVector MultiDbQuery::ptrInds2vec() const {
  KivVariantVector values(0);
  for (int i = 0; i < queries.size(); ++i) values.append(queries[i]->ptrInds2vec());
  return values;
}

KivStringVector MultiDbQuery::ptrInds2str() const {
  KivStringVector texts;
  for (int i = 0; i < queries.size(); ++i) texts.append(queries[i]->ptrInds2str());
  return texts;
}

KivStringVector MultiDbQuery::getStatements() const {
  KivStringVector items;
  for (int i = 0; i < resultSources.size(); ++i) items.append(whatText(resultSources[i]));
  KivStringVector parameters;
  for (int i = 0; i < parameterSources.size(); ++i)
    parameters.append(itoa(i) + ":" + whatText(parameterSources[i]));
  KivStringVector lines;
  lines.append("Select items: " + items.join(", "));
  lines.append("Parameters: " + parameters.join(", "));
  for (int i = 0; i < queries.size(); ++i) lines.append(queries[i]->getStatements());
  return lines;
}

// ---- the query as an insert-select on a target session: the last member
// runs inside the target database, the outer members' values are bound.

URefPointer<VekSqlQuery> MultiDbQuery::insertSelectQuery_create(VekSql* session, const KivString& head,
                                                                int& offset) {
  if (queries.size() == 0) throw VekSqlError(0, "A multi-database query without members", KivString());
  const int last = queries.size() - 1;
  execute(false);
  // A failure from here on leaves no read-only transaction open.
  try {
    URefPointer<VekSqlQuery> query = session->createQuery(true);
    SqlStatement statement(query.get());
    statement << head << " select ";
    int k = 0;
    for (int l = 0; l < resultSources.size(); ++l) {
      if (l) statement << ", ";
      const What& w = resultSources[l];
      if (w.query == last)
        statement << "C" + itoa(w.column);
      else
        statement.addSelectItem(k++, -1);
    }
    statement << " from (";
    statement << *queries[last];
    statement << ") T";
    query->prepare(statement, compositePrepareFlags);
    query->createPtrInds(query->getNextDataNum());
    int n = 0;
    for (int l = 0; l < resultSources.size(); ++l) {
      const What& w = resultSources[l];
      if (w.query >= last) continue;
      query->bindPtrInd(n++, queries[w.query]->result2sqlColumn(w.column));
    }
    queries[last]->transferPtrInds(*query, k);
    offset = k;
    return query;
  } catch (...) {
    unExecute();
    throw;
  }
}

bool MultiDbQuery::insertSelectQuery_step() {
  // Each step is one combination of the outer members' rows; a single
  // member has no outer member and gives none.
  if (queries.size() >= 2 && stepPartial(queries.size() - 2)) return true;
  complete();
  return false;
}

void MultiDbQuery::insertSelectQuery_setPtrInds(VekSqlQuery& target, int offset) const {
  const int last = queries.size() - 1;
  for (int i = 0; i < parameterSources.size(); ++i) {
    const What& w = parameterSources[i];
    if (w.query < last && w.column != NoColumn) target.setPtrInd(offset + i, current(w));
  }
  int n = 0;
  for (int l = 0; l < resultSources.size(); ++l) {
    const What& w = resultSources[l];
    if (w.query < last) target.setPtrInd(n++, current(w));
  }
}
