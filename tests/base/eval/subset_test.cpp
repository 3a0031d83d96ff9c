// Tests of index subsets: the bit set and the list rebuilt from each
// other, caller order kept, and the consistency test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "base/eval/subset.h"

namespace subset_test {

GVector<int> list(std::initializer_list<int> items) {
  GVector<int> v(0);
  for (int i : items) v.append(i);
  return v;
}

KivBitSet bitsOf(int n, std::initializer_list<int> set) {
  KivBitSet b(n, 0);
  for (int i : set) b.setBit(i);
  return b;
}

std::vector<int> items(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(SubSet, BitsAndListFromEachOther) {
  SubSet s;
  s.indexes = list({5, 1, 3});
  s.rebuildBitSet(8);
  EXPECT_EQ(s.bits.size(), 8);
  EXPECT_TRUE(s.bits == bitsOf(8, {1, 3, 5}));
  // The caller's order stays until the list is rebuilt.
  EXPECT_EQ(items(s.indexes), (std::vector<int>{5, 1, 3}));
  EXPECT_TRUE(s.isCorrect());
  s.rebuildList();
  EXPECT_EQ(items(s.indexes), (std::vector<int>{1, 3, 5}));
  SubSet empty;
  empty.rebuildBitSet(0);
  EXPECT_EQ(empty.bits.size(), 0);
  empty.rebuildList();
  EXPECT_EQ(empty.indexes.size(), 0);
  EXPECT_TRUE(empty.isCorrect());
  SubSet none;
  none.rebuildList();
  EXPECT_EQ(none.indexes.size(), 0);
  SubSet from(bitsOf(70, {0, 33, 69}));
  EXPECT_EQ(items(from.indexes), (std::vector<int>{0, 33, 69}));
}

TEST(SubSet, Consistency) {
  struct Case {
    std::vector<int> indexes;
    int n;
    std::vector<int> bits;
    bool correct;
  } cases[] = {
      {{1, 1}, 4, {1}, false},
      {{1}, 4, {1, 2}, false},
      {{4}, 4, {}, false},
      {{-1}, 4, {}, false},
      {{3, 1}, 4, {1, 3}, true},
      {{}, 4, {}, true},
      {{}, 4, {2}, false},
  };
  for (const Case& c : cases) {
    SubSet s;
    s.indexes = GVector<int>(0);
    for (int i : c.indexes) s.indexes.append(i);
    s.bits = KivBitSet(c.n, 0);
    for (int b : c.bits) s.bits.setBit(b);
    EXPECT_EQ(s.isCorrect(), c.correct) << c.indexes.size();
  }
}

// Entries outside the range set nothing and leave the subset incorrect;
// the bits of another holder are not touched.
TEST(SubSet, OutOfRangeEntriesAndSharing) {
  SubSet s;
  s.bits = bitsOf(8, {7});
  KivBitSet other = s.bits;
  s.indexes = list({2, 9, -3});
  s.rebuildBitSet(8);
  EXPECT_TRUE(s.bits == bitsOf(8, {2}));
  EXPECT_FALSE(s.isCorrect());
  EXPECT_TRUE(other == bitsOf(8, {7}));
  SubSet t = s;  // shares both members
  t.rebuildList();
  EXPECT_EQ(items(t.indexes), (std::vector<int>{2}));
  EXPECT_EQ(items(s.indexes), (std::vector<int>{2, 9, -3}));
}

}  // namespace subset_test
