// How well a sequence fits the residues of a selection, position by
// position and without alignment: score, identity, end-to-end distance,
// accessibility and secondary structure.
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_SCORERESSEQ_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_SCORERESSEQ_H

struct S_RE_;
struct S_VASE;

// The residues marked in slot (tree order) against the sequence's letters:
// score percentage (comparison-matrix sum over the pairs relative to the
// sequence's self-score), identity percentage, distance between the ca
// atoms of the first and last residue compared, mean relative area and
// share with secondary structure, both in percent of the length, and the
// last residue compared. A chain break (first atoms further than 3.9 A
// apart) costs 10 in score and identity; the walk stops for good at a
// residue that is not an amino acid. Every out-argument may be null; the
// areas are recomputed from the atoms when the area is asked for. 1.
int scoreResSeq(int slot, const S_VASE* seq, double* score, double* identity, double* distance, double* area,
                double* structure, S_RE_** last);

#endif
