// The SQL session: construction and destruction, the base bodies of the
// back-end interface, statements run through a query, the connection's
// description texts, keep-alive and the information print.
#include "sql/vksql.h"

#include "sql/vksqlquery.h"

const KivString VEK_SQLITE_FILE_EXT("dxvt");
const int dbIntMax = 2147483647;
const int dbIntMin = -2147483647 - 1;

VekSql* VekSql::killQuerySession = nullptr;
void (*VekSql::killQuery)(VekSql*) = nullptr;
bool VekSql::queryKilled = false;
bool VekSql::interruptPending = false;

DBConnectParams& DBConnectParams::operator=(const DBConnectParams& o) = default;
DBConnectParams::~DBConnectParams() {}

VekSql::VekSql(SqlDatabaseType type, const SqlPlatform* platform, bool transactionsRequired)
    : transactionsRequired(transactionsRequired), platform(platform), databaseType(type), lastNetworkTime(0) {}
VekSql::~VekSql() {}

bool VekSql::catalogPrepStmt() const { return true; }
KivString VekSql::tablePerformanceOptions(bool) const { return KivString(); }
void VekSql::getTableParams(const KivString&, const KivString&, bool& flag) { flag = true; }
KivString VekSql::foreignKeyConstraintName() const { return "constraint"; }
KivStringVector VekSql::dravexFunctions() { return KivStringVector(); }
bool VekSql::execQuery(const KivString&) { return false; }
bool VekSql::dropView(const KivString&, int) { return false; }
bool VekSql::addOrReplaceView(const KivString&, const KivString&) { return false; }
KivString VekSql::findQueryForView(const KivString&) { return KivString(); }
KivString VekSql::findChemicalTableForView(const KivString&) { return KivString(); }
bool VekSql::supportViews() { return false; }
bool VekSql::viewExists(const KivString&) { return false; }
KivString VekSql::connectionStatistics() { return KivString(); }
void VekSql::updateDatabaseInGui(const KivString&) {}

URefPointer<VekSqlQuery> VekSql::prepare(const KivString&, bool) { return URefPointer<VekSqlQuery>(); }
URefPointer<VekSqlQuery> VekSql::execute(const KivString&, bool) { return URefPointer<VekSqlQuery>(); }
void VekSql::execute(const KivStringVector&, bool) {}
void VekSql::disconnect() {}
void VekSql::wakeup() {}
KivString VekSql::connectionDescriptionString() const { return KivString(); }
KivString VekSql::constHint() const { return KivString(); }
void VekSql::printInfo() const {}

KivString kivErrorText(const KivError& e) { return e.message(); }
