// Least forms of what the table record needs of later subsystems: the index
// header release and the substructure test. Each goes when its owner lands.
#include "engine/shell/tables_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

// ---- indexed files and indexed databases

void freeIndexHeader(S_IXHD*) {}

// ---- chemistry in the shell

int chemical_match(const void*, const void*, int) { return notSupported() - 1; }
