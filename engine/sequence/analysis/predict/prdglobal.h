// The predictor's redundancy filter over a sequence set (NonRed, VeryClose),
// the global alignment it measures identity with (AlignGlobal: AAChar2Bin,
// SumUpFast, traceback, PercentId) under the Gonnet matrix raised by 5.2,
// and the writer of the kept sequences (OutSeq).
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDGLOBAL_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDGLOBAL_H

struct PrdOptions;
struct PrdSequence;

// The Gonnet matrix with 5.2 added to every value (smallest 0), indexed by
// the residue codes of the training file (the first 20 of AMINOACIDS).
extern const float GonnetMatrix[20][20];

// Gap costs of the redundancy filter: the first skipped residue, each
// further one.
extern const float NonRedGapOpen;
extern const float NonRedGapExt;

// The redundancy filter over the kept flags of n sequences, by the options'
// identity matrix flag and redundancy threshold (percent, negative: none).
// The identity matrix form writes one row of identities per sequence to the
// report stream; the filter form drops sequences at or above the threshold,
// sets the write-sequences option and writes the kept ones with OutSeq.
// 1 when the filter form ran (the file-based run is over), else 0.
int NonRed(PrdSequence** seqs, int n, PrdOptions* cmd);
// True when more than 0.6 x the shorter length (truncated) positions of
// the shorter sequence start a 6-residue word found in the longer one.
int VeryClose(const char* a, int la, const char* b, int lb);

// Percent identity of the global alignment of two residue texts; gapOpen
// is the cost of the first skipped residue, gapExt that of each further.
float AlignGlobal(const char* s1, int l1, const char* s2, int l2, float gapOpen, float gapExt);
// Codes of n residue letters (X as A, B as N, Z as Q); another character
// is fatal after "Error in Sequence: Wrong Character: %d=|%c|\n" on the
// output stream.
void AAChar2Bin(const char* text, int n, int* codes);
// The l1 x l2 sum-up matrix m of two code sequences: each cell its pair's
// matrix value plus the best successor (diagonal, or further along the
// next row or down the next column less the gap costs), never below 0.
void SumUpFast(float** m, const int* a, int l1, const int* b, int l2, float gapOpen, float gapExt);
// The path through a summed matrix as two texts of equal length (each at
// least l1 + l2 + 1 characters, terminated): upper-cased residues, '.'
// against a skipped residue; the path ends when either sequence does.
void traceback(float** m, const char* s1, int l1, const char* s2, int l2, float gapOpen, float gapExt, char* t1,
               char* t2);
// 100 x the positions where t1 has no '-' and both texts agree, over the
// length; texts of different lengths are fatal ("Alignments differ in
// length\n"), empty texts give 0.
float PercentId(const char* t1, const char* t2);

// With the write-sequences option: the kept sequences of the options' chain
// ('$' any) in FASTA form, 60 residues a line, to the sequence output path
// or the shell's output stream ("Can not open output sequence file\n" is
// fatal).
void OutSeq(PrdSequence** seqs, int n, const PrdOptions* cmd);

#endif
