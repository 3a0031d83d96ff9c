// Direct calls of the down-weighted fit superd_min: the quantile rank at
// the largest fraction taken as a fraction, and a failed first fit, which
// gives the scratch back and leaves the result variables alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/surface/superdmin.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace superdmin_test {

class SuperdMinTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 1);
  }
  // n points on a spiral and a copy shifted by (1, 2, 3), the last one
  // 5 A further in x; pair lists in the scratch area, first then second.
  void lists(int n) {
    p.resize(3 * static_cast<size_t>(n));
    q.resize(p.size());
    for (int i = 0; i < n; i++) {
      const double t = 0.37 * i;
      double* a = &p[3 * static_cast<size_t>(i)];
      double* b = &q[3 * static_cast<size_t>(i)];
      a[0] = 10 * std::cos(t), a[1] = 10 * std::sin(t), a[2] = 0.01 * i;
      b[0] = a[0] + 1 + (i == n - 1 ? 5 : 0), b[1] = a[1] + 2, b[2] = a[2] + 3;
    }
    first = static_cast<double**>(banew(2 * static_cast<size_t>(n) * sizeof(double*)));
    ASSERT_NE(first, nullptr);
    second = first + n;
    for (int i = 0; i < n; i++) first[i] = &p[3 * static_cast<size_t>(i)], second[i] = &q[3 * static_cast<size_t>(i)];
  }
  std::vector<double> p, q;
  double** first = nullptr;
  double** second = nullptr;
};

// A fraction of 1.0001 stays a fraction; with more than 5000 pairs its rank
// round((n - 1) f) would be n: the quantile is the largest value instead
// of whatever follows the work array (filled with huge values here).
TEST_F(SuperdMinTest, LargestFractionTakesTheLargestDeviation) {
  const int n = 6001;
  lists(n);
  if (HasFatalFailure()) return;
  run("TOOLS.superimposeMinAtomFraction = 1.0001\nTOOLS.superimposeMaxIterations = 2\n");
  const size_t free = static_cast<size_t>(sh->scratch + sh->BufferSpace - sh->scratchTop);
  ASSERT_GT(free, 5 * n * sizeof(double));
  std::memset(sh->scratchTop, 0x7f, 5 * n * sizeof(double));
  double rm[16] = {0}, deviation = 0;
  int ok = 0;
  const std::string text = shown([&] { return superd_min(first, second, nullptr, n, rm, &deviation, 0); }, &ok);
  ASSERT_EQ(ok, 1);
  const std::string head = " Info> 0 100%Dev=";
  ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
  const double dev = std::atof(text.c_str() + head.size());
  EXPECT_GT(dev, 1);  // the displaced pair's deviation after the plain fit
  EXPECT_LT(dev, 6) << text;
  EXPECT_EQ(integer("i_2out"), n - 1);
}

TEST_F(SuperdMinTest, FailedFirstFitGivesTheScratchBack) {
  lists(3);
  if (HasFatalFailure()) return;
  run("i_2out = 77\n");
  double rm[16] = {0}, deviation = 0;
  const double zero[3] = {0, 0, 0};
  testing::internal::CaptureStderr();
  EXPECT_EQ(superd_min(first, second, zero, 3, rm, &deviation, 0), 0);
  const std::string errors = testing::internal::GetCapturedStderr() + testshell::drain(err);
  EXPECT_NE(errors.find("[3676] zero weight for superposition points (3)"), std::string::npos) << errors;
  EXPECT_EQ(sh->scratchTop, reinterpret_cast<char*>(first));
  EXPECT_EQ(integer("i_2out"), 77);
}

}  // namespace superdmin_test
