// Tests of the statement query on the fake back-end: its life on the
// session, the execute checks, the row step, the typing of parameters from
// columns, values stored into parameters, the parameter buffer byte for
// byte, select items, the transfer into another query and the error text.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "base/values/kivdate.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"
#include "tests/base/values/testbytes.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_sqlquery_test {

using sqlfake::codeOf;
using testbytes::hexOf;
using testbytes::HexLower;
using sqlfake::FakeQuery;
using sqlfake::FakeSession;
using testvalues::variantVector;
typedef VekSqlQuery::PtrInd PtrInd;


// A dialect with working indicators: a null flag per parameter and a data
// length per binary parameter; it counts what is still allocated.
class IndicatorPlatform : public sqlfake::FakePlatform {
public:
  void* allocateInd() const override {
    // live rises with each allocation and falls with each free, of null flags and data sizes
    // alike, so a balance of 0 after a query is gone shows that it gave everything back once.
    ++live;
    return new bool(false);
  }
  void freeInd(void* ind) const override {
    --live;
    delete static_cast<bool*>(ind);
  }
  void setNull(void* ind) const override { *static_cast<bool*>(ind) = true; }
  void setNotNull(void* ind) const override { *static_cast<bool*>(ind) = false; }
  // A parameter without an indicator counts as not null, and getDataSize likewise gives 0 for a
  // missing one.
  bool isNull(void* ind) const override { return ind && *static_cast<bool*>(ind); }
  void* allocateDataSize() const override {
    ++live;
    return new uint64_t(0);
  }
  void freeDataSize(void* ind) const override {
    --live;
    delete static_cast<uint64_t*>(ind);
  }
  void setDataSize(void* ind, uint64_t size) const override { *static_cast<uint64_t*>(ind) = size; }
  uint64_t getDataSize(void* ind) const override { return ind ? *static_cast<uint64_t*>(ind) : 0; }
  // It is mutable because the platform's methods are const, yet they have to count.
  mutable int live = 0;
};

// A back-end that binds parameters into storage of its own, records its
// binds and LOB hand-overs, describes its parameters from a list, and
// keeps the base execute with its checks.
class BindQuery : public FakeQuery {
public:
  BindQuery(FakeSession* session, bool bindParameters) : FakeQuery(session, bindParameters) {}
  // Storage handed out for bound parameters belongs to this class and is freed here. This
  // destructor runs before that of the base, so the base must not free or follow the indicators of
  // bound parameters: they are gone by then.
  ~BindQuery() override {
    const SqlPlatform* p = session->platform;
    for (void* ind : indicators) p->freeInd(ind);
    for (void* ds : dataSizes) p->freeDataSize(ds);
  }
  void execute(bool force) override {
    VekSqlQuery::execute(force);
    // A refused execute throws in the base call, so next is set back only after an accepted one.
    next = 0;
  }
  // value and indicator are results: the caller gets the addresses of storage kept here and writes
  // the parameter's value through them later. The log line lets a test see which overload was
  // chosen and with what size.
  void bind(int n, int32_t*& value, void*& indicator) override {
    log.push_back("int " + std::to_string(n));
    ints.push_back(0);
    value = &ints.back();
    indicator = newIndicator();
  }
  void bind(int n, double*& value, void*& indicator) override {
    log.push_back("real " + std::to_string(n));
    reals.push_back(0);
    value = &reals.back();
    indicator = newIndicator();
  }
  void bind(int n, char*& buffer, uint64_t size, void*& indicator) override {
    log.push_back("text " + std::to_string(n) + " " + std::to_string(size));
    // The string gets its full size at once and is not resized later, so the pointer to its first
    // character stays valid as long as the query lives.
    buffers.emplace_back(size, '\0');
    buffer = &buffers.back()[0];
    indicator = newIndicator();
  }
  // Binary data may contain zero bytes, so its length cannot be read from the buffer. It gets a
  // data-size indicator in addition to the null flag.
  void bind(int n, char*& buffer, uint64_t size, void*& dataSize, void*& indicator) override {
    log.push_back("binary " + std::to_string(n) + " " + std::to_string(size));
    buffers.emplace_back(size, '\0');
    buffer = &buffers.back()[0];
    dataSizes.push_back(session->platform->allocateDataSize());
    dataSize = dataSizes.back();
    indicator = newIndicator();
  }
  // A large object gets no buffer at binding time, just a null flag; its value arrives later
  // through setLob_.
  void bind(int n, uint64_t length, bool text, void*& indicator) override {
    log.push_back("lob " + std::to_string(n) + " " + std::to_string(length) + (text ? " text" : " binary"));
    indicator = newIndicator();
  }
  void setLob_(int n, const char* data, uint64_t length) override {
    // A null data pointer means a null value and is logged as such, which also keeps the string
    // constructor away from the null pointer.
    log.push_back("setLob " + std::to_string(n) + " " + (data ? std::string(data, length) : "null"));
  }
  SqlColumn param2sqlColumn(int n) const override {
    // Parameters without a description give a default column, the null category, which the
    // transfer into another query skips.
    return n < static_cast<int>(described.size()) ? described[n] : SqlColumn();
  }
  void* newIndicator() {
    // Each indicator is recorded as it is made, because the destructor frees exactly what this
    // list holds.
    indicators.push_back(session->platform->allocateInd());
    return indicators.back();
  }

