// A recording fake SQL back-end for tests: FakeSession logs every statement
// text that reaches it (through execQuery, prepareQuery or a query made by
// createQuery) and answers from a table of scripted replies; FakeQuery
// plays the scripted rows; FakePlatform is an inert dialect. Also the
// fields built in one expression that the SQL tests share.
#ifndef VKB_TESTS_SQL_CLIENT_SQLFAKE_H
#define VKB_TESTS_SQL_CLIENT_SQLFAKE_H

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/io/kiverror.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"

namespace sqlfake {

// A field of the given name, type and flags, stored under sqlName when
// one is given.
inline SqlField field(const char* name, KivVariantType type, int flags = 0, const char* sqlName = nullptr) {
  SqlField f(KivString(name), type, 0);
  f.flags = flags;
  if (sqlName) f.sqlName_ = KivString(sqlName);
  return f;
}

inline SqlFieldVector fields(std::initializer_list<SqlField> list) {
  SqlFieldVector v(0);
  for (const SqlField& f : list) v.append(f);
  return v;
}

// The code of the error f throws, 0 when it throws none; the error's text
// and details through the pointers given.
template <class F>
int codeOf(F f, std::string* text = nullptr, std::string* details = nullptr) {
  try {
    f();
  } catch (const KivError& e) {
    if (text) *text = e.message().c_str();
    if (details) *details = e.details().c_str();
    return e.code();
  }
  return 0;
}

// A dialect whose operations do nothing; the name, the read-only isolation
// flag and the parameter text (the prefix and the data number: "?3",
// ":p3") are the caller's.
class FakePlatform : public SqlPlatform {
public:
  explicit FakePlatform(const char* name = "Fake", bool readOnlyRepeatableRead = false, const char* prefix = "?")
      : SqlPlatform(name, 9, 1000, false, false, readOnlyRepeatableRead, 64, '`', "ifnull", "now()", false),
        prefix(prefix) {}
  VekSql* getSession(const DBConnectParams&) const override { return nullptr; }
  const void* getIcon() const override { return nullptr; }
  KivString dBConnectParams2name(const DBConnectParams& p) const override { return p.fileName; }
  KivString str2date(const KivString& text) const override { return text; }
  void addDateFunc(VekSqlQuery&, const SqlStatement&, const SqlStatement&) const override {}
  KivString addPlaceholder(unsigned dataNum) const override { return prefix + KivString::number(dataNum); }
  void* allocateInd() const override { return nullptr; }
  void freeInd(void*) const override {}
  void setNull(void*) const override {}
  void setNotNull(void*) const override {}
  bool isNull(void*) const override { return false; }
  void* allocateDataSize() const override { return nullptr; }
  void freeDataSize(void*) const override {}
  void setDataSize(void*, uint64_t) const override {}
  uint64_t getDataSize(void*) const override { return 0; }

  KivString prefix;
};

inline const FakePlatform* fakePlatform() {
  static const FakePlatform platform;
  return &platform;
}

// How the session answers one statement text. A text without a reply is
// a statement that runs and yields nothing.
struct Reply {
  bool prepareFails = false;  // prepare throws VekSqlQuery::Error 4234 "prepare"
  bool executeFails = false;  // execute throws VekSqlQuery::Error 4192 "execute"
  int kind = -1;              // the statement kind; -1: SqlStatement::getType
  std::vector<KivVariantVector> rows;  // the rows fetchRow delivers
  int endFetch = 2;           // fetchRow after the rows: 2 done, 0 a failure
  bool finalizeFails = false;
};

// A reply of a statement that yields the given rows.
inline Reply rowsReply(std::vector<KivVariantVector> rows) {
  Reply r;
  r.kind = SqlStatement::RowYielding;
  r.rows = std::move(rows);
  return r;
}

inline Reply failingReply() {
  Reply r;
  r.prepareFails = true;
  return r;
}

class FakeQuery;

class FakeSession : public VekSql {
public:
  explicit FakeSession(bool isConnected = true, const SqlPlatform* platform = fakePlatform(),
                       bool transactionsRequired = false)
      : VekSql(0, platform, transactionsRequired) {
    connected = isConnected;
  }

