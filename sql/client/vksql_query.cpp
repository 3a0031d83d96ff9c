// The query base: stepping rows, one-row reads, the result columns, copying
// rows into generic and shell tables, and the row buffer of result types.
#include <cstdint>
#include <cstring>

#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "engine/shell/vars/vkvars.h"  // S_VATB
#include "sql/client/vkcommon_msg.h"     // Progress
#include "sql/client/vksqlquery.h"
#include "tables/shell/vektable.h"

namespace {

const int NoWordType = 42;  // element word type beyond a table's elements

VekSqlError resultError(unsigned short code, const KivString& text) { return VekSqlError(code, text, KivString()); }


void put64(char* to, uint64_t v) { std::memcpy(to, &v, 8); }

uint64_t get64(const char* from) {
  uint64_t v;
  std::memcpy(&v, from, 8);
  return v;
}

// Empty rows made at the end of a shell table ahead of the rows filled
// into them, a block at a time: making one row at a time moves every column
// once a row. The rows not filled go when the reserve does, however the
// filling ends.
class RowReserve {
public:
  explicit RowReserve(VekTable& table)
      : table_(table), start_(table.record() ? table.record()->nRow : 0), filled_(start_) {}
  ~RowReserve() {
    S_VATB* t = table_.record();
    if (t && t->nRow > filled_) table_.truncateRows(filled_);
  }
  RowReserve(const RowReserve&) = delete;
  RowReserve& operator=(const RowReserve&) = delete;

  int filled() const { return filled_; }

  // One more row counted as filled; false when no row can be made.
  bool take() {
    S_VATB* t = table_.record();
    if (!t) return false;
    if (filled_ >= t->nRow) {
      // A block of an eighth of the rows filled so far: few moves, little
      // left over, whatever the table held before. When a block cannot be
      // made, one row may still be.
      const int made = filled_ - start_;
      const int block = made / 8 > 64 ? made / 8 : 64;
      if (!grow(t, block) && !grow(t, 1)) return false;
    }
    ++filled_;
    return true;
  }

private:
  // count rows more at the end. A failure part way through the columns
  // leaves the ones grown longer than the table: they are cut back.
  bool grow(S_VATB* t, int count) {
    const int rows = t->nRow;
    if (table_.insertRows(rows, count, false)) return true;
    table_.truncateRows(rows);
    return false;
  }

  VekTable& table_;
  const int start_;  // the rows the table had
  int filled_;
};

}  // namespace

// ---- result types and the row buffer

VekQuery::ResultType::ResultType(const KivString& name, int type, bool lob, uint64_t size)
    : name(name), type(type), lob(lob), size(type == KV_String ? size : 0) {}

bool VekQuery::ResultType::getSize(uint64_t& bytes) const {
  switch (type) {
    case KV_Null:
      bytes = 0;
      return true;
    case KV_String:
      // A size near the end of the range would wrap the slot's size.
      if (!lob && size > UINT64_MAX - 9) throw resultError(4159, "ResultType: string size " + ui64toa(size));
      bytes = lob ? 0 : size + 8;
      return !lob;
    case KV_Int:
    case KV_Real:
    case KV_Date:
      bytes = 8;
      return true;
    default:
      throw resultError(4159, "ResultType: unknown type " + itoa(type));
  }
}

void VekQuery::ResultType::write(const KivVariant& value, char* slot) const {
  if (value.qualifier() != 0) throw resultError(4160, "ResultType: KivVariant::extra");
  slot[0] = value.isNull() ? 0 : 1;
  uint64_t bytes = 0;
  if (!getSize(bytes)) throw resultError(4161, "ResultType: LOB");
  char* p = slot + 1;
  if (value.isNull()) {
    std::memset(p, 0, bytes);
    return;
  }
  if (value.type() != type)
    throw resultError(4163, "ResultType: t=" + itoa(type) + ", KivVariantType=" + itoa(value.type()));
  if (type == KV_String) {
    const KivString& s = value.stringRef();
    const uint64_t n = static_cast<uint64_t>(s.length());
    // The slot holds size bytes: a longer text would overrun the row.
    if (n > size) {
      slot[0] = 0;
      throw resultError(0, "ResultType: string length " + ui64toa(n) + " > size " + ui64toa(size));
    }
    put64(p, n);
    std::memcpy(p + 8, s.c_str(), n);
    std::memset(p + 8 + n, 0, size - n);
    return;
  }
  // Int, Real and Date: the eight payload bytes.
  put64(p, static_cast<uint64_t>(value.rawInt()));
}

KivVariant VekQuery::ResultType::read(const char* slot) const {
  const unsigned char flag = static_cast<unsigned char>(slot[0]);
  if (flag == 0) return KivVariant();
  if (flag != 1) throw resultError(4166, "ResultType: isNull=" + itoa(flag));
  uint64_t bytes = 0;
  if (!getSize(bytes)) throw resultError(4164, "ResultType: LOB");
  const char* p = slot + 1;
  switch (type) {
    case KV_String: {
      uint64_t n = get64(p);
      if (n > size) n = size;  // a damaged length reads no further than the slot
      return KivVariant(KivString(p + 8, static_cast<int>(n)));
    }
    case KV_Int:
      return KivVariant(static_cast<int64_t>(get64(p)));
    case KV_Real: {
      double d;
      std::memcpy(&d, p, 8);
      return KivVariant(d);
    }
    case KV_Date: {
      KivDate d;
      std::memcpy(static_cast<void*>(&d), p, 7);
      d.spare = 0;
      return KivVariant(d);
    }
    default:
      throw resultError(4165, "ResultType: unknown type " + itoa(type));
  }
}

