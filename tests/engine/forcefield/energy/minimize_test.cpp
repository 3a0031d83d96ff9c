// The minimisers on small functions through the replaceable evaluation
// (bowls, a quadratic with a full Hessian, Rosenbrock's valley, a gradient
// of the wrong sign, a value that never drops, an interrupt): the
// termination codes and evaluation counts pinned, the method choice,
// R_out, the weights, the first step's cap, the messages and progress
// lines; mxve against a dense product, bgdfco on a built peptide, and the
// real object's minimisation.
#include "engine/forcefield/energy/minimize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace minimize_test {

using testshell::drain;

enum Shape { BOWL, ROSENBROCK, WRONG_SIGN, NEVER_DROPS, QUADRATIC };

// The function a test minimises and what the evaluations saw.
struct Problem {
  Shape shape = BOWL;
  std::vector<double> centre;   // BOWL: minimum; NEVER_DROPS: gradient's zero
  std::vector<double> scale;    // BOWL: curvature per variable
  std::vector<double> hessian;  // QUADRATIC: n x n, row by row; minimum at centre
  int interruptAt = 0;          // the call that raises the interrupt, 0 never
  std::vector<int> listFails;   // calls whose list rebuild fails (code 2)
  bool keepPoints = true;       // off for the large problems
  int calls = 0;
  std::vector<std::vector<double>> points;  // every x evaluated
  std::vector<double> values;
};

double bowl(const Problem& p, const double* x, double* g, int n) {
  double f = 0;
  for (int k = 0; k < n; ++k) {
    const double a = p.scale.empty() ? 1 : p.scale[static_cast<size_t>(k)];
    const double dx = x[k] - p.centre[static_cast<size_t>(k)];
    f += a * dx * dx;
    g[k] = 2 * a * dx;
  }
  return f;
}

int evaluate(double* f, const double* x, double* g, int n, void* data) {
  Problem& p = *static_cast<Problem*>(data);
  ++p.calls;
  switch (p.shape) {
    case BOWL:
      *f = bowl(p, x, g, n);
      break;
    case WRONG_SIGN:
      *f = bowl(p, x, g, n);
      for (int k = 0; k < n; ++k) g[k] = -g[k];
      break;
    case NEVER_DROPS:
      bowl(p, x, g, n);
      *f = 5;
      break;
    case QUADRATIC: {
      // f = (x - c)' A (x - c) / 2, g = A (x - c).
      *f = 0;
      for (int i = 0; i < n; ++i) {
        g[i] = 0;
        for (int j = 0; j < n; ++j)
          g[i] += p.hessian[static_cast<size_t>(i * n + j)] * (x[j] - p.centre[static_cast<size_t>(j)]);
        *f += 0.5 * (x[i] - p.centre[static_cast<size_t>(i)]) * g[i];
      }
      break;
    }
    case ROSENBROCK:
      // The extended form: one valley per pair (x[2i], x[2i+1]).
      *f = 0;
      for (int i = 0; i + 1 < n; i += 2) {
        const double a = 1 - x[i], b = x[i + 1] - x[i] * x[i];
        *f += a * a + 100 * b * b;
        g[i] = -2 * a - 400 * x[i] * b;
        g[i + 1] = 200 * b;
      }
      break;
  }
  if (p.keepPoints) {
    p.points.emplace_back(x, x + n);
    p.values.push_back(*f);
  }
  if (p.interruptAt && p.calls >= p.interruptAt) sh->userInterrupt = 1;
  for (int c : p.listFails)
    if (c == p.calls) return 2;
  return 1;
}

// The elements of R_out.
std::vector<double> rout() {
  int type = 0;
  auto* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  if (type != WD_RARRAY || !r) return {};
  return std::vector<double>(r->pt, r->pt + r->size);
}

class MinimizeTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    savedVafe = sh->vafe, savedN = sh->nvafe, savedWeighting = sh->vawt;
    setMinEvaluator(evaluate, &problem);
  }
  void TearDown() override {
    setMinEvaluator(nullptr, nullptr);
    if (sh) {
      sh->vafe = savedVafe, sh->nvafe = savedN, sh->vawt = savedWeighting;
      sh->userInterrupt = 0;
    }
    ScriptTest::TearDown();
  }
  // n free variables starting at start, gradients in grads.
  void variables(const std::vector<double>& start, float weight = 1) {
    values = start;
    grads.assign(start.size(), 0);
    feva.assign(start.size(), S_FEVA{});
    for (size_t k = 0; k < start.size(); ++k) feva[k] = S_FEVA{&values[k], &grads[k], weight};
    sh->vafe = feva.data();
    sh->nvafe = static_cast<int>(start.size());
  }
  void bowlOf(int n, double from, double to) {
    problem.shape = BOWL;
    problem.centre.assign(static_cast<size_t>(n), to);
    variables(std::vector<double>(static_cast<size_t>(n), from));
  }
  void setReal(const char* name, double v) {
    setSettingReal(name, v);
    ASSERT_EQ(settingReal(name, -1234), v) << name;
  }
  void method(const char* word) { run((std::string("minimizeMethod = \"") + word + "\"\n").c_str()); }
  // Runs vekminimize with its output captured.
  int minimize(unsigned long long flags = 0) {
    drain(out);
    drain(err);
    testing::internal::CaptureStderr();
    const int code = vekminimize(flags);
    reported = testing::internal::GetCapturedStderr() + drain(err);
    printed = drain(out);
    return code;
  }
  double distanceTo(double target) {
    double most = 0;
    for (double v : values) most = std::fmax(most, std::fabs(v - target));
    return most;
  }
  Problem problem;
  std::vector<double> values, grads;
  std::vector<S_FEVA> feva;
  S_FEVA* savedVafe = nullptr;
  int savedN = 0;
  unsigned char savedWeighting = 0;
};

TEST_F(MinimizeTest, BowlEndsAtItsMinimumWithEitherMethod) {
  for (const char* m : {"newton", "conjugate"}) {
    SCOPED_TRACE(m);
    problem = Problem{};
    problem.scale = {1, 4, 0.5, 9};
    problem.centre = {1, -2, 3, 0.5};
    variables({0, 0, 0, 0});
    method(m);
    setInteger("mncalls", 200);
    sh->ncalls = 0;
    const int code = minimize();
    EXPECT_TRUE(code == minOk || code == tolGradOK) << minStatusName(code);
    for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], problem.centre[k], 0.03) << k;
    const std::vector<double> r = rout();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], code);
    EXPECT_EQ(r[1], sh->ncalls);
    EXPECT_EQ(sh->ncalls + 1, problem.calls);  // the final re-evaluation is not counted
    EXPECT_DOUBLE_EQ(r[2], sh->gradRms);
    EXPECT_LT(r[2], 0.05 * 2);
  }
}

// Two variables: "auto" takes the quasi-Newton method down the valley.
TEST_F(MinimizeTest, RosenbrockReachesTheMinimum) {
  problem.shape = ROSENBROCK;
  variables({-1.2, 1});
  setInteger("mncalls", 1000);
  setReal("tolGrad", 1e-3);
  const int code = minimize();
  EXPECT_TRUE(code == minOk || code == tolGradOK) << minStatusName(code);
  EXPECT_NEAR(values[0], 1, 1e-3);
  EXPECT_NEAR(values[1], 1, 2e-3);
  EXPECT_LT(problem.calls, 200);
}

// The extended valley from the standard start (-1.2, 1) in every pair:
// both methods end converged below 1e-6 in fewer than a thousand
// evaluations. Conjugate gradients hardly need more at 10,000 variables
// than at 2 (the pairs are independent). The quasi-Newton method is run
// up to 100: rounding sets the pairs apart and its one dense update then
// learns their curvatures a few at a time, so that its count grows with
// n (about 2.3 n evaluations, as the peer's BFGS needs): over an hour at
// 10,000.
TEST_F(MinimizeTest, ExtendedRosenbrockConvergesAtEverySize) {
  struct Case {
    int n;
    const char* method;
  } cases[] = {{2, "newton"}, {2, "conjugate"}, {100, "newton"}, {100, "conjugate"}, {10000, "conjugate"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + c.method);
    problem = Problem{};
    problem.shape = ROSENBROCK;
    problem.keepPoints = false;
    std::vector<double> start(static_cast<size_t>(c.n));
    for (size_t k = 0; k < start.size(); ++k) start[k] = k % 2 ? 1 : -1.2;
    variables(start);
    method(c.method);
    setInteger("mncalls", 5000);
    setReal("tolGrad", 1e-5);
    const int code = minimize();
    EXPECT_TRUE(code == minOk || code == tolGradOK) << minStatusName(code);
    std::vector<double> g(values.size());
    double f = 0;
    evaluate(&f, values.data(), g.data(), c.n, &problem);
    EXPECT_LT(f, 1e-6);
    EXPECT_LT(sh->ncalls, 1000);
    EXPECT_LT(distanceTo(1), 1e-3);
  }
}