  // The scripted reply of a text.
  Reply replyFor(const std::string& text) const {
    auto it = replies.find(text);
    return it == replies.end() ? Reply() : it->second;
  }
  void answer(const std::string& text, Reply reply) { replies[text] = std::move(reply); }
  void fail(const std::string& text) { replies[text] = failingReply(); }
  // The log as one text, the statements joined by "|".
  std::string logText() const {
    std::string s;
    for (size_t i = 0; i < log.size(); ++i) s += (i ? "|" : "") + log[i];
    return s;
  }
  // The statements of the log without those of the transaction scopes
  // (begin, commit, rollback, set transaction ...).
  std::vector<std::string> work() const {
    std::vector<std::string> w;
    for (const std::string& s : log)
      if (s != "begin" && s != "commit" && s != "rollback" && s.rfind("set transaction", 0) != 0) w.push_back(s);
    return w;
  }
  // The same joined by "|".
  std::string workText() const {
    std::string s;
    for (const std::string& line : work()) s += (s.empty() ? "" : "|") + line;
    return s;
  }

  bool connect_v(const DBConnectParams& params) override {
    connectedWith = params;
    return connectAnswer;
  }
  bool disconnect_v() override {
    ++disconnects;
    return true;
  }
  void ping() override {
    ++pings;
    if (dropOnPing) connected = false;
  }
  URefPointer<VekSqlQuery> createQuery(bool bindParameters) override;
  KivString schemasQuery() const override { return KivString(); }
  bool schemaWritable(const KivString&) override { return true; }
  KivString columnsQuery(const KivString&, const KivString&) const override { return KivString(); }
  KivString changePasswordQuery(const KivString&, const KivString&) const override { return KivString(); }
  bool hasFulltextSearch() const override { return false; }
  KivString lastError() override { return KivString(lastErrorText.c_str()); }
  int nofRowsAffected() override { return rowsAffected; }
  int64_t lastInsertId() override { return insertId; }
  URefPointer<VekSqlQuery> prepareQuery(const KivString& text, unsigned flags) override;
  bool printEscapedTo(KivString& out, const KivVariant& value) override {
    out += value.toString();
    return true;
  }
  KivString autoIncrementDeclaration() override { return "autoincrement"; }
  KivStringVector tableList(const KivString&) override { return tables; }
  // Catalogue slots: each schema query is a bound-parameter query whose
  // text is the slot's name ("indexQuery"), answered by its scripted reply.
  URefPointer<VekSqlQuery> schemaQuery(const char* name);
  URefPointer<VekSqlQuery> tablesQuery(bool) override { return schemaQuery("tablesQuery"); }
  URefPointer<VekSqlQuery> viewsQuery() override { return schemaQuery("viewsQuery"); }
  URefPointer<VekSqlQuery> matViewsQuery() override {
    return withMatViews ? schemaQuery("matViewsQuery") : URefPointer<VekSqlQuery>();
  }
  URefPointer<VekSqlQuery> primaryKeyQuery() override { return schemaQuery("primaryKeyQuery"); }
  URefPointer<VekSqlQuery> alternateKeyQuery() override { return schemaQuery("alternateKeyQuery"); }
  URefPointer<VekSqlQuery> indexQuery() override { return schemaQuery("indexQuery"); }
  URefPointer<VekSqlQuery> foreignKeyFromQuery() override { return schemaQuery("foreignKeyFromQuery"); }
  URefPointer<VekSqlQuery> foreignKeyToQuery() override { return schemaQuery("foreignKeyToQuery"); }
  URefPointer<VekSqlQuery> indexExistsQuery() override { return schemaQuery("indexExistsQuery"); }
  URefPointer<VekSqlQuery> constraintExistsQuery() override { return schemaQuery("constraintExistsQuery"); }
  URefPointer<VekSqlQuery> tableCommentQuery() override { return schemaQuery("tableCommentQuery"); }
  URefPointer<VekSqlQuery> columnCommentQuery() override { return schemaQuery("columnCommentQuery"); }
  int table2privilege(const KivString& schema, const KivString& table, int) override {
    privilegeAsked.emplace_back(schema, table);
    return privilege;
  }
  SqlFieldVector describeTable(const KivString&, unsigned request, int* keyPosition) override {
    describeRequests.push_back(request);
    if (keyPosition) *keyPosition = describedKey;
    return described;
  }
  GVector<SqlIndex> tableIndexList(const KivString&) override { return indexList; }
  bool createUser(const KivString&, const KivString&, const KivString&) override { return false; }
  bool dropUser(const KivString&, const KivString&) override { return false; }
  KivStringVector databaseList() override { return KivStringVector(); }
  bool setPassword(const KivString&, const KivString&, const KivString&) override { return false; }
  bool useDatabase(const KivString&) override { return false; }
  SqlDatabaseContent userDatabaseAccess(const KivString&, const KivString&) override;

