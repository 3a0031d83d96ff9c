// Background jobs and aliases (not built yet).
#include "engine/objects/bgjobs.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkMkJobBg() { return notSupported(); }
