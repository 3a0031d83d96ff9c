// The SMILES and SLN line notations of the selected atoms of
// internal-coordinate objects: a walk of each object's tree from atom to
// atom, tree bonds written as adjacency, side branches in parentheses and
// the tree's extra bonds as ring closures (SMILES digits, SLN identifiers).
// The ring-closure table and the explicit-hydrogen flag live in the shell.
#ifndef VKB_ENGINE_OBJECTS_BUILD_OBJSMILES_H
#define VKB_ENGINE_OBJECTS_BUILD_OBJSMILES_H

#include <cstdint>
#include <string>

#include "engine/objects/model/objtree.h"

// The SMILES (mkSmiles) or SLN (mkSln) text of the atoms of selection slot
// slot: slot 0 writes the current object's atoms of slot 0 (after [2765]
// null for a Cartesian current object), any other slot the atoms of every
// object it selects; fragments are joined by ".". The text lies in the
// scratch space (valid until the scratch is released); the shell's empty
// text when nothing was written; null after an error was reported.
char* mkSmiles(int slot);
char* mkSln(int slot);

// Appends to out the atom, its branches and its main continuation; mask is
// the selection bit, hcount the hydrogens already known to belong to the
// atom. 1, or 0 after an error ([819] in SMILES).
int branchSmiles(std::string& out, S_AT* atom, uint32_t mask, int hcount);
int branchSln(std::string& out, S_AT* atom, uint32_t mask, int hcount);

// The atoms bonded to atom other than from that are selected in mask, are
// not among atom's extra bonds and are not hydrogens.
int m_bo(const S_AT* atom, const S_AT* from, uint32_t mask);

class ChemicalData;
// Rewrites the shared-charge forms that objects give their charged groups
// (a carboxylate, an amidinium or guanidinium on aromatic bonds, an
// azolate's charge over its nitrogens) that the chemistry's group
// normalisation leaves alone into one valence-bond form with whole
// charges, as the writers of objects write them.
void objectGroupForms(ChemicalData* c);

#endif
