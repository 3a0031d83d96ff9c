// Atoms grown into an existing object from a parent atom: the insertion
// behind the parent (memory, chain, names, internal-coordinate records),
// the heavy and direction atoms added with a first position, and the
// placement of a new atom from its parent's other neighbours.
#ifndef VKB_ENGINE_OBJECTS_BUILD_INSERTATOMS_H
#define VKB_ENGINE_OBJECTS_BUILD_INSERTATOMS_H

#include "engine/objects/model/objtree.h"

// Allocates n zeroed atoms and, with wantIc, n zeroed internal-coordinate
// records as blocks of the residue (kinds 'a' and 'i'). 1, or 0 after the
// allocation message with nothing kept and the residue unchanged.
int addAtoms2re(S_RE* residue, S_AT** atoms, S_VK** records, int n, bool wantIc);

// Inserts n (at least 1) atoms behind parent in the atom chain: names of
// prefix, the parent's name without its element and the number from 1
// ("h" on cb: hb1, hb2, hb3), made unique in the residue; display,
// location, B-factor and occupancy of the parent, the code of the name,
// selection slot 0. In an internal-coordinate object each hangs from the
// parent with three fixed variables. Nothing is placed or bonded. 1, or 0
// when memory ran out (nothing linked).
int insertAtoms(int n, S_AT* parent, const char* prefix);

// One heavy atom named from prefix, bonded to parent with bondType and
// placed by setHeavyAtomPosition; the new atom, or null. flags are kept
// for the callers' use and do not change the placement.
S_AT* mkHeavyAtom(S_AT* parent, const char* prefix, int bondType, unsigned long long flags);

// Places atom from parent's real, non-hydrogen neighbours other than it:
// 1.0 A from parent for a name beginning with 'h', else 1.4 A, in the
// direction the neighbours leave free for the bond type. 1, or 0 when an
// atom is missing.
int setHeavyAtomPosition(S_AT* atom, S_AT* parent, int bondType);

// A direction pseudo-atom "Qv.." bonded to parent with type 1; the result
// of the bond making (0 when the insertion failed).
int mkDirectionAtom(S_AT* parent);

// The element colour of the atom in all eleven representations.
void colourAtom(S_AT* atom);

#endif
