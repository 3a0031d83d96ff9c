// Hold-out and cross-validation, the swap-out normalisation of training
// subsets, and the one-nearest-neighbour classifier.
#include "learn/models/validation.h"

#include <limits>

#include "base/values/kivbitset.h"
#include "learn/data/setsplit.h"
#include "learn/models/svmmodels.h"

namespace SVM {

// Members below m keep their own position, and each gap is filled with the next member found from
// m upwards. With bits 0, 2 and 5 set and three list entries, the result is [0, 5, 2] and one
// move. The order is built in a separate list and stored only at the end, so both -1 returns leave
// the subset as it was.
int minimizeSwapOut(SubSet& s) {
  int m = s.indexes.size(), n = s.bits.size();
  for (int k = 0; k < m; ++k)
    if (s.indexes[k] < 0 || s.indexes[k] >= n) return -1;
  NumVector<int> list(m);
  int next = m, moves = 0;
  for (int i = 0; i < m; ++i) {
    if (i < n && s.bits[i]) {
      list.r(i) = i;
      continue;
    }
    while (next < n && !s.bits[next]) ++next;
    if (next >= n) return -1;
    list.r(i) = next++;
    ++moves;
  }
  s.indexes = list;
  return moves;
}

// After minimizeSwapOut, a list [0, 5, 2] gives source [5] and target [1]. Both outputs are
// emptied first.
void makeSwapOutLists(const SubSet& s, NumVector<int>& source, NumVector<int>& target) {
  source = NumVector<int>(GVector<int>(0));
  target = NumVector<int>(GVector<int>(0));
  for (int k = 0; k < s.indexes.size(); ++k)
    if (s.indexes[k] != k) {
      source.append(s.indexes[k]);
      target.append(k);
    }
}

namespace {

SubSet complementOf(const SubSet& s) {
  SubSet c;
  c.bits = s.bits;
  c.bits.invert();
  // The list follows from the bits, so it is rebuilt only after they are inverted.
  c.rebuildList();
  return c;
}

}  // namespace

bool PredictionMachine::holdOut(const URefPointer<PredictionData>& data, const URefPointer<LabelSet>& labels,
                                const SubSet& test) {
  if (!data || !labels || labels->size != test.indexes.size() || data->size != test.bits.size()) return false;
  if (!prepareLearn(data.get())) return false;
  SubSet train = complementOf(test);
  minimizeSwapOut(train);
  bool predicted = false;
  {
    URefPointer<PredictionData> sub(new PredictionData(data.get(), train));
    URefPointer<VectorSet> testVectors = data->vectors->makeSubSet(test, VectorSet::View);
    URefPointer<PredictionModel> model = bareLearn(sub, false);
    if (model && testVectors && model->predict(testVectors, labels)) {
      labels->calcStatistics();
      predicted = true;
    }
    sub->labels = nullptr;
    sub->vectors = nullptr;
  }
  // Once prepareLearn has succeeded, every path reaches this call, even after failed training. It
  // stands after the block so that the local references to the subset data and the model are gone
  // by then.
  bool finished = finishedLearn(data.get());
  // A prediction that failed is no validation, whatever the clean-up says.
  return finished && predicted;
}

bool PredictionMachine::crossValidation(const URefPointer<PredictionData>& data, const URefPointer<LabelSet>& labels,
                                        const SetSplit& split, bool prepare) {
  if (!data || !labels || labels->size != data->size) return false;
  labels->allocatePredicted();
  // With a single group the training complement would be empty. This return comes before
  // prepareLearn, so it owes no finishedLearn.
  if (split.nItems() != data->size || !split.isCorrect() || split.nGroups() < 2) return false;
  if (prepare && !prepareLearn(data.get())) return false;
  bool ok = true;
  for (int g = 0; g < split.nGroups() && ok; ++g) {
    SubSet test = split.subset(g);
    SubSet train = complementOf(test);
    minimizeSwapOut(train);
    URefPointer<PredictionData> sub(new PredictionData(data.get(), train));
    URefPointer<PredictionModel> model = bareLearn(sub, false);
    if (!model) {
      ok = false;
    } else if (sub->outLabels && sub->outLabels->hasPredicted()) {
      // Predictions that bareLearn left in outLabels are assigned directly, and the model is not
      // asked again.
      ok = labels->assignToSubSet(test, sub->outLabels);
    } else {
      ok = data->predictSubSet(model, labels, test);
    }
    sub->labels = nullptr;
    sub->vectors = nullptr;
  }
  labels->calcStatistics();
  // finishedLearn stands first in the condition so that it runs even when a group failed.
  if (prepare) return finishedLearn(data.get()) && ok;
  return ok;
}

// ---- nearest neighbour ----

URefPointer<PredictionModel> SAPModel::makeModel(const URefPointer<VectorSet>& v, const URefPointer<LabelSet>& l) {
  if (!v || !l || l->type != LabelSet::Classifier) return URefPointer<PredictionModel>();
  SAPModel* m = new SAPModel;
  URefPointer<PredictionModel> r(m);
  m->vectors = v->makeCopy();
  m->labels = static_cast<ClassifierLabelSet*>(l.get())->observed;
  // Each training item finds itself at distance 0, or an earlier identical vector. A failure here
  // only skips the statistics; the model is still returned.
  if (m->predict(v, l)) l->calcStatistics();
  return r;
}

bool SAPModel::predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& ls) const {
  if (!vectors || !x || !ls || ls->type != LabelSet::Classifier) return false;
  if (!sameDimensions(vectors, x) || vectors->nofVectors != labels.size()) return false;
  int n = x->nofVectors, m = vectors->nofVectors;
  if (m == 0) return false;
  // Results are collected here and stored at the end, so a failed or stopped prediction leaves the
  // old labels in place.
  NumVector<int> out(n);
  for (int i = 0; i < n; ++i) {
    double best = std::numeric_limits<double>::infinity();
    int winner = -1;
    for (int k = 0; k < m; ++k) {
      double d = x->sqrDist(i, vectors, k);
      // The strict comparison keeps the lowest index among equal distances. NaN and infinite
      // distances never win, so winner can stay -1.
      if (d < best) {
        best = d;
        winner = k;
      }
    }
    if (winner < 0) return false;
    out.r(i) = labels[winner];
    // A stopped prediction has labels for only part of the items.
    if (progress && progress(".", i)) return false;
  }
  if (n != ls->size) return false;
  static_cast<ClassifierLabelSet*>(ls.get())->predicted = out;
  return true;
}

}  // namespace SVM
