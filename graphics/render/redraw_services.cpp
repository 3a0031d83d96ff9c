// Least forms of the host's context hooks around a redraw, until the
// plug-in's engine hooks are built: the context is already current.
#include "graphics/render/redraw.h"

__attribute__((weak)) bool gfSwitchContext_act() { return true; }
__attribute__((weak)) void gfSaveContext_act() {}
