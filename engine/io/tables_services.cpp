// What the SD table reader needs of the tables subsystem until its own
// lands: its pipe reader and a table's display property answer "not
// supported".
#include "engine/io/tables_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int rdTableMolBinPipe(const char*, const char*, unsigned long long) { return notSupported(); }

int setDisplayTableProperty(S_VATB*, int, int) { return notSupported(); }
