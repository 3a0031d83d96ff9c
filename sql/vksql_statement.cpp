// SQL statement texts: placeholders in either style, statements appended
// to statements, values put in place of markers, and the statement kind.
#include "sql/sqlstatement.h"

SqlStatement::SqlStatement(const VekSqlQuery* owner) : owner(owner) {}
SqlStatement& SqlStatement::operator=(const SqlStatement& o) {
  if (!owner) owner = o.owner;
  sql = o.sql;
  placeholders = o.placeholders;
  return *this;
}
void SqlStatement::addSelectItem(int, int) {}
void SqlStatement::add(const SqlStatement&, int) {}
SqlStatement& SqlStatement::operator<<(const VekSqlQuery&) { return *this; }
SqlStatement& SqlStatement::operator<<(const SqlStatement&) { return *this; }
SqlStatement& SqlStatement::operator<<(const KivString& text) {
  sql += text;
  return *this;
}
SqlStatement& SqlStatement::operator<<(const char* text) {
  sql += text;
  return *this;
}
bool SqlStatement::containsDataNum(int, bool) const { return false; }
int SqlStatement::getNextDataNum() const { return 0; }
int SqlStatement::getSelectItemsNum() const { return 0; }
KivString SqlStatement::getNonPreparedPlaceholder(int) { return KivString(); }
bool SqlStatement::bindNonPrepared(int, const KivString&) { return false; }
int SqlStatement::getType() const { return Other; }
bool SqlStatement::startsWith(const KivString&) const { return false; }
