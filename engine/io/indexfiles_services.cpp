// The least reader of indexed mmCIF entries until the indexed files and
// databases are built.
#include "engine/io/indexfiles_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

int vkReadEntryIxMmcif(S_VATB*, unsigned int) { return notSupported(); }
