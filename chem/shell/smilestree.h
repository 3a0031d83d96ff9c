// The SMILES order of an object's atom tree: the atoms of an object matched
// to a SMILES text carry their SMILES position ("__tree__") and the number
// of the ring closure they take part in ("__rclosure__"); the tree builder
// reads them back through the branch weight (clbrwt) and the ring-closure
// test (isSmilesRingClosure).
#ifndef VKB_CHEM_SHELL_SMILESTREE_H
#define VKB_CHEM_SHELL_SMILESTREE_H

struct S_OB_;
struct S_AT_;

// Matches the SMILES text onto the object's atoms in selection bit 0 and
// writes the tree properties; the object atom of the first SMILES atom
// (the tree root), or null when the text does not read or does not match.
S_AT_* setTreeOrderFromSmiles(S_OB_* object, const char* smiles);

// The ring-closure number when both atoms carry the same integer
// "__rclosure__", else 0.
int isSmilesRingClosure(const S_AT_* a, const S_AT_* b);

// The branch weight of an atom; a smaller weight puts its branch earlier.
// With the tree keyword flag (bit 39) the atom's integer "__tree__" when
// it has one. Otherwise, outside residue class 1 (hetero), the position-
// letter key of the name, 1000000 more for an atom with chirality bits; in
// class 1 the name's characters as a number, the first in the high byte,
// with 500 added under the tree flag.
long long clbrwt(const S_AT_* atom, unsigned long long flags);

#endif
