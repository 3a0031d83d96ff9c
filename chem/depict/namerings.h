// Ring systems for naming: the perceived rings of a chemical grouped into
// systems of rings that share atoms, each classified as one ring (1), a
// spiro pair (2), a fused or bridged pair (3), such a pair with one more
// ring (4) or anything larger (5).
#ifndef VKB_CHEM_DEPICT_NAMERINGS_H
#define VKB_CHEM_DEPICT_NAMERINGS_H

#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "base/values/numvector.h"

class ChemicalData;

// One entry per ring system in each vector, in step.
struct S_RING_SYSTEM_INFO {
  GVector<KivBitSet> atoms;        // the system's atoms, a bit per atom
  GVector<int> kinds;              // 1..5 as above
  GVector<NumVector<int>> rings;   // {index of the system's lowest ring}
};

// Appends the chemical's ring systems to info; rings of more than maxAtoms
// atoms are left out (-1 takes all).
void get_ring_system_info(ChemicalData* chem, S_RING_SYSTEM_INFO& info, int maxAtoms);

#endif
