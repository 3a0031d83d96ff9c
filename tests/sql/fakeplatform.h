// A dialect, a session and a statement query that touch no database: the
// platform names parameters by a prefix and the data number ("?3" or
// ":p3"), the session is connected from the start, the query only holds
// its statement. For the statement texts and the object-name rules.
#ifndef VKB_TESTS_SQL_FAKEPLATFORM_H
#define VKB_TESTS_SQL_FAKEPLATFORM_H

#include "base/kivstring.h"
#include "base/kivstringvector.h"
#include "base/kivvariant.h"
#include "sql/sqlplatform.h"
#include "sql/vksql.h"
#include "sql/vksqlquery.h"

namespace fakeplatform {

// Builds placeholder text and answers nearly every other call with a fixed value, so statement
// code can run with no server behind it. A test makes the platform first, passes its address to
// the session and then the session's to the query, because neither the platform nor the session
// hands out a working object of the next kind. Values passed to the overrides are dropped, so
// nothing set or bound can be read back.
class Platform : public SqlPlatform {
public:
  explicit Platform(const char* prefix)
      : SqlPlatform("Fake", 1, 1000, false, true, false, 64, '`', "coalesce", "now()", false), prefix(prefix) {}
  VekSql* getSession(const DBConnectParams&) const override { return nullptr; }
  const void* getIcon() const override { return nullptr; }
  KivString dBConnectParams2name(const DBConnectParams&) const override { return KivString(); }
  KivString str2date(const KivString& text) const override { return text; }
  void addDateFunc(VekSqlQuery&, const SqlStatement&, const SqlStatement&) const override {}
  // The number is appended as it comes, with no offset: prefix "?" gives "?0" for 0 and "?12" for
  // 12.
  KivString addPlaceholder(unsigned dataNum) const override { return prefix + KivString::number(dataNum); }
  // Nothing is allocated here, so freeInd has nothing to release and isNull stays false even after
  // setNull.
  void* allocateInd() const override { return nullptr; }
  void freeInd(void*) const override {}
  void setNull(void*) const override {}
  void setNotNull(void*) const override {}
  bool isNull(void*) const override { return false; }
  void* allocateDataSize() const override { return nullptr; }
  void freeDataSize(void*) const override {}
  void setDataSize(void*, uint64_t) const override {}
  uint64_t getDataSize(void*) const override { return 0; }

  // Read anew on each addPlaceholder call, so a change affects only placeholders made afterwards.
  KivString prefix;
};

class Session : public VekSql {
public:
  // The flag is inherited, so it can only be set in the body, once the base constructor has run;
  // connect_v is not involved.
  explicit Session(const SqlPlatform* platform) : VekSql(1, platform, false) { connected = true; }
  bool connect_v(const DBConnectParams&) override { return true; }
  bool disconnect_v() override { return true; }
  void ping() override {}
  // Yields an empty pointer, as prepareQuery does; a test constructs Query directly instead.
  URefPointer<VekSqlQuery> createQuery(bool) override { return URefPointer<VekSqlQuery>(); }
  KivString schemasQuery() const override { return KivString(); }
  bool schemaWritable(const KivString&) override { return true; }
  KivString columnsQuery(const KivString&, const KivString&) const override { return KivString(); }
  KivString changePasswordQuery(const KivString&, const KivString&) const override { return KivString(); }
  bool hasFulltextSearch() const override { return false; }
  KivString lastError() override { return KivString(); }
  int nofRowsAffected() override { return 0; }
  int64_t lastInsertId() override { return 0; }
  URefPointer<VekSqlQuery> prepareQuery(const KivString&, unsigned) override { return URefPointer<VekSqlQuery>(); }
  // Returns false and leaves the output string untouched.
  bool printEscapedTo(KivString&, const KivVariant&) override { return false; }
  KivString autoIncrementDeclaration() override { return KivString(); }
  KivStringVector tableList(const KivString&) override { return KivStringVector(); }
  bool createUser(const KivString&, const KivString&, const KivString&) override { return false; }
  bool dropUser(const KivString&, const KivString&) override { return false; }
  KivStringVector databaseList() override { return KivStringVector(); }
  bool setPassword(const KivString&, const KivString&, const KivString&) override { return false; }
  bool useDatabase(const KivString&) override { return false; }
};

// Destroy the query before its session (the session counts it).
class Query : public VekSqlQuery {
public:
  Query(VekSql* session, bool bindParameters) : VekSqlQuery(session, bindParameters) {}
  void prepare(const SqlStatement&, unsigned) override {}
  void execute(bool) override {}
  // 2 means the end of the rows, where 1 would be a row and 0 a failed step, so a loop that runs
  // while the result is 1 ends before its first pass.
  int fetchRow() override { return 2; }
  bool finalize() override { return true; }
  // Accepts every position, negative ones included, and keeps no value.
  bool bindField(int, const KivVariant&) override { return true; }
  void resetBindings() override {}
  void tryInterrupt() override {}
  void setRow(unsigned) override {}
};

}  // namespace fakeplatform

#endif
