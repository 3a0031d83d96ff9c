// What find molecule needs of the chemistry in the shell until that
// subsystem is built: the superposition of one selection onto another by
// their common substructure.
#ifndef VKB_CHEM_SMILES_CHEMSHELL_SERVICES_H
#define VKB_CHEM_SMILES_CHEMSHELL_SERVICES_H

#include "chem/model/chemical.h"

struct S_ML_;

// The distance threshold of the last find molecule (-1 when none was
// given), defined with find molecule (chem/smiles/objsearch.cpp).
extern double mcs_distance_threshold;

// Option bits of chemical_best_super.
enum : unsigned long long {
  BS_ALL = 0x4,                    // pairs from every common piece, not only the first
  BS_HEAVY = 0x400,                // common substructure in mode 2
  BS_FAST = 0x800,                 // mode 1 (when BS_HEAVY is clear)
  BS_THRESHOLD = 1ull << 63,       // pairs at most mcs_distance_threshold apart
};

// Superimposes the heavy atoms of slotB (moved) onto those of slotA by the
// common substructure of their chemicals (edge mode, the mode of the
// options, once more in mode 2 when that finds no piece) and the least-
// squares fit of the paired atoms. deviation gets the root mean square
// distance after the fit (for two pairs the difference of their
// spacings); transformation (12 values) the 3 x 4 row-major matrix that
// carries B onto A; mapA and mapB (room for 255 each, may be null) the
// paired indices into slotGraphAtoms (chem/smiles/objsearch.h) of each side. mappingNumber -1 fits;
// any other value only pairs (deviation 1.8446743523953730e19, no matrix).
// Returns the number of pairs, 0 when none (or either side empty, or above
// 255 atoms: "molecule is too large"). This form takes selections only:
// slotC must be -1 and the molecule and chemical inputs null.
int chemical_best_super(int slotA, int slotB, int slotC, S_ML_* molA, S_ML_* molB, ChemicalData* chemA,
                        ChemicalData* chemB, double* deviation, double* transformation,
                        unsigned long long options, unsigned char* mapA, unsigned char* mapB, int mappingNumber);

#endif
