// The predictor's state decision: one letter per residue ('h', 'e', 'c')
// from the seven profile rows and the training thresholds (Decide,
// CorrectAsn), and the per-residue lookup of the reliability table
// (ProbAndRel).
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDDECIDE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDDECIDE_H

struct PrdOptions;
struct PrdSequence;
struct PrdTrain;

// Writes s->predicted (allocated when null, length + 1 with a terminator)
// from the profiles: the single-sequence threshold set when
// cmd->singleSeq, else the homologue set; fragment states overwrite the
// result only when cmd->useIdentFragments.
void Decide(PrdSequence* s, const PrdOptions* cmd, const PrdTrain* train);

// Every run of letter of at most limit characters that another character
// follows becomes repl; a run reaching the end of the text stays.
void CorrectAsn(char* text, int length, char letter, char repl, int limit);

// Per residue, the four leading values of the first reliability entry whose
// seven ranges enclose the residue's profile values, else 0 in all four;
// the four arrays are allocated when null.
void ProbAndRel(PrdSequence* s, const PrdTrain* train);

#endif
