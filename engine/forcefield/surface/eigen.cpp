// Symmetric eigen solvers: one template per step for the double and the
// single-precision family, and the Eigen, moments-of-inertia and Disgeo
// bodies built from them. The QL stop test compares sums exactly, so the
// arithmetic must not be contracted or reordered.
#include "engine/forcefield/surface/eigen.h"

#include <cmath>
#include <cstdlib>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace {

bool eigenInterrupted() { return sh && sh->userInterrupt; }

// Householder reduction from the last row up. Each step turns row i into a single sub-diagonal
// element and leaves its vector u in row i and u/h in column i. The second half of the body
// multiplies these reflections together in place. Row 1 has only one element left of the diagonal,
// so it needs no reflection.
template <class T>
int tridiamt(T** a, int n, T* d, T* e) {
  for (int i = n - 1; i >= 2; i--) {
    int l = i - 1;
    T h = 0, scale = 0;
    for (int k = 0; k <= l; k++) scale += std::fabs(a[i][k]);
    // Nothing is left to eliminate in this row. h stays 0, and the d[i] = 0 stored below tells the
    // accumulation to skip the row.
    if (scale == 0) {
      e[i] = a[i][l];
    } else {
      for (int k = 0; k <= l; k++) {
        a[i][k] /= scale;
        h += a[i][k] * a[i][k];
      }
      T f = a[i][l];
      // g takes the sign opposite to f so that f - g cannot cancel. For a row (3, 4): scale 7, h =
      // 25/49, f = 4/7, g = -5/7, so e[i] = -5, the new h is 45/49 and the last element of u
      // becomes 9/7.
      T g = f >= 0 ? -std::sqrt(h) : std::sqrt(h);
      e[i] = scale * g;
      h -= f * g;
      a[i][l] = f - g;
      f = 0;
      for (int j = 0; j <= l; j++) {
        a[j][i] = a[i][j] / h;
        g = 0;
        // Only the lower triangle is current, so the elements of row j right of the diagonal are
        // read from column j instead.
        for (int k = 0; k <= j; k++) g += a[j][k] * a[i][k];
        for (int k = j + 1; k <= l; k++) g += a[k][j] * a[i][k];
        e[j] = g / h;
        f += e[j] * a[i][j];
      }
      T hh = f / (h + h);
      for (int j = 0; j <= l; j++) {
        f = a[i][j];
        // e[j] must be final before the inner loop runs, since that loop reads e[k] up to k = j.
        e[j] = g = e[j] - hh * f;
        for (int k = 0; k <= j; k++) a[j][k] -= f * e[k] + g * a[i][k];
      }
    }
    d[i] = h;
  }
  if (n >= 2) {
    e[1] = a[1][0];
    d[1] = 0;
  }
  if (n <= 0) {
    if (d) d[0] = 0;
    if (e) e[0] = 0;
    return 1;
  }
  d[0] = 0;
  e[0] = 0;
  for (int i = 0; i < n; i++) {
    if (d[i] != 0) {
      if (eigenInterrupted()) return 0;
      for (int j = 0; j < i; j++) {
        T g = 0;
        for (int k = 0; k < i; k++) g += a[i][k] * a[k][j];
        for (int k = 0; k < i; k++) a[k][j] -= g * a[k][i];
      }
    }
    // The diagonal of the tridiagonal matrix has to be saved here. The next lines turn row and
    // column i into those of the identity, which the following, larger reflection expects.
    d[i] = a[i][i];
    a[i][i] = 1;
    for (int j = 0; j < i; j++) a[j][i] = a[i][j] = 0;
  }
  return 1;
}

// The shift of one QL step: the single-precision family forms the quotient
// and its root in double.
template <class T>
T qlShift(const T* d, const T* e, int l, int m) {
  double g = (static_cast<double>(d[l + 1]) - d[l]) / (2.0 * e[l]);
  double r = std::sqrt(g * g + 1);
  return static_cast<T>(d[m] - d[l] + e[l] / (g >= 0 ? g + r : g - r));
}
template <>
double qlShift<double>(const double* d, const double* e, int l, int m) {
  double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
  double r = std::sqrt(g * g + 1);
  return d[m] - d[l] + e[l] / (g >= 0 ? g + r : g - r);
}

