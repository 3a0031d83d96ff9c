// Free helpers of the selections (chem/model/selections.cpp); the members
// are declared in chem/model/chemdata.h.
#ifndef VKB_CHEM_MODEL_SELECTIONS_H
#define VKB_CHEM_MODEL_SELECTIONS_H

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"

// The indices of the set bits, ascending.
GVector<int> bitset2vector(const KivBitSet& bits);

#endif
