// The predictor's training file: its name, the readers of its seven
// sections (database, four pair matrices, window distance cube,
// thresholds, reliability table), the residue and state codes and the
// normalisation of the pair matrices.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDTRAIN_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDTRAIN_H

#include <cstddef>
#include <cstdio>

struct PrdCall;
struct PrdOptions;
struct PrdTrain;

// The 23 residue letters and the three state letters in code order.
extern const char AMINOACIDS[];
extern const char STRUCTURES[];

// The training file's name: the options' path, or when that is empty
// PRE_DIR (else ".") with "/dssp.dat" or "/stride.dat".
void prdTrainPath(const PrdOptions* cmd, char* path, size_t room);

// Reads the whole file into the call's matrices, cube and train tables
// (made when absent), then normalises the pair matrices; 1, or 0 after
// "[3093]" or a section's message with "[3094] reading %s, phase %d\n".
int ReadTrainData(PrdCall* call);

// One section each, from where the previous one stopped; 1, or 0 after
// the section's message.
int ReadDatabase(FILE* f, const char* path, PrdTrain* train);
int ReadProp(FILE* f, const char* path, float** m);
int ReadMbr(FILE* f, const char* path, float*** cube);
int ReadThresholds(FILE* f, const char* path, PrdTrain* train);
int ReadRel(FILE* f, const char* path, PrdTrain* train, int singleSeq);

// Residue codes of n characters (X as G, Z as Q, B as N); 0 after
// reporting an illegal letter on the output stream.
int Char2Int(const char* text, int* codes, int n);
// State codes of n characters (H 0, E 1, C or '_' 2); 0 at another letter.
int Str2Int(const char* text, int* codes, int n);
// Fields of a line cut at white space, its last character (the line end)
// dropped; at most max fields, valid until the next call.
int SplitString(const char* text, char** fields, int max);
// The same cut of a writable line in place (its last character kept).
int prdSplitInPlace(char* line, char** fields, int max);

// The pair matrices as ln values mapped into [0, 1].
void Normalize(PrdCall* call);
void LnMat(float** m);
void NormalizeMatrixArtif(float** m, float low, float high);

// Releases the database entries and the reliability table of train.
void prdFreeTrainTables(PrdTrain* train);

#endif
