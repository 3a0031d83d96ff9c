// Principal components by power iteration with deflation: the component
// regression machine (a linear model on the component scores) and the
// static principal-component analysis of a matrix or a vector set.
#ifndef VKB_LEARN_MODELS_PCRMACHINE_H
#define VKB_LEARN_MODELS_PCRMACHINE_H

#include "learn/models/regressionmachine.h"

namespace SVM {

class PCRMachine : public RegressionMachine {
public:
  struct LatentVector {
    NumVector<double> t;  // unit score vector, one entry per item
    NumVector<double> p;  // loading t'.x, one entry per column
    double ssP = 0;       // the part of the X sum of squares explained
    LatentVector(int, int) {}
  };

  GVector<LatentVector*> latentVectors;
  double ssX = 0;
  double ssY = 0;

  PCRMachine() : RegressionMachine(PcRegression, 0) {}
  ~PCRMachine() override { reset(); }
  // The fitted responses always go into the record's label set.
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& data, bool) override;
  int nofLatentVectors() const override { return latentVectors.size(); }

  void process(UMatrix<double>& x, double tradeoff);
  // Appends one component of x; false when the iteration failed.
  bool calcLatentVector(const UMatrix<double>& x);
  // Power iteration for the leading component: t unit scores, p = t'.x, xp
  // (when given) x.p. The iteration count, or -1 for a non-finite value or
  // no convergence within the cap.
  static int calcLatentVector(const UMatrix<double>& x, NumVector<double>& t, NumVector<double>& p,
                              NumVector<double>* xp);
  void reset();

  NumVector<double> getExplainedVarXRatios() const;
  NumVector<double> getCumulExplainedVarXRatios() const;

  // The unit score vectors of up to maxComponents components of x, centred
  // in place, while more than the trade-off of its sum of squares is left.
  // ratios: each component's share; loadings: its p. Null list for a
  // trade-off outside [0, 1] or data without variance.
  static GVector<NumVector<double> > calcPC(UMatrix<double>& x, int maxComponents, double tradeoff,
                                            NumVector<double>* ratios, ProgressCallback callback,
                                            GVector<NumVector<double> >* loadings);
  static GVector<NumVector<double> > calcPC(const VectorSet* set, int maxComponents, double tradeoff,
                                            NumVector<double>* ratios, ProgressCallback callback,
                                            GVector<NumVector<double> >* loadings);
};

}  // namespace SVM

#endif
