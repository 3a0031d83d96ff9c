// The registry of open sessions with the current one, connection
// parameters and their checks, connecting, and local database files.
// Page input sees only the entries its own shell added.
#include "sql/client/vksql.h"

#include <cctype>  // for isdigit
#include <utility>
#include <vector>

#include "base/io/kivdir.h"
#include "base/values/kivbitset.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"  // sh, the owner of new entries
#include "sql/client/sqlplatform.h"
#include "sql/client/vkcommon_msg.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"

GVector<URefPointer<VekSql>>* VekSql::connDatabases_ = nullptr;
KivString VekSql::currentConnId_;
bool VekSql::viewChanged = false;

namespace {

// Whether the current input may see the registered session: page input
// sees only what its own shell registered.
bool registryVisible(const VekSql* session) {
  return session && (!pageInput() || session->ownerShell == sh);
}

int registrySize() { return VekSql::connDatabases_ ? VekSql::connDatabases_->size() : 0; }

VekSql* registryEntry(int i) { return (*VekSql::connDatabases_)[i].get(); }

// The current session's id for the current input. Page input keeps one per
// shell and never reads or changes the process's current session, which
// the user's own input chooses.
KivString& registryCurrentId() {
  if (!pageInput()) return VekSql::currentConnId_;
  static std::vector<std::pair<const void*, KivString>> pageCurrent;
  for (auto& entry : pageCurrent)
    if (entry.first == sh) return entry.second;
  pageCurrent.emplace_back(sh, KivString());
  return pageCurrent.back().second;
}

// After a removal: with no current session, the last connected entry the
// input may see becomes current, or none when no such entry is connected.
void registryChooseCurrent() {
  VekSql::viewChanged = true;
  KivString& current = registryCurrentId();
  if (!current.isEmpty()) return;
  current = KivString();
  for (int i = registrySize() - 1; i >= 0; --i) {
    VekSql* s = registryEntry(i);
    if (registryVisible(s) && s->connected) {
      current = s->connectionId;
      return;
    }
  }
}

}  // namespace

void DBConnectParams::qc() const {
  if (!host.isEmpty()) {
    if (std::isdigit(static_cast<unsigned char>(host[0])) && !Virova_ri::isIpAddress(host))
      throw VekSqlError(4904, "Bad IP address: " + KivString::dress(host.c_str(), true), KivString());
    KivString rest = host;
    rest.removeAllOf('.');
    rest.removeAllOf('-');
    if (rest.isEmpty() || !Virova_ri::isToken(rest))
      throw VekSqlError(4897, "Bad host name: " + KivString::dress(host.c_str(), true), KivString());
  }
  if (!user.isEmpty()) {
    char first = user[0], last = user[user.length() - 1];
    if (first == '"' || first == '\'' || last == '"' || last == '\'')
      throw VekSqlError(4938, "A quote in the user name", KivString());
  }
}

bool VekSql::connect(const DBConnectParams& params) {
  if (connected) return true;
  connected = connect_v(params);
  if (connected) connectParams = params;
  return connected;
}

bool VekSql::connectFromSettings() {
  DBConnectParams params;
  if (!connect(params)) return false;
  Virova_ri::wrInfo("Reconnected as '" + params.user + "@" + params.host + "' db=" + params.database);
  return true;
}

bool VekSql::inInstances() const {
  for (int i = 0; i < registrySize(); ++i)
    if (registryEntry(i) == this) return true;
  return false;
}

int VekSql::instanceCount() { return registrySize(); }

KivString VekSql::currentId() { return registryCurrentId(); }

int VekSql::findInstanceByDatabaseType(SqlDatabaseType type, int start) {
  for (int i = start < 0 ? 0 : start; i < registrySize(); ++i) {
    VekSql* s = registryEntry(i);
    if (registryVisible(s) && s->databaseType == type) return i;
  }
  return -1;
}

int VekSql::findInstanceByConnectionId(const KivString& id) {
  for (int i = 0; i < registrySize(); ++i) {
    VekSql* s = registryEntry(i);
    if (registryVisible(s) && s->connectionId == id) return i;
  }
  return -1;
}

int VekSql::findInstanceByDatabaseLocation(const KivString& path, int start) {
  KivString file = KivDir::standardize(path);
  for (int i = start < 0 ? 0 : start; i < registrySize(); ++i) {
    VekSql* s = registryEntry(i);
    if (registryVisible(s) && s->connectParams.fileName == file) return i;
  }
  return -1;
}

URefPointer<VekSql> VekSql::findInstanceByConnectionDescription(const KivString& description, int* index) {
  int found = -1;
  if (description.startsWith("dravex")) {
    found = findInstanceByDatabaseType(1, 0);
  } else if (description.startsWith("filename=")) {
    KivString file = description.mid(9);
    for (int k = findInstanceByDatabaseType(0, 0); k >= 0; k = findInstanceByDatabaseType(0, k + 1)) {
      if (registryEntry(k)->connectParams.fileName == file) {
        found = k;
        break;
      }
    }
  }
  if (index) *index = found;
  return found < 0 ? URefPointer<VekSql>() : URefPointer<VekSql>(registryEntry(found));
}

URefPointer<VekSql> VekSql::instance(const KivString& name, int* index) {
  int found;
  if (!name.isEmpty()) {
    found = findInstanceByConnectionId(name);
  } else {
    const KivString& current = registryCurrentId();
    if (current.isNull()) return URefPointer<VekSql>();
    found = findInstanceByConnectionId(current);
  }
  if (index) *index = found;
  return found < 0 ? URefPointer<VekSql>() : URefPointer<VekSql>(registryEntry(found));
}

