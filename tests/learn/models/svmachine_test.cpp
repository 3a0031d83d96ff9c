// Tests of the solver and the kernel machines: stops (one sign, no
// iterations, a gap equal to the termination error), the degenerate pair,
// setters, automatic and balanced C, models of empty solutions, the shared
// kernel, the multi-class machine, and cross-validation that gives the
// same folds whatever their order and whatever the cache.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/values/kivbitset.h"
#include "learn/data/setsplit.h"
#include "learn/models/svmmachines.h"
#include "learn/models/svmmodels.h"

namespace svmachine_test {

using namespace SVM;

// Column k is a sine scaled by 1 + k, so its values stay within ±(1 + k) and the columns differ in
// spread. No random source is involved: the same n and dim give the same vectors, which lets tests
// compare separate runs closely.
URefPointer<VectorSet> grid(int n, int dim) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(n);
  for (int i = 0; i < n; ++i) {
    NumVector<double> v(dim);
    for (int k = 0; k < dim; ++k) v.r(k) = std::sin(i * 1.7 + k * 0.9) * (1 + k);
    s->refVector(i) = v;
  }
  return s;
}

// Fills observed only; predicted and decisionValues are left for a machine or model to write.
URefPointer<LabelSet> classes(std::vector<int> y) {
  ClassifierLabelSet* l = new ClassifierLabelSet(static_cast<int>(y.size()));
  NumVector<int> o(static_cast<int>(y.size()));
  for (size_t i = 0; i < y.size(); ++i) o.r(static_cast<int>(i)) = y[i];
  l->observed = o;
  return l;
}

URefPointer<LabelSet> targets(std::vector<double> z) {
  RegressionLabelSet* l = new RegressionLabelSet(static_cast<int>(z.size()));
  NumVector<double> o(static_cast<int>(z.size()));
  for (size_t i = 0; i < z.size(); ++i) o.r(static_cast<int>(i)) = z[i];
  l->observed = o;
  return l;
}

// Spreads pos labels of 1 among the -1 labels by the integer expression i * n / pos. For n = 20
// and pos = 8 they fall at 0, 2, 5, 7, 10, 12, 15 and 17. With pos <= n no two of them share an
// index, so the count is exactly pos; with pos = 0 the loop body, and so the division, is not
// reached.
std::vector<int> split(int n, int pos) {
  std::vector<int> y(n, -1);
  for (int i = 0; i < pos; ++i) y[i * n / pos] = 1;
  return y;
}

URefPointer<PredictionData> record(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& l) {
  return new PredictionData(x, l, nullptr);
}

// With one sign the constraint that the signed alphas sum to zero allows nothing but alpha = 0, so
// the start is already the solution. The violation is a maximum over pairs, and with no pair to
// choose it stays at minus infinity.
TEST(SVMachine, AllOneSignStopsAtOnce) {
  URefPointer<VectorSet> x = grid(6, 2);
  URefPointer<PredictionData> d = record(x, classes(std::vector<int>(6, 1)));
  SVMCMachine m(Kernel::createFromString(KivString("radial 1")));
  URefPointer<PredictionModel> model = m.bareLearn(d, true);
  ASSERT_TRUE(model);
  EXPECT_EQ(m.iteration, 0);
  EXPECT_EQ(m.bias, 0.0);
  EXPECT_EQ(m.maxViolation, -std::numeric_limits<double>::infinity());
  const SVMCModel* c = static_cast<const SVMCModel*>(model.get());
  // A solution without support vectors still gives a model with one vector, weighted by 0, so that
  // predict has a vector set to work on.
  ASSERT_EQ(c->supportVectors->nofVectors, 1);
  EXPECT_EQ(c->coefficients[0], 0.0);
  URefPointer<LabelSet> out(new ClassifierLabelSet(6));
  ASSERT_TRUE(model->predict(x, out));
  // The decision value is 0 + bias 0 = 0 here, and a value of exactly 0 counts as class 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<ClassifierLabelSet*>(out.get())->predicted[i], 1);
}

