// Tests of the built-in function Sql() through the command loop on a copy
// of a real database: rows as a table equal to what Python's sqlite3
// reads, counts, the "affected" table of a change, the wrong-argument,
// connection and statement failures, the reads-only rule of page input,
// and the page's budgets and the user's interrupt on running statements.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/time.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/values/kivmap.h"
#include "base/values/kivvariant.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagebudget.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlschema.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace dravex_sqlfunction_test {

using sqlitecopy::peerInteger;
using sqlitecopy::pythonCell;
using sqlitecopy::pythonRows;

class SqlFunctionTest : public sqlitecopy::SqliteCopyTest {
protected:
  void connect(const std::string& path, int mode = 0) {
    setLogical("l_info", 0);
    run(("connect dravex filename=\"" + path + "\"\n").c_str(), mode);
    ASSERT_EQ(reported, "");
  }
  // The shell table of that name; its rows as cells joined by "|" over
  // the given columns.
  std::vector<std::string> rows(const char* table, const std::vector<const char*>& columns) {
    std::vector<std::string> out;
    int type = 0;
    void* v = fnimnaValue(table, &type);
    if (type != WD_TABLE || !v) return out;
    VekTable t(static_cast<S_VATB*>(v));
    for (int r = 0; r < t.record()->nRow; ++r) {
      KivMap<KivString, KivVariant> row = t.rowAsCollection(r);
      std::string text;
      for (size_t c = 0; c < columns.size(); ++c) {
        auto it = row.find(columns[c]);
        text += (c ? "|" : "") + (it == row.end() ? std::string("missing") : pythonCell(it.value()));
      }
      out.push_back(text);
    }
    return out;
  }
  // Runs text as page input or as the user's, and closes what a stopped
  // call left open.
  void runAs(bool page, const char* text) {
    run(text, page ? CMFI_AUTO_STARTUP : 0);
    while (sh->inputDepth > 0) czcmfi();
  }
  // The user's connection to a copy, current for the page as well; its
  // file.
  std::string shareWithThePage() {
    const std::string file = copy();
    connect(file);
    URefPointer<VekSql> user = VekSql::instance(KivString());
    EXPECT_TRUE(user);
    if (!user) return file;
    user->ownerShell = sh;
    sqlitecopy::PageInput page;
    VekSql::setCurrentInstance(VekSql::findInstanceByConnectionId(user->connectionId));
    return file;
  }
  sqlite3* userHandle() {
    URefPointer<VekSql> user = VekSql::instance(KivString());
    return user ? static_cast<VekSqlite*>(user.get())->handle : nullptr;
  }
  int columnCount(const char* table) {
    int type = 0;
    void* v = fnimnaValue(table, &type);
    return type == WD_TABLE && v ? static_cast<S_VATB*>(v)->nCol : -1;
  }
};

TEST_F(SqlFunctionTest, RowsEqualThePeerCellByCell) {
  const std::string file = copy();
  connect(file);
  const char* sql = "select guid, compound_id, smiles from molecules order by guid";
  run((std::string("t = Sql(\"") + sql + "\")\n").c_str());
  EXPECT_EQ(reported, "");
  std::vector<std::string> peer = pythonRows(file, sql, true);
  ASSERT_EQ(peer.size(), 20u) << "python3 with sqlite3 is needed";
  std::vector<std::string> mine = rows("t", {"guid", "compound_id", "smiles"});
  ASSERT_EQ(mine.size(), 20u);
  for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], peer[i]) << i;
  EXPECT_NE(mine.front().find("Adinazolam"), std::string::npos);
  EXPECT_NE(mine.back().find("Ro05-2904"), std::string::npos);
}

TEST_F(SqlFunctionTest, StatementForms) {
  const std::string file = copy();
  connect(file);
  const long long chlorine = peerInteger(file, "select count(*) from molecules where smiles like '%Cl%'");
  ASSERT_EQ(chlorine, 16);
  struct Case {
    const char* text;
    const char* table;
    std::vector<const char*> columns;
    std::vector<std::string> rows;
  } cases[] = {
      {"a = Sql(\"select count(*) n from molecules where smiles like '%Cl%'\")\n", "a", {"n"}, {"int:16"}},
      {"b = Sql(\"with x as (select 1 as v) select * from x\")\n", "b", {"v"}, {"int:1"}},
      {"c = Sql(\"SELECT\\nguid from molecules where guid = (select min(guid) from molecules)\")\n", "c", {"guid"},
       {"int:" + std::to_string(peerInteger(file, "select min(guid) from molecules"))}},
      {"d = Sql(\"update molecules set smiles = smiles where smiles like '%Cl%'\")\n", "d", {"affected"},
       {"int:16"}},
      {"e = Sql(\"select guid from molecules where guid < 0\" mute)\n", "e", {"affected"}, {"int:16"}},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_EQ(reported, "") << c.text;
    EXPECT_EQ(rows(c.table, c.columns), c.rows) << c.text;
    EXPECT_EQ(columnCount(c.table), static_cast<int>(c.columns.size())) << c.text;
  }
}