  std::vector<std::string> log;
  std::vector<SqlColumn> described;
  std::vector<void*> indicators;
  std::vector<void*> dataSizes;
  // Stable storage: the lists never move their elements.
  std::list<int32_t> ints;
  std::list<double> reals;
  std::list<std::string> buffers;
};

class BindSession : public FakeSession {
public:
  explicit BindSession(const SqlPlatform* platform, bool transactionsRequired = false)
      : FakeSession(true, platform, transactionsRequired) {}
  // Queries made through the session, including those it makes for insertSelectQuery_create, are
  // thus BindQuery objects. The static casts in the tests depend on it.
  URefPointer<VekSqlQuery> createQuery(bool bindParameters) override {
    return URefPointer<VekSqlQuery>(new BindQuery(this, bindParameters));
  }
};

SqlColumn textColumn(uint32_t length) { return SqlColumn("t", SqlColumn::String(), true, length, false, true, KivString()); }
// Text and binary columns differ just in the sixth argument, true for text and false for binary.
SqlColumn binaryColumn(uint32_t length) {
  return SqlColumn("b", SqlColumn::String(), true, length, false, false, KivString());
}
// The scale decides how a number is bound: scale 0 gives an Int parameter, the undefined scale of
// realColumn a Real one.
SqlColumn intColumn() { return SqlColumn("i", SqlColumn::Number(), true, 9, 0, KivString()); }
SqlColumn realColumn() { return SqlColumn("r", SqlColumn::Number(), true, 15, SqlColumn::undefScale, KivString()); }
SqlColumn dateColumn() { return SqlColumn("d", SqlColumn::Date(), true, KivString()); }
SqlColumn lobColumn() { return SqlColumn("l", SqlColumn::Lob(), true, true, KivString()); }

class SqlQueryTest : public testshell::ShellOutputTest {
protected:
  void SetUp() override {
    ShellOutputTest::SetUp();
    // The base SetUp may have failed fatally, and then there is no shell to set up further.
    if (HasFatalFailure()) return;
    setSettingLogical("l_info", 1);
    setSettingLogical("l_bug", 0);
    Virova_ri::newLn();
    testshell::drain(out);
  }
  // A query whose statement is "select ... where" with `params` bound
  // parameters ?0, ?1 ..., then `items` select items after them; prepared,
  // with one indicator per data number.
  BindQuery* query(int params, int items = 0, const char* head = "select x from t where a = ") {
    // held owns the query, so the next call of this function drops the previous one and its
    // pointer becomes invalid. A test that goes on using an earlier query must keep a reference of
    // its own.
    held = session.createQuery(true);
    BindQuery* q = static_cast<BindQuery*>(held.get());
    SqlStatement s(q);
    s << head;
    for (int i = 0; i < params; ++i) {
      if (i) s << " and b = ";
      // The second argument is the index among the select items, and -1 marks a bound parameter
      // instead.
      s.addSelectItem(i, -1);
    }
    for (int i = 0; i < items; ++i) {
      s << ", ";
      // Data numbers run on from the parameters: query(1, 2) gives parameter 0 and the select
      // items 0 and 1 under the data numbers 1 and 2.
      s.addSelectItem(params + i, i);
    }
    q->prepare(s, 4);
    q->createPtrInds(q->getNextDataNum());
    return q;
  }
  // The order of these three members matters. Members are destroyed in reverse, so the query in
  // held goes first, while the session and the platform it uses for freeing its indicators still
  // exist.
  IndicatorPlatform platform;
  BindSession session{&platform};
  URefPointer<VekSqlQuery> held;
};

TEST_F(SqlQueryTest, QueriesAreCountedOnTheirSession) {
  EXPECT_EQ(session.openQueries, 0);
  {
    URefPointer<VekSqlQuery> a = session.createQuery(true);
    URefPointer<VekSqlQuery> b = session.createQuery(false);
    EXPECT_EQ(session.openQueries, 2);
    EXPECT_EQ(a->getSession(), &session);
    EXPECT_TRUE(a->bindParameters);
    EXPECT_FALSE(b->bindParameters);
    EXPECT_EQ(a->statementKind, SqlStatement::Other);
    EXPECT_EQ(a->status, VekQuery::Created);
  }
  EXPECT_EQ(session.openQueries, 0);
  session.connected = false;
  std::string text;
  EXPECT_EQ(codeOf([&] { session.createQuery(true); }, &text), 4134);
  EXPECT_EQ(text, "Connection lost");
  // The refused creation must not have raised the count.
  EXPECT_EQ(session.openQueries, 0);
}

TEST_F(SqlQueryTest, StatementsAreNamedWithTheirDatabase) {
  session.connectParams.fileName = "bzr.dxvt";
  BindQuery* q = query(0, 0, "select 1");
  KivStringVector lines = q->getStatements();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], KivString("bzr.dxvt/Fake: select 1"));
}

