// Moving and merging molecules: links between molecules, bonds between
// molecules by distance, the chain order of an object's molecules, unique
// molecule names and the molecule form of the move command.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_MOVEMOL_H
#define VKB_ENGINE_OBJECTS_COMMANDS_MOVEMOL_H

#include "engine/objects/model/objtree.h"

// moveMol flags.
enum : unsigned long long {
  MM_FIND_BONDS = 0x10000ULL,
  MM_QUIET = 0x40000ULL,
  MM_SEPARATE = 0x400000ULL
};

// Bonds a and b and records the link of their molecules (room for one
// link per molecule of an object of nMol). 1, or 0 when a list is full.
int linkTwoMols(int nMol, S_AT* a, S_AT* b, int* counter);
// Forgets every recorded link between molecules.
void clearMolLinks();
// The number of links recorded for ml (0 without a list), and link k's
// partner with its value (the residue number recorded) in *value.
int molLinkCount(const S_ML* ml);
const S_ML* molLinkAt(const S_ML* ml, int k, int* value);
// Merges (or with MM_SEPARATE keeps apart) the molecules of slot (-1: the
// current object), bonds them by distance with MM_FIND_BONDS and puts
// linked molecules next to each other. 1, or 0 after an error.
int moveMol(int slot, const char* name, int* counter, unsigned long long flags);
// A molecule name unique in the object (a, a1, a3 give a4), in a static
// buffer.
const char* s_uqmlna(const S_OB* object, const char* name);
// move a_molecule [a_object | a_singleAtom]. 1, or 0 after an error.
int vkMoveMol(const char* syntax);

#endif
