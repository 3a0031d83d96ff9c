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

// The frame argument of DnaTranslate2 that asks for the codon starting at
// every position.
constexpr int kTranslateByPosition = 2147483647;

// Translates the nucleotide sequence under the standard code into out: '*'
// for a stop codon, 'X' for a codon with another letter than A, C, G, T or
// U. Frame 1: the codons of reading frame 1 (length / 3 letters and a
// NUL). Frame kTranslateByPosition: letter k is the codon starting at k,
// the second-to-last the letter its two bases fix (else 'X'), the last 'X'
// (length letters and a NUL; nothing written below two bases).
// startCodons is not used. 1, or 0 without a sequence or for another frame.
int DnaTranslate2(const S_VASE* sequence, char* out, int frame, const char* startCodons);

#endif
