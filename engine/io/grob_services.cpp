// The least graphics-object reader until the graphics objects are built.
#include "engine/io/grob_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int rdGrob(const char*, const char*) { return notSupported(); }
