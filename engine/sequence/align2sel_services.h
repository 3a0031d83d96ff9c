// The least form of the pairing of two atom selections by their residues:
// residues paired in order by one-letter code, both slots reduced to the
// paired residues. Alignment arguments are not handled here.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN2SEL_SERVICES_H
#define VKB_ENGINE_SEQUENCE_ALIGN2SEL_SERVICES_H

struct S_VAAL;

// Flags of the pairing (the callers' keyword flags).
enum : unsigned long long {
  A2S_ALIGN = 0x2ULL,
  A2S_EXACT = 0x400ULL,
  A2S_NAME = 0x20000000000000ULL
};

// Each slot must select atoms of exactly one object. With name: 1 at once
// (atoms pair by name). With exact and not align: 1 when both hold atoms
// (they pair in order). Otherwise the k-th selected residue of slotA is paired with the
// k-th of slotB when their one-letter codes are alike (equal, or D/N, B/N,
// B/D, E/Q, E/Z, Q/Z, F/Y); residues without a partner leave both slots.
// out1 and out2 (when given) are set to null. Alignments (nAlign > 0)
// answer "not supported". 1, or 0 after an error or when nothing pairs.
int vkAlign2selections(int slotA, int slotB, void** out1, void** out2, S_VAAL** alignments, int nAlign,
                       unsigned long long flags);
// Whether two one-letter residue codes are alike for pairing and tethers.
bool similarResidueCodes(char a, char b);

#endif
