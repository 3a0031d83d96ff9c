// The select command's forms other than atom selections (the selected flag
// of variables, graphics objects by name pattern or for editing, an atom
// selection carried across an alignment) and unselect.
#ifndef VKB_ENGINE_SHELL_INTERP_SELECTCMD_H
#define VKB_ENGINE_SHELL_INTERP_SELECTCMD_H

struct S_VAAL;

// The select verb. 1, or 0 after a reported error.
int vkSelectMisc();
// The unselect verb: releases a graphics object from editing; 0 without
// one (no message).
int vkUnselect();
// Every graphics object whose name matches the wildcard pattern ('?' one
// character, '*' any run, the whole name) ends selected, exclusive-or off.
// 1, or 0 after a pattern error (nothing changed).
int selectGrobsByNameWildcard(const char* pattern, int off);
// Marks in slot the residues aligned to the selected residues of the
// structures linked to the alignment's sequences, then every level. 1.
int propagateSelectionAli(int slot, const S_VAAL* alignment);

#endif
