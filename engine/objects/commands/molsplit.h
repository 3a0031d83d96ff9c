// The split of objects into molecules by covalent connectivity: an object
// of one residue has its atoms divided (splitMolecules), any other has its
// residues regrouped so that each molecule holds one connected set of
// residues; and the re-split of the objects of a selection slot after a
// bond change.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_MOLSPLIT_H
#define VKB_ENGINE_OBJECTS_COMMANDS_MOLSPLIT_H

#include "engine/objects/model/objtree.h"

// The residues of the object regrouped into molecules by the bonds between
// them, each group in the order of its first residue, residues kept whole
// and in their order. The molecule of a group's first residue keeps its
// record (name, chain, flags) unless an earlier group took it; other
// groups get a record of the same settings. An object whose molecules are
// its connected groups already is left alone, and so is an
// internal-coordinate object, whose molecules follow its tree. Stored
// conformations go when the atom order changes. 1, or 0 after an
// allocation failure with the object unchanged.
int splitResidueMolecules(S_OB* object);

// The object split into molecules by connectivity: one molecule of one
// residue by its atoms (splitMolecules), otherwise by its residues; an
// internal-coordinate object stays as its tree made it. The caller
// renumbers the objects (countObject). 1, or 0 after an allocation failure.
int splitObjectMolecules(S_OB* object);

// Every object marked in the slot split into molecules by connectivity,
// then the objects renumbered.
void splitByConnectivity(int slot);

#endif
