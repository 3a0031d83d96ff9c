// The least form of the secondary-structure assignment from backbone
// hydrogen bonds, for the object model until the sequence analysis lands.
#include "engine/objects/seqanalysis_services.h"

#include "engine/shell/interp_pending.h"  // for notSupported

// Least form until the sequence analysis lands (replaced when the owner
// lands): the hydrogen-bond assignment is not built, so the residues keep
// their codes and the call says so.
int mkdssp(S_OB_* object, uint32_t mask, unsigned long long options) {
  (void)object, (void)mask, (void)options;
  return notSupported();
}
