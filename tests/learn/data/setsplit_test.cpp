// Tests of set splits: the fold builders with and without shuffling and
// strata, splits from bit sets and group numbers, the gap test, appending
// groups, the text form and the alignment of two splits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivctools.h"
#include "base/values/kivstring.h"
#include "learn/data/setsplit.h"

namespace setsplit_test {

std::vector<int> items(const NumVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

NumVector<int> iv(std::vector<int> v) {
  NumVector<int> r(static_cast<int>(v.size()), 0);
  for (size_t i = 0; i < v.size(); ++i) r.r(static_cast<int>(i)) = v[i];
  return r;
}

std::vector<std::vector<int> > lists(const SetSplit& s) {
  std::vector<std::vector<int> > r;
  for (int g = 0; g < s.nGroups(); ++g) r.push_back(items(s.groups[g]));
  return r;
}

TEST(SetSplit, Builders) {
  struct Case {
    const char* what;
    SetSplit s;
    std::vector<int> groupOf;  // empty: the empty split
  } cases[] = {
      {"k 10 3", SetSplit::kGroups(10, 3, false), {0, 1, 2, 0, 1, 2, 0, 1, 2, 0}},
      {"k 2 3", SetSplit::kGroups(2, 3, false), {}},
      {"k 5 0", SetSplit::kGroups(5, 0, false), {}},
      {"equal 10 3", SetSplit::equalGroups(10, 3, false), {0, 0, 0, 1, 1, 1, 2, 2, 2, 3}},
      {"equal 10 2.5", SetSplit::equalGroups(10, 2.5, false), {0, 0, 1, 1, 1, 2, 2, 3, 3, 3}},
      {"equal 3 3", SetSplit::equalGroups(3, 3, false), {}},
      {"strata", SetSplit::kStratifiedGroups(SetSplit(iv({0, 0, 0, 0, 1, 1})), 2, false), {0, 1, 0, 1, 0, 1}},
      {"numbers gap", SetSplit::fromSubsetIndexArray(4, iv({1, 3, 1, 3}).data(), 1, true), {}},
      {"numbers", SetSplit::fromSubsetIndexArray(4, iv({2, 1, 2, 1}).data(), 1, true), {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.s.isNull(), c.groupOf.empty()) << c.what;
    EXPECT_EQ(items(c.s.groupOf), c.groupOf) << c.what;
    if (!c.s.isNull()) {
      EXPECT_TRUE(c.s.isCorrect()) << c.what;
    }
  }
  EXPECT_EQ(lists(cases[0].s), (std::vector<std::vector<int> >{{0, 3, 6, 9}, {1, 4, 7}, {2, 5, 8}}));
  EXPECT_EQ(lists(cases[8].s), (std::vector<std::vector<int> >{{1, 3}, {0, 2}}));
  KivBitSet bits(5);
  bits.setBit(0);
  bits.setBit(2);
  bits.setBit(3);
  SetSplit b = SetSplit::binarySplit(bits);
  EXPECT_EQ(items(b.groupOf), (std::vector<int>{1, 0, 1, 1, 0}));
  EXPECT_EQ(lists(b), (std::vector<std::vector<int> >{{1, 4}, {0, 2, 3}}));
  EXPECT_EQ(SetSplit::binarySplit(KivBitSet(3)).nGroups(), 2);
}

// The shuffle swaps each position with a draw over the whole range, from
// the C library's 48-bit generator.
TEST(SetSplit, ShuffledFolds) {
  iirnnu_(0, 1);  // the first draw seeds from the clock; reseed after it
  srand48(12345);
  EXPECT_EQ(items(SetSplit::kGroups(10, 3, true).groupOf), (std::vector<int>{0, 2, 0, 2, 2, 0, 0, 1, 1, 1}));
}

TEST(SetSplit, GoodSplits) {
  struct {
    std::vector<int> numbers;
    bool good;
  } cases[] = {{{3, 1, 1}, false}, {{1, 3, 1}, false}, {{2, 1, 2}, true}, {{3, 1}, false}, {{}, true}};
  for (auto& c : cases)
    EXPECT_EQ(SetSplit::isGoodSplit(static_cast<int>(c.numbers.size()), c.numbers.data(), 1), c.good)
        << c.numbers.size();
}

TEST(SetSplit, Append) {
  SetSplit s(iv({0, 0, 0}));
  EXPECT_TRUE(s.append(iv({5})));
  EXPECT_EQ(items(s.groupOf), (std::vector<int>{0, 0, 0, -1, -1, 1}));
  EXPECT_EQ(lists(s), (std::vector<std::vector<int> >{{0, 1, 2}, {5}}));
  EXPECT_TRUE(s.append(iv({4, 3})));  // the caller's order stays
  EXPECT_EQ(items(s.groups[2]), (std::vector<int>{4, 3}));
  for (auto bad : {std::vector<int>{}, std::vector<int>{-1}, std::vector<int>{7, 1}, std::vector<int>{8, 8}}) {
    EXPECT_FALSE(s.append(iv(bad))) << bad.size();
    EXPECT_EQ(s.nGroups(), 3);
    EXPECT_EQ(s.nItems(), 6);
  }
}

TEST(SetSplit, TextForm) {
  SetSplit s(iv({0, 1, 0}));
  EXPECT_STREQ(s.toString().c_str(), "{\n(0 2 )\n(1 )\n}");
  UOStrStream out;
  EXPECT_TRUE(s.printTo(&out, ",", "Sb"));
  EXPECT_STREQ(out.str().c_str(), "{\n [2] 0,2\n [1] 1\n}");
}

TEST(SetSplit, Alignment) {
  SetSplit a(iv({0, 0, 1, 1, 1}));
  SetSplit b(iv({1, 1, 0, 0, 0}));
  UMatrix<int> same = mismatchMatrix(a, a);
  EXPECT_EQ(same(0, 0), 0);
  EXPECT_EQ(same(1, 1), 0);
  int agreeing = -1;
  Mapping m = SetSplit::alignStupid(a, b, &agreeing);
  EXPECT_EQ(items(m.AtoB), (std::vector<int>{1, 0}));
  EXPECT_EQ(agreeing, 5);
  EXPECT_STREQ(SetSplit::printAlignment(a, b, m, 1).c_str(),
               "   1  1  2 *\n   2  1  2 *\n   3  2  1 *\n   4  2  1 *\n   5  2  1 *\n");
  agreeing = -1;
  EXPECT_TRUE(SetSplit::alignStupid(a, SetSplit(iv({0, 1, 2, 0, 1})), &agreeing).AtoB.isNull());
  EXPECT_EQ(agreeing, -1);
  EXPECT_TRUE(mismatchMatrix(a, SetSplit(iv({0}))).isNull());
}

}  // namespace setsplit_test
