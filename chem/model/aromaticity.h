// Free functions and working records of aromaticity perception
// (chem/model/aromaticity.cpp) and of the Kekule conversion
// (chem/model/kekule.cpp): the per-ring tests, the ring-bond patterns of an
// atom, the flat-ring marks, the ring records of the conversion and the
// atom marks both steps use. The members are declared in chemdata.h.
#ifndef VKB_CHEM_MODEL_AROMATICITY_H
#define VKB_CHEM_MODEL_AROMATICITY_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivbitset.h"
#include "chem/model/chemdata.h"

// Atom marks of the two steps (the shared scratch bits 8 and 9 included).
enum : uint32_t {
  AT_KEK_EXO = 1u << 4,           // converted ring holding a carbon with an exocyclic C=X
  AT_KEK_DONE = 1u << 7,          // converted ring without such a carbon
  AT_KEK_FIXED = AT_VISITED,      // transient: ring bonds fixed by an earlier ring
  AT_KEK_TOUCHED = AT_MARK9,      // transient: end of a bond assigned in this attempt
  AT_TWO_ELECTRON = AT_MARK9,     // transient: gives two electrons to the ring under test
  AT_FLAT_RING = AT_VISITED,      // left by markFlatRings on atoms of all-sp2 rings
};

// The bond between atoms i and j from the n x n matrix, or by a scan of the
// bonds when there is no matrix; null when they are not bonded.
S_BO* aro_bondAt(ChemicalData* c, S_BO** bomt, int i, int j);

// ---- aromaticity (aromaticity.cpp) ----
// Tests one ring or fused system (mask) and marks it; size gets the number
// of atoms. The bool argument is never written.
bool ar_ringIsAromatic(ChemicalData* c, const KivBitSet& ring, S_BO** bomt, bool& unused,
                       int& size);
// After perception: true when every atom of the ring is aromatic (its bonds
// then get the aromatic flag); toConvert when all or all but one of its
// bonds are of type 4. Bonds given as aromatic but not confirmed become 4.
bool ar_checkAro(ChemicalData* c, const GVector<uint16_t>& ring, bool& toConvert, S_BO** bomt);
// Ring-bond pattern of atom a: with mode, an aromatic-looking ring bond or
// exactly one ring double bond; without, any ring double bond. A ring
// triple bond answers false. aromaticCount (may be null) gets the number
// of aromatic-looking ring bonds.
bool ar_patHasRingDoubleBond(ChemicalData* c, int nAtoms, S_KIV_AT* a, S_BO** bomt,
                             int* aromaticCount, bool mode);
// a has a bond of type "any" to another atom of the ring.
bool ar_patHasAnyRingBond(ChemicalData* c, S_KIV_AT* a, const KivBitSet& ring);
// a is a carbon doubly bonded to an atom without other heavy neighbours.
bool hasExocyclicDoubleBond(const S_KIV_AT* a);
// Marks the atoms of rings whose atoms are all sp2 (AT_FLAT_RING) and
// their ring bonds (stereoEither, wedge code 3 in the neighbour codes).
void markFlatRings(ChemicalData* c);

// ---- Kekule forms (kekule.cpp) ----
// One ring waiting for its bonds.
struct ring_struct {
  const GVector<uint16_t>* ring = nullptr;  // into ChemicalData::rings
  int degreeSum = 0;                        // sum of nNbr over the ring atoms
  int failures = 0;                         // failed attempts since the last success
  bool isDone = false;
};

// The ring to convert next: most atoms fixed by earlier rings, then fewest
// substituents; null when none scores above 0.
ring_struct* getNextRing(ChemicalData* c, Array<ring_struct>& rings);
// Number of ring atoms having any bit of mask.
int rng_nms(ChemicalData* c, const GVector<uint16_t>& ring, uint32_t mask);
// Valence in use at a: bond orders (aromatic as 1, or as 100) over all
// bonds or the ring bonds only, plus hStored.
int pat_conn(ChemicalData* c, S_KIV_AT* a, S_BO** bomt, int nAtoms, bool aromaticAsOne,
             bool allBonds);
// a is a nitrogen next to a carbon that holds a terminal oxygen bonded with
// the given kind (any kind for 0).
bool check_sp2_nitrogen(const S_KIV_AT* a, int kind);
// qsort comparison of two ring_struct pointers by ascending degreeSum.
int cmp_ring_struct(const void* a, const void* b);

#endif
