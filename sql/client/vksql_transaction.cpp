// The SQL layer's errors and error reports, the base bodies of the
// transaction statements, the nesting transaction scopes, the explicit
// auto-rollback guard and the registration of an interruptible query.
#include "sql/client/vksql.h"

#include <exception>  // std::uncaught_exceptions

#include "engine/shell/interp/cmswitch.h"  // UserInterrupt
#include "engine/shell/interp/messages.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/vksqlquery.h"

KivDate VekSql::LastChange::time = KivDate::system();
Virova_ri::Semaphore VekSql::SetKillQuery::sem;
uint16_t VekSql::SetKillQuery::level = 0;

void VekSql::LastChange::set() { time = KivDate::system(); }

// ---- errors

VekSqlError::VekSqlError(unsigned short code, const KivString& text, const KivString& details)
    : KivError(code, text, details) {}

void VekSqlError::ping(VekSql* session) {
  if (session) session->ping();
}

// The session is pinged first; then the back-end's message becomes the
// details, or "no connection" is added to the text.
static VekSqlError sessionError(unsigned short code, const KivString& text, VekSql* session) {
  VekSqlError::ping(session);
  if (session && session->connected) return VekSqlError(code, text, session->lastError());
  return VekSqlError(code, text.isEmpty() ? KivString("no connection") : text + ", no connection", KivString());
}

VekSql::Error::Error(unsigned short code, const KivString& text, VekSql* session)
    : VekSqlError(sessionError(code, text, session)) {}

// "platform:connection id" of the error reports.
static KivString reportName(const VekSql* s) {
  return KivString(s->platform ? s->platform->name.c_str() : "") + ":" + s->connectionId.c_str();
}

bool VekSql::sqlError() {
  KivString desc = reportName(this);
  KivString err = lastError();
  lastReportedError = err;
  wrer("[1629] SQL server '%s' said: %s", desc.c_str(), err.c_str());
  if (err.index("server has gone away") >= 0) disconnect();
  if (!lastQuery.isEmpty()) {
    KivString text = lastQuery;
    if (text.length() > 3000) text = text.mid(0, 2000) + " ..... " + text.mid(text.length() - 1000);
    clearLastQuery();
    wrer("SQL command was: %s", text.c_str());
  }
  return false;
}

bool VekSql::dravexError(const KivString& text) {
  wrer("Dravex error (%s): %s", reportName(this).c_str(), text.c_str());
  return false;
}

// ---- transaction statements

void VekSql::beginTransaction() {
  if (!execQuery("begin")) throw Error(4204, "begin transaction", this);
}

void VekSql::commitTransaction() {
  if (!execQuery("commit")) throw Error(4205, "commit transaction", this);
}

void VekSql::rollbackTransaction() {
  if (!execQuery("rollback")) throw Error(4206, "rollback transaction", this);
}

void VekSql::checkInTransaction(bool inTransaction) {
  if ((transactionDepth != 0) == inTransaction) return;
  if (transactionDepth != 0) throw Error(4181, "Previous transaction is not finished", this);
  throw Error(4182, "A transaction has not been started", this);
}

// ---- transaction scopes

Transaction::Transaction(VekSql* s, bool writable) : session(s), uncaught_(std::uncaught_exceptions()) {
  Virova_ri::Semaphore::Lock guard(s->lock, true);
  if (s->transactionDepth == 0 && s->guardTransaction) {
    // Inside an auto-rollback guard the scope is part of the guard's
    // transaction: a preliminary commit would commit the guard's half-done
    // work, so there is none, and the guard alone commits or rolls back.
    if (writable && !s->writable) throw VekSql::Error(4883, "No changes enabled in the session", s);
    s->transactionWritable = writable;
    s->rollbackOnly = false;
  } else if (s->transactionDepth == 0) {
    s->checkInTransaction(false);
    {
      Virova_ri::Locally<bool> preliminary(s->preliminaryCommit, true);
      s->commitTransaction();
    }
    if (writable) {
      if (!s->writable) throw VekSql::Error(4883, "No changes enabled in the session", s);
      s->execute("set transaction isolation level serializable", false);
    } else if (s->platform && s->platform->readOnlyRepeatableRead) {
      s->execute("set transaction isolation level repeatable read", false);
    }
    // Set before the begin, so that a back-end can begin a writable
    // transaction in its own way.
    s->transactionWritable = writable;
    try {
      s->beginTransaction();
    } catch (...) {
      s->transactionWritable = false;
      throw;
    }
    s->transactionChanged = false;
    s->rollbackOnly = false;
    s->transactionStart = KivDate::system();
  } else if (writable && !s->transactionWritable) {
    throw VekSql::Error(4890, "Cannot escalate transaction from read-only to writable", s);
  }
  ++s->transactionDepth;
}

