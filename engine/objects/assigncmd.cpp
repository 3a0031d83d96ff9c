// The assign command: secondary structure and chirality of residues (not built yet).
#include "engine/objects/assigncmd.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkAssign() { return notSupported(); }
