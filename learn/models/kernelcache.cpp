// Kernel caches: the full, bounded and pass-through row stores, their pair
// exchanges, and the choice of a store from a memory budget. For a web
// page's script the budget is at most half of what its values may still
// take, the stores ask that budget before they are made, and filling the
// full matrix stops when the page's time is up.
#include "learn/models/kernelcache.h"

#include <unistd.h>

#include <cstring>

#include "engine/shell/interp/pagebudget.h"  // pageMemoryLeft, pageMayAllocate, pageOutOfTime

namespace SVM {

// Serves rows of a kernel matrix from one of three stores behind a common interface, so that a
// caller can trade memory for recomputation. create asks choose which store the budget allows and
// returns it empty; init must then succeed before a row is requested, since it sets the item count
// and allocates the memory that row pointers lead into. The full store only looks rows up, the
// bounded one calls the kernel on a miss, and the pass-through one calls it on every request.
// Exchanging items renumbers the rows already held and replaces the vector set, so that rows
// computed later follow the same numbering.
uint64_t physicalMegabytes() {
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return UINT64_MAX >> 21;
  return (static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)) >> 20;
}

template <class T>
bool KernelCache<T>::init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) {
  hits = 0;
  // The derived inits run this check first, so a store whose allocation was refused already holds
  // its set and cannot be initialised a second time.
  if (vectors || kernel) return false;
  vectors = v;
  kernel = k;
  size = v ? v->nofVectors : 0;
  return true;
}

template <class T>
void KernelCache<T>::swapIndexGroups(const URefPointer<VectorSet>& v, const NumVector<int>& from,
                                     const NumVector<int>& to) {
  // Held rows are renumbered in place while later rows are computed from v, so v must already be
  // in the exchanged order or the two would disagree.
  vectors = v;
  swapFrom = from;
  swapTo = to;
  if (from.size() != to.size()) return;
  // The pairs apply in turn, so a later pair acts on the positions left by the earlier ones.
  for (int k = 0; k < from.size(); ++k) swapIndices(from[k], to[k]);
}

template <class T>
typename KernelCache<T>::Kind KernelCache<T>::choose(uint64_t budget, int n, int* rows) {
  *rows = 0;
  if (budget == 0 || n <= 0) return PassThrough;
  uint64_t phys = physicalMegabytes();
  if (budget > phys) budget = phys;
  // The other half of a page's room is the record's and the model's.
  const uint64_t pageRoom = static_cast<uint64_t>(pageMemoryLeft() / 2) >> 20;
  if (budget > pageRoom) budget = pageRoom;
  // A megabyte holds 262144 four-byte values, so this is budget * 262144 / n rows. With a budget
  // of 1, n = 1000 gives 262 rows and a bounded store, while n = 500 gives 524, enough for the
  // full matrix.
  double r = static_cast<double>(budget) / (n * (1.0 / 262144.0));
  // Converting a double beyond the int range is undefined, so the clamp has to precede the cast.
  if (r > 2147483647.0) r = 2147483647.0;
  int fit = static_cast<int>(r);
  if (fit <= 1) return PassThrough;
  if (fit < n) {
    *rows = fit;
    return Bounded;
  }
  *rows = n;
  return Full;
}

template <class T>
KernelCache<T>* KernelCache<T>::create(uint64_t budget, int n) {
  int rows = 0;
  switch (choose(budget, n, &rows)) {
    case Full: return new KernelCacheFull<T>;
    case Bounded: return new KernelCacheNormal<T>(rows);
    default: return new KernelCacheFake<T>;
  }
}

template <class T>
void KernelCache<T>::computeRow(int i, T* row) const {
  const VectorSet* s = vectors.get();
  const Kernel* k = kernel.get();
  for (int c = 0; c < size; ++c) row[c] = static_cast<T>(k->kProduct(s, i, c));
}

// ---- full ----

template <class T>
KernelCacheFull<T>::~KernelCacheFull() {
  delete[] matrix;
  delete[] rowOf;
}

template <class T>
bool KernelCacheFull<T>::init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) {
  if (!KernelCache<T>::init(v, k)) return false;
  size_t n = static_cast<size_t>(this->size);
  if (!pageMayAllocate(n * n * sizeof(T) + n * sizeof(int))) return false;
  matrix = new T[n * n];
  rowOf = new int[n];
  const VectorSet* s = this->vectors.get();
  const Kernel* kern = this->kernel.get();
  for (size_t c = 0; c < n; ++c) {
    // A column is at most n products: a few milliseconds for large sets.
    if (c % 16 == 0 && pageOutOfTime()) return false;
    rowOf[c] = static_cast<int>(c);
    // Starting at the diagonal computes each pair once and mirrors it, which relies on the kernel
    // being symmetric.
    for (size_t r = c; r < n; ++r) {
      T x = static_cast<T>(kern->kProduct(s, static_cast<int>(r), static_cast<int>(c)));
      matrix[r * n + c] = x;
      matrix[c * n + r] = x;
    }
  }
  this->rowCapacity = this->size;
  this->megabytes = this->megabytesOf(n, n);
  return true;
}

template <class T>
int KernelCacheFull<T>::getRow(int i, T*& row) {
  // rowOf maps an item to its physical row, so exchanging two items never has to move whole rows.
  row = matrix + static_cast<size_t>(rowOf[i]) * static_cast<size_t>(this->size);
  this->hits += 1;
  return 1;
}

template <class T>
int KernelCacheFull<T>::getRows(int i, int j, T*& ri, T*& rj) {
  getRow(i, ri);
  getRow(j, rj);
  return 2;
}

