// Tests of Mean, Count, Integral and Histogram through the command loop:
// counted ranges whatever the step's sign, runs of sorted arrays,
// trapezoid integrals, and the histogram forms with their edge rules
// (the widened upper limit, the maximum in the last bar, rulers).
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace fstats_test {

using testscript::Script;
using testscript::ScriptTest;

// The matrix m is the one named variable shared by these tests; the other inputs are literals
// inside the commands.
class StatsTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // lines below would run on a half-prepared fixture.
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    // Column means are 2 and 4, row means 1.5 and 4.5, so the 2. 4. expected of Mean(m) pins
    // averaging down the columns.
    matrix("m", 2, 2, {1, 2, 3, 6});
  }
};

// A negative single limit counts down from 1, while 0 gives an empty array. On sorted input,
// unique numbers the runs, identity gives the place within a run and number the run's length. Only
// neighbours form a run: the last "a" of a, b, a gets 3, not 1.
TEST_F(StatsTest, Count) {
  const Script scripts[] = {
      {"print Nof(Count(0)) Count(-2) Count(3,3)\n", "0 1 0 -1 -2 3 \n", nullptr},
      {"print Count(1 10 4) Count(10,1,3) Count(1,10,-3)\n", "1 5 9 10 7 4 1 1 4 7 10 \n", nullptr},
      {"print Count(1 10 0)\n", "", "[4017] zero steps lead to nowhere\n"},
      {"print Count({1,1,2,2,2,3} unique) Count({1,1,2,2,2,3} identity)\n", "1 1 2 2 2 3 1 2 1 2 3 1 \n", nullptr},
      {"print Count({1,1,2,2,2,3} number) Count({\"a\",\"b\",\"a\"} unique) Count({2.,2.} number)\n",
       "2 2 3 3 3 1 1 2 3 2 2 \n", nullptr},
      {"print Count(yes)\n", "", "[4016] wrong arguments. Syntax:\n Count( <i_n> )"},
  };
  CHECK_SCRIPTS(scripts);
}

// With step 0.5 the trapezoids add up from 0: 0.5 * (1 + 2) / 2 = 0.75, then 1.25 more gives 2.
// Without a step the results are running sums that start at the first element. Abscissas 0, 1, 3
// make the second interval 2 wide, hence 1.5 + 5 = 6.5.
TEST_F(StatsTest, MeanAndIntegral) {
  const Script scripts[] = {
      {"print Mean({1,2,3,4}) Mean({1.,2.}) Mean(Rarray(0)) Mean({1. 3.} {3. 5.}) Mean(m)\n",
       "2.5 1.5 0. 2. 4. 2. 4. \n", nullptr},
      {"print Mean({1. 3.} {3.})\n", "", "wrong arguments. Syntax:\n Mean( <IRm> )"},
      {"print Integral({1. 2. 3.} 0.5) Integral({1,2,3}) Integral({1.,2.}) Integral({5.} 1.)\n",
       "0. 0.75 2. 1 3 6 1. 3. 0. \n", nullptr},
      {"print Integral({1. 2. 3.} {0. 1. 3.})\n", "0. 1.5 6.5 \n", nullptr},
      {"print Integral({1. 2. 3.} {0. 1.})\n", "", "[1720] different number of elements in rarrays"},
  };
  CHECK_SCRIPTS(scripts);
}

// Results are pairs of bar centre and content. With four bars over 1 to 5, a value on an inner
// edge joins the lower bar, so 1 and 2 share the bar at 1.5; with a step of 2. the value 3 goes to
// the upper bar, centred at 4. The zero-width bar of the ruler 0 1 1 2 stays empty. In two
// dimensions the last two points share a cell: their weights add to 5, but with boundary it holds
// 3.
TEST_F(StatsTest, Histogram) {
  const Script scripts[] = {
      // 10. falls in the last bin through the widened limit; 10.5 is out.
      {"print Rarray(Histogram({0. 5. 10. 10.5} 0. 10. 2.))\n", "1. 1. 3. 0. 5. 1. 7. 0. 9. 1. \n", nullptr},
      {"print Rarray(Histogram({0. 1. 3.} 0. 4. 2. {0.5 2. 4.}))\n", "1. 2.5 3. 4. \n", nullptr},
      {"print Rarray(Histogram({1. 2. 3. 4. 5.} 4))\n", "1.5 2. 2.5 1. 3.5 1. 4.5 1. \n", nullptr},
      {"print Histogram({5. 5.} 4)\n", "", "[1488] all elements of the array are equal (=5). Syntax:"},
      {"print Histogram({5. 6.} 0)\n", "", "[1489] cannot use zero r_step. Syntax:"},
      // An integer is a bar count, a real a step.
      {"print Rarray(Histogram({1. 2. 3.} 2)) Rarray(Histogram({1. 2. 3.} 2.))\n", "1.5 2. 2.5 1. 2. 2. 4. 1. \n",
       nullptr},
      {"print Rarray(Histogram({0.5 1. 1.5} {0. 1. 1. 2.}))\n", "0.5 2. 1. 0. 1.5 1. \n", nullptr},
      {"print Rarray(Histogram({1.5 0.5} {2. 1. 0.}))\n", "1.5 1. 0.5 1. \n", nullptr},
      {"print Histogram({1. 2.} {0. 2. 1.})\n", "", "[1490] R_ruler must be monotonous. Syntax:"},
      {"print Histogram({1. 2.} {2. 0. 1.})\n", "", "[1491] R_ruler must be monotonous. Syntax:"},
      {"print Histogram({1. 2.} {0.})\n", "", "[1492] wrong arguments. Syntax:"},
      {"print Histogram({1. 2.} -1.)\n", "", "[1492] wrong arguments."},
      {"print Histogram({1. 2.} 0. 1. 0.)\n", "", "[1487] cannot use zero r_step in Histogram(R rmin rmax rstep)"},
      {"print Histogram({1. 2.} 0. 1. 1. {1.})\n", "",
       "[3823] non-matching dimensions of points [2] and weights [1]. Syntax:"},
      {"print Rarray(Histogram({1,3,3})) Nof(Histogram(Iarray()))\n", "1. 1. 2. 0. 3. 2. 0 \n", nullptr},
      {"print Rarray(Histogram({0.5 1.5 1.5} 0. 2. 1. {0.5 0.5 0.7} 0. 1. 1. {1. 2. 3.}))\n", "1. 5. \n", nullptr},
      {"print Rarray(Histogram({0.5 1.5 1.5} 0. 2. 1. {0.5 0.5 0.7} 0. 1. 1. {1. 2. 3.} boundary))\n", "1. 3. \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fstats_test
