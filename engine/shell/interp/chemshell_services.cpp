// What the interpreter needs of the chemistry in the shell until that
// subsystem is built: initRingTemplates. The templates are data of the 2D
// depiction, which is not built yet, so there is nothing to load.
#include "engine/shell/interp/chemshell_services.h"

void initRingTemplates() {}
