// Alignment-guided iterative superposition: the second molecule fitted on
// the first through the aligned pairs, badly fitting pairs torn, residues
// close in space re-aligned (engine/sequence/analysis/realign.h), until the
// alignment stops changing; the result rewrites the alignment, fills
// as_out, as2_out, M_out, R_out and r_out and may move the second
// molecule's object.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_ALIGNSUPER_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_ALIGNSUPER_H

struct S_VAAL;
struct S_ML_;

// find <ali> [exact] [superimpose] [r_threshold [r_retainRatio [r_cutoff]]].
int vkAlignSuper(S_VAAL* alignment);
// 1, or 0 after an error.
int alignSuper(S_VAAL* alignment, bool exact, bool superimpose, double threshold, double retainRatio,
               double cutoff, S_ML_* mol1 = nullptr, S_ML_* mol2 = nullptr);
// qsort order of tearing candidates by squared distance, largest first.
struct S_TEAR {
  int index;
  float d2;
};
int cetear(const void* a, const void* b);

#endif
