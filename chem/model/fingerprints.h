// Path fingerprints of a chemical (fingerprints.cpp): every linear path of
// up to eight atoms, every branching atom and the ring and bond counts set
// hashed bits in a fixed-length bit set, or increment counters. The kind of
// fingerprint is the choice of atom and bond code functions
// (chem/model/atomcodes.h). Stored fingerprints depend on every rule here.
#ifndef VKB_CHEM_MODEL_FINGERPRINTS_H
#define VKB_CHEM_MODEL_FINGERPRINTS_H

#include <cstdint>

#include "chem/model/atomcodes.h"

// Option bit: paths start in every fragment, not only in fragment 1.
const unsigned FP_ALL_FRAGMENTS = 0x80000;

// Weights of the path lengths 1 to 8 in the division of the path bits.
extern const int lv_w[8];

// Clears nbits / 8 bytes of bits and nbits counters (either may be null),
// then records the paths of minLen to maxLen atoms (clamped to 1 and 8),
// the branching atoms and, from 256 bits on, the ring and bond counts.
// useLists lets query list atoms take their lists' current entries; cap
// limits path counters (-1: no limit).
void fingerprints_range(unsigned options, AtomMapFn atomCode, BondMapFn bondCode, ChemicalData* c,
                        int32_t* bits, int minLen, int maxLen, int nbits, bool useLists,
                        int32_t* counters, int cap);

// One fingerprint of nbits / 32 words per combination of the query atom
// lists' entries, one after another in bits; the number written (0 for a
// null chemical). The caller gives room for ChemicalData::num_keys of them.
int all_fingerprints(unsigned options, AtomMapFn atomCode, BondMapFn bondCode, ChemicalData* c,
                     int32_t* bits, int minLen, int maxLen, int nbits);

// n counters of the hashed neighbourhoods of every non-hydrogen atom with
// at least minDegree neighbours; bondCode and bits are not used.
void fingerprints_non_linear(AtomMapFn atomCode, BondMapFn bondCode, ChemicalData* c,
                             int32_t* bits, int n, int minDegree, int32_t* counters);

#endif
