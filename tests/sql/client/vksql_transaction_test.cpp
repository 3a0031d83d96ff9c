// Tests of the SQL layer's errors, error reports, transaction scopes, the
// auto-rollback guard and query interruption, on the recording fake
// back-end: what the back-end is sent, in which order.
#include "sql/client/vksql.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/shell/interp/cmswitch.h"  // UserInterrupt
#include "engine/shell/interp/nametable.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksqlquery.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_transaction_test {

using sqlfake::FakeSession;
using testshell::drain;

// Fixture that makes the shell print info and warning messages and starts each test with an empty
// output buffer.
class TransactionTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be checked here before the shell is used.
    if (HasFatalFailure()) return;
    setSettingLogical("l_info", 1);
    setSettingLogical("l_warn", 1);
    Virova_ri::newLn();
    // Throws away what the set-up itself printed, so that later checks see only the output of the
    // test body.
    drain(out);
  }
};

TEST_F(TransactionTest, NestedReadOnlyScopesBeginOnceAndCommitOnce) {
  FakeSession s;
  {
    // The outermost scope sends a commit before its begin, which is why the log opens with
    // "commit". The inner scope only raises the depth from 1 to 2 and lowers it again; the closing
    // commit goes out when the depth falls from 1 to 0.
    Transaction outer(&s, false);
    EXPECT_EQ(s.logText(), "commit|begin");
    EXPECT_EQ(s.transactionDepth, 1);
    EXPECT_FALSE(s.transactionStart.isNull());
    {
      Transaction inner(&s, false);
      EXPECT_EQ(s.transactionDepth, 2);
    }
    EXPECT_EQ(s.logText(), "commit|begin");
    EXPECT_EQ(s.transactionDepth, 1);
  }
  EXPECT_EQ(s.logText(), "commit|begin|commit");
  EXPECT_EQ(s.transactionDepth, 0);
  EXPECT_TRUE(s.transactionStart.isNull());
  // The queries that carried the transaction statements must be closed as well, not just the scope
  // counters reset.
  EXPECT_EQ(s.openQueries, 0);
}

