// SQL statement texts: placeholders in either style, statements appended
// to statements, values put in place of markers, the statement kind, and
// the platforms' row limit.
#include "sql/client/sqlstatement.h"

#include <cstring>
#include <vector>

#include "base/values/kivctools.h"  // isCSpace
#include "base/values/kivstring.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlquery.h"

namespace {

// The marker holds one byte of the number: only 0..255 are told apart.
bool markable(int dataNum) { return dataNum >= 0 && dataNum <= 255; }

// The bound ranges that lie, in order and apart, inside n bytes; others
// (the text was changed behind the statement's back) are dropped.
std::vector<SqlStatement::BoundValue> soundRanges(const GVector<SqlStatement::BoundValue>& ranges, int n) {
  std::vector<SqlStatement::BoundValue> kept;
  uint64_t end = 0;
  for (const SqlStatement::BoundValue& b : ranges) {
    if (b.position < end || b.length > static_cast<uint64_t>(n) || b.position > n - b.length) continue;
    kept.push_back(b);
    end = b.position + b.length;
  }
  return kept;
}

// The statement's bytes without the blanks around them.
struct TextSpan {
  const char* p;
  int n;
};

TextSpan trimmedSpan(const KivString& sql) {
  TextSpan t{sql.c_str(), sql.length()};
  while (t.n > 0 && isCSpace(*t.p)) ++t.p, --t.n;
  while (t.n > 0 && isCSpace(t.p[t.n - 1])) --t.n;
  return t;
}

// Whether the bytes, lower-cased, are the lower-case word.
bool isWord(const TextSpan& t, const char* word) {
  for (int i = 0; i < t.n; ++i)
    if (!word[i] || KivString::LowcaseChar(t.p[i]) != word[i]) return false;
  return word[t.n] == 0;
}

bool oneOf(const TextSpan& t, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (isWord(t, w)) return true;
  return false;
}

// The next word of the bytes: up to a single blank or their end; the
// bytes move past it and its blank.
TextSpan nextWord(TextSpan& rest) {
  int n = 0;
  while (n < rest.n && rest.p[n] != ' ') ++n;
  TextSpan word{rest.p, n};
  const int skip = n < rest.n ? n + 1 : n;
  rest.p += skip;
  rest.n -= skip;
  return word;
}

}  // namespace

SqlStatement::SqlStatement(const VekSqlQuery* owner) : owner(owner), sql("") { sql.qAllocate(255, false); }

SqlStatement& SqlStatement::operator=(const SqlStatement& o) {
  if (!owner) owner = o.owner;
  sql = o.sql;
  placeholders = o.placeholders;
  boundValues = o.boundValues;
  return *this;
}

void SqlStatement::addSelectItem(int dataNum, int selectItem) {
  // A statement of no query is text, as a text-substitution query's.
  if (!owner || !owner->bindParameters) {
    if (!markable(dataNum))
      throw VekSqlError(0, "Data number " + itoa(dataNum) +
                                         " beyond the 256 of a text-substitution statement",
                        KivString());
    sql += getNonPreparedPlaceholder(dataNum);
    return;
  }
  KivString text = selectItem == -1
                       ? owner->getSession()->platform->addPlaceholder(static_cast<unsigned>(dataNum))
                       : "null/*:" + itoa(dataNum) + "*/";
  placeholders.append(Placeholder(dataNum, static_cast<uint64_t>(sql.length()),
                                  static_cast<uint64_t>(text.length()), selectItem));
  sql += text;
}

void SqlStatement::add(const SqlStatement& source, int offset) {
  // A copy shares the bytes and survives this statement's own growth, so
  // a statement may be added to itself.
  const SqlStatement other(source);
  const char* text = other.sql.c_str();
  const int n = other.sql.length();
  std::vector<BoundValue> bound = soundRanges(other.boundValues, n);
  size_t b = 0;
  // Appends the other's bytes [from, to), and the bound values among them.
  auto copy = [&](int from, int to) {
    if (to <= from) return;
    const uint64_t begin = static_cast<uint64_t>(from), end = static_cast<uint64_t>(to);
    const uint64_t start = static_cast<uint64_t>(sql.length());
    sql += KivString(text + from, to - from);
    for (; b < bound.size() && bound[b].position < end; ++b) {
      BoundValue moved = bound[b];
      if (moved.position < begin || moved.position + moved.length > end) continue;
      moved.position = start + (moved.position - begin);
      boundValues.append(moved);
    }
  };
  int from = 0;
  for (const Placeholder& ph : other.placeholders) {
    int at = ph.position < static_cast<uint64_t>(from) ? from
             : ph.position > static_cast<uint64_t>(n)  ? n
                                                        : static_cast<int>(ph.position);
    copy(from, at);
    addSelectItem(offset + ph.dataNum, ph.selectItem);
    from = ph.length > static_cast<uint64_t>(n - at) ? n : at + static_cast<int>(ph.length);
  }
  copy(from, n);
}

SqlStatement& SqlStatement::operator<<(const VekSqlQuery& query) {
  add(query.statement, getNextDataNum());
  return *this;
}

