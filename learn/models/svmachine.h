// The kernel machine solver: decomposition of the dual quadratic problem
// over pairs of maximal violation, the problem given by the hooks of the
// machines (Q, p, signs, bounds, gradient update); the data preparation,
// the bias, automatic C, the statistics of a run, and the runs on subset
// records over one cache of the whole set reordered in pairs.
#ifndef VKB_LEARN_MODELS_SVMACHINE_H
#define VKB_LEARN_MODELS_SVMACHINE_H

#include <cstdint>

#include "learn/models/kernel.h"
#include "learn/models/kernelcache.h"
#include "learn/models/predictionmodel.h"

namespace SVM {

struct SVMStats {
  int nofItems = 0;
  int nofSupportVectors = 0;
  int nofBoundSupportVectors = 0;
  double alphaQAlpha = 0;
  double maxKernelDiagonal = 0;
  double objective = 0;
  double terminationError = 0;
  double maxViolation = 0;
  int maxNofIterations = 0;
  int nofIterations = 0;
  int64_t cacheHits = 0;
  int cacheRows = 0;
  int cacheMegabytes = 0;
};

class SVMachine : public PredictionMachine {
public:
  int nofVariables = 0;
  PredictionData* data = nullptr;
  URefPointer<Kernel> kernel;
  double C = 0.0;
  bool autoC = true;
  int nofItems = 0;
  SVMStats* stats = nullptr;
  double terminationError = 0.001;
  int maxNofIterations = 100000;
  NumVector<double> alpha;
  NumVector<int> alphaStatus;  // 0 at the lower bound, 1 free, 2 at the upper bound
  NumVector<double> gradient;
  NumVector<int> signs;        // u_i of every variable, taken when a run's alphas start
  KernelCache<float>* cache = nullptr;
  int iteration = 0;
  int64_t kernelEvaluations = 0;
  double bias = 0.0;
  double maxViolation = 0.0;

  SVMachine(ModelType t, const URefPointer<Kernel>& k) : PredictionMachine(t), kernel(k) {}
  ~SVMachine() override;

  bool prepareLearn(PredictionData* d) override;
  bool finishedLearn(PredictionData* d) override;
  virtual bool setC(double c);
  virtual bool calcAutoC();
  virtual bool hasNuConditions() { return false; }
  virtual bool initSVM() { return true; }
  virtual bool initAlphas() { return false; }
  virtual double C_i(int) { return C; }
  virtual double Q_ij(int i, int j) = 0;
  virtual double p_i(int i) = 0;
  virtual int u_i(int i) = 0;
  virtual void updateGradW(int i, int j, double di, double dj) = 0;
  virtual void calcSpecStatistics() = 0;
  virtual URefPointer<PredictionModel> createModel() { return URefPointer<PredictionModel>(); }

  bool setTerminationError(double e);
  bool setMaxNofIterations(int m);
  bool setKernel(const URefPointer<Kernel>& k);
  URefPointer<PredictionModel> learnI(const URefPointer<PredictionData>& d, bool complete);
  bool createCache(uint64_t megabytesBudget);
  void preSVM();
  void postSVM() { calcStatistics(nullptr); }
  void calcStatistics(SVMStats* into);
  double calcObjective() const;
  void calcBias();
  double calcC();
  bool selectWorkingSet(int& i, int& j);
  bool selectWorkingSetNu(int& i, int& j);
  void updateAlphaData(int i, int j, double ai, double aj);
  void updateAlphaPos(int t);
  void initAlphaData();
  void startIterationWithData(PredictionData* d);
  void finishIteration();
  // The pair's new values, solved and clipped to the box.
  void solvePair(int i, int j, double& ai, double& aj);

private:
  void deleteCache();
};

}  // namespace SVM

#endif
