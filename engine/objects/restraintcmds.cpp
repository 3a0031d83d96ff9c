// The restraint commands (only the pair-distance form of set drestraint so
// far).
#include "engine/objects/restraintcmds.h"

#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/setforms.h"        // vkSetDrestraintPairs

int vkMkDrestraint() { return notSupported(); }
int vkSetDrestraint() { return vkSetDrestraintPairs(); }
int vkSetVrestraint() { return notSupported(); }
