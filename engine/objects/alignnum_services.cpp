// Least form of the predictor the predictor entry calls, not built in this
// configuration: it reports "[2796] not supported in this configuration"
// and returns 0.
#include "engine/objects/alignnum.h"
#include "engine/shell/interp_pending.h"

int PredatorEXT(char**, S_VASE**, char**, float**, float**, float**, float**, int*, int, int, int) {
  return notSupported();
}
