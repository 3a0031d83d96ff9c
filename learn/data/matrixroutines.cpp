// Dense matrix routines over row-pointer matrices: storage, arithmetic,
// statistics and the LU-based linear algebra.
#include "learn/data/matrixroutines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Supplies storage for matrices held as row pointers, and the arithmetic and elimination that work
// on them. There are two layouts: allocM gives each row its own block, to be released by freeM,
// while kiv_allocMtmp puts all rows in one block for kiv_freeMtmp. Code that goes through the row
// pointers accepts either. Linear systems take two steps: gaussLU_M overwrites a square matrix
// with its factors and records the row exchanges, then gaussLU_BackStepM solves for one right-hand
// side at a time. inverseM and detM factor a scratch copy, and powerM hands the exponent -1 to
// inverseM.
double* allocV(int n) {
  if (n <= 0) return nullptr;
  return static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(n)));
}

void freeV(double* v) { std::free(v); }

void** allocM(int rows, int cols, size_t elementSize) {
  if (rows <= 0 || cols <= 0) return nullptr;
  void** m = static_cast<void**>(std::calloc(static_cast<size_t>(rows), sizeof(void*)));
  if (!m) return nullptr;
  for (int i = 0; i < rows; ++i) {
    m[i] = std::malloc(elementSize * static_cast<size_t>(cols));
    if (!m[i]) {
      // Only the i rows obtained so far are released, along with the pointer array.
      freeM(m, i);
      return nullptr;
    }
  }
  return m;
}

void freeM(void** m, int rows) {
  if (!m) return;
  for (int i = 0; i < rows; ++i) std::free(m[i]);
  std::free(m);
}

double** kiv_allocMtmp(int rows, int cols) {
  if (rows <= 0 || cols <= 0) return nullptr;
  double** m = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<size_t>(rows)));
  double* block = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(rows) * static_cast<size_t>(cols)));
  if (!m || !block) {
    std::free(m);
    std::free(block);
    return nullptr;
  }
  for (int i = 0; i < rows; ++i) m[i] = block + static_cast<size_t>(i) * static_cast<size_t>(cols);
  return m;
}

void kiv_freeMtmp(double** m) {
  if (!m) return;
  // m[0] must still be the start of the block, so the row pointers of this form may not be
  // exchanged.
  std::free(m[0]);
  std::free(m);
}

void copyM(void** src, void** dst, int rows, int cols, size_t elementSize) {
  for (int i = 0; i < rows; ++i) std::memcpy(dst[i], src[i], elementSize * static_cast<size_t>(cols));
}

void copyMtmp(void** src, void** dst, int rows, int cols, size_t elementSize) {
  // One copy covers all rows only when both matrices are single blocks with their rows in order;
  // for separate row blocks use copyM.
  std::memcpy(dst[0], src[0], elementSize * static_cast<size_t>(rows) * static_cast<size_t>(cols));
}

// t needs cols rows of rows elements and must be apart from a, or elements would be overwritten
// before they are read.
void transM(double** a, double** t, int rows, int cols) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) t[j][i] = a[i][j];
}

void addM(double** a, double** b, double** c, int rows, int cols) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) c[i][j] = a[i][j] + b[i][j];
}

void subM(double** a, double** b, double** c, int rows, int cols) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) c[i][j] = a[i][j] - b[i][j];
}

void mulM(double** a, double** b, double** c, int n, int m, int p) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < p; ++j) {
      long double s = 0;
      for (int k = 0; k < m; ++k) s += static_cast<long double>(a[i][k]) * b[k][j];
      c[i][j] = static_cast<double>(s);
    }
}

void mulMVec(double** a, const double* x, double* y, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    double s = 0;
    for (int j = 0; j < cols; ++j) s += a[i][j] * x[j];
    y[i] = s;
  }
}

double traceM(double** a, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += a[i][i];
  return s;
}

void addMi(double** a, int rows, int cols, int k) { addMr(a, rows, cols, k); }

void addMr(double** a, int rows, int cols, double r) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a[i][j] += r;
}

void subMr(double** a, int rows, int cols, double r) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a[i][j] -= r;
}

void mulMr(double** a, int rows, int cols, double r) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a[i][j] *= r;
}

void divMr(double** a, int rows, int cols, double r) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a[i][j] /= r;
}

void absM(double** a, int rows, int cols) {
  // Negative zero is not below 0, so the second test is what turns it into plain 0.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) a[i][j] = a[i][j] < 0 ? -a[i][j] : (a[i][j] == 0 ? 0.0 : a[i][j]);
}