// At alpha = 0 two points of opposite sign have a violation gap of 1 - (-1) = 2. The solver stops
// only when the gap is strictly below the termination error: 2.0 still iterates, 2.0000001 does
// not. The last two cases have a small error, so there the limit decides, 0 forbidding even the
// first step.
TEST(SVMachine, IterationLimitsAndTheStoppingGap) {
  URefPointer<VectorSet> x = grid(2, 2);
  struct Case {
    double termination;
    int maxIterations;
    bool iterates;
  } cases[] = {{2.0, 100, true}, {2.0000001, 100, false}, {0.001, 0, false}, {0.001, 1, true}};
  for (const Case& c : cases) {
    URefPointer<PredictionData> d = record(x, classes({1, -1}));
    SVMCMachine m(Kernel::createFromString(KivString("radial 1")));
    m.setC(1);
    ASSERT_TRUE(m.setTerminationError(c.termination));
    ASSERT_TRUE(m.setMaxNofIterations(c.maxIterations));
    URefPointer<PredictionModel> model = m.bareLearn(d, true);
    ASSERT_TRUE(model);
    EXPECT_EQ(m.iteration > 0, c.iterates) << c.termination << " " << c.maxIterations;
    if (!c.iterates) {
      EXPECT_EQ(m.alpha[0], 0.0);
      // The statistics count the vectors of the solution, not the zero-weighted one that a model
      // of an empty solution carries.
      EXPECT_EQ(m.stats->nofSupportVectors, 0);
    }
  }
}

TEST(SVMachine, DegeneratePairStaysInTheBox) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(3);
  // Vectors 0 and 1 are both (0 0), so their dot kernel entries vanish and the pair has no
  // curvature. A plain Newton step would divide by zero.
  for (int i = 0; i < 3; ++i) s->refVector(i) = NumVector<double>(2, i == 2 ? 1.0 : 0.0);
  URefPointer<VectorSet> x(s);
  URefPointer<PredictionData> d = record(x, classes({1, 1, -1}));
  SVMCMachine m(Kernel::createFromString(KivString("dot")));
  m.setC(0.5);
  ASSERT_TRUE(m.prepareLearn(d.get()));
  m.initAlphaData();
  // These entries are overwritten by hand, which has to come after prepareLearn and initAlphaData.
  // The gradients -3 and 1 differ, so the pair does have a direction to move in.
  m.alpha.r(0) = 0.2;
  m.alpha.r(1) = 0.4;
  m.gradient.r(0) = -3;
  m.gradient.r(1) = 1;
  double a = 0, b = 0;
  m.solvePair(0, 1, a, b);  // Q00 + Q11 - 2 Q01 = 0
  EXPECT_GE(a, 0);
  EXPECT_LE(a, 0.5);
  EXPECT_GE(b, 0);
  EXPECT_LE(b, 0.5);
  // The two labels are equal, so a step must keep the sum 0.2 + 0.4 = 0.6. Together with the box
  // limit of 0.5 this leaves 0.1 to 0.5 for each value.
  EXPECT_DOUBLE_EQ(a + b, 0.6);
  m.finishedLearn(d.get());
}

TEST(SVMachine, SettersAndAutomaticC) {
  SVMCMachine m(Kernel::createFromString(KivString("radial")));
  // A refused setter returns false and leaves the default in place, while a termination error of
  // exactly 0 is accepted below.
  EXPECT_FALSE(m.setTerminationError(-0.1));
  EXPECT_EQ(m.terminationError, 0.001);
  EXPECT_FALSE(m.setMaxNofIterations(-1));
  EXPECT_EQ(m.maxNofIterations, 100000);
  EXPECT_TRUE(m.setTerminationError(0));
  URefPointer<VectorSet> x = grid(50, 3);
  URefPointer<PredictionData> d = record(x, classes(split(50, 10)));
  ASSERT_TRUE(m.prepareLearn(d.get()));
  // The radial kernel has K(x,x) = 1, which gives an automatic C of 1. It is then balanced by
  // class: 10 positives against 40 negatives give 2.0 and 0.5, a ratio of 4 = 40 / 10 with the
  // product still 1.
  EXPECT_DOUBLE_EQ(m.calcC(), 1.0);
  EXPECT_DOUBLE_EQ(m.C, 2.0);
  EXPECT_DOUBLE_EQ(m.Cneg, 0.5);
  m.finishedLearn(d.get());
  // An explicit C switches the automatic value off for later runs too. The same unbalanced data
  // now get 3 for both signs, so balancing belongs to the automatic case.
  EXPECT_TRUE(m.setC(3));
  EXPECT_FALSE(m.autoC);
  ASSERT_TRUE(m.prepareLearn(d.get()));
  EXPECT_EQ(m.C, 3);
  EXPECT_EQ(m.Cneg, 3);
  m.finishedLearn(d.get());
  SVMRMachine r(Kernel::createFromString(KivString("dot")));
  EXPECT_FALSE(r.setEpsilon(-1));
  EXPECT_EQ(r.epsilon, 0.01);
  EXPECT_TRUE(r.setEpsilon(0.2));
  // Automatic C without a kernel diagonal: +inf.
  CArrayPatternSet<NumVector<double> >* zero = new CArrayPatternSet<NumVector<double> >(2);
  zero->refVector(0) = NumVector<double>(2, 0.0);
  zero->refVector(1) = NumVector<double>(2, 0.0);
  URefPointer<VectorSet> zx(zero);
  URefPointer<PredictionData> zd = record(zx, classes({1, -1}));
  SVMCMachine z(Kernel::createFromString(KivString("dot")));
  ASSERT_TRUE(z.prepareLearn(zd.get()));
  // Zero vectors under the dot kernel have K(x,x) = 0, so the reciprocal is infinite; prepareLearn
  // still succeeds.
  EXPECT_EQ(z.calcC(), std::numeric_limits<double>::infinity());
  z.finishedLearn(zd.get());
}

