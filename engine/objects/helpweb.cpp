// The help and web commands (not built yet).
#include "engine/objects/helpweb.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkHelp() { return notSupported(); }
int vkWeb() { return notSupported(); }
