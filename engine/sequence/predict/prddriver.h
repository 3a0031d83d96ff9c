// The predictor's driver: the creation of sequence records, the copy of
// the caller's sequences into a call, the fragment report and the hand-back
// of the results (PredatorEXT is declared with its caller in
// engine/objects/alignnum.h).
#ifndef VKB_ENGINE_SEQUENCE_PREDICT_PRDDRIVER_H
#define VKB_ENGINE_SEQUENCE_PREDICT_PRDDRIVER_H

struct PrdCall;
struct PrdSequence;

// The longest sequence name of any call so far: the name width of the
// progress line. It only grows.
extern int MaxNameLength;
void raiseNameLength(const char* name);

// A new record: the name copied, an empty description, chain '$', length
// 0, no residues, no gapped copy, no observed or fragment states, room for
// the homologue names with none used.
PrdSequence* Init1Seq(const char* name);
// The per-residue arrays of a record whose residues and length are set:
// predicted states, gapped copy (the residues), fragment states, support
// counts and the four reliability arrays (0), the seven profile rows;
// kept 1, selected 0.
void Init2Seq(PrdSequence* s);

#endif
