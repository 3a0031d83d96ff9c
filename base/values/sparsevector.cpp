// SparseVector<int, T> for T = int and double: payload management, the
// merged inner product and squared distance over the ascending index lists,
// dense blocks appended, the integer-to-real copy, the text form and the
// sparse vector record stored in model files, variants and table cells. The int instances compute in 32-bit integers.
#include "base/values/sparsevector.h"

#include <climits>  // for INT_MAX
#include <cstdint>  // for uint32_t, int64_t
#include <cstring>  // for memcpy
#include <new>      // for bad_alloc

#include "base/io/ubinstream.h"
#include "base/io/ustream.h"

namespace sparsevector_h {

// Arithmetic of the element type: doubles as they are; ints in unsigned
// 32-bit words, which wrap like the 32-bit sums they stand for without
// undefined overflow.
template <class T>
struct Arith;

// Only the double and int specialisations have a body, so the product and distance code cannot be
// instantiated for another value type until one is added here.
template <>
struct Arith<double> {
  typedef double A;
  static A of(double v) { return v; }
  static A ofCount(int64_t n) { return static_cast<double>(n); }
  static double back(A a) { return a; }
};

template <>
struct Arith<int> {
  typedef uint32_t A;
  static A of(int v) { return static_cast<uint32_t>(v); }
  // Keeps the low 32 bits of the count. That is enough, because the product it enters is itself
  // taken modulo 2^32.
  static A ofCount(int64_t n) { return static_cast<uint32_t>(n); }
  static int back(A a) { return static_cast<int>(a); }
};

// One slot more than the capacity, or a null pointer for capacity 0. The slots of int and double
// start uninitialised, so only those below count may be read.
template <class T>
T* newArray(int capacity) {
  return capacity > 0 ? new T[static_cast<size_t>(capacity) + 1] : nullptr;
}

// The binary record's value field: an 8-byte double or an int32.
inline bool writeValue(OBinStream* out, double v) { return out->write8(v); }
inline bool writeValue(OBinStream* out, int v) { return out->write4(v); }
inline bool readValue(IBinStream* in, double& v) { return in->read8(v); }
inline bool readValue(IBinStream* in, int& v) { return in->read4(v); }

// A failed number read is an error only while input remains.
inline bool atEnd(UIStream* in) { return in->peek() < 0; }

}  // namespace sparsevector_h

using namespace sparsevector_h;

// ---- payload ----

template <class I, class T>
SparseVectorDSO<I, T>::SparseVectorDSO(int n, int cap, int dim, T def, bool inf)
    : count(n),
      capacity(cap),
      defaultValue(def),
      indices(nullptr),
      values(nullptr),
      dimension(dim),
      infiniteDim(inf ? 1 : 0),
      refCount(1) {
  if (cap < 0) throw std::bad_alloc();
  indices = newArray<I>(cap);
  // The destructor does not run for an object whose constructor throws, so the first array has to
  // be freed here when the second allocation fails.
  try {
    values = newArray<T>(cap);
  } catch (...) {
    delete[] indices;
    throw;
  }
}

template <class I, class T>
SparseVectorDSO<I, T>::~SparseVectorDSO() {
  delete[] indices;
  delete[] values;
}

// The copy keeps the capacity, not just the count, and starts with a reference count of 1. With
// count 0 the arrays may be null, so memcpy is left out.
template <class I, class T>
SparseVectorDSO<I, T>* SparseVectorDSO<I, T>::makeCopy() const {
  SparseVectorDSO* c = new SparseVectorDSO(count, capacity, dimension, defaultValue, infiniteDim);
  if (count > 0) {
    std::memcpy(c->indices, indices, sizeof(I) * static_cast<size_t>(count));
    std::memcpy(c->values, values, sizeof(T) * static_cast<size_t>(count));
  }
  return c;
}

template <class I, class T>
void SparseVectorDSO<I, T>::grow() {
  // From 0 the capacity goes 1, 2, 4, 7, 11. The + 1 is what gets it away from 0, and the sum is
  // formed in long long so that the limit test sees the true value.
  long long grown = static_cast<long long>(capacity) + capacity / 2 + 1;
  if (grown >= INT_MAX) throw std::bad_alloc();
  int cap = static_cast<int>(grown);
  I* ni = newArray<I>(cap);
  T* nv;
  // Both new arrays exist before an old one is freed, so a failed allocation leaves the payload as
  // it was.
  try {
    nv = newArray<T>(cap);
  } catch (...) {
    delete[] ni;
    throw;
  }
  if (count > 0) {
    std::memcpy(ni, indices, sizeof(I) * static_cast<size_t>(count));
    std::memcpy(nv, values, sizeof(T) * static_cast<size_t>(count));
  }
  delete[] indices;
  delete[] values;
  indices = ni;
  values = nv;
  capacity = cap;
}

