// The sort command: arrays, tables and objects ordered by keys (not built yet).
#include "engine/objects/sortcmd.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkSort() { return notSupported(); }
