// Readers of sequence files not built yet: each answers "not supported".
#include "engine/sequence/seqreaders.h"

#include "engine/shell/interp_pending.h"  // notSupported

int rd_pirfasta(bool, bool, bool, const char*, S_VAAL**, unsigned long long) { return notSupported(); }
