// Tests of the composite queries on the recording fake back-end: the
// stages of a temporary-table query (create, fill, empty and drop in
// order), the nested-loop join of a multi-database query (rows, row limit,
// parameters, transactions ended in reverse), the insert-select query and
// its statement texts, and the consistent change with its one-row check.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"  // setSettingLogical
#include "sql/client/sqlstatement.h"
#include "sql/client/vksqlcomposite.h"
#include "sql/client/vksqlfield.h"
#include "tests/base/values/testvalues.h"
#include "tests/engine/testshell.h"
#include "tests/sql/client/sqlfake.h"

namespace vksql_composite_test {

using testvalues::joined;
using sqlfake::codeOf;
using sqlfake::FakeQuery;
using sqlfake::FakeSession;
using sqlfake::rowsReply;
using testvalues::str;
using testvalues::variantVector;
typedef MultiDbQuery::What What;
typedef std::vector<std::string> Events;

std::string lines(const KivStringVector& v) {
  std::vector<std::string> parts;
  for (int i = 0; i < v.size(); ++i) parts.push_back(str(v[i]));
  return joined(parts, "|");
}

std::string rowText(const KivVariantVector& row) {
  std::vector<std::string> parts;
  for (int i = 0; i < row.size(); ++i) parts.push_back(row[i].isNull() ? "null" : str(row[i].toString()));
  return joined(parts, ",");
}

SqlColumn intColumn(const char* name) { return SqlColumn(name, SqlColumn::Number(), true, 9, 0, KivString()); }
SqlColumn textColumn(const char* name) {
  return SqlColumn(name, SqlColumn::String(), true, 20, false, true, KivString());
}

class ParamSession;

// A statement query that keeps the values given to its parameters, tells
// its runs to the shared event list, and whose rows may be chosen by the
// value of one of its parameters. As a real statement, it starts from its
// first row only after prepare or unExecute: run again without them it
// goes on where it stopped, so a finished one gives no more rows.
class ParamQuery : public FakeQuery {
public:
  ParamQuery(ParamSession* session, bool bindParameters);

  void prepare(const SqlStatement& s, unsigned flags) override {
    FakeQuery::prepare(s, flags);
    rewound = true;
  }
  void unExecute() override {
    FakeQuery::unExecute();
    rewound = true;
  }

  void setPtrInd(int n, const KivVariant& value) override {
    if (refused != KV_TypeCount && value.type() == refused)
      throw VekSqlQuery::Error(4190, "SQL parameter # " + itoa(n) + ": refused", this);
    values[n] = value;
  }
  void execute(bool force) override;
  SqlColumn param2sqlColumn(int n) const override {
    auto it = described.find(n);
    return it == described.end() ? SqlColumn() : it->second;
  }
  SqlColumn result2sqlColumn(int column) const override { return intColumn(("r" + std::to_string(column)).c_str()); }

  ParamSession* owner;
  int key = -1;  // the parameter whose value chooses the rows; -1: the scripted rows
  std::map<std::string, std::vector<KivVariantVector>> rowsBy;
  std::map<int, KivVariant> values;
  std::map<int, SqlColumn> described;
  int refused = KV_TypeCount;  // a value type setPtrInd refuses
  bool rewound = false;        // the next execute starts from the first row
};

// A fake whose queries are ParamQuery objects, whose column types are the
// columns' own type texts, and which tells its transactions and statement
// runs, under its name, to a shared event list.
class ParamSession : public FakeSession {
public:
  ParamSession(const char* name, Events* events, const SqlPlatform* platform = sqlfake::fakePlatform())
      : FakeSession(true, platform), name(name), events(events) {}
  URefPointer<VekSqlQuery> createQuery(bool bindParameters) override {
    return URefPointer<VekSqlQuery>(new ParamQuery(this, bindParameters));
  }
  KivString column2datatype(const SqlColumn& c) const override { return c.type(); }
  void beginTransaction() override {
    tell("begin");
    FakeSession::beginTransaction();
  }
  void commitTransaction() override {
    if (preliminaryCommit) return;  // nothing is open
    tell("commit");
    FakeSession::commitTransaction();
  }
  void rollbackTransaction() override {
    tell("rollback");
    FakeSession::rollbackTransaction();
  }
  void tell(const std::string& what) {
    if (events) events->push_back(name + " " + what);
  }

