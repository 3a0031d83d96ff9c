// Tests of Unique through the command loop: distinct values and counts in
// map order (strings by the signed first byte), adjacent repeats of
// sorted arrays, table runs as row selections; and sortVector.
#include <gtest/gtest.h>

#include "base/values/kivsort.h"
#include "base/values/kivvariant.h"
#include "engine/functions/text/funique.h"
#include "engine/shell/interp/cmwords.h"
#include "tests/engine/testscript.h"

namespace funique_test {

using testscript::Script;
using testscript::ScriptTest;

class UniqueTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    ASSERT_NE(csvTable("uq", "v,w,x\n5,a,1.5\n5,a,1.5\n7,b,2.5\n5,a,2.5\n"), nullptr);
  }
};

TEST_F(UniqueTest, Arrays) {
  const Script scripts[] = {
      {"print Unique({3,1,3,2} sort) Unique({3,1,3,2} number)\n", "1 2 3 1 1 2 \n", nullptr},
      // Capitals before small letters, and a leading byte above 0x7f,
      // read signed, before both.
      {"print Unique({\"B\",\"a\",\"B\"} sort) Unique({\"B\",\"a\",\"B\"} number)\n", "B a 2 1 \n", nullptr},
      {"print Unique({\"a\",\"\xc3\xa9\",\"A\"} sort)\n", "\xc3\xa9 A a \n", nullptr},
      {"print Unique({1.,1.,2.,2.,2.,3.}) Unique({1.,2.,1.})\n", "1. 2. 3. 1. 2. 1. \n", nullptr},
      {"print Unique({1,1,2,2}) Unique({\"x\",\"x\",\"y\",\"x\"})\n", "1 2 x y x \n", nullptr},
      {"print Unique(yes)\n", "", " wrong arguments  Syntax:\n Unique( <sorted_array> )"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(UniqueTest, TableRuns) {
  const Script scripts[] = {
      {"print Nof(Unique(uq \"v\")) Nof(Unique(uq \"w\")) Nof(Unique(uq \"x\")) Nof(uq)\n", "3 3 2 4 \n", nullptr},
      {"print Unique(uq \"q\")\n", "", "no column 'q' in table\n Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST(SortVector, BothDirections) {
  double x[] = {2., 9., 4., -1.};
  sortVector(4, x, KF_reverse);
  EXPECT_EQ(x[0], 9.);
  EXPECT_EQ(x[1], 4.);
  EXPECT_EQ(x[3], -1.);
  sortVector(4, x, 0);
  EXPECT_EQ(x[0], -1.);
  EXPECT_EQ(x[3], 9.);
}

// Variants of mixed numeric kinds sort by value, and the index vector
// follows every exchange.
TEST(VariantSort, CarriesTheIndex) {
  KivVariant v[] = {KivVariant(3), KivVariant(1.5), KivVariant(2), KivVariant(1), KivVariant(2.5)};
  GVector<int> perm(5);
  for (int i = 0; i < 5; i++) perm.refData()[i] = i;
  kivSort(v, 0, 4, 1, &perm);
  const double want[] = {1., 1.5, 2., 2.5, 3.};
  const int from[] = {3, 1, 2, 4, 0};
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(v[i].toReal(), want[i]) << i;
    EXPECT_EQ(perm[i], from[i]) << i;
  }
}

}  // namespace funique_test
