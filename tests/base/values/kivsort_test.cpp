// Tests of kivSort (both orders, sub-ranges, permutation vectors, vectors
// shared with others, an inconsistent operator<) and of kivMakeUnique.
#include "base/values/kivsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/values/kivarray.h"
#include "base/values/kivstring.h"

namespace kivsort_test {

GVector<int> make(std::initializer_list<int> xs) {
  GVector<int> v;
  for (int x : xs) v.append(x);
  return v;
}

std::vector<int> items(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// The permutation vector has to start as 0..n-1: kivSort moves its entries along with the
// elements, so afterwards perm[k] is the old index of what now sits at k.
GVector<int> identity(int n) {
  GVector<int> p;
  for (int i = 0; i < n; ++i) p.append(i);
  return p;
}

TEST(KivSort, PermutationExampleAndOrders) {
  struct Case {
    KivSortOrder order;
    std::vector<int> sorted, perm;
  };
  // Traced for {3, 1, 2}: ascending, 1 came from slot 1, 2 from slot 2 and 3 from slot 0, hence
  // {1, 2, 0}. Descending reads slots 0, 2, 1. Orders 0 and 7 must sort like 1; of the values
  // tried here only 2 descends.
  const Case cases[] = {
      {1, {1, 2, 3}, {1, 2, 0}},
      {0, {1, 2, 3}, {1, 2, 0}},
      {7, {1, 2, 3}, {1, 2, 0}},
      {2, {3, 2, 1}, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    int a[] = {3, 1, 2};
    GVector<int> perm = identity(3);
    // Both bounds are inclusive, so three elements are 0 and 2, not 0 and 3.
    kivSort(a, 0, 2, c.order, &perm);
    EXPECT_EQ(std::vector<int>(a, a + 3), c.sorted) << "order " << c.order;
    EXPECT_EQ(items(perm), c.perm) << "order " << c.order;
  }
}

TEST(KivSort, MatchesAReferenceSortAndTracksPositions) {
  for (int order : {1, 2}) {
    for (int n : {2, 3, 10, 257, 1000}) {
      std::vector<int> src;
      unsigned seed = 12345u + n;
      for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps without undefined behaviour, so a given n yields the same
        // input on each run.
        seed = seed * 1103515245u + 12345u;
        src.push_back(int((seed >> 16) % 40));  // many duplicates
      }
      std::vector<int> a = src;
      GVector<int> perm = identity(n);
      kivSort(a.data(), 0, n - 1, order, &perm);

      std::vector<int> expect = src;
      if (order == 2)
        std::sort(expect.begin(), expect.end(), std::greater<int>());
      else
        std::sort(expect.begin(), expect.end());
      EXPECT_EQ(a, expect) << "n " << n << " order " << order;
      // Equal elements may end up in either order, so no fixed permutation can be expected. The
      // test asks instead that each slot leads back to its source value.
      for (int k = 0; k < n; ++k) ASSERT_EQ(a[k], src[perm[k]]);
      // Among duplicates the value check would accept one index used twice. Sorting the
      // permutation and comparing it with 0..n-1 shows that no index was lost or repeated.
      std::vector<int> p = items(perm);
      std::sort(p.begin(), p.end());
      EXPECT_EQ(p, items(identity(n)));
    }
  }
}

TEST(KivSort, SortsOnlyTheGivenRange) {
  int a[] = {9, 5, 4, 3, 0};
  // The outer 9 and 0 are out of order on purpose: a sort that strayed outside slots 1 to 3 would
  // move them.
  kivSort(a, 1, 3, 1, nullptr);
  EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{9, 3, 4, 5, 0}));
  int b[] = {2, 1};
  // A range with equal bounds holds one element, so the unsorted pair stays as it is.
  kivSort(b, 1, 1, 1, nullptr);
  EXPECT_EQ(b[0], 2);
}

TEST(KivSort, PermutationVectorIsDetachedFromOtherHolders) {
  int a[] = {2, 1};
  GVector<int> perm = identity(2);
  // The copy shares storage with perm. Without a detach before the first write, the sort would
  // change this holder too.
  GVector<int> other = perm;
  kivSort(a, 0, 1, 1, &perm);
  EXPECT_EQ(items(perm), (std::vector<int>{1, 0}));
  EXPECT_EQ(items(other), (std::vector<int>{0, 1}));
}

