// The SQL session: construction and destruction, the reference count that
// keeps a session still in use, the base bodies of the back-end interface,
// statements run through a query, the connection's description texts,
// keep-alive, the information print, the connection parameters' password
// wiping and the printable form of an error.
#include "sql/client/vksql.h"

#include <cstdio>
#include <string.h>  // explicit_bzero

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "sql/client/sqlplatform.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vksqlaccess.h"  // the content cache goes with the session
#include "sql/client/vksqlfield.h"   // describeColumn
#include "sql/client/vksqlquery.h"

const KivString VEK_SQLITE_FILE_EXT("dxvt");
const int dbIntMax = 2147483647;
const int dbIntMin = -2147483647 - 1;

VekSql* VekSql::killQuerySession = nullptr;
void (*VekSql::killQuery)(VekSql*) = nullptr;
bool VekSql::queryKilled = false;
bool VekSql::interruptPending = false;

// ---- connection parameters

// Overwrites the bytes of the text when no other string shares them: the
// whole of an own buffer, the text of a writable borrowed one.
static void wipeSecret(const KivString& text) {
  StrData* d = text.record();
  if (!d || d->useCount != 1 || !d->buffer || (d->bufferMode & StrData::BufferReadOnly)) return;
  int n = (d->bufferMode & StrData::BufferBorrowed) ? d->length : d->capacity;
  if (n > 0) explicit_bzero(d->buffer, static_cast<size_t>(n));
}

DBConnectParams& DBConnectParams::operator=(const DBConnectParams& o) {
  if (this == &o) return *this;
  if (password.record() != o.password.record()) wipeSecret(password);
  host = o.host;
  port = o.port;
  database = o.database;
  fileName = o.fileName;
  user = o.user;
  password = o.password;
  return *this;
}

DBConnectParams::~DBConnectParams() { wipeSecret(password); }

// ---- errors

KivString kivErrorText(const KivError& e) {
  KivString s("");
  if (e.code()) s = "[" + itoa(e.code()) + "] ";
  if (!e.message().isEmpty() && !e.details().isEmpty())
    s += e.message() + "\n" + e.details();
  else if (!e.message().isEmpty())
    s += e.message();
  else
    s += e.details();
  return s;
}

// ---- construction and destruction

static const char* sessionName(const VekSql* s) { return s->connectionId.c_str(); }

int SessionRefCount::operator--() {
  if (--n_ != 0) return n_;
  if (owner_->transactionDepth == 0 && owner_->openQueries == 0) return 0;
  wrer("SQL session '%s' released while %u transaction scope(s) and %u quer(ies) are open: it is kept",
       sessionName(owner_), static_cast<unsigned>(owner_->transactionDepth),
       static_cast<unsigned>(owner_->openQueries));
  return 1;
}

VekSql::VekSql(SqlDatabaseType type, const SqlPlatform* platform, bool transactionsRequired)
    : transactionsRequired(transactionsRequired),
      platform(platform),
      databaseType(type),
      lastNetworkTime(static_cast<int64_t>(Virova_ri::getSec())) {}

// A session destroyed directly (not through its last reference) while in
// use cannot be kept: the fault is reported and the destruction goes on.
VekSql::~VekSql() {
  if (refCount != 0 || transactionDepth != 0 || openQueries != 0)
    wrer("SQL session '%s' destroyed while in use (%d reference(s), %u transaction scope(s), %u quer(ies))",
         sessionName(this), static_cast<int>(refCount), static_cast<unsigned>(transactionDepth),
         static_cast<unsigned>(openQueries));
}

// ---- base bodies of the back-end interface

