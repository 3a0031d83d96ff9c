// Small dense symmetric eigen solvers in double (_d) and single (_f)
// precision: Householder tridiagonalisation, QL with implicit shifts,
// descending sort, column scaling and the Gram matrix of distances.
// Matrices are n row pointers to n elements; nothing is allocated.
#ifndef VKB_ENGINE_FORCEFIELD_SURFACE_EIGEN_H
#define VKB_ENGINE_FORCEFIELD_SURFACE_EIGEN_H

// Reduces the symmetric matrix a (lower triangle read) to tridiagonal form:
// diagonal d, sub-diagonal e (e[0] = 0); a then holds the accumulated
// transformation. 0 when the interrupt flag was raised during accumulation.
int tridiamt_d(double** a, int n, double* d, double* e);
int tridiamt_f(float** a, int n, float* d, float* e);
// QL with implicit shifts: d becomes the eigenvalues, column k of z the
// eigenvector of d[k]. 0 after "[3674] Too many iterations in cleivuve
// [iter=200]" or when the interrupt flag is raised (no message).
int cleivuve_d(double* d, double* e, int n, double** z);
int cleivuve_f(float* d, float* e, int n, float** z);
// Eigenvalues descending, columns permuted alike; of equal values the
// later comes first.
void eigensort_d(double* d, double** z, int n);
void eigensort_f(float* d, float** z, int n);
// Multiplies column i (i < cols) of the rows by sqrt(|d[i]|).
void noeive_d(const double* d, double** z, int rows, int cols);
void noeive_f(const float* d, float** z, int rows, int cols);
// Distances (lower triangle) to the double-centred Gram matrix of -d^2/2;
// the row means and the diagonal go to their outputs.
void nodimt_d(double** a, double* means, double* diagonal, int n);
void nodimt_f(float** a, float* means, float* diagonal, int n);

// The Eigen function: columns of result are the eigenvectors scaled to
// sqrt(|lambda|), descending; the eigenvalues go to R_out. 1 or 0.
int vkeive(double** source, double** result, int n);
// The 3 x 3 solver of the moments of inertia: eigenvalues unsorted in
// work[n..2n-1], eigenvectors in the columns of result.
int vkeivu(float** source, float** result, float* work, int n);
// Metric embedding of a distance matrix (lower triangle): row i of result
// holds point i on the axes of decreasing eigenvalue, its last column the
// eigenvalues; R_out the non-Euclidean share and the shares of the first
// three axes, in percent. 0 only when work arrays cannot be allocated.
int vkdige(float** distances, float** result, int n);

#endif
