// Graphics objects from skins and matrices (not built yet).
#include "engine/objects/grobmake.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkMkGrobSkin(int) { return notSupported(); }
int vkMkGrobMt(S_VAMT*) { return notSupported(); }
int uniqueGrobPoints(int, S_VAGROB*) { return 1; }
