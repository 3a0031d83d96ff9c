// Tests of hold-out and cross-validation (sizes, one group, leave-one-out,
// a failing prediction), the swap-out normalisation and lists, and the
// nearest-neighbour classifier.
#include <gtest/gtest.h>

#include <vector>

#include "base/io/ustream.h"
#include "base/values/kivbitset.h"
#include "learn/data/setsplit.h"
#include "learn/models/svmmachines.h"
#include "learn/models/validation.h"

namespace validation_test {

using namespace SVM;

NumVector<int> iv(std::vector<int> v) {
  NumVector<int> r(static_cast<int>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) r.r(static_cast<int>(k)) = v[k];
  return r;
}

std::vector<int> items(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// The list keeps the order given, and the bits are rebuilt from it. n is the size of the whole set
// the members are drawn from, not their number.
SubSet members(int n, std::vector<int> m) {
  SubSet s;
  s.indexes = iv(m);
  s.rebuildBitSet(n);
  return s;
}

// Item i is a vector of one component with value i, so distances and the place of a class border
// can be worked out by hand. The returned pointer takes over the new set.
URefPointer<VectorSet> line(int n) {
  CArrayPatternSet<NumVector<double> >* s = new CArrayPatternSet<NumVector<double> >(n);
  for (int i = 0; i < n; ++i) s->refVector(i) = NumVector<double>(1, static_cast<double>(i));
  return s;
}

URefPointer<LabelSet> classes(std::vector<int> y) {
  ClassifierLabelSet* l = new ClassifierLabelSet(static_cast<int>(y.size()));
  l->observed = iv(y);
  return l;
}

TEST(Validation, SwapOut) {
  // moves is the expected return value and list the order afterwards; source and target are the
  // expected swap-out lists.
  struct Case {
    int n;
    std::vector<int> members;
    int moves;
    std::vector<int> list, source, target;
  } cases[] = {
      {8, {0, 2, 5, 6}, 2, {0, 5, 2, 6}, {5, 6}, {1, 3}},
      {8, {6, 5, 2, 0}, 2, {0, 5, 2, 6}, {5, 6}, {1, 3}},
      {5, {0, 1, 2}, 0, {0, 1, 2}, {}, {}},
      {5, {}, 0, {}, {}, {}},
      {6, {3, 4, 5}, 3, {3, 4, 5}, {3, 4, 5}, {0, 1, 2}},
  };
  // A member below the list's size belongs in the slot of its own number, and the others fill the
  // gaps. With {0, 2, 5, 6} there are four slots: 0 and 2 stay, while 5 and 6 go to slots 1 and 3,
  // the two low items that are not members. The second case shows that the order of the input does
  // not matter.
  for (const Case& c : cases) {
    SubSet s = members(c.n, c.members);
    EXPECT_EQ(minimizeSwapOut(s), c.moves);
    EXPECT_EQ(items(s.indexes), c.list);
    NumVector<int> from, to;
    makeSwapOutLists(s, from, to);
    EXPECT_EQ(items(from), c.source);
    EXPECT_EQ(items(to), c.target);
  }
  // A list that disagrees with its bits is left alone.
  SubSet bad = members(6, {0, 1, 4});
  bad.bits.setBit(4, false);
  EXPECT_EQ(minimizeSwapOut(bad), -1);
  EXPECT_EQ(items(bad.indexes), std::vector<int>({0, 1, 4}));
}

TEST(Validation, HoldOut) {
  URefPointer<VectorSet> x = line(10);
  URefPointer<LabelSet> y = classes({-1, -1, -1, -1, -1, 1, 1, 1, 1, 1});
  URefPointer<PredictionData> d(new PredictionData(x, y, nullptr));
  SVMCMachine m(Kernel::createFromString(KivString("dot")));
  m.setC(10);
  SubSet test = members(10, {1, 8});
  URefPointer<LabelSet> wrong(new ClassifierLabelSet(3));
  // Three result rows for two test items: the call is refused before any prediction is stored.
  EXPECT_FALSE(m.holdOut(d, wrong, test));
  EXPECT_TRUE(static_cast<ClassifierLabelSet*>(wrong.get())->predicted.isNull());
  // The result set has one row for each test item, in list order: row 0 is item 1 (class -1), row
  // 1 is item 8 (class 1). These observed classes are what accuracy() compares with.
  URefPointer<LabelSet> out = y->copyElements(NumVector<int>(test.indexes));
  ASSERT_TRUE(m.holdOut(d, out, test));
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(out.get());
  EXPECT_EQ(c->predicted[0], -1);
  EXPECT_EQ(c->predicted[1], 1);
  EXPECT_EQ(c->accuracy(), 1);
  // A model that cannot predict the test vectors is no validation.
  URefPointer<LabelSet> other(new RegressionLabelSet(2));
  // The size fits here, but the labels are of the regression kind.
  EXPECT_FALSE(m.holdOut(d, other, test));
}

TEST(Validation, LeaveOneOutAndOneGroup) {
  const int n = 12;
  URefPointer<VectorSet> x = line(n);
  std::vector<int> y(n, -1);
  for (int i = 6; i < n; ++i) y[i] = 1;
  URefPointer<PredictionData> d(new PredictionData(x, classes(y), nullptr));
  SVMCMachine m(Kernel::createFromString(KivString("radial 0.2")));
  m.setC(5);
  URefPointer<LabelSet> cv = d->labels->makeCopyObserved();
  // With all items in group 0, holding that group out leaves nothing to train on.
  EXPECT_FALSE(m.crossValidation(d, cv, SetSplit(NumVector<int>(n, 0)), true));
  // Item i gets group number i, so each of the 12 groups holds one item.
  SetSplit loo(NumVector<int>::arProgression(0, n, 1));
  ASSERT_TRUE(m.crossValidation(d, cv, loo, true));
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(cv.get());
  for (int i = 0; i < n; ++i) {
    // Each item's value comes from a model trained on the others alone.
    SubSet train = members(n, {});
    train.bits = KivBitSet(n, 1);
    train.bits.setBit(i, false);
    train.rebuildList();
    // For i = 3 the list becomes 0, 1, 2, 11, 4 to 10: item 11 takes the free slot. Vectors and
    // labels below are both copied by this list, which keeps them paired.
    minimizeSwapOut(train);
    URefPointer<PredictionData> alone(new PredictionData(x->makeSubSet(train, VectorSet::Copy),
                                                         d->labels->copyElements(NumVector<int>(train.indexes)),
                                                         nullptr));
    SVMCMachine single(Kernel::createFromString(KivString("radial 0.2")));
    single.setC(5);
    URefPointer<PredictionModel> model = single.bareLearn(alone, true);
    ASSERT_TRUE(model);
    URefPointer<LabelSet> one(new ClassifierLabelSet(1));
    ASSERT_TRUE(model->predict(x->makeSubSet(members(n, {i}), VectorSet::Copy), one));
    // Decision values are compared because equal classes could hide a model trained on the wrong
    // items.
    EXPECT_NEAR(c->decisionValues[i], static_cast<ClassifierLabelSet*>(one.get())->decisionValues[0], 1e-5) << i;
  }
  // A machine that predicts nothing itself: the framework predicts the group.
  SVMRMachine r(Kernel::createFromString(KivString("dot")));
  RegressionLabelSet* z = new RegressionLabelSet(n);
  // Item i has the value 2i, exactly linear in its coordinate, so the dot kernel can also fit
  // groups that were held out.
  z->observed = NumVector<double>::arProgression(0.0, n, 2.0);
  URefPointer<LabelSet> zl(z);
  URefPointer<PredictionData> rd(new PredictionData(x, zl, nullptr));
  URefPointer<LabelSet> rcv = zl->makeCopyObserved();
  r.setC(100);
  ASSERT_TRUE(r.crossValidation(rd, rcv, SetSplit::kGroups(n, 3, false), true));
  const RegressionLabelSet* rc = static_cast<const RegressionLabelSet*>(rcv.get());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(rc->predicted[i], 2.0 * i, 0.05) << i;
  EXPECT_GT(rc->r2, 0.99);
}

// A nonzero return asks the prediction to stop.
int stopAtOnce(const char*, int) { return 1; }

TEST(Validation, NearestNeighbour) {
  UIStrStream in("|(0 0 )\n|(1 0 )\n|(0 0 )\n|(5 5 )\n");
  URefPointer<VectorSet> x(VectorSet::create(&in, VectorSet::RVector, 4));
  URefPointer<LabelSet> y = classes({1, -1, -1, 1});
  URefPointer<PredictionModel> m = SAPModel::makeModel(x, y);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->modelType, KnnClassifier);
  const ClassifierLabelSet* own = static_cast<const ClassifierLabelSet*>(y.get());
  // Item 2 lies on item 0, which comes first.
  EXPECT_EQ(items(own->predicted), std::vector<int>({1, -1, 1, 1}));
  EXPECT_EQ(own->truePos + own->trueNeg, 3);
  UIStrStream qin("|(4 4 )\n|(0.9 0 )\n");
  URefPointer<VectorSet> q(VectorSet::create(&qin, VectorSet::RVector, 2));
  URefPointer<LabelSet> out(new ClassifierLabelSet(2));
  ASSERT_TRUE(m->predict(q, out));
  // (4, 4) is nearest to (5, 5), class 1; (0.9, 0) is 0.1 from (1, 0) and 0.9 from the origin, so
  // it gets -1.
  EXPECT_EQ(items(static_cast<ClassifierLabelSet*>(out.get())->predicted), std::vector<int>({1, -1}));
  EXPECT_FALSE(m->predict(q, new RegressionLabelSet(2)));
  UIStrStream win("|(4 4 4 )\n");
  // Three components cannot be matched with learnt vectors of two.
  EXPECT_FALSE(m->predict(URefPointer<VectorSet>(VectorSet::create(&win, VectorSet::RVector, 1)), out));
  m->progress = stopAtOnce;
  URefPointer<LabelSet> stopped(new ClassifierLabelSet(2));
  EXPECT_FALSE(m->predict(q, stopped));
  // A stopped prediction leaves no partial result in the labels.
  EXPECT_TRUE(static_cast<ClassifierLabelSet*>(stopped.get())->predicted.isNull());
  EXPECT_FALSE(SAPModel::makeModel(x, new RegressionLabelSet(4)));
  SAPModel empty;
  EXPECT_FALSE(empty.predict(q, out));
}

}  // namespace validation_test