// The cases fix the order of the checks. A session that is not writable is refused first with
// 4882, then a schema change or session statement inside a transaction with 4881, then a data
// change or select outside one with 4820, and last a data change in a read-only transaction with
// 4207. A select needs a transaction but no write permission.
TEST_F(SqlQueryTest, ExecuteChecksTheSessionState) {
  enum { None = 0 };
  struct Case {
    const char* text;
    int kind;
    bool required, writable;
    int depth;
    bool transactionWritable, force, exempt, marks;
    int code;
    bool changed;  // transactionChanged afterwards
  } cases[] = {
      {"update t set a = 1", SqlStatement::DataChange, true, false, 1, true, false, false, true, 4882, false},
      {"drop table t", SqlStatement::SchemaChange, true, false, 0, false, false, false, true, 4882, false},
      {"drop table t", SqlStatement::SchemaChange, true, true, 1, true, false, false, true, 4881, false},
      {"set names utf8", SqlStatement::SessionStatement, true, true, 1, true, false, false, true, 4881, false},
      {"update t set a = 1", SqlStatement::DataChange, true, true, 0, true, false, false, true, 4820, false},
      {"select a from t", SqlStatement::RowYielding, true, true, 0, true, false, false, true, 4820, false},
      {"update t set a = 1", SqlStatement::DataChange, true, true, 1, false, false, false, true, 4207, false},
      {"update t set a = 1", SqlStatement::DataChange, true, true, 1, true, false, false, true, None, true},
      {"update t set a = 1", SqlStatement::DataChange, true, true, 1, true, false, false, false, None, false},
      {"select a from t", SqlStatement::RowYielding, true, false, 1, false, false, false, true, None, false},
      {"drop table t", SqlStatement::SchemaChange, true, true, 0, false, false, false, true, None, false},
      // force, exemption or a session without required transactions skip the checks
      {"update t set a = 1", SqlStatement::DataChange, true, false, 0, false, true, false, true, None, false},
      {"update t set a = 1", SqlStatement::DataChange, true, false, 0, false, false, true, true, None, false},
      {"update t set a = 1", SqlStatement::DataChange, false, false, 0, false, false, false, true, None, false},
      {"commit", SqlStatement::TransactionStatement, true, false, 0, false, false, false, true, None, false},
      {"vacuum", SqlStatement::Other, true, false, 3, false, false, false, true, None, false},
  };
  for (const Case& c : cases) {
    session.transactionsRequired = c.required;
    session.writable = c.writable;
    // The state is set directly, without Transaction objects, so that combinations of depth and
    // permission can be tried freely.
    session.transactionDepth = static_cast<uint16_t>(c.depth);
    session.transactionWritable = c.transactionWritable;
    session.transactionChanged = false;
    BindQuery* q = query(0, 0, c.text);
    // The kind is derived from the statement text and decides which checks apply, so a wrong kind
    // would make the rest of the case meaningless.
    ASSERT_EQ(q->statementKind, c.kind) << c.text;
    q->exemptFromChecks = c.exempt;
    q->marksChange = c.marks;
    // 5 is a marker: an accepted execute starts the count again at 0, a refused one must leave the
    // 5 standing.
    q->rowCount = 5;
    std::string text;
    EXPECT_EQ(codeOf([&] { q->execute(c.force); }, &text), c.code) << c.text << " " << c.required << c.depth;
    EXPECT_EQ(session.transactionChanged, c.changed) << c.text;
    // A refused execute leaves the query as it was.
    EXPECT_EQ(q->status, c.code ? VekQuery::Prepared : VekQuery::Executing) << c.text;
    EXPECT_EQ(q->rowCount, c.code ? 5u : 0u) << c.text;
    if (c.code == 4207) {
      EXPECT_EQ(text, "Transaction is not writable");
    }
  }
  // The last case left a depth of 3, and there is no Transaction that would lower it again.
  session.transactionDepth = 0;
  // A lost connection is refused before anything else.
  BindQuery* q = query(0, 0, "update t set a = 1");
  session.connected = false;
  // force skips the transaction checks but not this one: without a connection even a forced
  // execute is refused.
  EXPECT_EQ(codeOf([&] { q->execute(true); }), 4134);
  session.connected = true;
}

TEST_F(SqlQueryTest, SchemaChangesOtherThanCreateRecordTheLastChange) {
  session.transactionsRequired = true;
  session.writable = true;
  struct Case {
    const char* text;
    bool marks;
    bool recorded;
  } cases[] = {
      {"drop table t", true, true},
      {"alter table t add b int", true, true},
      {"create table u (a int)", true, false},
      {"drop table t", false, false},
  };
  for (const Case& c : cases) {
    // The time is static and outlives queries and sessions, so it is cleared before each case;
    // otherwise the first drop would make the later cases look recorded.
    VekSql::LastChange::time = KivDate();
    BindQuery* q = query(0, 0, c.text);
    q->marksChange = c.marks;
    q->execute(false);
    EXPECT_EQ(!VekSql::LastChange::time.isNull(), c.recorded) << c.text;
  }
}

