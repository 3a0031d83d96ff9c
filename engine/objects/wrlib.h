// Residue-library entries written from Cartesian atoms (the conversion
// form): vkWrLib chooses entry and exit atoms, grows a spanning tree, names
// and types every internal variable and registers the entry as a private
// residue type of the residue's molecule, kept in the shell's store of
// generated entries so that rdResidue can build it.
#ifndef VKB_ENGINE_OBJECTS_WRLIB_H
#define VKB_ENGINE_OBJECTS_WRLIB_H

struct S_AT_;

// Writes an entry for the atoms of slot (>= 0). preferred: a slot whose
// atoms are preferred as entry atom and whose branches come first (0:
// none); root: an atom that should root the tree, or null. flags are
// keyword flags: KF_refresh never writes from existing internal
// coordinates, KF_simple joins unbonded pieces by a bond, KF_tree orders
// branches by the stored tree order. 1, or 0 after a reported error.
int vkWrLib(int slot, int preferred, S_AT_* root, unsigned long long flags);

#endif
