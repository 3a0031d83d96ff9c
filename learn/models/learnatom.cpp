// learn atom: models of an atomic property from the marked atoms of
// chemicals.
#include "engine/shell/interp/messages.h"
#include "learn/models/learncmd.h"

int vkLearnAtom() { return wrer("[2796] not supported in this configuration"); }
