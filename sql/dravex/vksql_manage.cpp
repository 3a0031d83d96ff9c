// The chemical database's management commands: groups (roles), users and
// access rights, added columns and column values, table renames and
// deletes, the current database and the current connection. The metadata
// work is the session's; these handlers read the command's words, guard
// the changes with one transaction and report.
#include "sql/dravex/vksql_manage.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "base/values/kivstringrep.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/dotsprogress.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/client/vksqlfield.h"
#include "sql/client/vksqlaccess.h"  // dravexAccessCodeFromString
#include "sql/dravex/vksql_cmdsupport.h"
#include "tables/shell/shellarrays.h"  // sarrayAsVec_gecmar
#include "tables/shell/vektable.h"

namespace {

const char* const kAddSyntax =
    "Syntax:\n add dravex group <s_role>\n add dravex user <s_username> group=<s_role>\n add dravex column "
    "<s|S_column_specs> table=<s_table> <connection_options>\n";
const char* const kDeleteSyntax =
    "Syntax:\n delete dravex table <s_> [all] [mute]\n delete dravex group <s_role>\n delete dravex user "
    "<s_username>\n";
const char* const kRenameSyntax =
    "\n rename dravex table <s_oldTableName> <s_newName>\n rename dravex group <s_role> [name=]<s_newName>\n "
    "rename dravex user <s_username> [name=]<s_newName>\n";
const char* const kMoveSyntax = "Syntax:\n move dravex user <s_username> group=<s_role>\n";
const char* const kSetSyntax =
    "Syntax:\n set dravex connect=<s_connection_id>\n set dravex database <s_dbname> # set current database \n set "
    "dravex column <s|S_column_assignments> table=<s_table> \n set dravex accessibility group=<s_role> off "
    "<S_db.tb.col> \n set dravex accessibility group=<s_role> <S_db.tb.col,acc>\n set dravex accessibility "
    "group=<s_role> database=<s_db> <S_tb.col,acc]> # will clear all access to db before applying, if db is "
    "specified\n";

// The key tables of a chemical table, in the order a rename visits them.
const char* const kKeySuffixes[] = {"_key", "_keysim", "_keytr", "_ukey", "_conf", "_key3d"};

// Code 322 asks the array readers for the next argument of the command.
const int kNextArgument = 322;

KivString nextString() { return KivString(gecmst(nullptr)); }

// The next string-array argument, else the next string as a list of one.
KivStringVector stringsOrString() {
  KivStringVector list = sarrayAsVec_gecmar(kNextArgument);
  if (!list.isNull() && list.size() > 0) return list;
  const KivString one = nextString();
  KivStringVector single(0);
  if (!one.isEmpty()) single.append(one);
  return single;
}

// Skips a quoted run from p (the opening quote) to its closing quote,
// where a doubled closing quote stays inside; null when it never closes.
const char* skipQuoted(const char* p, char close) {
  for (++p; *p; ++p) {
    if (*p != close) continue;
    if (close != ']' && p[1] == close) {
      ++p;
      continue;
    }
    return p + 1;
  }
  return nullptr;
}

// Whether p begins a parameter ("?", ":a", "@a", "$a") of a text that
// begins at begin.
bool isParameterStart(const char* p, const char* begin) {
  const char c = *p;
  if (c == '?') return true;
  if (c != ':' && c != '@' && c != '$') return false;
  // "$" inside a name is part of the name.
  if (c == '$' && p > begin) {
    const unsigned char before = static_cast<unsigned char>(p[-1]);
    if (std::isalnum(before) || before == '_' || before == '$' || before >= 0x80) return false;
  }
  return true;
}

// A value the user writes for a column: by SQLite's lexical rules it must
// hold no statement end, no comment or literal that stays open, and keep
// its parentheses balanced, so that "col=(value)" is one expression and the
// batch limits after it stay part of the statement. It holds no parameter
// either: the batches bind their key range, which it would read.
bool isSingleExpression(const KivString& value) {
  const char* p = value.c_str();
  const char* begin = p;
  int depth = 0;
  bool any = false;
  while (p && *p) {
    const char c = *p;
    if (isParameterStart(p, begin)) return false;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      p = skipQuoted(p, c == '[' ? ']' : c);
      any = true;
      continue;
    }
    if (c == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
      if (!*p) return false;  // would swallow what follows the value
      continue;
    }
    if (c == '/' && p[1] == '*') {
      const char* end = strstr(p + 2, "*/");
      if (!end) return false;
      p = end + 2;
      continue;
    }
    if (c == ';') return false;
    if (c == '(') ++depth;
    if (c == ')' && --depth < 0) return false;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') any = true;
    ++p;
  }
  return p && depth == 0 && any;
}

