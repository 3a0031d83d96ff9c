// Probability through the command loop: pattern chances against the
// background frequencies (classes, exclusions, ranges, repeats), the 26
// frequencies, the keyword and length checks of the score P-values, the
// column scores of a pairwise alignment with windows of one, and the
// fallback windows of the local probabilities.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/functions/objects/valuefixture.h"
#include "tests/engine/testshell.h"

namespace fprobability_test {

class ProbabilityTest : public valuefixture::ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_warn", 0);
    run("read comp_matrix\n");
  }
  static double f(char c) { return sh->fqaa[c - 'A']; }
};

TEST_F(ProbabilityTest, PatternChances) {
  const struct {
    const char* pattern;
    double p;
  } cases[] = {
      {"", 1},
      {"A?A", f('A') * f('A')},
      {"[AC]", f('A') + f('C')},
      {"[!AC]", 1 - f('A') - f('C')},
      {"[A-D]", f('A') + f('B') + f('C') + f('D')},
      {"[A-Z]", 1},  // a class above 1 counts as 1
      {"A\\{3\\}", std::pow(f('A'), 3)},
      {"A\\{3,5\\}", std::pow(f('A'), 3)},
      {"*W*", f('W')},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(real(std::string("Probability(\"") + c.pattern + "\")"), c.p, 1e-12) << c.pattern;
  EXPECT_NEAR(real("Probability(\"A?A\")"), 0.00616225, 1e-8);
  std::vector<double> fr = reals("Probability(protein)");
  ASSERT_EQ(fr.size(), 26u);
  EXPECT_NEAR(fr[0], 7.85, 1e-9);
  EXPECT_NEAR(fr['L' - 'A'], 8.86, 1e-9);
}

TEST_F(ProbabilityTest, ScoreArguments) {
  run("r = Probability(10 5. tree)\n");
  EXPECT_NE(reported.find("[1553] wrong arguments. Syntax:\n Probability( <s_seq_pattern> )"), std::string::npos)
      << reported;
  run("R = Probability({10, 20, 30} {1., 2.})\n");
  EXPECT_NE(reported.find("[1546] iarray and rarray arguments of Probability() are supposed to have equal length"),
            std::string::npos)
      << reported;
  // One length for every score gives what the pairs give.
  EXPECT_EQ(reals("Probability(100 {40., 80.} similarity)"), reals("Probability({100, 100} {40., 80.} similarity)"));
  EXPECT_NEAR(real("Probability(100 80. identity)"), reals("Probability({100} {80.} identity)").at(0), 1e-12);
}

// Windows of one give the raw column scores: matrix scores where both
// members have a residue, an internal gap run sharing o + (n-1) e over its
// columns, a leading gap run 0.
TEST_F(ProbabilityTest, ColumnScoresOfAPair) {
  testshell::writeFile(home + "/pair.fa", ">a\n-WKLW\n>b\nAW--W\n");
  run("read alignment \"pair.fa\"\ngapFunction = {3., 1.}\n");
  ASSERT_EQ(reported, "");
  const std::vector<double> got = reals("Probability(pair 1 1)");
  ASSERT_EQ(got.size(), 5u);
  const double ww = sh->cmmt[0]->m['W' - 'A']['W' - 'A'];
  const std::vector<double> want = {0, ww, -(1 + (3 - 1) / 2.), -(1 + (3 - 1) / 2.), ww};
  expectNear(got, want, 1e-5, "columns");
}

// Windows outside the rules fall back to 5 and 20.
TEST_F(ProbabilityTest, LocalWindows) {
  run("a = Sequence(\"MKVLAAGIVGLLLAW\")\nb = Sequence(\"MKVLSAGIVGW\")\n");
  EXPECT_EQ(rows("Probability(a b)"), rows("Probability(a b 0 10)"));
  EXPECT_EQ(rows("Probability(a b)"), rows("Probability(a b 3 2)"));
  std::vector<std::vector<double>> m = rows("Probability(a b)");
  ASSERT_EQ(m.size(), 11u);
  ASSERT_EQ(m[0].size(), 15u);
  EXPECT_LT(m[2][2], m[10][0]);  // the matching diagonal is the least likely by chance
}

}  // namespace fprobability_test
