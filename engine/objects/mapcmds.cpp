// make map potential, make born and make boundary (not built yet).
#include "engine/objects/mapcmds.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkMkMapPot() { return notSupported(); }
int vkMkBorn() { return notSupported(); }
int vkMkbuun() { return notSupported(); }
