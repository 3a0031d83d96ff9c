// Distance restraints of the atoms of objects: the restraint file reader,
// the growth of the numbered type table with the restraints re-pointed,
// and the walks over every restraint.
#ifndef VKB_ENGINE_FORCEFIELD_ENERGY_RESTRAINTS_H
#define VKB_ENGINE_FORCEFIELD_ENERGY_RESTRAINTS_H

#include "engine/objects/model/objtree.h"

// Reads the restraint file (null: the resolved LIBRARY.cnt; ".cn" added)
// into the current object; only: its restraints are deleted first. 1, or 0
// after the error; the restraints added before an error stay.
int rd_cn(const char* file, int only);
// Grows the numbered types by a (the new ones undefined) and re-points the
// restraints that refer to numbered types; 1, or 0 after the message.
int realloc_cnli(int a);
// Restraints that refer into the numbered table at oldBase (oldCount
// records, since moved to sh->cnty) point into the table again.
void repointRestraints(const S_CNTY* oldBase, int oldCount);
// Deletes every distance restraint of every atom of ob, or of every object
// of kind 0 when ob is null.
void deleteRestraints(S_OB* ob);
// Appends a restraint to the atom's array; 0 after the allocation message.
int addRestraint(S_AT* atom, const S_CNLI& entry);
// Before the atom is deleted: every restraint of an internal-coordinate
// object that names it, as partner or among the further atoms, goes; a
// list left empty goes with its display bit.
void dropRestraintsNaming(const S_AT* atom);

#endif
