// The SQLite dialect.
#include "sql/sqlite/vksql_sqlite.h"

// Presents SQLite to the shared SQL layer as one platform object: the constructor hands the base
// class the dialect's settings, and getSession makes the sessions that run under it. The indicator
// and data-size slots hold nothing, giving out null pointers and ignoring what is passed in.
SqlitePlatform::SqlitePlatform()
    : SqlPlatform("SQLite", 0, 4000, false, false, false, 30, '"', "ifNull", "datetime()", true) {}
SqlitePlatform* SqlitePlatform::get() {
  // Built on the first call and never deleted, so the pointer stays valid until the program ends.
  static SqlitePlatform* platform = new SqlitePlatform();
  return platform;
}
VekSql* SqlitePlatform::getSession(const DBConnectParams& params) const { return new VekSqlite(params); }
const void* SqlitePlatform::getIcon() const { return nullptr; }
KivString SqlitePlatform::dBConnectParams2name(const DBConnectParams&) const { return KivString(); }
// For example, 2024-01-31 becomes datetime('2024-01-31'), which SQLite evaluates to 2024-01-31
// 00:00:00.
KivString SqlitePlatform::str2date(const KivString& text) const { return "datetime('" + text + "')"; }
void SqlitePlatform::addDateFunc(VekSqlQuery&, const SqlStatement&, const SqlStatement&) const {}
KivString SqlitePlatform::addPlaceholder(unsigned) const { return KivString(); }
void* SqlitePlatform::allocateInd() const { return nullptr; }
void SqlitePlatform::freeInd(void*) const {}
void SqlitePlatform::setNull(void*) const {}
void SqlitePlatform::setNotNull(void*) const {}
bool SqlitePlatform::isNull(void*) const { return false; }
void* SqlitePlatform::allocateDataSize() const { return nullptr; }
void SqlitePlatform::freeDataSize(void*) const {}
void SqlitePlatform::setDataSize(void*, uint64_t) const {}
uint64_t SqlitePlatform::getDataSize(void*) const { return 0; }
