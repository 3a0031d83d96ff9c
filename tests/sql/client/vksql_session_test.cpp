// Tests of the SQL session on the recording fake back-end: description
// texts, keep-alive, the information print, statements run through
// queries, execQuery, the query's row step and open-query count, the
// keeping of a session released while in use, the password wiping of the
// connection parameters and the printable form of an error.
#include "sql/client/vksql.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "engine/shell/interp/nametable.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksqlquery.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_session_test {

using sqlfake::FakeQuery;
using sqlfake::FakeSession;
using testshell::drain;

class SessionTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it is tested here
    // before the shell settings are touched.
    if (HasFatalFailure()) return;
    setSettingLogical("l_info", 1);
    setSettingLogical("l_warn", 1);
    setSettingLogical("l_bug", 0);
    // Text printed while the shell started would otherwise turn up in the first drain of a test,
    // and several tests compare the drained output with an exact string.
    Virova_ri::newLn();
    drain(out);
  }
};

TEST_F(SessionTest, ConnectionDescriptionNamesTheFileOfAFileDatabase) {
  struct Case {
    int type;
    const char* file;
    const char* description;
  } cases[] = {
      {0, "/tmp/data/bzr.dxvt", "filename=/tmp/data/bzr.dxvt"},
      {0, nullptr, "filename="},
      {1, "/tmp/data/bzr.dxvt", "dravex"},
      {1, nullptr, "dravex"},
  };
  for (const Case& c : cases) {
    FakeSession s;
    s.databaseType = c.type;
    // A null file leaves fileName as a new session has it, which the description then shows as
    // nothing after the equals sign. For type 1 the file name has no influence at all.
    if (c.file) s.connectParams.fileName = c.file;
    EXPECT_STREQ(s.connectionDescriptionString().c_str(), c.description) << c.type;
  }
}

TEST_F(SessionTest, ConstHintGivesThreeLines) {
  struct Case {
    bool caseInsensitive;
    int privilege;
    bool manage;
    const char* hint;
  } cases[] = {
      {false, 0, false, "Table names: case-sensitive\nTable privilege: No access\nManage other users: No"},
      {true, 2, true, "Table names: case-insensitive\nTable privilege: View & Refer\nManage other users: Yes"},
      {false, 8, false, "Table names: case-sensitive\nTable privilege: Design\nManage other users: No"},
  };
  for (const Case& c : cases) {
    FakeSession s;
    s.caseInsensitiveNames = c.caseInsensitive;
    s.tablePrivilege = c.privilege;
    s.manageUsers = c.manage;
    EXPECT_STREQ(s.constHint().c_str(), c.hint);
  }
}

// The idle times of 200 and 300 seconds stand well clear of the limit, so a second passing while
// the test runs cannot change which side a case falls on.
TEST_F(SessionTest, WakeupPingsOnlyAConnectedSessionIdleFor240Seconds) {
  struct Case {
    bool connected;
    int idleSeconds;
    bool dropOnPing;
    int pings;
    bool timeRenewed;
  } cases[] = {
      {false, 1000, false, 0, false},
      {true, 200, false, 0, false},
      {true, 300, false, 1, true},
      {true, 300, true, 1, false},  // the ping found the connection gone
  };
  for (const Case& c : cases) {
    FakeSession s(c.connected);
    s.dropOnPing = c.dropOnPing;
    // Idleness is simulated by dating the last network operation back instead of waiting.
    int64_t start = static_cast<int64_t>(Virova_ri::getSec()) - c.idleSeconds;
    s.lastNetworkTime = start;
    s.wakeup();
    EXPECT_EQ(s.pings, c.pings) << c.idleSeconds;
    // A renewed time must be about now, which is start plus the idle seconds; one second of slack
    // covers the whole-second clock. For 300 idle seconds the new time must be at least start +
    // 299. Without a renewal the old value must be untouched, even where a ping was sent and found
    // the connection gone.
    if (c.timeRenewed)
      EXPECT_GE(s.lastNetworkTime, start + c.idleSeconds - 1);
    else
      EXPECT_EQ(s.lastNetworkTime, start);
  }
}