// ---- handle ----

template <class I, class T>
SparseVector<I, T>::SparseVector(const SparseVector& o) : d(o.d) {
  if (d) ++d->refCount;
}

template <class I, class T>
SparseVector<I, T>& SparseVector<I, T>::operator=(const SparseVector& o) {
  // Also covers self-assignment: the shared payload keeps its count and is not released.
  if (d == o.d) return *this;
  DSO* p = o.d;
  if (p) ++p->refCount;
  release();
  d = p;
  return *this;
}

template <class I, class T>
void SparseVector<I, T>::release() {
  if (d && --d->refCount == 0) delete d;
  d = nullptr;
}

template <class I, class T>
void SparseVector<I, T>::init(int n, int cap, int dim, T def, bool inf) {
  // The new payload is built before the old one is released. If the allocation throws, the vector
  // still holds its former contents.
  DSO* p = new DSO(n, cap, dim, def, inf);
  release();
  d = p;
}

template <class I, class T>
void SparseVector<I, T>::destroy() {
  release();
}

template <class I, class T>
void SparseVector<I, T>::unlink() {
  if (!d || d->refCount == 1) return;
  // The copy is made before the count drops, so an exception leaves the shared payload with a
  // correct count. The other holders keep the old payload.
  DSO* c = d->makeCopy();
  --d->refCount;
  d = c;
}

// The pointer is good only until the payload changes: a later append may grow the arrays and free
// this one. It is null for a null vector or a capacity of 0.
template <class I, class T>
I* SparseVector<I, T>::refIndices() {
  unlink();
  return d ? d->indices : nullptr;
}

template <class I, class T>
T* SparseVector<I, T>::refValues() {
  unlink();
  return d ? d->values : nullptr;
}

template <class I, class T>
void SparseVector<I, T>::append(I index, T value) {
  // Detaching comes first because grow and the stores below change the payload in place, which
  // other holders would see. The dimension is left alone; appendArray raises it itself.
  unlink();
  if (d->count >= d->capacity) d->grow();
  d->indices[d->count] = index;
  d->values[d->count] = value;
  ++d->count;
}

// With dimension 5, default 0 and values 0, 3, 0, the one entry 7:3 is stored and the dimension
// becomes 8.
template <class I, class T>
bool SparseVector<I, T>::appendArray(int n, const T* values) {
  if (n < 0) return false;
  if (!d) init(0, 0, 0, T(0), false);
  if (static_cast<int64_t>(d->dimension) + n > INT_MAX) return false;
  int base = d->dimension;
  T def = d->defaultValue;
  // append detaches too, but it is not called when every value equals the default. The dimension
  // written below would then change a shared payload.
  unlink();
  for (int i = 0; i < n; ++i)
    if (values[i] != def) append(static_cast<I>(base + i + 1), values[i]);
  d->dimension = base + n;
  return true;
}

SparseVector<int, double> convertSparseVectorType(const SparseVector<int, int>& v) {
  SparseVector<int, double> out;
  if (v.isNull()) return out;
  int n = v.count();
  // The count is set to n at once, so every slot must be filled before the result is used.
  out.init(n, n, v.dimension(), static_cast<double>(v.defaultValue()), v.infiniteDim());
  int* indices = out.refIndices();
  double* values = out.refValues();
  for (int i = 0; i < n; ++i) {
    indices[i] = v.indexAt(i);
    values[i] = static_cast<double>(v.valueAt(i));
  }
  return out;
}

// ---- inner product and distance ----

template <class I, class T>
T SparseVector<I, T>::helper_ip(const SparseVector& u, const SparseVector& v, T dflt) {
  typedef Arith<T> Ar;
  typename Ar::A sum = Ar::of(0);
  int nu = u.count(), nv = v.count();
  int i = 0;
  // Because both lists ascend, i only moves forward, and the whole walk takes at most nu + nv
  // steps. A null vector has count 0, so its payload is not touched.
  for (int j = 0; j < nv; ++j) {
    I k = v.d->indices[j];
    while (i < nu && u.d->indices[i] < k) ++i;
    T uval = (i < nu && u.d->indices[i] == k) ? u.d->values[i] : dflt;
    sum += Ar::of(v.d->values[j]) * Ar::of(uval);
  }
  return Ar::back(sum);
}

