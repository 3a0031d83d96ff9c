// Correspondence of two atom selections by their residues: residues of the
// two molecules paired by residue number, through the molecules' linked
// or given alignments, or through a new sequence alignment, and every
// residue without a partner taken out of both selections.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_ALIGN2SEL_H
#define VKB_ENGINE_SEQUENCE_ALIGN_ALIGN2SEL_H

struct S_ML_;
struct S_VAAL;
struct S_VASE;

// Mode flags: the keyword flag words of the calling commands.
enum : unsigned long long {
  A2S_ALIGN = 0x2ULL,
  A2S_AUTO = 0x8ULL,
  A2S_EXACT = 0x400ULL,
  A2S_NUMBER = 0x200000ULL,
  A2S_NAME = 0x20000000000000ULL
};

// Makes slotA and slotB correspond residue by residue, so that the n-th
// selected atom of one belongs to the partner of the residue of the n-th
// of the other. Each slot must select atoms of one object. name: nothing
// changes (atoms pair by name); exact without align: equal atom counts
// required, nothing changes; auto: molecules paired through their linked
// alignment; number: residues paired by number and insertion code; else
// by the next alignment of the null-terminated list alignments (may be
// null), the alignment both linked sequences share, or a new alignment
// of the two sequences. out1 and out2 (when given) are set to null.
// Sets the residues' tmpIndex to their sequence index (-1 for residues
// that are neither amino acids nor nucleotides). 1, or 0 after an error
// (the selections may then be partly reduced).
int vkAlign2selections(int slotA, int slotB, void** out1, void** out2, S_VAAL** alignments,
                       unsigned long long flags);

// Keeps in slotA (residues of m1) and slotB (residues of m2) only the
// residues paired by the two column maps of width columns (sequence
// positions, -1 for a gap); offset1 and offset2 are added to the entries
// to give tmpIndex values. With l_info prints the residues kept. Returns 1.
int sync_alre(S_ML_* m1, S_ML_* m2, const int* map1, const int* map2, int offset1, int offset2, int slotA,
              int slotB, int width);

// A global alignment of two residue texts of n1 and n2 letters with the
// loaded comparison matrix and the position-dependent gap openings of their
// sequences s1 and s2 (NW_alsese): the two column maps in *block (kept
// reserved at the scratch top), their width and the score. 1, or 0 without
// a matrix or after the aligner's message.
int alignTexts(const char* t1, int n1, const S_VASE* s1, const char* t2, int n2, const S_VASE* s2, int*** block,
               int* width, float* score);

// Whether two one-letter residue codes are alike for pairing and tethers:
// equal, or one of D/N, B/N, B/D, E/Q, E/Z, Q/Z, F/Y.
bool similarResidueCodes(char a, char b);

#endif
