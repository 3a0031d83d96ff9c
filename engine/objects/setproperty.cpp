// The property form of the set command (not built yet).
#include "engine/objects/setproperty.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkSetProperty() { return notSupported(); }
