// Double-bond stereo (chem/model/cistrans.cpp): the bond sort record of the
// cis/trans passes and the free functions of the family. The members
// (checkCisTrans, assignCisTrans, assignCisTransFromSmiles, fixCisTrans,
// ...) are declared with ChemicalData.
#ifndef VKB_CHEM_MODEL_CISTRANS_H
#define VKB_CHEM_MODEL_CISTRANS_H

#include <cstdint>

#include "chem/model/chemdata.h"

// A bond with its sort key: the lower of N * cipRank + index over its two
// atoms (N atoms), so double bonds are treated in rank order. The key is
// 64 bits: ranks reach ten times the atom count and N * rank overflows 32.
struct ct_bond_t {
  S_BO* bond = nullptr;
  int64_t key = 0;
};

// Orders ct_bond_t records by key, ascending (-1, 0 or 1).
int cmp_ctbond_wk(const void* a, const void* b);
// The number of the atom's bonds that carry a SMILES direction.
int numctbonds(const ChemicalData* c, const S_KIV_AT* a);
// Two substituents of equal rank at centre are told apart by an atom with
// a defined parity in their branches (breadth first, while a level holds
// two atoms or more).
bool checkAdjacentStereo(ChemicalData* c, S_KIV_AT* centre, S_KIV_AT* s1, S_KIV_AT* s2);
// Stereo 3 (cis or trans undefined) on every chain double bond that could
// carry a configuration but has neither marks nor directions.
void setIgnoreCTbonds(ChemicalData* c);
// The bounds are those of a structure without coordinates: x and y bounds
// exactly 0, both z bounds within 0.001 of 0 (setIgnoreCTbonds applies).
bool hasNoCoordinates(const ChemicalData* c);
// For the double bonds whose drawn configuration differs between two
// versions (atoms matched by text), clears the texts of the smaller side
// in after.
void unfixChangedCisTrans(ChemicalData* before, ChemicalData* after);

#endif
