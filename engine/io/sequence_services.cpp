// What the structure readers need of the sequence subsystem until it is
// built: the sequence readers of index entries, which answer "not
// supported".
#include "engine/io/sequence_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int rdSequence(int) { return notSupported(); }

int rd_swiss() { return notSupported(); }
