// Kernel models: a kernel, support vectors with one coefficient each and a
// bias, f(x) = b + sum c_k k(s_k, x); the two-class model thresholds f,
// the regression model reports it, the multi-class model votes over one
// function per pair of classes. Text and binary bodies of each.
#ifndef VKB_LEARN_MODELS_SVMMODELS_H
#define VKB_LEARN_MODELS_SVMMODELS_H

#include "learn/models/kernel.h"
#include "learn/models/predictionmodel.h"

namespace SVM {

// Whether the kernels may compare a and b item by item: compatibleWith, and
// every dense vector of both as long as the dimension (a crafted record or
// a ragged query would otherwise read past the shorter vector).
bool sameDimensions(const VectorSet* a, const VectorSet* b);

// Section readers shared by the model bodies' text forms.
namespace bodytext {
// Reads up to and including c; the end of the input fails the stream.
bool skipTo(UIStream* in, char c);
// "|kernel text}": the kernel named by the text; false for none.
bool readKernel(UIStream* in, URefPointer<Kernel>& k);
// "|count}".
bool readCount(UIStream* in, int& n);
// n vectors of the kind, then "}"; false for a count out of range.
bool readVectors(UIStream* in, VectorSet::PatternType kind, int n, URefPointer<VectorSet>& sv);
}  // namespace bodytext

class SVMPredictionModel : public PredictionModel {
public:
  URefPointer<Kernel> kernel;
  double bias = 0.0;
  URefPointer<VectorSet> supportVectors;
  NumVector<double> coefficients;
  int dimension;

  SVMPredictionModel(ModelType t, int dim) : PredictionModel(t), dimension(dim) {}
  SVMPredictionModel(ModelType t, int dim, const URefPointer<Kernel>& k, double b, const URefPointer<VectorSet>& sv,
                     const NumVector<double>& c)
      : PredictionModel(t), kernel(k), bias(b), supportVectors(sv), coefficients(c), dimension(dim) {}

  bool write(UOStream* out) const override;
  bool initFrom(UIStream* in, VectorSet::PatternType kind) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  VectorSet::PatternType patternType() const override;
  int vectorDim() const override;
  NumVector<double> linearWeights() const override;
  double linearBias() const override { return bias; }

  // f of every item of x; false for incompatible vectors or a stop.
  bool decisionValues(const VectorSet* x, NumVector<double>& f) const;
};

class SVMCModel : public SVMPredictionModel {
public:
  using SVMPredictionModel::SVMPredictionModel;
  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  LabelSet::Type labelType() const override { return LabelSet::Classifier; }
};

class SVMRModel : public SVMPredictionModel {
public:
  using SVMPredictionModel::SVMPredictionModel;
  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  LabelSet::Type labelType() const override { return LabelSet::Regression; }
};

class SVMMModel : public PredictionModel {
public:
  int nofClasses = 0;
  int nofPairs = 0;
  NumVector<double> pairBiases;
  URefPointer<Kernel> kernel;
  URefPointer<VectorSet> supportVectors;
  GVector<NumVector<double> > pairCoefficients;
  GVector<NumVector<int> > pairIndices;

  SVMMModel() : PredictionModel(KernelMultiClass) {}
  SVMMModel(const URefPointer<Kernel>& k, const URefPointer<VectorSet>& sv, int m, const NumVector<double>& biases,
            const GVector<NumVector<double> >& coefficients, const GVector<NumVector<int> >& indices);

  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  bool write(UOStream* out) const override;
  bool initFrom(UIStream* in, VectorSet::PatternType kind) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  LabelSet::Type labelType() const override { return LabelSet::MultiClassifier; }
  VectorSet::PatternType patternType() const override;
  int vectorDim() const override;

  // The number of the pair (k, l), k < l, classes counted from 0.
  int pairNumber(int k, int l) const { return k * nofClasses - k * (k + 1) / 2 + (l - k - 1); }

private:
  // Every part present and sized to the classes and support vectors.
  bool consistent() const;
};

}  // namespace SVM

#endif
