// Kernel PLS: latent vectors extracted from the training kernel matrix,
// centred in feature space, and the model that keeps the training vectors,
// the kernel and dual coefficients, with its text and binary bodies.
// The learner holds the full n x n kernel matrix (8 n^2 bytes: 32 MB at
// n = 2,000, 800 MB at n = 10,000) and each latent vector costs O(n^2), so
// it suits training sets of a few thousand items.
#ifndef VKB_LEARN_MODELS_KPLSMACHINE_H
#define VKB_LEARN_MODELS_KPLSMACHINE_H

#include "learn/models/kernel.h"
#include "learn/models/regressionmachine.h"

namespace SVM {

class KPLSRMachine : public RegressionMachine {
public:
  struct LatentVector {
    NumVector<double> t, c, u, tK;
    double ssC = 0, trR = 0;
  };

  GVector<LatentVector> latentVectors;
  double trK = 0;
  double ssY = 0;
  URefPointer<Kernel> kernel;
  UMatrix<double> kernelMatrix;

  explicit KPLSRMachine(const URefPointer<Kernel>& k) : RegressionMachine(KernelPlsRegression, 0), kernel(k) {}

  bool setKernel(const URefPointer<Kernel>& k) {
    kernel = k;
    return true;
  }
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& data, bool setPredictions) override;
  int nofLatentVectors() const override { return latentVectors.size(); }

  void process(UMatrix<double>& k, UMatrix<double>& y, double tradeoff);
  // Appends one latent vector; false when the iteration failed.
  bool calcLatentVector(const UMatrix<double>& k, const UMatrix<double>& y);
  URefPointer<PredictionModel> createModel(const URefPointer<VectorSet>& vectors, const NumVector<double>& yMeans,
                                           const NumVector<double>& kernelMeans);
  void reset() { latentVectors = GVector<LatentVector>(); }

  NumVector<double> getExplainedVarXRatios() const;
  NumVector<double> getCumulExplainedVarXRatios() const;
  NumVector<double> getExplainedVarYRatios() const;
  NumVector<double> getCumulExplainedVarYRatios() const;
};

class KPLSRModel : public PredictionModel {
public:
  URefPointer<Kernel> kernel;
  URefPointer<VectorSet> vectors;
  UMatrix<double> coefficients;  // one row per training vector
  NumVector<double> kernelMeans;
  NumVector<double> yMeans;

  KPLSRModel() : PredictionModel(KernelPlsRegression) {}
  KPLSRModel(const URefPointer<Kernel>& k, const URefPointer<VectorSet>& v, const UMatrix<double>& b,
             const NumVector<double>& kernelMeans, const NumVector<double>& yMeans)
      : PredictionModel(KernelPlsRegression), kernel(k), vectors(v), coefficients(b), kernelMeans(kernelMeans),
        yMeans(yMeans) {}

  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  bool write(UOStream* out) const override;
  bool initFrom(UIStream* in, VectorSet::PatternType kind) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  LabelSet::Type labelType() const override { return LabelSet::Regression; }
  VectorSet::PatternType patternType() const override;
  int vectorDim() const override { return vectors ? vectors->vectorDim() : 0; }
  double linearBias() const override;

private:
  // Every part present, one B row and kernel mean per training vector.
  bool consistent() const;
};

}  // namespace SVM

#endif