TEST(KivSort, VectorFormDetachesAndSkipsShortVectors) {
  GVector<int> v = make({3, 1, 2});
  GVector<int> keep = v;
  kivSort(v, 1, nullptr);
  EXPECT_EQ(items(v), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(items(keep), (std::vector<int>{3, 1, 2}));

  GVector<int> null;
  kivSort(null, 1, nullptr);
  EXPECT_TRUE(null.isNull());
  GVector<int> one = make({5});
  // This holder raises the count to 2; a needless detach would leave one with a count of 1.
  GVector<int> oneCopy = one;
  kivSort(one, 2, nullptr);
  EXPECT_EQ(one.refCount(), 2);  // nothing to sort: not detached
}

TEST(KivSort, PairsByFirstThenSecondAndStringsByBytes) {
  GVector<KivPair<int, int> > p;
  p.append(KivPair<int, int>(2, 1));
  p.append(KivPair<int, int>(1, 9));
  p.append(KivPair<int, int>(2, 0));
  p.append(KivPair<int, int>(1, 3));
  kivSort(p, 1, nullptr);
  // Ties on first are settled by second, so (1, 3) comes before (1, 9) although it was appended
  // later.
  const int want[][2] = {{1, 3}, {1, 9}, {2, 0}, {2, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].first, want[i][0]);
    EXPECT_EQ(p[i].second, want[i][1]);
  }

  GVector<KivString> s;
  // 'B' is 0x42 and 'a' is 0x61, so upper case sorts first; "a" precedes "ab" as its prefix.
  s << KivString("b") << KivString("ab") << KivString("B") << KivString("a");
  kivSort(s, 1, nullptr);
  EXPECT_STREQ(s[0].c_str(), "B");
  EXPECT_STREQ(s[1].c_str(), "a");
  EXPECT_STREQ(s[2].c_str(), "ab");
  EXPECT_STREQ(s[3].c_str(), "b");
}

// An order that claims every element is less than every other.
struct Liar {
  int v;
  // Even x < x holds, so a scan that relies on a comparison to stop it would run off the range.
  bool operator<(const Liar&) const { return true; }
};

TEST(KivSort, InconsistentOrderStaysInsideTheRange) {
  std::vector<Liar> a;
  for (int i = 0; i < 64; ++i) a.push_back(Liar{i});
  GVector<int> perm = identity(64);
  kivSort(a.data(), 0, 63, 1, &perm);
  // No order can be expected here. The tags only have to show that the 64 elements are still
  // present, once each.
  std::vector<int> seen;
  for (const Liar& x : a) seen.push_back(x.v);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, items(identity(64)));
}

// --- kivMakeUnique -------------------------------------------------------

TEST(KivMakeUnique, ArrayFormKeepsFirstOfEachRun) {
  char a[] = {'a', 'a', 'b', 'b', 'b', 'a'};
  // Only neighbours are compared: the runs are aa, bbb and a, so the last 'a' survives although an
  // 'a' was kept before.
  EXPECT_EQ(kivMakeUnique(6, a), 3);
  EXPECT_EQ(std::string(a, 6), "abab" "ba");  // later slots keep old values
  int one[] = {4};
  EXPECT_EQ(kivMakeUnique(1, one), 1);
  EXPECT_EQ(kivMakeUnique(0, one), 0);
}

TEST(KivMakeUnique, VectorFormSetsTheCountAndDetaches) {
  GVector<int> v = make({1, 1, 2, 2, 2, 1});
  GVector<int> keep = v;
  GVector<int>& r = kivMakeUnique(v);
  // The call returns its own argument, not a copy, so it can be used inside an expression.
  EXPECT_EQ(&r, &v);
  EXPECT_EQ(items(v), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(items(keep), (std::vector<int>{1, 1, 2, 2, 2, 1}));

  GVector<int> null;
  EXPECT_TRUE(kivMakeUnique(null).isNull());
  GVector<int> one = make({3});
  GVector<int> oneCopy = one;
  kivMakeUnique(one);
  EXPECT_EQ(one.refCount(), 2);
}

TEST(KivMakeUnique, StringsDistinguishNullFromEmpty) {
  GVector<KivString> s;
  // The two empty strings form one run, but the null string before them differs from both, which
  // leaves three entries.
  s << KivString() << KivString("") << KivString("") << KivString("x");
  kivMakeUnique(s);
  // Stops the test on a wrong count, because the lines below index up to slot 2.
  ASSERT_EQ(s.size(), 3);
  EXPECT_TRUE(s[0].isNull());
  EXPECT_FALSE(s[1].isNull());
  EXPECT_STREQ(s[2].c_str(), "x");
}

}  // namespace kivsort_test