  std::string name;
  Events* events;
};

ParamQuery::ParamQuery(ParamSession* session, bool bindParameters)
    : FakeQuery(session, bindParameters), owner(session) {}

void ParamQuery::execute(bool force) {
  const size_t at = next;
  const bool fromStart = rewound;
  FakeQuery::execute(force);
  rewound = false;
  if (!fromStart) {
    next = at;
  } else if (key >= 0) {
    auto it = rowsBy.find(values.count(key) ? str(values[key].toString()) : std::string());
    reply.rows = it == rowsBy.end() ? std::vector<KivVariantVector>() : it->second;
  }
  std::string text = "run " + std::string(statement.sql.c_str());
  std::vector<std::string> bound;
  for (const auto& v : values) bound.push_back(std::to_string(v.first) + "=" + str(v.second.toString()));
  if (!bound.empty()) text += " [" + joined(bound, ",") + "]";
  if (exemptFromChecks) text += " (exempt)";
  if (!marksChange) text += " (no change)";
  owner->tell(text);
}

// A query prepared on the session; rows as scripted for its text.
URefPointer<VekSqlQuery> member(ParamSession* s, const char* sql, std::vector<KivVariantVector> rows) {
  s->answer(sql, rowsReply(std::move(rows)));
  return s->prepareQuery(sql, 0);
}

ParamQuery& param(const URefPointer<VekSqlQuery>& q) { return *static_cast<ParamQuery*>(q.get()); }

// All rows of a query, each as its values joined by ",".
std::vector<std::string> allRows(VekQuery& q) {
  std::vector<std::string> rows;
  q.execute(false);
  while (q.step()) {
    q.setRow(4);
    rows.push_back(rowText(q.row));
  }
  return rows;
}

class CompositeTest : public testshell::ShellOutputTest {
protected:
  Events events;
  URefPointer<ParamSession> a{new ParamSession("A", &events)};
  URefPointer<ParamSession> b{new ParamSession("B", &events)};
  URefPointer<ParamSession> c{new ParamSession("C", &events)};
};

// ---- multi-database queries

TEST_F(CompositeTest, MultiDbQueryJoinsAlongTheChain) {
  struct Case {
    const char* name;
    std::vector<KivVariantVector> outer;
    std::map<std::string, std::vector<KivVariantVector>> inner;  // by the outer key; none: one member
    std::vector<What> results;
    uint64_t limit;
    std::vector<std::string> rows;
  };
  auto w = [](uint16_t q, uint16_t col) {
    What x;
    x.set(q, col);
    return x;
  };
  const KivVariantVector r1 = variantVector({1, "a"}), r2 = variantVector({2, "b"}), r3 = variantVector({3, "c"});
  const Case cases[] = {
      {"one member, columns chosen", {r1, r2}, {}, {w(0, 1), w(0, 0)}, 0, {"a,1", "b,2"}},
      {"an outer row without inner rows is skipped",
       {r1, r2, r3},
       {{"1", {variantVector({"x"}), variantVector({"y"})}}, {"3", {variantVector({"z"})}}},
       {w(0, 0), w(1, 0)},
       0,
       {"1,x", "1,y", "3,z"}},
      {"row limit 2 of five rows",
       {r1, r2},
       {{"1", {variantVector({"p"}), variantVector({"q"}), variantVector({"r"})}},
        {"2", {variantVector({"s"}), variantVector({"t"})}}},
       {w(1, 0), w(0, 1)},
       2,
       {"p,a", "q,a"}},
      {"no inner row at all", {r1, r2}, {{"9", {variantVector({"never"})}}}, {w(0, 0), w(1, 0)}, 0, {}},
      {"a source beyond the members is null", {r1}, {}, {w(0, 0), w(4, 0), w(0, 7)}, 0, {"1,null,null"}},
  };
  for (const Case& k : cases) {
    MultiDbQuery q;
    q.queries.append(member(a, "select k, t from outer", k.outer));
    if (!k.inner.empty()) {
      URefPointer<VekSqlQuery> inner = member(b, "select v from inner where k = ?", {});
      param(inner).key = 0;
      param(inner).rowsBy = k.inner;
      q.queries.append(inner);
      q.parameterSources.append(w(0, 0));
    }
    for (const What& x : k.results) q.resultSources.append(x);
    q.rowLimit = k.limit;
    EXPECT_EQ(allRows(q), k.rows) << k.name;
    EXPECT_EQ(q.status, VekQuery::Completed) << k.name;
    EXPECT_EQ(q.rowCount, k.rows.size()) << k.name;
    EXPECT_TRUE(q.transactions.empty()) << k.name;
    EXPECT_EQ(a->transactionDepth, 0) << k.name;
    EXPECT_EQ(q.resultTypes.size(), static_cast<int>(k.results.size())) << k.name;
    // Stepping on after the end is the step's error.
    EXPECT_EQ(codeOf([&] { q.step(); }), 5004) << k.name;
  }
}

// Read-only transactions on every member session but the last one's,
// each session once, ended from the last to the first when the rows run
// out, by unExecute, or by the destructor.
TEST_F(CompositeTest, MultiDbQueryTransactionsEndInReverse) {
  struct Case {
    const char* name;
    std::vector<ParamSession*> sessions;  // of the members in chain order
    const char* ending;                   // "rows", "unExecute" or "destructor"
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"three sessions", {a, b, c}, "rows", {"A begin", "B begin", "B commit", "A commit"}},
      {"the last session is left alone", {a, c, c}, "rows", {"A begin", "A commit"}},
      {"a session once", {b, a, b, c}, "rows", {"B begin", "A begin", "A commit", "B commit"}},
      {"one session", {c}, "rows", {}},
      {"unExecute", {a, b, c}, "unExecute", {"A begin", "B begin", "B commit", "A commit"}},
      {"destructor", {a, b, c}, "destructor", {"A begin", "B begin", "B commit", "A commit"}},
  };
  for (const Case& k : cases) {
    events.clear();
    {
      MultiDbQuery q;
      for (size_t i = 0; i < k.sessions.size(); ++i) {
        const std::string sql = "select " + std::to_string(i);
        q.queries.append(member(k.sessions[i], sql.c_str(), {variantVector({static_cast<int>(i)})}));
      }
      What x;
      x.set(0, 0);
      q.resultSources.append(x);
      q.execute(false);
      std::vector<std::string> begun;
      for (const std::string& e : events)
        if (e.find("begin") != std::string::npos) begun.push_back(e);
      EXPECT_EQ(q.transactions.size(), begun.size()) << k.name;
      if (std::string(k.ending) == "rows") {
        ASSERT_TRUE(q.step()) << k.name;
        EXPECT_FALSE(q.step()) << k.name;
      } else if (std::string(k.ending) == "unExecute") {
        ASSERT_TRUE(q.step()) << k.name;
        q.unExecute();
        EXPECT_EQ(q.status, VekQuery::Prepared) << k.name;
        for (int i = 0; i < q.queries.size(); ++i) EXPECT_EQ(q.queries[i]->status, VekQuery::Prepared) << k.name;
      }
      if (std::string(k.ending) != "destructor") {
        EXPECT_TRUE(q.transactions.empty()) << k.name;
      }
    }
    std::vector<std::string> seen;
    for (const std::string& e : events)
      if (e.find("run") != 0 && e.find(" run ") == std::string::npos) seen.push_back(e);
    EXPECT_EQ(seen, k.events) << k.name;
    for (ParamSession* s : {a.get(), b.get(), c.get()}) EXPECT_EQ(s->transactionDepth, 0) << k.name;
  }
}

