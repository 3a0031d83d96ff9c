// Memory routines of the predictor and the creation and release of a call's
// records. Every block is allocated through ckalloc and is known to the
// call's registry, so that a fatal condition can unwind the call and
// release each block exactly once; the host process never ends.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDMEM_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_PREDICT_PRDMEM_H

#include <cstddef>
#include <cstdio>

#include "engine/sequence/analysis/predict/prdrecords.h"

// Thrown by die (and by an exhausted ckalloc or myrealloc) after its message:
// the call that catches it releases what is left with prdReleaseAll.
struct PrdFatal {};

// n bytes (at least 1), not cleared; exhaustion is fatal with
// "Out of  memory\n".
void* ckalloc(size_t n);
// Grows or shrinks a ckalloc block (null: a new one); exhaustion is fatal.
void* myrealloc(void* p, size_t n);
// Releases a ckalloc block; null is ignored.
void prdFree(void* p);
// A copy of text (n characters, -1: all) with a terminator.
char* prdStrdup(const char* text, int n);
// Writes the message to the error stream and unwinds the call.
[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The shell's output and error streams (standard output and standard
// error when it has none).
FILE* prdOutput();
FILE* prdErrorStream();

// Row-pointer arrays, each row allocated on its own and not cleared; the
// cube's values are cleared.
int** IntMatrix(int rows, int cols);
char** CharMatrix(int rows, int cols);
float** FloatMatrix(int rows, int cols);
float*** FloatCube(int planes, int rows, int cols);
void FreeIntMatrix(int** m, int rows);
void FreeCharMatrix(char** m, int rows);
void FreeFloatMatrix(float** m, int rows);
void FreeFloatCube(float*** c, int planes, int rows);

// Blocks of the registry still allocated.
size_t prdLiveBlocks();
// Releases every block still allocated (after a fatal condition).
void prdReleaseAll();

// The options' defaults; the training path is s_vekhome + "vekdssp.dat".
void DefaultCmd(PrdOptions* cmd, int verbose);
// The call's matrices, cube, options, sequence table and training tables.
void MainAlloc(PrdCall* call);
// Releases what MainAlloc made and every sequence of the table.
void MainDealloc(PrdCall* call);
// Releases one sequence record with everything it owns.
void FreeSeq(PrdSequence* s);

#endif
