// Tests of Max, Min and Sum through the command loop: not-determined
// elements, argument lists turning real, positions and group positions,
// name numbering, matrices, vector parrays and the joined texts.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace fextreme_test {

using testscript::Script;
using testscript::ScriptTest;

class ExtremeTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    matrix("m", 2, 3, {1, 8, 3, 4, 5, 6});
    matrix("n", 2, 3, {2, 2, 2, 2, 9, 2});
  }
};

TEST_F(ExtremeTest, MaxAndMin) {
  const Script scripts[] = {
      {"print Max({1.,5.,3.}) Min({1.,5.,3.}) Max({4,9,2}) Min({4,9,2})\n", "5. 1. 9 2 \n", nullptr},
      // Not-determined elements do not count; none left gives ND.
      {"print Tostring(Max(Toreal({\"1\",\"ND\",\"3\"}))) Tostring(Max(Toreal({\"ND\"}))) "
       "Tostring(Min(Rarray(0)))\n",
       "3. ND ND \n", nullptr},
      {"print Tostring(Max(Toreal({\"<7\",\"3\"})))\n", "<7. \n", nullptr},
      // The extreme starts from the first element, not from a bound.
      {"print Max({-2147483648}) Min({2147483647})\n", "-2147483648 2147483647 \n", nullptr},
      {"print Max(2 7 4) Min(2 7 4) Max(2 7 9.5) Min(3 4 1.5 0) Max(1.5 2)\n", "7 2 9.5 0. 2. \n", nullptr},
      {"print Max(2 7 \"x\")\n", "", "[1677] wrong arguments. Syntax:\n Max( <I|R> )"},
      {"print Min(2 7 \"x\")\n", "", "[1678] wrong arguments. Syntax:\n Min( <I|R> )"},
      {"print Max(index {3,9,9}) Min(index {4,1,1}) Max(index {1.,7.,7.})\n", "2 2 2 \n", nullptr},
      {"print Max(index Rarray(0))\n", "", "[1677] wrong arguments."},
      {"print Max(index {5. 2. 8. 1.} group {1,2,1,2}) Min(index {5. 2. 8. 1.} group {1,2,1,2})\n",
       "3 2 1 4 \n", nullptr},
      {"print Max(index {5. 2. 8. 1.} group {1,2,1,5})\n", "", "[1677] wrong arguments."},
      {"print Min(index {5. 2. 8. 1.} group {0,2,1,2})\n", "", "[1678] wrong arguments."},
      {"print Max({\"g1\",\"g33\",\"h7\",\"g\"} \"g\") Max({\"g1\",\"g33\",\"h7\"} \"h\") Max(image graphic)\n",
       "33 7 30 \n", nullptr},
      {"print Max(m) Min(m) Min(index m)\n", "4. 8. 6. 1. 5. 3. 1 1 \n", nullptr},
      {"print Rarray(Max(m n)) Rarray(Min(m n))\n", "2. 8. 3. 4. 9. 6. 1. 2. 2. 2. 5. 2. \n", nullptr},
      {"print Max({1. 5.} {3. 2.}) Min({1. 5.} {3. 2.})\n", "3. 5. 1. 2. \n", nullptr},
      {"print Max({1. 5.} {3.})\n", "", "[1677] wrong arguments."},
      {"p = Toreal(Parray(iarray {\"3 4\" \"0 -1\"}))\nprint Max(p) Min(p)\n", "4. 0. 3. -1. \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ExtremeTest, Sum) {
  const Script scripts[] = {
      {"print Sum(3) Sum({1,2,3}) Sum({1.5,2.5}) Sum({2147483647,1})\n", "3. 6 4. -2147483648 \n", nullptr},
      {"print Sum({\"a\",\"b\"} \"-\") Sum({\"a\",\"b\"})\n", "a-b a b \n", nullptr},
      // The separator goes beside an index that names no label.
      {"print Sum({\"x\",\"y\"} Parray(iarray {\"1 3 2\" \"2\"}) \",\")\n", "x,,y y \n", nullptr},
      {"print Sum({1.,2.,3.} Parray(iarray {\"1 3\" \"2 9\"}))\n", "4. 2. \n", nullptr},
      {"print Sum(m) Sum(Parray(iarray {\"1 3\" \"2\"}))\n", "5. 13. 9. 4 2 \n", nullptr},
      {"print Sum(Toreal(Parray(iarray {\"1 3\" \"2\"})))\n", "4. 2. \n", nullptr},
      {"print Sum(yes)\n", "", "[1665] wrong arguments in function. Syntax:\n Sum( <R> )"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fextreme_test
