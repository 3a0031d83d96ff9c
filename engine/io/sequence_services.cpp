// What the structure readers need of the sequence subsystem until it is
// built: trSwissTo1, whose least form knows no feature key, and the
// sequence readers of index entries, which answer "not supported".
#include "engine/io/sequence_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

char trSwissTo1(const char*, int* classNumber) {
  if (classNumber) *classNumber = 8;
  return 'F';
}

int rdSequence(int) { return notSupported(); }

int rd_swiss() { return notSupported(); }