// A column named by an expression keeps the expression as its shown name:
// the result's copy holds its own, and the result's, made in the scratch
// buffer, goes with the line that made it, whichever way it was used.
TEST_F(SqlFunctionTest, ColumnsNamedByExpressionsLeaveNothingBehind) {
  connect(copy());
  const char* lines[] = {
      "a = Sql(\"select count(*) from molecules\")\n",
      "print Nof(Sql(\"select guid * 2 from molecules\"))\n",
      "function f r_x\nreturn Sql(\"select max(guid) + 1 from molecules\")\nendfunction\nb = f(1)\n",
  };
  for (const char* line : lines) {
    for (int k = 0; k < 3; k++) run(line);
    EXPECT_EQ(reported, "") << line;
    EXPECT_EQ(bufferArrayExtraCount(), 0) << line;
  }
  for (const char* t : {"a", "b"}) {
    int type = 0;
    S_VATB* table = static_cast<S_VATB*>(fnimnaValue(t, &type));
    ASSERT_EQ(type, WD_TABLE) << t;
    ASSERT_EQ(table->nCol, 1) << t;
    const ArrayExtra* x = static_cast<const ArrayExtra*>(static_cast<S_VAAY*>(table->tb[0])->extra);
    ASSERT_NE(x, nullptr) << t;
    EXPECT_EQ(std::string(x->displayName.c_str()), t[0] == 'a' ? "count(*)" : "max(guid) + 1");
  }
}

