// The row readers of the database commands over a database table and over
// a shell table.
#include "sql/dravex/vksql_tableaccess.h"

#include "base/values/kivstringrep.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlquery.h"

// ---- database table

VekSqlTableAccess::VekSqlTableAccess() : rowCount_(-1) {}

VekSqlTableAccess::~VekSqlTableAccess() {
  current_ = KivVariantVector();
  query_ = URefPointer<VekSqlQuery>();
  fields_ = SqlFieldVector();
  table_ = KivString();
  session_ = URefPointer<VekSql>();
}

bool VekSqlTableAccess::setDatabaseSource(const URefPointer<VekSql>& session, const KivString& table) {
  session_ = session;
  if (!session_ || !session_->tableExists(table)) return false;
  table_ = table;
  int64_t n = -1;
  if (!session_->simpleIntQuery(KivStringRep("select count(*) from %1").arg(session_->escapedTableName(table)).s(),
                                &n))
    n = -1;
  rowCount_ = n;
  int keyPosition = -1;
  // Names, value types and key flags.
  fields_ = session_->describeTable(table, 1 | 2 | 32, &keyPosition).copyNonPkeyFields();
  return true;
}

void VekSqlTableAccess::setFieldSubset(const KivStringVector& specs) {
  const KivMap<KivString, int> byName = fields_.buildNameSearch();
  SqlFieldVector chosen(0);
  for (int i = 0; i < specs.size(); ++i) {
    SqlField f;
    if (!f.fromString(specs[i])) continue;
    if (!byName.contains(f.name)) continue;
    chosen.append(f);
  }
  fields_ = chosen;
}

KivStringVector VekSqlTableAccess::columnNames() { return fields_.listColumnNames(false); }

GVector<KivVariantType> VekSqlTableAccess::columnTypes() { return fields_.listColumnElementTypes(false); }

void VekSqlTableAccess::beginRows() {
  query_ = URefPointer<VekSqlQuery>();
  current_ = KivVariantVector();
  if (fields_.isEmpty() || !session_) return;
  KivStringVector names(0);
  for (int i = 0; i < fields_.size(); ++i) names.append(fields_[i].name);
  try {
    KivString text("select ");
    session_->addEscapedColumnList(text, names, KivString(","), KivString());
    text += " from ";
    text += session_->escapedTableName(table_);
    query_ = session_->prepareQuery(text, 0);
  } catch (...) {
    query_ = URefPointer<VekSqlQuery>();
  }
}

bool VekSqlTableAccess::loadNextRow() {
  if (!query_) return false;
  try {
    if (!query_->step()) return false;
    query_->setRow(VekQuery::DecodeBlobs);
    current_ = query_->getRow_();
    return current_.size() == fields_.size();
  } catch (...) {
    return false;
  }
}

bool VekSqlTableAccess::getRow(KivVariantVector& row) {
  row = current_;
  return true;
}

// ---- shell table

namespace vksql_tableaccess_cpp {

// The item kind that decides a parray column's element type; 0 otherwise.
int itemKind(const S_VATB* t, int col) {
  if ((t->tbty[col] & ~1) != 40) return 0;
  return static_cast<const S_VAPTAY*>(t->tb[col])->itemKind;
}

// The column name after the table's name and its dot.
KivString shortName(const S_VATB* t, int col) {
  const S_VAANY* d = static_cast<const S_VAANY*>(t->tb[col]);
  return KivString(checkcolname(d->name));
}

}  // namespace vksql_tableaccess_cpp

int VekTableAccess::countRows() {
  const S_VATB* t = table.record();
  if (!t) return 0;
  if (rowMask == 1) return t->nRow;
  int n = 0;
  for (int i = 0; i < t->nRow; ++i)
    if (static_cast<unsigned>(t->ms[i]) & rowMask) ++n;
  return n;
}

KivStringVector VekTableAccess::columnNames() {
  using namespace vksql_tableaccess_cpp;
  const S_VATB* t = table.record();
  if (columns.isNull()) return t ? table.columnNames(true) : KivStringVector(0);
  KivStringVector names(0);
  for (int i = 0; i < columns.size(); ++i) {
    const int c = columns[i];
    names.append(t && c >= 0 && c < t->nCol + t->nHeader ? shortName(t, c) : KivString(""));
  }
  return names;
}

GVector<KivVariantType> VekTableAccess::columnTypes() {
  using namespace vksql_tableaccess_cpp;
  const S_VATB* t = table.record();
  GVector<KivVariantType> types(0);
  const int n = columns.isNull() ? (t ? t->nCol : 0) : columns.size();
  for (int i = 0; i < n; ++i) {
    const int c = columns.isNull() ? i : columns[i];
    int type = 42, kind = 0;
    if (t && c >= 0 && c < t->nCol + t->nHeader) {
      type = t->tbty[c] & ~1;
      kind = itemKind(t, c);
    }
    types.append(static_cast<KivVariantType>(VekTable::columnElementVariantType(type, kind)));
  }
  return types;
}

bool VekTableAccess::loadNextRow() {
  const S_VATB* t = table.record();
  const int n = t ? t->nRow : 0;
  ++row_;
  while (row_ < n && !(static_cast<unsigned>(t->ms[row_]) & rowMask)) ++row_;
  if (row_ >= n) {
    row_ = n;
    return false;
  }
  return true;
}

bool VekTableAccess::getRow(KivVariantVector& row) {
  const S_VATB* t = table.record();
  const int width = columns.isNull() ? (t ? t->nCol : 0) : columns.size();
  if (row.size() != width || row.refCount() > 1) row = KivVariantVector(width);
  for (int i = 0; i < width; ++i) {
    const int c = columns.isNull() ? i : columns[i];
    if (!t || c < 0 || c >= t->nCol) return false;
    row.setAt(i, VekTable::elementAsVariant(t->tbty[c] & ~1, t->tb[c], row_));
  }
  return true;
}
