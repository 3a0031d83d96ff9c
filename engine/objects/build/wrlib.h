// Residue-library entries written from Cartesian atoms (the conversion
// form): vkWrLib chooses entry and exit atoms, grows a spanning tree, names
// and types every internal variable and registers the entry as a private
// residue type of the residue's molecule, kept in the shell's store of
// generated entries so that rdResidue can build it.
#ifndef VKB_ENGINE_OBJECTS_BUILD_WRLIB_H
#define VKB_ENGINE_OBJECTS_BUILD_WRLIB_H

struct S_AT_;

// Writes an entry for the atoms of slot (>= 0). preferred: a slot whose
// atoms are preferred as entry atom and whose branches come first (0:
// none); root: an atom that should root the tree, or null. flags are
// keyword flags: KF_refresh never writes from existing internal
// coordinates, KF_simple joins unbonded pieces by a bond, KF_tree orders
// branches by the stored tree order. The command's options "group",
// "charge", "surface" and "exit" are read as well. 1, or 0 after a
// reported error. A negative slot (the command form) is not supported.
int vkWrLib(int slot, int preferred, S_AT_* root, unsigned long long flags);

// The sort key of an atom name by its position letter: a, b, g, d, e, z,
// h (then other letters in their order), names whose second character is
// not a letter after all letters; 0 for a name shorter than two.
int TrGreek2int(const char* name);

#endif
