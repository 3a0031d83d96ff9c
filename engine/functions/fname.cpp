// Name: what a thing is called.
#include "engine/functions/fnhandlers.h"
#include "engine/shell/interp_pending.h"

int f_nAME(S_CMWD*) { return notSupported(); }
