// Free helpers of pattern replacement (chem/smiles/replacement.cpp); the
// replacement operations themselves are ChemicalData members.
#ifndef VKB_CHEM_SMILES_REPLACEMENT_H
#define VKB_CHEM_SMILES_REPLACEMENT_H

#include <cstdint>

// In the n x n byte matrix, every entry on or above the diagonal equal to
// from becomes to, together with its mirror entry.
void mt_replace(int n, uint8_t* matrix, uint8_t from, uint8_t to);

#endif
