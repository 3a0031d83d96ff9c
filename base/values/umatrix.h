// UMatrix: the dense two-dimensional matrix of the base library, one pointer
// to a shared, reference-counted MatrixDSO payload copied on write, in full or
// packed lower-triangle storage, with reductions, fills, growth, arithmetic,
// products and its text and binary forms.
#ifndef VKB_BASE_VALUES_UMATRIX_H
#define VKB_BASE_VALUES_UMATRIX_H

class KivString;
class UOStream;
class UIStream;
class OBinStream;
class IBinStream;
struct RRange;
template <class T> class NumVector;

// The payload: a row table whose entry 0 is the start of one C-heap element
// block, the counts and a plain reference count. Both storage kinds keep the
// first rows as a prefix of the block, so growing the rows never moves the
// elements already stored.
template <class T>
class MatrixDSO {
public:
  enum : short { Full = 0, LowerTriangle = 1 };

  T** vectors;     // capacity row starts (array new); null when there is no block
  int nRows;
  int nCols;
  int allocated;   // element slots of the block
  int capacity;    // rows the row table and the block are laid out for
  short kind;      // Full or LowerTriangle
  int refCount;

  // Full storage of r x c elements (none when either count is not positive).
  MatrixDSO(int r, int c);
  ~MatrixDSO();
  MatrixDSO(const MatrixDSO&) = delete;
  MatrixDSO& operator=(const MatrixDSO&) = delete;

  // Lower-triangle storage of order n: n(n+1)/2 elements.
  static MatrixDSO* makeLT(int n);
  // Same kind and counts, capacity = rows, the stored elements copied.
  MatrixDSO* makeCopy() const;
  // Elements held for the kind: rows x cols, or rows(rows+1)/2 for the
  // triangle; 0 without a block.
  int storedCount() const;
  // Row count n; the block grows in place (content kept) when n exceeds the
  // capacity: to n + n/2 + 1 rows the first time, else to the larger of n and
  // old rows + old rows/2 + 1.
  void reallocateRows(int n);
  // New column count; a fresh block for it, the old elements are not kept.
  void resizeCols(int c);
  // Column count n and room for n rows: the growth step of square matrices.
  void growSquare(int n);
  // Drops one reference, deleting the payload with the last one.
  static void release(MatrixDSO* p);

private:
  int grownCapacity(int n) const;
  void layOut(int cap, int cols);
  void freeStorage();
};

template <class T>
class UMatrix {
public:
  // Construction, assignment and release.
  UMatrix() : d(nullptr) {}
  UMatrix(const UMatrix& o) : d(o.d) {
    if (d) ++d->refCount;
  }
  UMatrix(int rows, int cols);
  UMatrix(int rows, int cols, T value);
  ~UMatrix() { MatrixDSO<T>::release(d); }
  UMatrix& operator=(const UMatrix& o);

  void destroy() { nullify(); }
  void nullify();
  void unlink();
  // A new payload assigned without releasing the old one (null matrices only).
  bool qCreate_h(int rows, int cols);
  void uResize(int rows, int cols);
  void uResize(int rows, int cols, T value);

  static UMatrix makeLT(int n);
  static UMatrix idMatrix(int n);
  static UMatrix copy(int rows, int cols, const T* const* rowPointers);
  static UMatrix oneRow(const NumVector<T>& v);
  static UMatrix oneColumn(const NumVector<T>& v);
  void assignRow(const NumVector<T>& v) { *this = oneRow(v); }
  void assignColumn(const NumVector<T>& v) { *this = oneColumn(v); }
  static UMatrix outerProduct(const NumVector<T>& u, const NumVector<T>& v);
  // Uniform integers low..high inclusive, or reals in [low, high); null for
  // a negative count.
  static UMatrix randomInRange(int rows, int cols, T low, T high);

