// The abstract SQL session VekSql: its connection state, transaction and
// open-query bookkeeping, the virtual interface every back-end fills in,
// the registry of open sessions with the current one, and the error values,
// transaction scopes and query-interrupt registration that work on it.
#ifndef VKB_SQL_CLIENT_VKSQL_H
#define VKB_SQL_CLIENT_VKSQL_H

#include <cstdint>
#include <initializer_list>

#include "base/io/kiverror.h"    // VekSqlError derives from it
#include "base/values/gvector.h"
#include "base/values/kivdate.h"     // transactionStart, LastChange::time
#include "base/values/kivmap.h"      // contentCache
#include "base/values/kivpointer.h"  // sessions and queries are counted
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "sql/client/vkcommon.h"      // Root, UnCopiable
#include "sql/client/vkcommon_msg.h"  // Locally (SetKillQuery)
#include "sql/client/vkcommon_sem.h"  // Semaphore (the session's lock)

class KivBitSet;
class KivTable;
class KivVariant;
class KivVariantVector;
class SqlDatabaseContent;
class SqlColumn;
class SqlField;
class SqlFieldVector;
class SqlPlatform;
class VekSql;
class VekSqlQuery;
class DravexHive;
struct KivTableOperation;
struct KivTableOperationStack;
struct SqlForeignKey;
struct SqlIndex;
struct SqlRoleGrant;
struct SqlTableHints;
class TableSignature;
class VekTable;
template <class T> class NumVector;
template <class K, class V> class KivMap;
struct S_DRAVEX_KEY_TABLE;
enum DravexKeyBit : uint32_t;
enum KivVariantType : int;
enum SqlIndexType : int32_t;
enum AccessSetMode : int32_t;

typedef int SqlDatabaseType;  // 0 a local SQLite file, 1 a server database
typedef int SqlCreateMode;    // bit 1: only when the table does not exist yet
typedef int SqlDropMode;      // bit 1: only when the table exists

// Connection parameters; a plain value, all members empty when made.
struct DBConnectParams {
  KivString host;
  uint16_t port = 0;
  KivString database;
  KivString fileName;
  KivString user;
  KivString password;  // never printed; wiped when the record is released

  DBConnectParams() = default;
  DBConnectParams(const DBConnectParams& o) = default;
  DBConnectParams& operator=(const DBConnectParams& o);
  ~DBConnectParams();

  // Throws VekSqlError 4904 (host begins with a digit and is no IPv4
  // address), 4897 (host not a name) or 4938 (a quote at either end of
  // the user name).
  void qc() const;
};

// Any error of the SQL layer.
class VekSqlError : public KivError {
public:
  VekSqlError(unsigned short code, const KivString& text, const KivString& details);
  static void ping(VekSql* session);  // the session's virtual ping
};

// "[code] text", then a line break and the details when both are present.
KivString kivErrorText(const KivError& e);

// The reference count of a session, counted by URefPointer<VekSql>. The
// release of the last reference of a session that is still in a
// transaction scope or has live queries reports it and keeps the session
// (the count stays 0, the object is not destroyed under its users).
class SessionRefCount {
public:
  explicit SessionRefCount(const VekSql* owner) : owner_(owner) {}
  SessionRefCount(const SessionRefCount&) = delete;
  SessionRefCount& operator=(const SessionRefCount&) = delete;
  operator int() const { return n_; }
  int operator++() { return ++n_; }
  // The count after the release; 1 instead of 0 when the session is kept.
  int operator--();

private:
  int n_ = 0;
  const VekSql* owner_;
};

class VekSql : public Virova_ri::Root, public Virova_ri::UnCopiable {
public:
  // An error of a session: the back-end's message as details, or
  // "no connection" added to the text of a disconnected session.
  class Error : public VekSqlError {
  public:
    Error(unsigned short code, const KivString& text, VekSql* session);
  };

  // The time of the last change made to any database through the system.
  struct LastChange {
    static KivDate time;
    static void set();
  };

  // Registers a query as the target of a user interrupt for its lifetime;
  // an interrupt that happened meanwhile is recorded at its end and thrown
  // by the next step of a query (throwPendingInterrupt), never from the
  // destructor.
  class SetKillQuery {
  public:
    SetKillQuery(VekSqlQuery* query, void (*const& kill)(VekSql*));
    ~SetKillQuery();
    SetKillQuery(const SetKillQuery&) = delete;
    SetKillQuery& operator=(const SetKillQuery&) = delete;

