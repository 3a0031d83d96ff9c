// The comparison of selected residues with a sequence, position by
// position: score and identity percentages, the end-to-end distance, the
// mean relative area and the share of residues in secondary-structure
// elements (used by the Score function).
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_SCORERESSEQ_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_SCORERESSEQ_H

struct S_VASE;
struct S_RE_;

// Walks the residues marked in slot alongside positions 0 .. length - 1 of
// seq. Every out argument may be null; asking for area recomputes each
// compared residue's area from its atoms. The caller makes sure the slot
// holds a residue. 1, or 0 after a message when no comparison matrix can
// be had.
int scoreResSeq(int slot, const S_VASE* seq, double* score, double* identity, double* distance, double* area,
                double* sstructure, S_RE_** last);

#endif
