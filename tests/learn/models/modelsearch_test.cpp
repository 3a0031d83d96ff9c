// Tests of the model searches: the two-class and regression parameter
// sequences (on machines whose validations never improve, so the sequence
// is the search's own), fixed parameters, interruption, the latent-vector
// counts stepped and listed, searches of the real kernel machines on the
// NCI descriptors by cross-validation and hold-out, failed searches giving
// no model, and the label-permutation repetitions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "learn/models/modelsearch.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmachines.h"
#include "tests/learn/models/nci_data.h"

namespace modelsearch_test {

using namespace SVM;

// Filled by keep through the machines' report hook and shared by the whole file, so a test that
// reads it clears it first; the lines of an earlier test would otherwise stand in front.
std::vector<std::string> lines;
void keep(const char* line) { lines.push_back(line); }
// A nonzero answer asks the search to stop; texts starting with '.' or 'C' get one, the rest get
// 0.
int stopAtOnce(const char* text, int) { return text[0] == '.' || text[0] == 'C' ? 1 : 0; }

// The number in a report line after key.
double field(const std::string& line, const char* key) {
  size_t at = line.find(key);
  // atof skips leading blanks and stops at the first character outside the number, so
  // "Cpos=2,Cneg=2" gives 2 for "Cpos=". A line without the key gives NAN, which equals nothing,
  // itself included, and so makes a list comparison fail.
  return at == std::string::npos ? NAN : std::atof(line.c_str() + at + std::string(key).size());
}

// Predicts +1 for everything: every trial scores the same.
class Constant : public PredictionModel {
public:
  double value;
  explicit Constant(double v) : PredictionModel(UnknownModel), value(v) {}
  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& l) const override {
    // A value of 1 becomes class +1 for each item, whatever the item holds.
    if (l->type == LabelSet::Classifier)
      return static_cast<ClassifierLabelSet*>(l.get())->setDecisionValues(NumVector<double>(x->nofVectors, value), 0);
    static_cast<RegressionLabelSet*>(l.get())->predicted = NumVector<double>(x->nofVectors, value);
    return true;
  }
  int vectorDim() const override { return 1; }
};

// Two-class and regression machines that learn nothing; the automatic C
// of the first trial is 2.
class FlatC : public SVMCMachine {
public:
  bool fail = false;
  FlatC() : SVMCMachine(Kernel::createFromString(KivString("dot"))) {}
  bool prepareLearn(PredictionData*) override { return true; }
  bool finishedLearn(PredictionData*) override { return true; }
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>&, bool) override {
    // C is written only while the automatic choice is on. Once the search sets C itself, the value
    // passes through unchanged, so the reported numbers are the search's steps.
    if (autoC) C = Cneg = 2;
    if (fail) return URefPointer<PredictionModel>();
    return new Constant(1);
  }
};

class FlatR : public SVMRMachine {
public:
  FlatR() : SVMRMachine(Kernel::createFromString(KivString("dot"))) {}
  bool prepareLearn(PredictionData*) override { return true; }
  bool finishedLearn(PredictionData*) override { return true; }
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>&, bool) override {
    if (autoC) C = 2;
    return new Constant(0.5);
  }
};

std::vector<std::vector<double> > line(int n) {
  std::vector<std::vector<double> > x;
  for (int i = 0; i < n; ++i) x.push_back({static_cast<double>(i)});
  return x;
}

URefPointer<PredictionData> twoClass(int n) {
  std::vector<int> y;
  for (int i = 0; i < n; ++i) y.push_back(i % 3 == 0 ? 1 : -1);
  return new PredictionData(nci_data::vectors(line(n)), nci_data::classes(y), nullptr);
}

URefPointer<PredictionData> regression(int n) {
  std::vector<double> y;
  for (int i = 0; i < n; ++i) y.push_back(std::sin(i));
  return new PredictionData(nci_data::vectors(line(n)), nci_data::responses(y), nullptr);
}

std::vector<double> reported(const char* key) {
  std::vector<double> v;
  // One entry per report line, NAN where the key is missing, so the length of the list also checks
  // the number of lines.
  for (const std::string& l : lines) v.push_back(field(l, key));
  return v;
}

