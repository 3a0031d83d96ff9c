// Hold-out and cross-validation of any prediction machine (members of
// PredictionMachine, defined in validation.cpp), the swap-out helpers that
// move a training subset to the front of its set in few pair moves, and
// the one-nearest-neighbour classifier.
#ifndef VKB_LEARN_MODELS_VALIDATION_H
#define VKB_LEARN_MODELS_VALIDATION_H

#include "learn/models/predictionmodel.h"

namespace SVM {

// Rewrites the member list so that position i < m holds i when i is a
// member, else the next member at or above m; the number of such moves, or
// -1 (subset unchanged) when the list and the bits disagree.
int minimizeSwapOut(SubSet& s);
// The moves source[k] -> target[k] of the positions whose entry differs.
void makeSwapOutLists(const SubSet& s, NumVector<int>& source, NumVector<int>& target);

class SAPModel : public PredictionModel {
public:
  URefPointer<VectorSet> vectors;
  NumVector<int> labels;

  SAPModel() : PredictionModel(KnnClassifier) {}
  static URefPointer<PredictionModel> makeModel(const URefPointer<VectorSet>& v, const URefPointer<LabelSet>& l);
  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  LabelSet::Type labelType() const override { return LabelSet::Classifier; }
  VectorSet::PatternType patternType() const override {
    return vectors ? vectors->type() : VectorSet::Unknown;
  }
  int vectorDim() const override { return vectors ? vectors->vectorDim() : 0; }
};

}  // namespace SVM

#endif
