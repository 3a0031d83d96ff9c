// Residue-library entries written from Cartesian atoms.
#include "engine/objects/wrlib.h"

#include "engine/shell/messages.h"

int vkWrLib(int, int, S_AT_*, unsigned long long) {
  wrer("[2796] not supported in this configuration");
  return 0;
}
