// The composite queries built over statement queries: TempTableQuery, run
// in stages through tables that are filled from source queries;
// MultiDbQuery, a nested-loop join of queries on several sessions;
// InsertSelectQuery, which copies the rows of a query into a table of a
// target session; and ConsistentChange, a tree of statements run as one
// change. Each behaves as a VekQuery.
#ifndef VKB_SQL_CLIENT_VKSQLCOMPOSITE_H
#define VKB_SQL_CLIENT_VKSQLCOMPOSITE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "sql/client/vkcommon.h"    // Named, UnCopiable
#include "sql/client/vksqlfield.h"  // SqlColumn: the columns of a stage
#include "sql/client/vksqlquery.h"

// The flags the composites prepare their statements with; flag 1 is
// clear, so a failure is reported.
inline constexpr unsigned compositePrepareFlags = 4;

// Runs a query again from its start: one that has run is put back to
// prepared first, so that a back-end that keeps a finished statement
// restarts it.
void executeAfresh(VekQuery& query);

class TempTableQuery : public VekQuery {
public:
  // One stage: a table made for the query and filled with the rows of its
  // source query. The table lives from construction to destruction.
  class Table : public Virova_ri::Named, public Virova_ri::UnCopiable {
  public:
    // Creates the database table.
    Table(const KivString& name, VekSql* ownerSession, const KivString& schema, const GVector<SqlColumn>& columns,
          URefPointer<VekQuery>& sourceQuery);
    // Drops the table; a failing drop is reported as a warning only.
    ~Table() override;

    // Whether the table is a session temporary table of the owner session;
    // VekSql::Error for an owner session without a platform.
    bool temporary() const;
    // The session the table lives in: the owner's for a temporary table,
    // else a second, writable connection to the owner's database.
    void setSession();
    void truncate();  // nothing when already empty
    // The source query's rows, in one transaction per session; a session
    // whose queries bind no parameters takes them by its row insert.
    void fill();

    VekSql* ownerSession;  // not owned
    URefPointer<VekSql> session;
    KivString schema;
    GVector<SqlColumn> columns;
    URefPointer<VekQuery> sourceQuery;
    bool empty = true;

  private:
    // A statement of the table's own, exempt from the session's checks
    // when the table is temporary and never counted as a change.
    URefPointer<VekSqlQuery> own(URefPointer<VekSqlQuery> query) const;
    void run(const KivString& text);
  };

  TempTableQuery() = default;
  // Releases the final query, then drops the tables from the last one.
  // The owner sessions of the tables must outlive the query.
  ~TempTableQuery() override;

  // The final query, prepared with the statement; this query is prepared.
  void prepare(URefPointer<VekSqlQuery>& query, const SqlStatement& statement);
  // Fills the stages in order; a stage is emptied once the next one holds
  // its rows.
  void fillTables();

  VekSql* getSession() const override;
  KivStringVector getStatements() const override;
  void setKillable(bool killable) override;
  void createPtrInds(int count) override;
  void bindPtrInd(int n, const SqlColumn& column) override;
  void setPtrInd(int n, const KivVariant& value) override;
  uint64_t getPtrIndCapacity(int from, int to) const override;       // NotImplemented 4172
  uint64_t ptrInds2buffer(char* buffer, int from, int to) const override;  // NotImplemented 4173
  uint64_t buffer2ptrInds(const char* buffer, int from, int to) override;  // NotImplemented 4174
  KivVariantVector ptrInds2vec() const override;
  KivStringVector ptrInds2str() const override;
  void execute(bool force) override;
  void unExecute() override;
  bool step_() override;
  void setRow(unsigned options) override;
  SqlColumn param2sqlColumn(int n) const override;
  SqlColumn result2sqlColumn(int column) const override;
  URefPointer<VekSqlQuery> insertSelectQuery_create(VekSql* session, const KivString& head, int& offset) override;

  std::vector<std::unique_ptr<Table>> tables;  // in filling order
  URefPointer<VekSqlQuery> finalQuery;

private:
  VekSqlQuery& prepared() const;  // the final query; VekSqlError before prepare
};

class MultiDbQuery : public VekQuery {
public:
  // A column of a member query's current row.
  struct What {
    void set(uint16_t q, uint16_t c) {
      query = q;
      column = c;
    }
    uint16_t query = 0;
    uint16_t column = 0;  // NoColumn: a parameter the caller supplies
  };
  static const uint16_t NoColumn = 0xFFFF;

  MultiDbQuery() = default;
  // Ends the transactions from the last one, then releases the members
  // from the last one.
  ~MultiDbQuery() override;

