// Least forms of the display state that centring reads: shown means a
// non-zero display word of an atom or a residue; graphics objects are
// never shown yet.
#include "graphics/center_services.h"

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"

void ctGrob(S_VAGROB*) {}
void ctGrobStatic(S_VAGROB*) {}
void ctGrobs(unsigned long long) {}
