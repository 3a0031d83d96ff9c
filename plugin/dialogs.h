// The viewer's modal file choosers and the filter made from a
// Windows-style filter text (plugin/dialogs.cpp).
#ifndef VKB_PLUGIN_DIALOGS_H
#define VKB_PLUGIN_DIALOGS_H

#include "plugin/instance.h"  // XWindowId

class KivString;
typedef struct _GtkFileFilter GtkFileFilter;

// One filter from NUL-terminated strings in pairs (name, pattern), ended
// by an empty string: the last name names it, every pattern is added in
// lower case. The caller owns the floating reference.
GtkFileFilter* gtk_file_filter_from_win(const KivString& filterText);
// Modal "Open File" choosers (open or save); the chosen path, or "" when
// cancelled. The name and parent do not reach the dialog.
KivString getOpenFileName(const KivString& name, XWindowId parentWindow,
                          const KivString& filterText);
KivString getSaveFileName(const KivString& name, XWindowId parentWindow,
                          const KivString& filterText);

#endif
