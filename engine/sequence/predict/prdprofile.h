// The predictor's profiles of one sequence: the bridge, helix and turn
// propensity rows (0, 1, 2, 6) and, through the nearest-neighbour search,
// rows 3 to 5 and the fragment states.
#ifndef VKB_ENGINE_SEQUENCE_PREDICT_PRDPROFILE_H
#define VKB_ENGINE_SEQUENCE_PREDICT_PRDPROFILE_H

struct PrdCall;
struct PrdSequence;

// The seven rows of s: rows 0 to 2 over the whole sequence, rows 3 to 6
// over residues start ... end - 1. 1, or 0 after the illegal-letter
// message (nothing computed then).
int PredictSS(PrdSequence* s, int start, int end, const char* name, const PrdCall* call);

#endif