TEST(ModelSearch, TwoClassSequenceWhenNothingImproves) {
  lines.clear();
  // m stays a plain pointer for looking into the machine afterwards; the search holds the machine,
  // so m is read only while s is in scope.
  FlatC* m = new FlatC;
  m->report = keep;
  SVMCSearch s(m);
  URefPointer<PredictionData> d = twoClass(12);
  URefPointer<LabelSet> cv = d->labels->makeCopyObserved();
  URefPointer<PredictionModel> model = s.runCVSearch(d, cv, SetSplit::kGroups(12, 3, false), false);
  ASSERT_TRUE(model);
  // Automatic C, x4, x16, base x0.25, base x0.0625, the best once more.
  EXPECT_EQ(reported("Cpos="), (std::vector<double>{2, 8, 32, 0.5, 0.125, 2}));
  EXPECT_EQ(reported("Cneg="), (std::vector<double>{2, 8, 32, 0.5, 0.125, 2}));
  EXPECT_EQ(s.nofTrials, 6);
  // Equal quality does not replace the best, so the 2 of the first trial survives 8 and 32.
  EXPECT_EQ(s.bestCpos, 2);
  EXPECT_EQ(m->C, 2);
  // With the automatic choice still on, the next fit would pick C anew in place of the best value.
  EXPECT_FALSE(m->autoC);
  // Four of twelve items are positive and all are predicted +1: accuracy 4/12 = 0.33, quality
  // (1.00 + 0.00) / 2 = 0.5. Only the start is compared, because the elapsed time that follows
  // differs between runs.
  EXPECT_EQ(lines[0].find("SVMC(Cpos=2,Cneg=2) : test Acc=0.33 MattCorr=0.0000 posAcc=1.00 negAcc=0.00 quality=0.5000 in "),
            0u)
      << lines[0];
  EXPECT_NE(lines[0].find(" sec ("), std::string::npos);
  EXPECT_EQ(s.bestQuality, 0.5);
}

TEST(ModelSearch, InterruptedAfterTheFirstTrial) {
  lines.clear();
  FlatC* m = new FlatC;
  m->report = keep;
  m->progress = stopAtOnce;
  SVMCSearch s(m);
  URefPointer<PredictionData> d = twoClass(9);
  URefPointer<LabelSet> cv = d->labels->makeCopyObserved();
  ASSERT_TRUE(s.runCVSearch(d, cv, SetSplit::kGroups(9, 3, false), false));
  // The stop also drops the repeat of the best trial that ends a full search, so a single line
  // remains.
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(s.nofTrials, 1);
  // The trial made is loaded.
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(cv.get())->predicted, NumVector<int>(9, 1));
}

TEST(ModelSearch, FailedValidationGivesNoModel) {
  FlatC* m = new FlatC;
  m->fail = true;
  SVMCSearch s(m);
  URefPointer<PredictionData> d = twoClass(9);
  // With no fold fitted there is no quality to rank, and the search returns an empty pointer.
  EXPECT_FALSE(s.runCVSearch(d, d->labels->makeCopyObserved(), SetSplit::kGroups(9, 3, false), false));
  SubSet test(KivBitSet(9));
  test.bits.setBit(1);
  test.bits.setBit(4);
  // The bits were set directly, so the index list must be rebuilt before test.indexes is read in
  // the next call.
  test.rebuildList();
  EXPECT_FALSE(s.runTestSetSearch(d, d->labels->copyElements(NumVector<int>(test.indexes)), test));
  ModelSearch none(nullptr);
  EXPECT_FALSE(none.run());
}

