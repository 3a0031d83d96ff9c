// VekSqlQuery, the query of one SQL statement on one session: prepared
// from an SqlStatement, executed, stepped row by row, with values bound by
// position. The back-end supplies the work; the query keeps the session's
// count of open queries.
#ifndef VKB_SQL_VKSQLQUERY_H
#define VKB_SQL_VKSQLQUERY_H

#include <cstdint>

#include "base/kivvariantvector.h"
#include "sql/sqlstatement.h"
#include "sql/vkcommon.h"  // Root, UnCopiable
#include "sql/vksql.h"     // VekSqlError, the session

class VekSqlQuery : public Virova_ri::Root, public Virova_ri::UnCopiable {
public:
  // An error of a statement query.
  class Error : public VekSqlError {
  public:
    using VekSqlError::VekSqlError;
  };

  // Statuses.
  enum { Created = 0, Prepared = 1, Executing = 2, Completed = 3 };

  VekSqlQuery(VekSql* session, bool bindParameters);
  ~VekSqlQuery() override;

  // Flags of prepare: 1 no error report on failure, 4 the usual set.
  virtual void prepare(const SqlStatement& statement, unsigned flags) = 0;
  virtual void execute(bool keepBindings) = 0;
  // 1 a row, 2 the statement is done, 0 a failure (reported).
  virtual int fetchRow() = 0;
  virtual bool finalize() = 0;
  virtual bool bindField(int position, const KivVariant& value) = 0;
  virtual void resetBindings() = 0;
  virtual void tryInterrupt() = 0;
  // Fills row from the current result row.
  virtual void setRow(unsigned flags) = 0;

  // Advances to the next row: false at the end. Throws a pending user
  // interrupt first.
  bool step();
  VekSql* getSession() const { return session; }
  void setKillable(bool k) { killable = k; }

  int refCount = 0;
  int status = Created;
  bool oneRow = false;
  int statementKind = SqlStatement::Other;
  uint64_t rowCount = 0;
  KivVariantVector row;

  VekSql* session;
  bool exemptFromChecks = false;
  bool bindParameters;
  bool marksChange = true;
  bool killable = true;
  SqlStatement statement;
};

#endif