uint64_t VekQuery::getResultTypesSize() const {
  uint64_t total = 0;
  for (const ResultType& t : resultTypes) {
    uint64_t bytes = 0;
    if (!t.getSize(bytes)) return 0;
    if (total > UINT64_MAX - bytes - 1) throw resultError(4159, "ResultType: row size beyond the range");
    total += bytes + 1;
  }
  return total;
}

void VekQuery::writeResultTypes(char* buffer, const KivVariantVector& values) const {
  uint64_t at = 0;
  for (int i = 0; i < resultTypes.size(); ++i) {
    const ResultType& t = resultTypes[i];
    t.write(i < values.size() ? values[i] : KivVariant(), buffer + at);
    uint64_t bytes = 0;
    t.getSize(bytes);
    at += bytes + 1;
  }
}

KivVariantVector VekQuery::readResultTypes(const char* buffer) const {
  KivVariantVector values(resultTypes.size());
  uint64_t at = 0;
  for (int i = 0; i < resultTypes.size(); ++i) {
    const ResultType& t = resultTypes[i];
    values.r(i) = t.read(buffer + at);
    uint64_t bytes = 0;
    t.getSize(bytes);
    at += bytes + 1;
  }
  return values;
}

// ---- the query

VekQuery::~VekQuery() = default;

void VekQuery::unExecute() { status = Prepared; }

int VekQuery::columns(KivStringVector* names, GVector<KivVariantType>* types) const {
  const int n = resultTypes.size();
  if (names) {
    names->resize(n);
    for (int i = 0; i < n; ++i) names->r(i) = resultTypes[i].name;
  }
  if (types) {
    types->resize(n);
    types->setAll(KV_Null);
    for (int i = 0; i < n; ++i) types->r(i) = static_cast<KivVariantType>(resultTypes[i].type);
  }
  return n;
}

URefPointer<VekSqlQuery> VekQuery::insertSelectQuery_create(VekSql*, const KivString&, int&) {
  throw Virova_ri::NeverCall(4781);
}

bool VekQuery::insertSelectQuery_step() {
  if (status == Completed) return false;
  status = Completed;
  return true;
}

void VekQuery::insertSelectQuery_setPtrInds(VekSqlQuery&, int) const {}

bool VekQuery::step() {
  VekSql::throwPendingInterrupt();
  if (status > Executing) throw resultError(5004, "status >= COMPLETED");
  if (!step_()) return false;
  ++rowCount;
  if (oneRow && rowCount > 1) throw resultError(4167, "TOO_MANY_ROWS");
  return true;
}

bool VekQuery::setOneRow(bool checkSingle) {
  oneRow = true;
  execute(false);
  if (!step()) return false;
  setRow(DecodeBlobs);
  if (checkSingle) step();
  return true;
}

const KivVariantVector& VekQuery::getOneRow(const char* what) {
  if (setOneRow(false)) return row;
  throw resultError(4133, KivString(what ? what : "") + " is not found");
}

// All 64 bits: row ids beyond 2^31 are common.
int64_t VekQuery::getId() {
  oneRow = true;
  if (!step()) return 0;
  setRow(DecodeBlobs);
  if (row.size() == 0) return 0;
  const KivVariant& v = row[0];
  return v.type() == KV_Int ? v.rawInt() : 0;
}

KivTable VekQuery::createTable() const {
  KivStringVector names;
  GVector<KivVariantType> types;
  columns(&names, &types);
  KivTable table;
  table.setColumns(names, types);
  return table;
}

bool VekQuery::fillTable(KivTable& table, unsigned maxRows) {
  Virova_ri::Progress progress("Querying database", maxRows ? static_cast<int>(maxRows) : -2, 1000, false);
  const NumVector<int> noMap;
  for (int fetched = 0;; ++fetched) {
    if (!step()) return true;
    progress(fetched);
    if (maxRows && static_cast<unsigned>(table.rowCount()) >= maxRows) return false;
    setRow(DecodeBlobs);
    table.appendRow(row, noMap, true);
  }
}

bool VekQuery::fillTable(VekTable& table, unsigned maxRows) {
  Virova_ri::Progress progress("Querying database", maxRows ? static_cast<int>(maxRows) : -2, 1000, false);
  S_VATB* t = table.record();
  const KivString tableName = t ? KivString(t->name) : KivString("");
  const bool inScratch = table.isInBuffer();
  RowReserve reserve(table);
  for (int fetched = 0;; ++fetched) {
    if (!step()) return true;
    progress(fetched);
    const int rows = reserve.filled();
    if (maxRows && static_cast<unsigned>(rows) >= maxRows) return false;
    setRow(DecodeBlobs);
    if (!t || !reserve.take()) throw resultError(5090, "Cannot append a row to VEK table " + tableName.dressed());
    for (int i = 0; i < row.size(); ++i) {
      const int elements = t->nCol + t->nHeader;
      int wordType = i < elements ? t->tbty[i] : NoWordType;
      void* array = i < t->nCol ? t->tb[i] : nullptr;
      if (VekTable::setVariantElement(wordType, array, rows, row[i], inScratch)) continue;
      KivString column = array ? KivString(static_cast<const S_VAANY*>(array)->name) : KivString("");
      const int point = column.index('.');
      if (point >= 0) column = column.mid(point + 1);
      throw resultError(5091, "Cannot populate column " + column.dressed() + " for row " + ui64toa(rowCount) +
                                  " of VEK table " + tableName.dressed());
    }
  }
}
