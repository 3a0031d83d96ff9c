// Tests of the naive Bayes two-class model: decision values against the
// per-class kernel densities of scikit-learn on the nine NCI descriptors of
// rdkit-data's first_200.props.sdf, the training sets it refuses, the
// decisions of vectors that one or both classes give density 0, single
// dimensions, and the binary body read back, crafted and nested.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "learn/data/setsplit.h"
#include "learn/models/bayesmodel.h"
#include "learn/models/naivedensity.h"
#include "tests/learn/models/nci_data.h"

namespace bayesmodel_test {

using namespace SVM;

// Written by tools/learn/gen_density_refs.py (scikit-learn 1.2.1).
const double kBayesDecision[200] = {
  -1, -1, -1, -1,
  -0.99994428864541651, -0.28585508602936383, -0.99933119819294003, -0.99851708026926611,
  -1, -0.93734570382070004, -0.99995639012124382, -0.99996194868915222,
  -0.99999653549046763, -0.9999648000458673, -0.99977286657556108, -0.9999635202334124,
  1, 0.95348143875410063, -1, -0.99983639341639363,
  -0.99984636779392499, -1, -0.99975874387938091, -0.99999983930489988,
  -0.9999954495000194, 0.33166670356694694, -0.99967715476111818, -1,
  -0.99945818508931417, -1, -1, -0.98993443860948893,
  -0.99997347506492762, -0.99999759221570739, -0.99997784966882453, -0.99993894556139973,
  -0.97340684288873114, -0.99951666585921684, -0.99995326703267673, -0.9979922564376722,
  -0.99887438492585146, -1, -0.99996462076575643, -0.99999983154528704,
  0.41685700605402931, -0.99532867422910865, -0.99998233442969231, -0.68416161360267758,
  -0.9999142054409732, -1, -0.85713174949166349, -0.98513143693564897,
  -1, -0.99998035015013131, -0.99777559419023298, -0.99873855174591453,
  -0.99999839517738365, -0.53234170329385733, -0.99997328949563113, -0.99999872640432441,
  -0.99946459429684376, -0.84868416468275421, -0.99864257213950236, -0.98632146045482438,
  -0.56145397672022246, -0.89301593368737764, -0.99665190198126807, -0.99286725417438004,
  -0.98513143693564897, -0.92627134780907239, -0.99911535604705937, -0.99508980471583641,
  -0.99989168930790229, -0.99999983615911325, -0.99934949343280233, -0.9990855327013175,
  -0.99076797081442869, 1, -0.9999888941015993, -1,
  -1, -0.99648934175017079, -0.99870027076497059, -0.9994526532014899,
  -0.99849358193705906, -0.99849358193705906, -0.93704294697524182, -0.99741932463777483,
  -0.99989530832013107, -0.99877845782761898, -1, -0.99840943391778025,
  -0.98808737452780593, -1, -1, -1,
  -0.99938922840958966, -0.99997589427832301, -0.99794548556369367, -0.9985433275317529,
  -1, -0.97620282438726524, -0.99624421226270377, -0.99999999883544188,
  -1, -0.9946080573610776, -0.99976074717136221, 1,
  -0.99999966319402589, -0.94943556528893258, -1, -0.99936711530872147,
  -1, -0.9996702290223628, -0.95940189578546542, 1,
  1, 1, 1, -0.99965617055193967,
  -0.99959904047651749, -0.99369093294726363, -0.99975652880563914, -0.99960259041236177,
  0.20497524359268082, -0.99964369221762028, -0.96469710474934589, -0.98825555021694245,
  -0.98675861218042527, -0.99999896281772704, -0.91054180564615694, -1,
  -1, -0.99905969258472604, -1, 1,
  -1, -1, -1, -0.62539689966858458,
  -1, -1, -0.99999395994944185, -1,
  -0.9999960317101414, -0.99999902425324894, -0.99997190268515967, -1,
  -1, -0.99998563122761264, -0.97958619060943719, -0.83918617519626004,
  -0.74126069159772001, -0.93754712249406769, 1, 1,
  1, -0.99997541629760278, -0.97641561193692239, -0.97641561193692239,
  -0.98684113649606642, -0.9989914393099969, -1, -1,
  -1, -1, -0.99999644994876202, -0.99942011522338836,
  -1, -0.99170527709934531, -1, -0.99999985560746962,
  -1, -1, -0.99994666873805205, -0.99998627105266458,
  -0.99998627105266458, -0.99998627105266458, -1, -1,
  -1, -1, -1, -0.99999374528608542,
  -0.99699388549685719, -0.9997187691150663, -1, -0.99978079639093653,
  -0.99984245902337276, -1, -1, 1,
  -0.99996766863349107, 0.43246455167781495, -1, -0.99932087340569697,
  -0.99932087340569697, -0.99967926378480354, -0.99997823612157588, -0.99999969085214258};

// One inner list is one vector, so {{0, 1}} is a single vector of dimension 2 and {{0}, {1}} are
// two of dimension 1.
URefPointer<VectorSet> rows(const std::vector<std::vector<double> >& x) { return nci_data::vectors(x); }

// y runs parallel to x and holds 1 for the positive class and -1 for the negative one.
URefPointer<PredictionData> dataOf(const std::vector<std::vector<double> >& x, const std::vector<int>& y) {
  return new PredictionData(rows(x), nci_data::classes(y), nullptr);
}

// The model's decision values for x, or an empty list when it refuses.
std::vector<double> decisions(const PredictionModel& m, const URefPointer<VectorSet>& x) {
  // The label set has to be sized for the vectors before predict fills it.
  URefPointer<LabelSet> l = new ClassifierLabelSet(x->nofVectors);
  // A refusal is told apart from a result only by the empty list, so callers check its size before
  // they index it.
  if (!m.predict(x, l)) return {};
  const NumVector<double>& dv = static_cast<ClassifierLabelSet*>(l.get())->decisionValues;
  // Copies the values out, because the label set is released when this function returns.
  return std::vector<double>(dv.begin(), dv.end());
}

URefPointer<PredictionModel> density(const std::vector<std::vector<double> >& x) {
  NaiveDensity* d = new NaiveDensity;
  // The reference pointer takes ownership before learn runs, while d keeps access to the concrete
  // type.
  URefPointer<PredictionModel> m(d);
  // Learns from the vectors alone, without classes, which lets a test put together a Bayes model
  // from two densities of its choice.
  EXPECT_TRUE(d->learn(rows(x).get(), NumVector<double>()));
  return m;
}

std::string record(const PredictionModel& m) {
  OBinStream out;
  // Non-fatal because the function returns a value; the string below takes an explicit length
  // because the record holds zero bytes.
  EXPECT_TRUE(m.writeBinary(&out));
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

// The result is null when the record is refused, which the tests on cut and edited records rely
// on.
URefPointer<PredictionModel> readBack(const std::string& rec) {
  IBinStream in(rec.data(), static_cast<int64_t>(rec.size()));
  return PredictionModel::createFromBinary(&in);
}

TEST(BayesC, AgainstScikitLearnDensities) {
  nci_data::Data d = nci_data::load();
  // The data file comes from outside the test, so its absence is reported as a failure and not
  // passed over.
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (rdkit-data)";
  URefPointer<PredictionData> data = dataOf(d.x, d.y);
  URefPointer<PredictionModel> m = BayesCModel::makeModel(data);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->modelType, BayesianClassifier);
  EXPECT_EQ(m->vectorDim(), 9);
  // predict is never called here: makeModel itself leaves its decision values and predictions in
  // the labels of the training data.
  const ClassifierLabelSet* l = static_cast<const ClassifierLabelSet*>(data->labels.get());
  // Asserted fatally, since the loop below reads 200 entries.
  ASSERT_EQ(l->decisionValues.size(), 200);
  int agree = 0;
  for (int i = 0; i < 200; ++i) {
    EXPECT_NEAR(l->decisionValues[i], kBayesDecision[i], 1e-9) << i;
    EXPECT_GE(l->decisionValues[i], -1.0);
    EXPECT_LE(l->decisionValues[i], 1.0);
    // Adds 1 for each vector whose predicted class equals the observed one; the total is checked
    // against the statistics afterwards.
    agree += l->predicted[i] == l->observed[i];
  }
  // The training labels' statistics are computed by the learner.
  EXPECT_EQ(l->truePos + l->falseNeg + l->falsePos + l->trueNeg, 200);
  // The four counts together cover each vector once, and the two correct ones must come to the
  // number counted by hand.
  EXPECT_EQ(l->truePos + l->trueNeg, agree);
}

TEST(BayesC, RefusedTrainingSets) {
  std::vector<std::vector<double> > x = {{0}, {1}, {2}};
  // A class without vectors leaves nothing to learn its density from, and there would be no ratio
  // of class sizes either.
  EXPECT_FALSE(BayesCModel::makeModel(dataOf(x, {1, 1, 1}))) << "positives only";
  EXPECT_FALSE(BayesCModel::makeModel(dataOf(x, {-1, -1, -1}))) << "negatives only";
  // Labels holding responses are refused, since the learner needs two classes.
  EXPECT_FALSE(BayesCModel::makeModel(new PredictionData(rows(x), nci_data::responses({1, 2, 3}), nullptr)));
  EXPECT_FALSE(BayesCModel::makeModel(new PredictionData(rows(x), new ClassifierLabelSet(3), nullptr)))
      << "no observed labels";
  // One bad component in one vector is enough to refuse the whole training set.
  EXPECT_FALSE(BayesCModel::makeModel(dataOf({{0, 1}, {NAN, 1}}, {1, -1}))) << "a value that is not finite";
  URefPointer<PredictionModel> m = BayesCModel::makeModel(dataOf(x, {1, -1, -1}));
  ASSERT_TRUE(m);
  // The ratio is kept as a natural logarithm, positives over negatives: one against two gives
  // log(1 / 2).
  EXPECT_NEAR(static_cast<const BayesCModel*>(m.get())->classRatio, std::log(0.5), 1e-15);
}

TEST(BayesC, DecisionsAtTheEdges) {
  // Put together by hand from densities of a single training value each, so both classes weigh the
  // same and the learner plays no part.
  BayesCModel m;
  m.positive = density({{0}});
  m.negative = density({{1}});
  BayesCModel same;
  same.positive = density({{0}});
  same.negative = density({{0}});
  struct Case {
    const BayesCModel* model;
    double x, want;
    // The class is compared separately, because it cannot be read off the decision value alone by
    // its sign: 0 still has to give a class.
    int label;
  } cases[] = {
      {&m, 0, 1, 1},      // the negative class has density 0 here
      {&m, 1, -1, -1},    // the positive class has density 0 here
      {&m, 5, -1, -1},    // neither class has a training value near
      {&same, 0, 0, 1},   // equal sizes, equal densities: the tie is +1
  };
  for (const Case& c : cases) {
    // Each case gets a new label set, so a value left from the case before cannot pass for a
    // result.
    URefPointer<LabelSet> l = new ClassifierLabelSet(1);
    // Even where both densities are 0, as at x = 5, the prediction succeeds and settles on the
    // negative class instead of dividing zero by zero.
    ASSERT_TRUE(c.model->predict(rows({{c.x}}), l)) << c.x;
    const ClassifierLabelSet* cl = static_cast<const ClassifierLabelSet*>(l.get());
    EXPECT_EQ(cl->decisionValues[0], c.want) << c.x;
    EXPECT_EQ(cl->predicted[0], c.label) << c.x;
  }
  // The label set must be of the classifier kind, so one for regression is refused.
  EXPECT_FALSE(m.predict(rows({{0}}), new RegressionLabelSet(1)));
  BayesCModel half;
  half.positive = density({{0}});
  // With only one of the two densities present the model refuses to predict.
  EXPECT_FALSE(half.predict(rows({{0}}), new ClassifierLabelSet(1)));
}

TEST(BayesC, SingleDimensions) {
  std::vector<std::vector<double> > x = {{0, 5}, {0.2, 6}, {1, 5.5}, {1.1, 7}, {0.9, 6.5}};
  std::vector<int> y = {1, 1, -1, -1, -1};
  URefPointer<PredictionModel> m = BayesCModel::makeModel(dataOf(x, y));
  ASSERT_TRUE(m);
  const BayesCModel* b = static_cast<const BayesCModel*>(m.get());
  std::vector<std::vector<double> > first, second;
  for (const std::vector<double>& r : x) {
    first.push_back({r[0]});
    second.push_back({r[1]});
  }
  // The model treats its dimensions as independent, so its answer for dimension j alone must agree
  // with a model trained on column j and nothing else. These two provide the values to compare
  // with.
  URefPointer<PredictionModel> m0 = BayesCModel::makeModel(dataOf(first, y));
  URefPointer<PredictionModel> m1 = BayesCModel::makeModel(dataOf(second, y));
  URefPointer<VectorSet> q = rows({{0.1, 6.2}, {1.0, 5.2}});
  for (int j = 0; j < 2; ++j) {
    URefPointer<LabelSet> l = new ClassifierLabelSet(2);
    ASSERT_TRUE(b->predictSingleDimension(j, q, l));
    const NumVector<double>& dv = static_cast<ClassifierLabelSet*>(l.get())->decisionValues;
    // Takes component j of both queries and turns them into two vectors of dimension 1. For j = 0
    // these are 0.1 and 1.0.
    std::vector<double> want = decisions(*(j ? m1 : m0), rows({{q->colAsRVector(j)[0]}, {q->colAsRVector(j)[1]}}));
    // An empty list would mean that the comparison model had refused, and the lines below would
    // read past its end.
    ASSERT_EQ(want.size(), 2u);
    EXPECT_NEAR(dv[0], want[0], 1e-12) << j;
    EXPECT_NEAR(dv[1], want[1], 1e-12) << j;
  }
  // The model has dimensions 0 and 1, so both neighbours of that range are tried.
  EXPECT_FALSE(b->predictSingleDimension(2, q, new ClassifierLabelSet(2)));
  EXPECT_FALSE(b->predictSingleDimension(-1, q, new ClassifierLabelSet(2)));
  // Both directions are covered: too high or low a dimension number above, and a query with too
  // few components here.
  EXPECT_FALSE(b->predict(rows({{0.1}}), new ClassifierLabelSet(1))) << "a vector of the wrong dimension";
}

TEST(BayesC, RecordReadsBack) {
  std::vector<std::vector<double> > x = {{0, 5}, {0.2, 6}, {1, 5.5}, {1.1, 7}, {0.9, 6.5}};
  URefPointer<PredictionModel> m = BayesCModel::makeModel(dataOf(x, {1, 1, -1, -1, -1}));
  ASSERT_TRUE(m);
  std::string rec = record(*m);
  URefPointer<PredictionModel> r = readBack(rec);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->modelType, BayesianClassifier);
  URefPointer<VectorSet> q = rows({{0.1, 6.2}, {1.0, 5.2}, {0.5, 6}});
  // Compared without tolerance: the record keeps the reals in full, so the model read back has to
  // reproduce the same values to the last bit.
  EXPECT_EQ(decisions(*r, q), decisions(*m, q));
  EXPECT_EQ(static_cast<const BayesCModel*>(r.get())->classRatio,
            static_cast<const BayesCModel*>(m.get())->classRatio);
  // A record cut at whatever place must give null and not a model with some parts missing.
  for (size_t cut = 0; cut < rec.size(); ++cut) EXPECT_FALSE(readBack(rec.substr(0, cut))) << cut;
  std::string e = rec;
  // A version the reader does not know is refused even though the rest of the record is intact.
  e[17] = 2;  // the body version
  EXPECT_FALSE(readBack(e));
}

