// The predictor's use of homologues: the pair alignments of every selected
// sequence, their projection onto its residues, the profiling of the
// aligned homologue segments and the identity-weighted combination of the
// profiles; the gap removal of aligned-file input.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDCOMBINE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDCOMBINE_H

struct PrdAlignments;
struct PrdCall;
struct PrdOptions;
struct PrdSequence;

// One homologue residue aligned to a query residue.
struct PrdProjEntry {
  float score;       // alignment score
  float hssp;        // the alignment's threshold curve value
  float identity;    // the alignment's percent identity
  int pos;           // the homologue residue, from 0; -1 none
  int length;        // aligned length
  PrdSequence* seq;  // the homologue
};

// The homologue residues aligned to one query residue: n entries used of
// cap (the number of sequences of the call).
struct PrdProjection {
  int n;
  int cap;
  PrdProjEntry* e;
};

// Weight of a homologue of percent identity id: -p ln p with p = id / 100
// (0 for p <= 0), largest at p = 1/e.
double prdIdentityWeight(float identity);

// One projection per residue of a query of len residues, each with room
// for nseq entries; DeallocProj releases them.
PrdProjection* AllocProj(int len, int nseq);
void DeallocProj(PrdProjection* p, int len);

// Aligns every selected sequence of the call with each other one and
// combines the profiles; nothing in single-sequence mode.
void Multiple(PrdCall* call);
// Appends the residue pairs of accepted alignment t of a to the query's
// projections; a homologue that is not selected is profiled anew over its
// aligned segment widened by 13 residues.
void Project(PrdProjection* proj, const PrdAlignments* a, PrdSequence* query, PrdSequence* other, int t,
             const PrdCall* call);
// Each profile value of sequence q becomes the identity-weighted mean of its
// own value and those of the aligned homologue residues; support counts
// rise for the antiparallel row.
void Combine(PrdSequence** seqs, int q, const PrdProjection* proj, const PrdOptions* cmd);
// The alignment of the two gapped copies of aligned-file input as slot 0
// of a; copies of different lengths are fatal.
void Borrow(const PrdSequence* query, const PrdSequence* other, PrdAlignments* a, const PrdOptions* cmd);
// Aligned-file kinds (4, 5, 6) only: the residues become the gapped copy
// and lose their '-' and '.'.
void NoDash(PrdSequence** seqs, int n);

#endif