// Outer values are bound to the inner members' parameters; a parameter
// the caller supplies is never overwritten from a row.
TEST_F(CompositeTest, MultiDbQueryBindsOuterValues) {
  MultiDbQuery q;
  q.queries.append(member(a, "select id, name from a", {variantVector({1, "one"}), variantVector({2, "two"})}));
  URefPointer<VekSqlQuery> middle = member(b, "select x from b where id = ?1 and lim = ?0", {});
  param(middle).key = 1;
  param(middle).rowsBy = {{"1", {variantVector({10}), variantVector({11})}}, {"2", {variantVector({20})}}};
  q.queries.append(middle);
  URefPointer<VekSqlQuery> inner = member(c, "select y from c where x = ?2", {});
  param(inner).key = 2;
  param(inner).rowsBy = {{"10", {variantVector({"ten"})}}, {"20", {variantVector({"twenty"})}}};
  q.queries.append(inner);
  What x;
  x.set(0, MultiDbQuery::NoColumn);
  q.parameterSources.append(x);  // 0: the caller's
  x.set(0, 0);
  q.parameterSources.append(x);  // 1: the outer id
  x.set(1, 0);
  q.parameterSources.append(x);  // 2: the middle x
  for (uint16_t m : {0, 1, 2}) {
    x.set(m, 0);
    q.resultSources.append(x);
  }
  q.createPtrInds(3);
  EXPECT_EQ(q.parameterCount, 3);
  q.setPtrInd(0, KivVariant(99));
  EXPECT_EQ(allRows(q), (std::vector<std::string>{"1,10,ten", "2,20,twenty"}));
  EXPECT_EQ(str(param(middle).values[0].toString()), "99");
  EXPECT_EQ(str(param(inner).values[0].toString()), "99");
  // The first member is never bound from a row.
  EXPECT_EQ(param(q.queries[0]).values.size(), 1u);
  EXPECT_EQ(joined(events, "\n"),
            "A run select id, name from a [0=99]\n"
            "B run select x from b where id = ?1 and lim = ?0 [0=99]\n"
            "C run select y from c where x = ?2 [0=99]\n"
            "A begin\nB begin\n"
            "A run select id, name from a [0=99]\n"
            "B run select x from b where id = ?1 and lim = ?0 [0=99,1=1]\n"
            "C run select y from c where x = ?2 [0=99,1=1,2=10]\n"
            "C run select y from c where x = ?2 [0=99,1=1,2=11]\n"
            "B run select x from b where id = ?1 and lim = ?0 [0=99,1=2]\n"
            "C run select y from c where x = ?2 [0=99,1=2,2=20]\n"
            "B commit\nA commit");
}

TEST_F(CompositeTest, MultiDbQueryValueThatDoesNotFit) {
  MultiDbQuery q;
  q.queries.append(member(a, "select name from a", {variantVector({"o'ne"})}));
  URefPointer<VekSqlQuery> inner = member(b, "select x from b where id = ?0", {variantVector({1})});
  param(inner).refused = KV_String;
  q.queries.append(inner);
  What x;
  x.set(0, 0);
  q.parameterSources.append(x);
  q.resultSources.append(x);
  q.execute(false);
  std::string text, details;
  EXPECT_EQ(codeOf([&] { q.step(); }, &text, &details), 4353);
  EXPECT_EQ(text, "The value \"o'ne\" does not match the type or width of the referenced key column");
  EXPECT_EQ(details,
            "The value is obtained from field # 1 of the select-statement:\n  /Fake: select name from a\n"
            "The refernced key column is equated to bound parameter # 0 in the select-statement:\n"
            "  /Fake: select x from b where id = ?0\n"
            "Mismatch reason: SQL parameter # 0: refused");
  q.unExecute();
  EXPECT_TRUE(q.transactions.empty());
  EXPECT_EQ(a->transactionDepth, 0);
}

TEST_F(CompositeTest, MultiDbQueryStatementsAndParameterForms) {
  MultiDbQuery q;
  q.queries.append(member(a, "select a, b, c from t", {}));
  q.queries.append(member(b, "select d from u", {}));
  What x;
  x.set(0, 2);
  q.resultSources.append(x);
  x.set(1, 0);
  q.resultSources.append(x);
  x.set(0, 1);
  q.parameterSources.append(x);
  x.set(0, MultiDbQuery::NoColumn);
  q.parameterSources.append(x);
  EXPECT_EQ(lines(q.getStatements()),
            "Select items: 1/3, 2/1|Parameters: 0:1/2, 1:1/65536|/Fake: select a, b, c from t|/Fake: select d from u");
  EXPECT_EQ(q.getSession(), b.get());
  // A parameter description comes from the first member that has one.
  param(q.queries[1]).described[3] = textColumn("p");
  EXPECT_EQ(str(q.param2sqlColumn(3).name), "p");
  param(q.queries[0]).described[3] = intColumn("first");
  EXPECT_EQ(str(q.param2sqlColumn(3).name), "first");
  const SqlColumn none = q.param2sqlColumn(4);
  EXPECT_EQ(none.dataType, SqlColumn::DataNull);
  EXPECT_TRUE(none.name.isNull());
  EXPECT_EQ(str(q.result2sqlColumn(1).name), "r0");
  EXPECT_EQ(q.buffer2ptrInds(nullptr, 2, 2), 0u);
}

// The capacity of each parameter is that of the first member that holds
// it, never a sum over the members.
TEST_F(CompositeTest, MultiDbQueryParameterCapacity) {
  auto prepared = [&](ParamSession* s, std::vector<SqlColumn> columns) {
    URefPointer<VekSqlQuery> q = s->createQuery(true);
    SqlStatement statement(q.get());
    statement << "select x from t where ";
    for (size_t i = 0; i < columns.size(); ++i) {
      statement << (i ? " and p = " : "p = ");
      statement.addSelectItem(static_cast<int>(i), -1);
    }
    q->prepare(statement, 4);
    q->createPtrInds(static_cast<int>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) q->bindPtrInd(static_cast<int>(i), columns[i]);
    return q;
  };
  MultiDbQuery q;
  q.queries.append(prepared(a, {intColumn("i")}));
  q.queries.append(prepared(b, {textColumn("s"), intColumn("j")}));
  const uint64_t first = q.queries[0]->getPtrIndCapacity(0, 1);
  const uint64_t second = q.queries[1]->getPtrIndCapacity(1, 2);
  ASSERT_GT(first, 0u);
  ASSERT_NE(first, q.queries[1]->getPtrIndCapacity(0, 1));
  EXPECT_EQ(q.getPtrIndCapacity(0, 2), first + second);
  EXPECT_EQ(q.getPtrIndCapacity(1, 2), second);
  EXPECT_EQ(q.getPtrIndCapacity(2, 5), 0u);
  // Written and read as the first member that holds each parameter lays
  // it out: the second member's text parameter 0 adds nothing.
  struct Case {
    int from, to;
    uint64_t bytes;
  };
  const Case cases[] = {{0, 2, first + second}, {0, 1, first}, {1, 2, second}, {2, 5, 0}, {1, 1, 0}};
  for (const Case& k : cases) {
    std::vector<char> buffer(256, 'x');
    EXPECT_EQ(q.ptrInds2buffer(buffer.data(), k.from, k.to), k.bytes) << k.from << ".." << k.to;
    EXPECT_EQ(buffer[k.bytes], 'x') << k.from << ".." << k.to;
    EXPECT_EQ(q.buffer2ptrInds(buffer.data(), k.from, k.to), k.bytes) << k.from << ".." << k.to;
  }
}

