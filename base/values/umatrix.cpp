// The dense matrix UMatrix and its payload MatrixDSO: storage layout and
// growth, construction and copy-on-write, reductions, fills, arithmetic and
// products, and the binary form. Instantiated for int and double, and for
// float with construction, resizing, copying and release.
#include "base/values/umatrix.h"

#include <climits>  // for INT_MAX
#include <cmath>    // for fabs
#include <cstdlib>  // for realloc, free
#include <cstring>  // for memcpy
#include <new>      // for bad_alloc

#include "base/io/ubinstream.h"
#include "base/values/extreal.h"     // for RRange
#include "base/values/gvectorbin.h"  // for KivBinElement_h
#include "base/values/kivctools.h"   // for iirnnu_, dbrnnu_
#include "base/values/numvector.h"

namespace {

// An element count held in 32 bits; larger requests are exhausted memory,
// refused before anything is allocated.
int checkedSlots(long long n) {
  if (n < 0 || n > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(n);
}

long long triangleCount(long long n) { return n * (n + 1) / 2; }

// Element arithmetic. Integer results wrap (computed unsigned), so sums and
// products of stored integers never overflow into undefined behaviour.
template <class T>
struct ElementArith {
  static T add(T a, T b) { return a + b; }
  static T sub(T a, T b) { return a - b; }
  static T mul(T a, T b) { return a * b; }
  static T div(T a, T b) { return a / b; }
  static T abs(T a) { return std::fabs(a); }
};

template <>
struct ElementArith<int> {
  static unsigned u(int a) { return static_cast<unsigned>(a); }
  static int add(int a, int b) { return static_cast<int>(u(a) + u(b)); }
  static int sub(int a, int b) { return static_cast<int>(u(a) - u(b)); }
  static int mul(int a, int b) { return static_cast<int>(u(a) * u(b)); }
  // INT_MIN / -1 wraps to INT_MIN instead of trapping.
  static int div(int a, int b) { return b == -1 ? static_cast<int>(0u - u(a)) : a / b; }
  static int abs(int a) { return a < 0 ? static_cast<int>(0u - u(a)) : a; }
};

int randomElement(int low, int high) {
  // high + 1 in long: high may be INT_MAX.
  return static_cast<int>(iirnnu_(low, static_cast<long>(high) + 1));
}
double randomElement(double low, double high) { return dbrnnu_(low, high); }

}  // namespace

// ---- payload ----

template <class T>
MatrixDSO<T>::MatrixDSO(int r, int c)
    : vectors(nullptr), nRows(r), nCols(c), allocated(0), capacity(0), kind(Full), refCount(1) {
  if (r > 0 && c > 0) layOut(r, c);
}

template <class T>
MatrixDSO<T>::~MatrixDSO() {
  freeStorage();
}

template <class T>
void MatrixDSO<T>::freeStorage() {
  if (vectors) {
    std::free(vectors[0]);
    delete[] vectors;
  }
  vectors = nullptr;
  allocated = 0;
  capacity = 0;
}

// Lays the block out for cap rows of cols columns (the triangle's size
// depends on cap alone), reallocating in place so that the prefix of the
// block is kept. Nothing changes when an allocation fails. Without any slot
// to hold, the storage is released; the capacity is 0 exactly when there is
// no block.
template <class T>
void MatrixDSO<T>::layOut(int cap, int cols) {
  long long want = kind == LowerTriangle ? triangleCount(cap) : static_cast<long long>(cap) * cols;
  if (cap <= 0 || want <= 0) {
    freeStorage();
    nCols = cols;
    return;
  }
  int n = checkedSlots(want);
  T** table = new T*[cap];
  void* p = std::realloc(vectors ? vectors[0] : nullptr, sizeof(T) * static_cast<size_t>(n));
  if (!p) {
    delete[] table;
    throw std::bad_alloc();
  }
  delete[] vectors;
  T* block = static_cast<T*>(p);
  long long start = 0;
  for (int i = 0; i < cap; ++i) {
    table[i] = block + start;
    start += kind == LowerTriangle ? i + 1 : cols;
  }
  vectors = table;
  allocated = n;
  capacity = cap;
  nCols = cols;
}

template <class T>
MatrixDSO<T>* MatrixDSO<T>::makeLT(int n) {
  MatrixDSO* p = new MatrixDSO(0, 0);
  p->kind = LowerTriangle;
  p->nRows = n;
  p->nCols = n;
  try {
    if (n > 0) p->layOut(n, n);
  } catch (...) {
    delete p;
    throw;
  }
  return p;
}

template <class T>
MatrixDSO<T>* MatrixDSO<T>::makeCopy() const {
  MatrixDSO* c = new MatrixDSO(0, 0);
  c->kind = kind;
  c->nRows = nRows;
  c->nCols = nCols;
  int n = storedCount();
  if (n > 0) {
    try {
      c->layOut(nRows, nCols);
    } catch (...) {
      delete c;
      throw;
    }
    std::memcpy(c->vectors[0], vectors[0], sizeof(T) * static_cast<size_t>(n));
  }
  return c;
}

// A block always covers its rows (capacity >= rows), so the count never
// reaches beyond the allocated slots.
template <class T>
int MatrixDSO<T>::storedCount() const {
  if (!vectors || nRows <= 0) return 0;
  if (kind == LowerTriangle) return static_cast<int>(triangleCount(nRows));
  return nCols > 0 ? nRows * nCols : 0;
}

// The capacity for n rows beyond the current one: n + n/2 + 1 for a first
// block, else the larger of n and rows + rows/2 + 1.
template <class T>
int MatrixDSO<T>::grownCapacity(int n) const {
  long long cap = static_cast<long long>(n) + n / 2 + 1;
  if (capacity > 0) {
    long long grown = static_cast<long long>(nRows) + nRows / 2 + 1;
    cap = grown > n ? grown : n;
  }
  return checkedSlots(cap);
}

template <class T>
void MatrixDSO<T>::reallocateRows(int n) {
  // Without columns and without a block there is nothing to lay out; a
  // triangle that keeps a block must grow it to cover the rows.
  if (n > capacity && !(nCols == 0 && !vectors)) layOut(grownCapacity(n), nCols);
  nRows = n;
}

template <class T>
void MatrixDSO<T>::resizeCols(int c) {
  if (c == nCols) return;
  if (c == 0 || nRows <= 0) {
    freeStorage();
    nCols = c;
    return;
  }
  layOut(nRows, c);
}

// Full rows start every nCols elements, so a new column count lays the row
// starts (and the block size) out again, in one step with the room for n
// rows; the block keeps its bytes. A failed allocation changes nothing.
template <class T>
void MatrixDSO<T>::growSquare(int n) {
  if (kind == Full && nCols != n && capacity > 0) {
    layOut(n > capacity ? grownCapacity(n) : capacity, n);
    nRows = n;
    return;
  }
  int oldCols = nCols;
  nCols = n;
  try {
    reallocateRows(n);
  } catch (...) {
    nCols = oldCols;
    throw;
  }
}

template <class T>
void MatrixDSO<T>::release(MatrixDSO* p) {
  if (p && --p->refCount == 0) delete p;
}

// ---- construction, assignment and release ----

template <class T>
UMatrix<T>::UMatrix(int rows, int cols) : d(new MatrixDSO<T>(rows, cols)) {}

template <class T>
UMatrix<T>::UMatrix(int rows, int cols, T value) : d(new MatrixDSO<T>(rows, cols)) {
  setAll(value);
}

template <class T>
UMatrix<T>& UMatrix<T>::operator=(const UMatrix& o) {
  if (d == o.d) return *this;
  if (o.d) ++o.d->refCount;
  MatrixDSO<T>::release(d);
  d = o.d;
  return *this;
}

template <class T>
void UMatrix<T>::nullify() {
  MatrixDSO<T>::release(d);
  d = nullptr;
}

template <class T>
void UMatrix<T>::unlink() {
  if (!d || d->refCount == 1) return;
  MatrixDSO<T>* c = d->makeCopy();
  --d->refCount;
  d = c;
}

template <class T>
bool UMatrix<T>::qCreate_h(int rows, int cols) {
  d = new MatrixDSO<T>(rows, cols);
  return true;
}

template <class T>
void UMatrix<T>::uResize(int rows, int cols) {
  MatrixDSO<T>* n = new MatrixDSO<T>(rows, cols);
  MatrixDSO<T>::release(d);
  d = n;
}

template <class T>
void UMatrix<T>::uResize(int rows, int cols, T value) {
  uResize(rows, cols);
  setAll(value);
}

template <class T>
UMatrix<T> UMatrix<T>::makeLT(int n) {
  return UMatrix(MatrixDSO<T>::makeLT(n));
}

template <class T>
UMatrix<T> UMatrix<T>::idMatrix(int n) {
  UMatrix m(n, n, T(0));
  m.setDiagonalAll(T(1));
  return m;
}

template <class T>
UMatrix<T> UMatrix<T>::copy(int rows, int cols, const T* const* rowPointers) {
  UMatrix m(rows, cols);
  if (m.elements() == 0) return m;
  for (int i = 0; i < rows; ++i)
    std::memcpy(m.d->vectors[i], rowPointers[i], sizeof(T) * static_cast<size_t>(cols));
  return m;
}

template <class T>
UMatrix<T> UMatrix<T>::oneRow(const NumVector<T>& v) {
  UMatrix m(1, v.size());
  if (m.elements() > 0)
    std::memcpy(m.d->vectors[0], v.data(), sizeof(T) * static_cast<size_t>(v.size()));
  return m;
}

template <class T>
UMatrix<T> UMatrix<T>::oneColumn(const NumVector<T>& v) {
  UMatrix m(v.size(), 1);
  if (m.elements() > 0)
    std::memcpy(m.d->vectors[0], v.data(), sizeof(T) * static_cast<size_t>(v.size()));
  return m;
}

template <class T>
UMatrix<T> UMatrix<T>::outerProduct(const NumVector<T>& u, const NumVector<T>& v) {
  UMatrix m(u.size(), v.size());
  if (m.elements() == 0) return m;
  for (int i = 0; i < u.size(); ++i)
    for (int j = 0; j < v.size(); ++j) m.d->vectors[i][j] = ElementArith<T>::mul(u[i], v[j]);
  return m;
}

template <class T>
UMatrix<T> UMatrix<T>::randomInRange(int rows, int cols, T low, T high) {
  if (rows < 0 || cols < 0) return UMatrix();
  UMatrix m(rows, cols);
  T* b = m.d->vectors ? m.d->vectors[0] : nullptr;
  for (int i = 0; i < m.elements(); ++i) b[i] = randomElement(low, high);
  return m;
}

// ---- rows and columns ----
//
// The operations that address full storage reach element (i, j) through the
// row starts. For full storage that is the block stepped by the column
// count; it also keeps every access of a square triangle inside its block.

template <class T>
NumVector<T> UMatrix<T>::getRow(int r) const {
  int n = cols() > 0 ? cols() : 0;
  NumVector<T> out(n);
  if (n > 0 && d->vectors)
    std::memcpy(out.refData(), d->vectors[r], sizeof(T) * static_cast<size_t>(n));
  return out;
}

template <class T>
NumVector<T> UMatrix<T>::getCol(int c) const {
  int n = rows() > 0 ? rows() : 0;
  NumVector<T> out(n);
  if (n > 0 && d->vectors) {
    T* p = out.refData();
    for (int i = 0; i < n; ++i) p[i] = d->vectors[i][c];
  }
  return out;
}

// ---- reductions ----

template <class T>
T UMatrix<T>::trace() const {
  int n = maxRank();
  T s = T(0);
  if (n <= 0 || !d->vectors) return s;
  for (int k = 0; k < n; ++k) s = ElementArith<T>::add(s, d->vectors[k][k]);
  return s;
}

template <class T>
T UMatrix<T>::sum() const {
  T s = T(0);
  for (int i = 0; i < elements(); ++i) s = ElementArith<T>::add(s, el(i));
  return s;
}

template <class T>
T UMatrix<T>::sumOfSquares() const {
  T s = T(0);
  for (int i = 0; i < elements(); ++i) s = ElementArith<T>::add(s, ElementArith<T>::mul(el(i), el(i)));
  return s;
}

template <class T>
T UMatrix<T>::sumAbs() const {
  T s = T(0);
  for (int i = 0; i < elements(); ++i) s = ElementArith<T>::add(s, ElementArith<T>::abs(el(i)));
  return s;
}

template <class T>
T UMatrix<T>::range() const {
  T lo, hi;
  if (elements() < 2 || !getMinMax(&lo, &hi)) return T(0);
  return ElementArith<T>::sub(hi, lo);
}

template <class T>
T UMatrix<T>::getMin(int* index) const {
  int n = elements();
  if (n == 0) return T(0);
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (el(i) < el(best)) best = i;
  if (index) *index = best;
  return el(best);
}

template <class T>
T UMatrix<T>::getMax(int* index) const {
  int n = elements();
  if (n == 0) return T(0);
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (el(i) > el(best)) best = i;
  if (index) *index = best;
  return el(best);
}

// A running extreme that is NaN (x != x; never for integers) gives way to
// the next element, so one NaN does not hide the real extremes.
template <class T>
bool UMatrix<T>::getMinMax(T* minOut, T* maxOut) const {
  int n = elements();
  if (n == 0) return false;
  T lo = el(0), hi = el(0);
  for (int i = 1; i < n; ++i) {
    T x = el(i);
    if (x < lo || lo != lo) lo = x;
    if (x > hi || hi != hi) hi = x;
  }
  if (minOut) *minOut = lo;
  if (maxOut) *maxOut = hi;
  return true;
}

template <class T>
RRange UMatrix<T>::getRange() const {
  T lo, hi;
  if (!getMinMax(&lo, &hi)) return RRange();
  return RRange(static_cast<double>(lo), static_cast<double>(hi));
}

template <class T>
T UMatrix<T>::getRowMin(int r, int* colOut) const {
  if (cols() <= 0 || !d->vectors) return T(0);
  const T* row = d->vectors[r];
  int best = 0;
  for (int j = 1; j < d->nCols; ++j)
    if (row[j] < row[best]) best = j;
  if (colOut) *colOut = best;
  return row[best];
}

template <class T>
T UMatrix<T>::getRowMax(int r, int* colOut) const {
  if (cols() <= 0 || !d->vectors) return T(0);
  const T* row = d->vectors[r];
  int best = 0;
  for (int j = 1; j < d->nCols; ++j)
    if (row[j] > row[best]) best = j;
  if (colOut) *colOut = best;
  return row[best];
}

template <class T>
T UMatrix<T>::getColMin(int c, int* rowOut) const {
  if (rows() <= 0 || !d->vectors) return T(0);
  int best = 0;
  for (int i = 1; i < d->nRows; ++i)
    if (d->vectors[i][c] < d->vectors[best][c]) best = i;
  if (rowOut) *rowOut = best;
  return d->vectors[best][c];
}

template <class T>
T UMatrix<T>::getColMax(int c, int* rowOut) const {
  if (rows() <= 0 || !d->vectors) return T(0);
  int best = 0;
  for (int i = 1; i < d->nRows; ++i)
    if (d->vectors[i][c] > d->vectors[best][c]) best = i;
  if (rowOut) *rowOut = best;
  return d->vectors[best][c];
}

// ---- filling ----

template <class T>
void UMatrix<T>::setAll(T v) {
  if (!d) return;
  unlink();
  T* b = d->vectors ? d->vectors[0] : nullptr;
  for (int i = 0; i < elements(); ++i) b[i] = v;
}

template <class T>
void UMatrix<T>::setRowAll(T v, int r) {
  if (!d) return;
  unlink();
  if (cols() > 0 && d->vectors) setFields_h(v, d->nCols, d->vectors[r], 1);
}

template <class T>
void UMatrix<T>::setColumnAll(T v, int c) {
  if (!d) return;
  unlink();
  if (!d->vectors) return;
  for (int i = 0; i < d->nRows; ++i) d->vectors[i][c] = v;
}

template <class T>
void UMatrix<T>::setDiagonalAll(T v) {
  if (!d) return;
  unlink();
  int n = maxRank();
  if (!d->vectors) return;
  for (int k = 0; k < n; ++k) d->vectors[k][k] = v;
}

template <class T>
void UMatrix<T>::setDiagonalMatrix(T v) {
  setAll(T(0));
  setDiagonalAll(v);
}

template <class T>
void UMatrix<T>::setRow(int r, const T* values) {
  if (!d) return;
  unlink();
  if (cols() > 0 && d->vectors)
    std::memcpy(d->vectors[r], values, sizeof(T) * static_cast<size_t>(d->nCols));
}

// A vector shorter than the row fills only its own count.
template <class T>
void UMatrix<T>::setRow(int r, const NumVector<T>& v) {
  if (!d) return;
  unlink();
  int n = v.size() < cols() ? v.size() : cols();
  if (n > 0 && d->vectors) std::memcpy(d->vectors[r], v.data(), sizeof(T) * static_cast<size_t>(n));
}

template <class T>
void UMatrix<T>::setCol(int c, const T* values) {
  if (!d) return;
  unlink();
  if (!d->vectors) return;
  for (int i = 0; i < d->nRows; ++i) d->vectors[i][c] = values[i];
}

template <class T>
void UMatrix<T>::setCol(int c, const NumVector<T>& v) {
  if (!d) return;
  unlink();
  int n = v.size() < rows() ? v.size() : rows();
  if (!d->vectors) return;
  for (int i = 0; i < n; ++i) d->vectors[i][c] = v[i];
}

template <class T>
void UMatrix<T>::setFields_h(T v, int count, T* start, int step) {
  for (long long k = 0; k < count; ++k) start[k * step] = v;
}

// ---- shape changes ----

template <class T>
void UMatrix<T>::resize(int rows, int cols) {
  if (!d) {
    d = new MatrixDSO<T>(rows, cols);
    return;
  }
  if (d->nRows == rows && d->nCols == cols) return;
  if (d->nRows == rows) {
    unlink();
    d->resizeCols(cols);
    return;
  }
  uResize(rows, cols);
}

template <class T>
void UMatrix<T>::resize(int rows, int cols, T value) {
  resize(rows, cols);
  setAll(value);
}

template <class T>
void UMatrix<T>::resizeRows(int rows) {
  if (d->nRows == rows) return;
  uResize(rows, d->nCols);
}

template <class T>
void UMatrix<T>::growRowsTo(int n) {
  if (!d) {
    d = new MatrixDSO<T>(n, 0);
    return;
  }
  unlink();
  d->reallocateRows(n);
}

template <class T>
void UMatrix<T>::growSquareTo(int n) {
  if (!d) {
    d = new MatrixDSO<T>(n, n);
    return;
  }
  unlink();
  d->growSquare(n);
}

// ---- arithmetic and products ----

template <class T>
void UMatrix<T>::applyScalar(T (*op)(T, T), T x) {
  if (!d) return;
  unlink();
  T* b = d->vectors ? d->vectors[0] : nullptr;
  for (int i = 0; i < elements(); ++i) b[i] = op(b[i], x);
}

// By block position over the elements both matrices store; o may be this
// matrix, so its payload is held across the detach.
template <class T>
void UMatrix<T>::applyMatrix(T (*op)(T, T), const UMatrix& o) {
  if (!d) return;
  UMatrix keep(o);
  unlink();
  int n = elements() < keep.elements() ? elements() : keep.elements();
  T* b = d->vectors ? d->vectors[0] : nullptr;
  for (int i = 0; i < n; ++i) b[i] = op(b[i], keep.el(i));
}

template <class T>
UMatrix<T>& UMatrix<T>::operator+=(T x) {
  applyScalar(ElementArith<T>::add, x);
  return *this;
}

template <class T>
UMatrix<T>& UMatrix<T>::operator-=(T x) {
  applyScalar(ElementArith<T>::sub, x);
  return *this;
}

template <class T>
UMatrix<T>& UMatrix<T>::operator*=(T x) {
  applyScalar(ElementArith<T>::mul, x);
  return *this;
}

template <class T>
UMatrix<T>& UMatrix<T>::operator/=(T x) {
  applyScalar(ElementArith<T>::div, x);
  return *this;
}

template <class T>
UMatrix<T> UMatrix<T>::operator+(T x) const {
  UMatrix r(*this);
  r += x;
  return r;
}

template <class T>
UMatrix<T> UMatrix<T>::operator-(T x) const {
  UMatrix r(*this);
  r -= x;
  return r;
}

template <class T>
UMatrix<T> UMatrix<T>::operator*(T x) const {
  UMatrix r(*this);
  r *= x;
  return r;
}

template <class T>
UMatrix<T> UMatrix<T>::operator/(T x) const {
  UMatrix r(*this);
  r /= x;
  return r;
}

template <class T>
UMatrix<T>& UMatrix<T>::operator+=(const UMatrix& o) {
  applyMatrix(ElementArith<T>::add, o);
  return *this;
}

template <class T>
UMatrix<T>& UMatrix<T>::operator-=(const UMatrix& o) {
  applyMatrix(ElementArith<T>::sub, o);
  return *this;
}

template <class T>
UMatrix<T> UMatrix<T>::operator+(const UMatrix& o) const {
  UMatrix r(*this);
  r += o;
  return r;
}

template <class T>
UMatrix<T> UMatrix<T>::operator-(const UMatrix& o) const {
  UMatrix r(*this);
  r -= o;
  return r;
}

// Sizes are not compared; the inner loop runs over the counts both share,
// so mismatched operands give a wrong product but read nothing outside.
template <class T>
UMatrix<T> UMatrix<T>::mul(const UMatrix& a, const UMatrix& b) {
  UMatrix r(a.rows(), b.cols(), T(0));
  int inner = a.cols() < b.rows() ? a.cols() : b.rows();
  if (r.elements() == 0 || inner <= 0) return r;
  for (int i = 0; i < a.rows(); ++i) {
    T* out = r.d->vectors[i];
    for (int l = 0; l < inner; ++l) {
      T x = a.at(i, l);
      const T* row = b.d->vectors[l];
      for (int k = 0; k < b.cols(); ++k) out[k] = ElementArith<T>::add(out[k], ElementArith<T>::mul(x, row[k]));
    }
  }
  return r;
}

template <class T>
UMatrix<T>& UMatrix<T>::operator*=(const UMatrix& o) {
  *this = mul(*this, o);
  return *this;
}

template <class T>
NumVector<T> UMatrix<T>::mul(const NumVector<T>& v, const UMatrix& a) {
  if (v.size() != a.rows()) return NumVector<T>();
  int n = a.cols() > 0 ? a.cols() : 0;
  NumVector<T> w(n, T(0));
  if (n == 0 || a.rows() == 0) return w;
  // Row pointers and factors held in locals: the stores into w cannot then
  // be taken to change the rows, and the inner loop vectorises.
  T* p = w.refData();
  for (int i = 0; i < a.rows(); ++i) {
    const T* row = a.d->vectors[i];
    const T vi = v[i];
    for (int j = 0; j < n; ++j) p[j] = ElementArith<T>::add(p[j], ElementArith<T>::mul(vi, row[j]));
  }
  return w;
}

template <class T>
NumVector<T> UMatrix<T>::mul(const UMatrix& a, const NumVector<T>& v) {
  if (v.size() != a.cols()) return NumVector<T>();
  int n = a.rows() > 0 ? a.rows() : 0;
  NumVector<T> w(n, T(0));
  if (n == 0 || a.cols() == 0) return w;
  T* p = w.refData();
  const T* x = v.data();
  const int m = a.cols();
  for (int i = 0; i < n; ++i) {
    const T* row = a.d->vectors[i];
    T s = p[i];
    for (int k = 0; k < m; ++k) s = ElementArith<T>::add(s, ElementArith<T>::mul(row[k], x[k]));
    p[i] = s;
  }
  return w;
}

template <class T>
void UMatrix<T>::deflateBy(const NumVector<T>& v) {
  NumVector<T> w = mul(v, *this);
  if (!d || w.isNull() || elements() == 0) return;
  unlink();
  const T* wp = w.data();
  for (int i = 0; i < d->nRows; ++i) {
    T* row = d->vectors[i];
    const T vi = v[i];
    for (int j = 0; j < d->nCols; ++j) row[j] = ElementArith<T>::sub(row[j], ElementArith<T>::mul(vi, wp[j]));
  }
}

template <class T>
UMatrix<T> UMatrix<T>::transposed() const {
  if (!d) return UMatrix();
  UMatrix t(d->nCols, d->nRows);
  if (t.elements() == 0 || !d->vectors) return t;
  for (int i = 0; i < d->nRows; ++i)
    for (int j = 0; j < d->nCols; ++j) t.d->vectors[j][i] = d->vectors[i][j];
  return t;
}

template <class T>
void UMatrix<T>::swapRows(int r1, int r2) {
  if (r1 == r2 || !d) return;
  unlink();
  if (!d->vectors) return;
  for (int j = 0; j < d->nCols; ++j) {
    T t = d->vectors[r1][j];
    d->vectors[r1][j] = d->vectors[r2][j];
    d->vectors[r2][j] = t;
  }
}

template <class T>
void UMatrix<T>::swapColumns(int c1, int c2) {
  if (c1 == c2 || !d) return;
  unlink();
  if (!d->vectors) return;
  for (int i = 0; i < d->nRows; ++i) {
    T t = d->vectors[i][c1];
    d->vectors[i][c1] = d->vectors[i][c2];
    d->vectors[i][c2] = t;
  }
}

// A full matrix of fill with each stored (i, j), j <= i, copied to (i, j)
// when lower is set and to (j, i) when upper is set. Only the elements at or
// below the diagonal are read, through the row starts, so both kinds serve.
template <class T>
UMatrix<T> UMatrix<T>::fullFromLower(T fill, bool lower, bool upper) const {
  if (!d) return UMatrix();
  UMatrix f(d->nRows, d->nCols, fill);
  if (f.elements() == 0 || !d->vectors) return f;
  for (int i = 0; i < d->nRows; ++i) {
    for (int j = 0; j <= i && j < d->nCols; ++j) {
      T x = d->vectors[i][j];
      if (lower) f.d->vectors[i][j] = x;
      if (upper && i < d->nCols) f.d->vectors[j][i] = x;
    }
  }
  return f;
}

template <class T>
UMatrix<T> UMatrix<T>::fullMatrix() const {
  if (isFull()) return *this;
  return fullFromLower(T(0), true, false);
}

template <class T>
UMatrix<T> UMatrix<T>::fullSymm() const {
  return fullFromLower(T(0), true, true);
}

template <class T>
UMatrix<T> UMatrix<T>::fullLT(T fill) const {
  return fullFromLower(fill, true, false);
}

template <class T>
UMatrix<T> UMatrix<T>::fullUT(T fill) const {
  return fullFromLower(fill, false, true);
}

template <class T>
bool UMatrix<T>::operator==(const UMatrix& o) const {
  if (!hasSameSize(o)) return false;
  int n = elements();
  if (n != o.elements()) return false;
  for (int i = 0; i < n; ++i)
    if (!(el(i) == o.el(i))) return false;
  return true;
}

// ---- binary form ----

// A matrix whose storage does not hold the element count its kind implies
// (possible only after misuse of the growth calls) is refused: a reader
// could not take its bytes back.
template <class T>
bool UMatrix<T>::writeBinary(OBinStream* s) const {
  if (!d) return s->writePackedNull();
  if (!hasGoodSize()) return false;
  long long expect = d->kind == MatrixDSO<T>::LowerTriangle
                         ? triangleCount(d->nRows)
                         : static_cast<long long>(d->nRows) * d->nCols;
  int n = elements();
  if (expect != n) return false;
  if (!s->writePackedLength(d->nRows) || !s->writePackedLength(d->nCols) ||
      !s->write2(static_cast<unsigned short>(d->kind)))
    return false;
  for (int i = 0; i < n; ++i)
    if (!KivBinElement_h<T>::write(s, el(i))) return false;
  return true;
}

// The header is checked in full before anything is allocated: the counts,
// the kind (0 or 1; a triangle must be square, as makeLT lays it out), an
// element count that fits 32 bits and bytes enough left to hold it. Any
// failure there leaves the matrix unchanged.
template <class T>
bool UMatrix<T>::readBinary(IBinStream* s) {
  int r = 0, c = 0;
  bool isNullMark = false;
  if (!s->readPackedLength(r, &isNullMark)) return false;
  if (isNullMark) {
    nullify();
    return true;
  }
  if (!s->readPackedLength(c, &isNullMark) || isNullMark) return false;
  unsigned short kind = 0;
  if (!s->read2(kind)) return false;
  if (r < 0 || c < 0) return false;
  if (kind > MatrixDSO<T>::LowerTriangle || (kind == MatrixDSO<T>::LowerTriangle && c != r))
    return false;
  long long n = kind ? triangleCount(r) : static_cast<long long>(r) * c;
  if (n > INT_MAX || n > s->bytesLeft() / KivBinElement_h<T>::minBytes) return false;
  *this = kind ? makeLT(r) : UMatrix(r, c);
  T* b = d->vectors ? d->vectors[0] : nullptr;
  for (long long i = 0; i < n; ++i)
    if (!KivBinElement_h<T>::read(s, b[i])) return false;
  return true;
}

template class MatrixDSO<int>;
template class MatrixDSO<double>;
template class MatrixDSO<float>;
template class UMatrix<int>;
template class UMatrix<double>;

// float: construction, resizing, copying and release.
template UMatrix<float>::UMatrix(int, int);
template UMatrix<float>::UMatrix(int, int, float);
template UMatrix<float>& UMatrix<float>::operator=(const UMatrix<float>&);
template void UMatrix<float>::nullify();
template void UMatrix<float>::unlink();
template bool UMatrix<float>::qCreate_h(int, int);
template void UMatrix<float>::uResize(int, int);
template void UMatrix<float>::uResize(int, int, float);
template UMatrix<float> UMatrix<float>::makeLT(int);
template UMatrix<float> UMatrix<float>::copy(int, int, const float* const*);
template void UMatrix<float>::setAll(float);
template void UMatrix<float>::resize(int, int);
template void UMatrix<float>::resize(int, int, float);
template void UMatrix<float>::resizeRows(int);
template void UMatrix<float>::growRowsTo(int);
template void UMatrix<float>::growSquareTo(int);
