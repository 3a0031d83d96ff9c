// The predictor's nearest-neighbour profiles: every 13-residue window of a
// segment against the training database's windows, the 25 closest voting
// with their central states; homologous entries give fragment states.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDNN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDNN_H

#include "engine/sequence/analysis/predict/prdrecords.h"

struct PrdCall;

enum { PRD_NEIGHBOURS = 25 };  // database windows voting for one position

// Per database entry: set by the last PredictNN when the entry supplied
// fragment states (read by the driver's fragment report).
extern unsigned char Hml[PRD_MAX_ENTRIES];

// True when the n codes from s are all residue codes 0 ... 19 (the code
// of a line feed is not).
bool prdResidueCodes(const int* s, int n);

// Rows 3, 4, 5 (helix, strand, coil) and the fragment states of a segment
// of n residue codes q; the pointers are at the segment start.
void PredictNN(const int* q, int n, float* helix, float* strand, float* coil, char* fragments, const PrdCall* call);

// True when more than 12 of the segment positions 0 ... n - 7 have their
// six-residue word somewhere in the entry e of m codes.
bool Homologous(const int* q, int n, const int* e, int m);

// Copies the states of the entry (codes e, states st, m residues) at the
// first seven-residue word equal to each segment word into the fragment
// states, as the letters 'H', 'E', 'C'; true when it found any.
bool LookUp(char* fragments, const int* q, int n, const int* e, const int* st, int m);

// The helix, strand and coil cells of one position from its 25 neighbours
// (distance, database entry and window start; entry -1: no window, no
// vote): per state, the fraction of the 25 in that state over their mean
// distance, 0 for a state whose distance sum is not above 1e-6.
void Reason(const float* dist, const int* entry, const int* start, float* helix, float* strand, float* coil,
            const PrdTrain* train);

#endif