    static Virova_ri::Semaphore sem;
    static uint16_t level;

  private:
    Virova_ri::Locally<VekSql*>* session_;
    Virova_ri::Locally<void (*)(VekSql*)>* kill_;
    Virova_ri::Locally<bool>* killed_;
    int uncaught_;  // exceptions in flight at construction
  };

  VekSql(SqlDatabaseType type, const SqlPlatform* platform, bool transactionsRequired);
  ~VekSql() override;

  // ---- the back-end's interface
  virtual bool connect_v(const DBConnectParams& params) = 0;
  virtual bool disconnect_v() = 0;
  virtual void ping() = 0;
  virtual URefPointer<VekSqlQuery> createQuery(bool bindParameters) = 0;
  virtual bool catalogPrepStmt() const;  // true
  virtual KivString schemasQuery() const = 0;
  virtual bool schemaWritable(const KivString& schema) = 0;
  virtual KivString tablePerformanceOptions(bool flag) const;  // null
  virtual void getTableParams(const KivString& schema, const KivString& table, bool& flag);
  virtual KivString columnsQuery(const KivString& schema, const KivString& table) const = 0;
  virtual KivString foreignKeyConstraintName() const;  // "constraint"
  virtual KivString changePasswordQuery(const KivString& user, const KivString& password) const = 0;
  virtual void beginTransaction();     // "begin", else Error 4204
  virtual void commitTransaction();    // "commit", else Error 4205
  virtual void rollbackTransaction();  // "rollback", else Error 4206
  virtual bool hasFulltextSearch() const = 0;
  virtual KivStringVector dravexFunctions();  // null
  virtual KivString lastError() = 0;
  virtual int nofRowsAffected() = 0;
  virtual int64_t lastInsertId() = 0;
  virtual URefPointer<VekSqlQuery> prepareQuery(const KivString& text, unsigned flags) = 0;
  // Runs a statement that yields no rows; false after the error report.
  virtual bool execQuery(const KivString& text);
  virtual bool printEscapedTo(KivString& out, const KivVariant& value) = 0;
  virtual KivString autoIncrementDeclaration() = 0;
  virtual bool dropView(const KivString& view, int mode);  // false
  virtual bool addOrReplaceView(const KivString& view, const KivString& query);  // false
  virtual KivString findQueryForView(const KivString& view);          // null
  virtual KivString findChemicalTableForView(const KivString& view);  // null
  virtual bool supportViews();                                        // false
  virtual bool viewExists(const KivString& view);                     // false
  virtual KivStringVector tableList(const KivString& schema) = 0;
  virtual bool createUser(const KivString& user, const KivString& password, const KivString& role) = 0;
  virtual bool dropUser(const KivString& user, const KivString& host) = 0;
  virtual KivString connectionStatistics();  // null
  virtual KivStringVector databaseList() = 0;
  virtual bool setPassword(const KivString& user, const KivString& host, const KivString& password) = 0;
  virtual bool useDatabase(const KivString& database) = 0;
  virtual void updateDatabaseInGui(const KivString& database);  // nothing
  // Accounts and server-side databases; the base, like a database file,
  // has none: no users (names emptied when given), no privileges, and
  // the changes are false without effect.
  virtual KivStringVector userList(KivStringVector* names);
  virtual KivStringVector userPrivileges(const KivString& user);
  virtual bool setPrivileges(const KivString& user, const KivString& database, int privileges);
  virtual bool createDatabase(const KivString& name, SqlCreateMode mode);
  virtual bool dropDatabase(const KivString& name);
  // Catalogue questions the base cannot answer: a null text, a field of
  // no type, no columns; no column is set by a trigger.
  virtual KivString analyzeTableQuery(const KivString& schema, const KivString& table) const;
  virtual SqlField describeColumn(const KivString& table, const KivString& column);
  virtual KivStringVector getUpdatableColumns(const KivString& schema, const KivString& table);
  virtual bool columnSetByTrigger(const KivString& schema, const KivString& table, const KivString& column);

  // ---- names, table/index/key definitions and the catalogue
  // (sql/client/vksql_ddl.cpp, sql/client/vksql_schema.cpp; types in sql/client/vksqlschema.h)
  struct TableKind {
    enum Kind { Table = 0, View = 1, MaterializedView = 2 };
    TableKind() = default;
    TableKind(const KivString& name, Kind kind) : name(name), kind(kind) {}
    static int comp(const TableKind& a, const TableKind& b);  // byte order of the names
    static KivString kindName(int kind);                      // NeverCall 5085 for others
    KivString name;
    Kind kind = Table;
  };

