// Map grid and cell conventions: FFT-friendly grid sizes and the
// reciprocal cell.
#ifndef VKB_ENGINE_MAPS_MAPCELL_H
#define VKB_ENGINE_MAPS_MAPCELL_H

// The grid size for n points along an axis: the least multiple of divisor
// not below n whose quotient has no prime factor above 19 ([363]/[364]
// under l_warn when it differs from n). 0 for n or divisor below 1.
int allowedFFT(int n, int divisor);

// The reciprocal cell of cell (a, b, c, alpha, beta, gamma) into out; the
// angles in degrees when degrees is set, else radians, both ways. 1, or 0
// after "[3015] 3 crystallographic axes in plane" with out unset.
int clInvCell(const double* cell, double* out, int degrees);

#endif
