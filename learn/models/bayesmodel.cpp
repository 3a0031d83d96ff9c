// The naive Bayes two-class model: training from the two classes' density
// models, decision values from their ratio, and the binary body.
#include "learn/models/bayesmodel.h"

#include <cmath>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "learn/models/naivedensity.h"

namespace SVM {

namespace {

// Density models inside Bayes models inside ...: a crafted record may nest
// them; the reader goes this many records deep at most.
const int kMaxDepth = 4;
// PredictionModel::createFromBinary takes no depth argument, so nested calls of initFromBinary
// share their level through this counter.
int readDepth = 0;

// The handle m owns the model from the start, so a failed learn releases it when the function
// returns a null handle.
URefPointer<PredictionModel> densityOf(const URefPointer<VectorSet>& v) {
  NaiveDensity* d = new NaiveDensity;
  URefPointer<PredictionModel> m(d);
  d->kernelKind = 2;
  if (!v || !d->learn(v.get(), NumVector<double>())) return URefPointer<PredictionModel>();
  return m;
}

}  // namespace

URefPointer<PredictionModel> BayesCModel::makeModel(const URefPointer<PredictionData>& data) {
  URefPointer<PredictionModel> none;
  if (!data || !data->labels || !data->vectors || data->labels->type != LabelSet::Classifier) return none;
  ClassifierLabelSet* labels = static_cast<ClassifierLabelSet*>(data->labels.get());
  const NumVector<int>& obs = labels->observed;
  int m = obs.size();
  // Labels and vectors are matched by index, so their counts must agree.
  if (obs.isNull() || m == 0 || m != data->vectors->nofVectors) return none;
  SubSet pos = selectEqualTo(obs, 1);
  int p = pos.indexes.size();
  // A class without members would put log(0) into the ratio.
  if (p == 0 || p == m) return none;
  // The negatives are whatever is not labelled 1. Inverting the bits does not touch the index
  // list, which views pick their vectors by, so it has to be rebuilt. Labels 1 -1 1 give positives
  // 0 2, negative 1 and a ratio of ln 2 - ln 1 = 0.693.
  SubSet neg(pos.bits);
  neg.bits.invert();
  neg.rebuildList();
  BayesCModel* b = new BayesCModel;
  URefPointer<PredictionModel> model(b);
  b->classRatio = std::log(static_cast<double>(p)) - std::log(static_cast<double>(m - p));
  b->positive = densityOf(data->vectors->makeSubSet(pos, VectorSet::View));
  b->negative = densityOf(data->vectors->makeSubSet(neg, VectorSet::View));
  if (!b->positive || !b->negative) return none;
  // Predicting the training data stores decision values in its own labels. A failure here skips
  // the statistics but still returns the model.
  if (b->predict(data->vectors, data->labels)) data->labels->calcStatistics();
  return model;
}

bool BayesCModel::predictDimensions(const KivBitSet& selected, const URefPointer<VectorSet>& x,
                                    const URefPointer<LabelSet>& labels) const {
  // initFromBinary accepts any kind of model in the two places, so the kind is checked here before
  // the dimension-wise call.
  const NaiveDensity* pd = dynamic_cast<const NaiveDensity*>(positive.get());
  const NaiveDensity* nd = dynamic_cast<const NaiveDensity*>(negative.get());
  if (!pd || !nd || !labels || labels->type != LabelSet::Classifier || !x) return false;
  int n = x->nofVectors;
  RegressionLabelSet q(n), r(n);
  if (!nd->predictDimensions(selected, x.get(), &q) || !pd->predictDimensions(selected, x.get(), &r)) return false;
  NumVector<double> dv(n);
  for (int i = 0; i < n; ++i) {
    // q holds the negative and r the positive densities, so a is the odds against the positive
    // class. For q = 0.1, r = 0.2 and two positives per negative, a = 0.5 / 2 = 0.25 and v = 2 /
    // 1.25 - 1 = 0.6, a posterior of 0.8. If r alone is 0, a is infinite and v is -1; if q alone
    // is 0, v is 1.
    double a = std::exp(std::log(q.predicted[i]) - std::log(r.predicted[i]) - classRatio);
    double v = 2.0 / (1.0 + a) - 1.0;
    // Both densities 0: no evidence either way, which predicts -1; the
    // decision value says so too instead of carrying a NaN into columns.
    dv.r(i) = std::isnan(v) ? -1.0 : v;
  }
  return static_cast<ClassifierLabelSet*>(labels.get())->setDecisionValues(dv, 0.0);
}

bool BayesCModel::predictSingleDimension(int j, const URefPointer<VectorSet>& x,
                                         const URefPointer<LabelSet>& labels) const {
  int d = vectorDim();
  if (j < 0 || j >= d) return false;
  KivBitSet one(d);
  one.setBit(j);
  return predictDimensions(one, x, labels);
}

bool BayesCModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const {
  return predictDimensions(KivBitSet(vectorDim(), 1), x, labels);
}

VectorSet::PatternType BayesCModel::patternType() const {
  return positive ? positive->patternType() : VectorSet::Unknown;
}

bool BayesCModel::writeBinaryBody(OBinStream* out) const {
  if (!positive || !negative || !out->write4(1u)) return false;
  long at = out->length();
  if (!out->write8(0UL) || !positive->writeBinary(out) || !negative->writeBinary(out) || !out->write8(classRatio))
    return false;
  // The 8 bytes of the size field itself are left out, matching the reader, which measures from
  // the position after it.
  return out->modify8(at, static_cast<unsigned long>(out->length() - at - 8));
}

bool BayesCModel::initFromBinary(IBinStream* in) {
  unsigned int version = 0;
  long size = 0;
  if (!in->read4(version) || version != 1 || !in->read8(size)) return false;
  int64_t start = in->position();
  if (size < 0 || size > in->bytesLeft() || readDepth >= kMaxDepth) return false;
  ++readDepth;
  URefPointer<PredictionModel> p = PredictionModel::createFromBinary(in);
  URefPointer<PredictionModel> q = p ? PredictionModel::createFromBinary(in) : URefPointer<PredictionModel>();
  // Lowered before the results are tested, so the failure returns below leave the counter
  // balanced.
  --readDepth;
  double ratio = 0.0;
  // Reading less than size is accepted and the rest is skipped; reading beyond it fails. The
  // fields are set after this test, so a failed read leaves the model unchanged.
  if (!p || !q || !in->read8(ratio) || in->position() - start > size) return false;
  in->next = in->first + start + size;
  positive = p;
  negative = q;
  classRatio = ratio;
  return true;
}

}  // namespace SVM
