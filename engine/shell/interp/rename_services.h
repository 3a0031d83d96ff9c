// Least forms of what the rename, move and select commands need of the
// display, built later: the editing of graphics objects. Each goes when its
// owner lands.
#ifndef VKB_ENGINE_SHELL_INTERP_RENAME_SERVICES_H
#define VKB_ENGINE_SHELL_INTERP_RENAME_SERVICES_H

// Rendering core (graphics/render/grobedit.cpp, which replaces this least form
// wherever the display is linked): marks graphics objects for editing,
// mode 0 this one only, 1 add it, 2 remove it (without an object: all),
// 3 toggle it, 5 the mode of the preference GRAPHICS.selectionMode.
// Without the display nothing is edited. Returns 1.
struct S_VAGROB;
int selectGrob(S_VAGROB* grob, int mode);

#endif