// ---- insert-select

TEST_F(CompositeTest, InsertSelectOfAStatementQuery) {
  URefPointer<VekSqlQuery> source = member(a, "select g, n from s", {});
  InsertSelectQuery q(b, *source, "", "t", testvalues::stringVector({"g", "n`x"}));
  EXPECT_EQ(q.status, VekQuery::Created);
  EXPECT_EQ(q.statementKind, SqlStatement::DataChange);
  EXPECT_EQ(q.parameterOffset, 0);
  EXPECT_EQ(str(q.insertQuery->statement.sql), "insert into ``.`t`(`g`,`n_x`)\n   select g, n from s");
  EXPECT_EQ(q.getSession(), b.get());
  EXPECT_EQ(lines(q.getStatements()),
            "select: /Fake: select g, n from s|insert: /Fake: insert into ``.`t`(`g`,`n_x`)\n   select g, n from s");
  KivStringVector names;
  EXPECT_EQ(q.columns(&names, nullptr), 0);
  EXPECT_EQ(names.size(), 0);
  q.execute(false);
  EXPECT_EQ(q.status, VekQuery::Executing);
  // A plain source steps once: the statement ran once, on the target.
  EXPECT_EQ(joined(events, "|"), "B run insert into ``.`t`(`g`,`n_x`)\n   select g, n from s");
  // The refused operations.
  struct Refusal {
    const char* name;
    std::function<void()> f;
    int code;
  };
  char buffer[8];
  const Refusal refusals[] = {
      {"step_", [&] { q.step_(); }, 4776},
      {"step", [&] { q.step(); }, 4776},
      {"setRow", [&] { q.setRow(4); }, 4780},
      {"bindPtrInd", [&] { q.bindPtrInd(0, intColumn("i")); }, 4779},
      {"ptrInds2buffer", [&] { q.ptrInds2buffer(buffer, 0, 1); }, 4782},
      {"buffer2ptrInds", [&] { q.buffer2ptrInds(buffer, 0, 1); }, 4783},
      {"result2sqlColumn", [&] { q.result2sqlColumn(0); }, 4778},
      {"insertSelectQuery_create", [&] { int o; q.insertSelectQuery_create(b, "x", o); }, 4781},
  };
  for (const Refusal& r : refusals) {
    std::string text;
    EXPECT_EQ(codeOf(r.f, &text), r.code) << r.name;
    EXPECT_EQ(text, "Function must be never called") << r.name;
  }
}

// With a multi-database source the last member runs inside the target
// database; the outer members' values are bound once per outer row.
TEST_F(CompositeTest, InsertSelectOfAMultiDbQuery) {
  MultiDbQuery m;
  m.queries.append(member(a, "select id, tag from a", {variantVector({1, "x"}), variantVector({2, "y"})}));
  // The last member's own parameter 0, with a value of its own.
  URefPointer<VekSqlQuery> last = b->createQuery(true);
  SqlStatement own(last.get());
  own << "select v C0, w C1 from b where id = ";
  own.addSelectItem(0, -1);
  last->prepare(own, 4);
  last->createPtrInds(last->getNextDataNum());
  last->bindPtrInd(0, textColumn("id"));
  param(last).described[0] = textColumn("id");
  EXPECT_EQ(str(last->statement.sql), "select v C0, w C1 from b where id = ?0");
  m.queries.append(last);
  What x;
  x.set(0, 0);
  m.parameterSources.append(x);  // 0 from the outer id: the last member's parameter 0
  x.set(0, 1);
  m.resultSources.append(x);
  x.set(1, 1);
  m.resultSources.append(x);
  x.set(0, 0);
  m.resultSources.append(x);
  x.set(1, 0);
  m.resultSources.append(x);
  InsertSelectQuery q(b, m, "s", "t", testvalues::stringVector({"p", "q", "r", "u"}));
  EXPECT_EQ(q.parameterOffset, 2);
  // The member's parameter follows the two outer values, with its value.
  EXPECT_EQ(str(q.insertQuery->statement.sql),
            "insert into `s`.`t`(`p`,`q`,`r`,`u`)\n   select ?0, C1, ?1, C0 from (select v C0, w C1 from b where id = "
            "?2) T");
  EXPECT_EQ(q.insertQuery->ptrInds.size(), 3);
  // Bound at 2 as the member's text column (the fake keeps no values).
  EXPECT_EQ(q.insertQuery->ptrInds[2].type, KV_String);
  EXPECT_EQ(q.insertQuery->ptrInds[0].type, KV_Int);
  EXPECT_EQ(param(q.insertQuery).values.count(2), 1u);
  EXPECT_EQ(param(q.insertQuery).values.count(0), 0u);
  events.clear();
  q.execute(false);
  EXPECT_EQ(joined(events, "\n"),
            "A run select id, tag from a\n"
            "B run insert into `s`.`t`(`p`,`q`,`r`,`u`)\n   select ?0, C1, ?1, C0 from (select v C0, w C1 from b "
            "where id = ?2) T [0=x,1=1,2=1]\n"
            "B run insert into `s`.`t`(`p`,`q`,`r`,`u`)\n   select ?0, C1, ?1, C0 from (select v C0, w C1 from b "
            "where id = ?2) T [0=y,1=2,2=2]\n"
            "A commit");
  EXPECT_EQ(m.status, VekQuery::Completed);
  EXPECT_TRUE(m.transactions.empty());
}

