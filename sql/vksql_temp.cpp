// The registry of temporary tables the SQL layer has made.
#include "sql/sqlstatement.h"

KivMap<KivString, Virova_ri::Notype> TempObjects::set;
Virova_ri::Semaphore TempObjects::sem;

KivString TempObjects::toName(const KivString& schema, const KivString& name) { return schema + "." + name; }
bool TempObjects::insert(const KivString&, const KivString&) { return false; }
void TempObjects::erase(const KivString&, const KivString&) {}
bool TempObjects::contains(const KivString&, const KivString&) { return false; }
