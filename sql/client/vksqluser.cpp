// Users, roles and access grants of a chemical database, kept in its
// tables DRAVEX_USERS, DRAVEX_ROLES and DRAVEX_ACCESS; the loading of a
// role's grants into a content description; and the session's writable
// switch, writable-schema search, password change and user expression.
// Names and ids are bound, never written into a statement; page input
// changes none of the tables.
#include <cstdint>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlaccess.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlquery.h"
#include "sql/client/vksqlschema.h"  // createTable takes an index list

// Keeps users, roles and grants by turning a role name into its id and then running statements
// with bound values on the three tables named here. Adding a user, role or grant first runs the
// creation of its table. Loading goes from readRoleGrants, which turns rows into SqlRoleGrant
// values, to applyRoleGrants, which passes them one by one to setDatabaseAccessInfo to be entered
// by table and column position in content.access. Failures of these methods come back as false,
// while setWritable and changePassword throw and depend on the session's transaction, query and
// login state.
const char* const VekSql::dravexRightsTables[3] = {"DRAVEX_USERS", "DRAVEX_ROLES", "DRAVEX_ACCESS"};

namespace {

// The three names go by position, so reordering dravexRightsTables would silently swap the tables.
const char* const kUsers = VekSql::dravexRightsTables[0];
const char* const kRoles = VekSql::dravexRightsTables[1];
const char* const kAccess = VekSql::dravexRightsTables[2];

// A name as a bound text; a missing name is the empty text.
KivVariant nameValue(const KivString& name) { return KivVariant(name.isNull() ? KivString("") : name); }

// The single integer of "select <idColumn> from <table> where <nameColumn>=?1".
bool findId(VekSql* session, const char* table, const char* idColumn, const char* nameColumn, const KivString& name,
            int64_t* id) {
  // The table and column names come from constants of this file and may stand in the text; the
  // searched name goes in as ?1.
  const KivString text = "select " + KivString(idColumn) + " from " + session->escapedTableName(table) + " where " +
                         nameColumn + "=?1";
  return foundId(session, text, sqlValues({nameValue(name)}), id);
}

// An object "schema.table.column" as its parts; missing parts are null.
struct ObjectName {
  explicit ObjectName(const KivString& text) {
    // The split delivers the last part first: "main.MOLS.ID" gives column ID, table MOLS and
    // schema main, while "MOLS.ID" leaves the schema null.
    const GVector<KivString> parts = text.hierarchySplit('.', 3);
    column = parts[0];
    table = parts[1];
    schema = parts[2];
  }
  KivString schema, table, column;
};

// Statements written out here need the escaped name; insertIntoTable, updateInTable and
// deleteFromTable are given the plain constant instead.
KivString usersText(const VekSql* session) { return session->escapedTableName(kUsers); }

// "%1 users with user_name %2 found": the change of a user matched no row
// or several.
bool userCountError(VekSql* session, int count, const KivString& name) {
  return session->dravexError(KivString(itoa(count)) + " users with user_name " + name + " found");
}

// An error of a transaction scope, printed; false.
bool reported(const VekSqlError& e) {
  Virova_ri::wrError2(e.code(), e.message(), e.details());
  return false;
}

// Declared ahead because revokeDravexRoleAccess calls it before its definition; the unnamed
// namespace further down is the same one.
bool revokeRows(VekSql* session, int64_t id, const KivStringVector& objects);

}  // namespace

// ---- the tables

bool VekSql::createDravexUsersTable(SqlCreateMode mode) {
  if (!mayChangeFile()) return false;
  SqlFieldVector fields(0);
  fields.append(SqlField::primary("user_id"));
  SqlField role("role_id", KV_Int, 0);
  // Role 0 stands for no role: createDravexUser inserts just the name and relies on this default,
  // and setDravexUserRole writes 0 for an empty role name.
  role.defaultValue = KivVariant(0);
  fields.append(role);
  SqlField name("user_name", KV_String, 200);
  // Unique names let a rename, a delete or a role change expect exactly one matching row.
  name.flags = FIELD_UNIQUE;
  fields.append(name);
  return createTable(kUsers, fields, mode, nullptr, GVector<SqlIndex>());
}

