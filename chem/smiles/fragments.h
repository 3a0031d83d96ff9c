// The record by which fragments are renumbered and its qsort comparisons,
// and the keyed bond record with its comparison.
// The fragment operations themselves are ChemicalData members
// (chem/model/chemdata.h, defined in chem/smiles/fragments.cpp).
#ifndef VKB_CHEM_SMILES_FRAGMENTS_H
#define VKB_CHEM_SMILES_FRAGMENTS_H

// One fragment of a chemical: its number (1-based), its rank by size
// (0 the largest) and its count of non-hydrogen atoms.
struct S_FRAG_REC {
  int index;
  int rank;
  int count;
};

// Ascending by fragment number.
int cmp_frag_num(const void* a, const void* b);
// Descending by atom count; equal counts ascending by fragment number, so
// that the sort keeps the order of the fragments' first atoms.
int cmp_frag_sz(const void* a, const void* b);
// Pointers to fragment records, descending by their atom count.
int cmp_frag_size(const void* a, const void* b);

// A bond with the integer key it is sorted by.
struct S_BO_KEY {
  int bond;
  int key;
};

// Descending by key.
int cmp_bond(const void* a, const void* b);

#endif