TEST(ModelSearch, RegressionSequences) {
  struct Case {
    // Flags of the parameters held fixed, joined by |; 0 leaves both to the search. The lists
    // below give the expected value of each trial in order.
    int fixing;
    std::vector<double> c, eps;
  } cases[] = {
      // The best C once more, then epsilon / 10 until two trials fail.
      {0, {2, 8, 32, 0.5, 0.125, 2, 2}, {0.4, 0.4, 0.4, 0.4, 0.4, 0.4, 0.04}},
      {SVMRSearch::FixedC | SVMRSearch::FixedEpsilon, {3}, {0.25}},
      {SVMRSearch::FixedC, {3, 3, 3}, {0.4, 0.04, 0.004}},
      // A fixed tube width holds from the first trial on.
      {SVMRSearch::FixedEpsilon, {2, 8, 32, 0.5, 0.125, 2}, {0.25, 0.25, 0.25, 0.25, 0.25, 0.25}},
  };
  for (const Case& c : cases) {
    lines.clear();
    FlatR* m = new FlatR;
    m->report = keep;
    SVMRSearch s(m);
    // The values 3 and 0.25 count only where their flag is set: with fixing 0 the first trial
    // reports C=2 and eps=0.4.
    s.fixParams(c.fixing, 3, 0.25);
    URefPointer<PredictionData> d = regression(12);
    URefPointer<LabelSet> cv = d->labels->makeCopyObserved();
    ASSERT_TRUE(s.runCVSearch(d, cv, SetSplit::kGroups(12, 3, false), false)) << c.fixing;
    // The expected C values are exact in binary, so the lists are compared for equality; 0.4 / 10
    // is not, hence the tolerance for epsilon below.
    EXPECT_EQ(reported("(C="), c.c) << c.fixing;
    std::vector<double> eps = reported("eps=");
    ASSERT_EQ(eps.size(), c.eps.size()) << c.fixing;
    for (size_t k = 0; k < eps.size(); ++k) EXPECT_NEAR(eps[k], c.eps[k], 1e-12) << c.fixing << " " << k;
    EXPECT_EQ(lines[0].find("SVMR(C="), 0u);
    EXPECT_NE(lines[0].find(") : test R^2="), std::string::npos);
  }
}

// A latent-vector machine over one-dimensional items x = y: with k latent
// vectors it predicts y (1 - 2^-k), at most cap of them.
class Latent : public PredictionMachine {
public:
  // maxCount is the limit asked for, fitted the count the last fit reached, and cap imitates a
  // machine that cannot extract more.
  int maxCount = 0, fitted = 0, cap = 100;
  std::vector<int> tried;
  Latent() : PredictionMachine(PlsRegression) {}
  class Model : public PredictionModel {
  public:
    double f;
    explicit Model(double f) : PredictionModel(PlsRegression), f(f) {}
    bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& l) const override {
      NumVector<double> p(x->nofVectors);
      // Items have one coordinate, equal to the response, so the error left is y / 2^k.
      for (int i = 0; i < x->nofVectors; ++i) p.r(i) = x->colAsRVector(0)[i] * f;
      static_cast<RegressionLabelSet*>(l.get())->predicted = p;
      return true;
    }
    int vectorDim() const override { return 1; }
  };
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>&, bool) override {
    // Asked for 5 with cap 4, fitted is 4 and the factor 1 - 1/16 = 0.9375. The data are not
    // looked at, so the choice of folds has no influence on the model.
    fitted = std::min(maxCount, cap);
    return new Model(1 - std::pow(2.0, -fitted));
  }
};

class LatentSearch : public PLSRSearch {
public:
  explicit LatentSearch(Latent* m) : PLSRSearch(m) {}
  Latent* lm() const { return static_cast<Latent*>(machine.get()); }
  // The count reached, not the one asked for: the difference tells the search that the machine
  // stopped short.
  int latentCount() const override { return lm()->fitted; }
  int maxLatentCount() const override { return lm()->maxCount; }
  void setMaxLatentCount(int k) override {
    lm()->maxCount = k;
    lm()->tried.push_back(k);
  }
};

URefPointer<PredictionData> responses(int n) {
  std::vector<double> y;
  for (int i = 0; i < n; ++i) y.push_back(i + 1);
  std::vector<std::vector<double> > x;
  for (double v : y) x.push_back({v});
  return new PredictionData(nci_data::vectors(x), nci_data::responses(y), nullptr);
}

