// The SQL layer's errors and error reports, the transaction scopes and the
// registration of an interruptible query.
#include "sql/vksql.h"

#include "sql/vksqlquery.h"

KivDate VekSql::LastChange::time;
Virova_ri::Semaphore VekSql::SetKillQuery::sem;
uint16_t VekSql::SetKillQuery::level = 0;

VekSqlError::VekSqlError(unsigned short code, const KivString& text, const KivString& details)
    : KivError(code, text, details) {}
void VekSqlError::ping(VekSql*) {}
VekSql::Error::Error(unsigned short code, const KivString& text, VekSql*) : VekSqlError(code, text, KivString()) {}
void VekSql::LastChange::set() {}
VekSql::SetKillQuery::SetKillQuery(VekSqlQuery*, void (*const&)(VekSql*))
    : session_(nullptr), kill_(nullptr), killed_(nullptr) {}
VekSql::SetKillQuery::~SetKillQuery() {}
bool VekSql::runKillQuery() { return false; }
void VekSql::throwPendingInterrupt() {}
bool VekSql::sqlError() { return false; }
bool VekSql::dravexError(const KivString&) { return false; }
void VekSql::checkInTransaction(bool) {}
void VekSql::beginTransaction() {}
void VekSql::commitTransaction() {}
void VekSql::rollbackTransaction() {}

Transaction::Transaction(VekSql* session, bool) : session(session), uncaught_(0) {}
Transaction::~Transaction() {}
VekSqlAutoRollback::~VekSqlAutoRollback() {}
bool VekSqlAutoRollback::begin() { return false; }
bool VekSqlAutoRollback::commit() { return false; }