bool VekSql::createDravexRolesTable(SqlCreateMode mode) {
  if (!mayChangeFile()) return false;
  SqlFieldVector fields(0);
  fields.append(SqlField::primary("role_id"));
  SqlField name("role_name", KV_String, 200);
  name.flags = FIELD_UNIQUE;
  fields.append(name);
  fields.append(SqlField("description", KV_String, 0));
  return createTable(kRoles, fields, mode, nullptr, GVector<SqlIndex>());
}

bool VekSql::createDravexAccessTable(SqlCreateMode mode) {
  if (!mayChangeFile()) return false;
  SqlFieldVector fields(0);
  fields.append(SqlField::primary("id"));
  SqlField role("role_id", KV_Int, 0);
  role.flags = FIELD_NOT_NULL;
  fields.append(role);
  SqlField access("access", KV_Int, 0);
  access.defaultValue = KivVariant(0);
  fields.append(access);
  // These columns hold a name, "*" for everything at that level, or the empty text for a missing
  // part. No unique flag is set, so granting an object twice leaves two rows, and revoking it
  // deletes both.
  for (const char* column : {"schema_name", "table_name", "column_name"}) fields.append(SqlField(column, KV_String, 0));
  return createTable(kAccess, fields, mode, nullptr, GVector<SqlIndex>());
}

// ---- users

bool VekSql::createDravexUser(const KivString& name) {
  if (!createDravexUsersTable(1)) return false;
  return insertIntoTable(kUsers, sqlNames({"user_name"}), sqlValues({nameValue(name)}), nullptr);
}

bool VekSql::renameDravexUser(const KivString& oldName, const KivString& newName) {
  if (!mayChangeFile()) return false;
  // The values follow the parameter numbers, not their order in the text: ?1 is the old name
  // although ?2 appears first.
  if (!runBound("update " + usersText(this) + " set user_name=?2 where user_name=?1",
                sqlValues({nameValue(oldName), nameValue(newName)}), nullptr, false))
    return false;
  // Read straight after the update, before another statement can replace the count. An unknown
  // name gives 0 and the error "0 users with user_name ... found".
  const int count = nofRowsAffected();
  return count == 1 || userCountError(this, count, oldName);
}

bool VekSql::deleteDravexUser(const KivString& name) {
  if (!mayChangeFile()) return false;
  if (!runBound("delete from " + usersText(this) + " where user_name=?1", sqlValues({nameValue(name)}), nullptr, false))
    return false;
  const int count = nofRowsAffected();
  return count == 1 || userCountError(this, count, name);
}

bool VekSql::getDravexUserId(const KivString& name, int64_t* id) {
  return findId(this, kUsers, "user_id", "user_name", name, id);
}

// ---- roles

bool VekSql::createDravexRole(const KivString& name) {
  if (!createDravexRolesTable(1)) return false;
  return insertIntoTable(kRoles, sqlNames({"role_name"}), sqlValues({nameValue(name)}), nullptr);
}

bool VekSql::renameDravexRole(const KivString& oldName, const KivString& newName) {
  if (!mayChangeFile()) return false;
  int64_t id = 0;
  if (!getDravexRoleId(oldName, &id)) return false;
  return updateInTable(kRoles, "role_id", id, sqlNames({"role_name"}), sqlValues({nameValue(newName)}), nullptr);
}

