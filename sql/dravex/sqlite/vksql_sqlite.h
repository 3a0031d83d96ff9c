// The SQLite back-end: the session VekSqlite over one database file, its
// statement query VekSqlQuery_Sqlite and its dialect SqlitePlatform.
// Databases are opened with an absolute path under defensive settings: no
// extension loading, no attached databases, untrusted schema.
#ifndef VKB_SQL_DRAVEX_SQLITE_VKSQL_SQLITE_H
#define VKB_SQL_DRAVEX_SQLITE_VKSQL_SQLITE_H

#include <string>

#include "sql/client/sqlplatform.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlquery.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
class VekSqlite;

class SqlitePlatform : public SqlPlatform {
public:
  static SqlitePlatform* get();  // made once, kept for the process

  VekSql* getSession(const DBConnectParams& params) const override;
  const void* getIcon() const override;  // null
  KivString dBConnectParams2name(const DBConnectParams& params) const override;  // base name of the file
  KivString str2date(const KivString& text) const override;  // datetime('…')
  void addDateFunc(VekSqlQuery& query, const SqlStatement& a, const SqlStatement& b) const override;  // 4688
  KivString addPlaceholder(unsigned dataNum) const override;  // NotImplemented 4784
  void* allocateInd() const override;
  void freeInd(void* ind) const override;
  void setNull(void* ind) const override;
  void setNotNull(void* ind) const override;
  bool isNull(void* ind) const override;
  void* allocateDataSize() const override;
  void freeDataSize(void* ind) const override;
  void setDataSize(void* ind, uint64_t size) const override;
  uint64_t getDataSize(void* ind) const override;

private:
  SqlitePlatform();
};

class VekSqlite : public VekSql {
public:
  VekSqlite();                                     // unconnected
  explicit VekSqlite(const DBConnectParams& params);  // connected, else Error 4239
  ~VekSqlite() override;

  // Opens the file (standardised) under the given database name; prints
  // "[sqlite] cannot open database %s: %s" on failure.
  bool connectLocation(const KivString& file, const KivString& database);
  // Opens the file (standardised) without a database name and without a
  // message; false at once for a file that cannot be read unless create.
  bool connectLocationIfValid(bool create, const KivString& file);
  // The SQLite library's version number (3007006 for 3.7.6).
  static int sqliteVer();

  bool connect_v(const DBConnectParams& params) override;
  bool disconnect_v() override;
  void ping() override;
  URefPointer<VekSqlQuery> createQuery(bool bindParameters) override;
  KivString schemasQuery() const override;
  bool schemaWritable(const KivString& schema) override;
  KivString columnsQuery(const KivString& schema, const KivString& table) const override;
  KivString changePasswordQuery(const KivString& user, const KivString& password) const override;
  void rollbackTransaction() override;  // Error 4242, nothing printed
  bool hasFulltextSearch() const override;
  KivStringVector dravexFunctions() override;
  KivString lastError() override;
  int nofRowsAffected() override;
  int64_t lastInsertId() override;
  URefPointer<VekSqlQuery> prepareQuery(const KivString& text, unsigned flags) override;
  bool execQuery(const KivString& text) override;
  // ---- row insert (sql/dravex/sqlite/vksql_sqlite_convenience.cpp)
  // Values bound as ?1..?n; the new row id when given (0 on failure). The
  // compiled statement, reset after each row, is one of the kept
  // statements (below), for the next insert of the same text (rows of one
  // table).
  bool insertIntoTable(const KivString& table, const KivStringVector& columns, const KivVariantVector& values,
                       int64_t* newId) override;
  using VekSql::insertIntoTable;
  // The text of the last insert, for its table and columns as given.
  KivString insertText;
  KivString insertTable;
  KivStringVector insertColumns;
  // ---- end of row insert
  // Reads are selects, column reads and functions. False when the
  // authorizer cannot be set.
  bool allowReadsOnly(bool on) override;
  bool readingOnly() const override { return readsOnly; }
  bool readsOnly = false;
  bool printEscapedTo(KivString& out, const KivVariant& value) override;
  KivString autoIncrementDeclaration() override;  // "autoincrement"
  KivStringVector tableList(const KivString& schema) override;
  bool createUser(const KivString& user, const KivString& password, const KivString& role) override;
  bool dropUser(const KivString& user, const KivString& host) override;
  KivStringVector databaseList() override;
  bool setPassword(const KivString& user, const KivString& host, const KivString& password) override;
  bool useDatabase(const KivString& database) override;
  // ---- users and rights (sql/dravex/sqlite/vksql_sqlite_users.cpp)
  KivString currentUserName() override;  // null: a file has no users
  // Every user may modify the whole database.
  SqlDatabaseContent userDatabaseAccess(const KivString& user, const KivString& database) override;
  // Every statement compiles under the rights of the connection's user:
  // its role's rows when DRAVEX_USERS names the user, else modify.
  // holdRights brings them up to date before a statement compiles or runs
  // (the grants read again after a commit of another connection, a change
  // of the rights tables, the end of a transaction they were read in, a
  // failed read; the tables described again after a change of the
  // schema; the previous user's temporary objects and kept statements
  // dropped after a change of user); the authorizer asks authorizeRights
  // (an SQLite answer) for each table and column a statement reads or
  // writes (trigger: the trigger or view that asks, null for the
  // statement's own actions). holdRights answers false while another
  // connection's lock keeps the rights from being read (the statement is
  // not run; lastError is SQLite's busy text).
  struct Rights;
  bool holdRights();
  int authorizeRights(int action, const char* a, const char* b, const char* database, const char* trigger = nullptr);
  void releaseRights();
  bool loadRoleRights(Rights& r, int64_t role);
  Rights* rights = nullptr;  // null: the user may modify everything
  bool rightsLoading = false;
  bool rightsBusy = false;  // the last holdRights found the file locked
  // ---- end of users and rights

