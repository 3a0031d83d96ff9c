// Conversion of a Cartesian object: fitting and completion.
#include "engine/objects/convert.h"

bool convertFit(S_CONVERT& cv) {
  cv.reason[0] = 0;
  return false;
}
