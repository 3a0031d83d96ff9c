// Least forms of a later family: the dense-matrix routines the graph
// potentials use (replaced by the numeric matrix library): temporary
// matrices, the inverse
// (Gauss-Jordan with partial pivoting) and the matrix-vector product.
#include <cmath>
#include <cstdlib>
#include <new>

#include "chem/model/atomcodes.h"

double** kiv_allocMtmp(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  double** m = static_cast<double**>(malloc(sizeof(double*) * size_t(rows)));
  double* block = static_cast<double*>(malloc(sizeof(double) * size_t(rows) * size_t(cols)));
  if (!m || !block) {
    free(m);
    free(block);
    return nullptr;
  }
  // The rows point into one block, which kiv_freeMtmp frees through m[0], so a caller must not
  // swap row pointers.
  for (int i = 0; i < rows; ++i) m[i] = block + size_t(i) * size_t(cols);
  return m;
}

void kiv_freeMtmp(double** m) {
  if (!m) return;
  free(m[0]);
  free(m);
}

// Reduces a copy of a with the identity beside it, so a is untouched when 0 is returned for a zero
// pivot, no memory or n below 1. {{0, 2}, {4, 0}} swaps its rows first and gives {{0, 0.25}, {0.5,
// 0}}.
int inverseM(double** a, double** inv, int n) {
  double** w = kiv_allocMtmp(n, 2 * n);
  if (!w) return 0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      w[i][k] = a[i][k];
      w[i][n + k] = i == k ? 1 : 0;
    }
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[p][c])) p = r;
    if (w[p][c] == 0) {
      kiv_freeMtmp(w);
      return 0;
    }
    if (p != c)
      for (int k = 0; k < 2 * n; ++k) {
        double t = w[p][k];
        w[p][k] = w[c][k];
        w[c][k] = t;
      }
    // Saved first, because the loop overwrites w[c][c] at k = c.
    double pivot = w[c][c];
    for (int k = 0; k < 2 * n; ++k) w[c][k] /= pivot;
    for (int r = 0; r < n; ++r) {
      if (r == c || w[r][c] == 0) continue;
      double f = w[r][c];
      for (int k = 0; k < 2 * n; ++k) w[r][k] -= f * w[c][k];
    }
  }
  // A null inv means the result replaces a.
  double** out = inv ? inv : a;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) out[i][k] = w[i][n + k];
  kiv_freeMtmp(w);
  return 1;
}

// out must not overlap x, which is read again for each row.
void mulMVec(double** m, const double* x, double* out, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    double s = 0;
    for (int k = 0; k < cols; ++k) s += m[i][k] * x[k];
    out[i] = s;
  }
}
