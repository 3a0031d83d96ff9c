// Least forms of the chemistry layer's reaction and RD file readers.
#include "engine/io/chemshell_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

S_VATB* reactiontable_from_rdfile(const char*, long long, const char*) { return notSupported(), nullptr; }

S_VATB* reactiontable_from_molfile(const char*, long long, const char*) { return notSupported(), nullptr; }
