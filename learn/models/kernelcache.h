// Kernel caches: rows of the n x n kernel matrix of a training set, held
// in single precision. The full cache computes the matrix once, the
// bounded one keeps the most recently used rows, the pass-through one
// recomputes each row. Items can be exchanged in pairs so that a cache
// built for a whole set serves a subset moved to the front.
#ifndef VKB_LEARN_MODELS_KERNELCACHE_H
#define VKB_LEARN_MODELS_KERNELCACHE_H

#include <cstddef>
#include <cstdint>

#include "base/values/kivpointer.h"
#include "base/values/numvector.h"
#include "learn/data/vectorset.h"
#include "learn/models/kernel.h"

namespace SVM {

template <class T>
class KernelCache {
public:
  enum Kind { PassThrough = 0, Bounded = 1, Full = 2 };

  int size = 0;       // items n, also the length of every row
  int64_t hits = 0;   // rows served from memory since init
  URefPointer<Kernel> kernel;
  URefPointer<VectorSet> vectors;
  NumVector<int> swapFrom, swapTo;
  int rowCapacity = 0;
  int megabytes = 0;  // the row store, in units of 2^20 bytes

  KernelCache() {}
  KernelCache(const KernelCache&) = delete;
  KernelCache& operator=(const KernelCache&) = delete;
  virtual ~KernelCache() {}

  // Once only: false when a set or kernel is already held, or when a web
  // page's budget refused the store or stopped its filling (its message
  // printed).
  virtual bool init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k);
  // 1 when the row came from memory, 0 when computed; the row stays valid
  // until the next call that may compute one.
  virtual int getRow(int i, T*& row) = 0;
  virtual int getRows(int i, int j, T*& ri, T*& rj) = 0;
  virtual void swapIndices(int, int) {}
  void swapIndexGroups(const URefPointer<VectorSet>& v, const NumVector<int>& from, const NumVector<int>& to);

  // Which cache a budget of M megabytes gives n items, and the rows it holds.
  static Kind choose(uint64_t megabytesBudget, int n, int* rows);
  // The cache choose picks, not yet initialised.
  static KernelCache* create(uint64_t megabytesBudget, int n);

protected:
  void computeRow(int i, T* row) const;
  static int megabytesOf(size_t n, size_t rows) { return static_cast<int>((n * rows) >> 18); }
};

template <class T>
class KernelCacheFull : public KernelCache<T> {
public:
  T* matrix = nullptr;
  int* rowOf = nullptr;
  ~KernelCacheFull() override;
  bool init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) override;
  int getRow(int i, T*& row) override;
  int getRows(int i, int j, T*& ri, T*& rj) override;
  void swapIndices(int a, int b) override;
};

template <class T>
class KernelCacheNormal : public KernelCache<T> {
public:
  int maxRows;
  T* rows = nullptr;
  int* slotOf = nullptr;
  int used = 0;
  int* recent = nullptr;  // cached items, most recently used first
  explicit KernelCacheNormal(int maxRows) : maxRows(maxRows < 2 ? 2 : maxRows) {}
  ~KernelCacheNormal() override;
  bool init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) override;
  int getRow(int i, T*& row) override;
  int getRows(int i, int j, T*& ri, T*& rj) override;
  void swapIndices(int a, int b) override;
};

template <class T>
class KernelCacheFake : public KernelCache<T> {
public:
  T* buffer = nullptr;
  ~KernelCacheFake() override;
  bool init(const URefPointer<VectorSet>& v, const URefPointer<Kernel>& k) override;
  int getRow(int i, T*& row) override;
  int getRows(int i, int j, T*& ri, T*& rj) override;
};

// The physical memory in megabytes (a large value when unknown).
uint64_t physicalMegabytes();

}  // namespace SVM

#endif
