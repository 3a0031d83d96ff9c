// The skin surface entry mkmlsf: modes and option bits, the hidden
// parameters in R_out, the radius rule, the skin list of the current
// plane, the object and molecule passes, interruption and the one failure
// path that puts the objects back.
#include "engine/forcefield/skin.h"
