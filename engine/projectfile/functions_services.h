// What the alignment writer and the aligners need of the built-in functions
// until their owner lands: the pairwise score of a two-member alignment,
// the score statistics lookup with the extreme-value significance, the
// accessibility weight, the translation of a nucleotide sequence and the
// splitting of an alignment's columns next to its gaps.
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

// The row of the shell's score statistics (sh->cmmtpa) for the matrix
// name (exact) nearest to the gap penalties, the first of equal distances.
// No row of that name: null, with [1369] unless quiet (lowest byte). Not
// exact: quiet gives null; otherwise warning [153] (l_warn) and the row.
const S_CMMTPA* fnStat(int quiet, const char* matrix, double gapOpen, double gapExtension);

// The extreme-value probability 1 - exp(-exp(-1.618 z)) (1 when 1.618 z is
// at most -4) and minus its decimal logarithm (0 there).
double Xval(double z);
double pXval(double z);

// Sets Lmin to the shorter of the first two members and, for exactly two
// members with statistics for the current matrix and gapFunction (fnStat,
// not quiet), pP to pXval of the score standardised by the row's
// c9 + c10 Lmin and c11 + c12 Lmin: 1; otherwise pP 0 and 0.
int pP(S_VAAL* alignment);

// Rebuilds the columns of source into target, a scratch alignment with
// room for source's members: columns within a of an inner gap (counted
// along their run of gap-free columns) are split, block by block, into one
// column per residue, members in order; the other columns are copied.
// Identity, pP (also to r_out) and the distance matrix are computed; the
// result of al2WLdimt, or 0 when scratch memory runs out.
int smoothAli(S_VAAL* target, const S_VAAL* source, int a);

// The accessibility weight of relative accessibility r under accFunction
// {A, B, C, E} (defaults 0.33, 2.35, 0.211, -15): 1 for r <= 0, A for r >= 1,
// between them the arctangent step of steepness B centred at C through
// both ends, or the straight line when B <= 0. FaccE is E, the smoothing
// coefficient of windowed weights.
double Faccx(double r);
double FaccE();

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

// Aligns the chains of the molecules linked to seq1 and seq2 in 3D: mode
// "superimpose" (the rmsd of the fitted windows of w residues), "distance"
// (the mean square difference of their intramolecular distances) or, with
// w 0, the contacts within weight (4 when not above 0) of the chains in
// place. The score matrix (also M_out) goes to NW_aldidi with the gap
// penalties of gapFunction; with a window, weight times the mean
// comparison-matrix value of the window's letters favours similar letters.
// 1 with a new scratch alignment in *result (pP also to r_out), or 0 after
// [1378]-[1386]. The chains are the last molecules linked to the
// sequences (the second other than the first), or mol1 and mol2 when given
// and linked to them: copies of a chain can share one sequence.
struct S_ML_;
int NW_al_didi(S_VASE* seq1, S_VASE* seq2, const char* mode, int w, S_VAAL** result, double weight,
               const S_ML_* mol1 = nullptr, const S_ML_* mol2 = nullptr);

#endif