// ---- add

int addGroup(VekSql& s) {
  const KivString role = nextString();
  if (role.isEmpty()) return wrer("no group name specified. %s", kAddSyntax);
  return s.createDravexRole(role) ? 1 : 0;
}

int addUser(VekSql& s) {
  const KivString user = nextString();
  const KivString role = dravexOptionText(cm_group);
  if (user.isEmpty()) return wrer("no user name specified. %s", kAddSyntax);
  // A user whose group cannot be set is not left behind.
  VekSqlAutoRollback guard(&s);
  if (!guard.begin()) return 0;
  if (!s.createDravexUser(user)) return 0;
  if (!role.isEmpty() && !s.setDravexUserRole(user, role)) return 0;
  return guard.commit() ? 1 : 0;
}

int addColumns(VekSql& s) {
  const KivString table = dravexOptionText(cm_table);
  if (table.isEmpty()) return wrer("table name not specified. %s", kAddSyntax);
  const KivStringVector specs = stringsOrString();
  SqlFieldVector fields(0);
  for (int i = 0; i < specs.size(); ++i) {
    SqlField f;
    if (f.fromString(specs[i])) {
      fields.append(f);
    } else if (Virova_ri::l_warn()) {
      wrwarn(" Warning> wrong column specification: %s\n", specs[i].mid(0, 30).c_str());
    }
  }
  if (fields.isEmpty()) return wrer("wrong or empty column definition. %s", kAddSyntax);
  // The columns and their recorded kinds go in together.
  VekSqlAutoRollback guard(&s);
  if (!guard.begin()) return 0;
  if (!s.addColumnsToTable(table, fields) || !s.setDravexColumnTypes(table, fields)) return 0;
  return guard.commit() ? 1 : 0;
}

// ---- delete

// The shell table that shows the database table goes with it.
void dropBrowseTable(VekSql& s, const KivString& table) {
  VekTable shown = s.findBrowseTableFor(table);
  if (!shown.isNull()) VekTable::killInShell(shown);
}

int deleteView(VekSql& s) {
  const KivString given = nextString();
  if (given.isEmpty()) return wrer("name not specified. %s", kDeleteSyntax);
  const KivString view = s.ensureFullTableName(given);
  dropBrowseTable(s, view);
  if (!s.dropView(view, 1)) return 0;
  Virova_ri::wrInfo("view " + view + " deleted from Dravex.");
  return 1;
}

int deleteTable(VekSql& s, bool all, bool mute) {
  const KivString given = nextString();
  if (given.isEmpty()) return wrer("name not specified. %s", kDeleteSyntax);
  const KivString table = s.ensureFullTableName(given);
  dropBrowseTable(s, table);
  const unsigned keys = all ? s.availableDravexKeysFor(table) : 0;
  {
    // The table and its key tables go together or not at all.
    VekSqlAutoRollback guard(&s);
    if (!guard.begin()) return 0;
    if (!s.dropTable(table, mute ? 1 : 0)) return 0;
    if (keys && !s.dropKeyTables(table, keys)) return 0;
    if (!guard.commit()) return 0;
  }
  Virova_ri::wrInfo("table " + table + " deleted from Dravex.");
  if (s.deleteTableFromHive(table)) Virova_ri::wrInfo("table " + table + " deleted from HIVE.");
  return 1;
}

// ---- rename

// The new name of a group or user: name=, else the next string.
KivString newName() {
  const KivString option = dravexOptionText(cm_name);
  return option.isNull() ? nextString() : option;
}

int renameTables(VekSql& s) {
  gecmop(cm_table);
  const KivString from = nextString();
  const KivString to = nextString();
  if (from.isEmpty() || to.isEmpty()) return wrer("%s", kRenameSyntax);
  {
    // A table is never left renamed without its key tables.
    VekSqlAutoRollback guard(&s);
    if (!guard.begin()) return 0;
    if (s.tableExists(from) && !s.renameTable(from, to)) return 0;
    for (const char* suffix : kKeySuffixes) {
      const KivString key = from + suffix;
      if (s.tableExists(key) && !s.renameTable(key, to + suffix)) return 0;
    }
    if (!guard.commit()) return 0;
  }
  Virova_ri::wrInfo(KivStringRep("table '%1' renamed to '%2'").arg(from, to).s());
  return 1;
}

// ---- set

// A key as a step of the progress line, which counts in int.
int progressStep(int64_t key) { return static_cast<int>(key < INT32_MAX ? key : INT32_MAX); }

