// The translate, transform and rotate commands (not built yet).
#include "engine/objects/geomcmds.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkTranslate() { return notSupported(); }
int vkTransform() { return notSupported(); }
int vkRotate() { return notSupported(); }
