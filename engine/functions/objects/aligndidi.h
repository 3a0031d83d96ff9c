// Alignments that are not a plain sequence comparison: two chains aligned
// in three dimensions, and an alignment rebuilt with its short stretches
// between gaps taken apart.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_ALIGNDIDI_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_ALIGNDIDI_H

struct S_VAAL;
struct S_VASE;
struct S_ML_;

// Rebuilds the columns of source into target, a scratch alignment with
// room for source's members: columns within a of an inner gap (counted
// along their run of gap-free columns) are split, block by block, into one
// column per residue, members in order; the other columns are copied.
// Identity, pP (also to r_out) and the distance matrix are computed; the
// result of al2WLdimt, or 0 when scratch memory runs out.
int smoothAli(S_VAAL* target, const S_VAAL* source, int a);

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
int NW_al_didi(S_VASE* seq1, S_VASE* seq2, const char* mode, int w, S_VAAL** result, double weight,
               const S_ML_* mol1 = nullptr, const S_ML_* mol2 = nullptr);

#endif