int setAccess(VekSql& s, const KivString& role, const KivStringVector& objects) {
  const bool off = gecmop(cm_off) != 0;
  const KivString database = dravexOptionText(cm_database);
  VekSqlAutoRollback guard(&s);
  if (!guard.begin()) return 0;
  if (off) {
    if (!s.revokeDravexRoleAccess(role, objects)) return 0;
    return guard.commit() ? 1 : 0;
  }
  if (!database.isEmpty()) {
    KivStringVector everything(0);
    everything.append(KivStringRep("%1.*.*").arg(database).s());
    if (!s.revokeDravexRoleAccess(role, everything)) return 0;
  }
  KivStringVector granted(0);
  NumVector<int> codes(0);
  for (int i = 0; i < objects.size(); ++i) {
    const GVector<KivString> parts = objects[i].split(',');
    const KivString access = parts.size() > 1 ? parts[1] : KivString("");
    const int code = dravexAccessCodeFromString(access);
    if (code == 0) continue;
    granted.append(database.isEmpty() ? parts[0] : database + "." + parts[0]);
    codes.append(code);
  }
  const int omitted = objects.size() - granted.size();
  if (omitted > 0 && Virova_ri::l_warn())
    wrwarn(" Warning> %d access specification strings were omitted because of incorrect or unspecified access (use "
           "read,modify).\n",
           omitted);
  if (granted.size() > 0 && !s.grantDravexRoleAccess(role, granted, codes)) return 0;
  return guard.commit() ? 1 : 0;
}

// "col = value [= ...]": the column and the value, trimmed; false when
// either is missing.
bool splitAssignment(const KivString& text, KivString* column, KivString* value) {
  const GVector<KivString> parts = text.split('=');
  if (parts.size() < 2) return false;
  *column = parts[0].trimmed();
  *value = parts[1].trimmed();
  return !column->isEmpty() && !value->isEmpty();
}

int setColumns(VekSql& s) {
  const KivString table = dravexOptionText(cm_table);
  if (table.isEmpty()) return wrer("table name not specified. %s", kSetSyntax);
  if (!s.tableExists(table)) return wrer("table '%s' does not exist", table.c_str());
  const KivStringVector assignments = stringsOrString();
  if (assignments.isEmpty()) return wrer("no assignments specified. %s", kSetSyntax);
  KivString sql = KivStringRep("update %1 set ").arg(s.escapedTableName(table)).s();
  for (int i = 0; i < assignments.size(); ++i) {
    KivString column, value;
    // The value goes in as written, so it must stay one expression: the
    // statement is compiled alone and a second statement never runs.
    if (!splitAssignment(assignments[i], &column, &value) || !isSingleExpression(value))
      return wrer("wrong column assignment: %s", assignments[i].c_str());
    if (i) sql += ", ";
    sql += s.escapedColumnName(column) + "=(" + value + ")";
  }
  const KivString key = s.tablePrimaryKey(table);
  if (key.isEmpty()) return s.runBound(sql, KivVariantVector(0), nullptr, false) ? 1 : 0;
  const int64_t last = s.maxPkey(table, key);
  const KivString keyColumn = s.escapedColumnName(key);
  const KivString nextKey =
      KivStringRep("select coalesce(min(%1), -1) from %2 where %1 >= ?1").arg(keyColumn, s.escapedTableName(table)).s();
  // Every batch is the same text with its range bound: compiled once and
  // kept by the session, not once a batch.
  const KivString batch = sql + KivStringRep(" where %1 >= ?1 and %1 <= ?2").arg(keyColumn).s();
  RDotsProgress progress(KivStringRep("Updating '%1'...").arg(table).s(), progressStep(last));
  // One transaction spares a commit per batch; it is committed however the
  // loop ends, so the batches done before a failure or an interrupt stay.
  VekSqlAutoRollback guard(&s);
  if (!guard.begin()) return 0;
  bool failed = false;
  GVector<KivVariantVector> rows(0);
  for (int64_t start = 1; start <= last && !failed; start += 2000) {
    failed = !s.runBound(batch, sqlValues({KivVariant(start), KivVariant(start + 1999)}), nullptr, false);
    if (failed) break;
    // A range without keys asks for the next key there is: a few rows with
    // large ids take a batch for each key there is, not one for every 2000
    // values below it. A range that had rows needs no question.
    if (s.nofRowsAffected() == 0) {
      rows = GVector<KivVariantVector>(0);
      failed = !s.runBound(nextKey, sqlValues({KivVariant(start + 2000)}), &rows, false) || rows.size() != 1 ||
               rows[0].size() != 1;
      if (failed) break;
      bool ok = false;
      const int64_t first = rows[0][0].toInt(&ok);
      failed = !ok;
      if (failed || first < 0) break;
      // The loop's step brings start to the range that holds first.
      if (first > start + 2000) start = first - 2000;
    }
    if (progress.dot(progressStep(start))) break;
  }
  progress.done();
  return guard.commit() && !failed ? 1 : 0;
}

