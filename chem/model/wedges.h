// Wedge and hash bonds of stereocentres in 2D depictions: the free helpers
// of chem/model/wedges.cpp; the ChemicalData members are declared in
// chem/model/chemdata.h.
#ifndef VKB_CHEM_MODEL_WEDGES_H
#define VKB_CHEM_MODEL_WEDGES_H

#include <cstdint>

class ChemicalData;
struct S_KIV_AT;

// A branch of a stereocentre: its first atom and its size in atoms.
struct S_CHI_BR {
  S_KIV_AT* atom = nullptr;
  int32_t size = 0;
};

// Clears the atom texts of every labelled centre of newer whose label
// differs from that of the first atom of older with the same text, and the
// texts of its smallest branch (the two smallest for four neighbours).
void unfixChangedStereoCenters(ChemicalData* older, ChemicalData* newer);

#endif
