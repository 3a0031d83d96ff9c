// The predictor's use of homologues: the pair alignments of every selected
// sequence, their projection onto its residues, the profiling of the
// aligned homologue segments and the identity-weighted combination of the
// profiles; the gap removal of aligned-file input.
#ifndef VKB_ENGINE_SEQUENCE_PREDICT_PRDCOMBINE_H
#define VKB_ENGINE_SEQUENCE_PREDICT_PRDCOMBINE_H

struct PrdCall;
struct PrdSequence;

// Aligns every selected sequence of the call with each other one and
// combines the profiles; nothing in single-sequence mode.
void Multiple(PrdCall* call);
// Aligned-file kinds (4, 5, 6) only: the residues become the gapped copy
// and lose their '-' and '.'.
void NoDash(PrdSequence** seqs, int n);

#endif
