// The registry of temporary tables the SQL layer has made and not yet
// dropped: "SCHEMA.NAME" upper-cased, each operation under the registry's
// semaphore (not reentrant: the operations never call each other).
#include "sql/client/sqlstatement.h"

KivMap<KivString, Virova_ri::Notype> TempObjects::set;
Virova_ri::Semaphore TempObjects::sem;

KivString TempObjects::toName(const KivString& schema, const KivString& name) {
  return (schema + "." + name).asUpper();
}

bool TempObjects::insert(const KivString& schema, const KivString& name) {
  Virova_ri::Semaphore::Lock lock(sem, false);
  KivString key = toName(schema, name);
  int before = set.count();
  set[key];
  return set.count() > before;
}

void TempObjects::erase(const KivString& schema, const KivString& name) {
  Virova_ri::Semaphore::Lock lock(sem, false);
  KivString key = toName(schema, name);
  set.erase(key);
}

bool TempObjects::contains(const KivString& schema, const KivString& name) {
  Virova_ri::Semaphore::Lock lock(sem, false);
  return set.contains(toName(schema, name));
}
