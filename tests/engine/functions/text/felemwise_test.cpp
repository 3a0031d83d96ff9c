// Tests of Abs, Log, Power and Mod through the command loop (values,
// messages, the extreme integers) and of the matrix inverse.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/util/matrix.h"
#include "tests/engine/testscript.h"

namespace felemwise_test {

using testscript::Script;
using testscript::ScriptTest;

class ElementwiseTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
  }
};

TEST_F(ElementwiseTest, Values) {
  const Script scripts[] = {
      {"print Abs(-2) Abs({-1, 2, -3}) Abs(-2.5) Abs({-1.5, 0.}) Abs(-0.0)\n", "2 1 2 3 2.5 1.5 0. 0. \n", nullptr},
      // The most negative integers stay themselves, without overflow.
      {"print Abs(-9223372036854775807 - 1)\n", "-9223372036854775808 \n", nullptr},
      {"print Log(100, 10) Log({0., 1.}) Log({8.} 2.) Log(1)\n", "2. -708.396419 0. 3. 0. \n", nullptr},
      {"print Power(0, 0) Power(2, -1) Power(2, 10) Power(-2, 3) Power(2., 0.5) Power(3, 2)\n",
       "1. 0.5 1024. -8. 1.414214 9. \n", nullptr},
      {"print Power({1., 2.} 2.) Power(2. {1., 3.}) Power({2., 3.} {3., 2.})\n", "1. 4. 2. 8. 8. 9. \n", nullptr},
      {"print Mod(-370) Mod(725) Mod(-7, -3) Mod(7, 3) Mod(-2147483647 - 1, -2147483647 - 1)\n", "350 5 2 1 0 \n",
       nullptr},
      {"print Mod(-1.5, 1.0) Mod(-10.) Mod({-10, 370}) Mod({7, -7} 3)\n", "0.5 350. 350 10 1 2 \n", nullptr},
      // Extra base elements are ignored; a zero base in array forms gives NaN.
      {"print Mod({5., -1.} {3., 4., 9.}) Mod({5.} 0.) Mod({5.} {0.})\n", "2. 3. -nan. -nan. \n", nullptr},
      {"x = Mod(-7, -3)\nprint x + 1\n", "3 \n", nullptr},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(ElementwiseTest, Messages) {
  const Script scripts[] = {
      {"print Log(0)\n", "", "[1510] wrong arguments. Syntax:\n Log( <r|R|M_> [<r_base=e>] ) => <r|R|M_>\n"},
      {"print Log(-1)\n", "", "[1510] wrong arguments. Syntax:"},
      {"print Log(10, 0)\n", "", "[1510] wrong arguments. Syntax:"},
      {"print Log({1., -2.})\n", "", "[1506] Log(R): negative element -2 in array in function Log"},
      {"print Log({1., -2.} 10.)\n", "", "[1507]  negative element -2 in array in function Log"},
      {"print Power({1., 2.} {1.})\n", "", " array size mismatch"},
      {"print Power(\"a\")\n", "", "[1545] wrong arguments. Syntax:\n Power(r, r|i) -> r\n"},
      {"print Abs(\"a\")\n", "", "wrong arguments.Syntax:\n Abs( <i_|r_|I_|R_|M_|map_> )"},
      {"print Mod(10, 0)\n", "", "wrong arguments.  Syntax:\n Mod(<i>|<I> [<iBase(360)>])=> <i|I_mod>\n"},
      {"print Mod(10., 0.)\n", "", "wrong arguments.  Syntax:"},
      {"print Mod({1, 2} 0)\n", "", "wrong arguments.  Syntax:"},
      {"print Mod({1., 2.} {1.})\n", "", "wrong arguments.  Syntax:"},
  };
  CHECK_SCRIPTS(scripts);
}

// The illegal power is reported but does not fail the function.
TEST_F(ElementwiseTest, IllegalPowerGoesOn) {
  run("print Power(0, -1) Power(-8., 0.5) Power({0.}, -1.)\nprint 7\n");
  EXPECT_EQ(printed, "0. 0. 0. \n7 \n");
  EXPECT_NE(reported.find("[1755] Illegal arithmetic operation.\n Command: print Power(0, -1)"), std::string::npos)
      << reported;
}

TEST(MatrixInverse, SolvesAndRefuses) {
  float a0[] = {4, 7, 0}, a1[] = {2, 6, 0}, a2[] = {0, 0, 2};
  float* a[] = {a0, a1, a2};
  float o0[3], o1[3], o2[3];
  float* o[] = {o0, o1, o2};
  ASSERT_EQ(mt_inverse(a, o, 3), 1);
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) {
      float s = 0;
      for (int k = 0; k < 3; k++) s += a[i][k] * o[k][j];
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-5) << i << "," << j;
    }
  // A zero first pivot is taken from a lower row.
  float b0[] = {0, 1}, b1[] = {1, 0};
  float* b[] = {b0, b1};
  float p0[2], p1[2];
  float* p[] = {p0, p1};
  ASSERT_EQ(mt_inverse(b, p, 2), 1);
  EXPECT_FLOAT_EQ(p0[1], 1.0f);
  EXPECT_FLOAT_EQ(p1[0], 1.0f);
  float s0[] = {1, 2}, s1[] = {2, 4};
  float* s[] = {s0, s1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(mt_inverse(s, p, 2), 0);
  (void)testing::internal::GetCapturedStderr();
}

}  // namespace felemwise_test
