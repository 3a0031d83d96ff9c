// Dense real matrices as arrays of row pointers (the numeric library kept
// beside its callers, the chemistry graph potentials): allocation in row
// form and in temporary form (one block), copies, element-wise arithmetic,
// products, column statistics, LU factors with partial pivoting and what
// they give (linear systems, inverses, determinants, integer powers), and
// elimination to upper-triangular form with pivot repair. Sizes are
// arguments; failures are results (null or 0).
#ifndef VKB_LEARN_DATA_MATRIXROUTINES_H
#define VKB_LEARN_DATA_MATRIXROUTINES_H

#include <cstddef>

double* allocV(int n);
void freeV(double* v);
void** allocM(int rows, int cols, size_t elementSize);
void freeM(void** m, int rows);
// One pointer array and one block of rows x cols doubles; row 0 is the block.
double** kiv_allocMtmp(int rows, int cols);
void kiv_freeMtmp(double** m);
void copyM(void** src, void** dst, int rows, int cols, size_t elementSize);
void copyMtmp(void** src, void** dst, int rows, int cols, size_t elementSize);

void transM(double** a, double** t, int rows, int cols);
void addM(double** a, double** b, double** c, int rows, int cols);
void subM(double** a, double** b, double** c, int rows, int cols);
// c (n x p) = a (n x m) b (m x p), sums in extended precision; c apart.
void mulM(double** a, double** b, double** c, int n, int m, int p);
void mulMVec(double** a, const double* x, double* y, int rows, int cols);
double traceM(double** a, int n);
void addMi(double** a, int rows, int cols, int k);
void addMr(double** a, int rows, int cols, double r);
void subMr(double** a, int rows, int cols, double r);
void mulMr(double** a, int rows, int cols, double r);
void divMr(double** a, int rows, int cols, double r);
void absM(double** a, int rows, int cols);

// Column sums, means, minima, maxima into out; 0 for an empty matrix.
int sumM(double** a, double* out, int rows, int cols);
int meanM(double** a, double* out, int rows, int cols);
int minM(double** a, double* out, int rows, int cols);
int maxM(double** a, double* out, int rows, int cols);

// Crout LU with implicit scaling; a later row wins a pivot tie; an exactly
// zero pivot or row is singular (0).
int gaussLU_M(double** a, int n, int* permutation, long double* sign);
void gaussLU_BackStepM(double** lu, int n, const int* permutation, double* b);
// The inverse into inv, or into a when inv is null; 0 when singular.
int inverseM(double** a, double** inv, int n);
// 1 with the determinant (0 for a singular matrix); 0 when out of memory.
int detM(double** a, int n, long double* determinant);
// a to the power p (p >= -1) into out.
int powerM(double** a, double** out, int p, int n);
// Upper-triangular form in place, a zero pivot repaired by adding a later
// row, else a later column; 0 when neither exists.
int gaussTrans(double** a, int rows, int cols);

#endif