// Bayes models whose parts are Bayes models: read to a bounded depth, and
// a model whose parts are not density models predicts nothing.
TEST(BayesC, NestedRecords) {
  // The innermost model is an ordinary one, with densities as its parts.
  URefPointer<PredictionModel> inner = BayesCModel::makeModel(dataOf({{0}, {1}}, {1, -1}));
  ASSERT_TRUE(inner);
  std::vector<std::string> levels;
  URefPointer<PredictionModel> m = inner;
  for (int depth = 1; depth <= 5; ++depth) {
    BayesCModel* outer = new BayesCModel;
    // Owns the new model from the start, so nothing is lost if a later step fails.
    URefPointer<PredictionModel> keep(outer);
    outer->positive = m;
    // Both parts refer to the same object in memory, but the record writes it out twice, so its
    // size roughly doubles with each level.
    outer->negative = m;
    m = keep;
    // levels[k] has k + 1 models wrapped around the inner one, so levels[0] is two Bayes records
    // deep and levels[3] is five.
    levels.push_back(record(*m));
  }
  URefPointer<PredictionModel> two = readBack(levels[0]);
  ASSERT_TRUE(two) << "parts that are not density models are accepted";
  EXPECT_TRUE(decisions(*two, rows({{0}})).empty());
  // Four records deep is the most that is still read; the two deeper ones that follow are refused.
  EXPECT_TRUE(readBack(levels[2]));
  EXPECT_FALSE(readBack(levels[3])) << "five Bayes records deep";
  EXPECT_FALSE(readBack(levels[4]));
}

