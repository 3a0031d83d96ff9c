// The statement query: its life on the session, the execute checks, the
// row step over the back-end's fetch, the parameter indicators (typing,
// values, the parameter buffer, the transfer into another query), select
// items filled from parameters, and the statement-query error.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/values/kivdate.h"
#include "base/values/kivvariant.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/vkcommon_msg.h"  // Unverbose, wrInfo
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"

namespace {

// Columns longer than this are bound as large objects.
const uint64_t MaxBoundLength = 0x7FFF;
// "YYYY-MM-DD hh:mm:ss" and its zero byte.
const uint64_t DateTextSize = KivDate::dateTimeLen + 1;

const SqlPlatform* platformOf(const VekSqlQuery* query) {
  return query && query->session ? query->session->platform : nullptr;
}

KivString parameterPrefix(int n) { return "SQL parameter # " + itoa(n) + ": "; }

// The message of a statement-query error: the back-end's last error
// merged in, and "no connection" when a ping finds the session gone.
KivString queryErrorText(const KivString& text, const VekSqlQuery* query) {
  KivString message = text;
  if (!query) return message;
  KivString error = query->lastError();
  if (!error.isEmpty() && message.index(error.c_str()) < 0)
    message = message.isEmpty() ? error : message + ": " + error;
  VekSqlError::ping(query->session);
  if (query->session && !query->session->connected)
    message = message.isEmpty() ? KivString("no connection") : message + ", " + "no connection";
  return message;
}

KivString queryErrorDetails(const VekSqlQuery* query) {
  return query ? "Statement:\n " + query->statement.sql : KivString();
}

}  // namespace

VekSqlQuery::Error::Error(unsigned short code, const KivString& text, const VekSqlQuery* query)
    : VekSqlError(code, queryErrorText(text, query), queryErrorDetails(query)) {}

// ---- parameter indicators

VekSqlQuery::PtrInd::PtrInd(const PtrInd& o)
    : query(o.query), type(o.type), u(o.u), size(o.size), buffer(o.buffer), dataSize(o.dataSize),
      indicator(o.indicator) {}

VekSqlQuery::PtrInd& VekSqlQuery::PtrInd::operator=(const PtrInd& o) {
  query = o.query;
  type = o.type;
  u = o.u;
  size = o.size;
  buffer = o.buffer;
  dataSize = o.dataSize;
  indicator = o.indicator;
  return *this;
}

VekSqlQuery::PtrInd::~PtrInd() {
  if (!boundAsParameter) free();
}

void VekSqlQuery::PtrInd::allocate() {
  const SqlPlatform* platform = platformOf(query);
  switch (type) {
    case KV_String:
      if (!u.s.lob) {
        buffer = new char[size]();
        if (!u.s.text && platform) dataSize = platform->allocateDataSize();
      }
      break;
    case KV_Int:
      u.value = new int32_t(0);
      break;
    case KV_Real:
      u.value = new double(0);
      break;
    case KV_Date:
      buffer = new char[size]();
      break;
    default:
      throw Virova_ri::NeverCall(4168);
  }
  if (platform) indicator = platform->allocateInd();
}

void VekSqlQuery::PtrInd::free() {
  const SqlPlatform* platform = platformOf(query);
  switch (type) {
    case KV_Int:
      delete static_cast<int32_t*>(u.value);
      u.value = nullptr;
      break;
    case KV_Real:
      delete static_cast<double*>(u.value);
      u.value = nullptr;
      break;
    case KV_String:
    case KV_Date:
      if (u.s.lob) break;
      delete[] buffer;
      buffer = nullptr;
      if (type == KV_String && !u.s.text && platform && dataSize) platform->freeDataSize(dataSize);
      dataSize = nullptr;
      break;
    default:
      break;
  }
  if (platform && indicator) platform->freeInd(indicator);
  indicator = nullptr;
}

