// Small matrix routines of the engine: the value statistics of a map, the
// matrix inverse and crystal coordinates.
#include "engine/util/matrix.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/shell/messages.h"

#include "engine/shell/exprwords.h"  // mapSizes, mapValueCount
#include "engine/shell/vkvars.h"

void clpamp(S_VAMP* m) {
  if (!m || !m->fi || m->bytes < 1024) return;
  int nx, ny, nz;
  mapSizes(m, &nx, &ny, &nz);
  long long n = static_cast<long long>(nx) * ny * nz;
  long long room = mapValueCount(m);  // never past the block
  if (n > room) n = room;
  if (n <= 0) return;
  float lo = m->grid[0], hi = m->grid[0];
  double sum = 0, squares = 0;
  for (long long i = 0; i < n; i++) {
    float v = m->grid[i];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
    sum += v;
    squares += static_cast<double>(v) * v;
  }
  float* header = static_cast<float*>(m->fi);
  double mean = sum / static_cast<double>(n);
  double radicand = squares / static_cast<double>(n) - mean * mean;
  header[MAP_HEADER_MIN] = lo;
  header[MAP_HEADER_MAX] = hi;
  header[MAP_HEADER_MEAN] = static_cast<float>(mean);
  header[MAP_HEADER_RMS] = radicand > 0 ? static_cast<float>(std::sqrt(radicand)) : 0.0f;
}

int mt_inverse(float* const* a, float* const* out, int n) {
  if (n <= 0) return 1;
  size_t un = static_cast<size_t>(n);
  std::vector<float> lu(un * un);
  std::vector<int> perm(un);
  for (int i = 0; i < n; i++) {
    perm[static_cast<size_t>(i)] = i;
    for (int j = 0; j < n; j++) lu[static_cast<size_t>(i) * un + static_cast<size_t>(j)] = a[i][j];
  }
  auto at = [&](int i, int j) -> float& { return lu[static_cast<size_t>(i) * un + static_cast<size_t>(j)]; };
  for (int k = 0; k < n; k++) {
    int pivot = k;
    for (int i = k + 1; i < n; i++)
      if (std::fabs(at(i, k)) > std::fabs(at(pivot, k))) pivot = i;
    // A NaN pivot is as useless as a zero one.
    if (!(std::fabs(at(pivot, k)) > 0.0f)) return wrer("[2958] cannot invert a singular matrix");
    if (pivot != k) {
      for (int j = 0; j < n; j++) std::swap(at(k, j), at(pivot, j));
      std::swap(perm[static_cast<size_t>(k)], perm[static_cast<size_t>(pivot)]);
    }
    for (int i = k + 1; i < n; i++) {
      at(i, k) /= at(k, k);
      for (int j = k + 1; j < n; j++) at(i, j) -= at(i, k) * at(k, j);
    }
  }
  // Column j of the inverse solves LU x = P e_j.
  std::vector<float> x(un);
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) {
      float sum = perm[static_cast<size_t>(i)] == j ? 1.0f : 0.0f;
      for (int k = 0; k < i; k++) sum -= at(i, k) * x[static_cast<size_t>(k)];
      x[static_cast<size_t>(i)] = sum;
    }
    for (int i = n - 1; i >= 0; i--) {
      float sum = x[static_cast<size_t>(i)];
      for (int k = i + 1; k < n; k++) sum -= at(i, k) * x[static_cast<size_t>(k)];
      x[static_cast<size_t>(i)] = sum / at(i, i);
    }
    for (int i = 0; i < n; i++) out[i][j] = x[static_cast<size_t>(i)];
  }
  return 1;
}

int invmat(float* const* a, int n) {
  if (n <= 0) return 1;
  size_t un = static_cast<size_t>(n);
  std::vector<int> mark(un, -1), rowIndex(un), colIndex(un);
  for (int step = 0; step < n; step++) {
    float big = 0.0f;
    int row = 0, col = 0;
    for (int j = 0; j < n; j++) {
      if (mark[static_cast<size_t>(j)] == 0) continue;
      for (int k = 0; k < n; k++) {
        int m = mark[static_cast<size_t>(k)];
        if (m == -1) {
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            row = j;
            col = k;
          }
        } else if (m > 0) {
          wrer("[2960] Singular matrix in g-j inversion");
        }
      }
    }
    ++mark[static_cast<size_t>(col)];
    if (row != col)
      for (int l = 0; l < n; l++) std::swap(a[row][l], a[col][l]);
    rowIndex[static_cast<size_t>(step)] = row;
    colIndex[static_cast<size_t>(step)] = col;
    if (a[col][col] == 0.0f) return wrer("[2961] Singular matrix in g-j inversion");
    float inverse = 1.0f / a[col][col];
    a[col][col] = 1.0f;
    for (int l = 0; l < n; l++) a[col][l] *= inverse;
    for (int r = 0; r < n; r++) {
      if (r == col) continue;
      float f = a[r][col];
      a[r][col] = 0.0f;
      for (int l = 0; l < n; l++) a[r][l] -= a[col][l] * f;
    }
  }
  for (int l = n - 1; l >= 0; l--) {
    int r = rowIndex[static_cast<size_t>(l)], c = colIndex[static_cast<size_t>(l)];
    if (r != c)
      for (int k = 0; k < n; k++) std::swap(a[k][r], a[k][c]);
  }
  return 1;
}

int calcFractionalCoordinates(const double* cell, float* const* out, const float* const* in, int n,
                              bool toCartesian) {
  double a = cell[0], b = cell[1], c = cell[2];
  double ca = std::cos(cell[3]), cb = std::cos(cell[4]), cg = std::cos(cell[5]), sg = std::sin(cell[5]);
  double g = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (g <= 0) return wrer("[3831] 3 crystallographic axes in plane");
  double v = std::sqrt(g);
  for (int i = 0; i < n; i++) {
    double x = in[i][0], y = in[i][1], z = in[i][2], p, q, r;
    if (toCartesian) {
      p = a * x + b * cg * y + c * cb * z;
      q = b * sg * y + c * (ca - cb * cg) / sg * z;
      r = c * v / sg * z;
    } else {
      p = x / a - cg / (a * sg) * y + (ca * cg - cb) / (a * v * sg) * z;
      q = y / (b * sg) + (cb * cg - ca) / (b * v * sg) * z;
      r = sg / (c * v) * z;
    }
    out[i][0] = static_cast<float>(p);
    out[i][1] = static_cast<float>(q);
    out[i][2] = static_cast<float>(r);
  }
  return 1;
}
