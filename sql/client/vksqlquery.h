// The queries of the SQL layer: VekQuery, the abstract query that is
// executed and delivers typed rows (with its result-column descriptions and
// their dense row-buffer form), and VekSqlQuery, the query of one SQL
// statement on one session with its parameter indicators. Back-ends derive
// from VekSqlQuery and supply preparing, binding, fetching and row loading.
#ifndef VKB_SQL_CLIENT_VKSQLQUERY_H
#define VKB_SQL_CLIENT_VKSQLQUERY_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "sql/client/sqlstatement.h"
#include "sql/client/vkcommon.h"  // Root, UnCopiable
#include "sql/client/vksql.h"     // VekSqlError, the session

class KivTable;
class SqlColumn;
class VekSqlQuery;
class VekTable;

class VekQuery : public Virova_ri::Root, public Virova_ri::UnCopiable {
public:
  // One result column. Only Null, String, Int, Real and Date have a form in
  // the row buffer: a flag byte (1 present, 0 null) and a value slot.
  struct ResultType {
    ResultType() = default;  // null name, no valid type (31)
    // size is kept for a String only.
    ResultType(const KivString& name, int type, bool lob, uint64_t size);

    // Slot bytes after the flag byte; false (0) for a LOB. VekSqlError
    // 4159 for a type without a row-buffer form.
    bool getSize(uint64_t& size) const;
    // Writes the flag byte and the slot at slot. VekSqlError 4160 (a
    // qualified value), 4161 (LOB), 4163 (type mismatch); a string longer
    // than the slot is refused (code 0) instead of overrunning it.
    void write(const KivVariant& value, char* slot) const;
    // VekSqlError 4164 (LOB), 4165, 4166 (a flag byte other than 0 and 1).
    KivVariant read(const char* slot) const;

    KivString name;
    int32_t type = KV_TypeCount;
    bool lob = false;
    uint64_t size = 0;
  };

  // Statuses.
  enum { Created = 0, Prepared = 1, Executing = 2, Completed = 3 };
  // setRow option: stored value blobs become typed values.
  static const unsigned DecodeBlobs = 4;

  VekQuery() = default;
  ~VekQuery() override;

  // ---- the query's interface, in slot order
  virtual VekSql* getSession() const = 0;
  virtual KivStringVector getStatements() const = 0;
  virtual void setKillable(bool killable) = 0;
  virtual void createPtrInds(int count) = 0;
  virtual void bindPtrInd(int n, const SqlColumn& column) = 0;
  virtual void setPtrInd(int n, const KivVariant& value) = 0;
  virtual uint64_t getPtrIndCapacity(int from, int to) const = 0;
  virtual uint64_t ptrInds2buffer(char* buffer, int from, int to) const = 0;
  virtual uint64_t buffer2ptrInds(const char* buffer, int from, int to) = 0;
  virtual KivVariantVector ptrInds2vec() const = 0;
  virtual KivStringVector ptrInds2str() const = 0;
  virtual void execute(bool force) = 0;
  virtual void unExecute();  // back to Prepared
  // The number of result columns; names and types (either may be null)
  // receive them.
  virtual int columns(KivStringVector* names, GVector<KivVariantType>* types) const;
  virtual bool step_() = 0;
  // Loads the fetched row into row; option 4 decodes stored value blobs.
  virtual void setRow(unsigned options) = 0;
  virtual SqlColumn param2sqlColumn(int n) const = 0;
  virtual SqlColumn result2sqlColumn(int column) const = 0;
  virtual URefPointer<VekSqlQuery> insertSelectQuery_create(VekSql* session, const KivString& head, int& offset);
  virtual bool insertSelectQuery_step();
  virtual void insertSelectQuery_setPtrInds(VekSqlQuery& target, int offset) const;

  // Advances to the next row (not loaded: setRow comes next); false at the
  // end. VekSqlError 5004 after the end, 4167 at a second row of a one-row
  // query. A pending user interrupt is thrown first.
  bool step();
  const KivVariantVector& getRow_() const { return row; }
  // Executes and loads the first row; false without one. checkSingle
  // steps once more so that a second row raises 4167.
  bool setOneRow(bool checkSingle);
  // The single row; VekSqlError 4133 "<what> is not found" without one.
  const KivVariantVector& getOneRow(const char* what);
  // The first value of the next row as a 64-bit integer; 0 without a row.
  int64_t getId();
  // Copies the remaining rows; false when maxRows (0: no limit) stopped it.
  bool fillTable(KivTable& table, unsigned maxRows);
  bool fillTable(VekTable& table, unsigned maxRows);
  KivTable createTable() const;

  // The row buffer laid out by resultTypes: bytes of one row (0 with a LOB
  // column), a row written and a row read.
  uint64_t getResultTypesSize() const;
  void writeResultTypes(char* buffer, const KivVariantVector& values) const;
  KivVariantVector readResultTypes(const char* buffer) const;