Transaction::~Transaction() {
  try {
    Virova_ri::Semaphore::Lock guard(session->lock, true);
    --session->transactionDepth;
    if (!forceCommit && std::uncaught_exceptions() > uncaught_) session->rollbackOnly = true;
    if (recordChange && session->transactionChanged) VekSql::LastChange::set();
    if (session->transactionDepth != 0) return;
    // Cleared first: the reports below must not leave them set.
    session->transactionStart = KivDate();
    session->transactionWritable = false;
    if (session->connected && !session->guardTransaction) {
      try {
        if (session->rollbackOnly)
          session->rollbackTransaction();
        else
          session->commitTransaction();
      } catch (const VekSqlError& e) {
        Virova_ri::wrError2(5041, "Cannot finish a transaction", kivErrorText(e));
      } catch (...) {
        Virova_ri::wrError(5042, KivString("Cannot finish a transaction of ") + session->connectionId.c_str());
      }
    }
  } catch (...) {
  }
}

// ---- the auto-rollback guard

bool VekSqlAutoRollback::begin() {
  if (!session) return false;
  try {
    session->beginTransaction();
  } catch (...) {
    return false;
  }
  began_ = true;
  session->guardTransaction = true;
  return true;
}

bool VekSqlAutoRollback::commit() {
  if (!session) return false;
  try {
    session->commitTransaction();
  } catch (...) {
    return false;
  }
  if (began_) session->guardTransaction = false;
  began_ = false;
  session = static_cast<VekSql*>(nullptr);
  return true;
}

VekSqlAutoRollback::~VekSqlAutoRollback() {
  if (!session) return;
  try {
    session->rollbackTransaction();
  } catch (...) {
  }
  if (began_) session->guardTransaction = false;
  session = static_cast<VekSql*>(nullptr);
}

// ---- query interruption

VekSql::SetKillQuery::SetKillQuery(VekSqlQuery* query, void (*const& kill)(VekSql*))
    : uncaught_(std::uncaught_exceptions()) {
  Virova_ri::Semaphore::Lock guard(sem, false);
  VekSql* target = query ? query->session : nullptr;
  bool applies = target && query->killable && target->interruptible && level == 0;
  session_ = new Virova_ri::Locally<VekSql*>(killQuerySession, applies ? target : nullptr);
  kill_ = new Virova_ri::Locally<void (*)(VekSql*)>(killQuery, applies ? kill : nullptr);
  killed_ = new Virova_ri::Locally<bool>(queryKilled, false);
}

// An interrupt that happened while the guard lived is recorded for the
// next step of a query: a destructor must not throw.
VekSql::SetKillQuery::~SetKillQuery() {
  Virova_ri::Semaphore::Lock guard(sem, false);
  if (queryKilled && std::uncaught_exceptions() <= uncaught_) interruptPending = true;
  delete killed_;
  delete kill_;
  delete session_;
}

void VekSql::throwPendingInterrupt() {
  if (!interruptPending) return;
  interruptPending = false;
  throw UserInterrupt();
}

bool VekSql::runKillQuery() {
  Virova_ri::Semaphore& s = SetKillQuery::sem;
  s.lock(-1);
  VekSql* target = killQuerySession;
  void (*kill)(VekSql*) = killQuery;
  if (!target || !target->connected || !kill) {
    s.unlock();
    return false;
  }
  queryKilled = true;
  ++SetKillQuery::level;
  s.unlock();
  try {
    kill(target);
  } catch (...) {
    s.lock(-1);
    --SetKillQuery::level;
    s.unlock();
    throw;
  }
  s.lock(-1);
  --SetKillQuery::level;
  s.unlock();
  return true;
}
