// What the object commands need of the project file's object commands until
// they are built: fixDB, which answers not supported.
#include "engine/objects/projectfile_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int fixDB() { return notSupported(); }