// The codes and evaluation counts of both methods on a bowl of known
// diagonal Hessian, a quadratic with a full one and Rosenbrock's valley,
// from fixed starts with the default settings but tolGrad: a change in the
// line searches or the updates shows here first. Both methods reach the
// bottom of the valley.
TEST_F(MinimizeTest, CodesAndCallsArePinned) {
  const std::vector<double> full = {4, 1, 0, 1, 3, 1, 0, 1, 2};
  struct Case {
    const char* name;
    Shape shape;
    const char* method;
    std::vector<double> start, centre, scale, hessian;
    double tolGrad;
    int code;
    int calls;    // sh->ncalls: the start and every trial, not the final re-evaluation
    double near;  // how close every variable ends to the minimum
  } cases[] = {
      {"bowl", BOWL, "newton", {0, 0, 0, 0}, {1, -2, 3, 0.5}, {1, 4, 0.5, 9}, {}, 1e-6, minOk, 10, 1e-6},
      {"bowl", BOWL, "conjugate", {0, 0, 0, 0}, {1, -2, 3, 0.5}, {1, 4, 0.5, 9}, {}, 1e-6, tolGradOK, 10, 1e-6},
      {"full", QUADRATIC, "newton", {0, 0, 0}, {1, 2, -1}, {}, full, 1e-6, minOk, 5, 1e-6},
      {"full", QUADRATIC, "conjugate", {0, 0, 0}, {1, 2, -1}, {}, full, 1e-6, tolGradOK, 6, 1e-6},
      {"rosenbrock", ROSENBROCK, "newton", {-1.2, 1}, {}, {}, {}, 1e-3, minOk, 43, 1e-3},
      {"rosenbrock", ROSENBROCK, "conjugate", {-1.2, 1}, {}, {}, {}, 1e-3, tolGradOK, 90, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.method);
    problem = Problem{};
    problem.shape = c.shape;
    problem.centre = c.centre, problem.scale = c.scale, problem.hessian = c.hessian;
    variables(c.start);
    method(c.method);
    setInteger("mncalls", 2000);
    setReal("tolGrad", c.tolGrad);
    const int code = minimize();
    EXPECT_EQ(minStatusName(code), std::string(minStatusName(c.code)));
    EXPECT_EQ(sh->ncalls, c.calls);
    EXPECT_EQ(problem.calls, sh->ncalls + 1);
    EXPECT_EQ(rout()[0], code);
    const std::vector<double> want = c.shape == ROSENBROCK ? std::vector<double>{1, 1} : c.centre;
    for (size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(values[k], want[k], c.near) << k;
  }
}

TEST_F(MinimizeTest, EvaluationLimitGivesMncallsOK) {
  for (const char* m : {"newton", "conjugate"}) {
    SCOPED_TRACE(m);
    problem = Problem{};
    problem.shape = ROSENBROCK;
    variables({-1.2, 1});
    method(m);
    setInteger("mncalls", 12);
    EXPECT_EQ(minimize(), mncallsOK);
    EXPECT_LE(problem.calls, 12 + 2);  // the start and the final re-evaluation
    EXPECT_EQ(rout()[0], mncallsOK);
  }
}

// A nearly flat bowl: the values change by less than tolFunc from call to
// call long before the gradient is small.
TEST_F(MinimizeTest, FlatHistoryGivesTolFuncOK) {
  for (const char* m : {"newton", "conjugate"}) {
    SCOPED_TRACE(m);
    problem = Problem{};
    for (int k = 1; k <= 20; ++k) problem.scale.push_back(1e-4 * k);
    problem.centre.assign(20, 5);
    variables(std::vector<double>(20, 0));
    method(m);
    setReal("tolGrad", 1e-9);
    setReal("tolFunc", 0.5);
    setInteger("mncalls", 500);
    EXPECT_EQ(minimize(), tolFuncOK);
    EXPECT_LT(problem.calls, 500);
  }
}

TEST_F(MinimizeTest, DefaultTolFuncNeverStopsTheRun) {
  problem.scale = {1e-4, 2e-4, 3e-4};
  problem.centre = {50, 50, 50};
  variables({0, 0, 0});
  setReal("tolGrad", 1e-9);
  setInteger("mncalls", 60);
  EXPECT_NE(minimize(), tolFuncOK);
}

TEST_F(MinimizeTest, WrongSignGradientIsHandedToConjugateGradient) {
  problem.shape = WRONG_SIGN;
  problem.centre = {1, 2};
  // newton1 alone: no trial along its direction goes down.
  variables({0, 0});
  std::vector<double> block(2 * 3 / 2 + 1 + 8 * 2);
  double* w[8];
  for (int k = 0; k < 8; ++k) w[k] = block.data() + 2 * k;
  double x[2] = {0, 0}, g[2] = {2, 4};
  sh->ncalls = 1;
  EXPECT_EQ(newton1(0.05, -0.01, 10, 5, 2, x, g, w, block.data() + 16, 100, 0), minNumGrad);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 0);
  const int newtonCalls = problem.calls;
  ASSERT_GT(newtonCalls, 0);
  // The driver follows with conjugate gradient (mark "C"), here interrupted
  // on its second evaluation: R_out holds that run's code.
  problem = Problem{};
  problem.shape = WRONG_SIGN;
  problem.centre = {1, 2};
  problem.interruptAt = 1 + newtonCalls + 2;
  variables({0, 0});
  EXPECT_EQ(minimize(1ULL << 24), minInterrupt);
  EXPECT_EQ(rout()[0], minInterrupt);
  EXPECT_EQ(problem.calls, 1 + newtonCalls + 2 + 1);
  EXPECT_NE(printed.find("C"), std::string::npos) << printed;
  EXPECT_EQ(values, (std::vector<double>{0, 0}));
}

