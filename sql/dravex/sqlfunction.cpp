// The built-in function Sql() over the current connection: a statement's
// rows, or the count of rows it changed, as a result-buffer table; the
// connecting, testing and closing forms. Page input runs reading
// statements only.
#include "sql/dravex/sqlfunction.h"

#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/client/vksql.h"
#include "sql/dravex/readsonly.h"
#include "tables/shell/vektable.h"

namespace {

const char kSqlSyntax[] =
    "Syntax:\n Sql( <s_query> [mute] )\n Sql( connect <s_host> <s_user> <s_pass> <s_dbase> )\n Sql( connect ) # use "
    "default settings\n Sql( connect test ) # check if there is connection\n Sql( off )\n";

// Removes the current connection from the list, when there is one.
void closeCurrent() {
  int index = -1;
  if (VekSql::instance(KivString(), &index) && index >= 0) VekSql::removeInstance(index);
}

// Runs the statement into the table; under page input only reading
// statements compile, on a session that can keep to reads.
bool runStatement(VekSql* session, const KivString& text, unsigned flags, VekTable& table) {
  ReadsOnly guard(pageInput() ? session : nullptr);
  if (pageInput() && !guard.on()) return false;
  return session->queryToVekOrSqlTable(text, table, URefPointer<VekSql>(), KivString(), flags, nullptr, 0) != 0;
}

int statementForm(S_CMWD* w, const char* query, int keyword) {
  URefPointer<VekSql> session = VekSql::connectedInstance(KivString(), nullptr, VekSql::QuietLookup);
  if (!session) return wrer("[1628] database client not connected.");
  VekTable table;
  table.makeInBuffer(0);
  if (!table.record()) return 0;
  w->value = table.record();
  w->code = 0;  // every row
  const unsigned flags = 2 | 4 | (keyword == cm_mute ? 1 : 0);
  if (!runStatement(session.get(), KivString(query ? query : ""), flags, table)) {
    if (keyword == cm_off) closeCurrent();
    return wrer("[1634] unable to process the query");
  }
  if (table.record()->nRow == 0) {
    // One row, one integer column: made in place, no generic table between.
    table.resizeEmptyTable(1);
    S_VAIIAY* affected = table.addIarrayColumn(KivString("affected"), -1);
    if (affected) affected->pt[0] = session->nofRowsAffected();
  }
  if (keyword == cm_off) closeCurrent();
  return 1;
}

// Connects the current connection with the parameters; false after
// "[1627] ...". A session without a database file is not connected at
// all: SQLite would open a private temporary database that vanishes.
bool connectCurrent(VekSql* session, const DBConnectParams& params) {
  if (params.fileName.isEmpty()) {
    Virova_ri::wrError(1627, "Failed to connect to database: no database file");
    return false;
  }
  if (session->connect(params)) return true;
  Virova_ri::wrError(1627, "Failed to connect to database: " + session->lastError());
  return false;
}

// Sql(connect): the current connection connected again with the
// parameters it keeps, when it is not connected.
bool reconnectCurrent() {
  URefPointer<VekSql> session = VekSql::instance(KivString());
  if (!session) {
    Virova_ri::wrError(1627, "Failed to connect to database: no current connection");
    return false;
  }
  if (session->connected) return true;
  const DBConnectParams params = session->connectParams;
  return connectCurrent(session.get(), params);
}

// Sql(connect host user password database): checked, then given to the
// current connection. The parameters hold the password only while they
// live; it is never printed.
bool connectWith(const char* host, const char* user, const char* password, const char* database) {
  DBConnectParams params;
  params.host = KivString(host ? host : "");
  params.database = KivString(database ? database : "");
  params.user = KivString(user ? user : "");
  params.password = KivString(password ? password : "");
  params.qc();
  URefPointer<VekSql> session = VekSql::instance(KivString());
  if (!session) {
    Virova_ri::wrError(1627, "Failed to connect to database: no current connection");
    return false;
  }
  return connectCurrent(session.get(), params);
}

}  // namespace

int f_sQL(S_CMWD* w) {
  // A prototype that fits takes the words: each is tried once, its
  // keywords told apart after.
  S_CMWD* c = nullptr;
  S_CMWD* second = nullptr;
  const char* query = nullptr;
  const char *host = nullptr, *user = nullptr, *password = nullptr, *database = nullptr;
  if (gefuar(0, "l(c)", &c)) {
    if (c->code == cm_off) {
      closeCurrent();
      w->code = 1;
      return 1;
    }
    if (c->code == cm_connect) {
      w->code = reconnectCurrent() ? 1 : 0;
      return 1;
    }
  } else if (gefuar(0, "l(cc)", &c, &second)) {
    if (c->code == cm_connect && second->code == cm_test) {
      URefPointer<VekSql> session = VekSql::instance(KivString());
      w->code = session && session->connected ? 1 : 0;
      return 1;
    }
  } else if (gefuar(0, "l(cssss)", &c, &host, &user, &password, &database)) {
    if (c->code == cm_connect) {
      // A call inside an expression has no command switch around it to
      // report the check's error.
      try {
        w->code = connectWith(host, user, password, database) ? 1 : 0;
      } catch (const KivError& e) {
        return Virova_ri::wrError2(e.code(), e.message(), e.details());
      }
      return 1;
    }
  } else if (gefuar(0, "T(s)", &query)) {
    return statementForm(w, query, 0);
  } else if (gefuar(0, "T(sc)", &query, &c)) {
    if (c->code == cm_mute || c->code == cm_off) return statementForm(w, query, static_cast<int>(c->code));
  }
  return wrer("[1635] wrong arguments. %s", kSqlSyntax);
}
