// SQL platforms: the dialect description's constructor and base bodies,
// the registry of platforms and the general rules for object names.
#include "sql/client/sqlplatform.h"

#include "sql/client/sqlstatement.h"
#include "sql/client/vkcommon_msg.h"  // Unverbose
#include "sql/client/vksql.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"  // SqlitePlatform, entry 0 of the registry

namespace {

// The longest name that every dialect accepts, whatever the registry holds.
const int kNameLimit = 30;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char SqlPlatform::metaquoteReplacement;

SqlPlatform::SqlPlatform(const KivString& name, unsigned short dialectNumber, unsigned long indexPrefixLimit,
                         bool dialectFlag, bool noTemporaryTables, bool readOnlyRepeatableRead,
                         unsigned long maxNameLength, char quoteChar, const KivString& nullFunction,
                         const KivString& nowExpression, bool hasVersionFunction)
    : Named(name, false), dialectNumber(dialectNumber), indexPrefixLimit(indexPrefixLimit), dialectFlag(dialectFlag),
      noTemporaryTables(noTemporaryTables), readOnlyRepeatableRead(readOnlyRepeatableRead),
      maxNameLength(maxNameLength), quoteChar(quoteChar), nullFunction(nullFunction), nowExpression(nowExpression),
      hasVersionFunction(hasVersionFunction), joinSeparator(","), joinKeyword("inner join") {}

KivString SqlPlatform::oneRowTableSql() const { return "(select null)"; }

bool SqlPlatform::isLob(const SqlColumn&) const { return false; }

SqlStatement SqlPlatform::addLimit(const SqlStatement& statement, unsigned limit) const {
  SqlStatement limited(statement);
  limited << " limit " << KivString::number(limit);
  return limited;
}

GVector<const SqlPlatform*>& sqlPlatforms() {
  static GVector<const SqlPlatform*> platforms = [] {
    GVector<const SqlPlatform*> p(0);
    p.resize(3, nullptr);
    p.setAt(0, SqlitePlatform::get());
    return p;
  }();
  return platforms;
}

int sqlDatabaseName2type(const KivString& name) {
  const GVector<const SqlPlatform*>& platforms = sqlPlatforms();
  if (platforms.isEmpty()) return 0;
  KivString wanted = name.asUpper();
  for (int i = 0; i < platforms.size(); ++i) {
    if (platforms[i] && platforms[i]->name.asUpper() == wanted) return i;
  }
  return platforms.size();
}

unsigned long maxSqlNameLen() {
  static unsigned long longest = 0;
  if (longest == 0) {
    for (const SqlPlatform* p : sqlPlatforms())
      if (p && p->maxNameLength > longest) longest = p->maxNameLength;
  }
  return longest;
}

unsigned long getMaxIndexPrefix() {
  static unsigned long shortest = 0;
  if (shortest == 0) {
    shortest = 4096;
    for (const SqlPlatform* p : sqlPlatforms())
      if (p && p->indexPrefixLimit < shortest) shortest = p->indexPrefixLimit;
  }
  return shortest;
}

KivString name2sql(const KivString& name) {
  const char* p = name.c_str();
  int n = name.length();
  int start = 0;
  // Characters other than letters, digits and "_" become "_", which is no
  // letter either: the name starts at the first letter.
  while (start < n && !isAsciiLetter(p[start])) ++start;
  if (start == n) return KivString("X");
  int end = start + kNameLimit < n ? start + kNameLimit : n;
  KivString out;
  out.qAllocate(end - start, false);
  for (int i = start; i < end; ++i) {
    char c = p[i];
    out.append(isAsciiLetter(c) || isAsciiDigit(c) ? c : '_');
  }
  return out.asUpper();
}

KivString getNewSchemaObjectName(VekSql* session, const KivString& schema, const KivString& base,
                                 const KivString& suffix) {
  Virova_ri::Unverbose quiet;
  KivString tail = suffix.isEmpty() ? KivString("") : "_" + suffix;
  int room = kNameLimit - tail.length();
  if (room < 0) room = 0;
  KivString name = base.length() > room ? base.mid(0, room) : base;
  name.trimSpaces();
  name += tail;
  return session->getNewObjectName(schema, name, kNameLimit);
}