  int refCount = 0;
  int status = Created;
  bool oneRow = false;
  int statementKind = SqlStatement::Other;
  uint64_t rowCount = 0;
  KivVariantVector row;
  GVector<ResultType> resultTypes;
};

class VekSqlQuery : public VekQuery {
public:
  // An error of a statement query: the statement as details, the
  // back-end's last error merged into the text, "no connection" added when
  // the session was lost.
  class Error : public VekSqlError {
  public:
    using VekSqlError::VekSqlError;
    Error(unsigned short code, const KivString& text, const VekSqlQuery* query);
  };

  // One parameter indicator: the storage of one data number's value.
  struct PtrInd {
    PtrInd() { u.value = nullptr; }
    // Copies share the storage; lobText and boundAsParameter stay the
    // copy's own.
    PtrInd(const PtrInd& o);
    PtrInd& operator=(const PtrInd& o);
    // Frees the storage of an indicator that is not bound as a parameter.
    ~PtrInd();

    void allocate();
    void free();
    // Bytes of the value in the parameter buffer; false (0) for a LOB.
    bool getConstantSize(uint64_t& size) const;
    uint64_t getBinaryDataSize() const;
    void* getData() const;
    void read(const char* source);
    void write(char* destination) const;
    KivString str() const;
    KivVariant kivVariant() const;
    // Fills a result column from this indicator's type and size.
    void setResultType(ResultType& resultType) const;

    bool isText() const { return u.s.text; }
    bool isLob() const { return u.s.lob; }

    VekSqlQuery* query = nullptr;
    int32_t type = 0;  // 0 untyped, String, Int, Real
    union {
      void* value;  // int32_t* for Int, double* for Real
      struct {
        bool text;
        bool lob;
      } s;
    } u;
    uint64_t size = 0;
    char* buffer = nullptr;
    void* dataSize = nullptr;
    KivString lobText;
    void* indicator = nullptr;
    bool boundAsParameter = true;
  };

  VekSqlQuery(VekSql* session, bool bindParameters);
  ~VekSqlQuery() override;

  // ---- the query's interface as a statement query provides it
  VekSql* getSession() const override { return session; }
  KivStringVector getStatements() const override;
  void setKillable(bool k) override { killable = k; }
  void createPtrInds(int count) override;
  void bindPtrInd(int n, const SqlColumn& column) override;
  void setPtrInd(int n, const KivVariant& value) override;
  uint64_t getPtrIndCapacity(int from, int to) const override;
  uint64_t ptrInds2buffer(char* buffer, int from, int to) const override;
  uint64_t buffer2ptrInds(const char* buffer, int from, int to) override;
  KivVariantVector ptrInds2vec() const override;
  KivStringVector ptrInds2str() const override;
  // The connection, change-permission and transaction checks, then
  // Executing with no rows counted.
  void execute(bool force) override;
  bool step_() override;
  URefPointer<VekSqlQuery> insertSelectQuery_create(VekSql* session, const KivString& head, int& offset) override;

  // ---- the back-end's interface
  virtual bool finalize() = 0;
  // Takes over the statement; flag 1: no error report on failure.
  virtual void prepare(const SqlStatement& statement, unsigned flags) = 0;
  virtual void bind(int n, int32_t*& value, void*& indicator) = 0;
  virtual void bind(int n, double*& value, void*& indicator) = 0;
  virtual void bind(int n, char*& buffer, uint64_t size, void*& indicator) = 0;
  virtual void bind(int n, char*& buffer, uint64_t size, void*& dataSize, void*& indicator) = 0;
  virtual void bind(int n, uint64_t length, bool text, void*& indicator) = 0;
  virtual void setLob_(int n, const char* data, uint64_t length) = 0;
  // 1 a row, 2 the statement is done, 0 a failure (reported).
  virtual int fetchRow() = 0;
  virtual bool tryInterrupt();  // false: nothing to interrupt
  virtual KivString lastError() const;  // the session's
  virtual bool bindField(int position, const KivVariant& value) = 0;
  virtual bool resetBindings() = 0;

  // ---- statement-query operations
  int getNextDataNum() const { return statement.getNextDataNum(); }
  void setNull(int n, bool null);
  void setLob(int n, const char* data, uint64_t length);
  void setPtrInd_(int n, const KivVariant& value);
  bool placeholder2resultType(int item);
  bool placeholder2row(int item);
  void transferPtrInds(VekSqlQuery& target, int offset) const;
  void executeTrivialSelect(bool markPrepared);
  void qcTrivialSelect() const {}
  // Runs a statement that yields no rows to its end: Executing, then one
  // fetch; true when that fetch answers done (a row or a failure: false).
  // The session's runners of such statements and the SQLite execute of one
  // all run it so.
  bool runToEnd();
  // A data change inside a writable transaction, a schema change without;
  // 4191 for any other kind.
  void executeTransaction();
  void printStatement() const;

  VekSql* session;
  bool exemptFromChecks = false;
  bool bindParameters;
  bool marksChange = true;
  bool killable = true;
  SqlStatement statement;
  GVector<PtrInd> ptrInds;
};

#endif
