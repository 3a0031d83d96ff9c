// Least forms of the owners the align command and the predictor entry call
// that are not built in this configuration: the residue-by-residue
// superposition and the predictor. Each reports "[2796] not supported in
// this configuration" and returns 0.
#include "engine/objects/alignnum.h"
#include "engine/shell/interp_pending.h"

int vkAlign3D(int, int) { return notSupported(); }
int PredatorEXT(char**, S_VASE**, char**, float**, float**, float**, float**, int*, int, int, int) {
  return notSupported();
}