  virtual KivString escapedTableName(const KivString& name) const;
  virtual KivString escapedColumnName(const KivString& name) const;
  virtual KivString escapedIndexName(const KivString& name) const;
  virtual KivString escapedTriggerName(const KivString& name) const;
  virtual KivString escapedBackslah(const KivString& text) const;
  virtual KivString castToBinary(const KivString& expression) const;
  KivString quoted(const KivString& name) const;
  static KivString sqlConstant(const KivString& text);
  KivString vec2names(const KivStringVector& names, bool parens) const;
  KivString addEscapedColumnList(KivString& out, const KivStringVector& columns, const KivString& separator,
                                 const KivString& table) const;
  KivString escapedColumnList(const KivStringVector& columns, const KivString& separator,
                              const KivString& table) const;
  // A name where only a column can stand (declared, indexed, inserted):
  // "*" is quoted too; the escaped form leaves it bare for select lists,
  // where it means every column. The list joins such names by separator.
  KivString declaredColumnName(const KivString& name) const;
  KivString declaredColumnList(const KivStringVector& columns, const KivString& separator) const;
  KivString dbTableName(const KivString& name, bool quote) const;
  KivString dbSchemaTableName(const KivString& schema, const KivString& table) const;
  KivString ensureFullTableName(const KivString& name) const;
  KivString makeFullTableName(const KivString& name) const;
  KivString defaultSchemaName() const;
  bool isAuxiliaryTableName(const KivString& name, KivString* base) const;
  static KivString makeIndexName(const KivString& table, const KivStringVector& columns);
  // A name not used by a table, view, temporary table, index or constraint
  // of the schema: name itself, else name cut to make room for "_<i>".
  KivString getNewObjectName(const KivString& schema, const KivString& name, unsigned long maxLength);
  void setQuerySqlName(VekSqlQuery& query, const KivString& name, int position) const;

  virtual KivString sqlTypeDeclaration(KivVariantType type, int size, unsigned flags, bool* canDefault) const;
  KivString sqlFieldDeclaration(const SqlField& field);
  virtual KivString indexDeclaration(SqlIndexType type) const;
  virtual KivString createTableExtraDeclaration(const SqlTableHints* hints) const;  // null
  virtual KivString column2datatype(const SqlColumn& column) const;  // the back-end's; NotImplemented 4240
  KivString tableCreateQuery(const KivString& schema, const KivString& table, const GVector<SqlColumn>& columns,
                             bool options, bool temporary);
  bool createTable(const KivString& table, const SqlFieldVector& fields, SqlCreateMode mode,
                   const SqlTableHints* hints, const GVector<SqlIndex>& indexes);
  virtual bool createTableLike(const KivString& table, const KivString& like, SqlCreateMode mode);
  bool addColumnsToTable(const KivString& table, const SqlFieldVector& fields);
  virtual bool dropTable(const KivString& table, SqlDropMode mode);
  bool renameTable(const KivString& from, const KivString& to);
  virtual KivString indexCreateQuery(const KivString& schema, const KivString& table, const KivStringVector& columns,
                                     bool unique, const KivString& name) const;
  virtual bool createIndex(const SqlIndex& index);
  virtual bool dropIndex(const SqlIndex& index);
  virtual KivString indexDropQuery(const KivString& schema, const KivString& table, const KivString& name) const;
  KivString foreignKeyCreateQuery(const SqlForeignKey& key) const;

  // Schema queries: prepared, with the positional parameters and row
  // layouts of sql/client/vksql_schema.cpp. The base has no materialized views.
  virtual URefPointer<VekSqlQuery> tablesQuery(bool tablesFlag) = 0;
  virtual URefPointer<VekSqlQuery> viewsQuery() = 0;
  virtual URefPointer<VekSqlQuery> matViewsQuery();  // null
  virtual URefPointer<VekSqlQuery> primaryKeyQuery() = 0;
  virtual URefPointer<VekSqlQuery> alternateKeyQuery() = 0;
  virtual URefPointer<VekSqlQuery> indexQuery() = 0;
  virtual URefPointer<VekSqlQuery> foreignKeyFromQuery() = 0;
  virtual URefPointer<VekSqlQuery> foreignKeyToQuery() = 0;
  virtual URefPointer<VekSqlQuery> indexExistsQuery() = 0;
  virtual URefPointer<VekSqlQuery> constraintExistsQuery() = 0;
  virtual URefPointer<VekSqlQuery> tableCommentQuery() = 0;
  virtual URefPointer<VekSqlQuery> columnCommentQuery() = 0;
  // The session user's privilege on the table; 0 is "No access".
  virtual int table2privilege(const KivString& schema, const KivString& table, int flags) = 0;
  // The table's columns; request bits 1 names, 2 value types, 4 SQL types,
  // 8 defaults and not-null, 32 key flags and the key position (-1: none).
  virtual SqlFieldVector describeTable(const KivString& table, unsigned request, int* keyPosition) = 0;
  virtual GVector<SqlIndex> tableIndexList(const KivString& table) = 0;