SqlStatement& SqlStatement::operator<<(const SqlStatement& other) {
  add(other, 0);
  return *this;
}

SqlStatement& SqlStatement::operator<<(const KivString& text) {
  sql += text;
  return *this;
}

SqlStatement& SqlStatement::operator<<(const char* text) {
  sql += text;
  return *this;
}

bool SqlStatement::containsDataNum(int dataNum, bool asSelectItem) const {
  for (const Placeholder& ph : placeholders)
    if (ph.dataNum == dataNum && (ph.selectItem != -1) == asSelectItem) return true;
  return false;
}

int SqlStatement::getNextDataNum() const {
  int next = 0;
  for (const Placeholder& ph : placeholders)
    if (ph.dataNum >= next) next = ph.dataNum + 1;
  return next;
}

int SqlStatement::getSelectItemsNum() const {
  int count = 0;
  for (const Placeholder& ph : placeholders)
    if (ph.selectItem != -1) ++count;
  return count;
}

KivString SqlStatement::getNonPreparedPlaceholder(int dataNum) {
  const char marker[4] = {' ', '\0', static_cast<char>(dataNum & 0xff), ' '};
  return KivString(marker, 4);
}

bool SqlStatement::bindNonPrepared(int dataNum, const KivString& value) {
  if (!markable(dataNum)) return false;
  const KivString marker = getNonPreparedPlaceholder(dataNum);
  const KivString literal = KivString::dressSingleQuote(value, true);
  const KivString old(sql);  // the bytes read while sql is rebuilt
  const char* text = old.c_str();
  const int n = old.length();
  std::vector<BoundValue> bound = soundRanges(boundValues, n);
  GVector<BoundValue> moved(0);
  std::vector<uint64_t> replaced;  // old positions of the markers replaced
  KivString out("");
  int copied = 0;  // bytes of old already in out
  int pos = 0;
  for (size_t b = 0; pos < n;) {
    // Markers are looked for up to the next bound value, which is kept.
    int stop = b < bound.size() ? static_cast<int>(bound[b].position) : n;
    const char* hit = stop - pos >= 4 ? strnstr(text + pos, stop - pos, marker.c_str(), 4) : nullptr;
    if (hit) {
      int at = static_cast<int>(hit - text);
      out += KivString(text + copied, at - copied);
      moved.append(BoundValue{static_cast<uint64_t>(out.length()), static_cast<uint64_t>(literal.length())});
      out += literal;
      replaced.push_back(static_cast<uint64_t>(at));
      copied = pos = at + 4;
      continue;
    }
    if (b == bound.size()) break;
    BoundValue keep = bound[b++];
    pos = static_cast<int>(keep.position + keep.length);
    keep.position = static_cast<uint64_t>(out.length()) + (keep.position - copied);
    moved.append(keep);
  }
  if (replaced.empty()) return true;
  out += KivString(text + copied, n - copied);
  sql = out;
  boundValues = moved;
  // Placeholder records after a replaced marker move with the text.
  const int64_t grown = literal.length() - 4;
  for (int i = 0; i < placeholders.size(); ++i) {
    int64_t before = 0;
    for (uint64_t at : replaced)
      if (at < placeholders[i].position) ++before;
    if (before == 0) continue;
    int64_t position = static_cast<int64_t>(placeholders[i].position) + before * grown;
    placeholders.r(i).position = static_cast<uint64_t>(position);
  }
  return true;
}

int SqlStatement::getType() const {
  // The first words among the first 60 bytes of the trimmed text.
  TextSpan head = trimmedSpan(sql);
  if (head.n > 60) head.n = 60;
  const TextSpan first = nextWord(head);
  const bool hasSecond = head.p > first.p + first.n;  // a blank followed
  const TextSpan second = nextWord(head);
  if (oneOf(first, {"select", "explain", "show", "describe", "desc", "handler", "pragma"})) return RowYielding;
  if (oneOf(first, {"update", "delete", "insert", "replace", "merge"})) return DataChange;
  if (isWord(first, "begin") && (!hasSecond || !isWord(second, "/*ddl*/"))) return DataChange;
  if (oneOf(first, {"declare", "call"})) return DataChange;
  if (isWord(second, "session")) return SessionStatement;
  if (oneOf(first, {"set", "grant", "revoke", "use"})) return SessionStatement;
  if (oneOf(first, {"create", "drop", "alter", "rename", "truncate"})) return SchemaChange;
  if (isWord(first, "begin")) return SchemaChange;  // begin /*ddl*/
  if (oneOf(first, {"analyze", "optimize", "check", "repair", "load", "cache", "upgrade"})) return SchemaChange;
  if (oneOf(first, {"commit", "rollback", "lock", "unlock", "start"})) return TransactionStatement;
  return Other;
}

bool SqlStatement::startsWith(const KivString& word) const {
  const TextSpan text = trimmedSpan(sql);
  const int n = word.length();
  if (text.n <= n || text.p[n] != ' ') return false;
  for (int i = 0; i < n; ++i)
    if (KivString::LowcaseChar(text.p[i]) != word.c_str()[i]) return false;
  return true;
}
