// NumVector: the copy-on-write vector of numbers, a GVector with arithmetic,
// progressions, random fill, normalisation, sorting with a permutation, a
// text join and two binary forms; also graph adjacency lists built from it.
#ifndef VKB_BASE_VALUES_NUMVECTOR_H
#define VKB_BASE_VALUES_NUMVECTOR_H

#include "base/values/gvector.h"
#include "base/values/kivsort.h"  // for kivSort, kivMakeUnique, KivSortOrder

class KivString;
class OBinStream;
class IBinStream;

template <class T>
class NumVector : public GVector<T> {
public:
  NumVector() {}
  explicit NumVector(int n) : GVector<T>(n) {}
  NumVector(int n, const T& value) : GVector<T>(n, value) {}
  NumVector(const GVector<T>& o) : GVector<T>(o) {}
  NumVector& operator=(const GVector<T>& o) {
    GVector<T>::operator=(o);
    return *this;
  }

  // n elements: start, then each the previous one plus step (a running sum
  // in T, so rounding accumulates as the additions happen). Null for n < 0.
  static NumVector arProgression(T start, int n, T step);
  // n draws uniform in [low, high] (integers) or [low, high) (reals); a
  // negative n gives a null vector. Defined for int and double.
  static NumVector randomInRange(int n, T low, T high);
  // The n values converted to double.
  static NumVector<double> toRVector(int n, const T* values);
  // One element per index, values[indices[i]], when indices is not null;
  // otherwise the n values in order. Indices must lie in 0..n-1.
  static NumVector<double> toRVector(int n, const T* values, const GVector<int>& indices);

  // Element-wise sum (difference) of two vectors of one count, or of two
  // null vectors (null); any other pair gives a null vector.
  NumVector operator+(const NumVector& o) const;
  NumVector operator-(const NumVector& o) const;
  // In place; a count mismatch or exactly one null vector changes nothing.
  NumVector& operator+=(const NumVector& o);
  NumVector& operator-=(const NumVector& o);
  NumVector& operator*=(T factor);

  // Divides by the Euclidean norm unless it is at most ten double epsilons.
  // Defined for double.
  void normalize();
  // A normalised copy, or this vector shared when normalize would do
  // nothing (null, empty or a norm within the bound). Defined for double.
  NumVector normalized() const;
  // Element i becomes the sum of elements 0..i.
  void makeCumulative();
  // Minus the sum of (x * scale) ln(x * scale) over the non-zero elements.
  // Defined for int.
  double entropy(double scale) const;
  // Reduces each run of equal neighbours to its first element.
  void unique() { kivMakeUnique(*this); }
  // A sorted copy in the given order; fewer than 2 elements share this one.
  NumVector sorted(KivSortOrder order) const;

  // prefix, the elements between separators, then suffix (null or empty
  // texts add nothing). Defined for int ("%d") and double (ftoa's default).
  KivString join(const char* prefix, const char* separator, const char* suffix) const;

  // Packed null or packed length, then the elements little-endian. Writing
  // is defined for double, reading for double and unsigned int. A reader
  // refuses a length the bytes left cannot hold, leaving the vector as it was.
  bool writeBinary(OBinStream* s) const;
  bool readBinary(IBinStream* s);
  // int32 count (0 for null), then 8-byte elements; defined for double.
  bool writeBinary_old(OBinStream* s) const;
  bool readBinary_old(IBinStream* s);

private:
  // Both null, or both non-null with equal counts.
  bool sameShape(const NumVector& o) const {
    return this->isNull() == o.isNull() && this->size() == o.size();
  }
};

// Type-specific members, defined in numvector.cpp.
template <> NumVector<int> NumVector<int>::randomInRange(int n, int low, int high);
template <> NumVector<double> NumVector<double>::randomInRange(int n, double low, double high);
template <> void NumVector<double>::normalize();
template <> NumVector<double> NumVector<double>::normalized() const;
template <> double NumVector<int>::entropy(double scale) const;
template <> KivString NumVector<int>::join(const char*, const char*, const char*) const;
template <> KivString NumVector<double>::join(const char*, const char*, const char*) const;
template <> bool NumVector<double>::writeBinary(OBinStream* s) const;
template <> bool NumVector<double>::readBinary(IBinStream* s);
template <> bool NumVector<unsigned int>::readBinary(IBinStream* s);
template <> bool NumVector<double>::writeBinary_old(OBinStream* s) const;
template <> bool NumVector<double>::readBinary_old(IBinStream* s);

