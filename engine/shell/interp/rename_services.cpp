// Least forms of the services the rename, move and select commands call in
// the display, not built yet. Each is replaced when its owner lands.
#include "engine/shell/interp/rename_services.h"

// ---- rendering core

// The display marks graphics objects for editing and builds the box around
// them (graphics/render/grobedit.cpp); without it nothing is edited.
__attribute__((weak)) int selectGrob(S_VAGROB*, int) { return 1; }