// A chain of one member has no outer row to step: the insert-select
// steps no time and the query completes at once.
TEST_F(CompositeTest, InsertSelectOfASingleMember) {
  MultiDbQuery m;
  m.queries.append(member(b, "select v C0 from b", {variantVector({1})}));
  What x;
  x.set(0, 0);
  m.resultSources.append(x);
  InsertSelectQuery q(b, m, "", "t", testvalues::stringVector({"v"}));
  EXPECT_EQ(str(q.insertQuery->statement.sql), "insert into ``.`t`(`v`)\n   select C0 from (select v C0 from b) T");
  EXPECT_EQ(m.status, VekQuery::Executing);
  EXPECT_FALSE(m.insertSelectQuery_step());
  EXPECT_EQ(m.status, VekQuery::Completed);
  events.clear();
  q.execute(false);
  EXPECT_TRUE(events.empty()) << joined(events, "\n");
  EXPECT_EQ(q.status, VekQuery::Executing);
}

// A failure after the read-only transactions were opened ends them: the
// query is back to prepared.
TEST_F(CompositeTest, InsertSelectFailureEndsTheTransactions) {
  MultiDbQuery m;
  m.queries.append(member(a, "select id from a", {variantVector({1})}));
  m.queries.append(member(b, "select v C0 from b", {}));
  What x;
  x.set(0, 0);
  m.resultSources.append(x);
  c->fail("insert into ``.`t`(`v`)\n   select ?0 from (select v C0 from b) T");
  errorsReported([&] {
    EXPECT_EQ(codeOf([&] { InsertSelectQuery q(c, m, "", "t", testvalues::stringVector({"v"})); }), 4234);
  });
  EXPECT_TRUE(m.transactions.empty());
  EXPECT_EQ(a->transactionDepth, 0);
  EXPECT_EQ(m.status, VekQuery::Prepared);
  EXPECT_EQ(joined(events, "|"), "A run select id from a|B run select v C0 from b|A begin|A commit");
}

// ---- consistent changes

TEST_F(CompositeTest, ConsistentChangeRunsChildrenPerRow) {
  struct Case {
    const char* name;
    bool withQuery;
    std::vector<KivVariantVector> rows;
    bool rowYielding;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no query: each child once", false, {}, true, {"B run insert one", "C run insert two"}},
      {"a statement without rows: each child once",
       true,
       {},
       false,
       {"A run update p", "B run insert one", "C run insert two"}},
      {"three rows",
       true,
       {variantVector({1, "a"}), variantVector({2, "b"}), variantVector({3, "c"})},
       true,
       {"A run select p", "B run insert one [2=1,3=a]", "C run insert two [2=1,3=a]", "B run insert one [2=2,3=b]",
        "C run insert two [2=2,3=b]", "B run insert one [2=3,3=c]", "C run insert two [2=3,3=c]"}},
      {"no row", true, {}, true, {"A run select p"}},
  };
  for (const Case& k : cases) {
    events.clear();
    URefPointer<ConsistentChange> parent(new ConsistentChange);
    parent->parameterOffset = 2;
    if (k.withQuery) {
      const char* sql = k.rowYielding ? "select p" : "update p";
      sqlfake::Reply reply = rowsReply(k.rows);
      if (!k.rowYielding) reply.kind = SqlStatement::DataChange;
      a->answer(sql, reply);
      parent->setQuery(a->prepareQuery(sql, 0), 2);
    }
    for (std::pair<ParamSession*, const char*> child : {std::make_pair(b.get(), "insert one"),
                                                          std::make_pair(c.get(), "insert two")}) {
      URefPointer<ConsistentChange> node(new ConsistentChange);
      node->setQuery(child.first->prepareQuery(child.second, 0), 1);
      parent->children.append(node);
    }
    parent->execute(false);
    EXPECT_EQ(events, k.events) << k.name;
  }
}

TEST_F(CompositeTest, ConsistentChangeOneRowStatement) {
  struct Case {
    const char* name;
    std::vector<KivVariantVector> rows;
    int code;
    const char* text;
    int childRuns;
  };
  const Case cases[] = {
      {"no row", {}, 5045, "1-step query returned 0 rows", 0},
      {"one row", {variantVector({7})}, 0, "", 1},
      {"two rows", {variantVector({7}), variantVector({8})}, 4167, "TOO_MANY_ROWS", 1},
  };
  for (const Case& k : cases) {
    events.clear();
    ConsistentChange parent;
    a->answer("select id", rowsReply(k.rows));
    URefPointer<VekSqlQuery> one = a->prepareQuery("select id", 0);
    one->oneRow = true;
    parent.setQuery(one, 1);
    URefPointer<ConsistentChange> node(new ConsistentChange);
    node->setQuery(b->prepareQuery("delete x", 0), 1);
    parent.children.append(node);
    std::string text, details;
    EXPECT_EQ(codeOf([&] { parent.execute(false); }, &text, &details), k.code) << k.name;
    EXPECT_EQ(text, k.text) << k.name;
    if (k.code == 5045) {
      EXPECT_EQ(details, "/Fake: select id") << k.name;
    }
    int runs = 0;
    for (const std::string& e : events) runs += e.rfind("B run", 0) == 0;
    EXPECT_EQ(runs, k.childRuns) << k.name;
  }
}

TEST_F(CompositeTest, ConsistentChangeForwardsAndRefuses) {
  ConsistentChange parent;
  parent.setQuery(URefPointer<VekSqlQuery>(), 5);
  EXPECT_EQ(parent.parameterCount, 0);
  parent.setQuery(a->prepareQuery("select 1", 0), 2);
  parent.setQuery(a->prepareQuery("select 2", 0), 3);
  EXPECT_EQ(parent.parameterCount, 5);
  URefPointer<ConsistentChange> node(new ConsistentChange);
  node->setQuery(b->prepareQuery("insert 3", 0), 0);
  parent.children.append(node);
  EXPECT_EQ(lines(parent.getStatements()), "/Fake: select 2|/Fake: insert 3");
  parent.setPtrInd(4, KivVariant("v"));
  EXPECT_EQ(str(param(parent.query).values[4].toString()), "v");
  EXPECT_EQ(str(param(node->query).values[4].toString()), "v");
  parent.setKillable(false);
  EXPECT_FALSE(parent.query->killable);
  EXPECT_FALSE(node->query->killable);
  char buffer[8];
  struct Refusal {
    const char* name;
    std::function<void()> f;
    int code;
    const char* text;
  };
  const char* never = "Function must be never called";
  const Refusal refusals[] = {
      {"getSession", [&] { parent.getSession(); }, 5025, never},
      {"createPtrInds", [&] { parent.createPtrInds(1); }, 5026, never},
      {"bindPtrInd", [&] { parent.bindPtrInd(0, intColumn("i")); }, 5027, never},
      {"getPtrIndCapacity", [&] { parent.getPtrIndCapacity(0, 1); }, 5028, never},
      {"ptrInds2buffer", [&] { parent.ptrInds2buffer(buffer, 0, 1); }, 5029, never},
      {"buffer2ptrInds", [&] { parent.buffer2ptrInds(buffer, 0, 1); }, 5030, never},
      {"ptrInds2vec", [&] { parent.ptrInds2vec(); }, 5125, never},
      {"ptrInds2str", [&] { parent.ptrInds2str(); }, 5031, never},
      {"unExecute", [&] { parent.unExecute(); }, 5032, never},
      {"step_", [&] { parent.step_(); }, 5033, never},
      {"setRow", [&] { parent.setRow(4); }, 5034, never},
      {"result2sqlColumn", [&] { parent.result2sqlColumn(0); }, 5035, never},
      {"param2sqlColumn", [&] { parent.param2sqlColumn(0); }, 5036, "Not implemented"},
  };
  for (const Refusal& r : refusals) {
    std::string text;
    EXPECT_EQ(codeOf(r.f, &text), r.code) << r.name;
    EXPECT_EQ(text, r.text) << r.name;
  }
}

