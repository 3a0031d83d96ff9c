// Small matrix routines of the engine: products of square matrices,
// transposition, trace, the value statistics of a map, the inverse of a
// square matrix of floats, also in place by Gauss-Jordan, crystal
// coordinates, symmetry operators and a matrix print-out.
#ifndef VKB_ENGINE_UTIL_MATRIX_H
#define VKB_ENGINE_UTIL_MATRIX_H

struct S_VAMP;

// c = a * b for n x n doubles stored row by row; c shares no memory with
// a or b.
void mt_mul(double* c, const double* a, const double* b, int n);
void mt_mul4(double* c, const double* a, const double* b);
void mt_mul4f(float* c, const float* a, const float* b);
// d[k][i] = s[i][k] for i < rows, k < columns.
void transposeMatrix(int* const* d, const int* const* s, int rows, int columns);
// The sum of the n diagonal elements of a, also stored in *trace.
float clMatrixTrace(const float* const* a, int n, float* trace);
// Applies the 3 x 4 symmetry operator (rotation, then translation in the
// fourth column) to (x, y, z).
void gensym1(const double* op, double* ox, double* oy, double* oz, double x, double y, double z);
// Applies the transposed rotation of the operator only.
void gensym0(const double* op, double* ox, double* oy, double* oz, double x, double y, double z);
// Prints the n x n doubles of a row by row, each row after "\n<title>> ".
void mt_show(const char* title, const double* a, int n);

// Map header words (32-bit, counted from 0) that hold the statistics.
enum { MAP_HEADER_MIN = 19, MAP_HEADER_MAX = 20, MAP_HEADER_MEAN = 21, MAP_HEADER_RMS = 54 };

// Stores the minimum, maximum, mean and standard deviation of the map's
// nx * ny * nz values in its header; the deviation is 0 when its square
// is not positive. A map without values keeps its header.
void clpamp(S_VAMP* map);

// The inverse of the n x n row-pointer matrix a into out (a is not
// changed; out may not be a), by ludcmp and lubksb on a copy. 1, or 0
// after "[2958] cannot invert a singular matrix".
int mt_inverse(float* const* a, float* const* out, int n);

// Inverts the n x n row-pointer matrix a in place by Gauss-Jordan
// elimination with full pivoting. 1, or 0 after "[2961] Singular matrix in
// g-j inversion" or "[2960] ..." (a column met twice); a is then partly
// transformed.
int invmat(float* const* a, int n);

// Converts n points (three floats each, given by pointers) between
// Cartesian and fractional coordinates of the cell (a, b, c, then alpha,
// beta, gamma in radians): to fractional, or with toCartesian back. out
// may be in. 1, or 0 after "[3831] 3 crystallographic axes in plane".
int calcFractionalCoordinates(const double* cell, float* const* out, const float* const* in, int n,
                              bool toCartesian);

#endif
