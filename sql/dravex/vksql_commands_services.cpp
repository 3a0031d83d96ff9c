// The connection command of the chemical database: opening a database
// file as a new, current connection.
#include "sql/dravex/vksql_commands.h"

#include "base/io/kivdir.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/nametable.h"       // setSettingText
#include "engine/shell/interp/vocabulary.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_cmdsupport.h"  // dravexOptionText

namespace {

// connect dravex filename=... [name=...] [database]
int dravexOpenFile() {
  KivString name = dravexOptionText(cm_name);
  KivString given = dravexOptionText(cm_filename);
  if (given.isNull()) return 0;
  KivString file = KivDir::standardize(KivDir::makeAbsolutePath(given));
  KivString database(gecmst(nullptr));
  if (VekSql::findInstanceByDatabaseLocation(file, 0) >= 0) return Virova_ri::wrError(4682, "Database already opened");

  URefPointer<VekSqlite> session(new VekSqlite());
  if (!session->connectLocation(file, database)) return 0;
  Virova_ri::wrInfo("Database file " + KivString::dress(file.c_str(), true) + " opened");
  // A file opened read-only (for page input) takes no changes.
  session->writable = !session->readOnly;

  const int same = name.isEmpty() ? -1 : VekSql::findInstanceByConnectionId(name);
  if (same >= 0) {
    VekSql::removeInstance(same);
    Virova_ri::wrInfo("Connection " + KivString::dress(name.c_str(), true) + " is disconnected");
  }
  // No name (or an empty one): the id is made from the file's base name.
  int index = VekSql::addInstance(URefPointer<VekSql>(session.get()), name.isEmpty() ? KivString() : name);
  VekSql::setCurrentInstance(index);
  const KivString id = session->connectionId;
  if (!setSettingText("s_out", id.c_str())) return 0;
  Virova_ri::wrInfo("Database connected. ConnectionID=" + KivString::dress(id.c_str(), true) + " (stored in s_out)");
  return 1;
}

}  // namespace

int vkConnectDravex() {
  if (gecmop(cm_off) || gecmop(cm_on)) return notSupported();
  return dravexOpenFile();
}