template <class I, class T>
T SparseVector<I, T>::ip(const SparseVector& x, const SparseVector& y) {
  typedef Arith<T> Ar;
  T dx = x.defaultValue(), dy = y.defaultValue();
  // With y's default 0, only components stored in y can add to the sum, so walking y's entries
  // suffices. The next line is the mirror case.
  if (dx != 0 && dy == 0) return helper_ip(x, y, dx);
  if (dx == 0 && dy != 0) return helper_ip(y, x, dy);
  int nx = x.count(), ny = y.count();
  typename Ar::A sum = Ar::of(0);
  int i = 0, j = 0;
  int64_t common = 0;
  bool bothSet = dx != 0;  // here dx and dy are both zero or both not
  while (i < nx && j < ny) {
    I a = x.d->indices[i], b = y.d->indices[j];
    if (a == b) {
      sum += Ar::of(x.d->values[i++]) * Ar::of(y.d->values[j++]);
      ++common;
    } else if (a < b) {
      if (bothSet) sum += Ar::of(x.d->values[i]) * Ar::of(dy);
      ++i;
    } else {
      if (bothSet) sum += Ar::of(dx) * Ar::of(y.d->values[j]);
      ++j;
    }
  }
  if (!bothSet) return Ar::back(sum);
  for (; i < nx; ++i) sum += Ar::of(x.d->values[i]) * Ar::of(dy);
  for (; j < ny; ++j) sum += Ar::of(dx) * Ar::of(y.d->values[j]);
  // Components stored in neither vector: the dimension less the union of both lists. For dimension
  // 10, nx 3, ny 4 and 2 in common, the union is 5 and 5 remain, each adding dx * dy.
  int64_t neither = static_cast<int64_t>(x.dimension()) + common - nx - ny;
  sum += Ar::of(dx) * Ar::of(dy) * Ar::ofCount(neither);
  return Ar::back(sum);
}

template <class I, class T>
T SparseVector<I, T>::sqrDist(const SparseVector& x, const SparseVector& y) {
  typedef Arith<T> Ar;
  typedef typename Ar::A A;
  T dx = x.defaultValue(), dy = y.defaultValue();
  int nx = x.count(), ny = y.count();
  A sum = Ar::of(0);
  int i = 0, j = 0;
  int64_t common = 0;
  // For ints the difference may wrap, yet the square comes out right modulo 2^32: 3 - 5 is 2^32 -
  // 2, whose square wraps to 4. The order of the operands therefore does not matter.
  auto sq = [](A a) { return a * a; };
  while (i < nx && j < ny) {
    I a = x.d->indices[i], b = y.d->indices[j];
    if (a == b) {
      sum += sq(Ar::of(x.d->values[i++]) - Ar::of(y.d->values[j++]));
      ++common;
    } else if (a < b) {
      sum += sq(Ar::of(x.d->values[i++]) - Ar::of(dy));
    } else {
      sum += sq(Ar::of(y.d->values[j++]) - Ar::of(dx));
    }
  }
  for (; i < nx; ++i) sum += sq(Ar::of(x.d->values[i]) - Ar::of(dy));
  for (; j < ny; ++j) sum += sq(Ar::of(y.d->values[j]) - Ar::of(dx));
  int64_t neither = static_cast<int64_t>(x.dimension()) + common - nx - ny;
  sum += sq(Ar::of(dx) - Ar::of(dy)) * Ar::ofCount(neither);
  return Ar::back(sum);
}

template <class I, class T>
bool SparseVector<I, T>::eq(const SparseVector& a, const SparseVector& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.infiniteDim() != b.infiniteDim()) return false;
  if (a.infiniteDim() ? a.defaultValue() != b.defaultValue() : a.dimension() != b.dimension())
    return false;
  // Both index lists ascend: walk them together.
  int i = 0, j = 0, stored = 0;
  while (i < a.count() || j < b.count()) {
    // The 0 only fills the variable once a list has ended. The tests below check for the end
    // first, so it is not compared as an index.
    I ia = i < a.count() ? a.indexAt(i) : 0;
    I ib = j < b.count() ? b.indexAt(j) : 0;
    T va, vb;
    if (j >= b.count() || (i < a.count() && ia < ib)) {
      va = a.valueAt(i++);
      vb = b.defaultValue();
    } else if (i >= a.count() || ib < ia) {
      va = a.defaultValue();
      vb = b.valueAt(j++);
    } else {
      va = a.valueAt(i++);
      vb = b.valueAt(j++);
    }
    if (va != vb) return false;
    // Counts distinct indices stored in either vector. With dimension 2, a holding 1:5 2:1 with
    // default 0 equals b holding 1:5 with default 1, since both indices were visited and agreed.
    stored++;
  }
  // Different defaults disagree at any index that neither stores.
  return a.defaultValue() == b.defaultValue() || stored >= a.dimension();
}

// ---- text form ----

