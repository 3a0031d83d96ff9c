// Helpers of tautomer enumeration (chem/model/tautomers.cpp): the state of
// an atom that places a double bond, the amide tests and the counter over
// the states. ChemicalData::enumerateTautomers is the entry point
// (chem/model/chemdata.h).
#ifndef VKB_CHEM_MODEL_TAUTOMERS_H
#define VKB_CHEM_MODEL_TAUTOMERS_H

#include <cstdint>

#include "chem/model/chemdata.h"

// A state atom: state s below its neighbour count makes the bond to
// neighbour s double and its other bonds single; the neighbour count makes
// all its bonds single.
struct S_AT_STATE {
  S_KIV_AT* atom = nullptr;
  int32_t state = 0;
};

// The oxygen of a secondary amide outside rings: one heavy neighbour, a
// ring-free carbon with a nitrogen neighbour carrying one hydrogen.
bool isPeptideBondOxygen(const S_KIV_AT* a);
// The nitrogen of a secondary amide: in no ring, one hydrogen, a carbon
// neighbour with an oxygen of one heavy neighbour.
bool isPeptideBondNitrogen(const S_KIV_AT* a);
// Advances the states as a mixed-radix counter (first atom fastest),
// writing each advanced atom's placement into the chain values of its
// tautomeric bonds; false when the last atom overflows.
bool next_atom_comb(ChemicalData* c, S_AT_STATE* states, int count, S_BO** bomt);

#endif