  GVector<TableKind> getTables(const KivString& schema, bool tablesFlag, bool withViews);
  KivStringVector nonSystemTableList(const KivString& schema);
  virtual bool tableExists(const KivString& table);
  long tableSize(const KivString& table);
  bool tableColumnTypeList(const KivString& table, KivStringVector* names, GVector<KivVariantType>* types,
                           int* keyPosition);
  KivStringVector tableColumnList(const KivString& table);
  KivString tablePrimaryKey(const KivString& table);
  SqlIndex getPrimaryKey(const KivString& schema, const KivString& table);
  GVector<SqlIndex> getAlternateKeys(const KivString& schema, const KivString& table);
  GVector<SqlIndex> getKeys(const KivString& schema, const KivString& table);
  virtual GVector<SqlIndex> getIndexes(const KivString& schema, const KivString& table);
  virtual bool indexExistsInSchema(const KivStringVector* tables, const KivString& schema, const KivString& name);
  bool constraintExistsInSchema(const KivString& schema, const KivString& name);
  GVector<SqlForeignKey> query2foreignKeys(VekSqlQuery& query);
  GVector<SqlForeignKey> getForeignKeysFrom(const KivString& schema, const KivString& table);
  GVector<SqlForeignKey> getForeignKeysTo(const KivString& schema, const KivString& table);
  // The columns as an argument list of array types, named after the table.
  TableSignature tableSignature(const KivString& table, int* keyPosition);
  KivString getTableComment(const KivString& schema, const KivString& table);
  KivString getColumnComment(const KivString& schema, const KivString& table, const KivString& column);
  virtual bool hasFulltextIndex(const KivString& table);

  // ---- column kinds, unique constraints, format version (sql/client/vksql_meta.cpp)
  // The metadata tables DRAVEX_COLUMNS and DRAVEX_CONSTRAINTS live in the
  // schema of the table they describe and name it by its last part. Names
  // and values are bound; page input changes none of them.
  KivMap<KivString, KivVariantType> getDravexColumnTypes(const KivString& table);
  bool setDravexColumnTypes(const KivString& table, const SqlFieldVector& fields);
  GVector<KivStringVector> getDravexUniqueConstraints(const KivString& table);
  bool setDravexUniqueConstraints(const KivString& table, const SqlFieldVector& fields);
  bool deleteDravexColumnsOfTable(const KivString& table);
  bool deleteDravexConstraintsOfTable(const KivString& table);
  bool deleteTableFromHive(const KivString& table);
  bool createDravexTable(const KivString& table, const SqlFieldVector& fields, SqlCreateMode mode);
  KivString getDravexVersion();  // null without the version function
  KivString dravexVersion();
  // The version of a run that asks it often (a rebuild asks it for each
  // column of newer formats): while versionMemo is set, dravexVersion
  // reads the version once, at its first ask, and answers that from then
  // on.
  struct VersionMemo {
    bool known = false;
    KivString version;
  };
  VersionMemo* versionMemo = nullptr;
  // The version text compared as a text with required ("1.10" < "1.9").
  bool checkDravexVersion(const KivString& required, bool quiet);
  // Runs one statement with values bound at ?1..?n, echoed as the
  // convenience queries are (sql/client/vksql_convenience.cpp); the rows of a
  // statement that yields them into *rows. quiet: no report of a failed
  // prepare.
  bool runBound(const KivString& text, const KivVariantVector& values, GVector<KivVariantVector>* rows, bool quiet);
  // False after the refusal while the input is page content: it changes no file.
  bool mayChangeFile();
  // ---- chemical key tables (sql/client/vksql_keys.cpp; catalogue in sql/client/vksqlkeys.h)
  virtual SqlFieldVector dravexKeyFields(DravexKeyBit bit);
  virtual KivStringVector dravexKeyFieldGenerators(DravexKeyBit bit);
  virtual GVector<SqlIndex> dravexKeyIndexes(DravexKeyBit bit);
  unsigned availableDravexKeysFor(const KivString& table);
  bool dropKeyTables(const KivString& table, unsigned mask);
  bool createKeyTable(const KivString& table, const S_DRAVEX_KEY_TABLE& row);
  bool createKeyIndexes(const KivString& table, const S_DRAVEX_KEY_TABLE& row);
  KivString makeKeyQueryBase(const KivString& table, const S_DRAVEX_KEY_TABLE& row, const KivString& idColumn,
                             const KivString& molColumn);
  bool makeInsertKeyPreparedQueries(GVector<URefPointer<VekSqlQuery>>& queries, const KivString& table,
                                    unsigned mask, const KivString& idColumn, const KivString& molColumn);
  bool makeDeleteKeyPreparedQueries(GVector<URefPointer<VekSqlQuery>>& queries, const KivString& table,
                                    unsigned mask);
  bool rebuildDravexKeys(const KivString& table, const KivString& molColumn, unsigned mask, int firstId,
                         const NumVector<int>& ids);
  KivStringVector dravexChemTableList(const KivString& schema, long flags);
  // ---- end of metadata and key tables
  // ---- end of names, definitions and the catalogue

