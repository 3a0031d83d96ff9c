// The torsion and tautomer forms of the set command (not built yet).
#include "engine/objects/settorsion.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkSetTorsion() { return notSupported(); }
int vkSetTautomerForm() { return notSupported(); }
