// The write verb: closed in this configuration, it says so and writes
// nothing.
#include "engine/projectfile/writecmd.h"

#include "engine/shell/interp/messages.h"

// Closed for good: the viewer has no general file writer behind the verb.
int vkWrite() { return wrer("[2796] not supported in this configuration"); }
