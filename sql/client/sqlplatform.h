// SqlPlatform, the description of one SQL dialect and back-end, the
// process-wide registry of platforms, and the name rules that make
// database object names every registered dialect accepts.
#ifndef VKB_SQL_CLIENT_SQLPLATFORM_H
#define VKB_SQL_CLIENT_SQLPLATFORM_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "sql/client/vkcommon.h"  // Named

class SqlColumn;
class SqlStatement;
class VekSql;
class VekSqlQuery;
struct DBConnectParams;

class SqlPlatform : public Virova_ri::Named {
public:
  SqlPlatform(const KivString& name, unsigned short dialectNumber, unsigned long indexPrefixLimit,
              bool dialectFlag, bool noTemporaryTables, bool readOnlyRepeatableRead,
              unsigned long maxNameLength, char quoteChar, const KivString& nullFunction,
              const KivString& nowExpression, bool hasVersionFunction);

  // A new, connected, unregistered session of this back-end.
  virtual VekSql* getSession(const DBConnectParams& params) const = 0;
  virtual const void* getIcon() const = 0;
  virtual KivString dBConnectParams2name(const DBConnectParams& params) const = 0;
  virtual KivString oneRowTableSql() const;  // "(select null)"
  virtual bool isLob(const SqlColumn& column) const;  // false
  // A copy of the statement with " limit <n>" appended.
  virtual SqlStatement addLimit(const SqlStatement& statement, unsigned limit) const;
  virtual KivString str2date(const KivString& text) const = 0;
  virtual void addDateFunc(VekSqlQuery& query, const SqlStatement& a, const SqlStatement& b) const = 0;
  virtual KivString addPlaceholder(unsigned dataNum) const = 0;
  // Null and data-length indicators of bound values; opaque to the layer.
  virtual void* allocateInd() const = 0;
  virtual void freeInd(void* ind) const = 0;
  virtual void setNull(void* ind) const = 0;
  virtual void setNotNull(void* ind) const = 0;
  virtual bool isNull(void* ind) const = 0;
  virtual void* allocateDataSize() const = 0;
  virtual void freeDataSize(void* ind) const = 0;
  virtual void setDataSize(void* ind, uint64_t size) const = 0;
  virtual uint64_t getDataSize(void* ind) const = 0;

  static const char metaquoteReplacement = '_';

  unsigned short dialectNumber;
  unsigned long indexPrefixLimit;
  bool dialectFlag;
  bool noTemporaryTables;
  bool readOnlyRepeatableRead;
  unsigned long maxNameLength;
  char quoteChar;
  KivString nullFunction;
  KivString nowExpression;
  bool hasVersionFunction;
  bool noReferencesPrivilege = false;
  bool dropPrivilege = true;
  KivString joinSeparator;
  KivString joinKeyword;
};

// The registered platforms; the index of an entry is its SqlDatabaseType.
// Entry 0 is the SQLite platform, 1 and 2 are empty.
GVector<const SqlPlatform*>& sqlPlatforms();

int sqlDatabaseName2type(const KivString& name);  // 3 when none matches
unsigned long maxSqlNameLen();                    // longest name of any platform
unsigned long getMaxIndexPrefix();                // shortest index prefix limit
KivString name2sql(const KivString& name);        // "3-methyl butane" -> METHYL_BUTANE
KivString getNewSchemaObjectName(VekSql* session, const KivString& schema, const KivString& base,
                                 const KivString& suffix);

#endif