// ---- temporary-table queries

// A dialect without session temporary tables: its stage tables live in a
// second, writable connection that it opens.
class NoTempPlatform : public sqlfake::FakePlatform {
public:
  explicit NoTempPlatform(Events* events) : events(events) { noTemporaryTables = true; }
  VekSql* getSession(const DBConnectParams& params) const override {
    ++opened;
    ParamSession* s = new ParamSession("second", events, this);
    s->databaseType = 1;  // a server database
    s->connectParams = params;
    return s;
  }
  Events* events;
  mutable int opened = 0;
};

class TempTableTest : public CompositeTest {
protected:
  // A stage named name on the owner session, filled from a query on the
  // source session with the given rows.
  TempTableQuery::Table* stage(TempTableQuery& q, const char* name, VekSql* ownerSession, ParamSession* source,
                               std::vector<KivVariantVector> rows) {
    const std::string sql = std::string("select rows for ") + name;
    URefPointer<VekQuery> from(member(source, sql.c_str(), std::move(rows)).get());
    GVector<SqlColumn> columns;
    columns.append(intColumn("n"));
    columns.append(textColumn("s"));
    q.tables.emplace_back(new TempTableQuery::Table(name, ownerSession, "x", columns, from));
    return q.tables.back().get();
  }
};

TEST_F(TempTableTest, StagesFillEmptyAndDropInOrder) {
  a->connectParams.fileName = "base.db";
  {
    TempTableQuery q;
    stage(q, "t1", a, b, {variantVector({1, "a"}), variantVector({2, "b"})});
    stage(q, "t2", a, a, {variantVector({3, "c"})});
    stage(q, "t3", a, b, {variantVector({4, "d"})});
    EXPECT_TRUE(TempObjects::contains("x", "t2"));
    URefPointer<VekSqlQuery> last = a->createQuery(false);
    SqlStatement statement(last.get());
    statement << "select n, s from t3";
    a->answer("select n, s from t3", rowsReply({variantVector({4, "d"})}));
    q.prepare(last, statement);
    EXPECT_EQ(q.status, VekQuery::Prepared);
    EXPECT_EQ(q.statementKind, SqlStatement::RowYielding);
    EXPECT_EQ(lines(q.getStatements()),
              "Temporary table x.t1@base.db: /Fake: select rows for t1|"
              "Temporary table x.t2@base.db: base.db/Fake: select rows for t2|"
              "Temporary table x.t3@base.db: /Fake: select rows for t3|"
              "base.db/Fake: select n, s from t3");
    EXPECT_EQ(allRows(q), std::vector<std::string>{"4,d"});
    EXPECT_EQ(q.status, VekQuery::Completed);
    EXPECT_TRUE(q.tables[0]->empty);
    EXPECT_TRUE(q.tables[1]->empty);
    EXPECT_FALSE(q.tables[2]->empty);
    for (const auto& t : q.tables) EXPECT_FALSE(t->session);
    // unExecute empties the stage that holds rows, and only that one.
    events.clear();
    q.unExecute();
    EXPECT_EQ(q.status, VekQuery::Prepared);
    EXPECT_TRUE(q.tables[2]->empty);
    EXPECT_EQ(joined(events, "\n"), "A run delete from `x`.`t3` (exempt) (no change)");
    events.clear();
  }
  // The tables are dropped from the last to the first and leave the
  // registry of temporary tables.
  EXPECT_EQ(joined(events, "\n"),
            "A run drop table `x`.`t3` (exempt) (no change)\n"
            "A run drop table `x`.`t2` (exempt) (no change)\n"
            "A run drop table `x`.`t1` (exempt) (no change)");
  for (const char* t : {"t1", "t2", "t3"}) EXPECT_FALSE(TempObjects::contains("x", t)) << t;
}

// The statements of filling, in order: the create of each stage first,
// then per stage its rows inserted inside a transaction on each session,
// the stage before emptied once the next one holds its rows.
TEST_F(TempTableTest, FillingOrder) {
  TempTableQuery q;
  stage(q, "t1", a, b, {variantVector({1, "a"}), variantVector({2, "b"})});
  stage(q, "t2", a, a, {variantVector({3, "c"})});
  URefPointer<VekSqlQuery> last = a->createQuery(false);
  SqlStatement statement(last.get());
  statement << "select * from t2";
  q.prepare(last, statement);
  q.fillTables();
  EXPECT_EQ(joined(events, "\n"),
            "A run create temporary table `x`.`t1` (\n `n` INTEGER(9,0) \n,`s` VARCHAR(20) \n)  (exempt) (no change)\n"
            "A run create temporary table `x`.`t2` (\n `n` INTEGER(9,0) \n,`s` VARCHAR(20) \n)  (exempt) (no change)\n"
            "A begin\nB begin\n"
            "B run select rows for t1\n"
            "A run insert into `x`.`t1` (`n`, `s`) values (?0,?1) [0=1,1=a] (exempt) (no change)\n"
            "A run insert into `x`.`t1` (`n`, `s`) values (?0,?1) [0=2,1=b] (exempt) (no change)\n"
            "B commit\nA commit\n"
            "A begin\n"
            "A run select rows for t2\n"
            "A run insert into `x`.`t2` (`n`, `s`) values (?0,?1) [0=3,1=c] (exempt) (no change)\n"
            "A commit\n"
            "A run delete from `x`.`t1` (exempt) (no change)");
  EXPECT_TRUE(q.tables[0]->empty);
  EXPECT_FALSE(q.tables[1]->empty);
  // Emptying an empty stage runs nothing.
  events.clear();
  q.tables[0]->truncate();
  EXPECT_TRUE(events.empty());
  // A stage filled again is emptied first and gets its rows again.
  q.tables[1]->fill();
  EXPECT_EQ(joined(events, "\n"),
            "A run delete from `x`.`t2` (exempt) (no change)\n"
            "A begin\n"
            "A run select rows for t2\n"
            "A run insert into `x`.`t2` (`n`, `s`) values (?0,?1) [0=3,1=c] (exempt) (no change)\n"
            "A commit");
  EXPECT_FALSE(q.tables[1]->empty);
}