bool VekSqlQuery::PtrInd::getConstantSize(uint64_t& bytes) const {
  bytes = 0;
  switch (type) {
    case KV_Int:
      bytes = 4;
      return true;
    case KV_Real:
      bytes = 8;
      return true;
    case KV_String:
      if (u.s.lob) return false;
      bytes = u.s.text ? (size ? size - 1 : 0) : size;
      return true;
    default:
      throw Virova_ri::NeverCall(4168);
  }
}

uint64_t VekSqlQuery::PtrInd::getBinaryDataSize() const {
  if (u.s.lob) return size;
  const SqlPlatform* platform = platformOf(query);
  uint64_t n = platform ? platform->getDataSize(dataSize) : 0;
  return n < size ? n : size;
}

void* VekSqlQuery::PtrInd::getData() const {
  switch (type) {
    case KV_String:
    case KV_Date:
      if (u.s.lob) throw VekSqlError(4169, "LOB", KivString());
      return buffer;
    case KV_Int:
    case KV_Real:
      return u.value;
    default:
      throw Virova_ri::NeverCall(4170);
  }
}

void VekSqlQuery::PtrInd::read(const char* source) {
  uint64_t bytes = 0;
  if (!getConstantSize(bytes)) throw VekSqlError(4169, "LOB", KivString());
  void* data = getData();
  if (data && bytes) std::memcpy(data, source, bytes);
}

void VekSqlQuery::PtrInd::write(char* destination) const {
  uint64_t bytes = 0;
  if (!getConstantSize(bytes)) throw VekSqlError(4169, "LOB", KivString());
  const void* data = getData();
  if (data)
    std::memcpy(destination, data, bytes);
  else
    std::memset(destination, 0, bytes);
}

KivVariant VekSqlQuery::PtrInd::kivVariant() const {
  const SqlPlatform* platform = platformOf(query);
  if (type == KV_Null || (platform && platform->isNull(indicator))) return KivVariant();
  switch (type) {
    case KV_String:
    case KV_Date: {
      if (!buffer) return KivVariant();
      uint64_t n = u.s.text ? strnlen(buffer, size) : getBinaryDataSize();
      return KivVariant(KivString(buffer, static_cast<int>(n)));
    }
    case KV_Int:
      if (!u.value) return KivVariant();
      return KivVariant(static_cast<int64_t>(*static_cast<const int32_t*>(u.value)));
    case KV_Real:
      if (!u.value) return KivVariant();
      return KivVariant(*static_cast<const double*>(u.value));
    default:
      throw Virova_ri::NeverCall(4755);
  }
}

KivString VekSqlQuery::PtrInd::str() const {
  switch (type) {
    case KV_String:
    case KV_Date: {
      if (u.s.lob) return "LOB";
      if (!buffer) return "null";
      if (u.s.text) return KivString(buffer, static_cast<int>(strnlen(buffer, size))).dressed();
      return KivString(buffer, static_cast<int>(getBinaryDataSize())).toHex();
    }
    case KV_Null:
      return "null";
    case KV_Int:
      return u.value ? itoa(*static_cast<const int32_t*>(u.value)) : KivString("null");
    case KV_Real:
      return u.value ? ftoa(*static_cast<const double*>(u.value)) : KivString("null");
    default:
      throw Virova_ri::NeverCall(4866);
  }
}

void VekSqlQuery::PtrInd::setResultType(ResultType& resultType) const {
  resultType.type = type;
  if (type != KV_String) return;
  resultType.lob = u.s.lob;
  resultType.size = u.s.lob ? 0 : u.s.text ? (size ? size - 1 : 0) : size;
}

// ---- the query