// Information prints schema changes other than create; others only when
// verbose.
TEST_F(SqlQueryTest, ExecutePrintsSchemaChanges) {
  testshell::drain(out);
  // This session does not require transactions, so the update below runs without one. The query
  // stays alive in held while it executes.
  query(0, 0, "drop table t")->execute(false);
  query(0, 0, "create table u (a int)")->execute(false);
  query(0, 0, "update t set a = 1")->execute(false);
  EXPECT_EQ(testshell::drain(out), " Info> drop table t\n");
}

TEST_F(SqlQueryTest, StepOverTheBackEndFetch) {
  // Replies are looked up by the whole statement text. query(0) adds no parameter, so the text is
  // just the default head with nothing after the equals sign.
  session.answer("select x from t where a = ", sqlfake::rowsReply({variantVector({KivVariant(1)})}));
  BindQuery* q = query(0);
  q->execute(false);
  EXPECT_TRUE(q->step());
  EXPECT_FALSE(q->step());
  EXPECT_EQ(q->status, VekQuery::Completed);

  sqlfake::Reply failing = sqlfake::rowsReply({});
  failing.endFetch = 0;
  // The text already has a reply from the first half; this one takes its place for the queries
  // made from here on.
  session.answer("select x from t where a = ", failing);
  session.lastErrorText = "disk I/O error";
  q = query(0);
  q->execute(false);
  std::string text, details;
  EXPECT_EQ(codeOf([&] { q->step(); }, &text, &details), 4192);
  EXPECT_EQ(text, "Fetch: disk I/O error");
  EXPECT_EQ(details, "Statement:\n select x from t where a = ");

  q = query(0);
  q->execute(false);
  // The fetch would fail with 4192 here, so code 4134 shows that the connection is checked first.
  session.connected = false;
  EXPECT_EQ(codeOf([&] { q->step(); }, &text), 4134);
  session.connected = true;
}

// The back-end's error is added after a colon unless the text holds it already, so "Fetch: locked"
// does not become "Fetch: locked: locked". The note on the connection comes last, and an empty
// text leaves no separator behind.
TEST_F(SqlQueryTest, ErrorTextTakesTheBackEndErrorAndTheConnection) {
  struct Case {
    const char* text;
    const char* backEnd;
    bool lost;
    const char* message;
  } cases[] = {
      {"Fetch", "", false, "Fetch"},
      {"Fetch", "locked", false, "Fetch: locked"},
      {"Fetch: locked", "locked", false, "Fetch: locked"},
      {"", "locked", false, "locked"},
      {"Fetch", "", true, "Fetch, no connection"},
      {"", "", true, "no connection"},
      {"Fetch", "locked", true, "Fetch: locked, no connection"},
  };
  for (const Case& c : cases) {
    // Building the error pings the session, and a case with lost set drops the connection that
    // way. It must be up again before the next query is made, since an unconnected session refuses
    // new ones.
    session.connected = true;
    BindQuery* q = query(0, 0, "select 1");
    session.lastErrorText = c.backEnd;
    session.dropOnPing = c.lost;
    VekSqlQuery::Error e(4192, c.text, q);
    EXPECT_EQ(std::string(e.message().c_str()), c.message) << c.text << "|" << c.backEnd << c.lost;
    EXPECT_EQ(std::string(e.details().c_str()), "Statement:\n select 1");
  }
  session.dropOnPing = false;
  session.connected = true;
}

// A string of up to 32767 is bound to a buffer, a longer one as a large object. Text takes one
// byte more for its terminating zero, binary data does not: length 32767 gives a size of 32768 for
// text and 32767 for binary. A date is bound as text of 19 characters and a zero, size 20. A large
// object has size 0 until it gets a value.
TEST_F(SqlQueryTest, ParametersAreTypedFromColumns) {
  struct Case {
    SqlColumn column;
    int type;
    bool text, lob;
    uint64_t size;
    const char* bind;
  } cases[] = {
      {textColumn(32767), KV_String, true, false, 32768, "text 0 32768"},
      {binaryColumn(32767), KV_String, false, false, 32767, "binary 0 32767"},
      {textColumn(32768), KV_String, true, true, 0, "lob 0 32768 text"},
      {binaryColumn(32768), KV_String, false, true, 0, "lob 0 32768 binary"},
      {lobColumn(), KV_String, true, true, 0, "lob 0 0 text"},
      {textColumn(10), KV_String, true, false, 11, "text 0 11"},
      {dateColumn(), KV_String, true, false, 20, "text 0 20"},
      {intColumn(), KV_Int, false, false, 0, "int 0"},
      {realColumn(), KV_Real, false, false, 0, "real 0"},
  };
  for (const Case& c : cases) {
    BindQuery* q = query(1);
    q->bindPtrInd(0, c.column);
    const PtrInd& p = q->ptrInds[0];
    EXPECT_EQ(p.type, c.type) << c.bind;
    EXPECT_TRUE(p.boundAsParameter) << c.bind;
    // isText, isLob and size are compared for string parameters only; numbers have nothing to say
    // there.
    if (c.type == KV_String) {
      EXPECT_EQ(p.isText(), c.text) << c.bind;
      EXPECT_EQ(p.isLob(), c.lob) << c.bind;
      EXPECT_EQ(p.size, c.size) << c.bind;
    }
    ASSERT_EQ(q->log.size(), 1u) << c.bind;
    EXPECT_EQ(q->log[0], c.bind);
  }
  // Data numbers the statement does not hold, or beyond the indicators,
  // are left alone.
  BindQuery* q = query(1);
  // Three indicators now face a statement with data number 0 alone. Number 2 has an indicator but
  // no place in the statement, while 7 and -1 have no indicator at all.
  q->createPtrInds(3);
  q->bindPtrInd(2, intColumn());
  q->bindPtrInd(7, intColumn());
  q->bindPtrInd(-1, intColumn());
  EXPECT_EQ(q->ptrInds[2].type, KV_Null);
  EXPECT_TRUE(q->log.empty());
}

