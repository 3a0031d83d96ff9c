// Small matrix routines of the engine: the value statistics of a map, the
// matrix inverse and crystal coordinates.
#include "engine/util/matrix.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/util/ludet.h"

#include "engine/shell/vars/exprwords.h"  // mapSizes, mapValueCount
#include "engine/shell/vars/vkvars.h"

// Provides dense matrix products, transposition, trace, inversion, coordinate transforms, cell
// coordinate conversion and the value statistics of a map. Products, transforms and printing take
// flat row-major arrays; the other matrix routines take arrays of row pointers. mt_inverse works
// on a heap copy through ludcmp and lubksb, whereas invmat eliminates within the caller's matrix.
// Singular matrices and coplanar axes are reported through wrer, whose result is returned.
void mt_mul(double* c, const double* a, const double* b, int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      double sum = 0;
      for (int k = 0; k < n; k++) sum += a[i * n + k] * b[k * n + j];
      // Written while a and b are still being read, so c must not overlap either of them.
      c[i * n + j] = sum;
    }
}

void mt_mul4(double* c, const double* a, const double* b) { mt_mul(c, a, b, 4); }

void mt_mul4f(float* c, const float* a, const float* b) {
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float sum = 0;
      for (int k = 0; k < 4; k++) sum += a[i * 4 + k] * b[k * 4 + j];
      c[i * 4 + j] = sum;
    }
}

// d needs `columns` rows of `rows` entries and must be separate from s: in place, {1, 2}, {3, 4}
// would end with 2 in both off-diagonal cells.
void transposeMatrix(int* const* d, const int* const* s, int rows, int columns) {
  for (int i = 0; i < rows; i++)
    for (int k = 0; k < columns; k++) d[k][i] = s[i][k];
}

float clMatrixTrace(const float* const* a, int n, float* trace) {
  float sum = 0;
  for (int i = 0; i < n; i++) sum += a[i][i];
  if (trace) *trace = sum;
  return sum;
}

void gensym1(const double* r, double* ox, double* oy, double* oz, double x, double y, double z) {
  *ox = r[0] * x + r[1] * y + r[2] * z + r[3];
  *oy = r[4] * x + r[5] * y + r[6] * z + r[7];
  *oz = r[8] * x + r[9] * y + r[10] * z + r[11];
}

// Applies the transpose of the 3 x 3 part and ignores the translation in r[3], r[7] and r[11]. For
// a pure rotation this turns a direction back from what gensym1 does to it.
void gensym0(const double* r, double* ox, double* oy, double* oz, double x, double y, double z) {
  *ox = r[0] * x + r[4] * y + r[8] * z;
  *oy = r[1] * x + r[5] * y + r[9] * z;
  *oz = r[2] * x + r[6] * y + r[10] * z;
}

void mt_show(const char* title, const double* a, int n) {
  for (int i = 0; i < n; i++) {
    wrou("\n%s> %10.6f", title, a[i * n]);
    for (int j = 1; j < n; j++) wrou(" %10.6f", a[i * n + j]);
  }
  wrou("\n");
}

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
  // Mean square minus squared mean, so the stored RMS is the deviation from the mean: values 1 and
  // 3 give 5 - 4 = 1. Rounding can push a constant map slightly below zero, hence the test before
  // the root.
  double radicand = squares / static_cast<double>(n) - mean * mean;
  header[MAP_HEADER_MIN] = lo;
  header[MAP_HEADER_MAX] = hi;
  header[MAP_HEADER_MEAN] = static_cast<float>(mean);
  header[MAP_HEADER_RMS] = radicand > 0 ? static_cast<float>(std::sqrt(radicand)) : 0.0f;
}

int mt_inverse(float* const* a, float* const* out, int n) {
  if (n <= 0) return 1;
  // Heap work space: callers need no shell (and no scratch area) for it.
  size_t un = static_cast<size_t>(n);
  std::vector<float> cells(un * un), column(un);
  std::vector<float*> lu(un);
  std::vector<int> index(un);
  std::vector<double> work(un);
  for (size_t i = 0; i < un; i++) {
    lu[i] = &cells[i * un];
    // The copy keeps a unchanged and lets out share its rows, since out is written only after the
    // decomposition.
    std::memcpy(lu[i], a[i], sizeof(float) * un);
  }
  float parity = 1;
  if (!ludcmp(lu.data(), n, index.data(), &parity, work.data()))
    return wrer("[2958] cannot invert a singular matrix");
  // Solving for the unit vector j yields column j of the inverse.
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < n; i++) column[static_cast<size_t>(i)] = i == j ? 1.0f : 0.0f;
    lubksb(lu.data(), n, index.data(), column.data());
    for (int i = 0; i < n; i++) out[i][j] = column[static_cast<size_t>(i)];
  }
  return 1;
}

int invmat(float* const* a, int n) {
  if (n <= 0) return 1;
  size_t un = static_cast<size_t>(n);
  // A mark of -1 is a column still to be pivoted, 0 one already done. The row and column of each
  // pivot are recorded to undo the exchanges at the end.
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
          // A column pivoted twice: the matrix is singular, and going on
          // would hand back garbage as a success.
          return wrer("[2960] Singular matrix in g-j inversion");
        }
      }
    }
    ++mark[static_cast<size_t>(col)];
    // Values are swapped rather than pointers, so the caller's row array keeps its order.
    if (row != col)
      for (int l = 0; l < n; l++) std::swap(a[row][l], a[col][l]);
    rowIndex[static_cast<size_t>(step)] = row;
    colIndex[static_cast<size_t>(step)] = col;
    if (a[col][col] == 0.0f) return wrer("[2961] Singular matrix in g-j inversion");
    float inverse = 1.0f / a[col][col];
    // Storing 1 before scaling leaves the reciprocal in the pivot cell, where the inverse builds
    // up: a pivot of 4 becomes 0.25. The zero stored in the other rows below serves the same
    // purpose.
    a[col][col] = 1.0f;
    for (int l = 0; l < n; l++) a[col][l] *= inverse;
    for (int r = 0; r < n; r++) {
      if (r == col) continue;
      float f = a[r][col];
      a[r][col] = 0.0f;
      for (int l = 0; l < n; l++) a[r][l] -= a[col][l] * f;
    }
  }
  // Row exchanges during elimination become column exchanges of the inverse, undone last to first.
  // {0, 2}, {4, 0} pivots on 4 at row 1, column 0, reduces to {0.25, 0}, {0, 0.5}, and swapping
  // the columns gives {0, 0.25}, {0.5, 0}.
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
  // The squared volume of a cell with unit edges and these angles, in radians: 1 when all are
  // right angles, 0 when the axes are coplanar.
  double g = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  if (g <= 0) return wrer("[3831] 3 crystallographic axes in plane");
  double v = std::sqrt(g);
  for (int i = 0; i < n; i++) {
    double x = in[i][0], y = in[i][1], z = in[i][2], p, q, r;
    if (toCartesian) {
      // The first axis lies along x and the second in the xy plane, so the matrix is upper
      // triangular; the other branch is its inverse.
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
