// Tests of SolveLinear, SolveQuadratic, SolveCubic and CubicRoot through the
// command loop: root order, repeated and complex roots, zero snapping, the
// leading-coefficient and wrong-argument messages.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "engine/functions/text/fsolve.h"
#include "tests/engine/testscript.h"

namespace fsolve_test {

using testscript::Script;
using testscript::ScriptTest;

class SolveTest : public ScriptTest {};

TEST_F(SolveTest, LinearAndQuadratic) {
  const Script scripts[] = {
      {"print SolveLinear(2., -4.) SolveLinear({2., -4.})\n", "2. 2. \n", nullptr},
      {"print SolveLinear(0., 1.)\n", "", "[3941] wrong arguments. Syntax:\n SolveLinear( <r_a> <r_b> | <R_2_ab> )"},
      {"print SolveLinear({1., 2., 3.})\n", "", "[3941] wrong arguments. Syntax:"},
      // Larger root first; a double root once; no real roots is an empty
      // array, and with all the pairs re, im.
      {"print SolveQuadratic(1., -3., 2.) SolveQuadratic(1., 2., 1.) Nof(SolveQuadratic(1., 0., 1.))\n",
       "2. 1. -1. 0 \n", nullptr},
      {"print SolveQuadratic(1., 0., 1. all)\n", "0. 1. 0. -1. \n", nullptr},
      {"print SolveQuadratic({-3., 2.}) SolveQuadratic({1., -3., 2.})\n", "2. 1. 2. 1. \n", nullptr},
      {"print SolveQuadratic(0., 1., 1.)\n", "", " a=0., not a quadratic equation"},
      {"print SolveQuadratic({1., 2., 3., 4.})\n", "", "[3941] wrong arguments. Syntax:\n SolveQuadratic("},
      {"print SolveQuadratic(1., 0., 1. reverse)\n", "", "[3941] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

TEST_F(SolveTest, CubicAndCubeRoots) {
  const Script scripts[] = {
      // Three real roots in Cardano's order; three equal ones once; a single
      // real root from x0 or x2.
      {"print SolveCubic(1., -6., 11., -6.)\n", "1. 2. 3. \n", nullptr},
      {"print SolveCubic(1., -3., 3., -1.) SolveCubic(1., 1., 1., 1.) SolveCubic(1., 0., 0., -8.)\n", "1. -1. 2. \n",
       nullptr},
      {"print SolveCubic({-6., 11., -6.})\n", "1. 2. 3. \n", nullptr},
      // Complex pairs interleaved; the real root's imaginary part snaps to 0.
      {"print SolveCubic(1., 0., 0., -8. all)\n", "-1. 1.732051 -1. -1.732051 2. 0. \n", nullptr},
      {"print SolveCubic(0., 1., 1., 1.)\n", "", " a=0., not a cubic equation"},
      {"print SolveCubic({1., 2.})\n", "", "[3941] wrong arguments. Syntax:\n      SolveCubic("},
      // Real parts of the three roots, then their imaginary parts.
      {"print CubicRoot(27.) CubicRoot(-8., 0.)\n", "3. 1. 1. -2. 1.732051 -1.732051 0. \n", nullptr},
      {"print CubicRoot(0., 0.)\n", "0. 0. 0. 0. 0. 0. \n", nullptr},
      {"print CubicRoot(\"x\")\n", "", "[3941] wrong arguments. Syntax:\n      CubicRoot("},
  };
  CHECK_SCRIPTS(scripts);
}

// The full-precision values behind the printed ones.
TEST(SolveRoutines, CardanoRootsAndCubeRoots) {
  typedef std::complex<double> C;
  C x[3];
  ASSERT_TRUE(solveCubic(1., -6., 11., -6., x));
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(x[i].real(), i + 1., 1e-12);
    EXPECT_NEAR(x[i].imag(), 0., 1e-12);
  }
  ASSERT_TRUE(solveCubic(1., 0., 0., -8., x));
  EXPECT_NEAR(x[0].imag(), 1.7320508075688772, 1e-12);
  EXPECT_NEAR(x[1].imag(), -1.7320508075688772, 1e-12);
  EXPECT_NEAR(x[2].real(), 2., 1e-12);
  C r[3];
  cubicRoot(C(-8., 0.), r);
  EXPECT_NEAR(r[2].real(), -2., 1e-12);
  EXPECT_NEAR(r[0].imag(), 1.7320508075688772, 1e-12);
  // z on the negative imaginary axis lies at 3pi/2: root 0 at pi/2.
  cubicRoot(C(0., -8.), r);
  EXPECT_NEAR(r[0].real(), 0., 1e-12);
  EXPECT_NEAR(r[0].imag(), 2., 1e-12);
}

}  // namespace fsolve_test