// A scope sequence run on a fresh session: the statements the back-end
// received, the error code that left the sequence (0: none) and the depth
// when it left.
TEST_F(TransactionTest, ScopeSequencesSendTheirStatements) {
  const char* serializable = "set transaction isolation level serializable";
  struct Case {
    const char* name;
    bool writableSession;
    bool repeatableReadPlatform;
    std::function<void(FakeSession&)> body;
    // Statements in the order they were sent, joined by "|". A refused statement is in the log
    // too, since it reached the back-end before it failed.
    std::string log;
    int code;
    // Compared after the body has returned or thrown, when its scopes are gone. Every row
    // therefore expects 0, including those that fail half-way through a constructor.
    int depthAtThrow;
  } cases[] = {
      {"writable scope", true, false, [](FakeSession& s) { Transaction t(&s, true); },
       std::string("commit|") + serializable + "|begin|commit", 0, 0},
      {"read-only scope on a platform that asks for repeatable read", false, true,
       [](FakeSession& s) { Transaction t(&s, false); },
       "commit|set transaction isolation level repeatable read|begin|commit", 0, 0},
      {"read-only inside writable", true, false,
       [](FakeSession& s) {
         Transaction t(&s, true);
         // The inner scope asks for less than the outer one grants, so it joins without a
         // statement and the serializable transaction goes on.
         Transaction u(&s, false);
       },
       std::string("commit|") + serializable + "|begin|commit", 0, 0},
      {"writable inside read-only", true, false,
       [](FakeSession& s) {
         Transaction t(&s, false);
         try {
           // This constructor throws, so no destructor of u will run and the constructor itself
           // must leave the depth at 1. The rethrown error then leaves t, which ends with a
           // rollback instead of a commit.
           Transaction u(&s, true);
         } catch (const VekSql::Error& e) {
           EXPECT_EQ(s.transactionDepth, 1);
           throw;
         }
       },
       "commit|begin|rollback", 4890, 0},
      {"writable on a session without changes enabled", false, false,
       [](FakeSession& s) { Transaction t(&s, true); }, "commit", 4883, 0},
      {"error left the inner scope", false, false,
       [](FakeSession& s) {
         Transaction t(&s, false);
         try {
           Transaction u(&s, false);
           // The error is caught before it reaches t, yet t still rolls back: a failure inside an
           // inner scope spoils the whole transaction, because the back-end has only one to end.
           throw std::runtime_error("inner");
         } catch (const std::runtime_error&) {
         }
       },
       "commit|begin|rollback", 0, 0},
      {"error left the inner scope with forced commit", false, false,
       [](FakeSession& s) {
         Transaction t(&s, false);
         try {
           Transaction u(&s, false);
           // Forced commit on the inner scope keeps its failure from spoiling the outer one, so
           // the same sequence as in the row above ends with a commit.
           u.setForceCommit();
           throw std::runtime_error("inner");
         } catch (const std::runtime_error&) {
         }
       },
       "commit|begin|commit", 0, 0},
      {"preliminary commit refused", false, false,
       [](FakeSession& s) {
         // The first statement of the scope is its preliminary commit, so this refusal stops the
         // constructor before any begin is sent, and the code is that of the commit, 4205.
         s.fail("commit");
         Transaction t(&s, false);
       },
       "commit", 4205, 0},
      {"begin refused", true, false,
       [](FakeSession& s) {
         s.fail("begin");
         try {
           Transaction t(&s, true);
         } catch (const VekSql::Error&) {
           // The begin failed after the scope had asked for a writable transaction. The flag must
           // be back to false, or the session would look writable with no transaction open.
           EXPECT_FALSE(s.transactionWritable);
           throw;
         }
       },
       std::string("commit|") + serializable + "|begin", 4204, 0},
  };
  for (const Case& c : cases) {
    // Declared before the session, which is given its address, so that it is destroyed after the
    // session.
    sqlfake::FakePlatform platform("Fake", c.repeatableReadPlatform);
    FakeSession s(true, &platform);
    s.writable = c.writableSession;
    int code = 0;
    // The exception is caught inside the lambda, so only the code is kept and nothing is thrown
    // through errorsReported.
    errorsReported([&] {
      try {
        c.body(s);
      } catch (const VekSqlError& e) {
        code = e.code();
      }
    });
    EXPECT_EQ(s.logText(), c.log) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(s.transactionDepth, c.depthAtThrow) << c.name;
  }
}

