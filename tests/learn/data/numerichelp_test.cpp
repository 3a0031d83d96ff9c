// Tests of the numeric helpers (greatest common divisor, integer division,
// nice steps, normal deviates) and of the gamma and beta special functions
// against scipy's values (tools/data/gen_specfunc_grid.py prints the grid).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "base/values/kivctools.h"
#include "learn/data/numerichelp.h"

namespace numerichelp_test {

TEST(NumericHelp, IntegerHelpers) {
  EXPECT_EQ(nod(12, 18), 6);
  EXPECT_EQ(nod(18, 12), 6);
  int r = 0;
  EXPECT_EQ(iDivide(-7, 2, r), -3);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(iDivide(7, -2, r), -3);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(iDivide(-2147483647 - 1, -1, r), -2147483647 - 1);  // wraps, no trap
  EXPECT_EQ(r, 0);
}

TEST(NumericHelp, NiceSteps) {
  struct {
    double x, step;
  } cases[] = {{0.13, 0.1}, {0.25, 0.2}, {0.5, 0.5}, {0.8, 1}, {3, 2}, {4, 5}, {1e-11, 0}, {-5, 0}};
  for (auto& c : cases) EXPECT_NEAR(niceRoundedDecimalStep(c.x), c.step, 1e-15) << c.x;
}

TEST(NumericHelp, NormalDeviatesComeInPairs) {
  iirnnu_(0, 1);
  srand48(7);
  double a = gaussDistr(), b = gaussDistr();
  srand48(7);
  EXPECT_EQ(gaussDistr(), a);  // the stored one of the pair comes second
  EXPECT_EQ(gaussDistr(), b);
  double sum = 0, sq = 0;
  for (int i = 0; i < 20000; ++i) {
    double g = gaussDistr();
    sum += g;
    sq += g * g;
  }
  EXPECT_NEAR(sum / 20000, 0, 0.05);
  EXPECT_NEAR(sq / 20000, 1, 0.05);
}

TEST(SpecialFunctions, GammaAgainstScipy) {
  struct {
    double a, x, p, q;
  } cases[] = {
    {0.5, 0.1, 0.345279154, 0.654720846},
    {0.5, 1, 0.8427007929, 0.1572992071},
    {0.5, 3, 0.9856941216, 0.01430587844},
    {0.5, 10, 0.9999922558, 7.744216431e-06},
    {0.5, 31, 1, 3.434573132e-15},
    {0.5, 60, 1, 6.326068264e-28},
    {1, 0.1, 0.09516258196, 0.904837418},
    {1, 1, 0.6321205588, 0.3678794412},
    {1, 3, 0.9502129316, 0.04978706837},
    {1, 10, 0.9999546001, 4.539992976e-05},
    {1, 31, 1, 3.442477108e-14},
    {1, 60, 1, 8.756510763e-27},
    {2, 0.1, 0.00467884016, 0.9953211598},
    {2, 1, 0.2642411177, 0.7357588823},
    {2, 3, 0.8008517265, 0.1991482735},
    {2, 10, 0.9995006008, 0.0004993992274},
    {2, 31, 1, 1.101592675e-12},
    {2, 60, 1, 5.341471565e-25},
    {5, 0.1, 7.667801686e-08, 0.9999999233},
    {5, 1, 0.003659846827, 0.9963401532},
    {5, 3, 0.1847367555, 0.8152632445},
    {5, 10, 0.9707473119, 0.02925268808},
    {5, 31, 0.9999999985, 1.513234047e-09},
    {5, 60, 1, 5.060046066e-21},
    {12.5, 0.1, 1.685249076e-22, 1},
    {12.5, 1, 2.321709299e-10, 0.9999999998},
    {12.5, 3, 3.426768617e-05, 0.9999657323},
    {12.5, 10, 0.253174694, 0.746825306},
    {12.5, 31, 0.999944878, 5.512203287e-05},
    {12.5, 60, 1, 2.214306063e-14},
    {30, 0.1, 3.422264318e-63, 1},
    {30, 1, 1.433081417e-33, 1},
    {30, 3, 4.277047721e-20, 1},
    {30, 10, 2.509951202e-07, 0.999999749},
    {30, 31, 0.595347821, 0.404652179},
    {30, 60, 0.9999931237, 6.876264969e-06},
  };
  for (auto& c : cases) {
    SFGamma g(c.a);
    EXPECT_NEAR(g.incomplete(c.x), c.p, 2e-7) << c.a << " " << c.x;
    EXPECT_NEAR(g.complementIncomplete(c.x), c.q, 2e-7) << c.a << " " << c.x;
  }
  EXPECT_NEAR(SFGamma(2).incomplete(3), 0.8008517265, 2e-7);
  EXPECT_NEAR(SFGamma(1).incomplete(1), 1 - std::exp(-1.0), 1e-7);
  EXPECT_NEAR(SFGamma::gamma(5), 24, 1e-9);
  EXPECT_EQ(SFGamma(0).incomplete(1), 0);
  EXPECT_EQ(SFGamma(2).incomplete(-1), 0);
  struct {
    double x, lg;
  } logs[] = {
    {0.5, 0.572364942925},
    {1.5, -0.120782237635},
    {7, 6.57925121201},
    {30, 71.2570389672},
  };
  for (auto& c : logs) EXPECT_NEAR(SFGamma::gammaLn(c.x), c.lg, 1e-9) << c.x;
}

TEST(SpecialFunctions, BetaAndStudentAgainstScipy) {
  struct {
    double a, b, x, i;
  } cases[] = {
    {0.5, 0.5, 0.05, 0.1435662931},
    {0.5, 0.5, 0.4, 0.4359057832},
    {0.5, 0.5, 0.7, 0.6309898804},
    {0.5, 0.5, 0.95, 0.8564337069},
    {2, 3, 0.05, 0.01401875},
    {2, 3, 0.4, 0.5248},
    {2, 3, 0.7, 0.9163},
    {2, 3, 0.95, 0.99951875},
    {5, 1.5, 0.05, 8.281302877e-07},
    {5, 1.5, 0.4, 0.02261392275},
    {5, 1.5, 0.7, 0.2918056448},
    {5, 1.5, 0.95, 0.9105892087},
    {10, 20, 0.05, 8.109121874e-07},
    {10, 20, 0.4, 0.7853183898},
    {10, 20, 0.7, 0.9999828581},
    {10, 20, 0.95, 1},
  };
  for (auto& c : cases) EXPECT_NEAR(SFBeta(c.a, c.b).incomplete(c.x), c.i, 5e-8) << c.a << " " << c.b << " " << c.x;
  SFBeta b(2, 3);
  EXPECT_EQ(b.incomplete(0), 0);
  EXPECT_EQ(b.incomplete(1), 1);
  EXPECT_EQ(b.incomplete(1.5), 1.5);
  struct {
    double t, nu, p;
  } student[] = {
    {2.228, 10, 0.9749941141},
    {-1.5, 3, 0.1152919326},
    {0.3, 1, 0.5927735791},
    {4, 30, 0.9998090772},
  };
  for (auto& c : student) EXPECT_NEAR(SFBeta::studentProbability(c.t, c.nu), c.p, 1e-7) << c.t << " " << c.nu;
  EXPECT_EQ(SFBeta::studentProbability(0, 10), 0.5);
}

}  // namespace numerichelp_test
