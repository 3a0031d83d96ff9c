// Least forms of what the table record needs of later subsystems: the
// substructure test. Each goes when its owner lands.
#include "engine/shell/vars/tables_services.h"

#include "engine/shell/interp/interp_pending.h"  // notSupported

// ---- chemistry in the shell

int chemical_match(const void*, const void*, int) { return notSupported() - 1; }
