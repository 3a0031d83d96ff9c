// What the alignment writer needs of the built-in functions until their
// owner lands: the pairwise score of a two-member alignment, the score
// statistics lookup and the translation of a nucleotide sequence.
#ifndef VKB_ENGINE_PROJECTFILE_FUNCTIONS_SERVICES_H
#define VKB_ENGINE_PROJECTFILE_FUNCTIONS_SERVICES_H

struct S_VAAL;
struct S_VASE;
struct S_CMMTPA;

// Scores the first two members under the shell's first comparison matrix
// (the identity when none is loaded) and gapFunction: sets score, gapScore,
// nID, Lmin (the shorter member) and nOverlap (aligned pairs) of the
// alignment. 1 when the statistics for a significance exist, else 0.
int pairAliScore(S_VAAL* alignment);

// The score statistics of the matrix for the gap penalties: none are kept
// yet, so always null (quiet or not, no message).
const S_CMMTPA* fnStat(int quiet, const char* matrix, double gapOpen, double gapExtension);

// Reading frame 1 of the nucleotide sequence under the standard code into
// out (at most limit letters and a NUL): '*' for a stop codon, 'X' for a
// codon with another letter than A, C, G, T or U. startCodons is not used.
// 1, or 0 without a sequence or room.
int DnaTranslate2(const S_VASE* sequence, char* out, int limit, const char* startCodons);

#endif