  // ---- join paths over the hive's links (sql/dravex/dravexlinks.cpp, sql/dravex/dravexjoins.cpp)
  // Full names of the tables the hive links reach from the table; null
  // when the content does not know it.
  KivStringVector listLinkedTables(const DravexHive& hive, const SqlDatabaseContent& content,
                                   const KivString& table);
  // The select of the wanted fields from the start row's table, the other
  // tables left-joined along their shortest chains of hive links; null when
  // the start table is not in the content. Builds the content's missing
  // name maps.
  KivString detectJoinsByFields(const DravexHive& hive, SqlDatabaseContent& content, int32_t startRow,
                                const KivStringVector& fields, KivString* joinClause, KivString* selectList,
                                KivBitSet* usedTables);
  // ---- end of join paths

  // ---- filter conditions (sql/client/vksql_filter.cpp)
  // The condition of a full-text search for pattern in table, named
  // queryTable in the query: the base writes "match (columns) against
  // ('pattern')" over the columns of the table's full-text indexes and
  // sets *from null (no table to join); false, outputs untouched, when the
  // table has no full-text index. idColumn serves back-ends that join.
  virtual bool fulltextQueryConditions(const KivString& table, const KivString& queryTable,
                                       const KivString& idColumn, const KivString& pattern,
                                       KivString* from, KivString* where);
  // ---- end of filter conditions

  // ---- convenience queries and row changes (sql/client/vksql_convenience.cpp)
  // Statement flags: 1 quiet prepare, 2 run a statement without rows and
  // count what it changed, 4 decode stored value blobs, 8 not killable.
  bool executeStatement(const KivString& text, unsigned flags, KivTable* table, int* affected);
  KivTable queryTable(const KivString& text, unsigned flags);
  // mode: VekTable::addTableRows's matching mode (0 by position, 1 by name).
  int queryToVekOrSqlTable(const KivString& text, VekTable& target, const URefPointer<VekSql>& targetSession,
                           const KivString& targetTable, unsigned flags, int* rowCount, int mode);
  KivTable queryColumns(const KivStringVector& columns, const GVector<KivVariantType>& types,
                        const KivString& table, const KivString& condition, unsigned flags);
  KivTable queryFields(const SqlFieldVector& fields, const KivString& table, const KivString& condition,
                       unsigned flags);
  KivTable queryColumnsByIds(const KivStringVector& columns, const GVector<KivVariantType>& types,
                             const KivString& table, const KivString& idColumn, const NumVector<int>& ids,
                             unsigned flags);
  KivTable queryFieldsByIds(const SqlFieldVector& fields, const KivString& table, const KivString& idColumn,
                            const NumVector<int>& ids, unsigned flags);
  KivTable queryTableOnce(URefPointer<VekSqlQuery>& query, unsigned flags);
  bool executePraparedQueriesForId(const GVector<URefPointer<VekSqlQuery>>& queries, int64_t id);

