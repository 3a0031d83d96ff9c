// The align command on two residue selections: compares the 3D structures
// of the two protein chains, by a 3D-guided sequence alignment refined by
// the iterative superposition, or (heavy) by windows of intramolecular
// distances whose solutions are merged, ranked, listed and loaded.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_ALIGN3D_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_ALIGN3D_H

struct S_ML_;
struct S_VESTORE;

// s1, s2: atom-selection slots. 1 on success (also when nothing was found
// or both lie in one molecule), 0 after an error.
int vkAlign3D(int s1, int s2);
// The default method; mode "superimpose" or "distance".
int vkAlign3D_new(S_ML_* mol1, S_ML_* mol2, const char* mode);

// The window method's steps, callable on their own.
//
// Distance table of n points (x, y, z each) for windows of w residues:
// n rows of w - 3 columns, row r column k the distance of point r to point
// r + k + 3, 0 past the end. Scratch space; null after "[1250] in align3D".
float* windowTable(const double* const* points, int n, int w);
// The incremental diagonal sweep over the tables of n1 and n2 rows:
// appends the window solutions to the store (count from its current
// value) and, when matrix (n1 x n2) is not null, writes every evaluated
// window deviation at its start. Reads th0 and thsc of the store; stops
// between diagonals when the interrupt flag is set. The solution count.
int windowSweep(const float* d1, int n1, const float* d2, int n2, int w, float** matrix, S_VESTORE* st);

#endif