  // Shape queries; a null matrix has 0 rows and 0 columns.
  int rows() const { return d ? d->nRows : 0; }
  int cols() const { return d ? d->nCols : 0; }
  int size(int dimension) const { return dimension ? cols() : rows(); }
  bool isNull() const { return d == nullptr; }
  bool notNull() const { return d != nullptr; }
  bool isEmpty() const { return static_cast<long long>(rows()) * cols() == 0; }
  int area() const { return static_cast<int>(static_cast<long long>(rows()) * cols()); }
  int elements() const { return d ? d->storedCount() : 0; }
  int maxRank() const { return rows() < cols() ? rows() : cols(); }
  int diagStep() const { return cols() + 1; }
  bool isSquare() const { return rows() == cols(); }
  bool isUnlinked() const { return d && d->refCount == 1; }
  int memtype() const { return d ? (d->kind & 0xF) : 0; }
  bool isTriang() const { return d && (d->kind & 1); }
  bool isFull() const { return !d || d->kind == 0; }
  bool hasGoodSize() const { return !d || isGoodSize(d->nRows, d->nCols); }
  static bool isGoodSize(int rows, int cols) { return rows >= 0 && cols >= 0; }
  bool hasSize(int r, int c) const { return rows() == r && cols() == c; }
  bool hasSameSize(const UMatrix& o) const {
    return memtype() == o.memtype() && rows() == o.rows() && cols() == o.cols();
  }
  bool isGoodEl(int index) const { return index >= 0 && index < elements(); }
  bool isGoodPos(int r, int c) const {
    return r >= 0 && c >= 0 && r < rows() && c < cols() && (!isTriang() || r >= c);
  }
  bool isGoodRowIndex(int r) const { return r >= 0 && r < rows(); }
  bool isGoodColIndex(int c) const { return c >= 0 && c < cols(); }

  // Element access: no index checks, a non-null matrix required.
  const T& el(int i) const { return d->vectors[0][i]; }
  T& qel(int i) { return d->vectors[0][i]; }
  const T& at(int r, int c) const { return d->vectors[r][c]; }
  const T& operator()(int r, int c) const { return d->vectors[r][c]; }
  T& q(int r, int c) { return d->vectors[r][c]; }
  T& qRefAt(int r, int c) { return d->vectors[r][c]; }
  const T& tr(int i, int j) const { return d->vectors[j][i]; }
  T& qtr(int i, int j) { return d->vectors[j][i]; }
  const T* operator[](int r) const { return d->vectors[r]; }
  const T* getRowData(int r) const { return d ? d->vectors[r] : nullptr; }
  T value(int r, int c) const { return isTriang() && r < c ? T(0) : d->vectors[r][c]; }
  const T* const* getVectors() const { return d ? d->vectors : nullptr; }
  const T* getData() const { return d && d->vectors ? d->vectors[0] : nullptr; }
  const T* begin() const { return getData(); }
  const T* end() const { return d && d->vectors ? d->vectors[0] + d->storedCount() : nullptr; }
  void qSetAt(int r, int c, T v) { d->vectors[r][c] = v; }
  void qSwap(int r1, int c1, int r2, int c2) {
    T t = d->vectors[r1][c1];
    d->vectors[r1][c1] = d->vectors[r2][c2];
    d->vectors[r2][c2] = t;
  }
  T& refAt(int r, int c) {
    unlink();
    return d->vectors[r][c];
  }
  void setAt(int r, int c, T v) {
    unlink();
    d->vectors[r][c] = v;
  }
  T* refRowData(int r) {
    unlink();
    return d ? d->vectors[r] : nullptr;
  }
  T* refData() {
    unlink();
    return d && d->vectors ? d->vectors[0] : nullptr;
  }
  T** refVectors() {
    unlink();
    return d ? d->vectors : nullptr;
  }
  NumVector<T> getRow(int r) const;
  NumVector<T> getCol(int c) const;