template <class T>
void KernelCacheFull<T>::swapIndices(int a, int b) {
  int t = rowOf[a];
  rowOf[a] = rowOf[b];
  rowOf[b] = t;
  size_t n = static_cast<size_t>(this->size);
  // The column values do have to move in every row. After swapping 0 and 2 with n = 3, item 0
  // reads physical row 2, now ordered K(2,2), K(2,1), K(2,0).
  for (size_t r = 0; r < n; ++r) {
    T* row = matrix + r * n;
    T x = row[a];
    row[a] = row[b];
    row[b] = x;
  }
}

// ---- bounded ----

template <class T>
KernelCacheNormal<T>::~KernelCacheNormal() {
  delete[] rows;
  delete[] slotOf;
  delete[] recent;
}

template <class T>
bool KernelCacheNormal<T>::init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) {
  if (!KernelCache<T>::init(v, k)) return false;
  size_t n = static_cast<size_t>(this->size);
  if (!pageMayAllocate(static_cast<size_t>(maxRows) * n * sizeof(T) + (n + static_cast<size_t>(maxRows)) * sizeof(int)))
    return false;
  rows = new T[static_cast<size_t>(maxRows) * n];
  slotOf = new int[n];
  // An item has a slot exactly while it is listed in the first used entries of recent; -1 means
  // not cached.
  for (size_t i = 0; i < n; ++i) slotOf[i] = -1;
  recent = new int[maxRows];
  used = 0;
  this->rowCapacity = maxRows;
  this->megabytes = this->megabytesOf(n, static_cast<size_t>(maxRows));
  return true;
}

template <class T>
int KernelCacheNormal<T>::getRow(int i, T*& row) {
  size_t n = static_cast<size_t>(this->size);
  if (slotOf[i] != -1) {
    int at = 0;
    while (at < used && recent[at] != i) ++at;
    // Entries ahead of the item shift back by one, which keeps the list in order of use; the
    // ranges overlap, hence memmove.
    if (at > 0) std::memmove(recent + 1, recent, sizeof(int) * static_cast<size_t>(at));
    recent[0] = i;
    this->hits += 1;
    row = rows + static_cast<size_t>(slotOf[i]) * n;
    return 1;
  }
  int slot;
  if (used == maxRows) {
    // The least recently used item gives up its slot. With maxRows = 2 and recent {5, 3}, asking
    // for 7 drops 3, reuses its slot and leaves {7, 5}.
    int victim = recent[used - 1];
    slot = slotOf[victim];
    slotOf[victim] = -1;
    std::memmove(recent + 1, recent, sizeof(int) * static_cast<size_t>(used - 1));
  } else {
    slot = used;
    std::memmove(recent + 1, recent, sizeof(int) * static_cast<size_t>(used));
    ++used;
  }
  recent[0] = i;
  slotOf[i] = slot;
  row = rows + static_cast<size_t>(slot) * n;
  this->computeRow(i, row);
  return 0;
}

template <class T>
int KernelCacheNormal<T>::getRows(int i, int j, T*& ri, T*& rj) {
  // Fetching i puts it at the front, and with at least two slots the fetch of j evicts from the
  // back, so ri stays valid.
  int a = getRow(i, ri);
  return a + getRow(j, rj);
}

template <class T>
void KernelCacheNormal<T>::swapIndices(int a, int b) {
  int ra = -1, rb = -1;
  // Both positions are found before either is renamed; renaming during the search could match the
  // same entry twice.
  for (int k = 0; k < used; ++k) {
    if (recent[k] == a) ra = k;
    if (recent[k] == b) rb = k;
  }
  if (ra >= 0) recent[ra] = b;
  if (rb >= 0) recent[rb] = a;
  int t = slotOf[a];
  slotOf[a] = slotOf[b];
  slotOf[b] = t;
  size_t n = static_cast<size_t>(this->size);
  // Slots are handed out from 0 upwards and reused on eviction, so the first used slots are
  // exactly the filled ones.
  for (int s = 0; s < used; ++s) {
    T* row = rows + static_cast<size_t>(s) * n;
    T x = row[a];
    row[a] = row[b];
    row[b] = x;
  }
}

// ---- pass-through ----

template <class T>
KernelCacheFake<T>::~KernelCacheFake() {
  delete[] buffer;
}

template <class T>
bool KernelCacheFake<T>::init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) {
  if (!KernelCache<T>::init(v, k)) return false;
  if (!pageMayAllocate(2 * static_cast<size_t>(this->size) * sizeof(T))) return false;
  // Two rows of room let getRows return both at once; getRow always writes the first half and so
  // overwrites the previous row.
  buffer = new T[2 * static_cast<size_t>(this->size)];
  return true;
}

template <class T>
int KernelCacheFake<T>::getRow(int i, T*& row) {
  row = buffer;
  this->computeRow(i, row);
  return 0;
}

template <class T>
int KernelCacheFake<T>::getRows(int i, int j, T*& ri, T*& rj) {
  ri = buffer;
  rj = buffer + this->size;
  const VectorSet* s = this->vectors.get();
  const Kernel* k = this->kernel.get();
  for (int c = 0; c < this->size; ++c) {
    ri[c] = static_cast<T>(k->kProduct(s, i, c));
    rj[c] = static_cast<T>(k->kProduct(s, j, c));
  }
  return 0;
}

// The template bodies live in this source file, so other sources can link only against the element
// types instantiated here.
template class KernelCache<float>;
template class KernelCacheFull<float>;
template class KernelCacheNormal<float>;
template class KernelCacheFake<float>;

}  // namespace SVM
