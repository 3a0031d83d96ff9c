// Eigenvalues and eigenvectors over row-pointer matrices: real roots of
// the characteristic polynomial with one step of inverse iteration, the
// symmetric route (Householder tridiagonal form, implicit QL, sorting and
// normalising), classical scaling of a distance matrix, the covariance of
// a point set, and the axis and angle of a rotation or of a screw motion.
#ifndef VKB_LEARN_DATA_EIGENROUTINES_H
#define VKB_LEARN_DATA_EIGENROUTINES_H

// Real roots of the characteristic polynomial of a (n >= 2) into a new
// array (allocV; the caller frees it) when count > 0; 0 when out of memory.
int egenValuesM(double** a, int n, double** roots, int* count);
// p(x) = (-1)^n x^n + c[0] x^(n-1) + ... + c[n-1].
long double pnValue(const double* c, double x, int n);
// Up to n real roots by secant steps with deflation; 0 when out of memory.
int pnRoots(const double* c, double* roots, int n, int* count);
// Column i of vectors: the eigenvector of eigenvalues[i] (i < m), first
// component 1; 0 when a shifted matrix is singular.
int eigenVectors(double** a, const double* eigenvalues, double** vectors, int n, int m);

// The Hessenberg route, rows and columns indexed 1..n: balancing (radix
// 2), reduction to upper Hessenberg form, and all eigenvalues of that form
// by shifted double-step QR (0 after 30 iterations for one eigenvalue).
void eigenvaluesBalancM(double** a, int n);
void hessenbergReductionM(double** a, int n);
int findEigenValuesForHessenbergM(double** a, int n, double* wr, double* wi);

// The symmetric a becomes the transformation; d diagonal, e off-diagonal.
void tridiagonalM(double** a, int n, double* d, double* e);
// Eigenvalues into d, eigenvectors accumulated into z's columns; false
// after 30 sweeps for one eigenvalue.
bool findEVV(double* d, double* e, int n, double** z);
// Descending, the columns of z alike; the last of equal largest first.
void sortEVV(double* d, double** z, int n);
// Columns to unit length, signed so that their sum is positive (1: kept).
void renormEVV(double* d, double** z, int n, int m);
void renormEVV1(double* d, double** z, int n, int m);
void initDistanceM(double** d, double* rowMeans, double* diagonal, int n);
// Classical scaling (n >= 3): eigenvectors in d's columns, eigenvalues in
// its last column, out: negative share and the first three shares in %.
int disgeoM(double** d, int n, double* out);
void tensorM(double** points, double** cov, int n, int dim);
// Rotation axis and angle (degrees) of R; point is the origin.
void axisM(double** R, double* axis, double* point, double* angle);
// Screw axis of the motion [R | t] (three rows of four); 0 when no point
// on the axis can be found.
int axisV(const double* T, double* axis, double* point, double* angle, double* shift);

#endif
