// The connection commands of the chemical database: opening a database
// file as a new, current connection, connecting the current one again,
// closing one or every local one, the information text, the listings of
// connections and tables, and the connection choice of the other database
// commands.
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // setSettingText, fnimnaValue
#include "engine/shell/interp/pagegate.h"   // pageInput
#include "engine/shell/interp/tablecols.h"  // vector2stay
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "sql/client/sqlplatform.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/vksql_cmdsupport.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "sql/dravex/vksql_commands.h"

namespace {

KivString quoted(const KivString& text) { return KivString::dress(text.c_str(), true); }

// Page input sees only the connections its own shell entered.
bool listedForInput(const VekSql* session) { return !pageInput() || session->ownerShell == sh; }

// connect dravex filename=... [name=...] [database]
int dravexOpenFile() {
  KivString name = dravexOptionText(cm_name);
  KivString given = dravexOptionText(cm_filename);
  if (given.isNull()) return 0;
  // Page input is judged on the name as written, so that a refusal of a
  // relative name does not show where the viewer runs.
  if (pageInput() && !pageMayRead(given.c_str())) return 0;
  KivString file = KivDir::standardize(KivDir::makeAbsolutePath(given));
  KivString database(gecmst(nullptr));
  if (VekSql::findInstanceByDatabaseLocation(file, 0) >= 0) return Virova_ri::wrError(4682, "Database already opened");

  URefPointer<VekSqlite> session(new VekSqlite());
  if (!session->connectLocation(file, database)) return 0;
  Virova_ri::wrInfo("Database file " + quoted(file) + " opened");
  // A file opened read-only (for page input) takes no changes.
  session->writable = !session->readOnly;

  const int same = name.isEmpty() ? -1 : VekSql::findInstanceByConnectionId(name);
  if (same >= 0) {
    VekSql::removeInstance(same);
    Virova_ri::wrInfo("Connection " + quoted(name) + " is disconnected");
  }
  // No name (or an empty one): the id is made from the file's base name.
  int index = VekSql::addInstance(URefPointer<VekSql>(session.get()), name.isEmpty() ? KivString() : name);
  VekSql::setCurrentInstance(index);
  const KivString id = session->connectionId;
  if (!setSettingText("s_out", id.c_str())) return 0;
  Virova_ri::wrInfo("Database connected. ConnectionID=" + quoted(id) + " (stored in s_out)");
  return 1;
}

// connect dravex on: the current connection connected again with the
// parameters it keeps.
int dravexReconnect() {
  if (VekSql::currentId().isEmpty()) return Virova_ri::wrError(4677, "No current connection");
  URefPointer<VekSql> session = VekSql::instance(KivString());
  if (!session) return Virova_ri::wrError(4678, "Connection not found");
  if (session->connected) return 1;
  const DBConnectParams params = session->connectParams;
  if (!session->connect(params))
    return Virova_ri::wrError(1627, "Failed to connect to database: " + session->lastError());
  return 1;
}

// connect dravex off local: every connection on a local file.
int dravexCloseLocal() {
  const int n = VekSql::instanceCount();
  KivBitSet keep(n, 1);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    VekSql* s = (*VekSql::connDatabases_)[i].get();
    if (!s || !listedForInput(s) || s->databaseType != 0) continue;
    keep.setBit(i, false);
    ++count;
  }
  VekSql::removeInstances(keep);
  if (count > 0) Virova_ri::wrInfo(KivString(std::to_string(count).c_str()) + " local databases disconnected");
  return 1;
}

// connect dravex off [id]
int dravexClose() {
  if (gecmop(cm_local)) return dravexCloseLocal();
  const KivString id(gecmst(nullptr));
  int index = -1;
  URefPointer<VekSql> session = VekSql::instance(id, &index);
  if (!session || index < 0) return 0;
  const KivString closed = session->connectionId;
  VekSql::removeInstance(index);
  Virova_ri::wrInfo("Database " + quoted(closed) + " disconnected");
  return 1;
}

// One line of list dravex connect.
KivString connectionLine(int position, const VekSql* s) {
  KivString line(std::to_string(position + 1).c_str());
  if (!s) return line + " null";
  line += " " + KivString(s->platform ? s->platform->name.c_str() : "") + ":" + s->connectionId;
  const DBConnectParams& p = s->connectParams;
  // Never the password: who and where is enough.
  if (!p.user.isEmpty() || !p.host.isEmpty()) line += " " + p.user + "@" + p.host;
  if (!p.fileName.isEmpty()) line += " " + p.fileName;
  if (!p.database.isNull()) line += " db=" + p.database;
  line += s->connected ? " connected" : " disconnected";
  return line;
}

int listConnections() {
  for (int i = 0; i < VekSql::instanceCount(); ++i) {
    const VekSql* s = (*VekSql::connDatabases_)[i].get();
    if (s && !listedForInput(s)) continue;
    wrou("%s\n", connectionLine(i, s).c_str());
  }
  return 1;
}

// S_out's texts replaced by the names; 0 when memory runs out.
int keepNames(const KivStringVector& names) {
  int type = 0;
  S_VASTAY* out = static_cast<S_VASTAY*>(fnimnaValue("S_out", &type));
  if (!out || type != WD_SARRAY) return 1;
  return vector2stay(out, names.isNull() ? KivStringVector() : names);
}

int listTables() {
  const KivString id = dravexOptionText(cm_connect);
  URefPointer<VekSql> session = VekSql::connectedInstance(id, nullptr, VekSql::QuietLookup);
  // The words are taken also without a connection: none of them is left over.
  const KivString database = dravexOptionText(cm_database);
  const bool chemical = gecmop(cm_chemical) != 0;
  KivStringVector names;
  if (session) names = chemical ? session->dravexChemTableList(database, 0) : session->tableList(database);
  for (int i = 0; !names.isNull() && i < names.size(); ++i) wrou("%s\n", names[i].c_str());
  return keepNames(names);
}

}  // namespace

URefPointer<VekSql> dravexCommandSession() {
  // Both options leave the word list here, so no later reader of the
  // command's strings takes them for arguments.
  const KivString id = dravexOptionText(cm_connect);
  const KivString file = dravexOptionText(cm_filename);
  return dravexSessionFor(id, file);
}

URefPointer<VekSql> dravexSessionFor(const KivString& id, const KivString& file) {
  // A database page input may not read gets the gate's refusal, naming the
  // file as written, rather than looking missing.
  if (!file.isNull() && pageInput() && !file.isEmpty() && !pageMayRead(file.c_str())) return URefPointer<VekSql>();
  if (!file.isNull()) return VekSql::makeLocalInstance(false, KivDir::standardize(KivDir::makeAbsolutePath(file)));
  return VekSql::connectedInstance(id, nullptr, 0);
}

int vkConnectDravex() {
  if (gecmop(cm_off)) return dravexClose();
  if (gecmop(cm_on)) return dravexReconnect();
  return dravexOpenFile();
}

int vkInfoDravex() {
  URefPointer<VekSql> session = dravexCommandSession();
  if (!session) return 0;
  const KivString text = session->connectionStatistics();
  wrou("Dravex information:\n%s\n", text.isNull() ? "" : text.c_str());
  return 1;
}

int vkListDravex() {
  // The option connect= is another word than the bare keyword.
  if (gecmop(cm_connect)) return listConnections();
  return listTables();
}

int vkWriteZdbDravex(std::FILE*, const char*, int, const char*) { return 0; }
