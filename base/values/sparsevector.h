// SparseVector<int, T> (T = int or double): a shared, copy-on-write vector
// that stores only some components, with one default value for the others.
// Stored component numbers (1 to dimension) ascend strictly. Holds the inner
// product, squared distance, text form and binary record of one vector, the
// appending of dense blocks and the integer-to-real conversion.
#ifndef VKB_BASE_VALUES_SPARSEVECTOR_H
#define VKB_BASE_VALUES_SPARSEVECTOR_H

class OBinStream;
class IBinStream;
class UIStream;
class UOStream;

// The payload. The arrays have capacity + 1 entries (none when capacity is 0).
template <class I, class T>
class SparseVectorDSO {
public:
  int count;              // stored entries
  int capacity;           // entries the arrays can hold
  T defaultValue;         // value of every component not stored
  I* indices;             // component numbers of the stored entries
  T* values;              // stored values, parallel to indices
  int dimension;          // number of components
  unsigned char infiniteDim;  // no fixed dimension ("inf" in the text form)
  int refCount;

  SparseVectorDSO(int count, int capacity, int dimension, T defaultValue, bool infiniteDim);
  ~SparseVectorDSO();
  SparseVectorDSO(const SparseVectorDSO&) = delete;
  SparseVectorDSO& operator=(const SparseVectorDSO&) = delete;

  // A private payload with the same fields and capacity, entries copied.
  SparseVectorDSO* makeCopy() const;
  // Grows the capacity by capacity/2 + 1; std::bad_alloc past 32 bits.
  void grow();
};

template <class I, class T>
class SparseVector {
public:
  typedef SparseVectorDSO<I, T> DSO;

  SparseVector() : d(nullptr) {}
  SparseVector(const SparseVector& o);
  SparseVector& operator=(const SparseVector& o);
  ~SparseVector() { release(); }

  // Replaces the payload by a new one with these fields and one reference;
  // the caller fills the count entries through refIndices and refValues.
  void init(int count, int capacity, int dimension, T defaultValue, bool infiniteDim);
  // Releases the payload; the vector becomes null.
  void destroy();
  // Copy-on-write detach.
  void unlink();

  bool isNull() const { return d == nullptr; }
  int count() const { return d ? d->count : 0; }
  int capacity() const { return d ? d->capacity : 0; }
  int dimension() const { return d ? d->dimension : 0; }
  T defaultValue() const { return d ? d->defaultValue : T(); }
  bool infiniteDim() const { return d && d->infiniteDim; }
  int refCount() const { return d ? d->refCount : 0; }
  I indexAt(int i) const { return d->indices[i]; }
  T valueAt(int i) const { return d->values[i]; }
  const DSO* payload() const { return d; }
  // Writable arrays of an unshared payload (detached first).
  I* refIndices();
  T* refValues();
  // Appends an entry after the last one, growing the arrays when full; for a
  // non-null vector. Neither sorts nor checks the index.
  void append(I index, T value);
  // Appends n dense components after the current dimension: values[i] gets
  // the component number dimension + i + 1 and is stored only when it
  // differs from the default; the dimension grows by n. A null vector
  // starts as an empty one with default 0. False, nothing changed, for a
  // negative n or a dimension that would pass the int range.
  bool appendArray(int n, const T* values);

  // Inner product and squared Euclidean distance over all components; the
  // dimension is that of x. A null vector counts as default 0, no entries.
  static T ip(const SparseVector& x, const SparseVector& y);
  static T sqrDist(const SparseVector& x, const SparseVector& y);
  // The sum over v's entries of v's value times u's value at that index, or
  // times d where u stores none; for a v whose default is 0.
  static T helper_ip(const SparseVector& u, const SparseVector& v, T d);
  // Both null, or both present with the same open-dimension flag, the same
  // dimension (fixed) or default (open), and the same value at every index,
  // an index stored in one only comparing with the other's default; with
  // different defaults every index of the dimension must be stored.
  static bool eq(const SparseVector& a, const SparseVector& b);

  // Text form "( <default> [dimension] i:v ... )", "inf" for no dimension.
  bool writeTo(UOStream* out) const;
  bool readFrom(UIStream* in);
  // The sparse vector record: count, dimension code, default, entries.
  bool writeBinary(OBinStream* out) const;
  bool readBinary(IBinStream* in);

private:
  void release();

  DSO* d;
};

// The integer vector with its default and values as reals, same dimension
// and component numbers; a null vector gives a null vector.
SparseVector<int, double> convertSparseVectorType(const SparseVector<int, int>& v);

#endif
