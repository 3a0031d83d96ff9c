// Copy-on-write vector GVector and its shared payload VectorDSO. A null
// vector (no payload) differs from an empty one; copies share the payload
// and the first write through a sharing holder copies it.
#ifndef VKB_BASE_VALUES_GVECTOR_H
#define VKB_BASE_VALUES_GVECTOR_H

#include <climits>      // for INT_MAX
#include <cstddef>      // for size_t, max_align_t
#include <cstdlib>      // for qsort, malloc, realloc, free
#include <new>          // for bad_alloc, align_val_t
#include <type_traits>  // for the slot policy

#include "base/values/kivctools.h"  // for iirnnu_

namespace gvector_h {

// Plain elements live in raw storage; every other type has a live,
// default-constructed object in each capacity slot.
template <class T>
constexpr bool isPlain = std::is_trivially_copyable<T>::value &&
                         std::is_trivially_default_constructible<T>::value;

// A count or capacity held in 32 bits; larger requests are exhausted memory.
inline int checkedCount(long long n) {
  if (n > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(n);
}

// The growth step n + n/2 + 1, computed without 32-bit overflow.
inline int grownCapacity(long long n) { return checkedCount(n + n / 2 + 1); }

// Plain blocks come from the C heap so that growth can use realloc (often
// in place, no copy); blocks of over-aligned plain types and of class
// elements come from new.
template <class T>
constexpr bool usesCHeap = isPlain<T> && alignof(T) <= alignof(std::max_align_t);

template <class T>
T* newBlock(int n) {
  if (n == 0) return nullptr;
  size_t bytes = sizeof(T) * static_cast<size_t>(n);
  if constexpr (usesCHeap<T>) {
    void* p = std::malloc(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  } else if constexpr (isPlain<T>) {
    return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
  } else {
    return new T[n];
  }
}

template <class T>
void deleteBlock(T* block) {
  if (!block) return;
  if constexpr (usesCHeap<T>) {
    std::free(block);
  } else if constexpr (isPlain<T>) {
    ::operator delete(block, std::align_val_t(alignof(T)));
  } else {
    delete[] block;
  }
}

}  // namespace gvector_h

// The payload: element block, count, capacity and a plain reference count.
template <class T>
class VectorDSO {
public:
  T* block;      // capacity slots, null when capacity is 0
  int count;     // elements in use
  int capacity;  // slots in the block
  int refCount;  // GVector objects sharing this payload

  // count = capacity = n, one reference.
  explicit VectorDSO(int n)
      : block(gvector_h::newBlock<T>(n)), count(n), capacity(n), refCount(1) {}
  ~VectorDSO() { gvector_h::deleteBlock(block); }
  VectorDSO(const VectorDSO&) = delete;
  VectorDSO& operator=(const VectorDSO&) = delete;

  // A private copy: capacity equal to the count, elements assigned.
  VectorDSO* makeCopy() const;

  // Ensures room for n elements, growing by half again plus one at least.
  bool reallocate(int n);
};

template <class T>
VectorDSO<T>* VectorDSO<T>::makeCopy() const {
  VectorDSO* c = new VectorDSO(count);
  try {
    for (int i = 0; i < count; ++i) c->block[i] = block[i];
  } catch (...) {
    delete c;
    throw;
  }
  return c;
}

template <class T>
bool VectorDSO<T>::reallocate(int n) {
  if (capacity >= n) return true;
  long long grown = static_cast<long long>(capacity) + capacity / 2 + 1;
  int newCap = gvector_h::checkedCount(grown > n ? grown : n);
  if constexpr (gvector_h::usesCHeap<T>) {
    void* p = std::realloc(block, sizeof(T) * static_cast<size_t>(newCap));
    if (!p) throw std::bad_alloc();  // the old block is still intact
    block = static_cast<T*>(p);
    capacity = newCap;
    return true;
  }
  T* nb = gvector_h::newBlock<T>(newCap);
  try {
    for (int i = 0; i < count; ++i) nb[i] = block[i];
  } catch (...) {
    gvector_h::deleteBlock(nb);
    throw;
  }
  gvector_h::deleteBlock(block);
  block = nb;
  capacity = newCap;
  return true;
}

template <class T>
class GVector {
public:
  typedef T value_type;

  GVector() : d(nullptr) {}
  explicit GVector(int n) : d(new VectorDSO<T>(n)) {}
  GVector(int n, const T& value) : d(new VectorDSO<T>(n)) {
    for (int i = 0; i < n; ++i) d->block[i] = value;
  }
  GVector(const GVector& o) : d(o.d) {
    if (d) ++d->refCount;
  }
  GVector& operator=(const GVector& o) {
    if (d == o.d) return *this;
    VectorDSO<T>* nd = o.d;
    if (nd) ++nd->refCount;
    destroy(d);
    d = nd;
    return *this;
  }
  ~GVector() { destroy(d); }

  // Releases the payload; the vector becomes null.
  void destroy() {
    destroy(d);
    d = nullptr;
  }
  // Releases one reference to p (null ignored), freeing it at the last one.
  static void destroy(VectorDSO<T>* p) {
    if (p && --p->refCount == 0) delete p;
  }

  int size() const { return d ? d->count : 0; }
  bool isNull() const { return d == nullptr; }
  bool isEmpty() const { return size() == 0; }
  int capacity() const { return d ? d->capacity : 0; }
  int refCount() const { return d ? d->refCount : 0; }
  const T* data() const { return d ? d->block : nullptr; }
  const T& operator[](int i) const { return d->block[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return d ? d->block + d->count : nullptr; }

  // Detaches: a shared payload is replaced by a private exact-size copy.
  void unlink() {
    if (!d || d->refCount == 1) return;
    VectorDSO<T>* c = d->makeCopy();
    --d->refCount;
    d = c;
  }

  T& r(int i) {
    unlink();
    return d->block[i];
  }
  T* refData() {
    unlink();
    return d ? d->block : nullptr;
  }
  T& refLast() {
    unlink();
    return d->block[d->count - 1];
  }
  void setAt(int i, const T& value) {
    T v(value);
    unlink();
    d->block[i] = v;
  }
  void setMid(int start, int n, const T* src) {
    unlink();
    for (int j = 0; j < n; ++j) d->block[start + j] = src[j];
  }
  void setAll(const T& value);

  // Replaces the payload by an exact copy of n elements of src.
  void copy(int n, const T* src);
  // New payload, count 0, capacity n + n/2 + 1; for a null vector only.
  bool qCreate_h(int n) {
    d = new VectorDSO<T>(gvector_h::grownCapacity(n));
    d->count = 0;
    return true;
  }
  // A private copy of this vector with exact capacity (null for null).
  GVector makeCopy() const {
    GVector c;
    if (d) c.d = d->makeCopy();
    return c;
  }

  void append(const T& value) {
    // Fast path: an unshared payload with a free slot needs neither a detach
    // nor growth, and value cannot be invalidated by the store. The count is
    // read once and written once after the element: an element store may
    // alias the int fields, and this order lets a caller's loop keep the
    // capacity and the reference count in registers.
    VectorDSO<T>* p = d;
    if (__builtin_expect(p != nullptr, 1)) {
      int n = p->count;
      if (__builtin_expect(n < p->capacity && p->refCount == 1, 1)) {
        p->block[n] = value;
        p->count = n + 1;
        return;
      }
    }
    appendGrow(value);
  }
  // append's slow path: detach, first payload or growth.
  void appendGrow(const T& value);
  GVector& operator<<(const T& value) {
    append(value);
    return *this;
  }
  // append without detaching: the caller holds the payload alone.
  void qAppend(const T& value);
  void append(const GVector& other);
  void insertAt(int index, const T& value, int n = 1);

  bool resize(int n);
  bool resize(int n, const T& value);
  bool uResize(int n);
  bool uResize(int n, const T& value);
  bool uResizeGreedy(int n) { return uResize(n); }
  bool resizeDataSafe(int n, const T& value);
  bool reserve(int n);
  void clear() {
    if (!d) return;
    unlink();
    d->count = 0;
  }
  bool reallocate(int n);

  T remove(int index, int n = 1);
  T removeLast() {
    unlink();
    return remove(d->count - 1, 1);
  }
  int removeAllOf(const T& value);

  int find(const T& value, int first = 0, int last = -1) const;
  bool operator==(const GVector& o) const;
  GVector mid(int start, int n = -1) const;
  template <class U>
  GVector<U> convert() const;
  // Sorts with qsort and a three-way comparison of element addresses; the
  // second argument is accepted for callers and not used.
  void sort(int (*cmp)(const void*, const void*), int flag = 0);
  void shuffle();

protected:
  VectorDSO<T>* d;

private:
  // Null: a payload of n + n/2 + 1 slots; otherwise detach and make room.
  void prepareGrowth(long long n) {
    if (!d) {
      qCreate_h(gvector_h::checkedCount(n));
    } else {
      unlink();
      d->reallocate(gvector_h::checkedCount(n));
    }
  }
};

template <class T>
void GVector<T>::setAll(const T& value) {
  if (!d) return;
  T v(value);
  unlink();
  for (int i = 0; i < d->count; ++i) d->block[i] = v;
}

template <class T>
void GVector<T>::copy(int n, const T* src) {
  VectorDSO<T>* nd = new VectorDSO<T>(n);
  try {
    for (int i = 0; i < n; ++i) nd->block[i] = src[i];
  } catch (...) {
    delete nd;
    throw;
  }
  destroy(d);
  d = nd;
}

template <class T>
void GVector<T>::appendGrow(const T& value) {
  T v(value);
  if (!d) {
    qCreate_h(1);
  } else {
    unlink();
    d->reallocate(gvector_h::checkedCount(d->count + 1LL));
  }
  d->block[d->count++] = v;
}

template <class T>
void GVector<T>::qAppend(const T& value) {
  T v(value);
  if (!d)
    qCreate_h(1);
  else
    d->reallocate(gvector_h::checkedCount(d->count + 1LL));
  d->block[d->count++] = v;
}

template <class T>
void GVector<T>::append(const GVector& other) {
  int m = other.size();
  if (m == 0) return;
  prepareGrowth(d ? static_cast<long long>(d->count) + m : m);
  // other may be this vector: its elements are then those of the new block.
  const T* src = other.d->block;
  for (int j = 0; j < m; ++j) d->block[d->count + j] = src[j];
  d->count += m;
}

template <class T>
void GVector<T>::insertAt(int index, const T& value, int n) {
  if (n <= 0) return;
  T v(value);
  prepareGrowth(d ? static_cast<long long>(d->count) + n : n);
  T* b = d->block;
  for (int p = d->count - 1; p >= index; --p) b[p + n] = b[p];
  for (int j = 0; j < n; ++j) b[index + j] = v;
  d->count += n;
}

template <class T>
bool GVector<T>::resize(int n) {
  if (!d) qCreate_h(n);
  if (n == d->count) return true;
  unlink();
  if (n > d->count) d->reallocate(n);
  d->count = n;
  return true;
}

template <class T>
bool GVector<T>::resize(int n, const T& value) {
  T v(value);
  resize(n);
  setAll(v);
  return true;
}

template <class T>
bool GVector<T>::uResize(int n) {
  if (!d) qCreate_h(n);
  unlink();
  if (n > d->count) d->reallocate(n);
  d->count = n;
  return true;
}

template <class T>
bool GVector<T>::uResize(int n, const T& value) {
  T v(value);
  uResize(n);
  setAll(v);
  return true;
}

template <class T>
bool GVector<T>::resizeDataSafe(int n, const T& value) {
  if (!d) qCreate_h(n);
  if (n == d->count) return true;
  T v(value);
  unlink();
  if (n > d->count) {
    d->reallocate(n);
    for (int i = d->count; i < n; ++i) d->block[i] = v;
  }
  d->count = n;
  return true;
}

template <class T>
bool GVector<T>::reserve(int n) {
  if (!d) {
    d = new VectorDSO<T>(n);
    d->count = 0;
    return true;
  }
  unlink();
  return d->reallocate(n);
}

template <class T>
bool GVector<T>::reallocate(int n) {
  if (!d) return reserve(n);
  unlink();
  return d->reallocate(n);
}

template <class T>
T GVector<T>::remove(int index, int n) {
  if (n <= 0) return T();
  unlink();
  T* b = d->block;
  T out(b[index]);
  for (int p = index; p < d->count; ++p) b[p] = p + n < d->count ? b[p + n] : T();
  d->count -= n;
  return out;
}

template <class T>
int GVector<T>::removeAllOf(const T& value) {
  if (find(value) < 0) return 0;
  T v(value);
  unlink();
  T* b = d->block;
  int kept = 0;
  for (int i = 0; i < d->count; ++i) {
    if (!(b[i] == v)) {
      if (kept != i) b[kept] = b[i];
      ++kept;
    }
  }
  for (int i = kept; i < d->count; ++i) b[i] = T();
  int removed = d->count - kept;
  d->count = kept;
  return removed;
}

template <class T>
int GVector<T>::find(const T& value, int first, int last) const {
  int n = size();
  if (last < 0 || last >= n) last = n - 1;
  if (first < 0) first = 0;
  for (int i = first; i <= last; ++i)
    if (d->block[i] == value) return i;
  return -1;
}

template <class T>
bool GVector<T>::operator==(const GVector& o) const {
  if (!d || !o.d) return d == o.d;
  if (d == o.d) return true;
  if (d->count != o.d->count) return false;
  for (int i = 0; i < d->count; ++i)
    if (!(d->block[i] == o.d->block[i])) return false;
  return true;
}

template <class T>
GVector<T> GVector<T>::mid(int start, int n) const {
  int c = size();
  if (n == -1) n = c > start ? c - start : 0;
  if (n < 0) n = 0;
  GVector out(n);
  long long end = static_cast<long long>(start) + n;
  if (end > c) end = c;
  for (long long i = start; i < end; ++i) out.d->block[i - start] = d->block[i];
  return out;
}

template <class T>
template <class U>
GVector<U> GVector<T>::convert() const {
  int n = size();
  GVector<U> out(n);
  U* dst = out.refData();
  for (int i = 0; i < n; ++i) dst[i] = d->block[i];
  return out;
}

template <class T>
void GVector<T>::sort(int (*cmp)(const void*, const void*), int) {
  if (isEmpty()) return;
  unlink();
  std::qsort(d->block, static_cast<size_t>(d->count), sizeof(T), cmp);
}

template <class T>
void GVector<T>::shuffle() {
  unlink();
  int n = size();
  for (int i = 0; i < n; ++i) {
    int j = static_cast<int>(iirnnu_(0, n));
    if (j == i) continue;
    T t(d->block[i]);
    d->block[i] = d->block[j];
    d->block[j] = t;
  }
}

// Lexicographic order; a null vector orders as an empty one.
template <class T>
bool operator<(const GVector<T>& a, const GVector<T>& b) {
  int na = a.size(), nb = b.size();
  int m = na < nb ? na : nb;
  for (int i = 0; i < m; ++i) {
    if (a[i] < b[i]) return true;
    if (b[i] < a[i]) return false;
  }
  return na < nb;
}

#endif
