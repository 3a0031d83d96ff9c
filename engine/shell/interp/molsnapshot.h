// The display snapshots of the store and restore display actions: one per
// molecule, beside the undo ring. A snapshot holds the display words of
// the molecule's atoms and residues for the planes in use and their colour
// bytes; restoring puts them back and lets the molecule's sites follow
// their residues.
#ifndef VKB_ENGINE_SHELL_INTERP_MOLSNAPSHOT_H
#define VKB_ENGINE_SHELL_INTERP_MOLSNAPSHOT_H

struct S_ML_;

// The action (a token: clear, delete, restore, store) on the molecules
// selected in slot within selected objects. 1, or 0 after "unexpected
// store display action: %s" or a failed allocation.
int storeMolView(int slot, int action);
// Makes a molecule's snapshot (none for a molecule whose first residue is
// of class 11); 1, or 0 when the memory cannot be had.
int storeMolGfKr(S_ML_* molecule);
// Puts a molecule's snapshot back; nothing without one.
void restoreMolGfKr(S_ML_* molecule);
// The molecule's sites take the site bit of the residues they belong to.
void restoreMolSite(S_ML_* molecule);
// Atoms of a molecule along the atom chain from its first atom.
int NatMl(const S_ML_* molecule);

#endif