// Executed again without unExecute, the stages and the final query run
// from their first rows.
TEST_F(TempTableTest, RunsAgainWithoutUnExecute) {
  TempTableQuery q;
  stage(q, "t1", a, b, {variantVector({1, "a"}), variantVector({2, "b"})});
  URefPointer<VekSqlQuery> last = a->createQuery(false);
  SqlStatement statement(last.get());
  statement << "select n, s from t1";
  a->answer("select n, s from t1", rowsReply({variantVector({1, "a"}), variantVector({2, "b"})}));
  q.prepare(last, statement);
  const std::vector<std::string> rows{"1,a", "2,b"};
  EXPECT_EQ(allRows(q), rows);
  events.clear();
  EXPECT_EQ(allRows(q), rows);
  int inserts = 0;
  for (const std::string& e : events) inserts += e.rfind("A run insert", 0) == 0;
  EXPECT_EQ(inserts, 2) << joined(events, "\n");
}

// A session without a platform cannot say where a stage lives: the stage
// is refused before any statement runs.
TEST_F(TempTableTest, SessionWithoutPlatform) {
  URefPointer<ParamSession> bare(new ParamSession("bare", &events, nullptr));
  TempTableQuery q;
  std::string text = "nothing thrown";
  EXPECT_EQ(codeOf([&] { stage(q, "t", bare, b, {}); }, &text), 0);
  EXPECT_NE(text.find("The session of table t has no SQL platform"), std::string::npos) << text;
  EXPECT_TRUE(q.tables.empty());
  EXPECT_FALSE(TempObjects::contains("x", "t"));
  for (const std::string& e : events) EXPECT_EQ(e.rfind("bare", 0), std::string::npos) << e;
}

// A server dialect empties a table with its truncate statement.
TEST_F(TempTableTest, EmptyingStatementOfTheDialect) {
  struct Case {
    int databaseType;
    const char* statement;
  };
  const Case cases[] = {{0, "A run delete from `x`.`t` (exempt) (no change)"},
                        {1, "A run truncate table `x`.`t` (exempt) (no change)"}};
  for (const Case& k : cases) {
    TempTableQuery q;
    a->databaseType = k.databaseType;
    TempTableQuery::Table* t = stage(q, "t", a, b, {variantVector({1, "a"})});
    t->fill();
    events.clear();
    t->truncate();
    EXPECT_EQ(joined(events, "\n"), k.statement) << k.databaseType;
  }
}

// A failed fill leaves its transactions by the error: both roll back.
TEST_F(TempTableTest, FailingFillRollsBack) {
  TempTableQuery q;
  TempTableQuery::Table* t = stage(q, "t", a, b, {variantVector({1, "a"})});
  events.clear();
  static_cast<FakeQuery*>(t->sourceQuery.get())->reply.executeFails = true;
  EXPECT_EQ(codeOf([&] { t->fill(); }), 4192);
  EXPECT_EQ(joined(events, "\n"), "A begin\nB begin\nB rollback\nA rollback");
  EXPECT_TRUE(t->empty);
}

TEST_F(TempTableTest, FailingDropIsAWarning) {
  setSettingLogical("l_warn", 1);
  const std::string errors = errorsReported([&] {
    TempTableQuery q;
    stage(q, "t", a, b, {});
    a->fail("drop table `x`.`t`");
  });
  const std::string output = errors + testshell::drain(out);
  EXPECT_NE(output.find(" Warning> Could not drop table `x`.`t`"), std::string::npos) << output;
  // The failed drop leaves the name registered.
  EXPECT_TRUE(TempObjects::contains("x", "t"));
  TempObjects::erase("x", "t");
}

// A create that fails leaves no table behind: the name is free again.
TEST_F(TempTableTest, FailingCreateFreesTheName) {
  TempTableQuery q;
  a->fail("create temporary table `x`.`t` (\n `n` INTEGER(9,0) \n,`s` VARCHAR(20) \n) ");
  errorsReported([&] { EXPECT_EQ(codeOf([&] { stage(q, "t", a, b, {}); }), 4234); });
  EXPECT_TRUE(q.tables.empty());
  EXPECT_FALSE(TempObjects::contains("x", "t"));
}

// Without session temporary tables a stage opens a second, writable
// connection; its statements are not exempt from the session's checks.
TEST_F(TempTableTest, SecondConnectionWithoutTemporaryTables) {
  const NoTempPlatform platform(&events);
  URefPointer<ParamSession> owner(new ParamSession("owner", &events, &platform));
  owner->connectParams.fileName = "server.db";
  {
    TempTableQuery q;
    TempTableQuery::Table* t = stage(q, "t", owner, owner, {variantVector({5, "e"})});
    EXPECT_FALSE(t->temporary());
    EXPECT_EQ(platform.opened, 1);
    ASSERT_TRUE(t->session);
    EXPECT_NE(t->session.get(), owner.get());
    EXPECT_TRUE(t->session->writable);
    EXPECT_EQ(str(t->session->connectParams.fileName), "server.db");
    EXPECT_FALSE(TempObjects::contains("x", "t"));
    URefPointer<VekSqlQuery> last = owner->createQuery(false);
    SqlStatement statement(last.get());
    statement << "select * from t";
    q.prepare(last, statement);
    q.fillTables();
    EXPECT_FALSE(t->session);
    // Emptying opens a connection again.
    q.unExecute();
    EXPECT_EQ(platform.opened, 2);
  }
  EXPECT_EQ(joined(events, "\n"),
            "second run create table `x`.`t` (\n `n` INTEGER(9,0) \n,`s` VARCHAR(20) \n)  (no change)\n"
            "second run set transaction isolation level serializable\n"
            "second begin\nowner begin\n"
            "owner run select rows for t\n"
            "second run insert into `x`.`t` (`n`, `s`) values (?0,?1) [0=5,1=e] (no change)\n"
            "owner commit\nsecond commit\n"
            "second run truncate table `x`.`t` (no change)\n"
            "second run drop table `x`.`t` (no change)");
}

