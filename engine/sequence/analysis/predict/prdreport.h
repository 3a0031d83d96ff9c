// The predictor's text reports of a prediction (the block report Output,
// the residue report OutputLong) and their comparison with observed states
// (Assess, PercentCorrect), the stream they write to, the debug dumps of
// alignments and matrices, and small matrix and code utilities.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDREPORT_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDREPORT_H

#include <cstdio>

struct PrdAlignments;
struct PrdOptions;
struct PrdProjection;
struct PrdSequence;

// The reports' stream: sh->fpou (stdout without one) when the options have
// no output path, else that file, opened for writing by the first report
// and kept open for the following ones until prdReportClose; a file that
// cannot be opened is fatal with "Can not open output file %s\n".
FILE* prdReportStream(const PrdOptions* cmd);
// Closes the output file of prdReportStream, when one is open.
void prdReportClose();

// Percentage of the n positions where the two texts hold the same
// character; 0 for no positions.
float PercentCorrect(const char* a, const char* b, int n);
// Sets and returns s->percentCorrect: with a DSSP or STRIDE path and
// observed states, the agreement of the upper-cased observed states with
// the prediction reduced to H, E and C (strands of at most 2 and helices
// of at most 4 as coil); else -1. The prediction itself is not changed.
float Assess(PrdSequence* s, const PrdOptions* cmd);

// The block report: a ruler, the residues, the prediction and the
// observed states 50 residues a block, then the percent correct.
void Output(const PrdSequence* s, const PrdOptions* cmd);
// The residue report: one "PRED" line per residue with its reliability.
void OutputLong(const PrdSequence* s, const PrdOptions* cmd);
// The three-letter name of a residue letter, "***" for another letter.
const char* OneToThree(char c);

// Debug dumps to the shell's output stream. PrintAln: the alignment in
// slot of the pair (query i, other j) of a.
void PrintAln(const PrdAlignments* a, int i, int j, int slot);
// One line per residue of s: its profile values, then per entry of its
// projection the alignment's values and the homologue residue's profile.
void PrintProp(const PrdSequence* s, const PrdProjection* proj);
// One line per row: the label and the cols values.
void PrintMatrix(float** m, int rows, int cols, const char* label);

// out[c]: the largest of -100 and rows 1 ... n - 1 of column c.
void Derive(float** m, int n, float* out);
// Square n x n matrices: row k from column k + 9 copied into column k of
// the rows k + 9 onwards (MakeSymPar); row k from column k + 4 copied into
// column k - 4 of the rows k + 8 onwards (MakeSymAnti).
void MakeSymPar(float** m, int n);
void MakeSymAnti(float** m, int n);
// Sets every value of rows x cols to 0.
void NullMatrix(int** m, int rows, int cols);
// Residue letters of n codes into out (n + 1 characters, terminated);
// codes 20, 21, 22 become 7, 5, 2 first, a code out of range gives 'X'.
void Int2Char(const int* codes, int n, char* out);
// The logical l_info.
int vxVerbose();

#endif