  // Single values; integers keep all 64 bits.
  bool simpleIntQuery(const KivString& text, int64_t* value);
  int64_t simpleIntQuery(const KivString& text);
  int64_t simpleIntQueryIfExists(const KivString& text, int64_t fallback);
  NumVector<int> simpleIarrayQuery(const KivString& text);
  KivString simpleStringQuery(const KivString& text, const KivString& fallback);
  KivStringVector simpleVectorQuery(const KivString& text, int column);
  KivVariant query2kivVariant(VekSqlQuery& query, const char* what);
  bool query2bool(VekSqlQuery& query);
  KivStringVector query2kivStringVector(VekSqlQuery& query);
  int64_t maxPkey(const KivString& table, const KivString& column);

  // Row changes.
  virtual bool insertIntoTable(const KivString& table, const KivStringVector& columns,
                               const KivVariantVector& values, int64_t* newId);
  bool insertIntoTable(const KivString& table, const KivTable& rows);
  bool insertIntoTable(const KivString& table, const KivString& idColumn, int64_t id,
                       const KivStringVector& columns, const KivVariantVector& values);
  URefPointer<VekSqlQuery> insert(const KivString& schema, const KivString& table, const GVector<SqlColumn>& columns);
  // Names escaped, values and the key bound as parameters.
  bool updateInTable(const KivString& table, const KivString& keyColumn, int64_t key,
                     const KivStringVector& columns, const KivVariantVector& values, int* affected);
  bool deleteFromTable(const KivString& table, const KivString& keyColumn, int64_t key);
  bool deleteFromTableAll(const KivString& table);
  void real2integer(const KivString& schema, const KivString& table, SqlColumn& column);
  // ---- end of convenience queries and row changes

  // ---- database contents, table privileges, users and roles
  // (sql/client/vksql_content.cpp, sql/client/vksqlfield_access.cpp, sql/client/vksqluser.cpp;
  // types in sql/client/vksqlaccess.h)
  // The ladder of a user's table privileges, each step adding one.
  enum TablePrivilege : int32_t {
    PrivilegeNone = 0,
    PrivilegeView = 1,
    PrivilegeViewRefer = 2,
    PrivilegeUpdate = 3,
    PrivilegeInsert = 4,
    PrivilegeEdit = 5,
    PrivilegeCreateIndex = 6,
    PrivilegeRedesign = 7,
    PrivilegeDesign = 8
  };
  static KivString tablePrivilege2name(TablePrivilege privilege);  // "View & Refer"
  static KivString tablePrivilege2sql(TablePrivilege privilege);   // "REFERENCES"
  static TablePrivilege name2tablePrivilege(const KivString& name);  // VekSqlError 5099
  static TablePrivilege sql2tablePrivilege(const KivString& word, bool throwIfUnknown);  // 4620
  TablePrivilege vec2priv(const KivStringVector& words) const;
  KivStringVector getTablePrivileges(TablePrivilege from, TablePrivilege to) const;
  // GRANT or REVOKE of the steps between from and to; VekSqlError 4433
  // for the session's own user.
  void grantTable(const KivString& user, const KivString& schema, const KivString& table, TablePrivilege from,
                  TablePrivilege to, bool withGrantOption);

  // describeFlags go to describeTable (0: no fields); kindFlags bit 0 asks
  // for the main tables.
  void getDatabaseContent(bool force, SqlDatabaseContent& content, const KivString& schema, unsigned describeFlags,
                          unsigned kindFlags);
  const SqlDatabaseContent& requestCachedDatabaseContent(bool force, const KivString& schema, unsigned describeFlags,
                                                         unsigned kindFlags);
  void updateCachedDatabaseContentForTable(const KivString& schema, int table, unsigned describeFlags);
  // Shell tables showing a table of this session (SQL table views).
  VekTable findBrowseTableFor(const KivString& table) const;
  void deleteBrowseTables();
  bool applyOperation(const KivTableOperation& operation);
  bool applyOperations(const KivTableOperationStack& stack);  // in one transaction