  std::vector<std::string> log;  // statement texts in the order they arrived
  std::map<std::string, Reply> replies;
  std::string lastErrorText;     // what lastError answers
  int rowsAffected = 0;
  int64_t insertId = 0;
  int pings = 0;
  bool dropOnPing = false;       // ping finds the connection gone
  int disconnects = 0;
  bool connectAnswer = true;
  DBConnectParams connectedWith;
  int executes = 0;              // queries executed
  int finalizes = 0;             // queries finalized
  int interrupts = 0;            // tryInterrupt calls
  // Catalogue answers.
  KivStringVector tables;        // tableList
  bool withMatViews = false;     // matViewsQuery gives a query
  int privilege = 0;             // table2privilege
  std::vector<std::pair<KivString, KivString>> privilegeAsked;
  SqlFieldVector described;      // describeTable
  int describedKey = -1;
  std::vector<unsigned> describeRequests;
  GVector<SqlIndex> indexList;   // tableIndexList
  // The bound values of the last schema query of each name.
  std::map<std::string, std::vector<std::pair<int, KivVariant>>> schemaBindings;
};

class FakeQuery : public VekSqlQuery {
public:
  FakeQuery(FakeSession* session, bool bindParameters) : VekSqlQuery(session, bindParameters), fake(session) {}

  // Logs the text and takes its reply; a failing prepare prints the
  // session's error report unless flag 1 is given.
  void prepare(const SqlStatement& s, unsigned flags) override {
    statement = s;
    std::string text(s.sql.c_str());
    fake->log.push_back(text);
    reply = fake->replyFor(text);
    if (reply.prepareFails) {
      if (!(flags & 1)) fake->sqlError();
      throw VekSqlQuery::Error(4234, "prepare", KivString());
    }
    status = Prepared;
    statementKind = reply.kind >= 0 ? reply.kind : statement.getType();
  }
  void execute(bool) override {
    ++fake->executes;
    if (reply.executeFails) throw VekSqlQuery::Error(4192, "execute", KivString());
    status = Executing;
    rowCount = 0;
    next = 0;
  }
  int fetchRow() override {
    if (next < reply.rows.size()) {
      ++next;
      return 1;
    }
    return reply.endFetch;
  }
  bool finalize() override {
    ++fake->finalizes;
    return !reply.finalizeFails;
  }
  bool bindField(int position, const KivVariant& value) override {
    bound.emplace_back(position, value);
    fake->schemaBindings[std::string(statement.sql.c_str())] = bound;
    return true;
  }
  bool resetBindings() override {
    bound.clear();
    return true;
  }
  bool tryInterrupt() override {
    ++fake->interrupts;
    return false;
  }
  void setRow(unsigned) override {
    if (next > 0 && next <= reply.rows.size()) row = reply.rows[next - 1];
  }
  // Parameters are not described; the storage binds keep nothing.
  SqlColumn param2sqlColumn(int) const override { return SqlColumn(); }
  SqlColumn result2sqlColumn(int) const override { return SqlColumn(); }
  void bind(int, int32_t*&, void*&) override {}
  void bind(int, double*&, void*&) override {}
  void bind(int, char*&, uint64_t, void*&) override {}
  void bind(int, char*&, uint64_t, void*&, void*&) override {}
  void bind(int, uint64_t, bool, void*&) override {}
  void setLob_(int, const char*, uint64_t) override {}

  FakeSession* fake;
  Reply reply;
  size_t next = 0;  // rows delivered so far
  std::vector<std::pair<int, KivVariant>> bound;
};

// Nothing is recorded of any user's rights.
inline SqlDatabaseContent FakeSession::userDatabaseAccess(const KivString&, const KivString&) {
  return SqlDatabaseContent();
}

inline URefPointer<VekSqlQuery> FakeSession::createQuery(bool bindParameters) {
  return URefPointer<VekSqlQuery>(new FakeQuery(this, bindParameters));
}

inline URefPointer<VekSqlQuery> FakeSession::schemaQuery(const char* name) {
  URefPointer<VekSqlQuery> query(new FakeQuery(this, true));
  SqlStatement s(query.get());
  s << name;
  query->prepare(s, 4);
  return query;
}

inline URefPointer<VekSqlQuery> FakeSession::prepareQuery(const KivString& text, unsigned flags) {
  URefPointer<VekSqlQuery> query = createQuery(false);
  SqlStatement s(query.get());
  s << text;
  query->prepare(s, flags);
  return query;
}

}  // namespace sqlfake

#endif
