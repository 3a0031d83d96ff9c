// Stand-in of the solids of Grob for programs without the display.
#include "engine/functions/science/grobsolid_services.h"

#include "engine/shell/interp/interp_pending.h"  // notSupported

// engine without the display: nothing makes solids
__attribute__((weak)) int grobSolid(S_VAGROB*, int, double, double, int) { return notSupported(); }