// A trial whose lists cannot be rebuilt is retried nearer the line start
// (t = 1 moves the variable by 2: t / (4 * 2)); a second failure ends the
// run as interrupted.
TEST_F(MinimizeTest, FailedListRebuildShrinksTheTrialOnce) {
  struct Case {
    std::vector<int> fails;
    int code;
  } cases[] = {{{2}, minOk}, {{2, 3}, minInterrupt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fails.size());
    problem = Problem{};
    problem.centre = {1};
    problem.listFails = c.fails;
    variables({0});
    method("newton");
    EXPECT_EQ(minimize(), c.code);
    ASSERT_GE(problem.points.size(), 3u);
    EXPECT_DOUBLE_EQ(problem.points[1][0], 2);     // the first trial, t = 1
    EXPECT_DOUBLE_EQ(problem.points[2][0], 0.25);  // its retry, t = 1/8
    if (c.code == minInterrupt) {
      EXPECT_EQ(values[0], 0);
    }
  }
}

TEST_F(MinimizeTest, InterruptKeepsTheBestPoint) {
  for (const char* m : {"newton", "conjugate"}) {
    SCOPED_TRACE(m);
    problem = Problem{};
    problem.shape = ROSENBROCK;
    problem.interruptAt = 8;
    variables({-1.2, 1});
    method(m);
    EXPECT_EQ(minimize(), minInterrupt);
    // The best of the points before the interrupting one.
    size_t best = 0;
    for (size_t k = 1; k + 1 < 8; ++k)
      if (problem.values[k] < problem.values[best]) best = k;
    EXPECT_DOUBLE_EQ(values[0], problem.points[best][0]);
    EXPECT_DOUBLE_EQ(values[1], problem.points[best][1]);
    EXPECT_EQ(rout()[0], minInterrupt);
    sh->userInterrupt = 0;
  }
}

TEST_F(MinimizeTest, ConjugateGradientFailsAfterTwoIterationsWithoutDecrease) {
  problem.shape = NEVER_DROPS;
  problem.centre = {1, 1};
  problem.scale = {1, 10};
  variables({0, 2});
  sh->ncalls = 0;
  std::vector<double> work(12);
  EXPECT_EQ(cjgdmi(0, work.data(), 100), MinFail);
  EXPECT_GT(problem.calls, 3);
  // Back at the start, the only best point.
  EXPECT_EQ(values, (std::vector<double>{0, 2}));
  EXPECT_DOUBLE_EQ(grads[0], -2);
  EXPECT_DOUBLE_EQ(grads[1], 20);
}

