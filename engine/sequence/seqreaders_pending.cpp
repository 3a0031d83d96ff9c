// Readers of sequence files not built yet: each answers "not supported".
#include "engine/sequence/seqreaders.h"

#include "engine/shell/interp_pending.h"  // notSupported

int rd_gb() { return notSupported(); }
int rd_gcg() { return notSupported(); }
int rd_msf(bool, bool, const char*) { return notSupported(); }