// Every byte of a density and of a Bayes record set to values that make
// counts large, negative or null: what still reads predicts within its
// data (the sanitizer build checks) and leaves the position in the input.
TEST(BayesC, EditedRecords) {
  URefPointer<PredictionModel> bayes = BayesCModel::makeModel(dataOf({{0, 1}, {0.5, 1}, {2, 3}, {1, 1}}, {1, 1, -1, 1}));
  ASSERT_TRUE(bayes);
  // Covers zero, small counts, the largest and smallest values of a signed byte, and values that
  // are negative when read as signed.
  const unsigned char edits[] = {0x00, 0x01, 0x07, 0x7F, 0x80, 0xF9, 0xFF};
  // One query lies among the training vectors and one far outside, so the search for neighbours is
  // run with and without a hit.
  URefPointer<VectorSet> query = rows({{0.5, 1}, {9, -9}});
  int read = 0;
  // The density is also tried on its own, so that its reader is reached directly and not only
  // through the Bayes record around it.
  for (const PredictionModel* m : {static_cast<const BayesCModel*>(bayes.get())->positive.get(), bayes.get()}) {
    std::string rec = record(*m);
    for (size_t at = 0; at < rec.size(); ++at)
      for (unsigned char v : edits) {
        std::string e = rec;
        e[at] = static_cast<char>(v);
        IBinStream in(e.data(), static_cast<int64_t>(e.size()));
        URefPointer<PredictionModel> back = PredictionModel::createFromBinary(&in);
        // Null is a proper answer to an edited record; only the records that still read are
        // examined further.
        if (!back) continue;
        ++read;
        EXPECT_LE(in.position(), static_cast<int64_t>(e.size())) << at;
        // An edited record may come back as another kind of model, so the label set is chosen by
        // what the model itself asks for.
        URefPointer<LabelSet> l = back->labelType() == LabelSet::Regression
                                      ? static_cast<LabelSet*>(new RegressionLabelSet(2))
                                      : static_cast<LabelSet*>(new ClassifierLabelSet(2));
        // The return value is ignored because a refusal is as good as a prediction here; what
        // counts is that the call stays within its data.
        back->predict(query, l);
      }
  }
  // Guards against an empty test: if every edited record were refused, none of the checks inside
  // the loop would have run.
  EXPECT_GT(read, 0);
}