// Select items keep their storage in the indicator: values read back.
TEST_F(SqlQueryTest, ValuesStoredIntoParameters) {
  KivDate date;
  date.year = 2024;
  // Month and day count from 0, so 2 and 4 come out as 03 and 05 in the text form, while hour,
  // minute and second are written as they are.
  date.month = 2;
  date.day = 4;
  date.hour = 6;
  date.minute = 7;
  date.second = 8;
  // A source string this long is left out of the error message, whereas the short "abcdef" is
  // quoted in it.
  const std::string longText(300, 'x');
  struct Case {
    SqlColumn column;
    // An Int parameter has 32 bits: the 64-bit value 0x100000005 keeps its low half, 5. A real is
    // taken if it lies close enough to a whole number: 3.0005 is 0.0005 away and is stored as 3,
    // while 3.002 is 0.002 away and is refused.
    KivVariant value;
    int code;
    const char* message;  // of the error, or the text form of the value read back
  } cases[] = {
      {intColumn(), KivVariant(7), 0, "7"},
      {intColumn(), KivVariant(static_cast<int64_t>(0x100000005LL)), 0, "5"},
      {intColumn(), KivVariant(3.0005), 0, "3"},
      {intColumn(), KivVariant(-3.0005), 0, "-3"},
      {intColumn(), KivVariant(3.002), 4190, "SQL parameter # 0: Real to Int"},
      // No 32-bit Int holds these.
      {intColumn(), KivVariant(1e10), 4190, "SQL parameter # 0: Real to Int"},
      {intColumn(), KivVariant(-3e9), 4190, "SQL parameter # 0: Real to Int"},
      {intColumn(), KivVariant(std::nan("")), 4190, "SQL parameter # 0: Real to Int"},
      {intColumn(), KivVariant(HUGE_VAL), 4190, "SQL parameter # 0: Real to Int"},
      {intColumn(), KivVariant(true), 0, "1"},
      {intColumn(), KivVariant("7"), 4190, "SQL parameter # 0: String to Int"},
      {intColumn(), KivVariant(date), 4190, "SQL parameter # 0: Date to Int"},
      {intColumn(), KivVariant(variantVector({KivVariant(1)})), 4189, "SQL parameter # 0: Cannot set type Collection"},
      {realColumn(), KivVariant(2), 0, "2"},
      {realColumn(), KivVariant(2.5), 0, "2.5"},
      {realColumn(), KivVariant(false), 4190, "SQL parameter # 0: Logical to Real"},
      {textColumn(5), KivVariant("abcde"), 0, "abcde"},
      {textColumn(5), KivVariant("abcdef"), 4187,
       "SQL parameter # 0: Source string size 6 >= 5\nSource string: \"abcdef\""},
      {textColumn(5), KivVariant(longText.c_str()), 4187, "SQL parameter # 0: Source string size 300 >= 5"},
      {textColumn(5), KivVariant(4), 4190, "SQL parameter # 0: Int to String"},
      {binaryColumn(4), KivVariant(KivString("a\0bc", 4)), 0, "a"},
      {binaryColumn(4), KivVariant("abcde"), 4188, "SQL parameter # 0: Source data size 5 > 4"},
      {dateColumn(), KivVariant(date), 0, "2024-03-05 06:07:08"},
  };
  for (const Case& c : cases) {
    BindQuery* q = query(0, 1, "select x");
    // The statement has a select item and no bound parameter, so the value lives in the
    // indicator's own storage, and bind is not needed to read it back.
    q->bindPtrInd(0, c.column);
    EXPECT_FALSE(q->ptrInds[0].boundAsParameter);
    std::string text, details;
    EXPECT_EQ(codeOf([&] { q->setPtrInd(0, c.value); }, &text, &details), c.code) << c.message;
    if (c.code) {
      EXPECT_EQ(text, c.message);
      // Data number 0 appears as null with its number in a comment, so the details do not repeat
      // the refused value.
      EXPECT_EQ(details, "Statement:\n select x, null/*:0*/");
      continue;
    }
    KivVariant back = q->ptrInds[0].kivVariant();
    // The comparison goes through c_str and so stops at the first zero byte. That is why the
    // binary case expects just "a"; its full length is checked after the loop.
    EXPECT_EQ(std::string(back.toString().c_str()), c.message);
  }
  // The binary value keeps its length in the data-size indicator.
  BindQuery* q = query(0, 1, "select x");
  q->bindPtrInd(0, binaryColumn(4));
  q->setPtrInd(0, KivVariant(KivString("a\0bc", 4)));
  EXPECT_EQ(q->ptrInds[0].kivVariant().stringRef().length(), 4);
  // For binary data str gives the bytes in hexadecimal, so the zero in the middle shows as 00.
  EXPECT_EQ(std::string(q->ptrInds[0].str().c_str()), "61006263");
  // A date is its nineteen characters and a zero byte.
  q->bindPtrInd(0, dateColumn());
  q->setPtrInd(0, KivVariant(date));
  // Both strings are built with an explicit length of 20, so the terminating zero takes part in
  // the comparison.
  EXPECT_EQ(std::string(q->ptrInds[0].buffer, 20), std::string("2024-03-05 06:07:08\0", 20));
  // A refused real has been stored truncated.
  q->bindPtrInd(0, intColumn());
  codeOf([&] { q->setPtrInd(0, KivVariant(-9.5)); });
  // Truncation goes toward zero, so -9.5 leaves -9 and not -10.
  EXPECT_EQ(q->ptrInds[0].kivVariant().rawInt(), -9);
  // A null value marks the indicator.
  q->setPtrInd(0, KivVariant());
  EXPECT_TRUE(q->ptrInds[0].kivVariant().isNull());
  // str shows the stored bytes without regard to the null mark, so the earlier -9 is still
  // visible.
  EXPECT_EQ(std::string(q->ptrInds[0].str().c_str()), "-9");
}