bool VekSql::catalogPrepStmt() const { return true; }
KivString VekSql::tablePerformanceOptions(bool) const { return KivString(); }
void VekSql::getTableParams(const KivString&, const KivString&, bool& flag) { flag = true; }
KivString VekSql::foreignKeyConstraintName() const { return "constraint"; }
KivStringVector VekSql::dravexFunctions() { return KivStringVector(); }
bool VekSql::dropView(const KivString&, int) { return false; }
bool VekSql::addOrReplaceView(const KivString&, const KivString&) { return false; }
KivString VekSql::findQueryForView(const KivString&) { return KivString(); }
KivString VekSql::findChemicalTableForView(const KivString&) { return KivString(); }
bool VekSql::supportViews() { return false; }
bool VekSql::viewExists(const KivString&) { return false; }
KivString VekSql::connectionStatistics() { return KivString(); }
void VekSql::updateDatabaseInGui(const KivString&) {}
KivStringVector VekSql::userList(KivStringVector* names) {
  if (names) *names = KivStringVector(0);
  return KivStringVector(0);
}
KivStringVector VekSql::userPrivileges(const KivString&) { return KivStringVector(0); }
bool VekSql::setPrivileges(const KivString&, const KivString&, int) { return false; }
bool VekSql::createDatabase(const KivString&, SqlCreateMode) { return false; }
bool VekSql::dropDatabase(const KivString&) { return false; }
KivString VekSql::analyzeTableQuery(const KivString&, const KivString&) const { return KivString(); }
SqlField VekSql::describeColumn(const KivString&, const KivString&) { return SqlField(); }
KivStringVector VekSql::getUpdatableColumns(const KivString&, const KivString&) { return KivStringVector(0); }
bool VekSql::columnSetByTrigger(const KivString&, const KivString&, const KivString&) { return false; }

// Prepares the text with flag 2, runs it with one fetch and finalizes it;
// a statement that yields rows is not run.
bool VekSql::execQuery(const KivString& text) {
  setLastQuery(text);
  if (settingOn("TOOLS.sqlDebugQueries")) std::printf("SQL> %s\n", text.c_str());
  try {
    URefPointer<VekSqlQuery> query = prepareQuery(text, 2);
    if (!query) return false;
    if (query->statementKind == SqlStatement::RowYielding) return false;
    const bool done = query->runToEnd();
    if (!query->finalize() || !done) return false;
    clearLastQuery();
    return true;
  } catch (...) {
    return false;
  }
}

// ---- statements

URefPointer<VekSqlQuery> VekSql::prepare(const KivString& text, bool bindParameters) {
  URefPointer<VekSqlQuery> query = createQuery(bindParameters);
  if (!query) return query;
  SqlStatement statement(query.get());
  statement << text;
  query->prepare(statement, 4);
  return query;
}

URefPointer<VekSqlQuery> VekSql::execute(const KivString& text, bool bindParameters) {
  URefPointer<VekSqlQuery> query = prepare(text, bindParameters);
  if (query) query->execute(false);
  return query;
}

void VekSql::execute(const KivStringVector& texts, bool bindParameters) {
  for (int i = 0; i < texts.size(); ++i) execute(texts[i], bindParameters);
}

bool VekSql::allowReadsOnly(bool) { return false; }
bool VekSql::readingOnly() const { return false; }

// ---- connection

void VekSql::disconnect() {
  disconnect_v();
  if (registered) deleteBrowseTables();
  connected = false;
}

void VekSql::wakeup() {
  if (!connected) return;
  if (Virova_ri::getSec() - static_cast<double>(lastNetworkTime) < 240.0) return;
  ping();
  if (connected) lastNetworkTime = static_cast<int64_t>(Virova_ri::getSec());
}

KivString VekSql::connectionDescriptionString() const {
  if (databaseType != 0) return "dravex";
  return KivString("filename=") + connectParams.fileName.c_str();
}

KivString VekSql::constHint() const {
  KivString s("Table names: case-");
  if (caseInsensitiveNames) s += "in";
  s += "sensitive\nTable privilege: ";
  s += tablePrivilege2name(static_cast<TablePrivilege>(tablePrivilege));
  s += "\nManage other users: ";
  s += manageUsers ? "Yes" : "No";
  return s;
}

void VekSql::printInfo() const {
  if (!Virova_ri::verbose()) return;
  auto line = [](const KivString& text) {
    Virova_ri::wrOut(text);
    Virova_ri::newLn();
  };
  line(KivString("Platform: ") + (platform ? platform->name.c_str() : ""));
  line(KivString("Connection parameters: ") + connectParams.host.c_str() + ", " + connectParams.user.c_str() + ", " +
       connectParams.database.c_str());
  line(KivString("Connection Id: ") + connectionId.c_str());
  line(KivString("Last query: ") + lastQuery.c_str());
  line("# transactions: " + itoa(transactionDepth));
  line("# Queries: " + itoa(openQueries));
  line("Time elapsed after the last network operation: " +
       i64toa(static_cast<long>(static_cast<int64_t>(Virova_ri::getSec()) - lastNetworkTime)) + " sec.");
}
