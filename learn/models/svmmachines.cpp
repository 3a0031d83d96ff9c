// The kernel machines: problem hooks of the two-class and regression
// machines, their automatic bounds, models and training-set predictions
// (also of the items a subset run leaves out), and the multi-class machine.
#include "learn/models/svmmachines.h"

#include <cmath>

#include "base/values/kivbitset.h"
#include "learn/models/svmmodels.h"

namespace SVM {

namespace {

// The items of the record listed by ids, copied out of its vectors.
URefPointer<VectorSet> copyItems(const PredictionData* d, const NumVector<int>& ids) {
  // The subset states the same choice twice, as one bit per item and as the ordered list, so both
  // are filled from ids.
  SubSet s;
  s.bits = KivBitSet(d->vectors->nofVectors, 0);
  for (int k = 0; k < ids.size(); ++k) s.bits.setBit(ids[k]);
  s.indexes = ids;
  return d->vectors->makeSubSet(s, VectorSet::Copy);
}

}  // namespace

// ---- two-class ----

bool SVMCMachine::takeLabels(PredictionData* d) {
  // Labels are taken over when there is one for each item and the vector count agrees, because the
  // hooks index labels and vectors with the same item number. On a refusal the labels already held
  // stay as they were.
  if (!d || !d->labels || d->labels->type != LabelSet::Classifier) return false;
  const NumVector<int>& obs = static_cast<ClassifierLabelSet*>(d->labels.get())->observed;
  if (obs.size() != d->size || !d->vectors || d->vectors->nofVectors != d->size) return false;
  labels = obs;
  return true;
}

bool SVMCMachine::prepareLearn(PredictionData* d) {
  if (!takeLabels(d)) return false;
  return SVMachine::prepareLearn(d);
}

bool SVMCMachine::finishedLearn(PredictionData* d) {
  bool r = SVMachine::finishedLearn(d);
  labels = NumVector<int>();
  return r;
}

URefPointer<PredictionModel> SVMCMachine::bareLearn(const URefPointer<PredictionData>& d, bool complete) {
  URefPointer<PredictionModel> model;
  if (!d) return model;
  // A complete run on a subset prepares and finishes on the parent record, while the solving is
  // done by the nested call on the subset. That call replaces the parent's labels with the
  // subset's own, and finishedLearn drops them at the end, also when the nested call returned no
  // model.
  if (complete && d->parent) {
    if (!prepareLearn(d->parent)) return model;
    model = bareLearn(d, false);
    finishedLearn(d->parent);
    return model;
  }
  if (!takeLabels(d.get())) return model;
  // The extra reference keeps the record alive through learnI even if the caller's own reference
  // is reset meanwhile.
  URefPointer<PredictionData> hold(d);
  model = learnI(d, complete);
  // A nested run leaves the labels in place, since the outer call clears them through
  // finishedLearn.
  if (complete) labels = NumVector<int>();
  return model;
}

// Sets one bound for both classes and turns the automatic choice off, so calcAutoC then leaves C
// and Cneg alone. The balance flag has its effect inside calcCpn.
bool SVMCMachine::setC(double c) {
  C = c;
  Cneg = c;
  autoC = false;
  balance = true;
  return true;
}

bool SVMCMachine::calcAutoC() {
  if (autoC) return calcCpn(C, Cneg);
  return true;
}

// Scales the base bound by the root of the class ratio, so the rarer class gets the larger bound
// while the product of the two stays c squared. With 10 positive and 40 negative items, cPos is 2c
// and cNeg is c/2. Labels other than 1 and -1 count for neither class. Without balance both bounds
// are c.
bool SVMCMachine::calcCpn(double& cPos, double& cNeg) {
  if (labels.isNull()) return false;
  int np = 0, nn = 0;
  for (int t = 0; t < labels.size(); ++t) {
    if (labels[t] == 1) ++np;
    if (labels[t] == -1) ++nn;
  }
  double c = calcC();
  cPos = cNeg = c;
  if (balance) {
    cPos = c * std::sqrt(static_cast<double>(nn) / np);
    cNeg = c * std::sqrt(static_cast<double>(np) / nn);
  }
  return true;
}

// One variable per item, so variable numbers are item numbers in the other hooks; a label count
// that differs from the item count stops the run here.
bool SVMCMachine::initSVM() {
  nofVariables = nofItems;
  return labels.size() == nofItems;
}

double SVMCMachine::Q_ij(int s, int t) {
  ++kernelEvaluations;
  return labels[s] * labels[t] * kernel->kProduct(data->vectors, s, t);
}

// Keeps the gradient current after variables i and j moved by di and dj: entry t grows by
// Q(t,i)*di + Q(t,j)*dj. The cached rows hold bare kernel values, so the label signs are applied
// here, those of i and j once in a and b and that of t inside the loop.
void SVMCMachine::updateGradW(int i, int j, double di, double dj) {
  float* ki = nullptr;
  float* kj = nullptr;
  cache->getRows(i, j, ki, kj);
  double a = labels[i] * di, b = labels[j] * dj;
  const int* y = labels.data();
  double* g = gradient.refData();
  for (int t = 0; t < nofVariables; ++t) g[t] += y[t] * (a * static_cast<double>(ki[t]) + b * static_cast<double>(kj[t]));
}

URefPointer<PredictionModel> SVMCMachine::createModel() {
  int l = nofItems;
  NumVector<int> ids(0);
  NumVector<double> coef(0);
  for (int t = 0; t < l; ++t)
    if (alphaStatus[t] != 0) {
      ids.append(t);
      coef.append(labels[t] * alpha[t]);
    }
  // With no item selected, item 0 is kept with its own coefficient, so the model still has a
  // vector to take its dimension from. The text reader also refuses a model with a vector count of
  // zero.
  if (ids.isEmpty() && l > 0) {
    ids.append(0);
    coef.append(labels[0] * alpha[0]);
  }
  URefPointer<VectorSet> sv = copyItems(data, ids);
  if (!sv) return URefPointer<PredictionModel>();
  return new SVMCModel(KernelClassifier, sv->vectorDim(), kernel, bias, sv, coef);
}

void SVMCMachine::calcSpecStatistics() {
  int l = nofItems;
  if (!data || !data->labels || data->labels->type != LabelSet::Classifier || data->size != l ||
      gradient.size() != l || labels.size() != l)
    return;
  NumVector<double> f(l);
  // The gradient is Q*alpha + p, so taking p away and multiplying by the label (its own inverse,
  // being 1 or -1) leaves the kernel sum without a new kernel evaluation. For label -1 and
  // gradient 0.5, p is -1 and f is -1.5 + bias.
  for (int t = 0; t < l; ++t) f.r(t) = labels[t] * (gradient[t] - p_i(t)) + bias;
  ClassifierLabelSet* own = static_cast<ClassifierLabelSet*>(data->labels.get());
  own->setDecisionValues(f, 0.0);
  own->calcStatistics();
  if (!data->parent || !data->outLabels || data->outLabels->type != LabelSet::Classifier || !cache) return;
  NumVector<int> out = data->outList();
  NumVector<double> g(GVector<double>(out.size()));
  for (int k = 0; k < out.size(); ++k) {
    int m = out[k];
    // Numbers from l upward are used as row numbers directly, smaller ones are translated through
    // the subset's index list. With l = 3, item 5 asks for row 5 and item 1 for row
    // subset.indexes[1].
    int pos = m >= l ? m : data->subset.indexes[m];
    float* row = nullptr;
    cache->getRow(pos, row);
    double s = bias;
    // The gradient covers just the items of the run, so the left-out ones need the full sum over
    // the first l entries of their row.
    for (int t = 0; t < l; ++t) s += labels[t] * alpha[t] * static_cast<double>(row[t]);
    g.r(k) = s;
  }
  ClassifierLabelSet* left = static_cast<ClassifierLabelSet*>(data->outLabels.get());
  left->setDecisionValues(g, 0.0);
  left->calcStatistics();
}

// ---- regression ----

bool SVMRMachine::setEpsilon(double e) {
  // A negative width is refused and the former one stays in force.
  if (e < 0) return false;
  epsilon = e;
  return true;
}

// The regression counterpart of takeLabels, with the same demand that targets, record size and
// vector count agree.
bool SVMRMachine::takeTargets(PredictionData* d) {
  if (!d || !d->labels || d->labels->type != LabelSet::Regression) return false;
  const NumVector<double>& obs = static_cast<RegressionLabelSet*>(d->labels.get())->observed;
  if (obs.size() != d->size || !d->vectors || d->vectors->nofVectors != d->size) return false;
  targets = obs;
  return true;
}

bool SVMRMachine::prepareLearn(PredictionData* d) {
  if (!takeTargets(d)) return false;
  return SVMachine::prepareLearn(d);
}

bool SVMRMachine::finishedLearn(PredictionData* d) {
  bool r = SVMachine::finishedLearn(d);
  targets = NumVector<double>();
  return r;
}

URefPointer<PredictionModel> SVMRMachine::bareLearn(const URefPointer<PredictionData>& d, bool complete) {
  URefPointer<PredictionModel> model;
  if (!d) return model;
  // As in the two-class machine, the parent is prepared and finished around a nested run that
  // loads the subset's own targets.
  if (complete && d->parent) {
    if (!prepareLearn(d->parent)) return model;
    model = bareLearn(d, false);
    finishedLearn(d->parent);
    return model;
  }
  if (!takeTargets(d.get())) return model;
  URefPointer<PredictionData> hold(d);
  model = learnI(d, complete);
  if (complete) targets = NumVector<double>();
  return model;
}

bool SVMRMachine::initSVM() {
  // Variables t and t + l both belong to item t, the first pushing its prediction up and the
  // second down. The other hooks rely on this layout.
  nofVariables = 2 * nofItems;
  return targets.size() == nofItems;
}

// With epsilon 0.1 and target 2, the item's first variable gets -1.9 and its second 2.1.
double SVMRMachine::p_i(int t) {
  int l = nofItems;
  return t < l ? epsilon - targets[t] : epsilon + targets[t - l];
}

// Variables of the same half give k, those of different halves -k. With l = 3, variables 1 and 4
// are both item 1, and the result is -k(1,1).
double SVMRMachine::Q_ij(int s, int t) {
  ++kernelEvaluations;
  int l = nofItems;
  double k = kernel->kProduct(data->vectors, s % l, t % l);
  return (s < l) != (t < l) ? -k : k;
}

// The cache holds one row of l kernel values per item, so variable numbers are reduced modulo l
// before the fetch. The second half of the gradient moves by exactly the opposite amount, which
// lets one pass over l entries update all 2l.
void SVMRMachine::updateGradW(int a, int b, double da, double db) {
  int l = nofItems;
  float* ka = nullptr;
  float* kb = nullptr;
  cache->getRows(a % l, b % l, ka, kb);
  double x = u_i(a) * da, y = u_i(b) * db;
  double* g = gradient.refData();
  for (int t = 0; t < l; ++t) {
    double w = x * static_cast<double>(ka[t]) + y * static_cast<double>(kb[t]);
    g[t] += w;
    g[t + l] -= w;
  }
}

URefPointer<PredictionModel> SVMRMachine::createModel() {
  int l = nofItems;
  NumVector<int> ids(0);
  NumVector<double> coef(0);
  for (int t = 0; t < l; ++t) {
    // The two variables of an item merge into one signed coefficient; items where they cancel to
    // within 1e-10 add nothing worth storing and are dropped.
    double c = alpha[t] - alpha[t + l];
    if (std::fabs(c) > 1e-10) {
      ids.append(t);
      coef.append(c);
    }
  }
  // Keeps at least one vector in the model, as the two-class machine does.
  if (ids.isEmpty() && l > 0) {
    ids.append(0);
    coef.append(alpha[0] - alpha[l]);
  }
  URefPointer<VectorSet> sv = copyItems(data, ids);
  if (!sv) return URefPointer<PredictionModel>();
  return new SVMRModel(KernelRegression, sv->vectorDim(), kernel, bias, sv, coef);
}

void SVMRMachine::calcSpecStatistics() {
  int l = nofItems;
  if (!data || !data->labels || data->labels->type != LabelSet::Regression || data->size != l ||
      gradient.size() != 2 * l)
    return;
  NumVector<double> y(l);
  // The first half of the gradient suffices: its sign is 1, so gradient minus p is directly the
  // kernel sum of the item.
  for (int t = 0; t < l; ++t) y.r(t) = bias + gradient[t] - p_i(t);
  RegressionLabelSet* own = static_cast<RegressionLabelSet*>(data->labels.get());
  if (own->size == l) own->predicted = y;
  own->calcStatistics();
}

// ---- multi-class ----

URefPointer<PredictionModel> SVMMMachine::bareLearn(const URefPointer<PredictionData>& d, bool complete) {
  // Labels of another kind are not copied. Whatever labels are held, they are released after the
  // call, which here yields a null model.
  if (d && d->labels && d->labels->type == LabelSet::MultiClassifier)
    labels = static_cast<MultiClassLabelSet*>(d->labels.get())->observed;
  URefPointer<PredictionModel> m = learnMultiClass(d.get(), complete);
  labels = NumVector<int>();
  return m;
}

}  // namespace SVM
