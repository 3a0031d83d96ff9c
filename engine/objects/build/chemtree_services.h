// Least forms of the chemistry bridge's branch ordering: the branch weight
// of an atom and the ring-closure test of the stored SMILES order. No atom
// stores a tree order or ring-closure value yet, so the weight comes from
// the atom's name and no bond closes a stored ring.
#ifndef VKB_ENGINE_OBJECTS_BUILD_CHEMTREE_SERVICES_H
#define VKB_ENGINE_OBJECTS_BUILD_CHEMTREE_SERVICES_H

struct S_AT_;

// The branch weight of an atom; a smaller weight puts its branch earlier.
// Outside class 1 (hetero) the position-letter key of the name, 1000000
// more for an atom with a chirality mark; in class 1 the name's characters
// as a number, the first in the high byte. With the tree keyword flag
// (bit 39) 500 plus that weight, as for an atom without a stored order.
long long clbrwt(const S_AT_* atom, unsigned long long flags);
// Whether the bond a-b closes a ring of the stored SMILES order: both
// atoms carrying one ring-closure value. None is stored: 0.
int isSmilesRingClosure(const S_AT_* a, const S_AT_* b);

#endif
