// What the structure readers and the read dispatcher need of sequence
// readers not built yet: the SWISS-PROT readers, which answer "not
// supported".
#include "engine/io/sequence_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int rd_swiss() { return notSupported(); }

int rdSwiss(const S_VASTAY*) { return notSupported(); }
