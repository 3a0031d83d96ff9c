// SQL platforms: the dialect description's constructor and base bodies,
// the registry of platforms and the general rules for object names.
#include "sql/sqlplatform.h"

#include "sql/sqlstatement.h"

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
SqlStatement SqlPlatform::addLimit(const SqlStatement& s, unsigned) const { return s; }

GVector<const SqlPlatform*>& sqlPlatforms() {
  static GVector<const SqlPlatform*> platforms;
  return platforms;
}
int sqlDatabaseName2type(const KivString&) { return 0; }
unsigned long maxSqlNameLen() { return 30; }
unsigned long getMaxIndexPrefix() { return 4000; }
KivString name2sql(const KivString& name) { return name; }
KivString getNewSchemaObjectName(VekSql*, const KivString&, const KivString& base, const KivString&) { return base; }
