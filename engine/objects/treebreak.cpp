// Tree breaks (not built yet).
#include "engine/objects/treebreak.h"

#include "engine/shell/interp_pending.h"  // notSupported

int breakVEKtree(S_RE_*, unsigned long long) { return notSupported(); }
int vkBreakVEKtree(int) { return notSupported(); }
