// Conversion of a Cartesian object: rebuilding the tree.
#include "engine/objects/convert.h"

#include "engine/shell/messages.h"

bool vkConvertObject_(S_OB*, const char*, int, int, S_AT*, unsigned long long) {
  wrer("[2796] not supported in this configuration");
  return false;
}