  // The tables the users, roles and grants are kept in.
  static const char* const dravexRightsTables[3];  // DRAVEX_USERS, DRAVEX_ROLES, DRAVEX_ACCESS
  bool createDravexUsersTable(SqlCreateMode mode);
  bool createDravexRolesTable(SqlCreateMode mode);
  bool createDravexAccessTable(SqlCreateMode mode);
  bool createDravexUser(const KivString& name);
  bool renameDravexUser(const KivString& oldName, const KivString& newName);
  bool deleteDravexUser(const KivString& name);
  bool getDravexUserId(const KivString& name, int64_t* id);
  bool createDravexRole(const KivString& name);
  bool renameDravexRole(const KivString& oldName, const KivString& newName);
  bool deleteDravexRole(const KivString& name);
  bool getDravexRoleId(const KivString& name, int64_t* id);
  bool setDravexUserRole(const KivString& user, const KivString& role);
  // Objects are "schema.table.column" with "*" for every one.
  bool grantDravexRoleAccess(const KivString& role, const KivStringVector& objects, const NumVector<int>& codes);
  bool revokeDravexRoleAccess(const KivString& role, const KivStringVector& objects);
  bool loadRoleDatabaseAccessInfo(int64_t roleId, SqlDatabaseContent& content);
  // The role's grant rows that hold for the content's schema, by table
  // name; without the content's field lists only those of whole tables.
  // None without the table DRAVEX_ACCESS; false when they cannot be read.
  // A given table text is read instead, which the caller found to exist.
  bool readRoleGrants(int64_t roleId, const SqlDatabaseContent& content, GVector<SqlRoleGrant>* grants,
                      const KivString& accessTable = KivString());
  // Adds the grants to the content's access in order; false when one
  // names what the content does not hold. Such a grant ends them, or with
  // passOver is skipped, the later ones holding.
  bool applyRoleGrants(const GVector<SqlRoleGrant>& grants, SqlDatabaseContent& content, bool passOver);
  bool setDatabaseAccessInfo(SqlDatabaseContent& content, const KivString& table, const KivString& column,
                             unsigned char code, AccessSetMode mode);
  void setWritable(bool flag);  // Error 4181, 4203
  KivString getSchemaWritable();
  void changePassword(const KivString& user, const KivString& password);  // 4912, Error 4598
  virtual KivString currentUserName();  // "CURRENT_USER()"
  virtual SqlDatabaseContent userDatabaseAccess(const KivString& user, const KivString& database) = 0;

  // Content descriptions by schema name, kept while the session lives.
  KivMap<KivString, SqlDatabaseContent> contentCache;
  // ---- end of database contents, table privileges, users and roles

  // ---- statements (the query made, prepared, and for execute run)
  URefPointer<VekSqlQuery> prepare(const KivString& text, bool bindParameters);
  URefPointer<VekSqlQuery> execute(const KivString& text, bool bindParameters);
  void execute(const KivStringVector& texts, bool bindParameters);
  // While on, the session compiles only statements that read; off gives
  // back its own rules. False when the back-end cannot keep to reads.
  virtual bool allowReadsOnly(bool on);
  // Whether the session compiles only statements that read.
  virtual bool readingOnly() const;

  // ---- connection
  bool connect(const DBConnectParams& params);
  bool connectFromSettings();
  void disconnect();
  void wakeup();  // pings after 240 s without a network operation
  KivString connectionDescriptionString() const;  // "filename=…" or "dravex"
  KivString constHint() const;
  void printInfo() const;  // only while the support layer is verbose
  void setLastQuery(const KivString& text) { lastQuery = text; }
  void clearLastQuery() { lastQuery = KivString(); }
  bool inInstances() const;

  // ---- errors and transactions
  bool sqlError();                          // "[1629] SQL server …"; false
  bool dravexError(const KivString& text);  // "Dravex error (…): …"; false
  void checkInTransaction(bool inTransaction);  // 4181 / 4182

  // ---- the registry of sessions (indexes are registry positions)
  static int findInstanceByDatabaseType(SqlDatabaseType type, int start);
  static int findInstanceByConnectionId(const KivString& id);
  static int findInstanceByDatabaseLocation(const KivString& path, int start);
  static URefPointer<VekSql> findInstanceByConnectionDescription(const KivString& description, int* index);
  static URefPointer<VekSql> instance(const KivString& name, int* index = nullptr);
  enum { QuietLookup = 0x40000 };
  static URefPointer<VekSql> connectedInstance(const KivString& name, int* index, long flags);
  static URefPointer<VekSql> connectedInstanceByDescription(const KivString& description,
                                                            const KivString& fileName,
                                                            const KivString& connectionName);
  static int addInstance(URefPointer<VekSql> session, const KivString& id);
  static void removeInstance(int index);
  static void removeInstances(const KivBitSet& keep);
  static void setCurrentInstance(int index);
  static URefPointer<VekSql> makeLocalInstance(bool create, const KivString& path);
  static int instanceCount();
  // The current id of the current input (page input keeps its own).
  static KivString currentId();