bool VekSql::deleteDravexRole(const KivString& name) {
  if (!mayChangeFile()) return false;
  int64_t id = 0;
  if (!getDravexRoleId(name, &id)) return false;
  // Users are looked up before the role row goes, so that no user keeps the id of a deleted role.
  // If this query fails, the role stays too.
  GVector<KivVariantVector> users(0);
  if (!runBound("select user_id from " + usersText(this) + " where role_id=?1", sqlValues({KivVariant(id)}), &users,
                false))
    return false;
  if (users.size() > 0)
    return dravexError("Role " + name + " has " + itoa(users.size()) + " assigned users");
  return deleteFromTable(kRoles, "role_id", id);
}

bool VekSql::getDravexRoleId(const KivString& name, int64_t* id) {
  return findId(this, kRoles, "role_id", "role_name", name, id);
}

// A user that no row names is an error, as for a rename: the role of no
// one was set.
bool VekSql::setDravexUserRole(const KivString& user, const KivString& role) {
  if (!mayChangeFile()) return false;
  int64_t id = 0;
  // An empty role name skips the lookup and leaves id at 0, which takes the user's role away; a
  // name that is given must exist.
  if (!role.isEmpty() && !getDravexRoleId(role, &id)) return dravexError("role " + role + " does not exist");
  if (!runBound("update " + usersText(this) + " set role_id=?1 where user_name=?2",
                sqlValues({KivVariant(id), nameValue(user)}), nullptr, false))
    return false;
  const int count = nofRowsAffected();
  return count == 1 || userCountError(this, count, user);
}

// ---- grants

bool VekSql::grantDravexRoleAccess(const KivString& role, const KivStringVector& objects, const NumVector<int>& codes) {
  if (!mayChangeFile()) return false;
  // Codes and objects are parallel lists, entry i of one belonging to entry i of the other.
  if (codes.size() != objects.size()) return false;
  int64_t id = 0;
  if (!getDravexRoleId(role, &id)) return dravexError("role " + role + " does not exist");
  // Must come before the transaction below is opened: a schema change runs outside a writable
  // transaction, the inserts inside one.
  if (!createDravexAccessTable(1)) return false;
  // The order here must match the order of the values in row.
  const KivStringVector columns = sqlNames({"role_id", "access", "schema_name", "table_name", "column_name"});
  try {
    // The rows before a failing one are kept: the scope commits them.
    Transaction transaction(this, true);
    for (int i = 0; i < objects.size(); ++i) {
      // Just the two low bits count as rights: 7 becomes 3, while 4 becomes 0 and adds no row.
      const int code = codes[i] & 3;
      if (code == 0) continue;
      const ObjectName object(objects[i]);
      const KivVariantVector row = sqlValues({KivVariant(id), KivVariant(code), nameValue(object.schema),
                                              nameValue(object.table), nameValue(object.column)});
      if (!insertIntoTable(kAccess, columns, row, nullptr))
        return false;
    }
  } catch (const VekSqlError& e) {
    return reported(e);
  }
  return true;
}

bool VekSql::revokeDravexRoleAccess(const KivString& role, const KivStringVector& objects) {
  if (!mayChangeFile()) return false;
  int64_t id = 0;
  if (!getDravexRoleId(role, &id)) return dravexError("role " + role + " does not exist");
  // Without the table there are no grants to remove, so this is a success, though the role itself
  // must exist.
  if (!tableExists(kAccess)) return true;
  try {
    Transaction transaction(this, true);
    if (!revokeRows(this, id, objects)) return false;
  } catch (const VekSqlError& e) {
    return reported(e);
  }
  return true;
}

