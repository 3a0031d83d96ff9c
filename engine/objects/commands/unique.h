// Unique atom order: canonical numbers of an object's heavy atoms and the
// reordering of molecules, atoms and bond lists by them.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_UNIQUE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_UNIQUE_H

#include "engine/objects/model/objtree.h"

// make unique [as_]: 1, or 0 without objects.
int vkUnique();
// Numbers the heavy atoms (field value uVal, from 1 over the molecules;
// hydrogens 0) and with reorder puts the atoms in that order. 1, or 0
// when a molecule has too many heavy atoms.
int mkUnique(S_OB* object, int reorder);
// Single-residue molecules take the order of their atoms' numbers; every
// bond list is sorted by its partners' numbers.
void reorderAtomsByOu(S_OB* object);
// Molecules by decreasing value of field (above 15: by mass, into 15).
void reorderMolecules(S_OB* object, int field);
// The shell's objects by increasing value of field (0 to 14 their real
// fields, 15 the integer one, above 15 by mass), decreasing with
// KF_reverse (0x10000000); equal keys keep their order.
void reorderObjects(int field, unsigned long long flags);

#endif
