// Latent-vector regression: the common machine base (data and response
// matrices, centring, deflation helpers, coefficient statistics), the
// linear model y = B.x + b with its text and binary bodies, and the PLS
// machine (NIPALS latent vectors, one pass cross-validated count choice).
#ifndef VKB_LEARN_MODELS_REGRESSIONMACHINE_H
#define VKB_LEARN_MODELS_REGRESSIONMACHINE_H

#include "base/values/gvector.h"
#include "base/values/numvector.h"
#include "base/values/umatrix.h"
#include "learn/models/predictionmodel.h"

class SetSplit;

namespace SVM {

// Power and NIPALS iterations stop here even when not converged (nearly
// equal leading variances or non-finite data would otherwise spin for ever);
// such a vector counts as none.
const int kMaxLatentIterations = 10000;
// Sums of squares at or below this count as no variance.
constexpr double kNoVariance = 2.220446049250313e-15;
// The matrix text form of the model bodies: "(", rows apart by "|", ")".
constexpr const char* kModelMatrixBrackets = "(   |)";

class RegressionMachine : public PredictionMachine {
public:
  int learnFlags = 6;  // 1: maxNofLatVecs in force; 2: centre X; 4: centre Y
  double tradeoff = 1e-10;
  int maxNofLatVecs = 0;
  UMatrix<double> weightSum;
  UMatrix<double> weightSumSq;
  int nofWeightModels = 0;
  bool weightStatsOn = false;

  RegressionMachine(ModelType t, int) : PredictionMachine(t) {}
  virtual int nofLatentVectors() const = 0;

  bool setTradeoff(double t);
  bool setMaxNofLatVecs(int n);
  void startWeightStats();
  int retrieveWeightStats(UMatrix<double>& sum, UMatrix<double>& sumSq);

  static UMatrix<double> makeX(const URefPointer<VectorSet>& set);
  static UMatrix<double> makeY(const URefPointer<LabelSet>& labels);
  static void makeLabelSet(const UMatrix<double>& fitted, const URefPointer<LabelSet>& labels);
  static void centerMatrixColumns(UMatrix<double>& m, NumVector<double>& means, bool centre);
  static bool shiftMatrixColumns(UMatrix<double>& m, const NumVector<double>& shift);
  static void randomizeNormalize(NumVector<double>& v);
  static void invertUT(UMatrix<double>& m);
  static void biDeflate(UMatrix<double>& m, const NumVector<double>& v, double a);

protected:
  // Adds B (dY x dX) to the statistics, element by element in storage order.
  void addWeightStats(const UMatrix<double>& b);
  // Sizes the statistics to dX x dY on the first model of a run.
  void prepareWeightStats(int dX, int dY);
  // Whether another latent vector may be extracted for this count.
  bool countAllowed(int count) const { return !(learnFlags & 1) || count < maxNofLatVecs; }
};

class RegressionModel : public PredictionModel {
public:
  UMatrix<double> coefficients;  // one row per response
  NumVector<double> bias;
  int nofLatVecs = 0;
  GVector<NumVector<double> > scores;

  explicit RegressionModel(ModelType t) : PredictionModel(t) {}
  RegressionModel(ModelType t, const UMatrix<double>& b, const NumVector<double>& bias, int nofLatVecs)
      : PredictionModel(t), coefficients(b), bias(bias), nofLatVecs(nofLatVecs) {}

  bool predict(const URefPointer<VectorSet>& x, const URefPointer<LabelSet>& labels) const override;
  bool write(UOStream* out) const override;
  bool initFrom(UIStream* in, VectorSet::PatternType kind) override;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in) override;
  LabelSet::Type labelType() const override { return LabelSet::Regression; }
  VectorSet::PatternType patternType() const override { return VectorSet::Unknown; }
  int vectorDim() const override { return coefficients.cols(); }
  NumVector<double> linearWeights() const override;
  double linearBias() const override;
};

class PLSRMachine : public RegressionMachine {
public:
  struct LatentVector {
    NumVector<double> w, t, q, p;
    double ssP = 0, ssQ = 0;
    void print() const;
  };

  GVector<LatentVector> latentVectors;
  double ssX = 0;
  double ssY = 0;

  PLSRMachine() : RegressionMachine(PlsRegression, 0) {}
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& data, bool setPredictions) override;
  int nofLatentVectors() const override { return latentVectors.size(); }

  bool notDone(double explained, int count) const;
  // One NIPALS latent vector of x and y; false (lv partly filled) when the
  // iteration met a non-finite value or did not settle within the cap.
  static bool calcLatentVector(LatentVector& lv, const UMatrix<double>& x, const UMatrix<double>& y);
  URefPointer<PredictionModel> createModel(const NumVector<double>& xMeans, const NumVector<double>& yMeans);
  void reset() { latentVectors = GVector<LatentVector>(); }

  NumVector<double> getExplainedVarXRatios() const;
  NumVector<double> getExplainedVarYRatios() const;
  NumVector<double> getCumulExplainedVarXRatios() const;
  NumVector<double> getCumulExplainedVarYRatios() const;

  // Chooses the latent-vector count by cross-validation over the split's
  // groups in one incremental pass; cvLabels receives the cross-validated
  // predictions. lvCounts: the counts to consider (null: all, stopping
  // after ten steps without gain). Null on a dump-file failure.
  URefPointer<PredictionModel> learnCV(const URefPointer<PredictionData>& data, const URefPointer<LabelSet>& cvLabels,
                                       const SetSplit& split, const NumVector<int>& lvCounts,
                                       UMatrix<double>* foldWeights);
};

double squaredLength(const NumVector<double>& v);
// x := x - t.p' where p = t'.x is at hand: the deflation without the pass
// over x that recomputes p.
void deflateWith(UMatrix<double>& x, const NumVector<double>& t, const NumVector<double>& p);
// The vector text form "(a b )" of the regression bodies.
void writeRealsText(UOStream* out, const NumVector<double>& v);

}  // namespace SVM

#endif