namespace {

bool revokeRows(VekSql* session, int64_t id, const KivStringVector& objects) {
  for (int i = 0; i < objects.size(); ++i) {
    const ObjectName object(objects[i]);
    KivString text = "delete from " + session->escapedTableName(kAccess) + " where role_id=?1";
    KivVariantVector values = sqlValues({KivVariant(id)});
    // The first "*" removes the rows of everything below that level.
    const struct {
      const char* column;
      const KivString& name;
    } levels[] = {{"schema_name", object.schema}, {"table_name", object.table}, {"column_name", object.column}};
    // The levels run from schema down to column, which the break depends on. "main.MOLS.*" deletes
    // by role, schema_name=?2 and table_name=?3; "*.*.*" deletes every grant of the role.
    for (const auto& level : levels) {
      if (level.name == "*") break;
      values.append(nameValue(level.name));
      // The value was appended just before, so the size is its parameter number: the role id is ?1
      // and the first level becomes ?2.
      text += KivString(" and ") + level.column + "=?" + itoa(values.size());
    }
    if (!session->runBound(text, values, nullptr, false)) return false;
  }
  return true;
}

}  // namespace

// ---- loading a role's rights

bool VekSql::loadRoleDatabaseAccessInfo(int64_t roleId, SqlDatabaseContent& content) {
  content.access.reset();
  // Set after the reset so that a role without grants counts as known to have no access, not as
  // undetermined.
  content.access.unknown = false;
  GVector<SqlRoleGrant> grants(0);
  // Rows that cannot be read grant nothing.
  if (!readRoleGrants(roleId, content, &grants)) return true;
  return applyRoleGrants(grants, content, false);
}

bool VekSql::readRoleGrants(int64_t roleId, const SqlDatabaseContent& content, GVector<SqlRoleGrant>* grants,
                            const KivString& accessTable) {
  *grants = GVector<SqlRoleGrant>(0);
  // The existence check covers the default table alone. A given accessTable goes into the text as
  // it is, so it must already be fit for a statement.
  if (accessTable.isNull() && !tableExists(kAccess)) return true;
  KivString text = "select access, table_name, column_name from " +
                   (accessTable.isNull() ? escapedTableName(kAccess) : accessTable) +
                   " where role_id=?1 and (schema_name=?2 or schema_name='*')";
  // Without field lists setDatabaseAccessInfo refuses a grant on a single column, so such rows are
  // not read at all.
  if (content.fields.isNull()) text += " and column_name='*'";
  text += " order by table_name";
  GVector<KivVariantVector> rows(0);
  if (!runBound(text, sqlValues({KivVariant(roleId), nameValue(content.name)}), &rows, true)) return false;
  grants->reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) {
    const KivVariantVector& row = rows[i];
    SqlRoleGrant grant;
    // A row of another width still adds a default grant, which keeps one grant per row.
    if (row.size() == 3) {
      grant.code = static_cast<unsigned char>(row[0].toInt() & 3);
      // Names stored as numbers or blobs are read as texts.
      grant.table = row[1].toString();
      grant.column = row[2].toString();
    }
    grants->append(grant);
  }
  return true;
}

bool VekSql::applyRoleGrants(const GVector<SqlRoleGrant>& grants, SqlDatabaseContent& content, bool passOver) {
  bool all = true;
  // Without passOver the first failure ends the loop: if the second of three grants fails, the
  // third is not tried. With passOver the third is applied too, but the result is still false.
  for (int i = 0; i < grants.size() && (all || passOver); ++i)
    if (!setDatabaseAccessInfo(content, grants[i].table, grants[i].column, grants[i].code, AccessAdd)) all = false;
  return all;
}

