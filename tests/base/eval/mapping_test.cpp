// Tests of index mappings built from target numbers: both directions,
// lenient and strict builds, shared targets.
#include <gtest/gtest.h>

#include <vector>

#include "base/eval/mapping.h"
#include "tests/base/values/testvalues.h"

namespace mapping_test {

std::vector<int> items(const NumVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

TEST(MappingBuild, BothDirections) {
  struct Case {
    std::vector<int> targets;
    int nB;
    bool lenient;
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
  EXPECT_FALSE(m.initByIndexVector(lenientTargets, 3, 4, true, 1));
  const int good[] = {1, 0};
  EXPECT_TRUE(m.initByIndexVector(good, 2, 2, false, 0));
  EXPECT_FALSE(m.initByIndexVector(good, 0, 2, false, 0));
}

}  // namespace mapping_test