TEST_F(TempTableTest, ParametersReachEveryStage) {
  TempTableQuery q;
  TempTableQuery::Table* t1 = stage(q, "t1", a, b, {});
  TempTableQuery::Table* t2 = stage(q, "t2", a, c, {});
  URefPointer<VekSqlQuery> last = a->createQuery(false);
  SqlStatement statement(last.get());
  statement << "select 1";
  q.prepare(last, statement);
  q.setPtrInd(1, KivVariant("v"));
  for (VekQuery* each : {t1->sourceQuery.get(), t2->sourceQuery.get(), static_cast<VekQuery*>(last.get())})
    EXPECT_EQ(str(static_cast<ParamQuery*>(each)->values[1].toString()), "v");
  q.setKillable(false);
  EXPECT_FALSE(last->killable);
  EXPECT_FALSE(static_cast<ParamQuery*>(t2->sourceQuery.get())->killable);
  // A description from the first stage that has one, else the final query's.
  static_cast<ParamQuery*>(t2->sourceQuery.get())->described[0] = textColumn("second");
  param(last).described[0] = intColumn("final");
  param(last).described[5] = intColumn("final");
  EXPECT_EQ(str(q.param2sqlColumn(0).name), "second");
  EXPECT_EQ(str(q.param2sqlColumn(5).name), "final");
  EXPECT_EQ(q.getSession(), a.get());
  char buffer[8];
  struct Refusal {
    const char* name;
    std::function<void()> f;
    int code;
  };
  const Refusal refusals[] = {
      {"getPtrIndCapacity", [&] { q.getPtrIndCapacity(0, 1); }, 4172},
      {"ptrInds2buffer", [&] { q.ptrInds2buffer(buffer, 0, 1); }, 4173},
      {"buffer2ptrInds", [&] { q.buffer2ptrInds(buffer, 0, 1); }, 4174},
  };
  for (const Refusal& r : refusals) {
    std::string text;
    EXPECT_EQ(codeOf(r.f, &text), r.code) << r.name;
    EXPECT_EQ(text, "Not implemented") << r.name;
  }
}

// The parameter indicators are made and described in every stage and the
// final query; their lists come in stage order, the final query's last.
TEST_F(TempTableTest, ParameterIndicatorsOfEveryStage) {
  // A statement that uses parameter 1 (a statement query makes and
  // describes only the parameters its statement uses).
  auto withParameter = [](ParamSession* s, const char* text) {
    URefPointer<VekSqlQuery> query = s->createQuery(true);
    SqlStatement statement(query.get());
    statement << text;
    statement.addSelectItem(1, -1);
    return std::make_pair(query, statement);
  };
  TempTableQuery q;
  GVector<SqlColumn> columns;
  columns.append(intColumn("n"));
  for (std::pair<const char*, ParamSession*> t : {std::make_pair("t1", b.get()), std::make_pair("t2", c.get())}) {
    auto source = withParameter(t.second, "select n from s where s = ");
    source.first->prepare(source.second, 4);
    URefPointer<VekQuery> from(source.first.get());
    q.tables.emplace_back(new TempTableQuery::Table(t.first, a, "x", columns, from));
  }
  TempTableQuery::Table* t1 = q.tables[0].get();
  TempTableQuery::Table* t2 = q.tables[1].get();
  auto closing = withParameter(a, "select n from t2 where s = ");
  URefPointer<VekSqlQuery> last = closing.first;
  q.prepare(last, closing.second);
  q.createPtrInds(2);
  q.bindPtrInd(1, textColumn("p"));
  struct Case {
    const char* name;
    VekSqlQuery* query;
  };
  const Case cases[] = {{"t1", static_cast<VekSqlQuery*>(t1->sourceQuery.get())},
                        {"t2", static_cast<VekSqlQuery*>(t2->sourceQuery.get())},
                        {"final", last.get()}};
  std::vector<std::string> texts;
  for (const Case& k : cases) {
    ASSERT_EQ(k.query->ptrInds.size(), 2) << k.name;
    EXPECT_EQ(k.query->ptrInds[1].type, KV_String) << k.name;
    EXPECT_NE(k.query->ptrInds[0].type, KV_String) << k.name;
    const KivStringVector own = k.query->ptrInds2str();
    for (int i = 0; i < own.size(); ++i) texts.push_back(str(own[i]));
  }
  EXPECT_EQ(q.ptrInds2vec().size(), 6);
  const KivStringVector all = q.ptrInds2str();
  std::vector<std::string> got;
  for (int i = 0; i < all.size(); ++i) got.push_back(str(all[i]));
  EXPECT_EQ(got, texts);
  EXPECT_EQ(got.size(), 6u);
}

// As an insert-select source the stages are filled and the final query is
// appended to the head.
TEST_F(TempTableTest, InsertSelectOfTheFinalQuery) {
  TempTableQuery q;
  stage(q, "t1", a, b, {variantVector({1, "a"})});
  URefPointer<VekSqlQuery> last = a->createQuery(false);
  SqlStatement statement(last.get());
  statement << "select n, s from t1";
  q.prepare(last, statement);
  InsertSelectQuery copy(c, q, "", "target", testvalues::stringVector({"n", "s"}));
  EXPECT_FALSE(q.tables[0]->empty);
  EXPECT_EQ(str(copy.insertQuery->statement.sql), "insert into ``.`target`(`n`,`s`)\n   select n, s from t1");
  EXPECT_EQ(copy.insertQuery->getSession(), c.get());
}

}  // namespace vksql_composite_test
