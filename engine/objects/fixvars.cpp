// Fixed and free variables (Part 7.123).
#include "engine/objects/fixvars.h"

#include "engine/shell/interp_pending.h"  // declares vkFix, vkUnfix
#include "engine/shell/messages.h"

// Gives access to the value and free state of an atom's torsion, angle or bond; the fix and unfix
// commands only report an error.
int vkCurrent(int, int) { return 1; }
int fix6Virtuals(S_OB*) { return 0; }
void eqFix() {}
void fixXrayLinked(S_EQGR*) {}
void freeXrayLinked(S_EQGR*) {}
int mkFeVa(S_OB*) { return 0; }
void freeFeVa() {}
// Kinds other than 0 and 1 select the bond; at->vk must be set.
uint32_t* varMask(S_AT* at, int kind) {
  return kind == 0 ? &at->vk->tMask : kind == 1 ? &at->vk->aMask : &at->vk->bMask;
}
double* varValue(S_AT* at, int kind) {
  return kind == 0 ? &at->vk->torsion : kind == 1 ? &at->vk->angle : &at->vk->bond;
}
bool varFree(const S_AT* at, int kind) {
  return (*varMask(const_cast<S_AT*>(at), kind) & 1u) != 0;
}
// Only bit 0 changes: mask 6 becomes 7 when freed, and 6 again when fixed.
void setVarFree(S_AT* at, int kind, bool free) {
  if (free) *varMask(at, kind) |= 1u;
  else *varMask(at, kind) &= ~1u;
}

int vkFix() { return wrer("[2796] not supported in this configuration"); }
int vkUnfix() { return wrer("[2796] not supported in this configuration"); }
