// Small matrix routines of the engine: the value statistics of a map, the
// inverse of a square matrix of floats, also in place by Gauss-Jordan, and
// crystal coordinates.
#ifndef VKB_ENGINE_UTIL_MATRIX_H
#define VKB_ENGINE_UTIL_MATRIX_H

struct S_VAMP;

// Map header words (32-bit, counted from 0) that hold the statistics.
enum { MAP_HEADER_MIN = 19, MAP_HEADER_MAX = 20, MAP_HEADER_MEAN = 21, MAP_HEADER_RMS = 54 };

// Stores the minimum, maximum, mean and standard deviation of the map's
// nx * ny * nz values in its header; the deviation is 0 when its square
// is not positive. A map without values keeps its header.
void clpamp(S_VAMP* map);

// The inverse of the n x n row-pointer matrix a into out (a is not
// changed; out may not be a), by LU decomposition with partial pivoting in
// floats. 1, or 0 after "[2958] cannot invert a singular matrix".
int mt_inverse(float* const* a, float* const* out, int n);

// Inverts the n x n row-pointer matrix a in place by Gauss-Jordan
// elimination with full pivoting. 1, or 0 after "[2961] Singular matrix in
// g-j inversion" (a is then partly transformed); "[2960] ..." is reported
// when a column is met twice and the inversion goes on.
int invmat(float* const* a, int n);

// Converts n points (three floats each, given by pointers) between
// Cartesian and fractional coordinates of the cell (a, b, c, then alpha,
// beta, gamma in radians): to fractional, or with toCartesian back. out
// may be in. 1, or 0 after "[3831] 3 crystallographic axes in plane".
int calcFractionalCoordinates(const double* cell, float* const* out, const float* const* in, int n,
                              bool toCartesian);

#endif
