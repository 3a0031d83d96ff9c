// The strip and copy commands (not built yet).
#include "engine/objects/stripcopy.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkStrip() { return notSupported(); }
int vkCopy() { return notSupported(); }