TEST_F(SessionTest, PrintInfoIsSilentUnlessVerboseAndNeverShowsThePassword) {
  FakeSession s;
  s.connectParams.host = "dbhost";
  s.connectParams.user = "ann";
  s.connectParams.database = "chem";
  s.connectParams.password = "s3cr3t-pw";
  s.connectionId = "bzr";
  s.lastQuery = "select 1";
  s.lastNetworkTime = static_cast<int64_t>(Virova_ri::getSec()) - 100;

  s.printInfo();  // information on, verbosity 0
  EXPECT_EQ(drain(out), "");
  {
    // Verbosity and the information setting are both required. Here verbosity is up while
    // information is off, and still nothing may come out; the earlier call had it the other way
    // round.
    Virova_ri::Verbose v(1);
    setSettingLogical("l_info", 0);
    s.printInfo();
    EXPECT_EQ(drain(out), "");
    setSettingLogical("l_info", 1);
    s.printInfo();
  }
  std::string printed = drain(out);
  // The search uses just the beginning of the password, so a shortened form of it in the output
  // would be found as well.
  EXPECT_EQ(printed.find("s3cr3t"), std::string::npos) << printed;
  std::string head =
      "Platform: Fake\n"
      "Connection parameters: dbhost, ann, chem\n"
      "Connection Id: bzr\n"
      "Last query: select 1\n"
      "# transactions: 0\n"
      "# Queries: 0\n"
      "Time elapsed after the last network operation: ";
  // This must be an ASSERT: if the output were shorter than head, the substr that follows would
  // throw out_of_range.
  ASSERT_EQ(printed.substr(0, head.size()), head);
  std::string tail = printed.substr(head.size());
  // One second may tick over between setting lastNetworkTime and printing, so 100 and 101 are both
  // right.
  EXPECT_TRUE(tail == "100 sec.\n" || tail == "101 sec.\n") << tail;
}

// A failing text is logged but not counted as executed: with "bad" in second place the log holds
// two texts, executes stays at 1, and the third text is not reached.
TEST_F(SessionTest, ExecuteOfTextsRunsEachInOrderAndStopsAtAFailure) {
  struct Case {
    std::vector<const char*> texts;
    const char* log;
    int executes;
    bool throws;
  } cases[] = {
      {{}, "", 0, false},
      {{"create table a (x)", "create table b (y)"}, "create table a (x)|create table b (y)", 2, false},
      {{"create table a (x)", "bad", "create table c (z)"}, "create table a (x)|bad", 1, true},
  };
  for (const Case& c : cases) {
    FakeSession s;
    s.fail("bad");
    KivStringVector texts;
    for (const char* t : c.texts) texts.append(KivString(t));
    bool threw = false;
    // The exception is caught inside the callable, so the test can note the throw and its code
    // while errorsReported collects the printed report.
    errorsReported([&] {
      try {
        s.execute(texts, false);
      } catch (const VekSqlQuery::Error& e) {
        threw = true;
        EXPECT_EQ(e.code(), 4234);
      }
    });
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(s.logText(), c.log);
    EXPECT_EQ(s.executes, c.executes);
    // The count must be back at 0 after a throw too, so the failing path has to release its query
    // during unwinding.
    EXPECT_EQ(s.openQueries, 0) << "every query released";
  }
}

TEST_F(SessionTest, ExecuteHandsBackTheExecutedQuery) {
  FakeSession s;
  URefPointer<VekSqlQuery> q = s.execute("delete from t", true);
  ASSERT_TRUE(q.get());
  EXPECT_EQ(q->status, VekSqlQuery::Executing);
  EXPECT_TRUE(q->bindParameters);
  // The statement points back to the query that holds it. This guards against an owner left
  // pointing at some other query when the statement is stored.
  EXPECT_EQ(q->statement.owner, q.get());
  EXPECT_STREQ(q->statement.sql.c_str(), "delete from t");
  EXPECT_EQ(s.openQueries, 1);
  // The cast gives the null a pointer type for the assignment. Dropping this last reference
  // destroys the query, which takes itself off the session's count.
  q = static_cast<VekSqlQuery*>(nullptr);
  EXPECT_EQ(s.openQueries, 0);
}

