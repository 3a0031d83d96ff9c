// Access rights: the access codes and their texts, the rights of one
// database at its database, table and column levels, the questions a
// database content answers about them, the table-privilege ladder of a
// session with its GRANT and REVOKE statements, and the privilege lines
// of a server database.
#include <cstdint>

#include "base/io/kivregex.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlquery.h"

// ---- access codes

KivString dravexAccessCodeAsString(unsigned char code) {
  switch (code) {
    case AccessNone: return "none";
    case AccessRead: return "read";
    case AccessModify: return "modify";
    default: return KivString();
  }
}

unsigned char dravexAccessCodeFromString(const KivString& text) {
  if (text == "read") return AccessRead;
  if (text == "modify") return AccessModify;
  return AccessNone;
}

// ---- rights of one database

unsigned char SqlDatabaseAccessInfo::tableAccess(int t) const {
  if (tableInfo.isNull()) return databaseCode;
  return databaseCode | tableInfo[t].code;
}

unsigned char SqlDatabaseAccessInfo::tablePartialAccess(int t) const {
  if (tableInfo.isNull()) return databaseCode;
  return databaseCode | tableInfo[t].partial;
}

unsigned char SqlDatabaseAccessInfo::columnAccess(int t, int c) const {
  unsigned char code = databaseCode;
  if (tableInfo.isNull()) return code;
  const SqlTableAccessInfo& table = tableInfo[t];
  code |= table.code;
  if (!table.columnCodes.isNull()) code |= table.columnCodes[c];
  return code;
}

void SqlDatabaseAccessInfo::reset() {
  unknown = true;
  databaseCode = 0;
  databasePartial = 0;
  tableInfo = GVector<SqlTableAccessInfo>();
}

// The database-wide code moves into every table, so that one table can
// differ from it.
void SqlDatabaseAccessInfo::pushDatabaseCodeDown() {
  if (databaseCode == 0) return;
  for (int i = 0; i < tableInfo.size(); ++i) {
    SqlTableAccessInfo& table = tableInfo.r(i);
    table.code |= databaseCode;
    table.partial |= databaseCode;
  }
  databaseCode = 0;
}

void SqlDatabaseAccessInfo::recomputeDatabasePartial() {
  unsigned char p = databaseCode;
  for (int i = 0; i < tableInfo.size(); ++i) p |= tableInfo[i].partial;
  databasePartial = p;
}

void SqlDatabaseAccessInfo::setDatabaseAccess(unsigned char code, AccessSetMode mode) {
  unknown = false;
  if (mode == AccessAdd) {
    databaseCode |= code;
    databasePartial |= code;
    return;
  }
  tableInfo = GVector<SqlTableAccessInfo>();
  databaseCode = code;
  databasePartial = code;
}

void SqlDatabaseAccessInfo::setTableAccess(int t, unsigned char code, AccessSetMode mode) {
  if (mode == AccessAdd) {
    SqlTableAccessInfo& table = tableInfo.r(t);
    table.code |= code;
    table.partial |= code;
    databasePartial |= code;
    return;
  }
  pushDatabaseCodeDown();
  SqlTableAccessInfo& table = tableInfo.r(t);
  table.columnCodes = GVector<unsigned char>();
  table.code = code;
  table.partial = code;
  if ((databasePartial & ~code) == 0)
    databasePartial |= code;
  else
    recomputeDatabasePartial();
}

void SqlDatabaseAccessInfo::setColumnAccess(int t, int c, unsigned char code, AccessSetMode mode) {
  if (mode == AccessAdd) {
    SqlTableAccessInfo& table = tableInfo.r(t);
    table.columnCodes.r(c) |= code;
    table.partial |= code;
    databasePartial |= code;
    return;
  }
  pushDatabaseCodeDown();
  SqlTableAccessInfo& table = tableInfo.r(t);
  if (table.code != 0) {
    for (int i = 0; i < table.columnCodes.size(); ++i) table.columnCodes.r(i) |= table.code;
    table.code = 0;
  }
  table.columnCodes.r(c) = code;
  if ((table.partial & ~code) == 0) {
    table.partial |= code;
    databasePartial |= code;
    return;
  }
  unsigned char partial = table.code;
  for (int i = 0; i < table.columnCodes.size(); ++i) partial |= table.columnCodes[i];
  table.partial = partial;
  if ((databasePartial & ~partial) == 0)
    databasePartial |= partial;
  else
    recomputeDatabasePartial();
}

