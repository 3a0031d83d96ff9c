// The predictor's profiles of one sequence: the bridge, helix and turn
// propensity rows (0, 1, 2, 6) and, through the nearest-neighbour search,
// rows 3 to 5 and the fragment states.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDPROFILE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDPROFILE_H

struct PrdCall;
struct PrdSequence;

// The seven rows of s: rows 0 to 2 over the whole sequence, rows 3 to 6
// over residues start ... end - 1. 1, or 0 after the illegal-letter
// message (nothing computed then).
int PredictSS(PrdSequence* s, int start, int end, const char* name, const PrdCall* call);

// Rows over the residue codes s[0 ... L-1] (0 to 19; a pairing or window
// holding another code scores 0), every value written except by
// PredictAlp for L <= 11, which leaves the cleared row as it is.
// Antiparallel bridges from Bridge1 and Bridge2.
void PredictAnti(const int* s, int L, float* row, const PrdCall* call);
// Parallel bridges from Bridge3.
void PredictPar(const int* s, int L, float* row, const PrdCall* call);
// The helix from Alpha (all 0 for L <= 11).
void PredictAlp(const int* s, int L, float* row, const PrdCall* call);
// Turns of a segment of n residues from the fixed propensity table.
void PredictTurn(const int* s, int n, float* row);

// Spreading of raw window values over residues, through a temporary row:
// residue r takes the best raw value at r - 1 or r - 2 (raw values at 0
// ... L - 5) ...
void TakeBestBeta(float* row, int L);
// ... or the best raw value of the windows p with p + 2 <= r <= p + 8
// (raw values at 0 ... L - 12).
void TakeBestAlpha(float* row, int L);

// Turn propensity of residue code c (0 to 19) at turn position k (0 to 3).
float prdTurnPropensity(int c, int k);

// The head of the progress line, " Info>  " with the name padded to
// MaxNameLength and " : ", flushed.
void prdProgressHead(const char* name);

#endif