namespace matrixroutines_cpp {

// out = row 0, then each later row folded in.
template <class F>
int columns(double** a, double* out, int rows, int cols, F fold) {
  if (rows <= 0 || cols <= 0) return 0;
  // Starting from row 0 instead of from zeros keeps the extremes right: a column of -5 and -2 has
  // the maximum -2.
  for (int j = 0; j < cols; ++j) out[j] = a[0][j];
  for (int i = 1; i < rows; ++i)
    for (int j = 0; j < cols; ++j) fold(out[j], a[i][j]);
  return 1;
}

}  // namespace matrixroutines_cpp

int sumM(double** a, double* out, int rows, int cols) {
  return matrixroutines_cpp::columns(a, out, rows, cols, [](double& o, double v) { o += v; });
}

int meanM(double** a, double* out, int rows, int cols) {
  if (!sumM(a, out, rows, cols)) return 0;
  // rows is above 0 here, as sumM has already refused an empty matrix.
  for (int j = 0; j < cols; ++j) out[j] /= rows;
  return 1;
}

int minM(double** a, double* out, int rows, int cols) {
  return matrixroutines_cpp::columns(a, out, rows, cols, [](double& o, double v) {
    if (v < o) o = v;
  });
}

int maxM(double** a, double* out, int rows, int cols) {
  return matrixroutines_cpp::columns(a, out, rows, cols, [](double& o, double v) {
    if (v > o) o = v;
  });
}

// Works column by column: the upper factor ends on and above the diagonal, the lower one below it,
// with its diagonal of ones not stored. For rows (1, 2) and (4, 2) the scales are 1/2 and 1/4, so
// the merits 0.5 and 1 choose the second row. The result is (4, 2) and (0.25, 1.5), permutation 1,
// 1 and sign -1. On failure a may be partly overwritten.
int gaussLU_M(double** a, int n, int* permutation, long double* sign) {
  *sign = 1;
  double* scale = allocV(n);
  if (!scale) return 0;
  for (int i = 0; i < n; ++i) {
    double big = 0;
    for (int j = 0; j < n; ++j)
      if (std::fabs(a[i][j]) > big) big = std::fabs(a[i][j]);
    if (big == 0) {
      freeV(scale);
      return 0;
    }
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      long double s = a[i][j];
      for (int k = 0; k < i; ++k) s -= static_cast<long double>(a[i][k]) * a[k][j];
      a[i][j] = static_cast<double>(s);
    }
    // Starting below any real merit lets even a column of zeros choose a row; the pivot test
    // further down then rejects it.
    double best = -1;
    int r = j;
    for (int i = j; i < n; ++i) {
      long double s = a[i][j];
      for (int k = 0; k < j; ++k) s -= static_cast<long double>(a[i][k]) * a[k][j];
      a[i][j] = static_cast<double>(s);
      double merit = scale[i] * std::fabs(a[i][j]);
      if (merit >= best) {
        best = merit;
        r = i;
      }
    }
    if (r != j) {
      // Contents, not pointers: a temporary-form matrix keeps its block.
      for (int k = 0; k < n; ++k) {
        double t = a[r][k];
        a[r][k] = a[j][k];
        a[j][k] = t;
      }
      *sign = -*sign;
      // The row now at j is finished and its scale is dropped; the displaced row takes its own
      // scale along to r.
      scale[r] = scale[j];
    }
    permutation[j] = r;
    if (a[j][j] == 0) {
      freeV(scale);
      return 0;
    }
    for (int i = j + 1; i < n; ++i) a[i][j] /= a[j][j];
  }
  freeV(scale);
  return 1;
}

// Solves in place, b becoming the solution. With the factors (4, 2) and (0.25, 1.5), permutation
// 1, 1 and b = (5, 8), the forward pass gives (8, 3) and the backward pass (1, 2).
void gaussLU_BackStepM(double** lu, int n, const int* permutation, double* b) {
  int marker = -1;
  for (int i = 0; i < n; ++i) {
    int p = permutation[i];
    long double s = b[p];
    // permutation lists successive exchanges, not final positions, so b has to repeat them in the
    // same order as the factorisation.
    b[p] = b[i];
    if (marker >= 0) {
      for (int k = marker; k < i; ++k) s -= static_cast<long double>(lu[i][k]) * b[k];
    } else if (s != 0) {
      // Until the first nonzero value there is nothing to subtract, which saves work on the unit
      // columns that inverseM passes in.
      marker = i;
    }
    b[i] = static_cast<double>(s);
  }
  for (int i = n - 1; i >= 0; --i) {
    long double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= static_cast<long double>(lu[i][k]) * b[k];
    b[i] = static_cast<double>(s / lu[i][i]);
  }
}

