// The engine hooks of a shell the plug-in made (plugin/hooks.cpp): the
// engine calls them around its redraws, after mouse-driven view changes,
// for a host menu and for every error message. Exported with their plain
// names (exports.map).
#ifndef VKB_PLUGIN_HOOKS_H
#define VKB_PLUGIN_HOOKS_H

#include <cstdarg>  // va_list

// Before a hosted redraw: true at once while an input event is being
// handled, else whether a viewer that is not downloading owns the
// current window. The context is not changed.
bool gfSwitchContext_act();
// After a hosted redraw: nothing.
void gfSaveContext_act();
// After a mouse-driven view change: the owner's view goes to its groups.
bool onViewChangeCallback_act();
// A host's menu request: the owner's pop-up menu, unless an input event
// is being handled.
void gfPopupMenu();
// The error channel: "INIT_WROU" is ignored; any other message is
// formatted (bounded) and written to standard error. 1.
int winErrorMessagePopup(const char* format, va_list args);

#endif
