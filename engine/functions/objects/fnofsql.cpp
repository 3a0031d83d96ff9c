// Nof of database tables: the rows of a table of a connected session, and
// the distinct chemicals of a chemical table or view through its key
// table. Names reach a statement only after the session knows the table,
// and then in the session's escaped form.
#include <cstdint>

#include "base/values/kivstring.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "sql/client/vksql.h"

namespace fnofsql {

int integerResult(S_CMWD* w, long long n) {
  w->code = static_cast<long>(n);
  w->real = static_cast<double>(n);
  return 1;
}

int rowsOf(S_CMWD* w, const char* table, const char* connection) {
  URefPointer<VekSql> db = VekSql::connectedInstance(KivString(connection ? connection : ""), nullptr, 0);
  if (!db) return 0;
  const KivString name(table ? table : "");
  if (!db->tableExists(name)) return wrer("database table '%s' not found", name.data() ? name.data() : "");
  // Built by joining, so that a name cannot bring a placeholder of its own.
  const KivString query = KivString("select count(*) from ") + db->escapedTableName(name);
  int64_t n = 0;
  if (!db->simpleIntQuery(query, &n)) n = -1;
  return integerResult(w, n);
}

}  // namespace fnofsql

int nofSqlRows(S_CMWD* w, long long* s) {  // "i(s{sql})", "i(s{dravex})"
  return fnofsql::rowsOf(w, fnSlotPointer<const char*>(s[0]), nullptr);
}

int nofSqlRowsOf(S_CMWD* w, long long* s) {  // "i(s{sql}s)"
  return fnofsql::rowsOf(w, fnSlotPointer<const char*>(s[0]), fnSlotPointer<const char*>(s[2]));
}

int nofUniqueChemicals(S_CMWD* w, long long* s) {  // "i(s{dravex}{unique})"
  URefPointer<VekSql> db = VekSql::instance(KivString());
  if (!db) return 0;
  const KivString name(fnSlotPointer<const char*>(s[0]) ? fnSlotPointer<const char*>(s[0]) : "");
  const bool view = db->viewExists(name);
  KivString keyTable;
  if (view) {
    KivString qualified = name;
    if (name.index('.') < 0 && name.length() > 0 && db->connectParams.database.length() > 0)
      qualified = db->connectParams.database + KivString(".") + name;
    keyTable = db->findChemicalTableForView(qualified) + KivString("_ukey");
  } else {
    keyTable = name + KivString("_ukey");
  }
  if (!db->tableExists(keyTable))
    return wrer("database key table '%s' not found", keyTable.data() ? keyTable.data() : "");
  const KivString query =
      view ? KivString("select count(distinct tk.molkey) from ") + db->escapedTableName(name) +
                 KivString(" as t JOIN ") + db->escapedTableName(keyTable) +
                 KivString(" as tk on (t.molid = tk.molid)")
           : KivString("select count(distinct molkey) from ") + db->escapedTableName(keyTable);
  int64_t n = 0;
  if (!db->simpleIntQuery(query, &n)) n = 0;
  return fnofsql::integerResult(w, n);
}