// The targets span 0.003 - (-0.002) = 0.005, less than the width 0.02 of the default tube of
// ±0.01. A constant function therefore fits them, and no weight has to leave zero.
TEST(SVMachine, RegressionInsideTheTubeLearnsNothing) {
  URefPointer<VectorSet> x = grid(5, 2);
  URefPointer<PredictionData> d = record(x, targets({0.001, -0.002, 0, 0.003, -0.001}));
  SVMRMachine m(Kernel::createFromString(KivString("radial 1")));
  m.setC(1);
  URefPointer<PredictionModel> model = m.bareLearn(d, true);
  ASSERT_TRUE(model);
  EXPECT_EQ(m.iteration, 0);
  const SVMRModel* r = static_cast<const SVMRModel*>(model.get());
  ASSERT_EQ(r->supportVectors->nofVectors, 1);
  EXPECT_EQ(r->coefficients[0], 0.0);
  EXPECT_EQ(model->labelType(), LabelSet::Regression);
}

// "radial" without a number derives gamma from the dimension as ln(10) / dim, so training changes
// the kernel object itself.
TEST(SVMachine, MachineAndModelsShareTheKernel) {
  SVMCMachine m(Kernel::createFromString(KivString("radial")));
  URefPointer<PredictionData> d = record(grid(20, 4), classes(split(20, 8)));
  URefPointer<PredictionModel> first = m.bareLearn(d, true);
  ASSERT_TRUE(first);
  const SVMCModel* c = static_cast<const SVMCModel*>(first.get());
  EXPECT_EQ(c->kernel.get(), m.kernel.get());
  EXPECT_DOUBLE_EQ(static_cast<Kernel_Radial*>(c->kernel.get())->gamma, std::log(10.0) / 4);
  m.bareLearn(record(grid(20, 10), classes(split(20, 8))), true);
  // The first model holds the same kernel, so training the machine on 10 columns moved that
  // model's gamma from ln(10) / 4 to ln(10) / 10. Whoever needs an earlier model unchanged has to
  // train the next one with a different kernel object.
  EXPECT_DOUBLE_EQ(static_cast<Kernel_Radial*>(c->kernel.get())->gamma, std::log(10.0) / 10);
}

TEST(SVMachine, MultiClassMachineMakesNoModel) {
  SVMMMachine m(Kernel::createFromString(KivString("dot")));
  MultiClassLabelSet* l = new MultiClassLabelSet(3);
  l->observed = NumVector<int>(3, 1);
  URefPointer<LabelSet> labels(l);
  URefPointer<PredictionData> d = record(grid(3, 2), labels);
  // Preparation succeeds, so the null results that follow come from the learning step, with either
  // value of the flag.
  EXPECT_TRUE(m.prepareLearn(d.get()));
  EXPECT_FALSE(m.bareLearn(d, true));
  EXPECT_FALSE(m.bareLearn(d, false));
  EXPECT_EQ(m.modelType, KernelMultiClass);
}