TEST_F(SessionTest, ExecQueryRunsAStatementWithOneFetch) {
  sqlfake::Reply fetchFails;
  // endFetch is what the fetch after the last row gives, and 0 makes it a failure. This reply has
  // no rows, so the very first fetch fails.
  fetchFails.endFetch = 0;
  sqlfake::Reply finalizeFails;
  finalizeFails.finalizeFails = true;
  sqlfake::Reply yieldsRow = sqlfake::rowsReply({KivVariantVector(1, KivVariant(1))});
  sqlfake::Reply oneRowWithoutKind;  // a statement that is no select but gives a row
  oneRowWithoutKind.rows = {KivVariantVector(1, KivVariant(1))};
  // The last query holds the statement until it ran and was finalized;
  // the error report of a failed prepare prints and clears it.
  struct Case {
    const char* name;
    bool connected;
    sqlfake::Reply reply;
    bool answer;
    // The count tells how far the statement got. A select is refused before finalizing, so it
    // shows 0, while a row from a statement not known as a select is noticed at the fetch, and the
    // finalize still takes place, giving 1.
    int finalizes;
    const char* lastQuery;
  } cases[] = {
      {"runs", true, sqlfake::Reply(), true, 1, ""},
      {"select", true, yieldsRow, false, 0, "stmt"},
      {"prepare fails", true, sqlfake::failingReply(), false, 0, ""},
      {"fetch fails", true, fetchFails, false, 1, "stmt"},
      {"fetch gives a row", true, oneRowWithoutKind, false, 1, "stmt"},
      {"finalize fails", true, finalizeFails, false, 1, "stmt"},
      {"not connected", false, sqlfake::Reply(), false, 0, "stmt"},
  };
  for (const Case& c : cases) {
    FakeSession s(c.connected);
    s.answer("stmt", c.reply);
    // Starting from true means that a case expecting false cannot pass unless execQuery really
    // assigned its answer.
    bool answer = true;
    std::string e = errorsReported([&] { answer = s.execQuery("stmt"); });
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(s.finalizes, c.finalizes) << c.name;
    EXPECT_EQ(s.executes, 0) << c.name << ": execQuery fetches without execute";
    EXPECT_STREQ(s.lastQuery.c_str(), c.lastQuery) << c.name;
    if (c.reply.prepareFails) {
      EXPECT_NE(e.find("SQL command was: stmt"), std::string::npos) << e;
    }
    EXPECT_EQ(s.openQueries, 0) << c.name;
  }
}

TEST_F(SessionTest, ExecQueryEchoesTheStatementWhenAsked) {
  FakeSession s;
  setSettingLogical("TOOLS.sqlDebugQueries", 1);
  // The echo goes to the standard output of the process and not to the shell output that drain
  // reads, hence the capture by the test library.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.execQuery("commit"));
  std::fflush(stdout);
  std::string echoed = testing::internal::GetCapturedStdout();
  // With the setting cleared the same statement must run without any echo, which the second
  // capture checks.
  setSettingLogical("TOOLS.sqlDebugQueries", 0);
  EXPECT_EQ(echoed, "SQL> commit\n");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.execQuery("commit"));
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(SessionTest, QueryCountsItselfOnTheSessionAndNeedsAConnection) {
  FakeSession s;
  {
    URefPointer<VekSqlQuery> a = s.createQuery(false);
    URefPointer<VekSqlQuery> b = s.createQuery(false);
    EXPECT_EQ(s.openQueries, 2);
  }
  EXPECT_EQ(s.openQueries, 0);
  FakeSession off(false);
  try {
    URefPointer<VekSqlQuery> q = off.createQuery(false);
    ADD_FAILURE() << "a query on an unconnected session";
  } catch (const VekSqlError& e) {
    EXPECT_EQ(e.code(), 4134);
    EXPECT_STREQ(e.message().c_str(), "Connection lost");
  }
  // A refused query must not stay counted, or the session would look in use for good.
  EXPECT_EQ(off.openQueries, 0);
}