URefPointer<VekSql> VekSql::connectedInstance(const KivString& name, int* index, long flags) {
  const bool quiet = (flags & QuietLookup) != 0;
  URefPointer<VekSql> s = instance(name, index);
  if (!s) {
    if (!quiet) wrer("unable to find connection '%s'", name.c_str());
    return URefPointer<VekSql>();
  }
  if (s->connected) return s;
  DBConnectParams params = s->connectParams;
  if (s->connect(params)) return s;
  if (!quiet) wrer("[1628] database client not connected.");
  return URefPointer<VekSql>();
}

URefPointer<VekSql> VekSql::connectedInstanceByDescription(const KivString& description,
                                                          const KivString& fileName,
                                                          const KivString& connectionName) {
  if (!fileName.isEmpty()) {
    int i = findInstanceByDatabaseLocation(fileName, 0);
    if (i >= 0) return URefPointer<VekSql>(registryEntry(i));
    URefPointer<VekSql> s = makeLocalInstance(false, fileName);
    if (s) addInstance(s, KivString());
    return s;
  }
  if (connectionName.isEmpty() && !description.isEmpty()) {
    URefPointer<VekSql> s = findInstanceByConnectionDescription(description, nullptr);
    if (!s) {
      wrer("connection with description '%s' not found", description.c_str());
      return URefPointer<VekSql>();
    }
    if (s->connected) return s;
    DBConnectParams params = s->connectParams;
    if (s->connect(params)) return s;
    wrer("unable to establish connection to database described as '%s'", description.c_str());
    return URefPointer<VekSql>();
  }
  return connectedInstance(connectionName, nullptr, 0);
}

int VekSql::addInstance(URefPointer<VekSql> session, const KivString& id) {
  if (!session) return -1;
  session->registered = true;
  session->ownerShell = sh;
  viewChanged = true;
  if (!id.isNull()) {
    int i = -1;
    if (instance(id, &i) && i >= 0) {
      session->connectionId = registryEntry(i)->connectionId;
      // The replaced session goes only after the entry holds the new one.
      URefPointer<VekSql> replaced = (*connDatabases_)[i];
      connDatabases_->setAt(i, session);
      return i;
    }
  }
  KivStringVector ids;
  for (int i = 0; i < registrySize(); ++i) {
    VekSql* s = registryEntry(i);
    ids.append(s ? s->connectionId : KivString());
  }
  KivString name = id;
  if (name.isNull()) {
    KivString base = session->platform ? session->platform->dBConnectParams2name(session->connectParams) : KivString();
    if (base.isEmpty()) base = "dravex";
    name = ids.getUniqueName(base, 0);
  } else if (!name.isEmpty()) {
    // Held only by an entry page input cannot see: ids stay unique.
    name = ids.getUniqueName(name, 0);
  }
  if (!connDatabases_) {
    connDatabases_ = new GVector<URefPointer<VekSql>>();
    connDatabases_->reserve(2);
  }
  session->connectionId = name;
  connDatabases_->append(session);
  viewChanged = true;
  return connDatabases_->size() - 1;
}

void VekSql::removeInstance(int index) {
  if (!connDatabases_ || index < 0 || index >= connDatabases_->size()) return;
  VekSql* s = registryEntry(index);
  if (s && !registryVisible(s)) return;
  KivString& current = registryCurrentId();
  if (s && s->connectionId == current) current = KivString();
  // The registry's reference goes with the removed element.
  connDatabases_->remove(index);
  registryChooseCurrent();
}

void VekSql::removeInstances(const KivBitSet& keep) {
  if (!connDatabases_ || keep.size() != connDatabases_->size()) return;
  GVector<URefPointer<VekSql>> kept;
  KivString& current = registryCurrentId();
  for (int i = 0; i < keep.size(); ++i) {
    VekSql* s = registryEntry(i);
    // Page input cannot drop the sessions of other shells.
    if (keep[i] || (s && !registryVisible(s))) {
      kept.append((*connDatabases_)[i]);
    } else if (s && s->connectionId == current) {
      current = KivString();
    }
  }
  // The dropped sessions go only after the registry holds the kept ones.
  GVector<URefPointer<VekSql>> dropped = *connDatabases_;
  *connDatabases_ = kept;
  registryChooseCurrent();
}

void VekSql::setCurrentInstance(int index) {
  if (index < 0 || index >= registrySize() || !registryVisible(registryEntry(index))) return;
  registryCurrentId() = registryEntry(index)->connectionId;
}

URefPointer<VekSql> VekSql::makeLocalInstance(bool create, const KivString& path) {
  viewChanged = true;
  KivString file;
  if (create) {
    file = KivDir::setExtensionIfNone(path, VEK_SQLITE_FILE_EXT);
  } else {
    // A file page input may not read looks like a missing one.
    auto present = [](const KivString& f) {
      return KivDir::isRegular(f.c_str()) && (!pageInput() || pageMayReadQuietly(f.c_str()));
    };
    file = path;
    if (!present(file)) {
      file = KivDir::setExtensionIfNone(path, VEK_SQLITE_FILE_EXT);
      if (!present(file)) {
        wrer("[4101] database file '%s'does not exist", file.c_str());
        return URefPointer<VekSql>();
      }
    }
  }
  URefPointer<VekSqlite> s(new VekSqlite());
  s->mayCreate = create;
  // Opening a file that may be created says so only when it was made.
  const bool existed = create && KivDir::isRegular(file.c_str());
  if (s->connectLocation(file, KivString())) {
    if (create && !existed && Virova_ri::l_info()) wrou(" Info> database file %s created.\n", file.c_str());
    return URefPointer<VekSql>(s.get());
  }
  if (create)
    wrer("[4099] cannot create or access database file '%s'", file.c_str());
  else
    wrer("[4100] cannot access database file '%s'", file.c_str());
  return URefPointer<VekSql>();
}
