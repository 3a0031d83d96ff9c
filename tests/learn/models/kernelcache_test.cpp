// Tests of kernel caches: the choice from a budget, the rows of each
// store, recency and eviction in the bounded store, counters, pair
// exchanges against a cache of the reordered set, and the once-only init.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/values/kivbitset.h"
#include "learn/data/vectorset.h"
#include "learn/models/kernelcache.h"

namespace kernelcache_test {

using namespace SVM;
typedef KernelCache<float> Cache;

// Point i is (0.3i, 0.2 * (7i mod 5)), so point 3 is (0.9, 0.2). The first coordinate grows with
// i, which keeps the points distinct, and a row delivered for the wrong index shows. The new set
// passes to the counted pointer on return.
URefPointer<VectorSet> points(int n) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(n);
  for (int i = 0; i < n; ++i) {
    NumVector<double> v(2);
    v.r(0) = i * 0.3;
    v.r(1) = (i * 7 % 5) * 0.2;
    s->refVector(i) = v;
  }
  return s;
}

URefPointer<Kernel> radial() { return Kernel::createFromString(KivString("radial 0.7")); }

NumVector<int> iv(std::vector<int> v) {
  NumVector<int> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

// A row takes 4n bytes. For n = 10240 all rows need exactly 400 MB, so Full still fits; for 10241
// only 10239 rows fit and the store is Bounded. With 2 MB and n = 300000 there is room for a
// single row, and the choice is PassThrough with 0 rows.
TEST(KernelCache, ChoiceFromBudget) {
  struct Case {
    uint64_t megabytes;
    int n;
    Cache::Kind kind;
    int rows;
  } cases[] = {
      {0, 100, Cache::PassThrough, 0},       {400, 10240, Cache::Full, 10240},
      {400, 10241, Cache::Bounded, 10239},   {1, 300000, Cache::PassThrough, 0},
      {2, 300000, Cache::PassThrough, 0},    {3, 200000, Cache::Bounded, 3},
      {400, 0, Cache::PassThrough, 0},       {1, 600, Cache::Bounded, 436},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a reported 0 is known to have been written.
    int rows = -1;
    EXPECT_EQ(Cache::choose(c.megabytes, c.n, &rows), c.kind) << c.megabytes << " " << c.n;
    EXPECT_EQ(rows, c.rows) << c.megabytes << " " << c.n;
  }
}

TEST(KernelCache, RowsOfEveryStore) {
  URefPointer<VectorSet> s = points(12);
  URefPointer<Kernel> k = radial();
  s->calculateNormSquares(true);
  std::unique_ptr<Cache> caches[3] = {std::unique_ptr<Cache>(new KernelCacheFull<float>),
                                      std::unique_ptr<Cache>(new KernelCacheNormal<float>(3)),
                                      std::unique_ptr<Cache>(new KernelCacheFake<float>)};
  int capacity[3] = {12, 3, 0};
  for (int c = 0; c < 3; ++c) {
    ASSERT_TRUE(caches[c]->init(s, k));
    EXPECT_EQ(caches[c]->rowCapacity, capacity[c]);
    // In the store of three rows the second 5 is a hit that refreshes it, so 2 evicts 0 and the
    // final 0 has to be computed again. The contents must be right either way.
    for (int i : {0, 5, 11, 5, 2, 7, 0}) {
      float* row = nullptr;
      caches[c]->getRow(i, row);
      for (int j = 0; j < 12; ++j) EXPECT_EQ(row[j], static_cast<float>(k->kProduct(s, i, j))) << c << " " << i;
    }
    float *a = nullptr, *b = nullptr;
    caches[c]->getRows(4, 9, a, b);
    // Both rows must be valid at once. The kernel is symmetric, hence a[9] equals b[4], and a
    // point with itself gives exp(0) = 1.
    EXPECT_EQ(a[9], b[4]);
    EXPECT_EQ(a[4], 1.0f);
    // For equal indexes only the contents are compared, as a store may use one buffer or two.
    caches[c]->getRows(6, 6, a, b);
    for (int j = 0; j < 12; ++j) EXPECT_EQ(a[j], b[j]);
    // A second init keeps the first set and kernel.
    EXPECT_FALSE(caches[c]->init(points(3), k));
    EXPECT_EQ(caches[c]->size, 12);
  }
  // The pass-through store counts no hit even though 5 and 0 were asked for twice.
  EXPECT_EQ(caches[2]->hits, 0);
}

// getRow returns 1 when the row was held and 0 when it had to be computed. The hit on 5 makes 7
// the oldest, so 5 survives the arrival of 9.
TEST(KernelCache, BoundedRecency) {
  URefPointer<VectorSet> s = points(10);
  KernelCacheNormal<float> c(2);
  ASSERT_TRUE(c.init(s, radial()));
  float* row = nullptr;
  EXPECT_EQ(c.getRow(5, row), 0);
  EXPECT_EQ(c.getRow(7, row), 0);
  EXPECT_EQ(c.getRow(5, row), 1);
  EXPECT_EQ(c.getRow(9, row), 0);  // evicts 7, the least recent
  EXPECT_EQ(c.hits, 1);
  EXPECT_EQ(c.getRow(5, row), 1);
  EXPECT_EQ(c.getRow(7, row), 0);
  float *a = nullptr, *b = nullptr;
  // Row 3 is not held, yet the result is 1: the second of the two equal requests finds the row
  // just stored, and both pointers name it.
  EXPECT_EQ(c.getRows(3, 3, a, b), 1);
  EXPECT_EQ(a, b);
}

TEST(KernelCache, PairExchangesFollowTheReorderedSet) {
  const int n = 9;
  URefPointer<VectorSet> s = points(n);
  URefPointer<Kernel> k = radial();
  s->calculateNormSquares(true);
  // No index occurs twice in the two lists, so the exchanges are independent and repeating them
  // undoes them. The order becomes 7 5 2 8 4 1 6 0 3.
  NumVector<int> from = iv({5, 8, 7}), to = iv({1, 3, 0});
  SubSet order;
  order.indexes = NumVector<int>::arProgression(0, n, 1);
  for (int p = 0; p < from.size(); ++p) {
    int t = order.indexes[from[p]];
    order.indexes.r(from[p]) = order.indexes[to[p]];
    order.indexes.r(to[p]) = t;
  }
  order.bits = KivBitSet(n, 1);
  URefPointer<VectorSet> view = s->makeSubSet(order, VectorSet::View);
  std::unique_ptr<Cache> caches[3] = {std::unique_ptr<Cache>(new KernelCacheFull<float>),
                                      std::unique_ptr<Cache>(new KernelCacheNormal<float>(4)),
                                      std::unique_ptr<Cache>(new KernelCacheFake<float>)};
  for (int c = 0; c < 3; ++c) {
    ASSERT_TRUE(caches[c]->init(s, k));
    float* row = nullptr;
    for (int i : {1, 8, 3}) caches[c]->getRow(i, row);  // some rows held before the exchange
    // Held rows must change both their place and their columns, while rows not yet held are
    // computed from the view. A cache that did only one of these would mix two orders.
    caches[c]->swapIndexGroups(view, from, to);
    for (int i = 0; i < n; ++i) {
      caches[c]->getRow(i, row);
      for (int j = 0; j < n; ++j)
        EXPECT_EQ(row[j], static_cast<float>(k->kProduct(view, i, j))) << c << " " << i << " " << j;
    }
    // The same pairs again restore the order.
    caches[c]->swapIndexGroups(s, caches[c]->swapFrom, caches[c]->swapTo);
    // The lists passed in were the cache's own swapFrom and swapTo, so swapIndexGroups must cope
    // with arguments that are its own fields.
    for (int i = 0; i < n; ++i) {
      caches[c]->getRow(i, row);
      for (int j = 0; j < n; ++j) EXPECT_EQ(row[j], static_cast<float>(k->kProduct(s, i, j))) << c << " back";
    }
  }
  KernelCacheFull<float> full;
  ASSERT_TRUE(full.init(s, k));
  float* before = nullptr;
  full.getRow(2, before);
  // Copied because the exchange may rewrite the cache's buffer in place. Old row 2 must come back
  // as row 6, with its entries 6 and 2 exchanged.
  std::vector<float> rowB(before, before + n);
  full.swapIndices(6, 2);
  float* after = nullptr;
  full.getRow(6, after);
  std::swap(rowB[6], rowB[2]);
  for (int j = 0; j < n; ++j) EXPECT_EQ(after[j], rowB[j]);
  // Lists of different lengths only replace the set and are remembered.
  KernelCacheFull<float> odd;
  ASSERT_TRUE(odd.init(s, k));
  odd.swapIndexGroups(view, iv({1, 2}), iv({3, 4, 5}));
  EXPECT_EQ(odd.vectors.get(), view.get());
  EXPECT_EQ(odd.swapTo.size(), 3);
  odd.getRow(1, after);
  // The held values were not moved, so row 1 still follows the old order of s although vectors is
  // now the view.
  EXPECT_EQ(after[2], static_cast<float>(k->kProduct(s, 1, 2)));
}

}  // namespace kernelcache_test
