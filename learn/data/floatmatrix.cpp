// FloatMatrix: storage per row, appending by reallocation, and the
// statistics and determinant through the matrix routines.
#include "learn/data/floatmatrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "learn/data/matrixroutines.h"

// Keeps a dense matrix of doubles whose rows are separate malloc blocks reached through data.
// allocate and release set up and tear down that storage, and the constructors and the empty cases
// of appendCol build on allocate. Growing an existing matrix reallocates the row blocks or the
// pointer array, fills the new cells and moves rows or cols last. Trace, determinant,
// transposition, column sums and means are left to the matrix routines, which take data as plain
// row pointers. Sizes can exist without storage, so null data is a state of its own.
void FloatMatrix::allocate(int r, int c) {
  rows = r;
  cols = c;
  data = nullptr;
  if (r <= 0 || c <= 0) return;
  data = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<size_t>(r)));
  for (int i = 0; i < r; ++i) data[i] = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(c)));
}

// The row blocks go first, since their addresses are read from data. rows and cols keep their
// values, and Transpose still swaps them after this call.
void FloatMatrix::release() {
  if (!data) return;
  for (int i = 0; i < rows; ++i) std::free(data[i]);
  std::free(data);
  data = nullptr;
}

FloatMatrix::FloatMatrix(int r, int c, bool zero) {
  allocate(r, c);
  if (data && zero)
    for (int i = 0; i < r; ++i) std::memset(data[i], 0, sizeof(double) * static_cast<size_t>(c));
}

FloatMatrix::FloatMatrix(int r, int c, double** src, bool copy) {
  rows = r;
  cols = c;
  if (!copy || r == 0 || c == 0) return;
  allocate(r, c);
  if (data)
    for (int i = 0; i < r; ++i) std::memcpy(data[i], src[i], sizeof(double) * static_cast<size_t>(c));
}

FloatMatrix::FloatMatrix(const Array<double>& a, int orientation) {
  if (orientation == 1) {
    allocate(a.count, 1);
    for (int i = 0; data && i < a.count; ++i) data[i][0] = a.block[i];
  } else {
    allocate(1, a.count);
    if (data) std::memcpy(data[0], a.block, sizeof(double) * static_cast<size_t>(a.count));
  }
}

// Passing the null test as copy gives a source without storage a counterpart with the same sizes
// and null data.
FloatMatrix::FloatMatrix(const FloatMatrix& o) : FloatMatrix(o.rows, o.cols, o.data, o.data != nullptr) {}

FloatMatrix::~FloatMatrix() { release(); }

double& FloatMatrix::q(int r, int c) {
  // A write through a bad index lands in spare and leaves the matrix alone, but later bad reads
  // return that value.
  if (!data || r < 0 || c < 0 || r >= rows || c >= cols) return spare;
  return data[r][c];
}

int FloatMatrix::swapRow(int i, int j) {
  // Exchanging the pointers moves no elements; this works because each row is its own block.
  double* t = data[i];
  data[i] = data[j];
  data[j] = t;
  return 1;
}

int FloatMatrix::swapCol(int i, int j) {
  for (int r = 0; r < rows; ++r) {
    double t = data[r][i];
    data[r][i] = data[r][j];
    data[r][j] = t;
  }
  return 1;
}

int FloatMatrix::Trim(double lo, double hi) {
  if (lo > hi || !data) return 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // NaN fails both comparisons and stays. With bounds 0 and 1, -2 becomes 0 and 1.5 becomes 1.
      if (data[r][c] < lo) data[r][c] = lo;
      else if (data[r][c] > hi) data[r][c] = hi;
    }
  return 1;
}

double FloatMatrix::trace() const {
  if (!data || rows != cols) return 0;
  return traceM(data, rows);
}

int FloatMatrix::power(double x) {
  // The element is the exponent and x the base: with x = 2, an element 3 becomes 8.
  for (int r = 0; data && r < rows; ++r)
    for (int c = 0; c < cols; ++c) data[r][c] = std::pow(x, data[r][c]);
  return 1;
}