int setDatabase(VekSql& s) {
  const KivString name = nextString();
  if (name.isEmpty()) return wrer("database not specified. %s", kSetSyntax);
  if (s.useDatabase(name)) return 1;
  return wrer("wrong database name '%s'", name.c_str());
}

// set dravex connect=<id>: the listed connection becomes current.
int setCurrent(const KivString& id) {
  if (id.isNull()) return wrer("%s", kSetSyntax);
  const int index = VekSql::findInstanceByConnectionId(id);
  if (index < 0) return wrer("connection '%s' not found", id.c_str());
  VekSql::setCurrentInstance(index);
  return 1;
}

// The session of a form that changes the file; none (after the refusal)
// while the input is a page's, which changes no file.
URefPointer<VekSql> changingSession(URefPointer<VekSql> s = dravexCommandSession()) {
  if (s && !s->mayChangeFile()) return URefPointer<VekSql>();
  return s;
}

}  // namespace

int vkAddDravex() {
  URefPointer<VekSql> s = changingSession();
  if (!s) return 0;
  if (gecmop(cm_group)) return addGroup(*s);
  if (gecmop(cm_user)) return addUser(*s);
  if (gecmop(cm_column)) return addColumns(*s);
  return wrer("Wrong arguments. %s", kAddSyntax);
}

int vkDeleteDravex(unsigned long long options) {
  URefPointer<VekSql> s = changingSession();
  if (!s) return 0;
  if (gecmop(cm_group)) {
    const KivString role = nextString();
    if (role.isEmpty()) return wrer("no group name specified. %s", kDeleteSyntax);
    return s->deleteDravexRole(role) ? 1 : 0;
  }
  if (gecmop(cm_user)) {
    const KivString user = nextString();
    if (user.isEmpty()) return wrer("no user name specified. %s", kDeleteSyntax);
    return s->deleteDravexUser(user) ? 1 : 0;
  }
  if (gecmop(cm_view)) return deleteView(*s);
  if (gecmop(cm_table)) return deleteTable(*s, (options & 4ULL) != 0, (options & 0x40000ULL) != 0);
  return wrer("%s", kDeleteSyntax);
}

int vkRenameDravex() {
  URefPointer<VekSql> s = changingSession();
  if (!s) return 0;
  if (gecmop(cm_group)) {
    const KivString from = nextString();
    const KivString to = newName();
    if (from.isEmpty()) return wrer("no group name specified. %s", kRenameSyntax);
    return s->renameDravexRole(from, to) ? 1 : 0;
  }
  if (gecmop(cm_user)) {
    const KivString from = nextString();
    const KivString to = newName();
    if (from.isEmpty()) return wrer("no user name specified. %s", kRenameSyntax);
    return s->renameDravexUser(from, to) ? 1 : 0;
  }
  return renameTables(*s);
}

int vkMoveDravex() {
  URefPointer<VekSql> s = changingSession();
  if (!s) return 0;
  if (!gecmop(cm_user)) return wrer("%s", kMoveSyntax);
  const KivString user = nextString();
  const KivString role = dravexOptionText(cm_group);
  if (user.isEmpty()) return wrer("no user name specified. %s", kMoveSyntax);
  return s->setDravexUserRole(user, role.isNull() ? KivString("") : role) ? 1 : 0;
}

int vkSetDravex() {
  // connect= is also the form that makes a connection current, so both
  // options are read here, before the form is known.
  const KivString id = dravexOptionText(cm_connect);
  const KivString file = dravexOptionText(cm_filename);
  if (gecmop(cm_accessibility)) {
    URefPointer<VekSql> s = dravexSessionFor(id, file);
    if (!s) return 0;
    const KivString role = dravexOptionText(cm_group);
    const KivStringVector objects = sarrayAsVec_gecmar(kNextArgument);
    if (!role.isEmpty() && !objects.isNull() && objects.size() > 0)
      return changingSession(s) ? setAccess(*s, role, objects) : 0;
    return setCurrent(id);
  }
  if (gecmop(cm_column)) {
    URefPointer<VekSql> s = changingSession(dravexSessionFor(id, file));
    return s ? setColumns(*s) : 0;
  }
  if (gecmop(cm_database)) {
    URefPointer<VekSql> s = dravexSessionFor(id, file);
    return s ? setDatabase(*s) : 0;
  }
  return setCurrent(id);
}