TEST_F(SqlQueryTest, LobParametersHandTheirValueToTheBackEnd) {
  BindQuery* q = query(1);
  q->bindPtrInd(0, lobColumn());
  q->setPtrInd(0, KivVariant("large text"));
  EXPECT_EQ(q->ptrInds[0].lobText, KivString("large text"));
  // The size follows the value, here the ten characters of "large text", and not the column, whose
  // length was 0.
  EXPECT_EQ(q->ptrInds[0].size, 10u);
  EXPECT_FALSE(platform.isNull(q->ptrInds[0].indicator));
  q->setPtrInd(0, KivVariant());
  EXPECT_TRUE(platform.isNull(q->ptrInds[0].indicator));
  // The first entry is the bind itself; each value set afterwards adds one hand-over, the null
  // included.
  ASSERT_EQ(q->log.size(), 3u);
  EXPECT_EQ(q->log[1], "setLob 0 large text");
  EXPECT_EQ(q->log[2], "setLob 0 null");
  EXPECT_EQ(std::string(q->ptrInds[0].str().c_str()), "LOB");
  // LOBs have no parameter-buffer form.
  char buffer[8];
  EXPECT_EQ(codeOf([&] { q->getPtrIndCapacity(0, 1); }), 4171);
  EXPECT_EQ(codeOf([&] { q->ptrInds2buffer(buffer, 0, 1); }), 4169);
}

TEST_F(SqlQueryTest, ParameterBufferByteForByte) {
  BindQuery* q = query(3);
  q->bindPtrInd(0, intColumn());
  q->bindPtrInd(1, realColumn());
  q->bindPtrInd(2, textColumn(3));
  q->setPtrInd(0, KivVariant(7));
  q->setPtrInd(1, KivVariant(1.5));
  // Setting 1.5 and then null leaves the eight bytes of 1.5 in storage, with just the null mark
  // changed. The buffer check relies on that.
  q->setPtrInd(1, KivVariant());
  q->setPtrInd(2, KivVariant("ab"));
  // Each value takes a flag byte and its data. The Int needs 1 + 4 bytes, the Real 1 + 8, and the
  // text "ab" 1 + 2 + 1 for the zero at its end, together 18. Text counts with its present length,
  // not with the room in its buffer. From data number 1 on it is 9 + 4 = 13, and an end of 99 is
  // cut to the last parameter.
  ASSERT_EQ(q->getPtrIndCapacity(0, 3), 18u);
  EXPECT_EQ(q->getPtrIndCapacity(1, 3), 13u);
  EXPECT_EQ(q->getPtrIndCapacity(0, 99), 18u);
  char buffer[19];
  // The buffer is one byte longer than needed and filled with 55, so a write past the 18th byte
  // would show in the comparison.
  std::memset(buffer, 0x55, sizeof buffer);
  ASSERT_EQ(q->ptrInds2buffer(buffer, 0, 3), 18u);
  // The second flag is 01 for null, yet the old bytes of 1.5, ending in f8 3f, follow it. A null
  // value therefore keeps its place and the positions after it do not move.
  EXPECT_EQ(hexOf(buffer, 19, HexLower), "00 07 00 00 00 01 00 00 00 00 00 00 f8 3f 00 61 62 00 55");
  KivVariantVector values = q->ptrInds2vec();
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0].rawInt(), 7);
  EXPECT_TRUE(values[1].isNull());
  EXPECT_EQ(values[2].stringRef(), KivString("ab"));
  KivStringVector texts = q->ptrInds2str();
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0], KivString("7"));
  EXPECT_EQ(texts[2], KivString("\"ab\""));

  // Read back into a second query of the same parameter types.
  URefPointer<VekSqlQuery> first = held;
  BindQuery* r = query(3);
  r->bindPtrInd(0, intColumn());
  r->bindPtrInd(1, realColumn());
  r->bindPtrInd(2, textColumn(3));
  // The real starts out with a value, so the null found afterwards must have come from the buffer.
  r->setPtrInd(1, KivVariant(4.0));
  EXPECT_EQ(r->buffer2ptrInds(buffer, 0, 3), 18u);
  values = r->ptrInds2vec();
  EXPECT_EQ(values[0].rawInt(), 7);
  EXPECT_TRUE(values[1].isNull());
  EXPECT_EQ(values[2].stringRef(), KivString("ab"));
  // Untyped parameters take no bytes.
  r->createPtrInds(5);
  EXPECT_EQ(r->getPtrIndCapacity(0, 5), 18u);
  EXPECT_EQ(r->ptrInds2buffer(buffer, 3, 5), 0u);
}

