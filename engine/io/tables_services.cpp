// What the SD table reader needs of the tables subsystem until its own
// lands: a table's display property answers "not supported".
#include "engine/io/tables_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int setDisplayTableProperty(S_VATB*, int, int) { return notSupported(); }