// z must come in holding tridiamt's transformation, because the rotations are multiplied onto its
// columns. On a 0 return d, e and z are left partly rotated.
template <class T>
int cleivuve(T* d, T* e, int n, T** z) {
  if (n < 1) return 1;
  // tridiamt stores the coupling of i - 1 and i in e[i]. The loops below want the coupling of i
  // and i + 1 there.
  for (int i = 0; i < n - 1; i++) e[i] = e[i + 1];
  e[n - 1] = 0;
  if (eigenInterrupted()) return 0;
  for (int l = 0; l < n; l++) {
    int iter = 0;
    for (;;) {
      int m = l;
      for (; m < n - 1; m++) {
        T dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        // e[m] is negligible once adding it no longer changes dd. The cast drops any extra
        // precision, which would otherwise delay the split.
        if (static_cast<T>(std::fabs(e[m]) + dd) == dd) break;
      }
      if (m == l) break;
      if (iter == 200) return wrer("[3674] Too many iterations in cleivuve [iter=200]");
      iter++;
      T g = qlShift(d, e, l, m);
      T s = 1, c = 1, p = 0;
      // One sweep of plane rotations from m - 1 up to l, each pushing the unwanted off-diagonal
      // element one place further up.
      for (int i = m - 1; i >= l; i--) {
        T f = s * e[i], b = c * e[i], r;
        if (std::fabs(f) >= std::fabs(g)) {
          c = g / f;
          r = std::sqrt(c * c + 1);
          e[i + 1] = f * r;
          s = 1 / r;
          c *= s;
        } else {
          s = f / g;
          r = std::sqrt(s * s + 1);
          e[i + 1] = g * r;
          c = 1 / r;
          s *= c;
        }
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        for (int k = 0; k < n; k++) {
          T zi = z[k][i], zi1 = z[k][i + 1];
          z[k][i + 1] = s * zi + c * zi1;
          z[k][i] = c * zi - s * zi1;
        }
      }
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
      if (eigenInterrupted()) return 0;
    }
  }
  return 1;
}

// Selection sort. The >= picks the last of equal maxima: {2, 5, 5} swaps positions 0 and 2, giving
// {5, 5, 2}.
template <class T>
void eigensort(T* d, T** z, int n) {
  for (int i = 0; i < n - 1; i++) {
    int best = i;
    for (int j = i + 1; j < n; j++)
      if (d[j] >= d[best]) best = j;
    if (best == i) continue;
    T t = d[i];
    d[i] = d[best];
    d[best] = t;
    for (int k = 0; k < n; k++) {
      t = z[k][i];
      z[k][i] = z[k][best];
      z[k][best] = t;
    }
  }
}

template <class T>
void noeive(const T* d, T** z, int rows, int cols) {
  for (int i = 0; i < cols; i++) {
    // The absolute value keeps the root real for negative eigenvalues, but the sign is lost from
    // the columns, so callers that need it must keep d.
    T f = std::sqrt(std::fabs(d[i]));
    for (int k = 0; k < rows; k++) z[k][i] *= f;
  }
}

template <class T>
void nodimt(T** a, T* means, T* diagonal, int n) {
  if (n <= 0) return;
  a[0][0] = 0;
  for (int i = 1; i < n; i++) {
    a[i][i] = 0;
    // The upper triangle is written only from the lower one, so its input values don't matter. The
    // row sums below need the full matrix.
    for (int k = 0; k < i; k++) a[i][k] = a[k][i] = static_cast<T>(-0.5) * a[i][k] * a[i][k];
  }
  T total = 0;
  for (int i = 0; i < n; i++) {
    T sum = 0;
    for (int k = 0; k < n; k++) sum += a[i][k];
    means[i] = sum / n;
    total += sum;
  }
  // The cast comes first so that n * n is formed in T and not in int.
  T grand = total / (static_cast<T>(n) * n);
  for (int k = 0; k < n; k++) {
    // Two points at distance 2 give off-diagonals -2, means -1 and grand -1, hence the matrix {1,
    // -1; -1, 1}, the products of the coordinates 1 and -1.
    for (int l = 0; l < n; l++) a[k][l] = grand - means[k] - means[l] + a[k][l];
    diagonal[k] = a[k][k];
  }
}

