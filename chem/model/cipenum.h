// Symmetry numberings and stereoisomers (chem/model/cipenum.cpp): the
// free functions of the enumeration over rank records. The members
// (enumerateCIP, enumerateEnantiomers) are declared with ChemicalData.
#ifndef VKB_CHEM_MODEL_CIPENUM_H
#define VKB_CHEM_MODEL_CIPENUM_H

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "chem/model/cipranks.h"

// A set of numberings: each rank vector (cipRank - 1 in atom order) once,
// in lexicographic order.
typedef KivMap<GVector<uint16_t>, bool> CipNumberings;

// Walks count sorted records in runs of one class: a run of one gets
// equivClass 0, the k-th run of two or more equivClass k; every group
// becomes 0. The positions of the first run of two or more are appended to
// out (nothing when all atoms are distinct). flags are not used.
void getEquivalents(int count, S_PRI_AT* recs, Array<int>& out, unsigned flags);

// One step of the symmetry enumeration: the record at position is raised
// above every rank, the rest refined, and each member of the first class
// still tied tried in turn, until the set holds limit numberings.
void enumerateCIP_(unsigned flags, ChemicalData& c, GVector<S_PRI_AT> recs, int position,
                   CipNumberings& found, int limit);

#endif
