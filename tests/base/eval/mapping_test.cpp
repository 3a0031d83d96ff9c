// Tests of index mappings built from target numbers: both directions,
// lenient and strict builds, shared targets.
#include <gtest/gtest.h>

#include <vector>

#include "base/eval/mapping.h"
#include "tests/base/values/testvalues.h"

namespace mapping_test {

// Builds mappings from target numbers and compares both directions with hand-worked vectors, where
// -1 marks an index without a partner. Vectors are copied into std::vector so that a mismatch
// shows as whole lists. The first group gives the size of the B side explicitly; the second lets
// it follow from the targets, then checks the static vector operations, the text form and
// filtering.
std::vector<int> items(const NumVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(MappingBuild, BothDirections) {
  struct Case {
    std::vector<int> targets;
    int nB;
    bool lenient;
    // The base is subtracted from each target: with base 1 and nB 4, target 5 becomes 4, just past
    // the last index 3, so it maps to -1.
    int base;
    std::vector<int> atob, btoa;
  } cases[] = {
      {{2, 0, 1}, 3, false, 0, {2, 0, 1}, {1, 2, 0}},
      {{5, 1, 7}, 4, true, 1, {-1, 0, -1}, {1, -1, -1, -1}},
      {{0, 3}, 2, false, 0, {0, -1}, {-1, -1}},  // stops at the bad target
      {{1, 1}, 2, true, 0, {1, 1}, {-1, 0}},     // the first keeps a shared target
  };
  for (const Case& c : cases) {
    NumVector<int> t(static_cast<int>(c.targets.size()));
    for (size_t i = 0; i < c.targets.size(); ++i) t.r(static_cast<int>(i)) = c.targets[i];
    Mapping m(t, c.nB, c.lenient, c.base);
    EXPECT_EQ(items(m.AtoB), c.atob);
    EXPECT_EQ(items(m.BtoA), c.btoa);
  }
  Mapping m;
  const int lenientTargets[] = {5, 1, 7};
  // Lenient building still reports false when targets were dropped, here 5 and 7.
  EXPECT_FALSE(m.initByIndexVector(lenientTargets, 3, 4, true, 1));
  const int good[] = {1, 0};
  EXPECT_TRUE(m.initByIndexVector(good, 2, 2, false, 0));
  EXPECT_FALSE(m.initByIndexVector(good, 0, 2, false, 0));
}

}  // namespace mapping_test

namespace mapping_ops_test {

using mapping_test::items;

NumVector<int> iv(std::vector<int> v) {
  NumVector<int> r(static_cast<int>(v.size()), 0);
  for (size_t i = 0; i < v.size(); ++i) r.r(static_cast<int>(i)) = v[i];
  return r;
}

TEST(MappingOps, BuildWithoutRange) {
  struct Case {
    std::vector<int> targets;
    int base;
    bool usable;
    std::vector<int> atob, btoa;
  } cases[] = {
      {{2, 0, 1}, 0, true, {2, 0, 1}, {1, 2, 0}},
      {{1, 0, 3}, 1, true, {0, -1, 2}, {0, -1, 2}},
      {{0, 0}, 0, false, {}, {}},
      {{-2, 0}, 0, false, {}, {}},
  };
  for (const Case& c : cases) {
    // Without a given range, base - 1 means unmapped: with base 1, target 0 gives -1. Lower or
    // repeated targets leave AtoB null.
    Mapping m(iv(c.targets), c.base);
    EXPECT_EQ(!m.AtoB.isNull(), c.usable) << c.targets.size();
    if (!c.usable) continue;
    EXPECT_EQ(items(m.AtoB), c.atob);
    EXPECT_EQ(items(m.BtoA), c.btoa);
  }
}

TEST(MappingOps, VectorOperations) {
  NumVector<int> btoa = iv({9, 9, 9, 9});
  int nulls = -1;
  EXPECT_EQ(items(Mapping::removeNulls(iv({3, -1, 0}), btoa, &nulls)), (std::vector<int>{3, 0}));
  EXPECT_EQ(nulls, 1);
  EXPECT_EQ(btoa[3], 0);
  EXPECT_EQ(btoa[0], 1);
  EXPECT_EQ(items(Mapping::composition(iv({1, -1, 0}), iv({7, 8}))), (std::vector<int>{8, -1, 7}));
  // Starts sorted, so nextPerm reaches the other five orders before returning false.
  NumVector<int> p = iv({0, 1, 2});
  std::vector<std::vector<int> > seen;
  while (Mapping::nextPerm(p)) seen.push_back(items(p));
  EXPECT_EQ(seen, (std::vector<std::vector<int> >{{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}));
  EXPECT_TRUE(Mapping::isPermutation(iv({2, 0, 1})));
  EXPECT_FALSE(Mapping::isPermutation(iv({0, 0, 1})));
  EXPECT_FALSE(Mapping::isPermutation(iv({0, 3, 1})));
  NumVector<int> map = iv({5, 6, 7});
  // Indexed by the values in map, so the largest, 7, needs eight entries.
  NumVector<int> inv(8, -1);
  inv.r(5) = 0;
  inv.r(6) = 1;
  inv.r(7) = 2;
  // Two nulls go in at position 1, moving 6 from 1 to 3 and 7 from 2 to 4 in both vectors.
  Mapping::insertNullsAt(map, inv, 1, 2);
  EXPECT_EQ(items(map), (std::vector<int>{5, -1, -1, 6, 7}));
  EXPECT_EQ(inv[5], 0);
  EXPECT_EQ(inv[6], 3);
  EXPECT_EQ(inv[7], 4);
  EXPECT_TRUE(Mapping::checkCorrectAtoB(iv({2, -1, 0}), iv({2, -1, 0})));
  EXPECT_FALSE(Mapping::checkCorrectAtoB(iv({2, -1, 0}), iv({2, -1})));
}

TEST(MappingOps, TextAndFilter) {
  Mapping m(iv({2, 0, 1}), 0);
  EXPECT_STREQ(m.toString().c_str(), "{\n(2 0 1 )\n(1 2 0 )\n}");
  Mapping f(iv({1, 0}), 0);
  Mapping next;
  next.AtoB = iv({-1, 0});
  next.BtoA = iv({1});
  // Chains f into next: 0 goes to 1 and then 0, while 1 goes to 0 and then -1.
  EXPECT_TRUE(f.filter(next));
  EXPECT_EQ(items(f.AtoB), (std::vector<int>{0, -1}));
  EXPECT_EQ(items(f.BtoA), (std::vector<int>{0}));
  Mapping wrong;
  wrong.AtoB = iv({0, 0, 0});
  // Refused because f now has one B entry, while wrong maps three.
  EXPECT_FALSE(f.filter(wrong));
}

}  // namespace mapping_ops_test
