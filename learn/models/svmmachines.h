// The kernel machines: the two-class classifier with one bound per class,
// epsilon-insensitive regression with two variables per item, and the
// multi-class learner, which makes no model. Each fills in the solver's
// problem hooks and turns the solution into a kernel model.
#ifndef VKB_LEARN_MODELS_SVMMACHINES_H
#define VKB_LEARN_MODELS_SVMMACHINES_H

#include "learn/models/svmachine.h"

namespace SVM {

class SVMCMachine : public SVMachine {
public:
  NumVector<int> labels;
  double Cneg = 0.0;
  bool balance = true;

  SVMCMachine(const URefPointer<Kernel>& k, ModelType t = KernelClassifier) : SVMachine(t, k) {}

  bool prepareLearn(PredictionData* d) override;
  bool finishedLearn(PredictionData* d) override;
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& d, bool complete) override;
  bool setC(double c) override;
  bool calcAutoC() override;
  bool initSVM() override;
  double C_i(int t) override { return labels[t] > 0 ? C : Cneg; }
  double Q_ij(int s, int t) override;
  double p_i(int) override { return -1.0; }
  int u_i(int t) override { return labels[t]; }
  void updateGradW(int i, int j, double di, double dj) override;
  void calcSpecStatistics() override;
  URefPointer<PredictionModel> createModel() override;

  bool calcCpn(double& cPos, double& cNeg);

protected:
  // The observed two-class labels of the record; false for another kind.
  bool takeLabels(PredictionData* d);
};

class SVMRMachine : public SVMachine {
public:
  NumVector<double> targets;
  double epsilon = 0.01;

  SVMRMachine(const URefPointer<Kernel>& k, ModelType t = KernelRegression) : SVMachine(t, k) {}

  bool setEpsilon(double e);
  bool prepareLearn(PredictionData* d) override;
  bool finishedLearn(PredictionData* d) override;
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& d, bool complete) override;
  bool initSVM() override;
  double Q_ij(int s, int t) override;
  double p_i(int t) override;
  int u_i(int t) override { return t < nofItems ? 1 : -1; }
  void updateGradW(int a, int b, double da, double db) override;
  void calcSpecStatistics() override;
  URefPointer<PredictionModel> createModel() override;

private:
  bool takeTargets(PredictionData* d);
};

class SVMMMachine : public SVMCMachine {
public:
  explicit SVMMMachine(const URefPointer<Kernel>& k) : SVMCMachine(k, KernelMultiClass) {}
  bool prepareLearn(PredictionData*) override { return true; }
  URefPointer<PredictionModel> bareLearn(const URefPointer<PredictionData>& d, bool complete) override;
  URefPointer<PredictionModel> learnMultiClass(PredictionData*, bool) { return URefPointer<PredictionModel>(); }
};

}  // namespace SVM

#endif