  // ---- query interruption
  static bool runKillQuery();
  // Throws UserInterrupt once when an interrupt was recorded while no
  // guard could throw it; the queries call it before each step.
  static void throwPendingInterrupt();

  // ---- members
  SessionRefCount refCount{this};
  bool transactionsRequired;
  const SqlPlatform* platform;
  SqlDatabaseType databaseType;
  bool connected = false;
  DBConnectParams connectParams;
  bool caseInsensitiveNames = false;
  int tablePrivilege = 0;
  bool manageUsers = false;
  KivString connectionId;
  bool registered = false;
  // The shell that registered the session: page input of one shell sees
  // only the registry entries that shell added.
  const void* ownerShell = nullptr;
  KivString lastQuery;
  // The back-end's text of the last error sqlError reported; the back-end
  // itself forgets it once the statement is finalized.
  KivString lastReportedError;
  bool writable = false;
  uint16_t transactionDepth = 0;
  bool transactionWritable = false;
  bool transactionChanged = false;
  bool rollbackOnly = false;
  KivDate transactionStart;
  uint16_t openQueries = 0;
  int64_t lastNetworkTime;
  bool interruptible = true;
  // A back-end transaction is open outside the Transaction scopes (an
  // auto-rollback guard has begun one): a Transaction must not commit it.
  bool guardTransaction = false;
  // Set while the outermost Transaction sends its preliminary commit,
  // which a back-end may answer as done when nothing is open.
  bool preliminaryCommit = false;
  Virova_ri::Semaphore lock;

  // ---- statics
  static GVector<URefPointer<VekSql>>* connDatabases_;
  static KivString currentConnId_;
  static bool viewChanged;
  static VekSql* killQuerySession;
  static void (*killQuery)(VekSql*);
  static bool queryKilled;
  static bool interruptPending;
  static const int wakeupIntervalSec = 60;
  static const int networkTimeOutSec = 300;
};

// "schema.table" when both are non-empty, else the table.
KivString sqlFullTableName(const KivString& schema, const KivString& table);

// ---- helpers of the metadata and rights statements (sql/client/vksql_meta.cpp)
// Name and value lists written in place.
KivStringVector sqlNames(std::initializer_list<const char*> list);
KivVariantVector sqlValues(std::initializer_list<KivVariant> list);
// The integer of the one row and cell the statement finds with the bound
// values; false when it finds none, several, or no integer.
bool foundId(VekSql* session, const KivString& text, const KivVariantVector& bound, int64_t* id);
// ---- end of helpers of the metadata and rights statements

extern const KivString VEK_SQLITE_FILE_EXT;  // "dxvt"
extern const int dbIntMax;
extern const int dbIntMin;
extern const KivString constraintName;  // "constraint_name", the last column of DRAVEX_CONSTRAINTS

// A transaction scope. Scopes nest per session; the outermost one begins
// the back-end transaction and its end commits it, or rolls it back when
// any scope was left by an exception.
class Transaction {
public:
  Transaction(VekSql* session, bool writable);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void setForceCommit() { forceCommit = true; }

  VekSql* session;
  bool forceCommit = false;
  bool recordChange = true;

private:
  int uncaught_;  // exceptions in flight at construction
};

// Begins a back-end transaction directly; rolls it back at the end of
// the scope unless commit succeeded.
class VekSqlAutoRollback {
public:
  explicit VekSqlAutoRollback(VekSql* session) : session(session) {}
  ~VekSqlAutoRollback();
  VekSqlAutoRollback(const VekSqlAutoRollback&) = delete;
  VekSqlAutoRollback& operator=(const VekSqlAutoRollback&) = delete;
  bool begin();
  bool commit();

  URefPointer<VekSql> session;

private:
  bool began_ = false;  // begin succeeded and the back-end transaction is open
};

// Runs body inside one writable transaction scope (joining the caller's);
// a scope that cannot be had (changes not enabled, no begin) is reported
// and answers false. The refusal is reported by its message alone: the
// back-end's last message it carries is no part of it (a failed begin
// has reported its own).
template <class F>
bool inWritableTransaction(VekSql* session, F body) {
  bool entered = false;
  try {
    Transaction scope(session, true);
    entered = true;
    return body();
  } catch (const VekSqlError& e) {
    if (!entered) return Virova_ri::wrError(e.code(), e.message()) != 0;
    return Virova_ri::wrError2(e.code(), e.message(), e.details()) != 0;
  }
}

#endif