TEST(SVMachine, WrongLabelKindsAreRefused) {
  URefPointer<PredictionData> r = record(grid(4, 2), targets({1, 2, 3, 4}));
  URefPointer<PredictionData> c = record(grid(4, 2), classes({1, -1, 1, -1}));
  SVMCMachine cm(Kernel::createFromString(KivString("dot")));
  SVMRMachine rm(Kernel::createFromString(KivString("dot")));
  EXPECT_FALSE(cm.prepareLearn(r.get()));
  EXPECT_FALSE(cm.bareLearn(r, true));
  EXPECT_FALSE(rm.bareLearn(c, true));
  // A run on part of a set needs a machine prepared with the whole set.
  SubSet s;
  // The bits start out all set and bit 3 is then cleared, leaving 0, 1 and 2. The index list is
  // kept apart from the bits, so rebuildList must follow a change to them.
  s.bits = KivBitSet(4, 1);
  s.bits.setBit(3, false);
  s.rebuildList();
  URefPointer<PredictionData> sub(new PredictionData(c.get(), s));
  // With false, bareLearn relies on an earlier prepareLearn; with true it prepares by itself.
  EXPECT_FALSE(cm.bareLearn(sub, false));
  EXPECT_TRUE(cm.bareLearn(sub, true));
  // Nor with the cache of another set.
  URefPointer<PredictionData> other = record(grid(3, 2), classes({1, -1, 1}));
  // This set has three items, as many as sub. Refusing sub here means that a matching count is not
  // enough: the run must belong to the data the machine was prepared with.
  ASSERT_TRUE(cm.prepareLearn(other.get()));
  EXPECT_FALSE(cm.bareLearn(sub, false));
  EXPECT_FALSE(cm.bareLearn(c, false));
  EXPECT_TRUE(cm.bareLearn(other, false));
  cm.finishedLearn(other.get());
}

TEST(SVMachine, FoldsDoNotDependOnOrderOrCache) {
  const int n = 60;
  URefPointer<VectorSet> x = grid(n, 3);
  std::vector<int> y = split(n, 20);
  NumVector<int> groups(n), reversed(n);
  for (int i = 0; i < n; ++i) {
    groups.r(i) = i % 4;
    // Both splits form the same four sets, but with the group numbers reversed the folds run in
    // the opposite order. Each set has 15 items, 5 of them positive, since the positives lie at
    // multiples of 3 and the groups go by i modulo 4.
    reversed.r(i) = 3 - i % 4;
  }
  struct Run {
    uint64_t megabytes;
    const NumVector<int>* groups;
    bool regression;
  } runs[] = {{400, &groups, false}, {400, &reversed, false}, {0, &groups, false},
              {400, &groups, true},  {0, &reversed, true}};
  std::vector<double> first[2];
  for (const Run& r : runs) {
    std::vector<double> z;
    for (int i = 0; i < n; ++i) z.push_back(y[i] * 0.5 + std::cos(i * 0.3));
    URefPointer<LabelSet> obs = r.regression ? targets(z) : classes(y);
    URefPointer<PredictionData> d = record(x, obs);
    // The predictions go into this copy of the observed labels, apart from the labels in the
    // training record.
    URefPointer<LabelSet> cv = obs->makeCopyObserved();
    std::unique_ptr<SVMachine> m;
    if (r.regression)
      m.reset(new SVMRMachine(Kernel::createFromString(KivString("radial 0.5"))));
    else
      m.reset(new SVMCMachine(Kernel::createFromString(KivString("radial 0.5"))));
    m->setC(2);
    m->cacheMegabytes = r.megabytes;
    ASSERT_TRUE(m->crossValidation(d, cv, SetSplit(*r.groups), true));
    std::vector<double> got;
    if (r.regression) {
      const NumVector<double>& p = static_cast<RegressionLabelSet*>(cv.get())->predicted;
      got.assign(p.begin(), p.end());
    } else {
      // Decision values are compared rather than classes, because a sign would hide small
      // differences between runs.
      const NumVector<double>& p = static_cast<ClassifierLabelSet*>(cv.get())->decisionValues;
      got.assign(p.begin(), p.end());
    }
    ASSERT_EQ(got.size(), static_cast<size_t>(n));
    // The bool picks the slot, 0 for classification and 1 for regression. The first run of each
    // kind sets the reference that later runs are held to.
    std::vector<double>& want = first[r.regression];
    if (want.empty()) {
      want = got;
      continue;
    }
    // A tolerance of 1e-12 leaves room for rounding only. A fold that started from the alphas of
    // the previous one would stop at a slightly different point and fail here.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << r.megabytes << " " << i;
  }
  // A split of one group, or of the wrong size, trains nothing.
  SVMCMachine m(Kernel::createFromString(KivString("dot")));
  URefPointer<PredictionData> d = record(x, classes(y));
  URefPointer<LabelSet> cv = d->labels->makeCopyObserved();
  // One group would leave nothing to train on once it is held out.
  EXPECT_FALSE(m.crossValidation(d, cv, SetSplit(NumVector<int>(n, 0)), true));
  EXPECT_FALSE(m.crossValidation(d, cv, SetSplit::kGroups(n - 1, 3, false), true));
}

}  // namespace svmachine_test