TEST(ModelSearch, LatentVectorCounts) {
  struct Case {
    std::vector<int> list;
    int cap;
    std::vector<int> trials;
    int best;
  } cases[] = {
      {{2, 5, 8}, 4, {2, 4}, 4},  // the machine stopped at 4: no further count
      {{2, 5, 8}, 100, {2, 5, 8}, 8},
      // The step doubles while gains are below a halving threshold; a gain
      // within the tolerance is a failure and two of them end the search.
      {{}, 100, {1, 2, 3, 4, 5, 7, 11, 19}, 7},
  };
  for (const Case& c : cases) {
    lines.clear();
    Latent* m = new Latent;
    m->cap = c.cap;
    m->report = keep;
    LatentSearch s(m);
    // An empty list leaves counts as it is, and the search steps by itself: +1 up to 5, then +2,
    // +4 and +8. For y = 10 the prediction is 9.92 at 7 and 9.995 at 11, too small a gain to
    // count.
    if (!c.list.empty()) {
      s.counts = NumVector<int>(0);
      for (int k : c.list) s.counts.append(k);
    }
    URefPointer<PredictionData> d = responses(10);
    URefPointer<LabelSet> cv = d->labels->makeCopyObserved();
    ASSERT_TRUE(s.runCVSearch(d, cv, SetSplit::kGroups(10, 2, false), true)) << c.cap;
    std::vector<int> trials;
    for (double k : reported("nLatVec=")) trials.push_back(static_cast<int>(k));
    ASSERT_FALSE(trials.empty());
    trials.pop_back();  // the line of the best model
    EXPECT_EQ(trials, c.trials) << c.cap;
    EXPECT_EQ(s.bestCount, c.best) << c.cap;
    // In the stepped case the last trial asked for 19, so the search has to set the limit once
    // more, to 7.
    EXPECT_EQ(m->tried.back(), s.bestCount) << "the best count is put back";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("Best PLSR model (nLatVec="), 0u) << lines.back();
    EXPECT_EQ(lines[0].find("PLSR(nLatVec= "), 0u) << lines[0];
  }
}

TEST(ModelSearch, LatentSearchWithoutLatentVectorMachine) {
  // The base answers for a machine without latent vectors: no trial, no model.
  PLSRSearch s(new FlatR);
  URefPointer<PredictionData> d = regression(6);
  EXPECT_FALSE(s.runCVSearch(d, d->labels->makeCopyObserved(), SetSplit::kGroups(6, 2, false), true));
  EXPECT_EQ(s.nofTrials, 0);
}

struct Nci {
  // Keeps the load result beside the data, since data stays empty when the file cannot be loaded;
  // a test must assert d.ok before it uses data.
  nci_data::Data d;
  URefPointer<PredictionData> data;
};

Nci nciClasses() {
  Nci n;
  n.d = nci_data::load();
  if (n.d.ok) n.data = new PredictionData(nci_data::vectors(n.d.x), nci_data::classes(n.d.y), nullptr);
  return n;
}