// Steps the query made for text until it throws or ends; the codes thrown
// and the rows counted.
TEST_F(SessionTest, StepDeliversRowsAndRefusesAfterTheEnd) {
  std::vector<KivVariantVector> two = {KivVariantVector(1, KivVariant(1)), KivVariantVector(1, KivVariant(2))};
  sqlfake::Reply failing = sqlfake::rowsReply(two);
  // The two rows are still delivered; the failure comes at the third fetch, where the end would
  // have been.
  failing.endFetch = 0;
  struct Case {
    const char* name;
    sqlfake::Reply reply;
    bool oneRow;
    int steps;           // calls of step
    // A row is counted before it is refused: the one-row query throws 4167 at its second row with
    // rowCount already 2.
    int rows;            // rows counted afterwards
    int code;            // thrown at the last call; 0: none
  } cases[] = {
      {"two rows then the end", sqlfake::rowsReply(two), false, 3, 2, 0},
      {"step after the end", sqlfake::rowsReply(two), false, 4, 2, 5004},
      {"one-row query at its second row", sqlfake::rowsReply(two), true, 2, 2, 4167},
      {"one-row query with one row", sqlfake::rowsReply({two[0]}), true, 2, 1, 0},
      {"fetch failure", failing, false, 3, 2, 4192},
  };
  for (const Case& c : cases) {
    FakeSession s;
    s.answer("select x", c.reply);
    URefPointer<VekSqlQuery> q = s.prepareQuery("select x", 4);
    q->oneRow = c.oneRow;
    q->execute(false);
    int code = 0;
    int i = 0;
    // The loop ends at the first throw, so i equals steps only if the throw came at exactly the
    // expected call. In the case of a step after the end, calls 1 and 2 give rows, call 3 returns
    // false and call 4 throws 5004, leaving i at 4.
    for (; i < c.steps && code == 0; ++i) {
      try {
        bool row = q->step();
        if (row) {
          q->setRow(4);
          // step has already counted the current row, so rowCount - 1 is its index in two.
          EXPECT_EQ(q->row[0].toString(), KivString(two[q->rowCount - 1][0].toString())) << c.name;
        }
      } catch (const VekSqlError& e) {
        code = e.code();
      }
    }
    EXPECT_EQ(i, c.steps) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(q->rowCount, static_cast<uint64_t>(c.rows)) << c.name;
  }
}

TEST_F(SessionTest, StepOnALostConnectionThrows) {
  FakeSession s;
  s.answer("select x", sqlfake::rowsReply({KivVariantVector(1, KivVariant(1))}));
  URefPointer<VekSqlQuery> q = s.prepareQuery("select x", 4);
  q->execute(false);
  // The connection goes between execute and the first fetch. A row is waiting in the reply, so the
  // throw can come only from the check of the connection.
  s.connected = false;
  try {
    q->step();
    ADD_FAILURE() << "no throw";
  } catch (const VekSqlError& e) {
    EXPECT_EQ(e.code(), 4134);
  }
}

// Releasing the last reference of a session still in use used to end the
// process; the session is now reported and kept until its users are done.
TEST_F(SessionTest, SessionReleasedWhileInUseIsReportedAndKept) {
  // The plain pointer stays usable after holder lets go because the session is kept. It is the
  // test's way of looking at the session without holding a reference.
  FakeSession* s = new FakeSession;
  s->connectionId = "bzr";
  URefPointer<VekSql> holder(s);
  std::string e = errorsReported([&] {
    // The transaction is made before the query, so on leaving the block the query goes first and
    // the transaction scope ends last, both after the session's last reference has been dropped.
    Transaction t(s, false);
    URefPointer<VekSqlQuery> q = s->createQuery(false);
    holder = static_cast<VekSql*>(nullptr);
    // The session is alive: its queries and transaction still work.
    EXPECT_EQ(s->openQueries, 1);
    EXPECT_EQ(s->transactionDepth, 1);
  });
  EXPECT_NE(e.find("SQL session 'bzr' released while 1 transaction scope(s) and 1 quer(ies) are open"),
            std::string::npos)
      << e;
  EXPECT_EQ(e.find("["), std::string::npos) << "no message number: " << e;
  // The last commit comes from the transaction scope that ended after the release, which shows
  // that the kept session was still fit for work.
  EXPECT_EQ(s->logText(), "commit|begin|commit");
  EXPECT_EQ(s->transactionDepth, 0);
  EXPECT_EQ(s->openQueries, 0);
  // A reference taken and released now destroys it quietly.
  e = errorsReported([&] { URefPointer<VekSql> again(s); });
  EXPECT_EQ(e, "");
}