// Text substitution, as the SQLite back-end uses it: no placeholder
// records, so the indicator operations find nothing to do.
TEST_F(SqlQueryTest, TextSubstitutionLeavesIndicatorsAlone) {
  held = session.createQuery(false);
  BindQuery* q = static_cast<BindQuery*>(held.get());
  SqlStatement s(q);
  s << "select x from t where a = ";
  s.addSelectItem(0, -1);
  q->prepare(s, 4);
  EXPECT_EQ(q->statement.placeholders.size(), 0);
  // First there is no indicator at all, then there is one but no placeholder in the statement for
  // it. Binding and setting must do nothing in both cases.
  q->createPtrInds(0);
  q->bindPtrInd(0, intColumn());
  q->setPtrInd(0, KivVariant(3));
  EXPECT_EQ(q->ptrInds.size(), 0);
  q->createPtrInds(1);
  q->bindPtrInd(0, intColumn());
  q->setPtrInd(0, KivVariant(3));
  EXPECT_EQ(q->ptrInds[0].type, KV_Null);
  EXPECT_TRUE(q->log.empty());
}

TEST_F(SqlQueryTest, SelectItemsFillResultTypesAndRows) {
  BindQuery* q = query(0, 2, "select x");
  q->bindPtrInd(0, intColumn());
  q->bindPtrInd(1, textColumn(10));
  q->setPtrInd(0, KivVariant(5));
  q->setPtrInd(1, KivVariant("hi"));
  // The status is set by hand, so that the return to Prepared can be seen.
  q->status = VekQuery::Executing;
  q->executeTrivialSelect(true);
  EXPECT_EQ(q->status, VekQuery::Prepared);
  ASSERT_EQ(q->resultTypes.size(), 2);
  EXPECT_EQ(q->resultTypes[0].type, KV_Int);
  EXPECT_EQ(q->resultTypes[1].type, KV_String);
  // The result type carries the column's length of 10, without the extra byte for the zero that
  // the indicator's buffer has.
  EXPECT_EQ(q->resultTypes[1].size, 10u);
  EXPECT_FALSE(q->resultTypes[1].lob);
  ASSERT_EQ(q->row.size(), 2);
  EXPECT_TRUE(q->placeholder2row(0));
  EXPECT_TRUE(q->placeholder2row(1));
  // The statement has the data numbers 0 and 1 only; a number beyond them is answered with false
  // and changes nothing in the row.
  EXPECT_FALSE(q->placeholder2row(2));
  EXPECT_FALSE(q->placeholder2resultType(5));
  EXPECT_EQ(q->row[0].rawInt(), 5);
  EXPECT_EQ(q->row[1].stringRef(), KivString("hi"));
  // Result types made before are kept.
  q->resultTypes.r(0).name = "n";
  q->executeTrivialSelect(false);
  EXPECT_EQ(q->resultTypes[0].name, KivString("n"));
  EXPECT_EQ(q->status, VekQuery::Prepared);
}

// The indicators' own storage goes with the query.
TEST_F(SqlQueryTest, SelectItemStorageIsFreedWithTheQuery) {
  // Data number 0 is a bound parameter whose indicator belongs to BindQuery; 1 and 2 are select
  // items that own their storage. Both ways of freeing thus take part in the count.
  BindQuery* q = query(1, 2, "select x");
  q->bindPtrInd(0, intColumn());
  q->bindPtrInd(1, binaryColumn(8));
  q->bindPtrInd(2, realColumn());
  q->bindPtrInd(2, textColumn(4));  // retyped: the real's storage goes
  EXPECT_GT(platform.live, 0);
  // This destroys the query, and q must not be used afterwards. The platform belongs to the
  // fixture, so its count can still be read.
  held = URefPointer<VekSqlQuery>();
  EXPECT_EQ(platform.live, 0);
}

