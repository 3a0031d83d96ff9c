// The engine hooks of a shell the plug-in made (plugin/hooks.cpp): the
// engine calls them around its redraws, after mouse-driven view changes,
// for a host menu and for every error message. Exported with their plain
// names (exports.map).
#ifndef VKB_PLUGIN_HOOKS_H
#define VKB_PLUGIN_HOOKS_H

#include <cstdarg>  // va_list

// The plug-in is built with hidden symbols; the hooks leave it.
#define VKB_HOOK __attribute__((visibility("default")))

// Before a hosted redraw: true at once while an input event is being
// handled, else whether a viewer that is not downloading owns the
// current window. The context is not changed.
VKB_HOOK bool gfSwitchContext_act();
// After a hosted redraw: nothing.
VKB_HOOK void gfSaveContext_act();
// After a mouse-driven view change: the owner's view goes to its groups.
VKB_HOOK bool onViewChangeCallback_act();
// A host's menu request: the owner's pop-up menu, unless an input event
// is being handled.
VKB_HOOK void gfPopupMenu();
// The error channel: "INIT_WROU" is ignored; any other message is
// formatted (bounded) and written to standard error. 1.
VKB_HOOK int winErrorMessagePopup(const char* format, va_list args);

#endif