// ---- the rights a content describes

unsigned char SqlDatabaseContent::tableAccess(const KivString& tableName) const {
  if (access.unknown || access.tableInfo.isNull()) return access.databaseAccess();
  if (tableIndex.isNull()) return 0;
  const int t = findTable(tableName);
  return t < 0 ? 0 : access.tableAccess(t);
}

KivStringVector SqlDatabaseContent::listAccessCommands(bool withSchema) const {
  KivStringVector lines(0);
  if (access.unknown) return lines;
  const KivString prefix = withSchema ? name + "." : KivString("");
  if (access.databaseAccess() != 0)
    lines.append(prefix + "*.*," + dravexAccessCodeAsString(access.databaseAccess()));
  for (int t = 0; t < access.tableInfo.size() && t < tableNames.size(); ++t) {
    const KivString table = prefix + tableNames[t];
    if (access.tableAccess(t) != 0) lines.append(table + ".*," + dravexAccessCodeAsString(access.tableAccess(t)));
    const GVector<unsigned char>& columns = access.tableInfo[t].columnCodes;
    if (columns.isNull() || t >= fields.size() || fields[t].isEmpty()) continue;
    const SqlFieldVector& list = fields[t];
    for (int i = 0; i < list.size() && i < columns.size(); ++i) {
      const unsigned char code = access.columnAccess(t, i);
      if (code != 0) lines.append(table + "." + list[i].sqlName() + "," + dravexAccessCodeAsString(code));
    }
  }
  return lines;
}

// ---- the table-privilege ladder

namespace {

const char* const privilegeNames[] = {"No access", "View",         "View & Refer", "Update", "Insert",
                                      "Edit",      "Create Index", "Redesign",     "Design"};
const char* const privilegeWords[] = {"",       "SELECT", "REFERENCES", "UPDATE", "INSERT",
                                      "DELETE", "INDEX",  "ALTER",      "DROP"};
const int privilegeSteps = 9;

// The first step whose entry of the table equals text; -1 when none.
int findStep(const char* const* table, const KivString& text) {
  if (text.isNull()) return -1;
  for (int i = 0; i < privilegeSteps; ++i)
    if (text == table[i]) return i;
  return -1;
}

KivString wrongPrivilege(const KivString& name) {
  return "Wrong table privilege " + KivString::dress(name.c_str(), true);
}

}  // namespace

KivString VekSql::tablePrivilege2name(TablePrivilege privilege) {
  return privilege >= 0 && privilege < privilegeSteps ? KivString(privilegeNames[privilege]) : KivString("");
}

KivString VekSql::tablePrivilege2sql(TablePrivilege privilege) {
  return privilege >= 0 && privilege < privilegeSteps ? KivString(privilegeWords[privilege]) : KivString("");
}

VekSql::TablePrivilege VekSql::name2tablePrivilege(const KivString& name) {
  const int step = findStep(privilegeNames, name);
  if (step < 0) throw VekSqlError(5099, wrongPrivilege(name), KivString());
  return static_cast<TablePrivilege>(step);
}

VekSql::TablePrivilege VekSql::sql2tablePrivilege(const KivString& word, bool throwIfUnknown) {
  // The null word is the empty one of step 0.
  const int step = word.isNull() ? 0 : findStep(privilegeWords, word);
  if (step >= 0) return static_cast<TablePrivilege>(step);
  if (throwIfUnknown) throw VekSqlError(4620, wrongPrivilege(word), KivString());
  return PrivilegeNone;
}

VekSql::TablePrivilege VekSql::vec2priv(const KivStringVector& words) const {
  bool present[privilegeSteps] = {true};
  for (int i = 0; i < words.size(); ++i) present[sql2tablePrivilege(words[i], false)] = true;
  int missing = 0;
  while (missing < privilegeSteps && present[missing]) ++missing;
  if (missing == privilegeSteps) return PrivilegeDesign;
  if (missing == PrivilegeViewRefer)
    return platform && platform->noReferencesPrivilege ? PrivilegeViewRefer : PrivilegeView;
  return static_cast<TablePrivilege>(missing - 1);
}

KivStringVector VekSql::getTablePrivileges(TablePrivilege from, TablePrivilege to) const {
  KivStringVector words(0);
  words.reserve(8);
  for (int s = from + 1; s <= to && s < privilegeSteps; ++s) {
    if (s < 0) continue;
    if (s == PrivilegeDesign && !(platform && platform->dropPrivilege)) continue;
    words.append(privilegeWords[s]);
  }
  return words;
}

