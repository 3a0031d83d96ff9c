// Tests of the simplex minimiser: convergence with its message, the
// iteration limit, the stop flag and a constant objective.
#include <gtest/gtest.h>

#include <cmath>

#include "learn/data/minimize.h"

namespace minimize_test {

class Bowl : public Minimize {
public:
  int calls = 0, infos = 0, stopAt = -1;
  bool flat = false;
  Bowl(int maxIterations) : Minimize(2, maxIterations, 1e-8) {}
  double obj_f(const double* x) override {
    if (++calls == stopAt) stopRequested = true;
    if (flat) return 3;
    return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
  }
  void printIterationInfo(int, double, const NumVector<double>&) override { ++infos; }
};

NumVector<double> origin() { return NumVector<double>(2, 0.0); }

TEST(Minimize, ConvergesWithMessage) {
  Bowl b(1000);
  NumVector<double> x = b.doSimplex(origin());
  ASSERT_EQ(x.size(), 2);
  EXPECT_NEAR(x[0], 1, 1e-6);
  EXPECT_NEAR(x[1], 2, 1e-6);
  EXPECT_EQ(std::string(b.message.c_str()).rfind("Normal termination: given accuracy is reached after ", 0), 0u);
}

TEST(Minimize, IterationLimitStopAndFlat) {
  Bowl b(5);
  b.doSimplex(origin());
  EXPECT_STREQ(b.message.c_str(), "Normal termination: function calls expired (5)");
  EXPECT_EQ(b.infos, 6);
  Bowl s(1000);
  s.stopAt = 3;
  EXPECT_TRUE(s.doSimplex(origin()).isNull());
  EXPECT_TRUE(s.message.isNull());
  Bowl f(1000);
  f.flat = true;
  NumVector<double> x = f.doSimplex(origin());
  EXPECT_STREQ(f.message.c_str(), "Normal termination: given accuracy is reached after 0 iterations");
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 0);
}

}  // namespace minimize_test
