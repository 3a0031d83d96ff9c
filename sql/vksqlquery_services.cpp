// The statement query's own part: the session's count of open queries and
// the row step over the back-end's fetch.
#include "sql/vksqlquery.h"

VekSqlQuery::VekSqlQuery(VekSql* session, bool bindParameters)
    : session(session), bindParameters(bindParameters), statement(this) {}
VekSqlQuery::~VekSqlQuery() {}
bool VekSqlQuery::step() { return false; }
