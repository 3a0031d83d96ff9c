// Pairing of two atom selections into equivalent atom pairs and their fit
// (calcRmsd): by residues and names, in order, by names alone, by atom
// numbers, by tethers, from a pair-distance set or by chemical mapping.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_SUPERPAIR_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_SUPERPAIR_H

#include "engine/sequence/align/align2sel.h"  // the shared keyword bits

struct S_VAAL;
struct S_VAPTAY;
struct S_VADBAY;
struct S_VAMT;

// Option bits of the pairing (the keyword flag values of the command words).
enum : unsigned long long {
  SP_ALIGN = A2S_ALIGN,
  SP_ALL = 0x4ULL,
  SP_AUTO = A2S_AUTO,
  SP_EXACT = A2S_EXACT,
  SP_MUTE = 0x40000ULL,
  SP_NUMBER = A2S_NUMBER,
  SP_OUTPUT = 0x800000ULL,
  SP_RESIDUE = 0x8000000ULL,
  SP_STATIC = 0x100000000ULL,
  SP_VIRTUAL = 0x20000000000ULL,  // drop leading virtual atoms
  SP_PHARMACOPHORE = 0x200000000000ULL,
  SP_MINIMIZE = 0x2000000000000ULL,
  SP_NAME = A2S_NAME,
  SP_CHEMICAL = 0x4000000000000000ULL
};

// Pairs the movable slot's atoms with the static slot's (-1: tethers, or
// the pair set when given), marks them in as_out and as2_out and fits the
// movable atoms onto the static ones (no atom moves). numbers1/numbers2 are
// 1-based atom positions in the two objects, weights one per pair; both are
// nList long. *rmsd gets the RMSD, rm (16 doubles, may be null) the
// superposition matrix. The number of pairs, or 0 after a reported error.
int calcRmsd(int staticSlot, int movableSlot, int chemicalMode, const int* numbers1, const int* numbers2,
             S_VAPTAY* pairs, const double* weights, int nList, unsigned long long flags, S_VAAL** alignments,
             double* rmsd, double* rm);

namespace superpair {
// The real array variable name resized to n elements (its format text
// dropped); null when it is no real array or after the allocation message.
S_VADBAY* sizedArray(const char* name, int n);
// The matrix variable name reshaped to rows x cols (its values kept only
// when the shape is already right); null when it is no matrix or after the
// allocation message.
S_VAMT* sizedMatrix(const char* name, int rows, int cols);
// M_out (the 3 x 3 rotation of rm, single precision, reshaped when needed)
// and R_out (rm's rows 0-2). 0 when M_out could not be had.
int storeMatrix(const double* rm);
}  // namespace superpair

#endif
