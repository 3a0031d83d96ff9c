// Deleting peptide, thioester and disulfide bonds made between residues:
// the extra bonds and their restraints go, the atoms the bond replaced
// come back; a single residue of a Cartesian object splits its molecule.
#ifndef VKB_ENGINE_OBJECTS_BUILD_PEPDELETE_H
#define VKB_ENGINE_OBJECTS_BUILD_PEPDELETE_H

struct S_OB_;
struct S_AT_;

// Undo the peptide (or thioester) bonds of the listed atoms (null-
// terminated): restraints and extra bonds released, the reduced atoms that
// follow in build order relinked. The number of atoms treated.
int dtpeboli(S_AT_** atoms);
// Undo the disulfides of the listed sulphur atoms: cystine names and codes
// cleared, thiol hydrogens relinked, the bridge restraints of the atom and
// its bond atom removed. The number of atoms treated.
int dtssboli(S_AT_** atoms);
// Peptide bonds of the object (null: all) between atoms of slot1 and their
// partners in slot2 (0: none given). One residue in slot1 without slot2
// splits its Cartesian molecule before it ([850], [851]). 1, or 0 after an
// error.
int dtpebo(S_OB_* object, int slot1, int slot2);
// Disulfides of the object (null: all) between sulphur atoms of slot1 and
// their partners in slot2. 1, or 0 after an error.
int dtssbo(S_OB_* object, int slot1, int slot2);
// The delete command's handlers: up to two atom selections; none treats
// the current object only.
int vkDtPebo();
int vkDtSsbo();

#endif
