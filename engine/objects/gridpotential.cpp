// Grid potential maps (not built yet: every kind is refused).
#include "engine/objects/gridpotential.h"

#include "engine/shell/interp_pending.h"  // notSupported

int mkGridPotential(int, S_VAMP*, unsigned long long) { return notSupported(); }
int n_gp_maps() { return 0; }