  // ---- catalogue and DDL (sql/dravex/sqlite/vksql_sqlite_schema.cpp)
  // Table names lose their schema: an SQLite session has one, its file.
  KivString escapedTableName(const KivString& name) const override;
  bool tableExists(const KivString& table) override;
  bool hasFulltextIndex(const KivString& table) override;  // table + "_fullts" exists
  // The join table table + "_fullts" and "(alias.key=join.docid) and
  // (join match 'pattern')"; false, outputs untouched, without that table.
  bool fulltextQueryConditions(const KivString& table, const KivString& queryTable, const KivString& idColumn,
                               const KivString& pattern, KivString* from, KivString* where) override;
  SqlFieldVector describeTable(const KivString& table, unsigned request, int* keyPosition) override;
  GVector<SqlIndex> tableIndexList(const KivString& table) override;
  bool createIndex(const SqlIndex& index) override;
  bool dropIndex(const SqlIndex& index) override;
  bool createTableLike(const KivString& table, const KivString& like, SqlCreateMode mode) override;
  KivString column2datatype(const SqlColumn& column) const override;  // NotImplemented 4240
  int table2privilege(const KivString& schema, const KivString& table, int flags) override;  // 4142
  KivString analyzeTableQuery(const KivString& schema, const KivString& table) const override;  // 4151
  SqlField describeColumn(const KivString& table, const KivString& column) override;           // 4241
  KivStringVector getUpdatableColumns(const KivString& schema, const KivString& table) override;  // 4977
  // NotImplemented 4141, 5084, 4143, 4145, 4146, 4183, 4148, 4149, 4150,
  // 4993 and 4789.
  URefPointer<VekSqlQuery> tablesQuery(bool tablesFlag) override;
  URefPointer<VekSqlQuery> viewsQuery() override;
  URefPointer<VekSqlQuery> tableCommentQuery() override;
  URefPointer<VekSqlQuery> columnCommentQuery() override;
  URefPointer<VekSqlQuery> primaryKeyQuery() override;
  URefPointer<VekSqlQuery> alternateKeyQuery() override;
  URefPointer<VekSqlQuery> foreignKeyFromQuery() override;
  URefPointer<VekSqlQuery> foreignKeyToQuery() override;
  URefPointer<VekSqlQuery> indexExistsQuery() override;
  URefPointer<VekSqlQuery> indexQuery() override;
  URefPointer<VekSqlQuery> constraintExistsQuery() override;
  // ---- end of catalogue and DDL

  // Statement routines of the query.
  bool prepareQuery(const KivString& text, sqlite3_stmt** statement);
  // Reports a failed step: "sqlite step error: busy" or "… misuse", else
  // the session's error report.
  void reportStepError(int rc);
  bool finalizeQuery(sqlite3_stmt* statement);
  // A text is copied unless the caller keeps the value until the binding
  // is cleared (keptText): a row insert binds its row's texts so.
  bool bindQueryField(sqlite3_stmt* statement, int position, const KivVariant& value, bool keptText = false);