TEST_F(MinimizeTest, MethodChoiceByCountAndPreference) {
  struct Case {
    int n;
    const char* method;
    bool newton;
  } cases[] = {{100, "auto", true}, {101, "auto", false}, {101, "newton", true}, {3, "conjugate", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " " + c.method);
    bowlOf(c.n, 0, 1);
    method(c.method);
    setInteger("mncalls", 400);
    setLogical("l_bug", 1);
    const int code = minimize();
    setLogical("l_bug", 0);
    EXPECT_EQ(printed.find(">>> nvafe= " + std::to_string(c.n) + "\n") != std::string::npos, c.newton) << printed;
    EXPECT_TRUE(code == minOk || code == tolGradOK) << minStatusName(code);
    EXPECT_LT(distanceTo(1), 0.03);
  }
}

TEST_F(MinimizeTest, SpecialEvaluationCounts) {
  bowlOf(2, 0, 1);
  const std::vector<double> before = rout();
  sh->ncalls = 77;
  setInteger("mncalls", 0);
  EXPECT_EQ(minimize(), 1);
  EXPECT_EQ(problem.calls, 0);
  EXPECT_EQ(sh->ncalls, 77);
  EXPECT_EQ(values, (std::vector<double>{0, 0}));
  EXPECT_EQ(rout(), before);

  setInteger("mncalls", -1);
  EXPECT_EQ(minimize(), 0);
  EXPECT_NE(reported.find("[2990]  strange mncalls = -1"), std::string::npos) << reported;
  EXPECT_EQ(problem.calls, 0);

  setInteger("mncalls", 1);
  EXPECT_EQ(minimize(), 1);
  EXPECT_EQ(problem.calls, 1);
  EXPECT_EQ(sh->ncalls, 1);
  EXPECT_EQ(values, (std::vector<double>{0, 0}));
}

TEST_F(MinimizeTest, DropCapsTheFirstStep) {
  problem.scale = {100, 1};
  problem.centre = {50, 3};
  variables({0, 0});
  method("newton");
  setReal("drop", 0.5);
  setInteger("mncalls", 2);
  minimize();
  ASSERT_GE(problem.points.size(), 2u);
  const std::vector<double>& first = problem.points[1];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NEAR(std::fabs(first[0]), 0.5, 1e-12);  // the steepest variable moves exactly drop
  EXPECT_LT(std::fabs(first[1]), 0.5);
}

// With weighting the minimisers work on value / weight and leave the
// values at weight times the minimum in those units.
TEST_F(MinimizeTest, WeightsScaleTheVariables) {
  for (const char* m : {"newton", "conjugate"}) {
    SCOPED_TRACE(m);
    problem = Problem{};
    problem.centre = {1, 2};
    variables({4, 4}, 2);
    sh->vawt = 1;
    method(m);
    const int code = minimize();
    EXPECT_TRUE(code == minOk || code == tolGradOK) << minStatusName(code);
    EXPECT_NEAR(problem.points[0][0], 2, 1e-12);  // the start in weighted units
    EXPECT_NEAR(values[0], 2, 0.05);
    EXPECT_NEAR(values[1], 4, 0.05);
  }
}

TEST_F(MinimizeTest, WorkSpaceFailureNamesItsModule) {
  bowlOf(3, 0, 1);
  method("newton");
  vkAllocFailAfter(1);
  const int code = minimize();
  vkAllocFailAfter(0);
  EXPECT_EQ(code, minInterrupt);
  EXPECT_NE(reported.find("../newton.c"), std::string::npos) << reported;
}