// Making the indicators again keeps the values of the kept ones, with the
// storage they own; new ones start untyped; a large object is taken only
// by a large-object parameter.
TEST_F(SqlQueryTest, IndicatorsMadeAgainKeepTheirStorage) {
  BindQuery* q = query(0, 3, "select x");
  q->bindPtrInd(0, intColumn());
  q->bindPtrInd(1, textColumn(10));
  q->bindPtrInd(2, realColumn());
  q->setPtrInd(0, KivVariant(5));
  q->setPtrInd(1, KivVariant("hi"));
  q->setPtrInd(2, KivVariant(2.5));
  const int live = platform.live;
  q->createPtrInds(40);
  ASSERT_EQ(q->ptrInds.size(), 40);
  EXPECT_EQ(q->ptrInds[0].kivVariant().rawInt(), 5);
  EXPECT_EQ(q->ptrInds[1].kivVariant().stringRef(), KivString("hi"));
  EXPECT_EQ(q->ptrInds[2].kivVariant().rawReal(), 2.5);
  EXPECT_EQ(q->ptrInds[39].type, KV_Null);
  // Growing from 3 to 40 must hand the storage over: an unchanged count shows that nothing was
  // freed or allocated again, and the values above that the right storage came along.
  EXPECT_EQ(platform.live, live);
  const char lob[] = "large";
  // Parameter 1 is ordinary text, so the large object passes it by and "hi" stays.
  q->setLob(1, lob, 5);
  EXPECT_EQ(q->ptrInds[1].kivVariant().stringRef(), KivString("hi"));
  // Shrinking drops the indicators 1 and 2 with their storage and keeps the first with its value.
  q->createPtrInds(1);
  EXPECT_EQ(q->ptrInds[0].kivVariant().rawInt(), 5);
  held = URefPointer<VekSqlQuery>();
  EXPECT_EQ(platform.live, 0);
}

TEST_F(SqlQueryTest, InsertSelectCopiesTheStatementAndItsParameters) {
  BindQuery* q = query(2, 0, "select a from t where a = ");
  q->bindPtrInd(0, intColumn());
  q->bindPtrInd(1, textColumn(4));
  q->setPtrInd(0, KivVariant(42));
  q->setPtrInd(1, KivVariant("ab"));
  // The transfer types the parameters of the copy from these descriptions, so they must be in
  // place before the copy is made.
  q->described = {intColumn(), textColumn(4)};
  // A later call of query replaces held, but q is still needed then as the source of the second
  // transfer.
  URefPointer<VekSqlQuery> source = held;
  // 9 is a marker: the call must overwrite it with 0, as the inserted text brings no parameters of
  // its own before those of the select.
  int offset = 9;
  URefPointer<VekSqlQuery> copy = q->insertSelectQuery_create(&session, "insert into u", offset);
  EXPECT_EQ(offset, 0);
  BindQuery* c = static_cast<BindQuery*>(copy.get());
  EXPECT_TRUE(c->bindParameters);
  EXPECT_EQ(std::string(c->statement.sql.c_str()), "insert into u select a from t where a = ?0 and b = ?1");
  // The kind is judged anew from the whole text, so the select has become a data change.
  EXPECT_EQ(c->statementKind, SqlStatement::DataChange);
  ASSERT_EQ(c->ptrInds.size(), 2);
  KivVariantVector values = c->ptrInds2vec();
  EXPECT_EQ(values[0].rawInt(), 42);
  EXPECT_EQ(values[1].stringRef(), KivString("ab"));

  // A parameter described as the null category is not transferred; the
  // offset shifts the data numbers of the target.
  q->described = {SqlColumn(), textColumn(4)};
  BindQuery* target = query(3, 0, "select b from v where a = ");
  // With an offset of 1, number 0 would go to 1 but is skipped for its null description, and
  // number 1 goes to 2.
  q->transferPtrInds(*target, 1);
  EXPECT_EQ(target->ptrInds[1].type, KV_Null);
  EXPECT_EQ(target->ptrInds[2].kivVariant().stringRef(), KivString("ab"));
}

// A data change gets a transaction of its own, a schema change runs without one, and a select is
// refused with 4191 before any transaction is begun.
TEST_F(SqlQueryTest, ExecuteTransactionByStatementKind) {
  session.writable = true;
  struct Case {
    const char* text;
    int code;
    bool inTransaction;
  } cases[] = {
      {"update t set a = 1", 0, true},
      {"drop table t", 0, false},
      {"select a from t", 4191, false},
  };
  for (const Case& c : cases) {
    session.log.clear();
    BindQuery* q = query(0, 0, c.text);
    // Making the query may already have logged its text, so the log is emptied again and holds
    // only what executeTransaction does.
    session.log.clear();
    std::string text;
    EXPECT_EQ(codeOf([&] { q->executeTransaction(); }, &text), c.code) << c.text;
    if (c.code) {
      EXPECT_EQ(text, "Neither DDL nor DML");
    }
    EXPECT_EQ(session.logText().find("begin") != std::string::npos, c.inTransaction) << session.logText();
    // The transaction opened for the update must be closed by the time the call returns.
    EXPECT_EQ(session.transactionDepth, 0);
  }
}

}  // namespace vksql_sqlquery_test
