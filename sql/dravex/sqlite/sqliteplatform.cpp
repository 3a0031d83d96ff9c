// The SQLite dialect: the process-wide SqlitePlatform, its sessions, its
// connection names and date literals, and the null and length indicators,
// which SQLite keeps in its own bound values (all empty here).
#include "sql/dravex/sqlite/vksql_sqlite.h"

#include "base/io/kivdir.h"
#include "sql/client/vkcommon.h"  // NotImplemented

SqlitePlatform::SqlitePlatform()
    : SqlPlatform("SQLite", 0, 4000, false, false, false, 30, '"', "ifNull", "datetime()", true) {}

SqlitePlatform* SqlitePlatform::get() {
  static SqlitePlatform* platform = new SqlitePlatform();
  return platform;
}

VekSql* SqlitePlatform::getSession(const DBConnectParams& params) const { return new VekSqlite(params); }

const void* SqlitePlatform::getIcon() const { return nullptr; }

KivString SqlitePlatform::dBConnectParams2name(const DBConnectParams& params) const {
  return KivDir::fileNameSplit(params.fileName);
}

KivString SqlitePlatform::str2date(const KivString& text) const {
  return "datetime(" + KivString::dressSingleQuote(text, true) + ")";
}

void SqlitePlatform::addDateFunc(VekSqlQuery&, const SqlStatement&, const SqlStatement&) const {
  throw Virova_ri::NotImplemented(4688);
}

// SQLite queries substitute their values into the text (SqlStatement markers).
KivString SqlitePlatform::addPlaceholder(unsigned) const { throw Virova_ri::NotImplemented(4784); }

void* SqlitePlatform::allocateInd() const { return nullptr; }
void SqlitePlatform::freeInd(void*) const {}
void SqlitePlatform::setNull(void*) const {}
void SqlitePlatform::setNotNull(void*) const {}
bool SqlitePlatform::isNull(void*) const { return false; }
void* SqlitePlatform::allocateDataSize() const { return nullptr; }
void SqlitePlatform::freeDataSize(void*) const {}
void SqlitePlatform::setDataSize(void*, uint64_t) const {}
uint64_t SqlitePlatform::getDataSize(void*) const { return 0; }