int FloatMatrix::appendCol(const Array<double>& a) {
  if (!data) {
    allocate(a.count, 1);
    for (int i = 0; data && i < a.count; ++i) data[i][0] = a.block[i];
    return 1;
  }
  for (int r = 0; r < rows; ++r) {
    data[r] = static_cast<double*>(std::realloc(data[r], sizeof(double) * static_cast<size_t>(cols + 1)));
    data[r][cols] = a.block[r];
  }
  // The old cols is the index of the new column in each row, so it grows only after the loop.
  ++cols;
  return 1;
}

int FloatMatrix::appendCol(const FloatMatrix& o) {
  if (!data) {
    allocate(o.rows, o.cols);
    for (int r = 0; data && r < rows; ++r) std::memcpy(data[r], o.data[r], sizeof(double) * static_cast<size_t>(cols));
    return 1;
  }
  for (int r = 0; r < rows; ++r) {
    data[r] = static_cast<double*>(std::realloc(data[r], sizeof(double) * static_cast<size_t>(cols + o.cols)));
    std::memcpy(data[r] + cols, o.data[r], sizeof(double) * static_cast<size_t>(o.cols));
  }
  cols += o.cols;
  return 1;
}

int FloatMatrix::append(const FloatMatrix& o) {
  if (!data) cols = o.cols;
  if (o.rows <= 0 || cols <= 0) return 1;
  // realloc of null acts as malloc, so the first rows need no branch of their own.
  data = static_cast<double**>(std::realloc(data, sizeof(double*) * static_cast<size_t>(rows + o.rows)));
  for (int r = 0; r < o.rows; ++r) {
    data[rows + r] = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(cols)));
    std::memcpy(data[rows + r], o.data[r], sizeof(double) * static_cast<size_t>(cols));
  }
  // rows is the offset of the new rows and, when o is this matrix, also the loop bound, so it
  // changes last.
  rows += o.rows;
  return 1;
}

int FloatMatrix::append(const Array<double>& a) {
  if (!data) cols = a.count;
  if (cols <= 0) return 1;
  data = static_cast<double**>(std::realloc(data, sizeof(double*) * static_cast<size_t>(rows + 1)));
  data[rows] = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(cols)));
  std::memcpy(data[rows], a.block, sizeof(double) * static_cast<size_t>(cols));
  ++rows;
  return 1;
}

int FloatMatrix::Transpose() {
  double** t = reinterpret_cast<double**>(allocM(cols, rows, sizeof(double)));
  if (!t) return 1;
  transM(data, t, rows, cols);
  // Must run while rows is still the old count: a 2 x 3 matrix frees 2 rows here, and only then do
  // the sizes become 3 x 2.
  release();
  data = t;
  int r = rows;
  rows = cols;
  cols = r;
  return 1;
}

int FloatMatrix::Det(long double* determinant) const {
  if (!data || rows != cols) return 0;
  return detM(data, rows, determinant);
}

Array<double> FloatMatrix::atCol(int c) const {
  Array<double> a(rows);
  for (int r = 0; c >= 0 && c < cols && r < rows; ++r) a.block[r] = data[r][c];
  return a;
}

Array<double> FloatMatrix::atRow(int r) const {
  Array<double> a(cols);
  if (r >= 0 && r < rows) std::memcpy(a.block, data[r], sizeof(double) * static_cast<size_t>(cols));
  return a;
}

Array<double> FloatMatrix::Mean() const {
  Array<double> a(cols);
  if (data) meanM(data, a.block, rows, cols);
  return a;
}

Array<double> FloatMatrix::Sum(int byColumns) const {
  if (byColumns) {
    Array<double> a(cols);
    if (data) sumM(data, a.block, rows, cols);
    return a;
  }
  Array<double> a(rows);
  for (int r = 0; data && r < rows; ++r) {
    double s = 0;
    for (int c = 0; c < cols; ++c) s += data[r][c];
    a.block[r] = s;
  }
  return a;
}