bool VekSql::setDatabaseAccessInfo(SqlDatabaseContent& content, const KivString& table, const KivString& column,
                                   unsigned char code, AccessSetMode mode) {
  SqlDatabaseAccessInfo& access = content.access;
  if (table == "*") {
    // A column name under table "*" has no single table to belong to and is refused.
    if (column != "*") return false;
    access.setDatabaseAccess(code, mode);
    return true;
  }
  if (content.tableIndex.isNull()) content.buildTableSearch();
  if (content.tableIndex.isNull()) return false;
  const int t = content.findTable(table);
  if (t < 0) return false;
  access.unknown = false;
  const int n = content.tableNames.size();
  if (access.tableInfo.isNull()) {
    // Made at the first table grant, with one entry per table name, because the position t from
    // findTable indexes both lists. For 10 tables, room for 16 is reserved.
    access.tableInfo = GVector<SqlTableAccessInfo>(0);
    access.tableInfo.reserve(n + n / 2 + 1);
    access.tableInfo.resize(n);
  }
  if (column == "*") {
    access.setTableAccess(t, code, mode);
    return true;
  }
  if (content.fields.isNull() || content.fields.size() != n) return false;
  // A table's fields are read from the database when a column grant first needs them, and stay in
  // content for later grants on that table.
  if (content.fields[t].isNull())
    content.fields.r(t) = describeTable(sqlFullTableName(content.name, table), 0xFFFF, nullptr);
  const SqlFieldVector& list = content.fields[t];
  if (list.isNull()) return false;
  int c = 0;
  while (c < list.size() && !(list[c].name == column)) ++c;
  if (c == list.size()) return false;
  SqlTableAccessInfo& info = access.tableInfo.r(t);
  // The codes are parallel to the field list, so they are rebuilt when its length differs. New
  // places start at 0, which grants nothing.
  if (info.columnCodes.isNull() || info.columnCodes.size() != list.size()) {
    GVector<unsigned char> codes(0);
    codes.reserve(list.size() + list.size() / 2 + 1);
    codes.resize(list.size(), 0);
    // Codes of an earlier, shorter field list keep their places.
    for (int i = 0; i < info.columnCodes.size() && i < codes.size(); ++i) codes.r(i) = info.columnCodes[i];
    info.columnCodes = codes;
  }
  access.setColumnAccess(t, c, code, mode);
  return true;
}

// ---- the session's user

void VekSql::setWritable(bool flag) {
  // Setting the present value again is accepted even inside a transaction or with a query open; a
  // real change needs both counts at zero.
  if (flag == writable) return;
  if (transactionDepth != 0) throw VekSql::Error(4181, "Previous transaction is not finished", this);
  if (openQueries != 0) throw VekSql::Error(4203, "Cannot enable transactions while a query is running", this);
  writable = flag;
}

KivString VekSql::getSchemaWritable() {
  Transaction transaction(this, false);
  KivStringVector schemas;
  {
    // The inner block releases the query before schemaWritable is called for the schemas found.
    URefPointer<VekSqlQuery> query = execute(schemasQuery(), false);
    if (query) schemas = query2kivStringVector(*query);
  }
  KivString first;
  for (int i = 0; i < schemas.size(); ++i) {
    if (!schemaWritable(schemas[i])) continue;
    // The schema named like the user wins over earlier ones. If B and C are writable, user C gets
    // C and another user gets B; with none writable the result is null.
    if (schemas[i] == connectParams.user) return schemas[i];
    if (first.isNull()) first = schemas[i];
  }
  return first;
}

void VekSql::changePassword(const KivString& user, const KivString& password) {
  if (user == connectParams.user && password == connectParams.password) return;
  if (!Virova_ri::printable(password, true))
    throw VekSqlError(4912, "The password contains non-printable character(s)", KivString());
  try {
    Virova_ri::LocallyDisableInfo quiet;
    // The text holds the password: it never becomes the last statement.
    const KivString text = changePasswordQuery(user, password);
    URefPointer<VekSqlQuery> query = prepare(text, false);
    if (query) query->execute(false);
  } catch (const VekSqlError&) {
    // The caught error is replaced, not passed on, because a query's error can carry its statement
    // as details, and that statement contains the password.
    throw VekSql::Error(4598, "Cannot set password for user " + user.dressed(), this);
  }
  // Reached when nothing was thrown; the comparison at the top then works with the new password.
  if (user == connectParams.user) connectParams.password = password;
}

// This is an expression for the database to evaluate within a statement; bound as a value it would
// be mere text.
KivString VekSql::currentUserName() { return "CURRENT_USER()"; }
