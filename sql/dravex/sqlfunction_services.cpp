// The built-in function Sql() over the current connection: a statement's
// rows, or the count of rows it changed, as a result-buffer table; the
// closing form Sql(off). Page input runs reading statements only.
#include "sql/dravex/sqlfunction.h"

#include "base/eval/kivtable.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vksql.h"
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

// Reads only while alive: the session's rule before is back at the end,
// whatever ends the statement (a session that read only already stays so).
class ReadsOnly {
public:
  explicit ReadsOnly(VekSql* session)
      : session_(session), before_(session && session->readingOnly()), on_(session && session->allowReadsOnly(true)) {}
  ~ReadsOnly() {
    if (session_) session_->allowReadsOnly(before_);
  }
  ReadsOnly(const ReadsOnly&) = delete;
  ReadsOnly& operator=(const ReadsOnly&) = delete;
  bool on() const { return on_; }

private:
  VekSql* session_;
  bool before_;
  bool on_;
};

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

}  // namespace

int f_sQL(S_CMWD* w) {
  S_CMWD* c = nullptr;
  const char* query = nullptr;
  if (gefuar(0, "l(c)", &c) && c->code == cm_off) {
    closeCurrent();
    w->code = 1;
    return 1;
  }
  // The connecting forms are served by the connection layer's owner.
  if (gefuar(0, "l(c..)", &c) && c->code == cm_connect) return notSupported();
  if (gefuar(0, "T(s)", &query)) return statementForm(w, query, 0);
  if (gefuar(0, "T(sc)", &query, &c) && (c->code == cm_mute || c->code == cm_off))
    return statementForm(w, query, static_cast<int>(c->code));
  return wrer("[1635] wrong arguments. %s", kSqlSyntax);
}
