// What the structure readers and the read dispatcher need of sequence
// readers not built yet: trSwissTo1, whose least form knows no feature
// key, the SWISS-PROT readers, which answer "not supported", and the
// reader of the engine's own alignment text, which recognises nothing.
#include "engine/io/sequence_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

char trSwissTo1(const char*, int* classNumber) {
  if (classNumber) *classNumber = 8;
  return 'F';
}

int rd_swiss() { return notSupported(); }

int rdSwiss(const S_VASTAY*) { return notSupported(); }

int rdVEKalignment(bool, bool, const char*) { return 0; }
