// What the interpreter needs of model building until that subsystem is
// built.
#include "engine/objects/modelcmd_services.h"

#include "engine/objects/objtree.h"
#include "engine/shell/messages.h"

// ---- model building stand-ins -----------------------------------------------

namespace {

int modelBuildingMissing() { return wrer("[2796] not supported in this configuration"); }

}  // namespace

int dtssboli(S_AT**) { return modelBuildingMissing(); }
