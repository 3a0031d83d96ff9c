// What the interpreter needs of the modelling commands until that subsystem
// is built. The key-binding table belongs to the modelling commands; with no
// bindable command built yet the defaults are an empty table.
#include "engine/objects/modelcmd_services.h"

static_assert(sizeof(S_AK) == 40, "conformation stack head is 40 bytes");

void itBindKey() {}
