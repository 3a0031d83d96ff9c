// The registry of open sessions with the current one, connection
// parameters and their checks, connecting, and local database files.
#include "sql/vksql.h"

#include "base/kivbitset.h"

GVector<URefPointer<VekSql>>* VekSql::connDatabases_ = nullptr;
KivString VekSql::currentConnId_;
bool VekSql::viewChanged = false;

void DBConnectParams::qc() const {}
bool VekSql::connect(const DBConnectParams&) { return false; }
bool VekSql::connectFromSettings() { return false; }
bool VekSql::inInstances() const { return false; }
int VekSql::findInstanceByDatabaseType(SqlDatabaseType, int) { return -1; }
int VekSql::findInstanceByConnectionId(const KivString&) { return -1; }
int VekSql::findInstanceByDatabaseLocation(const KivString&, int) { return -1; }
URefPointer<VekSql> VekSql::findInstanceByConnectionDescription(const KivString&, int*) { return URefPointer<VekSql>(); }
URefPointer<VekSql> VekSql::instance(const KivString&, int*) { return URefPointer<VekSql>(); }
URefPointer<VekSql> VekSql::connectedInstance(const KivString&, int*, long) { return URefPointer<VekSql>(); }
URefPointer<VekSql> VekSql::connectedInstanceByDescription(const KivString&, const KivString&, const KivString&) {
  return URefPointer<VekSql>();
}
int VekSql::addInstance(URefPointer<VekSql>, const KivString&) { return -1; }
void VekSql::removeInstance(int) {}
void VekSql::removeInstances(const KivBitSet&) {}
void VekSql::setCurrentInstance(int) {}
URefPointer<VekSql> VekSql::makeLocalInstance(bool, const KivString&) { return URefPointer<VekSql>(); }
int VekSql::instanceCount() { return 0; }