void VekSql::grantTable(const KivString& user, const KivString& schema, const KivString& table, TablePrivilege from,
                        TablePrivilege to, bool withGrantOption) {
  if (user == connectParams.user)
    throw VekSqlError(4433, "Cannot grant/revoke a privilege to myself (user " + KivString::dress(user.c_str(), true) +
                                ")",
                      KivString());
  if (from == to) return;
  const KivString object = "on " + dbSchemaTableName(schema, table);
  KivString text;
  if (from < to) {
    text = "grant " + getTablePrivileges(from, to).join(", ") + " " + object + " to " + user;
    if (withGrantOption) text += " with grant option";
  } else {
    text = "revoke " + getTablePrivileges(to, from).join(", ") + " " + object + " from " + user;
  }
  execute(text, false);
}

// ---- privilege lines of a server database

unsigned char S_SQL_GRANT::access() const {
  const int32_t change = Insert | Update | Delete | Alter;
  if ((privileges & change) == change) return AccessModify;
  return (privileges & Select) ? AccessRead : AccessNone;
}

KivString S_SQL_GRANT::toString() const {
  if (privileges == 0) return KivString();
  KivStringVector words(0);
  if (privileges == All) {
    words.append("ALL PRIVILEGES");
  } else {
    static const struct {
      int32_t bit;
      const char* word;
    } order[] = {{Select, "SELECT"}, {Insert, "INSERT"}, {Update, "UPDATE"}, {Delete, "DELETE"},
                 {Create, "CREATE"}, {Drop, "DROP"},     {Alter, "ALTER"}};
    for (const auto& o : order)
      if (privileges & o.bit) words.append(o.word);
  }
  if (words.isEmpty()) return KivString();
  return words.join(", ") + " ON " + (schema.isEmpty() ? KivString("*") : schema) + "." +
         (table.isEmpty() ? KivString("*") : table);
}

bool S_SQL_GRANT::fromString(const KivString& text) {
  static const KivRegex separator(KivString("[\\s,]"), 0);
  KivString line = text.isNull() ? KivString("") : text;
  line.replace("`", "");
  const GVector<KivString> tokens = line.split(separator, KeepEmptyParts);
  static const struct {
    const char* word;
    int32_t bits;
  } words[] = {{"ALL", All},       {"SELECT", Select}, {"INSERT", Insert}, {"UPDATE", Update},
               {"DELETE", Delete}, {"CREATE", Create}, {"DROP", Drop},     {"ALTER", Alter}};
  privileges = 0;
  int i = 0;
  for (; i < tokens.size() && tokens[i] != "ON"; ++i)
    for (const auto& w : words)
      if (tokens[i] == w.word) privileges |= w.bits;
  if (i == tokens.size()) return false;
  for (++i; i < tokens.size(); ++i) {
    if (tokens[i] == "TO") return true;
    const GVector<KivString> parts = tokens[i].split('.', KeepEmptyParts);
    if (parts.size() != 2) return false;
    schema = parts[0];
    table = parts[1];
  }
  return true;
}

namespace {

// "*" or the same name (a null name only equal to a null name).
bool grantNameCovers(const KivString& granted, const KivString& wanted) { return granted == "*" || granted == wanted; }

}  // namespace

bool S_SQL_GRANT::checkPrivilege(const GVector<S_SQL_GRANT>& grants, const S_SQL_GRANT& wanted) {
  for (int i = 0; i < grants.size(); ++i) {
    const S_SQL_GRANT& g = grants[i];
    if ((wanted.privileges & ~g.privileges) == 0 && grantNameCovers(g.schema, wanted.schema) &&
        grantNameCovers(g.table, wanted.table))
      return true;
  }
  return false;
}

S_SQL_GRANT S_SQL_GRANT::tablePrivileges(const GVector<S_SQL_GRANT>& grants, const KivString& schema,
                                         const KivString& table) {
  S_SQL_GRANT all;
  all.schema = schema;
  all.table = table;
  for (int i = 0; i < grants.size(); ++i)
    if (grantNameCovers(grants[i].schema, schema) && grantNameCovers(grants[i].table, table))
      all.privileges |= grants[i].privileges;
  return all;
}
