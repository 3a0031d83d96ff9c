// LU decomposition and determinants. Small matrices are expanded directly;
// larger ones are decomposed in a scratch copy.
#include "engine/util/ludet.h"

#include <cmath>
#include <cstring>

#include "engine/shell/interp/scratch.h"

namespace ludet {

// Computes determinants of float matrices and solves linear systems through LU decomposition.
// mt_det expands orders 2 to 4 by cofactors; for other positive orders it runs ludcmp on a scratch
// copy and multiplies the diagonal by the sign of the row exchanges. ludcmp overwrites its matrix
// and reorders the row pointers. lubksb relies on that reordered matrix and the matching index
// array, so ludcmp must have succeeded first.
float det3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

float det4(float** m) {
  float d = 0;
  for (int c = 0; c < 4; c++) {
    float minor[9];
    int k = 0;
    for (int r = 1; r < 4; r++)
      for (int q = 0; q < 4; q++)
        if (q != c) minor[k++] = m[r][q];
    float cof = det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
    d += (c % 2 ? -1 : 1) * m[0][c] * cof;
  }
  return d;
}

}  // namespace ludet

int ludcmp(float** a, int n, int* index, float* parity, double* work) {
  *parity = 1;
  for (int i = 0; i < n; i++) {
    double big = 0;
    for (int j = 0; j < n; j++) big = std::fmax(big, std::fabs(a[i][j]));
    if (big == 0) return 0;
    // Weighting a row by the reciprocal of its largest entry compares pivots relative to their
    // row's scale. Rows {1, 2} and {4, 4} get weights 0.5 and 0.25, hence scores 0.5 and 1 in
    // column 0, and the second row becomes the pivot.
    work[i] = 1 / big;
  }
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < j; i++) {
      double sum = a[i][j];
      for (int k = 0; k < i; k++) sum -= static_cast<double>(a[i][k]) * a[k][j];
      a[i][j] = static_cast<float>(sum);
    }
    double big = 0;
    int imax = j;
    for (int i = j; i < n; i++) {
      double sum = a[i][j];
      for (int k = 0; k < j; k++) sum -= static_cast<double>(a[i][k]) * a[k][j];
      a[i][j] = static_cast<float>(sum);
      double weight = work[i] * std::fabs(sum);
      if (weight >= big) {
        big = weight;
        imax = i;
      }
    }
    if (imax != j) {
      // Only pointers are exchanged, so the caller's row array is left in pivot order while the
      // cells stay where they were.
      float* row = a[imax];
      a[imax] = a[j];
      a[j] = row;
      *parity = -*parity;
      // Row j is settled from here on, so only the displaced row's weight has to be kept.
      work[imax] = work[j];
    }
    index[j] = imax;
    if (a[j][j] == 0) return 0;
    float pivot = a[j][j];
    for (int i = j + 1; i < n; i++) a[i][j] /= pivot;
  }
  return 1;
}

int mt_det(float** a, int n, float* det) {
  using namespace ludet;
  if (n == 2) return (*det = a[0][0] * a[1][1] - a[0][1] * a[1][0]), 1;
  if (n == 3)
    return (*det = det3(a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2])), 1;
  if (n == 4) return (*det = det4(a)), 1;
  if (n < 1) return (*det = 1), 1;
  void* mark = banew(8);
  if (!mark) return 0;
  float** copy = reinterpret_cast<float**>(bmnew(n, n, sizeof(float)));
  int* index = static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(n)));
  double* work = static_cast<double*>(banew(sizeof(double) * static_cast<size_t>(n)));
  if (!copy || !index || !work) {
    bfree(mark);
    return 0;
  }
  for (int i = 0; i < n; i++) std::memcpy(copy[i], a[i], sizeof(float) * static_cast<size_t>(n));
  float parity = 1;
  if (!ludcmp(copy, n, index, &parity, work)) {
    *det = 0;
  } else {
    double d = parity;
    for (int i = 0; i < n; i++) d *= copy[i][i];
    *det = static_cast<float>(d);
  }
  bfree(mark);
  return 1;
}

void lubksb(float* const* a, int n, const int* index, float* b) {
  int first = -1;  // the first non-zero element of b after the permutation
  for (int i = 0; i < n; i++) {
    // Replays ludcmp's exchanges on b one by one in their original order; the rows of a are
    // already exchanged.
    int ip = index[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (first >= 0)
      for (int j = first; j < i; j++) sum -= static_cast<double>(a[i][j]) * b[j];
    else if (sum != 0)
      first = i;
    // No division here: the lower factor has an implied diagonal of ones.
    b[i] = static_cast<float>(sum);
  }
  for (int i = n - 1; i >= 0; i--) {
    double sum = b[i];
    for (int j = i + 1; j < n; j++) sum -= static_cast<double>(a[i][j]) * b[j];
    b[i] = static_cast<float>(sum / a[i][i]);
  }
}
