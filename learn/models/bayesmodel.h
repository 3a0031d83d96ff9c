// The naive Bayes two-class model: a density model of the positive and of
// the negative training vectors and the log ratio of the class sizes; the
// decision value of a vector is twice its posterior probability of the
// positive class, minus one. Training, prediction over all, some or one
// dimension, and the binary body.
#ifndef VKB_LEARN_MODELS_BAYESMODEL_H
#define VKB_LEARN_MODELS_BAYESMODEL_H

#include "learn/models/predictionmodel.h"

class KivBitSet;

namespace SVM {

class BayesCModel : public PredictionModel {
public:
  URefPointer<PredictionModel> positive;
  URefPointer<PredictionModel> negative;
  double classRatio = 0.0;  // ln(positives / negatives)

  BayesCModel() : PredictionModel(BayesianClassifier) {}

  // Null unless the data's labels are two-class with observed labels of
  // both classes (one class alone gives an infinite ratio).
  static URefPointer<PredictionModel> makeModel(const URefPointer<PredictionData>& data);

  bool predictDimensions(const KivBitSet& selected, const URefPointer<VectorSet>& x,
                         const URefPointer<LabelSet>& labels) const;
  bool predictSingleDimension(int j, const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const;

  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  LabelSet::Type labelType() const override { return LabelSet::Classifier; }
  VectorSet::PatternType patternType() const override;
  int vectorDim() const override { return negative ? negative->vectorDim() : 0; }
};

}  // namespace SVM

#endif
