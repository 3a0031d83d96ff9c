// Tests of Toreal, Tointeger and Real through the command loop: texts with
// qualifiers, rounding ties, recoding and binning, cut decimals, messages.
#include <gtest/gtest.h>

#include "tests/engine/testscript.h"

namespace fconvert_test {

using testscript::Script;
using testscript::ScriptTest;

class ConvertTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(ConvertTest, Toreal) {
  const Script scripts[] = {
      // A bound keeps its qualifier; a text without a number is ND, silent.
      {"r = Toreal(\"<5\")\nprint r Tostring(r) Tostring(Toreal(\"abc\")) Tostring(Toreal(\"+INF\"))\n",
       "5. <5. ND +INF \n", nullptr},
      {"print Toreal(3) Toreal(2.5) Toreal({1,2})\n", "3. 2.5 1. 2. \n", nullptr},
      {"print Tostring(Toreal({\"1\",\">2\",\"x\"}))\n", "1. >2. ND \n", nullptr},
      // Recoding: a missing text takes the default when the to-array has one.
      {"print Toreal({\"a\",\"b\",\"q\"} {\"a\",\"b\"} {1.5,2.5}) Toreal({\"q\"} {\"a\"} {1.5,7.})\n",
       "1.5 2.5 0. 7. \n", nullptr},
      {"print Toreal({\"a\"} {\"a\",\"b\"} {1.,2.,3.,4.})\n", "", " [4006] replacement value array has incorrect size"},
      {"print Toreal(yes)\n", "", "[4041] wrong arguments. Syntax:\n Toreal( <irs> ) => <r>"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ConvertTest, Tointeger) {
  const Script scripts[] = {
      // Ties go to the even neighbour; a text gives its leading integer.
      {"print Tointeger(2.5) Tointeger(3.5) Tointeger(-2.5) Tointeger(\"12abc\") Tointeger(\"x\") Tointeger(yes)\n",
       "2 4 -2 12 0 1 \n", nullptr},
      {"print Tointeger({1.5, 2.5}) Tointeger({\"7\", \"-3x\"}) Tointeger({4, 5})\n", "2 2 7 -3 4 5 \n", nullptr},
      {"print Tointeger({\"a\",\"b\",\"z\"} {\"a\",\"b\"} {1,2}) Tointeger({\"a\",\"b\",\"z\"} {\"a\",\"b\"} {1,2,9})\n",
       "1 2 0 1 2 9 \n", nullptr},
      {"print Tointeger({1 2 5} {1 2} {10 20}) Tointeger({1 2 5} {1 2} {10 20 30})\n", "10 20 0 10 20 30 \n",
       nullptr},
      {"print Tointeger({\"a\",\"b\",\"z\"} {\"a\",\"b\"} {1,2,9,4})\n", "",
       " [4006] replacement value array has incorrect size"},
      // A value equal to a bound falls into the class above it.
      {"print Tointeger({5. 10. 15. 20.} {10. 20.} {1,2,3})\n", "1 2 2 3 \n", nullptr},
      {"print Tointeger({5. 10. 15.} {20. 10.} {1,2,3})\n", "", "[4018] sorted array required"},
      {"print Tointeger({5.} {10.} {1})\n", "", "[4006] replacement value array has incorrect size"},
      {"print Tointeger({1} learn 2)\n", "", "[DEPRECATED] this function template is deprecated. Use Tointeger( <I>"},
      {"print Tointeger({1.} {2})\n", "", "[3963] wrong arguments. Syntax:\n Tointeger( <irslp> ) => <i>"},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ConvertTest, Real) {
  const Script scripts[] = {
      // Decimals are cut towards zero, the count held to 0..6.
      {"print Real(3.14159 2) Real(3.14159 (-1)) Real(3.14159 9) Real(-2.789 1)\n", "3.14 3. 3.14159 -2.7 \n", nullptr},
      {"print Real({1.26, -1.26} 1) Real(yes 1. 2.) Real(no 1. 2.)\n", "1.2 -1.2 1. 2. \n", nullptr},
      {"print Real(\" 7 \") Real(4) Real({2.5, 3.}) Real({1,2})\n", "7. 4. 2.5 1. 2. \n", nullptr},
      {"print Tostring(Real(\"<3\")) Tostring(Real({\"x\",\"2\"}))\n", "<3. ND 2. \n", nullptr},
      {"print Real(\"abc\")\n", "", "cannot convert 'abc' to number"},
  };
  CHECK_SCRIPTS(scripts);
}

}  // namespace fconvert_test