TEST_F(MinimizeTest, ProgressAndStepLines) {
  bowlOf(2, 0, 1);
  method("newton");
  EXPECT_EQ(minimize(1ULL << 24), minOk);
  EXPECT_EQ(printed.rfind(" Minimizing ", 0), 0u) << printed;
  const size_t doneAt = printed.find("done!\n");
  ASSERT_NE(doneAt, std::string::npos) << printed;
  const std::string summary = printed.substr(doneAt + 6);
  EXPECT_EQ(summary.rfind(" mi_> icer= minOk ncalls= " + std::to_string(sh->ncalls) + " func= ", 0), 0u) << summary;
  EXPECT_EQ(summary.back(), '\n');

  // No marks and no summary without the flag.
  bowlOf(2, 0, 1);
  minimize();
  EXPECT_EQ(printed, "");

  setLogical("l_showMinSteps", 1);
  bowlOf(2, 0, 1);
  minimize();
  EXPECT_NE(printed.find(" c,step,isfv,status >     5.0000000     1.0000000 1 (re)start\n"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find(" mi__> call=   2 fu="), std::string::npos) << printed;
  bowlOf(2, 0, 1);
  method("conjugate");
  minimize();
  EXPECT_NE(printed.find(" mi> call=   2 fu="), std::string::npos) << printed;
}

TEST(Mxve, PackedProductMatchesDense) {
  const int n = 7;
  double dense[n][n], v[n], out[n];
  std::vector<double> packed;
  for (int i = 0; i < n; ++i) {
    v[i] = std::sin(1.3 * i + 0.2);
    for (int j = i; j < n; ++j) dense[i][j] = dense[j][i] = std::cos(0.7 * i * j + i - 2 * j);
  }
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) packed.push_back(dense[i][j]);
  mxve(n, packed.data(), v, out);
  for (int i = 0; i < n; ++i) {
    double want = 0;
    for (int j = 0; j < n; ++j) want += dense[i][j] * v[j];
    EXPECT_NEAR(out[i], want, 1e-13) << i;
  }
  double one[1] = {3}, x[1] = {2}, y[1] = {0};
  mxve(1, one, x, y);
  EXPECT_EQ(y[0], 6);
}

TEST(MinStatusName, EveryCodeAndOutside) {
  const char* names[] = {"minOk",      "mncallsOK",    "tolGradOK",   "tolFuncOK", "tolXdiffOK",
                         "minNumGrad", "minInterrupt", "minHighEner", "minUpHill", "MinFail"};
  for (int k = 0; k < 10; ++k) EXPECT_STREQ(minStatusName(k), names[k]);
  EXPECT_STREQ(minStatusName(10), "?");
  EXPECT_STREQ(minStatusName(-1), "?");
}

// ---- on a built object

class ObjectMinimizeTest : public buildfixture::BuildScriptTest {};

TEST_F(ObjectMinimizeTest, MovedAtomBeyondThresholdAsksForNewLists) {
  run("build string \"se 0 acet ala cmet\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  for (S_AT* at = obFirstAtom(sh->cuob); at; at = at->next)
    if (at->vk) at->vk->savedPos[0] = at->x, at->vk->savedPos[1] = at->y, at->vk->savedPos[2] = at->z;
  EXPECT_EQ(bgdfco(), 0);
  S_AT* last = nullptr;
  for (S_AT* at = obFirstAtom(sh->cuob); at; at = at->next) last = at;
  last->y += 1.4;
  EXPECT_EQ(bgdfco(), 0);  // within the default 1.5
  last->z += 0.6;
  EXPECT_EQ(bgdfco(), 1);
  run("listUpdateThreshold = 2.\n");
  EXPECT_EQ(bgdfco(), 0);
}

// The peptide's energy over its free backbone torsions goes down with
// either method.
TEST_F(ObjectMinimizeTest, LowersThePeptideEnergy) {
  setMinEvaluator(nullptr, nullptr);
  for (const char* m : {"newton", "conjugate"}) {
    SCOPED_TRACE(m);
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
    run((std::string("build string \"se 0 acet ala cmet\"\nset type mmff a_*. charge\nffMethod = \"mmff\"\n"
                     "unfix only V_//phi,psi\nminimizeMethod = \"") + m + "\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ASSERT_EQ(vkge(), 1);
    ASSERT_GT(sh->nvafe, 0);
    sh->slat1 = sh->slat2 = 0;
    ASSERT_EQ(opfuli(0, 0), 1);
    const double before = sh->terms[TM_FUNC].val;
    const int code = vekminimize(0);
    EXPECT_NE(code, minInterrupt);
    const double after = sh->terms[TM_FUNC].val;
    EXPECT_LT(after, before - 0.1);
    EXPECT_EQ(rout()[0], code);
    EXPECT_EQ(rout()[1], sh->ncalls);
    // The run leaves the energies of its final point.
    ASSERT_EQ(opfuli(0, 0), 1);
    EXPECT_NEAR(sh->terms[TM_FUNC].val, after, 1e-9 * std::fabs(after) + 1e-9);
  }
}

}  // namespace minimize_test