template <class T>
NumVector<T> NumVector<T>::arProgression(T start, int n, T step) {
  NumVector out;
  if (n < 0) return out;
  out = NumVector(n);
  T* p = out.refData();
  T x = start;
  for (int i = 0; i < n; ++i) {
    p[i] = x;
    x = x + step;
  }
  return out;
}

template <class T>
NumVector<double> NumVector<T>::toRVector(int n, const T* values) {
  if (n < 0) n = 0;
  NumVector<double> out(n);
  double* p = out.refData();
  for (int i = 0; i < n; ++i) p[i] = static_cast<double>(values[i]);
  return out;
}

template <class T>
NumVector<double> NumVector<T>::toRVector(int n, const T* values, const GVector<int>& indices) {
  if (indices.isNull()) return toRVector(n, values);
  int m = indices.size();
  NumVector<double> out(m);
  double* p = out.refData();
  for (int i = 0; i < m; ++i) p[i] = static_cast<double>(values[indices[i]]);
  return out;
}

template <class T>
NumVector<T> NumVector<T>::operator+(const NumVector& o) const {
  if (!sameShape(o)) return NumVector();
  NumVector out(this->makeCopy());
  out += o;
  return out;
}

template <class T>
NumVector<T> NumVector<T>::operator-(const NumVector& o) const {
  if (!sameShape(o)) return NumVector();
  NumVector out(this->makeCopy());
  out -= o;
  return out;
}

template <class T>
NumVector<T>& NumVector<T>::operator+=(const NumVector& o) {
  if (!sameShape(o) || this->isEmpty()) return *this;
  NumVector keep(o);  // o may share this payload, which the detach replaces
  T* p = this->refData();
  for (int i = 0; i < this->size(); ++i) p[i] = p[i] + keep[i];
  return *this;
}

template <class T>
NumVector<T>& NumVector<T>::operator-=(const NumVector& o) {
  if (!sameShape(o) || this->isEmpty()) return *this;
  NumVector keep(o);
  T* p = this->refData();
  for (int i = 0; i < this->size(); ++i) p[i] = p[i] - keep[i];
  return *this;
}

template <class T>
NumVector<T>& NumVector<T>::operator*=(T factor) {
  if (this->isEmpty()) return *this;
  T* p = this->refData();
  for (int i = 0; i < this->size(); ++i) p[i] = p[i] * factor;
  return *this;
}

template <class T>
void NumVector<T>::makeCumulative() {
  if (this->size() < 2) return;
  T* p = this->refData();
  for (int i = 1; i < this->size(); ++i) p[i] = p[i - 1] + p[i];
}

template <class T>
NumVector<T> NumVector<T>::sorted(KivSortOrder order) const {
  if (this->size() < 2) return *this;
  NumVector out(this->makeCopy());
  kivSort(out, order);
  return out;
}

// The permutation 0, 1, ..., n-1 applied alongside an in-place kivSort of v:
// afterwards position i holds the former index of the element now at i.
// A null vector gives an empty permutation.
template <class T>
NumVector<int> kivSortTellOrder(GVector<T>& v, KivSortOrder order) {
  NumVector<int> perm = NumVector<int>::arProgression(0, v.size(), 1);
  if (v.size() >= 2) kivSort(v, order, &perm);
  return perm;
}

// n neighbour lists from m undirected edges (pairs of vertices in 0..n-1):
// each edge (u, v) appends v to list u, then u to list v. Lists of vertices
// without edges stay null; duplicates and loops are kept.
GVector<NumVector<int>> graphAdjacencyLists(int n, int m, const int* edges);

#endif
