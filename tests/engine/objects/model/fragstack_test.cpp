// The coordinate fragment stack: near fragments count as hits, far ones
// are kept, and the list prints one fragment a line.
#include "engine/objects/model/fragstack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/testscript.h"

namespace fragstack_test {

class FragTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    clearFragStack();
  }
  void TearDown() override {
    clearFragStack();
    ScriptTest::TearDown();
  }
};

TEST_F(FragTest, NearFragmentsAreHitsAndFarOnesAreKept) {
  struct Case {
    double shift;     // moves the second fragment's first coordinate
    double distance;
    int kept;
    int hits;         // of the first fragment
  } cases[] = {
      {0.0, 0.5, 1, 2}, {0.4, 0.5, 1, 2}, {0.6, 0.5, 2, 1}, {0.5, 0.5, 2, 1},  // not nearer
      {0.0, 0.0, 2, 1},                                                          // distance 0 keeps all
  };
  for (const Case& c : cases) {
    clearFragStack();
    const double a[6] = {1, 2, 3, 4, 5, 6};
    double b[6] = {1 + c.shift, 2, 3, 4, 5, 6};
    EXPECT_TRUE(addXyzFragment(a, 2, c.distance));
    EXPECT_TRUE(addXyzFragment(b, 2, c.distance));
    EXPECT_EQ(fragStackSize(), c.kept) << c.shift << " " << c.distance;
    EXPECT_EQ(fragStackHits(0), c.hits) << c.shift;
    EXPECT_EQ(fragStackNewMark(0), c.hits == 1 ? 1 : 0);
    if (c.kept == 2) {
      EXPECT_EQ(fragStackHits(1), 1);
      EXPECT_EQ(fragStackNewMark(1), 1);
    }
  }
}

TEST_F(FragTest, TheFirstNearFragmentAndItsDistanceAreFound) {
  const double a[3] = {0, 0, 0}, b[3] = {3, 0, 0};
  addXyzFragment(a, 1, 1.0);
  addXyzFragment(b, 1, 1.0);
  NumVector<double> v(3, 0.0);
  v.setAt(0, 2.5);
  double found = -1;
  EXPECT_EQ(farEnough(v, 1.0, &found), 1);
  EXPECT_DOUBLE_EQ(found, 0.25);
  v.setAt(0, 1.5);
  EXPECT_EQ(farEnough(v, 1.0, &found), -1);
  EXPECT_EQ(found, 1.0);  // the distance asked for stays
  // A vector without components is at distance 0 from anything.
  EXPECT_EQ(farEnough(NumVector<double>(), 1.0, &found), 0);
  EXPECT_EQ(found, 0.0);
  clearFragStack();
  EXPECT_EQ(farEnough(v, 1.0, &found), -1);
}

TEST_F(FragTest, FragmentsPrintInBraces) {
  const double a[3] = {1, 2.5, -3}, b[3] = {4, 5, 6};
  addXyzFragment(a, 1, 0.1);
  addXyzFragment(b, 1, 0.1);
  wrouFragStack();
  // The numbers in the numeric vector's own text form.
  EXPECT_EQ(testshell::drain(out), "{1.,2.5,-3.}\n{4.,5.,6.}\n");
}

}  // namespace fragstack_test