TEST_F(SqlFunctionTest, Failures) {
  run("x = Sql(\"select 1\")\n");
  EXPECT_NE(reported.find("[1628] database client not connected."), std::string::npos) << reported;
  const std::string file = copy();
  connect(file);
  run("x = Sql(1 2)\n");
  EXPECT_NE(reported.find("[1635] wrong arguments. Syntax:\n Sql( <s_query> [mute] )\n"), std::string::npos)
      << reported;
  run("x = Sql(\"selec 1\")\n");
  EXPECT_NE(reported.find("[1629]"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << reported;
  run("x = Sql(\"select * from no_such_table\" mute)\n");
  EXPECT_EQ(reported.find("[1629]"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << reported;
  // off closes the connection after the statement, failed or not.
  run("x = Sql(\"selec 1\" off)\n");
  EXPECT_EQ(VekSql::instanceCount(), 0);
  connect(file);
  run("y = Sql(\"select 2 v\" off)\n");
  EXPECT_EQ(rows("y", {"v"}), std::vector<std::string>{"int:2"});
  EXPECT_EQ(VekSql::instanceCount(), 0);
  connect(file);
  run("l = Sql(off)\nprint l\n");
  EXPECT_EQ(VekSql::instanceCount(), 0);
  EXPECT_EQ(reported, "");
}

// The connecting forms: connected again with the connection's own file,
// never with empty parameters; the password is neither kept nor shown.
TEST_F(SqlFunctionTest, ConnectForms) {
  run("l = Sql(connect test)\nprint l\n");
  EXPECT_EQ(printed, "no \n");
  run("l = Sql(connect)\nprint l\n");
  EXPECT_EQ(printed, "no \n");
  EXPECT_NE(reported.find("[1627] Failed to connect to database: "), std::string::npos) << reported;
  const std::string file = copy();
  connect(file);
  URefPointer<VekSql> current = VekSql::instance(KivString());
  ASSERT_TRUE(current);
  current->disconnect();
  run("l = Sql(connect test)\nprint l\n");
  EXPECT_EQ(printed, "no \n");
  run("l = Sql(connect)\nprint l\nt = Sql(\"select count(*) n from molecules\")\n");
  EXPECT_EQ(printed, "yes \n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(rows("t", {"n"}), std::vector<std::string>{"int:20"});
  EXPECT_EQ(std::string(current->connectParams.fileName.c_str()), file);
  // Host, user, password and database name name no file: no connection.
  run("l = Sql(connect \"localhost\" \"ann\" \"secret\" \"db\")\nprint l\n");
  EXPECT_EQ(printed, "no \n");
  EXPECT_NE(reported.find("[1627] Failed to connect to database: "), std::string::npos) << reported;
  EXPECT_EQ(reported.find("secret"), std::string::npos) << reported;
  EXPECT_TRUE(current->connected);
  EXPECT_EQ(std::string(current->connectParams.fileName.c_str()), file);
  run("l = Sql(connect \"1.2.x\" \"ann\" \"secret\" \"db\")\n");
  EXPECT_NE(reported.find("Bad IP address"), std::string::npos) << reported;
  run("l = Sql(connect \"localhost\" \"'ann\" \"secret\" \"db\")\n");
  EXPECT_NE(reported.find("A quote in the user name"), std::string::npos) << reported;
  run("list dravex connect\n");
  EXPECT_EQ(printed.find("secret"), std::string::npos) << printed;
}

// A page reads a file it received; a change or a pragma is refused before
// it runs.
TEST_F(SqlFunctionTest, PageInputReadsOnly) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = std::string(pagePrivateDir()) + "page.dxvt";
  testshell::writeFile(priv, testshell::readFile(sqlitecopy::kCompounds));
  connect(priv, CMFI_AUTO_STARTUP);
  run("p = Sql(\"select count(*) n from molecules\")\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(rows("p", {"n"}), std::vector<std::string>{"int:20"});
  for (const char* text : {"q = Sql(\"insert into molecules(guid) values (999)\")\n",
                           "q = Sql(\"pragma table_info(molecules)\")\n",
                           "q = Sql(\"delete from molecules\" mute)\n"}) {
    run(text, CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << text << reported;
  }
  EXPECT_EQ(peerInteger(priv, "select count(*) from molecules"), 20);
  // The session's own rules are back after the statement.
  URefPointer<VekSql> s = VekSql::instance("page");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->execQuery("create temp table scratch (a)"));
}

// A statement of a page on a session that reads only already leaves it
// reading only.
TEST_F(SqlFunctionTest, PageInputLeavesReadsOnlyOn) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string priv = std::string(pagePrivateDir()) + "page.dxvt";
  testshell::writeFile(priv, testshell::readFile(sqlitecopy::kCompounds));
  connect(priv, CMFI_AUTO_STARTUP);
  URefPointer<VekSql> s = VekSql::instance("page");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->allowReadsOnly(true));
  run("p = Sql(\"select count(*) n from molecules\")\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_FALSE(s->execQuery("create temp table scratch (a)"));
  ASSERT_TRUE(s->allowReadsOnly(false));
  EXPECT_TRUE(s->execQuery("create temp table scratch (a)"));
}

// A page's statements on the user's own writable connection read only:
// every change, also inside a common table expression, after a first
// statement or through an attached file, is refused; a recursive read
// runs; the user's changes work afterwards.
TEST_F(SqlFunctionTest, PageInputOnTheUsersConnectionReadsOnly) {
  ASSERT_EQ(pageMakePrivateDir(), 1);
  const std::string made = std::string(pagePrivateDir()) + "x.db";
  const std::string file = copy();
  connect(file);
  URefPointer<VekSql> user = VekSql::instance(KivString());
  ASSERT_TRUE(user);
  user->ownerShell = sh;  // the page runs in the user's viewer
  {
    // The page's own current connection made the user's one.
    sqlitecopy::PageInput page;
    VekSql::setCurrentInstance(VekSql::findInstanceByConnectionId(user->connectionId));
  }
  for (const std::string& text : {std::string("delete from molecules"),
                                  std::string("with x as (select 1) delete from molecules"),
                                  std::string("insert into molecules(guid) values (999) returning guid"),
                                  std::string("create temp table t (a)"), std::string("begin"),
                                  std::string("savepoint a"), std::string("attach '") + made + "' as x",
                                  std::string("vacuum into '") + made + "'", std::string("pragma query_only=0"),
                                  std::string("pragma page_size=1024"),
                                  std::string("update sqlite_master set sql='x' where name='molecules'"),
                                  std::string("select fts3_tokenizer('simple')")}) {
    run(("q = Sql(\"" + text + "\")\n").c_str(), CMFI_AUTO_STARTUP);
    EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << text << reported;
  }
  run("q = Sql(\"select 1; delete from molecules\")\n", CMFI_AUTO_STARTUP);
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 20);
  EXPECT_FALSE(sqlitecopy::fileThere(made));
  run("r = Sql(\"with recursive c(n) as (select 1 union all select n + 1 from c where n < 3) select count(*) k "
      "from c\")\n",
      CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(rows("r", {"k"}), std::vector<std::string>{"int:3"});
  run("u = Sql(\"insert into molecules(guid, compound_id) values (999, 'user')\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules"), 21);
}

// A page reads a full-text table of the user's connection: the module's
// own set-up passes the reads-only rule, a change of the table does not.
TEST_F(SqlFunctionTest, PageInputReadsFullTextTables) {
  const std::string file = copy();
  connect(file);
  URefPointer<VekSql> user = VekSql::instance(KivString());
  ASSERT_TRUE(user);
  KivStringVector columns(0);
  columns.append("compound_id");
  ASSERT_TRUE(user->createIndex(SqlIndex(IndexFulltext, "molecules", columns, KivString())));
  // A new connection meets the full-text table first under the page's rule.
  int index = -1;
  ASSERT_TRUE(VekSql::instance(KivString(), &index));
  user = URefPointer<VekSql>();
  VekSql::removeInstance(index);
  connect(file);
  user = VekSql::instance(KivString());
  ASSERT_TRUE(user);
  user->ownerShell = sh;
  {
    sqlitecopy::PageInput page;
    VekSql::setCurrentInstance(VekSql::findInstanceByConnectionId(user->connectionId));
  }
  run("k = Sql(\"select count(*) n from molecules_fullts where molecules_fullts match 'adinazolam'\")\n",
      CMFI_AUTO_STARTUP);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(rows("k", {"n"}), std::vector<std::string>{"int:1"});
  run("d = Sql(\"delete from molecules_fullts\")\n", CMFI_AUTO_STARTUP);
  EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << reported;
  EXPECT_EQ(peerInteger(file, "select count(*) from molecules_fullts"), 20);
}

// A statement without end (a recursive common table expression).
const char kEndless[] = "with recursive c(n) as (select 1 union all select n + 1 from c)";

// Interrupts the connection's statement when it still runs after 30 s: a
// statement nothing stops fails its test instead of hanging it.
class Watchdog {
public:
  explicit Watchdog(sqlite3* db)
      : thread_([this, db] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!woken_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) sqlite3_interrupt(db);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  std::thread thread_;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A page's statement that runs on is stopped by the time budget: the
// page sees the budget's message, the rest of the call does not run, and
// the next call does. A statement changing rows that the budget stops
// leaves none of them changed.
// query dravex under page input: the same budget stops an endless
// statement through SQLite's progress handler.
TEST_F(SqlFunctionTest, ThePageTimeBudgetStopsAQueryCommand) {
  shareWithThePage();
  runAs(false, "PAGE.timeBudgetMs = 300\n");
  sqlite3* db = userHandle();
  ASSERT_NE(db, nullptr);
  {
    Watchdog watchdog(db);
    const auto start = std::chrono::steady_clock::now();
    runAs(true, ("query dravex \"" + std::string(kEndless) + " select count(*) k from c\"\n").c_str());
    EXPECT_LT(secondsSince(start), 30);
  }
  EXPECT_NE(reported.find("[3266] a script from a web page ran for more than 0.3 s"), std::string::npos)
      << reported;
  runAs(true, "print \"page\"\n");
  EXPECT_EQ(printed, "page \n");
}

TEST_F(SqlFunctionTest, ThePageTimeBudgetStopsAStatement) {
  const std::string file = shareWithThePage();
  runAs(false, "PAGE.timeBudgetMs = 300\n");
  ASSERT_TRUE(VekSql::instance(KivString())->execQuery("create table t (n)"));
  sqlite3* db = userHandle();
  ASSERT_NE(db, nullptr);
  const char kMessage[] = "[3266] a script from a web page ran for more than 0.3 s and was stopped";
  {
    Watchdog watchdog(db);
    const auto start = std::chrono::steady_clock::now();
    runAs(true, ("r = Sql(\"" + std::string(kEndless) + " select count(*) k from c\")\nprint \"after\"\n").c_str());
    EXPECT_LT(secondsSince(start), 30);
  }
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find(kMessage), std::string::npos) << reported;
  EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << reported;
  runAs(true, "print \"page\"\n");
  EXPECT_EQ(printed, "page \n");
  // The page may change no rows: the budget's stop of a change is seen on
  // the connection itself, under a page call.
  URefPointer<VekSql> user = VekSql::instance(KivString());
  ASSERT_TRUE(user);
  const std::string insert = "insert into t " + std::string(kEndless) + " select n from c";
  bool ran = true;
  std::string said;
  {
    Watchdog watchdog(db);
    pageBudgetEnter();
    sqlitecopy::PageInput page;
    said = errorsReported([&] { ran = user->execQuery(insert.c_str()); });
    pageBudgetLeave();
  }
  EXPECT_FALSE(ran);
  EXPECT_NE(said.find(kMessage), std::string::npos) << said;
  EXPECT_EQ(peerInteger(file, "select count(*) from t"), 0);
  // The user's statements go on without a budget.
  runAs(false, "u = Sql(\"insert into t values (1)\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(peerInteger(file, "select count(*) from t"), 1);
}

void raiseInterrupt(int) {
  if (sh) sh->userInterrupt = 1;
}

// The user's interrupt stops the user's statement that runs on; its rows
// are not changed and the connection answers the next statement.
TEST_F(SqlFunctionTest, TheUsersInterruptStopsAStatement) {
  const std::string file = copy();
  connect(file);
  runAs(false, "u = Sql(\"create table t (n)\")\n");
  ASSERT_EQ(reported, "");
  sqlite3* db = userHandle();
  ASSERT_NE(db, nullptr);
  struct sigaction on = {}, before = {};
  on.sa_handler = raiseInterrupt;
  ASSERT_EQ(sigaction(SIGALRM, &on, &before), 0);
  itimerval in200ms = {};
  in200ms.it_value.tv_usec = 200000;
  {
    Watchdog watchdog(db);
    ASSERT_EQ(setitimer(ITIMER_REAL, &in200ms, nullptr), 0);
    runAs(false,
          ("u = Sql(\"insert into t " + std::string(kEndless) + " select n from c\")\nprint \"after\"\n").c_str());
  }
  sigaction(SIGALRM, &before, nullptr);
  EXPECT_NE(reported.find("interrupted"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << reported;
  EXPECT_EQ(sh->userInterrupt, 0);
  EXPECT_EQ(peerInteger(file, "select count(*) from t"), 0);
  runAs(false, "u = Sql(\"insert into t values (1)\")\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(peerInteger(file, "select count(*) from t"), 1);
}

// A page's statement that builds a value beyond the memory budget fails
// with the budget's message before SQLite takes it, at once or growing;
// the viewer goes on. SQLite's heap limit is the process's: it is back to
// none after the page's statement, and the user's statements run beyond
// the budget.
TEST_F(SqlFunctionTest, ThePageMemoryBudgetHoldsSqlitesHeap) {
  shareWithThePage();
  ASSERT_EQ(sqlite3_hard_heap_limit64(-1), 0);
  const std::string statements[] = {
      "select length(randomblob(300000000)) n",
      "select length(printf('%.*c', 300000000, 'x')) n",
      std::string("with recursive c(n) as (select 1 union all select n + 1 from c where n < 400) ") +
          "select length(group_concat(hex(zeroblob(500000)), '')) n from c",
  };
  for (const std::string& sql : statements) {
    runAs(true, ("m = Sql(\"" + sql + "\")\nprint \"after\"\n").c_str());
    EXPECT_EQ(printed, "after \n") << sql;
    EXPECT_NE(reported.find("[3265] a script from a web page may take no more than 256 MB for its values"),
              std::string::npos)
        << sql << reported;
    EXPECT_NE(reported.find("[1634] unable to process the query"), std::string::npos) << sql << reported;
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), 0) << sql;
    EXPECT_EQ(sqlite3_soft_heap_limit64(-1), 0) << sql;
    runAs(true, "m = Sql(\"select 5 n\")\n");
    EXPECT_EQ(reported, "") << sql;
    EXPECT_EQ(rows("m", {"n"}), std::vector<std::string>{"int:5"}) << sql;
  }
  runAs(false, "PAGE.memoryBudgetMb = 8\n");
  const char kSixteen[] = "m = Sql(\"select length(randomblob(16000000)) n\")\n";
  runAs(true, kSixteen);
  EXPECT_NE(reported.find("[3265] a script from a web page may take no more than 8 MB"), std::string::npos)
      << reported;
  runAs(false, kSixteen);
  EXPECT_EQ(reported, "");
  EXPECT_EQ(rows("m", {"n"}), std::vector<std::string>{"int:16000000"});
}

}  // namespace dravex_sqlfunction_test
