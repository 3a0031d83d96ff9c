// Least forms of what the rename, move and select commands need of
// subsystems built later: the alignment reorder, the editing of graphics
// objects. Each goes when its owner lands.
#ifndef VKB_ENGINE_SHELL_INTERP_RENAME_SERVICES_H
#define VKB_ENGINE_SHELL_INTERP_RENAME_SERVICES_H

struct S_VAAL;
struct S_AT_;
typedef S_AT_ S_AT;

// Clustering: new place i of the alignment's sequences (and of their
// residue rows and pair matrices) takes old place order[i]; order must be a
// permutation of 0..count-1 with count the number of sequences. True on
// success.
bool alignment_reorder(S_VAAL* alignment, int count, const int* order, void* unused, int flags);

// Rendering core (graphics/render/grobedit.cpp, which replaces this least form
// wherever the display is linked): marks graphics objects for editing,
// mode 0 this one only, 1 add it, 2 remove it (without an object: all),
// 3 toggle it, 5 the mode of the preference GRAPHICS.selectionMode.
// Without the display nothing is edited. Returns 1.
struct S_VAGROB;
int selectGrob(S_VAGROB* grob, int mode);

#endif
