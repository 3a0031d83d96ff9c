// LU decomposition and the determinant of float matrices held as arrays
// of row pointers.
#ifndef VKB_ENGINE_UTIL_LUDET_H
#define VKB_ENGINE_UTIL_LUDET_H

// Crout's decomposition with partial pivoting and implicit row scaling, in
// place: index[j] receives the pivot row of column j, *parity +1 or -1;
// work holds n doubles. 1, or 0 when a is singular (a zero row or pivot).
int ludcmp(float** a, int n, int* index, float* parity, double* work);
// Solves a * x = b in place of b for a decomposed by ludcmp (with its
// index): forward substitution skipping the leading zeros of b, then back
// substitution.
void lubksb(float* const* a, int n, const int* index, float* b);
// The determinant of the n x n matrix a (unchanged) into *det: 1 (0 for a
// singular matrix), or 0 when no scratch memory could be had.
int mt_det(float** a, int n, float* det);

#endif
