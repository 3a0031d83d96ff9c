// The predictor's driver: the creation of sequence records, the copy of
// the caller's sequences into a call, the fragment report and the hand-back
// of the results (PredatorEXT is declared with its caller in
// engine/objects/commands/alignnum.h).
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDDRIVER_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDDRIVER_H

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

struct PrdOptions;
struct PrdTrain;
struct S_VASE;

// Records for the caller's n sequences (at most the table's 5000): names
// from the variables, residues upper-cased, source kind 10; selected is
// the query's (all when query is -1). The number of records.
int ReadSeqEXT(char** texts, S_VASE** names, const int* lengths, int n, int query, PrdSequence** table);
// Appends the names of the database entries that the last neighbour search
// took fragment states from.
void StoreHomol(PrdSequence* s, const PrdTrain* train);
// The fragment report: the output path when set, else the shell's stream.
void PrintRel(const PrdSequence* s, const PrdOptions* cmd);
// A state letter upper-cased, coil as '_'.
char C2_(char state);
// The results of s into the caller's buffers (null ones are skipped).
void OutputEXT(const PrdSequence* s, char* states, float* first, float* second, float* third, float* rel);

#endif
