// Default fingerprints and 3D keys of chemicals, beside the members that
// chem/model/chemdata.h declares for them (defaultfps.cpp): the bond-pair
// hash of four atoms, the path fragment counter of count pattern sets and
// the cached-fingerprint distance of two chemicals. Stored database keys
// depend on every rule of the bond-pair hash.
#ifndef VKB_CHEM_FINGERPRINTS_DEFAULTFPS_H
#define VKB_CHEM_FINGERPRINTS_DEFAULTFPS_H

class ChemicalData;
class KivBitSet;
struct S_KIV_AT;

// Bits of the default fingerprints.
const int kDefaultFpBits = 1536;

// Sets the bit (exact) or the 81 spread bits of the bond pair a-b ... c-d,
// b and c the nearest atoms; a straight or degenerate pair sets none.
void hashFourAtoms(const S_KIV_AT* a, const S_KIV_AT* b, const S_KIV_AT* c, const S_KIV_AT* d,
                   bool exact, KivBitSet& bits);

// count path fragment counts of minLen to maxLen into counts (zeroed
// first) with the atom map of number mapNum (1 to 7); counts.
int* chemical_frag_fp(ChemicalData* c, int* counts, int minLen, int maxLen, int count, int mapNum);

// The Tanimoto distance (addend 5) of the cached default fingerprints of
// a and b, made with kind where missing; 1 when either is null.
double chemical_dist(ChemicalData* a, ChemicalData* b, int kind);

#endif