  // Set by the opener for databases a page asked for: the file is opened
  // read-only and never created.
  bool readOnly = false;
  // False for an opener that must find the file: a missing file is not made.
  bool mayCreate = true;
  sqlite3* handle = nullptr;
  KivString openError;  // SQLite's text for the last failed open
  // SQLite asks the connection's progress handler every 1000 virtual-
  // machine steps whether a running statement goes on (the user's
  // interrupt and the page's time budget stop it). Set when it stopped
  // one, cleared before each step or text run. An interrupted statement
  // fails, also one that tryInterrupt stopped.
  bool progressStopped = false;
  KivStringVector functionNames;
  // Per-connection slots where the chemistry SQL functions keep their
  // current defaults, each with the releaser that frees what it holds and
  // empties it; every slot is empty after an open and released at close.
  enum { kFunctionDefaultSlots = 5 };
  void* functionDefaults[kFunctionDefaultSlots] = {};
  void (*functionDefaultReleasers[kFunctionDefaultSlots])(void*& slot) = {};
  void releaseFunctionDefaults();
  // The chemical molmatch_def decoded for the last row it found, left by
  // the match as its bytes decode, with those bytes: the reading of that
  // row's result takes it instead of decoding the same bytes again.
  // Emptied with the function defaults and when it is taken.
  void keepMatchedRow(const char* bytes, int length, const KivVariant& chemical);
  // The kept chemical into cell when value holds the kept bytes.
  bool takeMatchedRow(sqlite3_value* value, KivVariant& cell);
  std::string matchedBytes;
  KivVariant matchedRow;
  // The compiled read of SqliteReadHold between holds (finalized with the
  // kept statements).
  sqlite3_stmt* readHoldStatement = nullptr;

  // ---- compiled statements (the end of sql/dravex/sqlite/vksql_sqlite.cpp)
  // The statements queries and row inserts compiled last, by their text,
  // reset and with no value bound, for the next query of the same text. A
  // query takes its statement out while it lives (two never share one) and
  // gives it back when it is finalized, an insert after its row; a
  // statement that failed is not given back. The store is emptied on
  // disconnect and when the authorizer changes (SQLite authorizes a
  // statement when it compiles it), and by every statement
  // that may change the schema (execQuery's texts other than transaction
  // words, reads and row changes, a query that neither reads nor changes
  // rows):
  // a kept statement describes the result columns of the schema it was
  // compiled for until its next step, which describes them again when
  // SQLite compiled it anew. A statement kept before another connection's
  // commit that this one has seen is compiled anew; this connection's own
  // commits leave the kept statements current.
  // The store's room: every statement of a command run again and again.
  // A substructure search asks about a dozen catalogue and chunk texts, a
  // count over molid chunks a hundred and more, the same for each
  // pattern; with fewer the least recently used one would go just before
  // its text comes again.
  enum { kKeptStatements = 160 };
  struct KeptStatement {
    KivString text;
    sqlite3_stmt* statement = nullptr;
    int kind = 0;              // the query's statementKind
    unsigned dataVersion = 0;  // the file's change count when kept
  };
  // The kept statement of the text, taken out of the store; null when
  // there is none, SQLite has expired it, or it was kept before a change
  // of the file this connection has seen. anyCount takes it whatever the
  // count: a statement without result columns (a row insert) describes
  // none, and SQLite compiles it anew at its step when the schema changed.
  sqlite3_stmt* takeStatement(const KivString& text, int* kind, bool anyCount = false);
  // A lone select of execQuery stepped to its end as sqlite3_exec steps
  // it, on the statement kept for its text or one compiled and then kept;
  // false, with nothing run, when the text does not compile to one
  // statement (sqlite3_exec then runs it and says why). *rc: the step's.
  bool runKeptSelect(const KivString& text, int* rc);
  // Gives a reset statement back, kept at the file's change count version
  // (0 when not asked, for a statement taken with anyCount: a query of its
  // text takes it only at that count), the least recently used one making
  // room; false (the statement left to the caller) when the store was
  // emptied since generation.
  bool keepStatement(const KivString& text, sqlite3_stmt* statement, int kind, unsigned generation, unsigned version);
  void dropStatements();
  // Whether a statement of the kind leaves the schema as it is: rows read
  // or changed.
  static bool keepsSchema(int kind);
  // The count of changes to the main file this connection knows of.
  unsigned dataVersion();
  // After a step or text that may have committed this connection's own
  // change: when the count moved by that one commit alone, the statements
  // kept before it stay current.
  void ownChange(unsigned before);
  GVector<KeptStatement> keptStatements{0};  // the most recently used last
  unsigned statementGeneration = 0;          // counts the emptyings
  // ---- end of compiled statements
};

