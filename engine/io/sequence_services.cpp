// What the structure readers need of the sequence subsystem until it is
// built: trSwissTo1, whose least form knows no feature key.
#include "engine/io/sequence_services.h"

char trSwissTo1(const char*, int* classNumber) {
  if (classNumber) *classNumber = 8;
  return 'F';
}
