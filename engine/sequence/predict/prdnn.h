// The predictor's nearest-neighbour profiles: every 13-residue window of a
// segment against the training database's windows, the 25 closest voting
// with their central states; homologous entries give fragment states.
#ifndef VKB_ENGINE_SEQUENCE_PREDICT_PRDNN_H
#define VKB_ENGINE_SEQUENCE_PREDICT_PRDNN_H

#include "engine/sequence/predict/prdrecords.h"

struct PrdCall;

// Per database entry: set by the last PredictNN when the entry supplied
// fragment states (read by the driver's fragment report).
extern unsigned char Hml[PRD_MAX_ENTRIES];

// Rows 3, 4, 5 (helix, strand, coil) and the fragment states of a segment
// of n residue codes q; the pointers are at the segment start.
void PredictNN(const int* q, int n, float* helix, float* strand, float* coil, char* fragments, const PrdCall* call);

#endif
