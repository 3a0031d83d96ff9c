// The group sequence form (not built yet).
#include "engine/objects/groupseq.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkGroupSequences() { return notSupported(); }
