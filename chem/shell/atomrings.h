// Ring membership of engine atoms, answered through a chemical made of
// their molecule (or of the atoms themselves) on the fly: whether atoms
// lie in exactly one common ring, and the rings among a set of atoms as
// lists of engine atoms (the aromatic ring circles draw them).
#ifndef VKB_CHEM_SHELL_ATOMRINGS_H
#define VKB_CHEM_SHELL_ATOMRINGS_H

#include <vector>

struct S_AT_;
template <class T>
class GVector;

// True when every atom belongs to one molecule and exactly one ring of
// that molecule's chemical (its atoms present in slot 0) holds them all:
// atoms shared by two fused rings give false, so do an empty list, an
// atom outside the chemical and atoms of two molecules.
bool atomsAreInTheSameRing(const std::vector<S_AT_*>& atoms);
// The same for the atoms marked in the slot of the objects marked in it,
// in object and chain order; false for a slot out of range.
bool atomsAreInTheSameRing(int slot);
bool atomsAreInTheSameRing(S_AT_* a, S_AT_* b, S_AT_* c);

// The rings of the chemical made of the atoms (bonds among them only),
// each as the engine atoms of its chemical atoms in ring order. The list
// is first put in the order of the atoms' places in their objects (object
// number, then place in the atom chain), which becomes the chemical's
// atom order; an empty list gives no rings.
GVector<GVector<S_AT_*>> chemical_get_ring_atoms(GVector<S_AT_*>& atoms);

#endif
