// In-place quicksort kivSort over arrays and GVectors by the element type's
// operator<, optionally permuting an index vector alike, and kivMakeUnique,
// which drops repeated neighbours.
#ifndef VKB_BASE_VALUES_KIVSORT_H
#define VKB_BASE_VALUES_KIVSORT_H

#include "base/values/gvector.h"

// Sort direction: 2 descending, any other value ascending.
typedef int KivSortOrder;

namespace kivsort_h {

template <class T>
void swapElements(T* values, int a, int b, GVector<int>* perm) {
  T t(values[a]);
  values[a] = values[b];
  values[b] = t;
  if (perm) {
    int* p = perm->refData();
    int pt = p[a];
    p[a] = p[b];
    p[b] = pt;
  }
}

// Partitions lo..hi around the middle element; on return lo..i and k..hi
// remain to be sorted. The scans also stop at the range ends, which a
// consistent operator< never needs but an inconsistent one cannot overrun.
template <class T>
void partition(T* values, int lo, int hi, bool descending, GVector<int>* perm,
               int& i, int& k) {
  const T pivot(values[(static_cast<long long>(lo) + hi) >> 1]);
  if (perm) perm->unlink();
  i = hi;
  k = lo;
  do {
    if (descending) {
      while (k < hi && pivot < values[k]) ++k;
      while (i > lo && values[i] < pivot) --i;
    } else {
      while (k < hi && values[k] < pivot) ++k;
      while (i > lo && pivot < values[i]) --i;
    }
    if (k < i) {
      swapElements(values, k, i, perm);
      ++k;
      --i;
    } else if (k == i) {
      k = i + 1;
      --i;
    }
  } while (i >= k);
}

}  // namespace kivsort_h

// Sorts values[lo..hi] in place; perm, when given, must hold at least hi + 1
// elements and is permuted alike. Equal elements may change places.
template <class T>
void kivSort(T* values, int lo, int hi, KivSortOrder order,
             GVector<int>* perm = nullptr) {
  const bool descending = order == 2;
  while (hi - lo >= 1) {
    int i, k;
    kivsort_h::partition(values, lo, hi, descending, perm, i, k);
    // The two parts are independent: recursing into the smaller one and
    // looping over the larger keeps the stack depth logarithmic.
    if (i - lo < hi - k) {
      if (i - lo > 0) kivSort(values, lo, i, order, perm);
      lo = k;
    } else {
      if (hi - k > 0) kivSort(values, k, hi, order, perm);
      hi = i;
    }
  }
}

template <class T>
void kivSort(GVector<T>& v, KivSortOrder order, GVector<int>* perm = nullptr) {
  if (v.size() < 2) return;
  kivSort(v.refData(), 0, v.size() - 1, order, perm);
}

// Keeps the first element and each one that differs from the last kept,
// moved forward; returns the number kept. Later slots keep their values.
template <class T>
int kivMakeUnique(int n, T* values) {
  if (n <= 0) return 0;
  int kept = 1;
  for (int i = 1; i < n; ++i) {
    if (values[i] == values[kept - 1]) continue;
    if (kept != i) values[kept] = values[i];
    ++kept;
  }
  return kept;
}

template <class T>
GVector<T>& kivMakeUnique(GVector<T>& v) {
  if (v.size() < 2) return v;
  int kept = kivMakeUnique(v.size(), v.refData());
  v.resize(kept);
  return v;
}

#endif
