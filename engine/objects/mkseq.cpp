// The make sequence forms (not built yet).
#include "engine/objects/mkseq.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkMkSequence() { return notSupported(); }