  // Reductions over the stored elements; 0 (false) for null or empty.
  T trace() const;
  T sum() const;
  T sumOfSquares() const;
  T sumAbs() const;
  T range() const;
  T getMin(int* index = nullptr) const;
  T getMax(int* index = nullptr) const;
  bool getMinMax(T* minOut, T* maxOut) const;
  RRange getRange() const;
  T getRowMin(int r, int* colOut = nullptr) const;
  T getRowMax(int r, int* colOut = nullptr) const;
  T getColMin(int c, int* rowOut = nullptr) const;
  T getColMax(int c, int* rowOut = nullptr) const;

  // Fills, after detaching; nothing on a null matrix.
  void setAll(T v);
  void setRowAll(T v, int r);
  void setColumnAll(T v, int c);
  void setDiagonalAll(T v);
  void setDiagonalMatrix(T v);
  void setIdMatrix() { setDiagonalMatrix(T(1)); }
  void setRow(int r, const T* values);
  void setRow(int r, const NumVector<T>& v);
  void setCol(int c, const T* values);
  void setCol(int c, const NumVector<T>& v);
  static void setFields_h(T v, int count, T* start, int step);

  // Shape changes.
  void resize(int rows, int cols);
  void resize(int rows, int cols, T value);
  void resizeRows(int rows);
  void resizeCols(int cols) { d->resizeCols(cols); }
  void growRowsTo(int n);
  void growRowsBy(int k) { growRowsTo(rows() + k); }
  void growSquareTo(int n);
  void growSquareBy(int k) { growSquareTo(rows() + k); }

  // Arithmetic; integer results wrap.
  UMatrix& operator+=(T x);
  UMatrix& operator-=(T x);
  UMatrix& operator*=(T x);
  UMatrix& operator/=(T x);
  UMatrix operator+(T x) const;
  UMatrix operator-(T x) const;
  UMatrix operator*(T x) const;
  UMatrix operator/(T x) const;
  UMatrix& operator+=(const UMatrix& o);
  UMatrix& operator-=(const UMatrix& o);
  UMatrix operator+(const UMatrix& o) const;
  UMatrix operator-(const UMatrix& o) const;
  static UMatrix mul(const UMatrix& a, const UMatrix& b);
  UMatrix operator*(const UMatrix& o) const { return mul(*this, o); }
  UMatrix& operator*=(const UMatrix& o);
  static NumVector<T> mul(const NumVector<T>& v, const UMatrix& a);
  static NumVector<T> mul(const UMatrix& a, const NumVector<T>& v);
  void deflateBy(const NumVector<T>& v);
  UMatrix transposed() const;
  void swapRows(int r1, int r2);
  void swapColumns(int c1, int c2);
  UMatrix fullMatrix() const;
  UMatrix fullSymm() const;
  UMatrix fullLT(T fill) const;
  UMatrix fullUT(T fill) const;

  bool operator==(const UMatrix& o) const;
  bool operator!=(const UMatrix& o) const { return !(*this == o); }

  // Text forms. brackets holds the matrix opening, row opening, element
  // separator, row closing, row separator and matrix closing characters (a
  // blank: none; with five characters the closing is the terminating NUL).
  bool printTo(UOStream* os, int width, const char* brackets, const char* separator,
               const char* lineEnd) const;
  KivString toString(int width, const char* brackets, const char* separator,
                     const char* lineEnd) const;
  bool readFrom(UIStream* is, const char* brackets);
  bool fromString(const KivString& text);

  // Binary form: packed null, or packed rows, packed columns, uint16 kind
  // and the stored elements little-endian.
  bool writeBinary(OBinStream* s) const;
  bool readBinary(IBinStream* s);

private:
  explicit UMatrix(MatrixDSO<T>* p) : d(p) {}
  // Every stored element combined with x by op.
  void applyScalar(T (*op)(T, T), T x);
  void applyMatrix(T (*op)(T, T), const UMatrix& o);
  UMatrix fullFromLower(T fill, bool lower, bool upper) const;

  MatrixDSO<T>* d;
};

#endif