TEST(ModelSearch, KernelMachinesOnNciDescriptors) {
  Nci n = nciClasses();
  ASSERT_TRUE(n.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  lines.clear();
  SVMCMachine* m = new SVMCMachine(Kernel::createFromString(KivString("radial 0.25584")));
  m->report = keep;
  SVMCSearch s(m);
  URefPointer<LabelSet> cv = n.data->labels->makeCopyObserved();
  URefPointer<PredictionModel> model = s.runCVSearch(n.data, cv, SetSplit::kGroups(200, 5, false), false);
  ASSERT_TRUE(model);
  EXPECT_EQ(model->modelType, KernelClassifier);
  ASSERT_GE(lines.size(), 4u);
  double best = -1;
  for (const std::string& l : lines) best = std::fmax(best, field(l, "quality="));
  // Report lines carry the quality with four decimals, hence 1e-4 here against 1e-12 for the value
  // recomputed from the labels.
  EXPECT_NEAR(s.bestQuality, best, 1e-4);
  const ClassifierLabelSet* c = static_cast<const ClassifierLabelSet*>(cv.get());
  // Quality is the mean of recall and specificity. Recomputing it from cv shows that the labels
  // were not left at those of a later, worse trial.
  EXPECT_NEAR((c->recall() + c->specificity()) / 2, s.bestQuality, 1e-12) << "the best trial's predictions";
  EXPECT_EQ(m->C, s.bestCpos);

  // Hold-out on every fourth item.
  SubSet test(KivBitSet(200));
  // Items 0, 4, ..., 196: 50 are held out and 150 remain to learn from.
  for (int i = 0; i < 200; i += 4) test.bits.setBit(i);
  test.rebuildList();
  SVMCSearch h(new SVMCMachine(Kernel::createFromString(KivString("radial 0.25584"))));
  URefPointer<LabelSet> tl = n.data->labels->copyElements(NumVector<int>(test.indexes));
  ASSERT_TRUE(h.runTestSetSearch(n.data, tl, test));
  EXPECT_GE(h.nofTrials, 4);
  EXPECT_EQ(static_cast<ClassifierLabelSet*>(tl.get())->predicted.size(), 50);
}

TEST(ModelSearch, LabelPermutations) {
  Nci n = nciClasses();
  ASSERT_TRUE(n.d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  SVMCMachine* m = new SVMCMachine(Kernel::createFromString(KivString("radial 0.25584")));
  m->setC(1);
  ModelSearch s(m);
  s.mode = ModelSearch::CrossValidation;
  s.split = SetSplit::kGroups(200, 5, false);
  // Kept as an address: the repetitions put permuted labels into the record for a while, and the
  // checks ask for the same object back, not just for equal contents.
  LabelSet* own = n.data->labels.get();
  EXPECT_EQ(s.bootstrap(URefPointer<PredictionModel>(), n.data, 0).size(), 0);
  EXPECT_EQ(s.bootstrap(URefPointer<PredictionModel>(), n.data, -3).size(), 0);
  EXPECT_EQ(n.data->labels.get(), own);
  GVector<URefPointer<LabelSet> > runs = s.bootstrap(URefPointer<PredictionModel>(), n.data, 3);
  ASSERT_EQ(runs.size(), 3);
  EXPECT_EQ(n.data->labels.get(), own) << "the record's own labels come back";
  const NumVector<int>& truth = static_cast<ClassifierLabelSet*>(own)->observed;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(runs[i]);
    const ClassifierLabelSet* r = static_cast<const ClassifierLabelSet*>(runs[i].get());
    ASSERT_EQ(r->observed.size(), 200);
    // The result must hold the true labels, although its predictions come from models learnt on
    // permuted ones.
    for (int k = 0; k < 200; ++k) EXPECT_EQ(r->observed[k], truth[k]);
    ASSERT_EQ(r->predicted.size(), 200);
    // The statistics compare the true labels with the permuted models'.
    int tp = 0;
    for (int k = 0; k < 200; ++k) tp += truth[k] == 1 && r->predicted[k] == 1;
    EXPECT_EQ(r->truePos, tp);
    EXPECT_EQ(r->truePos + r->falseNeg + r->falsePos + r->trueNeg, 200);
  }
  // A failing validation stops the repetitions; those not made stay empty.
  ModelSearch off(new SVMCMachine(Kernel::createFromString(KivString("dot"))));
  // Unlike s, this search was given no mode and no split. The list still has the full length asked
  // for.
  GVector<URefPointer<LabelSet> > none = off.bootstrap(URefPointer<PredictionModel>(), n.data, 2);
  ASSERT_EQ(none.size(), 2);
  EXPECT_FALSE(none[0]);
  EXPECT_FALSE(none[1]);
  EXPECT_EQ(n.data->labels.get(), own);
}

// The latent-vector search on the PLS machine itself: trial by trial, and
// through the machine's own one-pass cross-validation.
TEST(ModelSearch, LatentSearchOnThePlsMachine) {
  nci_data::Data d = nci_data::load(false);
  ASSERT_TRUE(d.ok) << nci_data::kPath << " missing (package rdkit-data)";
  URefPointer<PredictionData> data(new PredictionData(nci_data::vectors(d.x), nci_data::responses(d.z), nullptr));
  for (bool fast : {false, true}) {
    // Each pass gets its own search and machine, so nothing found by the first carries over to the
    // second.
    PLSRSearch s(new PLSRMachine);
    URefPointer<LabelSet> cv = data->labels->makeCopyObserved();
    URefPointer<PredictionModel> model = s.runCVSearch(data, cv, SetSplit::kGroups(200, 5, false), fast);
    ASSERT_TRUE(model) << (fast ? "fast" : "trials");
    EXPECT_EQ(model->modelType, PlsRegression);
    const RegressionLabelSet* r = static_cast<const RegressionLabelSet*>(cv.get());
    EXPECT_EQ(r->predicted.size(), 200);
    // Nine descriptors explain CLOGP well: the cross-validated fit shows it.
    EXPECT_GT(r->r2, 0.5) << (fast ? "fast" : "trials");
    // The counters are checked for the trial-by-trial path alone, since the other validates in one
    // pass.
    if (!fast) {
      EXPECT_GE(s.nofTrials, 2);
      EXPECT_GE(s.bestCount, 1);
    }
  }
}

}  // namespace modelsearch_test
