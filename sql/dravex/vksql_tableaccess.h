// Row readers over a database table (VekSqlTableAccess) and over a shell
// table (VekTableAccess), so that one import loop serves every source.
#ifndef VKB_SQL_DRAVEX_VKSQL_TABLEACCESS_H
#define VKB_SQL_DRAVEX_VKSQL_TABLEACCESS_H

#include <cstdint>

#include "base/values/kivpointer.h"
#include "base/values/kivvariantvector.h"
#include "tables/indexed/vektableaccess.h"  // AbstractTableAccess
#include "tables/shell/vektable.h"

class VekSql;
class VekSqlQuery;

// The columns of one database table that are not its primary key, read by
// one select. Order: setDatabaseSource, optionally setFieldSubset, then
// beginRows and loadNextRow / getRow.
class VekSqlTableAccess : public AbstractTableAccess {
public:
  VekSqlTableAccess();
  ~VekSqlTableAccess() override;
  VekSqlTableAccess(const VekSqlTableAccess&) = delete;
  VekSqlTableAccess& operator=(const VekSqlTableAccess&) = delete;

  // Keeps the session even on failure; false (name, count and fields
  // kept) without a session or when the table does not exist.
  bool setDatabaseSource(const URefPointer<VekSql>& session, const KivString& table);
  // The fields become the specs (SqlField text form) that parse and name a
  // current field, in spec order with the specs' types and flags.
  void setFieldSubset(const KivStringVector& specs);

  int countRows() override { return static_cast<int>(rowCount_); }
  int64_t rowCount() const { return rowCount_; }
  KivStringVector columnNames() override;
  GVector<KivVariantType> columnTypes() override;
  void beginRows() override;
  bool loadNextRow() override;
  // The row shares the select's row buffer; true.
  bool getRow(KivVariantVector& row) override;

  const SqlFieldVector& fields() const { return fields_; }
  const URefPointer<VekSql>& session() const { return session_; }

private:
  URefPointer<VekSql> session_;
  KivString table_;
  int64_t rowCount_;
  SqlFieldVector fields_;
  URefPointer<VekSqlQuery> query_;
  KivVariantVector current_;  // shares the select's row buffer
};

// The rows of a shell table whose selection mask shares a bit with
// rowMask (1: every row), the columns of columns (null: all, in table
// order). The members are set before beginRows.
class VekTableAccess : public AbstractTableAccess {
public:
  VekTableAccess() = default;
  explicit VekTableAccess(VekTable t, unsigned mask = 1) : table(t), rowMask(mask) {}

  int countRows() override;
  KivStringVector columnNames() override;
  GVector<KivVariantType> columnTypes() override;
  void beginRows() override { row_ = -1; }
  bool loadNextRow() override;
  // False for a listed index outside the table (cells before it stored).
  bool getRow(KivVariantVector& row) override;

  VekTable table;
  unsigned rowMask = 1;
  NumVector<int> columns;  // null: every column

private:
  int row_ = -1;
};

#endif