// A scope opened by a destructor while an error unwinds the stack is not
// left by that error: it commits.
TEST_F(TransactionTest, ScopeOpenedDuringUnwindingCommits) {
  FakeSession s;
  struct Cleanup {
    FakeSession* s;
    // Both the start and the end of t happen while the runtime_error is in flight. A scope that
    // merely asked whether some exception is active would roll back here; it has to tell an error
    // that was already there from one raised within it.
    ~Cleanup() { Transaction t(s, false); }
  };
  try {
    Cleanup c{&s};
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(s.logText(), "commit|begin|commit");
}

TEST_F(TransactionTest, BeginSeesTheWritableFlagOfTheScope) {
  // A back-end that begins writable transactions its own way.
  struct Session : FakeSession {
    // Logs the flag as it stands at the moment of begin, which proves that the scope sets it
    // before the call. The second, read-only scope logs a plain "begin", so the flag does not
    // outlive the writable scope.
    void beginTransaction() override {
      log.push_back(transactionWritable ? "begin immediate" : "begin");
    }
  } s;
  s.writable = true;
  { Transaction t(&s, true); }
  { Transaction t(&s, false); }
  EXPECT_EQ(s.logText(),
            "commit|set transaction isolation level serializable|begin immediate|commit|commit|begin|commit");
}

TEST_F(TransactionTest, EndOfAChangingScopeRecordsTheLastChange) {
  struct Case {
    bool changed;
    bool recordChange;
    bool recorded;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    FakeSession s;
    // The time is static and shared by all sessions, so a value recorded by an earlier case would
    // hide a failure in this one.
    VekSql::LastChange::time = KivDate();
    {
      Transaction t(&s, false);
      // Both flags are set after the scope has opened, so it is the end of the scope that reads
      // them. The time is recorded only when the session changed something and the scope is to
      // record it.
      t.recordChange = c.recordChange;
      s.transactionChanged = c.changed;
    }
    EXPECT_EQ(!VekSql::LastChange::time.isNull(), c.recorded) << c.changed << c.recordChange;
  }
}

TEST_F(TransactionTest, FailedEndIsReportedAndNothingLeavesTheScope) {
  FakeSession s;
  s.connectionId = "bzr";
  s.lastErrorText = "database is locked";
  std::string e = errorsReported([&] {
    Transaction t(&s, false);
    // Refused only now, because the constructor has already sent a preliminary commit that must
    // succeed. The final commit fails in the destructor, which reports 5041 with the underlying
    // 4205 beneath it rather than throwing.
    s.fail("commit");
  });
  EXPECT_NE(e.find("[5041] Cannot finish a transaction\n[4205] commit transaction\ndatabase is locked"),
            std::string::npos)
      << e;
  EXPECT_EQ(s.transactionDepth, 0);
  EXPECT_TRUE(s.transactionStart.isNull());

  // Another kind of failure names the connection.
  struct Session : FakeSession {
    bool armed = false;
    void commitTransaction() override {
      // Not an SQL error, so it brings no code or server message; the report falls back on 5042
      // and the connection name. The armed flag lets the preliminary commit through, since that
      // uses this method too.
      if (armed) throw std::runtime_error("lost");
      FakeSession::commitTransaction();
    }
  } t;
  t.connectionId = "bzr";
  e = errorsReported([&] {
    Transaction scope(&t, false);
    t.armed = true;
  });
  EXPECT_NE(e.find("[5042] Cannot finish a transaction of bzr"), std::string::npos) << e;
  EXPECT_EQ(t.transactionDepth, 0);
}

TEST_F(TransactionTest, EndOnADisconnectedSessionSendsNothing) {
  FakeSession s;
  {
    Transaction t(&s, false);
    // With the connection gone there is nothing to send the commit to, but the depth and start
    // time must still be cleared, or the next scope would take itself for a nested one.
    s.connected = false;
  }
  EXPECT_EQ(s.logText(), "commit|begin");
  EXPECT_EQ(s.transactionDepth, 0);
  EXPECT_TRUE(s.transactionStart.isNull());
}

TEST_F(TransactionTest, CheckInTransactionComparesTheDepth) {
  struct Case {
    int depth;
    bool inTransaction;
    int code;
    const char* text;
  } cases[] = {
      {0, false, 0, ""},
      {1, true, 0, ""},
      {0, true, 4182, "A transaction has not been started"},
      {2, false, 4181, "Previous transaction is not finished"},
  };
  for (const Case& c : cases) {
    FakeSession s;
    // The depth is set by hand, without a scope, and put back to 0 before the session is
    // destroyed.
    s.transactionDepth = c.depth;
    int code = 0;
    std::string text;
    try {
      s.checkInTransaction(c.inTransaction);
    } catch (const VekSql::Error& e) {
      code = e.code();
      // When nothing is thrown, code and text keep their initial values, which match the first two
      // rows.
      text = e.message().c_str();
    }
    EXPECT_EQ(code, c.code) << c.depth << c.inTransaction;
    EXPECT_EQ(text, c.text);
    s.transactionDepth = 0;
  }
}

TEST_F(TransactionTest, SessionErrorCarriesTheBackEndMessageOrNoConnection) {
  struct Case {
    bool connected;
    // The session looks connected until it is pinged, so the flag alone cannot be relied on. In
    // the last row the ping finds the connection lost, and the old back-end text is left out of
    // the details.
    bool dropOnPing;
    const char* text;
    const char* message;
    const char* details;
  } cases[] = {
      {false, false, "rollback transaction", "rollback transaction, no connection", ""},
      {false, false, "", "no connection", ""},
      {true, false, "commit transaction", "commit transaction", "disk I/O error"},
      {true, true, "commit transaction", "commit transaction, no connection", ""},  // pinged first
  };
  for (const Case& c : cases) {
    FakeSession s(c.connected);
    s.dropOnPing = c.dropOnPing;
    s.lastErrorText = "disk I/O error";
    // Building the error pings the session once, then either appends "no connection" to the text
    // or takes the back-end message as details. An empty text gets no leading comma.
    VekSql::Error e(4206, c.text, &s);
    EXPECT_EQ(e.code(), 4206);
    EXPECT_STREQ(e.message().c_str(), c.message) << c.text;
    EXPECT_STREQ(e.details().c_str(), c.details) << c.text;
    EXPECT_EQ(s.pings, 1);
  }
}

TEST_F(TransactionTest, BaseTransactionStatementsThrowTheirCodes) {
  struct Case {
    const char* statement;
    void (VekSql::*call)();
    int code;
    const char* message;
  } cases[] = {
      {"begin", &VekSql::beginTransaction, 4204, "begin transaction"},
      {"commit", &VekSql::commitTransaction, 4205, "commit transaction"},
      {"rollback", &VekSql::rollbackTransaction, 4206, "rollback transaction"},
  };
  for (const Case& c : cases) {
    FakeSession s;
    (s.*c.call)();
    EXPECT_EQ(s.logText(), c.statement);
    // The first call has shown the statement that goes out on success; from here the same call is
    // refused and must throw its own code.
    s.fail(c.statement);
    int code = 0;
    std::string message;
    errorsReported([&] {
      try {
        (s.*c.call)();
      } catch (const VekSql::Error& e) {
        code = e.code();
        message = e.message().c_str();
      }
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(TransactionTest, SqlErrorPrintsTheServerMessageAndTheShortenedStatement) {
  // The limits are 2000 characters from the front and 1000 from the back. The first case has 3001,
  // one too many, so the single 'm' gives way to the dots; the second has exactly 3000 and is
  // printed whole.
  std::string head(2000, 'h');
  std::string middle(1, 'm');
  std::string tail(1000, 't');
  struct Case {
    std::string query;
    std::string printed;  // what follows "SQL command was: "; empty: no such line
  } cases[] = {
      {head + middle + tail, head + " ..... " + tail},
      {head + tail, head + tail},
      {"", ""},
  };
  for (const Case& c : cases) {
    FakeSession s;
    s.connectionId = "bzr";
    s.lastErrorText = "no such table: t";
    s.lastQuery = c.query.c_str();
    bool answer = true;
    std::string e = errorsReported([&] { answer = s.sqlError(); });
    EXPECT_FALSE(answer);
    EXPECT_NE(e.find("[1629] SQL server 'Fake:bzr' said: no such table: t\n"), std::string::npos) << e;
    size_t at = e.find("SQL command was: ");
    if (c.printed.empty()) {
      EXPECT_EQ(at, std::string::npos);
    } else {
      ASSERT_NE(at, std::string::npos);
      // 17 is the length of "SQL command was: ". Comparing the rest up to the end also proves that
      // the statement is the last thing in the report.
      EXPECT_EQ(e.substr(at + 17), c.printed + "\n") << c.query.size();
    }
    // The statement is forgotten once reported, so a later error cannot be blamed on it. An
    // ordinary error leaves the connection open.
    EXPECT_TRUE(s.lastQuery.isEmpty());
    EXPECT_TRUE(s.connected);
  }
}

TEST_F(TransactionTest, SqlErrorDisconnectsWhenTheServerHasGoneAway) {
  FakeSession s;
  // This wording of the message is what makes sqlError drop the connection, and it must do so
  // exactly once.
  s.lastErrorText = "MySQL server has gone away";
  errorsReported([&] { s.sqlError(); });
  EXPECT_FALSE(s.connected);
  EXPECT_EQ(s.disconnects, 1);
}

TEST_F(TransactionTest, DravexErrorNamesTheConnection) {
  FakeSession s;
  s.connectionId = "bzr";
  bool answer = true;
  std::string e = errorsReported([&] { answer = s.dravexError("no key table"); });
  EXPECT_FALSE(answer);
  // The connection is shown as platform name, colon and connection id, the same form that sqlError
  // prints.
  EXPECT_NE(e.find("Dravex error (Fake:bzr): no key table"), std::string::npos) << e;
}

TEST_F(TransactionTest, AutoRollbackRollsBackUnlessCommitted) {
  struct Case {
    const char* name;
    const char* failing;  // a statement the back-end refuses
    bool callBegin;
    bool callCommit;
    bool beginAnswer;
    bool commitAnswer;
    const char* log;
  } cases[] = {
      {"committed", "", true, true, true, true, "begin|commit"},
      {"never committed", "", true, false, true, false, "begin|rollback"},
      {"commit refused", "commit", true, true, true, false, "begin|commit|rollback"},
      {"begin refused", "begin", true, false, false, false, "begin|rollback"},
      {"rollback refused", "rollback", true, false, true, false, "begin|rollback"},
  };
  for (const Case& c : cases) {
    FakeSession* s = new FakeSession;
    // Holds one reference for the whole case, so the session outlives the guard and can be
    // examined afterwards. The guard adds the second, hence the count of 2 below.
    URefPointer<VekSql> keep(s);
    s->fail(c.failing);
    bool began = false, committed = false;
    errorsReported([&] {
      VekSqlAutoRollback guard(s);
      EXPECT_EQ(s->refCount, 2);
      if (c.callBegin) began = guard.begin();
      if (c.callCommit) committed = guard.commit();
      if (committed) {
        // A successful commit lets go of the session, so the destructor has nothing left to roll
        // back and a second commit answers false. After a refused commit the guard keeps its hold
        // and rolls back.
        EXPECT_EQ(s->refCount, 1) << c.name << ": released at commit";
        EXPECT_FALSE(guard.commit()) << "nothing held";
      }
    });
    EXPECT_EQ(began, c.beginAnswer) << c.name;
    EXPECT_EQ(committed, c.commitAnswer) << c.name;
    EXPECT_EQ(s->logText(), c.log) << c.name;
    EXPECT_EQ(s->refCount, 1) << c.name;
    EXPECT_FALSE(s->guardTransaction) << c.name;
  }
  // A guard without a session is allowed; its calls answer false.
  VekSqlAutoRollback none(nullptr);
  EXPECT_FALSE(none.begin());
  EXPECT_FALSE(none.commit());
}

// A Transaction begun while a guard holds a back-end transaction used to
// commit the guard's half-done work in its preliminary commit; it joins
// the guard's transaction, which the guard alone ends.
TEST_F(TransactionTest, TransactionJoinsAGuardTransaction) {
  FakeSession* s = new FakeSession;
  URefPointer<VekSql> keep(s);
  {
    VekSqlAutoRollback guard(s);
    ASSERT_TRUE(guard.begin());
    EXPECT_TRUE(s->guardTransaction);
    {
      Transaction t(s, false);
      // The scope is counted as usual although it sends nothing, so code that checks the depth
      // works the same inside a guard.
      EXPECT_EQ(s->transactionDepth, 1);
    }
    EXPECT_EQ(s->transactionDepth, 0);
    EXPECT_EQ(s->logText(), "begin");
    ASSERT_TRUE(guard.commit());
    EXPECT_EQ(s->logText(), "begin|commit");
    // The guard object is still alive but no longer holds a transaction, so the next scope opens
    // and ends one of its own: commit, begin, commit.
    EXPECT_FALSE(s->guardTransaction);
    { Transaction t(s, false); }
  }
  EXPECT_EQ(s->logText(), "begin|commit|commit|begin|commit");
}

TEST_F(TransactionTest, RunKillQueryWithoutATargetAnswersFalseAndChangesNothing) {
  EXPECT_FALSE(VekSql::runKillQuery());
  EXPECT_FALSE(VekSql::queryKilled);
  EXPECT_EQ(VekSql::SetKillQuery::level, 0);
  EXPECT_FALSE(VekSql::interruptPending);
}

namespace {
VekSql* killedSession = nullptr;
// This and nestedRegistered start with values that the tests do not expect, so a kill function
// that never ran is noticed.
int levelDuringKill = -1;
bool nestedRegistered = true;
// Points to a local variable of the running test, which must set it back to null before it ends;
// otherwise recordKill would follow a dangling pointer in a later test.
URefPointer<VekSqlQuery>* nestedQuery = nullptr;

void recordKill(VekSql* s) {
  killedSession = s;
  levelDuringKill = VekSql::SetKillQuery::level;
  // A query started by the kill function does not register itself.
  VekSql::SetKillQuery inner(nestedQuery ? nestedQuery->get() : nullptr, recordKill);
  // No target is registered at this point although the outer guard is still open, so a kill cannot
  // be aimed at the query that carries it out.
  nestedRegistered = VekSql::killQuerySession != nullptr;
}
}  // namespace

TEST_F(TransactionTest, SetKillQueryRegistersOnlyAKillableQueryOfAnInterruptibleSession) {
  struct Case {
    bool killable;
    bool interruptible;
    bool registered;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    FakeSession s;
    s.interruptible = c.interruptible;
    URefPointer<VekSqlQuery> q = s.createQuery(false);
    q->setKillable(c.killable);
    {
      VekSql::SetKillQuery guard(q.get(), recordKill);
      EXPECT_EQ(VekSql::killQuerySession, c.registered ? &s : nullptr);
      EXPECT_EQ(VekSql::killQuery == recordKill, c.registered);
      // The answer tells whether there was a target to kill. In the two unregistered cases
      // recordKill is not called.
      EXPECT_EQ(VekSql::runKillQuery(), c.registered);
    }
    EXPECT_EQ(VekSql::killQuerySession, nullptr) << "restored";
    EXPECT_EQ(VekSql::killQuery, nullptr);
    EXPECT_FALSE(VekSql::queryKilled);
    // A kill leaves this static flag set when its guard ends. It is cleared here so that no query
    // in a later case or test is interrupted by it.
    VekSql::interruptPending = false;
  }
}

// ~SetKillQuery used to throw the interrupt out of a destructor; it is
// recorded and the next step of a query throws it, once.
TEST_F(TransactionTest, InterruptDuringTheGuardIsThrownByTheNextStep) {
  FakeSession s;
  // The reply has a single row, which the end of the test uses to show that the interrupted step
  // consumed nothing.
  s.answer("select x", sqlfake::rowsReply({KivVariantVector(1, KivVariant(1))}));
  URefPointer<VekSqlQuery> q = s.prepareQuery("select x", 4);
  URefPointer<VekSqlQuery> nested = s.createQuery(false);
  nestedQuery = &nested;
  {
    VekSql::SetKillQuery guard(q.get(), recordKill);
    EXPECT_TRUE(VekSql::runKillQuery());
    EXPECT_TRUE(VekSql::queryKilled);
  }
  EXPECT_EQ(killedSession, &s);
  EXPECT_EQ(levelDuringKill, 1);
  EXPECT_FALSE(nestedRegistered);
  EXPECT_EQ(VekSql::SetKillQuery::level, 0);
  EXPECT_FALSE(VekSql::queryKilled);
  // The end of the guard has turned queryKilled into a pending interrupt, which stays until a step
  // picks it up.
  EXPECT_TRUE(VekSql::interruptPending);

  q->execute(false);
  bool interrupted = false;
  try {
    q->step();
  } catch (const UserInterrupt&) {
    interrupted = true;
  }
  EXPECT_TRUE(interrupted);
  // The flag was cleared by the throw, and the only row is still there to be fetched.
  EXPECT_TRUE(q->step()) << "thrown once";
  nestedQuery = nullptr;
}

TEST_F(TransactionTest, InterruptIsNotRecordedWhileAnErrorLeavesTheGuard) {
  FakeSession s;
  URefPointer<VekSqlQuery> q = s.createQuery(false);
  URefPointer<VekSqlQuery> nested = s.createQuery(false);
  nestedQuery = &nested;
  try {
    VekSql::SetKillQuery guard(q.get(), recordKill);
    VekSql::runKillQuery();
    // The guard is left by an error that already tells the caller about the failure. Its
    // destructor clears queryKilled but records no interrupt, which would otherwise hit some
    // unrelated later query.
    throw std::runtime_error("statement failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(VekSql::interruptPending);
  EXPECT_FALSE(VekSql::queryKilled);
  nestedQuery = nullptr;
}

TEST_F(TransactionTest, NestedGuardsRestoreTheOuterTarget) {
  // Two sessions are needed because both guards use the same kill function; only the session shows
  // whose target is registered. Each guard restores what it found, so they must end in reverse
  // order, as nested blocks ensure.
  FakeSession a, b;
  URefPointer<VekSqlQuery> qa = a.createQuery(false);
  URefPointer<VekSqlQuery> qb = b.createQuery(false);
  {
    VekSql::SetKillQuery outer(qa.get(), recordKill);
    {
      VekSql::SetKillQuery inner(qb.get(), recordKill);
      EXPECT_EQ(VekSql::killQuerySession, &b);
    }
    EXPECT_EQ(VekSql::killQuerySession, &a);
    EXPECT_EQ(VekSql::killQuery, recordKill);
  }
  EXPECT_EQ(VekSql::killQuerySession, nullptr);
}

}  // namespace vksql_transaction_test
