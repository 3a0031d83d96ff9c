// The GUI state a docked desktop GUI would keep, as far as this system has
// it: the pending layout that slides carry (display window=, display gui),
// the dock visibility edits of its layout string in both formats, the
// central dock, the show gui and read gui forms, and the GUI hooks, which
// answer fixed values because no GUI runs around a plug-in.
#ifndef VKB_ENGINE_SHELL_INTERP_GUISTATE_H
#define VKB_ENGINE_SHELL_INTERP_GUISTATE_H

#include <string>

// A GUI layout: pending flag, kind (its source: 1 a project file, 2 a
// slide's layout text, 3 the window commands) and the string; the dock
// word of older project blocks (-1: none), the record's variable name and
// the apply mode (bit 0 keeps the layout, bit 1 the active windows).
struct S_GUIPARAMS_ {
  bool pending = false;
  int kind = 0;
  std::string layout;
  int dockWord = -1;
  std::string name;
  unsigned int applyMode = 0;
  void clear() { pending = false, kind = 0, layout.clear(); }
};
enum { GUI_LAYOUT_STRING = 3 };

// The layout in force and the one waiting to be applied (process-wide).
extern S_GUIPARAMS_ guiParams, guiParamsToSet;

// display window=<name> [center] / undisplay window=<name>: a whole layout
// ("layout-version..."), or one dock shown or hidden in the pending
// layout. 1, or 0 without a name or after "wrong arguments. %s".
int vkDisplayWindow(const char* name, int shown);
// Sets a dock's visibility in the layout string; true when the entry was
// changed (new format) or the old format was handled.
bool guiparams_set_dock_visibility(S_GUIPARAMS_* layout, const char* dock, int shown);
// Marks the dock as central in a copy of the layout in force and makes
// that copy pending (new format only); false for the old format.
bool guiparams_set_central_dock(const char* dock);
// show gui <item> | off: 1, or the syntax error.
int vkGuiMessage();
// read gui: "GUI is not running".
int vkReadGui();

// GUI hooks: no GUI is ready, control requests succeed and do nothing,
// no GUI tool is toggled.
bool guiReady();
int vkControlGui(const char* request, const char* text);
bool isBondToolCurrentlyToggled();
bool isAtomToolCurrentlyToggled();
// Number of palette colours.
int nColors();

#endif
