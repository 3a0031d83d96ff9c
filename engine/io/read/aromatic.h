// Ring aromatisation and formal charges of read structures: planar
// six-membered rings of alternating bonds become aromatic, charged groups
// (carboxylate, nitro, sulfonate, phosphate) get their oxygen charges and
// cationic nitrogens +1.
#ifndef VKB_ENGINE_IO_READ_AROMATIC_H
#define VKB_ENGINE_IO_READ_AROMATIC_H

struct S_OB_;
struct S_ML_;

// Flags of aroma_plus; the readers pass AROMA_RINGS | AROMA_CHARGES.
enum : unsigned long long {
  AROMA_RINGS = 0x40,
  AROMA_CHARGES = 0x2000,
  AROMA_PENDING = 0x400000000ULL,  // apply the pending bond codes 5, 6, 7 first
  AROMA_KEKULE = 0x800000000ULL,   // before all: aromatic ring bonds (code 4) into single and double
  AROMA_KEKULE_RINGS = 0x1000000000ULL,  // without AROMA_RINGS: the six-rings of those bonds aromatic again
  AROMA_KEEP_FILE = 0x2000000000ULL  // after all: the bonds of AROMA_KEKULE aromatic (code 4) again
};

// Works on the atoms of molecule (null: of the whole object). Returns 1.
int aroma_plus(S_OB_* object, S_ML_* molecule, unsigned long long flags);
// aroma_plus(object, molecules[k], flags) for k = 0 .. n-1 in order, the
// object's atoms walked once instead of once per molecule, and not at all
// when the caller knows that none carries the working mark (unmarked).
// Returns 1.
int aromaMolecules(S_OB_* object, S_ML_* const* molecules, int n, unsigned long long flags,
                   bool unmarked = false);

#endif