VekSqlQuery::VekSqlQuery(VekSql* session, bool bindParameters)
    : session(session), bindParameters(bindParameters), statement(this) {
  if (!session || !session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  ++session->openQueries;
}

// The indicators go before the statement and the base members.
VekSqlQuery::~VekSqlQuery() {
  --session->openQueries;
  ptrInds = GVector<PtrInd>();
}

KivString VekSqlQuery::lastError() const { return session ? session->lastError() : KivString(); }

bool VekSqlQuery::tryInterrupt() { return false; }

KivStringVector VekSqlQuery::getStatements() const {
  const SqlPlatform* platform = session->platform;
  KivString line = platform ? platform->dBConnectParams2name(session->connectParams) + "/" + platform->name + ": "
                            : KivString("");
  KivStringVector lines;
  lines.append(line + statement.sql);
  return lines;
}

// The kept entries move into a new vector with their storage: a copy of
// an indicator does not own what it points at, so a vector grown in place
// would leave its copies pointing at storage the originals free. Entries
// beyond the kept ones start in their initial state; dropped ones free
// what they own.
void VekSqlQuery::createPtrInds(int count) {
  if (count < 0) count = 0;
  GVector<PtrInd> fresh;
  fresh.resize(count);
  const int kept = count < ptrInds.size() ? count : ptrInds.size();
  for (int i = 0; i < kept; ++i) {
    PtrInd& from = ptrInds.r(i);
    PtrInd& to = fresh.r(i);
    to = from;
    to.lobText = from.lobText;  // a large object's bytes stay alive
    to.boundAsParameter = from.boundAsParameter;
    from.boundAsParameter = true;  // the storage is the new entry's now
  }
  for (int i = 0; i < count; ++i) fresh.r(i).query = this;
  ptrInds = fresh;
}

void VekSqlQuery::bindPtrInd(int n, const SqlColumn& column) {
  if (n < 0 || n >= ptrInds.size()) return;
  PtrInd& p = ptrInds.r(n);
  if (statement.containsDataNum(n, false)) {
    // a parameter: the back-end binds the storage
  } else if (statement.containsDataNum(n, true)) {
    if (!p.boundAsParameter) p.free();  // retyped: the old storage goes
    p.boundAsParameter = false;
  } else {
    return;
  }
  p.type = column.getKivVariantType();
  bool asText = column.character;
  switch (p.type) {
    case KV_Date:
      p.type = KV_String;
      asText = true;
      break;
    case KV_String:
      if (column.unlimited || column.length > MaxBoundLength) {
        p.u.s.text = column.character;
        p.u.s.lob = true;
        p.size = 0;
        p.buffer = nullptr;
        p.dataSize = nullptr;
        if (p.boundAsParameter)
          bind(n, static_cast<uint64_t>(column.length), column.character, p.indicator);
        else
          p.allocate();
        return;
      }
      break;
    case KV_Int: {
      p.u.value = nullptr;
      if (!p.boundAsParameter) return p.allocate();
      int32_t* value = static_cast<int32_t*>(p.u.value);
      bind(n, value, p.indicator);
      p.u.value = value;
      return;
    }
    case KV_Real: {
      p.u.value = nullptr;
      if (!p.boundAsParameter) return p.allocate();
      double* value = static_cast<double*>(p.u.value);
      bind(n, value, p.indicator);
      p.u.value = value;
      return;
    }
    default:
      throw Error(4186, "Cannot bind KivVariantType " + itoa(p.type), this);
  }
  // Text (a Date as its 19-character text) or binary data of a bounded size.
  p.u.s.text = asText;
  p.u.s.lob = false;
  p.buffer = nullptr;
  p.dataSize = nullptr;
  const bool isDate = column.getKivVariantType() == KV_Date;
  p.size = isDate ? DateTextSize : asText ? static_cast<uint64_t>(column.length) + 1 : column.length;
  if (!p.boundAsParameter) return p.allocate();
  if (asText)
    bind(n, p.buffer, p.size, p.indicator);
  else
    bind(n, p.buffer, p.size, p.dataSize, p.indicator);
}

void VekSqlQuery::setPtrInd(int n, const KivVariant& value) {
  if (n < 0 || n >= ptrInds.size()) return;
  PtrInd& p = ptrInds.r(n);
  if (!statement.containsDataNum(n, true) && !statement.containsDataNum(n, false)) return;
  const SqlPlatform* platform = session->platform;
  if (!value.isNull()) {
    if (platform) platform->setNotNull(p.indicator);
    setPtrInd_(n, value);
  } else if (p.type == KV_String && p.u.s.lob) {
    setLob(n, nullptr, 0);
  } else if (platform) {
    platform->setNull(p.indicator);
  }
}

void VekSqlQuery::setPtrInd_(int n, const KivVariant& value) {
  if (n < 0 || n >= ptrInds.size()) return;
  PtrInd& p = ptrInds.r(n);
  const int from = value.type();
  auto mismatch = [&]() {
    return Error(4190, parameterPrefix(n) + KivVariant::typeName(from) + " to " + KivVariant::typeName(p.type), this);
  };
  switch (from) {
    case KV_String:
    case KV_Int:
    case KV_Real:
    case KV_Logical:
    case KV_Date:
      break;
    default:
      throw Error(4189, parameterPrefix(n) + "Cannot set type " + KivVariant::typeName(from), this);
  }
  switch (p.type) {
    case KV_Int: {
      int32_t* slot = static_cast<int32_t*>(p.u.value);
      if (from == KV_Int) {
        if (slot) *slot = static_cast<int32_t>(value.rawInt());
      } else if (from == KV_Real) {
        const double r = value.rawReal();
        const double whole = std::trunc(r);
        // Not finite or beyond 32 bits: no Int holds it (and the cast
        // would be undefined).
        if (!std::isfinite(r) || whole < INT32_MIN || whole > INT32_MAX) throw mismatch();
        if (slot) *slot = static_cast<int32_t>(whole);
        if (std::fabs(whole - r) > 0.001) throw mismatch();
      } else if (from == KV_Logical) {
        if (slot) *slot = value.rawInt() ? 1 : 0;
      } else {
        throw mismatch();
      }
      return;
    }
    case KV_Real: {
      double* slot = static_cast<double*>(p.u.value);
      if (from == KV_Int) {
        if (slot) *slot = static_cast<double>(value.rawInt());
      } else if (from == KV_Real) {
        if (slot) *slot = value.rawReal();
      } else {
        throw mismatch();
      }
      return;
    }
    case KV_String:
      break;
    default:
      throw mismatch();
  }
  if (from == KV_Date) {
    const KivString text = value.dateValue().toString();
    uint64_t n = static_cast<uint64_t>(text.length());
    if (p.u.s.lob || !p.buffer) return;
    if (n > p.size) n = p.size;
    std::memcpy(p.buffer, text.c_str(), n);
    std::memset(p.buffer + n, 0, p.size - n);
    return;
  }
  if (from != KV_String) throw mismatch();
  const KivString& s = value.stringRef();
  const uint64_t length = static_cast<uint64_t>(s.length());
  if (p.u.s.lob) {
    p.lobText = s;
    setLob(n, p.lobText.c_str(), length);
    return;
  }
  if (p.u.s.text) {
    if (length >= p.size) {
      KivString text = parameterPrefix(n) + "Source string size " + ui64toa(length) + " >= " +
                       ui64toa(p.size ? p.size - 1 : 0);
      if (length <= 255) text += "\nSource string: " + s.dressed();
      throw Error(4187, text, this);
    }
    if (!p.buffer) return;
    std::memcpy(p.buffer, s.c_str(), length);
    std::memset(p.buffer + length, 0, p.size - length);
    return;
  }
  if (length > p.size)
    throw Error(4188, parameterPrefix(n) + "Source data size " + ui64toa(length) + " > " + ui64toa(p.size), this);
  if (!p.buffer) return;
  std::memcpy(p.buffer, s.c_str(), length);
  if (session->platform) session->platform->setDataSize(p.dataSize, length);
}

void VekSqlQuery::setNull(int n, bool null) {
  if (n < 0 || n >= ptrInds.size() || !session->platform) return;
  void* indicator = ptrInds.r(n).indicator;
  if (null)
    session->platform->setNull(indicator);
  else
    session->platform->setNotNull(indicator);
}

void VekSqlQuery::setLob(int n, const char* data, uint64_t length) {
  if (ptrInds.size() > 0 && n >= 0 && n < ptrInds.size()) {
    PtrInd& p = ptrInds.r(n);
    // Only a large object takes the caller's bytes; other storage is owned.
    if (p.type == KV_String && p.u.s.lob) {
      p.size = length;
      p.buffer = const_cast<char*>(data);
      setNull(n, data == nullptr);
    }
  }
  setLob_(n, data, length);
}

uint64_t VekSqlQuery::getPtrIndCapacity(int from, int to) const {
  uint64_t total = 0;
  for (int i = from < 0 ? 0 : from; i < to && i < ptrInds.size(); ++i) {
    const PtrInd& p = ptrInds[i];
    if (p.type == KV_Null) continue;
    uint64_t bytes = 0;
    if (!p.getConstantSize(bytes)) throw VekSqlError(4171, "LOB", KivString());
    total += bytes + 1;
  }
  return total;
}

uint64_t VekSqlQuery::ptrInds2buffer(char* buffer, int from, int to) const {
  const SqlPlatform* platform = session->platform;
  uint64_t at = 0;
  for (int i = from < 0 ? 0 : from; i < to && i < ptrInds.size(); ++i) {
    const PtrInd& p = ptrInds[i];
    if (p.type == KV_Null) continue;
    uint64_t bytes = 0;
    if (!p.getConstantSize(bytes)) throw VekSqlError(4169, "LOB", KivString());
    buffer[at] = platform && platform->isNull(p.indicator) ? 1 : 0;
    p.write(buffer + at + 1);
    at += bytes + 1;
  }
  return at;
}

uint64_t VekSqlQuery::buffer2ptrInds(const char* buffer, int from, int to) {
  const SqlPlatform* platform = session->platform;
  uint64_t at = 0;
  for (int i = from < 0 ? 0 : from; i < to && i < ptrInds.size(); ++i) {
    if (ptrInds[i].type == KV_Null) continue;
    PtrInd& p = ptrInds.r(i);
    uint64_t bytes = 0;
    if (!p.getConstantSize(bytes)) throw VekSqlError(4169, "LOB", KivString());
    if (platform) {
      if (buffer[at])
        platform->setNull(p.indicator);
      else
        platform->setNotNull(p.indicator);
    }
    p.read(buffer + at + 1);
    at += bytes + 1;
  }
  return at;
}

KivVariantVector VekSqlQuery::ptrInds2vec() const {
  KivVariantVector values(ptrInds.size());
  for (int i = 0; i < ptrInds.size(); ++i) values.r(i) = ptrInds[i].kivVariant();
  return values;
}

KivStringVector VekSqlQuery::ptrInds2str() const {
  KivStringVector texts;
  for (int i = 0; i < ptrInds.size(); ++i) texts.append(ptrInds[i].str());
  return texts;
}

// ---- execution

void VekSqlQuery::execute(bool force) {
  if (!session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  if (session->transactionsRequired && !force && !exemptFromChecks) {
    const int kind = statementKind;
    if (!session->writable && (kind == SqlStatement::SchemaChange || kind == SqlStatement::DataChange))
      throw Error(4882, "Changes are not enabled", this);
    if (kind == SqlStatement::SchemaChange || kind == SqlStatement::SessionStatement) {
      if (session->transactionDepth != 0) throw Error(4881, "Session is in a transaction", this);
      if (kind == SqlStatement::SchemaChange && marksChange && !statement.startsWith("create"))
        VekSql::LastChange::set();
    } else if (kind == SqlStatement::DataChange || kind == SqlStatement::RowYielding) {
      if (session->transactionDepth == 0) throw Error(4820, "Session is not in a transaction", this);
      if (kind == SqlStatement::DataChange) {
        if (!session->transactionWritable) throw KivError(4207, "Transaction is not writable", KivString());
        if (marksChange) session->transactionChanged = true;
      }
    }
  }
  printStatement();
  status = Executing;
  rowCount = 0;
}

bool VekSqlQuery::step_() {
  if (!session->connected) throw VekSqlError(4134, "Connection lost", KivString());
  switch (fetchRow()) {
    case 1:
      return true;
    case 2:
      status = Completed;
      return false;
    default:
      throw Error(4192, "Fetch", this);
  }
}

bool VekSqlQuery::runToEnd() {
  status = Executing;
  return fetchRow() == 2;
}

void VekSqlQuery::printStatement() const {
  Virova_ri::Unverbose quieter;
  if (Virova_ri::l_info() && statementKind == SqlStatement::SchemaChange && !statement.startsWith("create"))
    Virova_ri::wrInfo(statement.sql);
  else if (Virova_ri::verbose())
    Virova_ri::wrInfo(statement.sql);
}

void VekSqlQuery::executeTransaction() {
  if (statementKind == SqlStatement::DataChange) {
    Transaction transaction(session, true);
    execute(false);
  } else if (statementKind == SqlStatement::SchemaChange) {
    execute(false);
  } else {
    throw Error(4191, "Neither DDL nor DML", this);
  }
}

// ---- select items and transfers

namespace {

const SqlStatement::Placeholder* selectItemPlaceholder(const SqlStatement& statement, int item) {
  for (const SqlStatement::Placeholder& ph : statement.placeholders)
    if (ph.selectItem == item) return &ph;
  return nullptr;
}

}  // namespace

bool VekSqlQuery::placeholder2resultType(int item) {
  const SqlStatement::Placeholder* ph = selectItemPlaceholder(statement, item);
  if (!ph) return false;
  if (item < 0 || item >= resultTypes.size() || ph->dataNum < 0 || ph->dataNum >= ptrInds.size()) return false;
  ptrInds[ph->dataNum].setResultType(resultTypes.r(item));
  return true;
}

bool VekSqlQuery::placeholder2row(int item) {
  const SqlStatement::Placeholder* ph = selectItemPlaceholder(statement, item);
  if (!ph) return false;
  if (item < 0 || item >= row.size() || ph->dataNum < 0 || ph->dataNum >= ptrInds.size()) return false;
  row.r(item) = ptrInds[ph->dataNum].kivVariant();
  return true;
}

void VekSqlQuery::executeTrivialSelect(bool markPrepared) {
  if (resultTypes.size() == 0) {
    const int n = statement.placeholders.size();
    resultTypes.resize(n);
    for (int i = 0; i < n; ++i) {
      resultTypes.r(i).type = KV_Null;
      placeholder2resultType(i);
    }
  }
  row.resize(resultTypes.size());
  if (markPrepared) status = Prepared;
}

void VekSqlQuery::transferPtrInds(VekSqlQuery& target, int offset) const {
  for (int i = 0; i < ptrInds.size(); ++i) {
    SqlColumn column = param2sqlColumn(i);
    if (column.dataType == SqlColumn::DataNull) continue;
    target.bindPtrInd(i + offset, column);
    target.setPtrInd(i + offset, ptrInds[i].kivVariant());
  }
}

URefPointer<VekSqlQuery> VekSqlQuery::insertSelectQuery_create(VekSql* on, const KivString& head, int& offset) {
  offset = 0;
  URefPointer<VekSqlQuery> query = on->createQuery(statement.placeholders.size() > 0);
  SqlStatement combined(query.get());
  combined << head << " ";
  combined << statement;
  query->prepare(combined, 4);
  query->createPtrInds(query->getNextDataNum());
  transferPtrInds(*query, offset);
  return query;
}