  void qc() const override {}
  VekSql* getSession() const override;  // the last member's
  KivStringVector getStatements() const override;
  void setKillable(bool killable) override;
  void createPtrInds(int count) override;  // records the count only
  void bindPtrInd(int n, const SqlColumn& column) override;
  void setPtrInd(int n, const KivVariant& value) override;
  uint64_t getPtrIndCapacity(int from, int to) const override;
  uint64_t ptrInds2buffer(char* buffer, int from, int to) const override;
  uint64_t buffer2ptrInds(const char* buffer, int from, int to) override;
  KivVariantVector ptrInds2vec() const override;
  KivStringVector ptrInds2str() const override;
  // Read-only transactions on every member session but the last one's.
  void execute(bool force) override;
  void unExecute() override;
  bool step_() override;
  void setRow(unsigned options) override;
  SqlColumn param2sqlColumn(int n) const override;
  SqlColumn result2sqlColumn(int column) const override;
  URefPointer<VekSqlQuery> insertSelectQuery_create(VekSql* session, const KivString& head, int& offset) override;
  bool insertSelectQuery_step() override;
  void insertSelectQuery_setPtrInds(VekSqlQuery& target, int offset) const override;

  // Whether member index has a new current row, the members before it on
  // a matching combination; KivError 4353 when an outer value does not
  // fit the inner parameter it is bound to.
  bool stepPartial(int index);

  GVector<URefPointer<VekSqlQuery>> queries;  // in chain order
  GVector<What> parameterSources;
  int parameterCount = 0;
  GVector<What> resultSources;
  uint64_t rowLimit = 0;  // 0: no limit
  std::vector<std::unique_ptr<Transaction>> transactions;

private:
  void complete();  // completed: members reset, transactions ended
  void endTransactions();
  // The current value of a member's row at a column; null outside them.
  KivVariant current(const What& what) const;
};

class InsertSelectQuery : public VekQuery {
public:
  // Prepares the insert-select statement of the source on the target
  // session for the columns of the table.
  InsertSelectQuery(VekSql* targetSession, VekQuery& source, const KivString& schema, const KivString& table,
                    const KivStringVector& columns);
  ~InsertSelectQuery() override;

  VekSql* getSession() const override { return targetSession; }
  KivStringVector getStatements() const override;
  void setKillable(bool killable) override;
  void createPtrInds(int) override {}
  void bindPtrInd(int n, const SqlColumn& column) override;  // NeverCall 4779
  void setPtrInd(int n, const KivVariant& value) override;
  uint64_t getPtrIndCapacity(int from, int to) const override;
  uint64_t ptrInds2buffer(char* buffer, int from, int to) const override;  // NeverCall 4782
  uint64_t buffer2ptrInds(const char* buffer, int from, int to) override;  // NeverCall 4783
  KivVariantVector ptrInds2vec() const override;
  KivStringVector ptrInds2str() const override;
  // The statement runs once per step of the source.
  void execute(bool force) override;
  int columns(KivStringVector* names, GVector<KivVariantType>* types) const override;  // 0, nothing filled
  bool step_() override;                                     // NeverCall 4776
  void setRow(unsigned options) override;                    // NeverCall 4780
  SqlColumn param2sqlColumn(int n) const override;
  SqlColumn result2sqlColumn(int column) const override;     // NeverCall 4778

  VekSql* targetSession;  // not owned
  VekQuery* source;       // not owned; outlives this query
  URefPointer<VekSqlQuery> insertQuery;
  int parameterOffset = 0;
};

class ConsistentChange : public VekQuery {
public:
  ConsistentChange() = default;
  ~ConsistentChange() override;

  void qc() const override {}
  VekSql* getSession() const override;  // NeverCall 5025
  KivStringVector getStatements() const override;
  void setKillable(bool killable) override;
  void createPtrInds(int count) override;                                  // NeverCall 5026
  void bindPtrInd(int n, const SqlColumn& column) override;                // NeverCall 5027
  void setPtrInd(int n, const KivVariant& value) override;
  uint64_t getPtrIndCapacity(int from, int to) const override;             // NeverCall 5028
  uint64_t ptrInds2buffer(char* buffer, int from, int to) const override;  // NeverCall 5029
  uint64_t buffer2ptrInds(const char* buffer, int from, int to) override;  // NeverCall 5030
  KivVariantVector ptrInds2vec() const override;                           // NeverCall 5125
  KivStringVector ptrInds2str() const override;                            // NeverCall 5031
  // The statement, then the children once per row it yields (once when
  // it yields none); VekSqlError 5045 when a one-row statement yields no
  // row.
  void execute(bool force) override;
  void unExecute() override;                                 // NeverCall 5032
  bool step_() override;                                     // NeverCall 5033
  void setRow(unsigned options) override;                    // NeverCall 5034
  SqlColumn param2sqlColumn(int n) const override;           // NotImplemented 5036
  SqlColumn result2sqlColumn(int column) const override;     // NeverCall 5035

  // A null query changes nothing; count adds to parameterCount.
  void setQuery(URefPointer<VekSqlQuery> query, unsigned short count);

  int parameterOffset = 0;  // parameter of the children that takes the row's first value
  int parameterCount = 0;
  URefPointer<VekSqlQuery> query;  // may be null
  GVector<URefPointer<ConsistentChange>> children;
};

#endif
