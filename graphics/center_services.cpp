// Least forms of the display state that centring reads: shown means a
// non-zero display word of an atom or a residue; maps are never shown yet.
#include "graphics/center_services.h"

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"

void ctMap(S_VAMP*) {}
void ctMapStatic(S_VAMP*) {}
