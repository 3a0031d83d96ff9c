// Equal-variable groups and variable normalisation (Part 7.124).
#include "engine/objects/eqvars.h"

// Keeps no equal-variable groups: creation yields null and imposing does nothing.
S_EQGR* addEqGroup(S_OB*, int, int, S_AT_* const*) { return nullptr; }
// Returns the successor, so a caller can step along a chain; null gives null.
S_EQGR* freeEqGroup(S_EQGR* group) { return group ? group->next : nullptr; }
void freeEqGroups(S_OB* object) {
  if (object) object->eqGroups = nullptr;
}
int eqMemberCount(const S_EQGR*) { return 0; }
void freeEqCouplings() {}
void eqImpose(S_EQGR*) {}
void eqAllImposeFirst() {}
void eqAllImpose() {}
void eqOneImpose(S_AT_*, int, double) {}
void sdfeva(unsigned long long) {}
