// What the interpreter needs of model building: every family it names is
// built and comes in through modelcmd_services.h; no stand-ins are left.
#include "engine/objects/model/modelcmd_services.h"