int inverseM(double** a, double** inv, int n) {
  double** w = kiv_allocMtmp(n, n);
  int* perm = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(n > 0 ? n : 1)));
  double* col = allocV(n);
  int ok = w && perm && col;
  if (ok) {
    for (int i = 0; i < n; ++i) std::memcpy(w[i], a[i], sizeof(double) * static_cast<size_t>(n));
    long double sign = 1;
    ok = gaussLU_M(w, n, perm, &sign);
  }
  if (ok) {
    // a has only been read so far, so it can take the result itself, and it is intact when the
    // factorisation fails.
    double** out = inv ? inv : a;
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < n; ++i) col[i] = i == k ? 1.0 : 0.0;
      // Solving for column k of the identity yields column k of the inverse; the factors in w are
      // reused unchanged.
      gaussLU_BackStepM(w, n, perm, col);
      for (int i = 0; i < n; ++i) out[i][k] = col[i];
    }
  }
  kiv_freeMtmp(w);
  std::free(perm);
  freeV(col);
  return ok;
}

int detM(double** a, int n, long double* determinant) {
  if (n == 1) {
    *determinant = a[0][0];
    return 1;
  }
  if (n == 2) {
    *determinant = static_cast<long double>(a[0][0]) * a[1][1] - static_cast<long double>(a[0][1]) * a[1][0];
    return 1;
  }
  if (n == 3) {
    *determinant = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[2][0] * a[1][1]);
    return 1;
  }
  double** w = kiv_allocMtmp(n, n);
  int* perm = static_cast<int*>(std::malloc(sizeof(int) * static_cast<size_t>(n > 0 ? n : 1)));
  if (!w || !perm) {
    kiv_freeMtmp(w);
    std::free(perm);
    return 0;
  }
  for (int i = 0; i < n; ++i) std::memcpy(w[i], a[i], sizeof(double) * static_cast<size_t>(n));
  long double sign = 1;
  if (!gaussLU_M(w, n, perm, &sign)) {
    *determinant = 0;
  } else {
    // The lower factor has ones on its diagonal, so the determinant is the product of the pivots,
    // negated for an odd number of exchanges.
    long double d = sign;
    for (int i = 0; i < n; ++i) d *= w[i][i];
    *determinant = d;
  }
  kiv_freeMtmp(w);
  std::free(perm);
  return 1;
}

int powerM(double** a, double** out, int p, int n) {
  if (p == -1) return inverseM(a, out, n);
  if (p == 0) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) out[i][j] = i == j ? 1.0 : 0.0;
    return 1;
  }
  if (p < -1) return 0;
  for (int i = 0; i < n; ++i) std::memcpy(out[i], a[i], sizeof(double) * static_cast<size_t>(n));
  if (p == 1) return 1;
  double** t = kiv_allocMtmp(n, n);
  if (!t) return 0;
  for (int k = 1; k < p; ++k) {
    // The product goes to t because mulM still reads out while it writes. a is the right factor
    // each time, so out must be a different matrix. For p = 3 the loop runs twice, giving the
    // square and then the cube.
    mulM(out, a, t, n, n, n);
    for (int i = 0; i < n; ++i) std::memcpy(out[i], t[i], sizeof(double) * static_cast<size_t>(n));
  }
  kiv_freeMtmp(t);
  return 1;
}

int gaussTrans(double** a, int rows, int cols) {
  // The last row has nothing below it to clear, so it gets no pivot step.
  for (int k = 0; k + 1 < rows; ++k) {
    if (a[k][k] == 0) {
      int r = k + 1;
      while (r < rows && a[r][k] == 0) ++r;
      if (r < rows) {
        // Adding a row, unlike exchanging two, keeps the determinant and its sign. Rows (0, 2) and
        // (3, 4) become (3, 6) and (3, 4), then (3, 6) and (0, -2); both products of the diagonal
        // and the original determinant are -6.
        for (int j = 0; j < cols; ++j) a[k][j] += a[r][j];
      } else {
        int c = k + 1;
        while (c < cols && a[k][c] == 0) ++c;
        if (c >= cols) return 0;
        // The column is added in all rows, including those already reduced; there it changes only
        // entries above the diagonal, so the zeros made earlier stay.
        for (int i = 0; i < rows; ++i) a[i][k] += a[i][c];
      }
    }
    for (int r = k + 1; r < rows; ++r) {
      // The factor is taken before the loop, whose first step overwrites a[r][k]. Columns left of
      // k are already zero and are skipped.
      double f = a[r][k] / a[k][k];
      for (int j = k; j < cols; ++j) a[r][j] -= f * a[k][j];
    }
  }
  return 1;
}