// Gives R_out n elements; the array or null after the allocation message.
S_VADBAY* eigenRout(int n) {
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  if (!r || type != WD_RARRAY) return nullptr;
  // size changes only after the reallocation succeeded, so it never claims more than the array
  // holds.
  if (r->size != n) {
    if (!NREALLOC(r->pt, double, n > 0 ? n : 1)) return nullptr;
    r->size = n;
  }
  return r;
}

}  // namespace

int tridiamt_d(double** a, int n, double* d, double* e) { return tridiamt(a, n, d, e); }
int tridiamt_f(float** a, int n, float* d, float* e) { return tridiamt(a, n, d, e); }
int cleivuve_d(double* d, double* e, int n, double** z) { return cleivuve(d, e, n, z); }
int cleivuve_f(float* d, float* e, int n, float** z) { return cleivuve(d, e, n, z); }
void eigensort_d(double* d, double** z, int n) { eigensort(d, z, n); }
void eigensort_f(float* d, float** z, int n) { eigensort(d, z, n); }
void noeive_d(const double* d, double** z, int rows, int cols) { noeive(d, z, rows, cols); }
void noeive_f(const float* d, float** z, int rows, int cols) { noeive(d, z, rows, cols); }
void nodimt_d(double** a, double* means, double* diagonal, int n) { nodimt(a, means, diagonal, n); }
void nodimt_f(float** a, float* means, float* diagonal, int n) { nodimt(a, means, diagonal, n); }

int vkeive(double** source, double** result, int n) {
  double* work = NNEW(double, 2LL * n);
  if (!work) return 0;
  double *e = work, *d = work + n;
  // The solver works in place, so the copy keeps source unchanged.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) result[i][j] = source[i][j];
  tridiamt_d(result, n, d, e);
  if (!cleivuve_d(d, e, n, result)) {
    free(work);
    return 0;
  }
  eigensort_d(d, result, n);
  noeive_d(d, result, n, n);
  // A missing R_out doesn't fail the call; result is complete by now.
  if (S_VADBAY* r = eigenRout(n))
    for (int i = 0; i < n; i++) r->pt[i] = d[i];
  free(work);
  return 1;
}

int vkeivu(float** source, float** result, float* work, int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) result[i][j] = source[i][j];
  // work needs 2n floats: the first half is scratch for the sub-diagonal, the second receives the
  // eigenvalues.
  tridiamt_f(result, n, work + n, work);
  return cleivuve_f(work + n, work, n, result);
}

int vkdige(float** distances, float** result, int n) {
  float* e = NNEW(float, n);
  float* d = e ? NNEW(float, n) : nullptr;
  if (!d) {
    free(e);
    return 0;
  }
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) result[i][j] = distances[i][j];
  float* means = NNEW(float, n);
  if (!means) {
    free(e);
    free(d);
    return 0;
  }
  // d only gives the diagonal somewhere to go here; tridiamt_f overwrites it.
  nodimt_f(result, means, d, n);
  free(means);
  tridiamt_f(result, n, d, e);
  cleivuve_f(d, e, n, result);  // a failed decomposition leaves what it reached
  eigensort_f(d, result, n);
  noeive_f(d, result, n, n);
  // This replaces the coordinates on the last axis, so it must follow the scaling. The sums below
  // leave out d[n - 1] as well.
  for (int i = 0; i < n; i++) result[i][n - 1] = d[i];
  double neg = 0, abs = 0;
  for (int i = 0; i < n - 1; i++) {
    if (d[i] < 0) neg -= d[i];
    abs += std::fabs(d[i]);
  }
  // Shares of axes that do not exist, or of a sum of 0, are 0.
  auto share = [&](double v) { return abs > 0 ? 100 * v / abs : 0.0; };
  // Eigenvalues 6, 3, -1, -2 give abs = 10 and neg = 1, so the shares are 10, 60, 30 and -10: a
  // negative axis keeps its sign.
  double shares[4] = {share(neg), n > 0 ? share(d[0]) : 0, n > 1 ? share(d[1]) : 0,
                      n > 2 ? share(d[2]) : 0};
  if (S_VADBAY* r = eigenRout(4))
    for (int i = 0; i < 4; i++) r->pt[i] = shares[i];
  if (settingOn("l_info"))
    wrou("  Non-Euclidean error %6.2f%s; 1st axis: %6.2f%s, 2nd axis: %6.2f%s, 3rd axis: %6.2f%s\n", shares[0], "%",
         shares[1], "%", shares[2], "%", shares[3], "%");
  free(e);
  free(d);
  return 1;
}