// Whether the text sets a transaction isolation level: SQLite transactions
// are serializable, so such a statement has nothing to do.
bool sqliteIsolationStatement(const KivString& text);

// SQLite's heap under page input. SQLite allocates without asking the
// engine's budget, and its heap limit is the process's: the limit is set
// only while a page's statement runs, to what the page's memory budget
// left when the statement began, and put back after.
// The limit for a statement starting now: SQLite's heap in use and what
// the budget has left; 0 (none) for unmarked input.
long long sqlitePageHeapLimit();
class SqliteHeapLimit {
public:
  explicit SqliteHeapLimit(long long limit);  // 0 leaves the limit as it is
  ~SqliteHeapLimit();
  SqliteHeapLimit(const SqliteHeapLimit&) = delete;
  SqliteHeapLimit& operator=(const SqliteHeapLimit&) = delete;
  // Whether SQLite's answer rc is running out of memory under the limit;
  // the budget's refusal is printed then.
  bool refused(int rc) const;

private:
  bool set_ = false;
  long long hardBefore_ = 0;
  long long softBefore_ = 0;
};

class VekSqlQuery_Sqlite : public VekSqlQuery {
public:
  explicit VekSqlQuery_Sqlite(VekSqlite* session);
  ~VekSqlQuery_Sqlite() override;

  // Executing with no rows counted; a statement that yields rows takes
  // its result types from the prepared statement's columns (4235 without
  // columns), any other runs to its end (4237 when it fails).
  void execute(bool force) override;
  // The prepared statement's columns; types by the current row's storage
  // classes (all Null before the first row).
  int columns(KivStringVector* names, GVector<KivVariantType>* types) const override;
  void setRow(unsigned flags) override;
  SqlColumn param2sqlColumn(int n) const override;        // NotImplemented 4788
  SqlColumn result2sqlColumn(int column) const override;  // NotImplemented 4786
  bool finalize() override;
  // Whether the statement yields rows is its column count, whatever its
  // first word: such a statement is Executing at once.
  void prepare(const SqlStatement& statement, unsigned flags) override;
  // Values are bound with bindField: the storage binds do nothing.
  void bind(int n, int32_t*& value, void*& indicator) override;
  void bind(int n, double*& value, void*& indicator) override;
  void bind(int n, char*& buffer, uint64_t size, void*& indicator) override;
  void bind(int n, char*& buffer, uint64_t size, void*& dataSize, void*& indicator) override;
  void bind(int n, uint64_t length, bool text, void*& indicator) override;
  void setLob_(int n, const char* data, uint64_t length) override;
  int fetchRow() override;
  bool tryInterrupt() override;
  bool bindField(int position, const KivVariant& value) override;
  bool resetBindings() override;
  // ---- run again (composite queries)
  // Back to prepared with the compiled statement reset, its bindings kept:
  // the next execute runs it from its start.
  void unExecute() override;
  // ---- end of run again

  sqlite3_stmt* stmt = nullptr;
  // The statement needs no work on SQLite (a transaction isolation level:
  // SQLite transactions are serializable); it completes at once.
  bool doneAtPrepare = false;
  // The statement ran to its end: stepping it again would run it anew.
  bool finished = false;
  // The session's statement generation when the statement was compiled or
  // taken: a statement of an older one is not given back.
  unsigned generation = 0;
  // SQLite's heap limit for the steps of the run begun last (page input:
  // sqlitePageHeapLimit at its first step; 0: none).
  long long heapLimit = 0;
  // ---- recompiled statements
  // The text compiled: the key the statement is given back under.
  KivString preparedText;
  // The result columns from the compiled statement (4235 without any).
  void describeColumns();
  // Whether the result types name the compiled statement's columns.
  bool sameColumns() const;
  // ---- end of recompiled statements
};

// Keeps the file's shared lock over the statements of one command that
// only reads: a read is left pending, so that SQLite does not take and
// give back the lock, and look at the file again, for each statement.
// Only outside a transaction, and released before anything is written (a
// change would stay uncommitted while the read is pending). Nothing is
// held for another kind of session or when the read cannot be started.
class SqliteReadHold {
public:
  explicit SqliteReadHold(VekSql* session);
  ~SqliteReadHold() { release(); }
  SqliteReadHold(const SqliteReadHold&) = delete;
  SqliteReadHold& operator=(const SqliteReadHold&) = delete;
  void release();
  bool holding() const { return statement_ != nullptr; }

private:
  VekSqlite* session_ = nullptr;
  sqlite3* handle_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

#endif