// The learner runs as a simple machine: each fold's predictions are those
// of a model of the other folds alone.
TEST(BayesC, CrossValidationThroughASimpleMachine) {
  nci_data::Data d = nci_data::load();
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (rdkit-data)";
  URefPointer<PredictionData> data = dataOf(d.x, d.y);
  // The machine receives the learner as a function and calls it for the training part of each
  // fold.
  SimpleMachine m(BayesianClassifier, BayesCModel::makeModel);
  SetSplit split = SetSplit::kGroups(200, 5, false);
  // Only the observed classes are copied, so the predictions of the folds are collected apart from
  // the labels in data.
  URefPointer<LabelSet> cv = data->labels->makeCopyObserved();
  ASSERT_TRUE(m.crossValidation(data, cv, split, true));
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(cv.get());
  ASSERT_EQ(c->decisionValues.size(), 200);
  for (int g = 0; g < 5; ++g) {
    std::vector<std::vector<double> > tx, vx;
    std::vector<int> ty;
    for (int i = 0; i < 200; ++i) {
      // Group g is held out and the other four groups train the model. Vectors and classes are
      // appended together, so tx and ty stay parallel.
      if (split.groupOf[i] == g) {
        vx.push_back(d.x[static_cast<size_t>(i)]);
      } else {
        tx.push_back(d.x[static_cast<size_t>(i)]);
        ty.push_back(d.y[static_cast<size_t>(i)]);
      }
    }
    // Learns from the training groups in a separate data object, so nothing of the held-out group
    // can enter.
    URefPointer<PredictionModel> alone = BayesCModel::makeModel(dataOf(tx, ty));
    ASSERT_TRUE(alone);
    std::vector<double> want = decisions(*alone, rows(vx));
    SubSet test = split.subset(g);
    // The held-out vectors were gathered in ascending order, and the comparison relies on the
    // subset listing its indexes in that same order.
    ASSERT_EQ(want.size(), static_cast<size_t>(test.indexes.size()));
    // k numbers the vectors within the fold, while test.indexes[k] leads back to the position in
    // the full set of 200.
    for (int k = 0; k < test.indexes.size(); ++k)
      EXPECT_NEAR(c->decisionValues[test.indexes[k]], want[static_cast<size_t>(k)], 1e-12) << g << " " << k;
  }
}

}  // namespace bayesmodel_test
