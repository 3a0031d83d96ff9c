// The statement query's own part: the session's count of open queries and
// the row step over the back-end's fetch.
#include "sql/vksqlquery.h"

VekSqlQuery::VekSqlQuery(VekSql* session, bool bindParameters)
    : session(session), bindParameters(bindParameters), statement(this) {
  if (!session || !session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  ++session->openQueries;
}

VekSqlQuery::~VekSqlQuery() { --session->openQueries; }

// A pending user interrupt is thrown first. The row is not loaded: the
// caller calls setRow next.
bool VekSqlQuery::step() {
  VekSql::throwPendingInterrupt();
  if (status > Executing) throw VekSqlError(5004, "status >= COMPLETED", KivString());
  if (!session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  switch (fetchRow()) {
    case 1:
      break;
    case 2:
      status = Completed;
      return false;
    default:
      throw Error(4192, "Fetch", KivString("Statement:\n ") + statement.sql.c_str());
  }
  ++rowCount;
  if (oneRow && rowCount > 1) throw VekSqlError(4167, "TOO_MANY_ROWS", KivString());
  return true;
}
