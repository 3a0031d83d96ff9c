// The modify command: residues of an internal-coordinate object replaced
// by other library residues keeping the backbone and the first side-chain
// torsions, a group grafted onto a Cartesian object, the circular
// permutation of an object's axes; the table of standard bond lengths and
// the first real atom of a molecule.
#ifndef VKB_ENGINE_OBJECTS_BUILD_MODIFYCMD_H
#define VKB_ENGINE_OBJECTS_BUILD_MODIFYCMD_H

struct S_AT_;
struct S_ML_;

// The command's handler (reads the current command). 1, or 0 after the
// error was reported.
int vkModify();
// The standard length (Angstrom) of a bond between the elements of the
// first letters of the two names, in either order; 1.2 for pairs without
// an entry.
double averageBL(const S_AT_* a, const S_AT_* b);
// Among the first four atoms of the molecule's first residue, the first
// that is not virtual; null when those are all virtual or fewer.
S_AT_* findFirstRealAtom(const S_ML_* molecule);

#endif
