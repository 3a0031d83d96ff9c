// The abstract SQL session VekSql: its connection state, transaction and
// open-query bookkeeping, the virtual interface every back-end fills in,
// the registry of open sessions with the current one, and the error values,
// transaction scopes and query-interrupt registration that work on it.
#ifndef VKB_SQL_VKSQL_H
#define VKB_SQL_VKSQL_H

#include <cstdint>

#include "base/gvector.h"
#include "base/kivdate.h"     // transactionStart, LastChange::time
#include "base/kiverror.h"    // VekSqlError derives from it
#include "base/kivpointer.h"  // sessions and queries are counted
#include "base/kivstring.h"
#include "base/kivstringvector.h"
#include "sql/vkcommon.h"      // Root, UnCopiable
#include "sql/vkcommon_msg.h"  // Locally (SetKillQuery)
#include "sql/vkcommon_sem.h"  // Semaphore (the session's lock)

class KivBitSet;
class KivVariant;
class SqlPlatform;
class VekSql;
class VekSqlQuery;

typedef int SqlDatabaseType;  // 0 a local SQLite file, 1 a server database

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

  // A name of at most maxLength characters, made from name, that no
  // object of the schema and no registered temporary table carries.
  KivString getNewObjectName(const KivString& schema, const KivString& name, unsigned maxLength);

  // ---- statements (the query made, prepared, and for execute run)
  URefPointer<VekSqlQuery> prepare(const KivString& text, bool bindParameters);
  URefPointer<VekSqlQuery> execute(const KivString& text, bool bindParameters);
  void execute(const KivStringVector& texts, bool bindParameters);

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

extern const KivString VEK_SQLITE_FILE_EXT;  // "dxvt"
extern const int dbIntMax;
extern const int dbIntMin;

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

#endif