TEST_F(SessionTest, SessionDestroyedDirectlyWhileInUseIsReported) {
  FakeSession* s = new FakeSession;
  s->connectionId = "bzr";
  // The count is raised by hand in place of a real query, which would be left with a pointer to a
  // deleted session.
  s->openQueries = 1;  // a query that outlives its session
  // A direct delete goes past the reference count and cannot be refused, so the session can report
  // its state but not be kept. No reference was taken, hence the 0 in the message.
  std::string e = errorsReported([&] { delete s; });
  EXPECT_NE(e.find("SQL session 'bzr' destroyed while in use (0 reference(s), 0 transaction scope(s), 1 quer(ies))"),
            std::string::npos)
      << e;
}

TEST_F(SessionTest, UnusedSessionGoesWithItsLastReferenceQuietly) {
  std::string e = errorsReported([&] {
    URefPointer<VekSql> a(new FakeSession);
    URefPointer<VekSql> b = a;
    EXPECT_EQ(a->refCount, 2);
  });
  EXPECT_EQ(e, "");
}

// A password in a writable borrowed buffer shows what the release did to
// its bytes.
class PasswordBytes {
public:
  PasswordBytes() { std::snprintf(bytes, sizeof bytes, "%s", "pw-1234"); }
  // The string lies on bytes itself and not on a copy, so wiping the string shows here. The object
  // must therefore outlive each string made from it, which is why the tests declare it before the
  // parameters.
  KivString text() { return KivString(new StrData{bytes, 0, 8, 7, 0, StrData::BufferBorrowed}); }
  // Only the seven characters count; the eighth byte is the terminating zero and tells nothing.
  bool wiped() const {
    for (int i = 0; i < 7; ++i)
      if (bytes[i]) return false;
    return true;
  }
  char bytes[8];
};

TEST_F(SessionTest, ConnectParamsWipeTheirPasswordWhenTheyHoldTheLastReference) {
  {  // destructor, sole holder
    PasswordBytes pw;
    { DBConnectParams p; p.password = pw.text(); }
    EXPECT_TRUE(pw.wiped());
  }
  {  // destructor, the text shared with a copy
    PasswordBytes pw;
    DBConnectParams keep;
    {
      DBConnectParams p;
      p.password = pw.text();
      // The text now has two holders. If the destructor of p wiped it, keep would lose its
      // password as well.
      keep = p;
    }
    EXPECT_FALSE(pw.wiped());
    EXPECT_STREQ(keep.password.c_str(), "pw-1234");
  }
  {  // assignment over a sole password
    PasswordBytes pw;
    DBConnectParams p;
    p.password = pw.text();
    DBConnectParams other;
    other.password = "new";
    other.user = "bob";
    // The old password has p as its sole holder, so the assignment must wipe it before letting it
    // go and still take over the other fields.
    p = other;
    EXPECT_TRUE(pw.wiped());
    EXPECT_STREQ(p.password.c_str(), "new");
    EXPECT_STREQ(p.user.c_str(), "bob");
  }
  {  // assignment from a record sharing the password, and self-assignment
    PasswordBytes pw;
    DBConnectParams p;
    p.password = pw.text();
    DBConnectParams q(p);
    p = q;
    DBConnectParams& same = p;
    // On self-assignment the old and the new password are the same text, so wiping the old one
    // first would erase the value being assigned.
    p = same;
    EXPECT_FALSE(pw.wiped());
    EXPECT_STREQ(p.password.c_str(), "pw-1234");
  }
}

// An empty part takes its separator with it. Without a text the details follow the code on the
// same line instead of on the next, and code 0 drops the bracketed number altogether.
TEST_F(SessionTest, ErrorTextJoinsCodeTextAndDetails) {
  struct Case {
    unsigned short code;
    const char* text;
    const char* details;
    const char* printable;
  } cases[] = {
      {4205, "commit transaction", "disk full", "[4205] commit transaction\ndisk full"},
      {4205, "commit transaction", "", "[4205] commit transaction"},
      {4205, "", "disk full", "[4205] disk full"},
      {0, "plain", "", "plain"},
      {0, "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(kivErrorText(KivError(c.code, c.text, c.details)).c_str(), c.printable) << c.code << c.text;
}

}  // namespace vksql_session_test
