// The pop-up menu's action codes, its entry records and the callback of
// its entries (plugin/popupmenu.cpp).
#ifndef VKB_PLUGIN_POPUPMENU_H
#define VKB_PLUGIN_POPUPMENU_H

class KivString;
class VekPluginInterface;
typedef struct _GtkMenuItem GtkMenuItem;
typedef void* gpointer;

// Action codes: 1 ... 4999 slide code - 1, 5000 + i string variable i.
enum {
  kScriptBase = 5000,
  kRocking = 10000,
  kLoadFile = 10001,
  kCenter = 10002,
  kAutoPlay = 10004,
  kAbout = 10005,
  kInterrupt = 10006,
  kVisit = 10007,
  kExport = 10008
};

// One entry: its viewer and action, freed by menuCallBack (or with its
// menu item when never chosen).
struct MenuEntry {
  VekPluginInterface* viewer;
  int code;
};

// The "activate" handler of every entry: takes the entry's record from
// the item, frees it and runs the action of a viewer still alive.
void menuCallBack(GtkMenuItem* item, gpointer data);
// The chosen export name with ".png" appended unless its extension is
// png in any case.
KivString exportName(const KivString& chosen);

#endif