template <class I, class T>
bool SparseVector<I, T>::writeTo(UOStream* out) const {
  // The write stands left of && throughout, so the later pieces are still written after a failure
  // while ok remembers it. An int vector might give "( <0> [5] 2:7 )".
  bool ok = out->write("( <");
  ok = out->write(defaultValue()) && ok;
  ok = out->write("> [") && ok;
  // A null vector is written like an empty one of open dimension, and reading that text back gives
  // a non-null vector.
  if (!d || d->infiniteDim)
    ok = out->write("inf") && ok;
  else
    ok = out->write(d->dimension) && ok;
  ok = out->write("] ") && ok;
  for (int i = 0; i < count(); ++i) {
    ok = out->write(d->indices[i]) && ok;
    ok = out->write(":") && ok;
    ok = out->write(d->values[i]) && ok;
    ok = out->write(" ") && ok;
  }
  return out->write(")") && ok;
}

// The parenthesis, the default and the dimension may each be missing, so a bare "2:7 4:1" is
// accepted too, with default 0 and open dimension.
template <class I, class T>
bool SparseVector<I, T>::readFrom(UIStream* in) {
  in->eatWhite();
  int c = in->get();
  bool paren = c == '(';
  if (paren) {
    in->eatWhite();
    c = in->get();
  }
  T def = 0;
  if (c == '<') {
    if (!in->read(def) && !atEnd(in)) return false;
    in->get();  // the ">"
    in->eatWhite();
    c = in->get();
  }
  int dim = 0;
  bool infinite = true;
  if (c == '[') {
    int c2 = in->get();
    if (c2 == 'i') {
      if (in->get() >= 0) in->get();  // the rest of "inf"
    } else {
      if (c2 >= 0) in->putback(static_cast<char>(c2));
      if (!in->read(dim) && !atEnd(in)) return false;
      infinite = false;
    }
    in->get();  // the "]"
  } else if (c >= 0) {
    in->putback(static_cast<char>(c));
  }
  // Failures above this point leave the old contents in place; later ones leave the entries read
  // so far.
  init(0, 0, dim, def, infinite);
  for (;;) {
    in->eatWhite();
    c = in->get();
    if (c < 0) return true;
    if (paren && c == ')') {
      in->get();  // the line end the writer of a set puts after the text
      return true;
    }
    in->putback(static_cast<char>(c));
    int index = 0;
    if (!in->read(index)) {
      // Input that ends inside an entry drops that entry. The next pass meets the end of input and
      // returns true.
      if (atEnd(in)) continue;
      return false;
    }
    in->eatWhite();
    in->get();  // the ":"
    T value = 0;
    if (!in->read(value)) {
      if (atEnd(in)) continue;
      return false;
    }
    // Entries are kept in text order, so the text must list its indices ascending for the merging
    // walks to work.
    append(index, value);
  }
}

// ---- binary record ----

template <class I, class T>
bool SparseVector<I, T>::writeBinary(OBinStream* out) const {
  int n = count();
  // 0 marks an open dimension, so a fixed one is stored plus 1: dimension 0 as 1, 5 as 6. Unsigned
  // arithmetic leaves room for INT_MAX + 1.
  unsigned int code = (!d || d->infiniteDim) ? 0u : static_cast<unsigned int>(d->dimension) + 1u;
  bool ok = out->write4(n);
  ok = out->write4(code) && ok;
  ok = writeValue(out, defaultValue()) && ok;
  for (int i = 0; i < n; ++i) {
    ok = out->write4(static_cast<int>(d->indices[i])) && ok;
    ok = writeValue(out, d->values[i]) && ok;
  }
  return ok;
}

template <class I, class T>
bool SparseVector<I, T>::readBinary(IBinStream* in) {
  int n = 0;
  unsigned int code = 0;
  T def = 0;
  if (!in->read4(n) || !in->read4(code) || !readValue(in, def)) return false;
  // The stored count sizes the arrays only when the entries can be there.
  const int64_t entryBytes = 4 + static_cast<int64_t>(sizeof(T));
  // Dividing the bytes left avoids multiplying an unchecked count. An entry takes 8 bytes for int
  // and 12 for double, so 100 bytes allow at most 8 double entries.
  if (n < 0 || n > in->bytesLeft() / entryBytes) return false;
  init(n, n, code == 0 ? 0 : static_cast<int>(code - 1u), def, code == 0);
  for (int i = 0; i < n; ++i) {
    int index = 0;
    T value = 0;
    if (!in->read4(index) || !readValue(in, value)) {
      // init already set the count to n; without this, the slots not yet filled would count as
      // entries.
      d->count = i;  // only the entries read are kept
      return false;
    }
    d->indices[i] = index;
    d->values[i] = value;
  }
  return true;
}

// The member templates are defined in this source file, so other sources can link only against the
// instances named here.
template class SparseVectorDSO<int, int>;
template class SparseVectorDSO<int, double>;
template class SparseVector<int, int>;
template class SparseVector<int, double>;
