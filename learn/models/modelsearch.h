// Model searches: the loop that validates one machine trial after trial
// (cross-validation or hold-out) and keeps the best parameters and their
// predictions, the searches over the two-class machine's penalties, the
// regression machine's penalty and tube width and the number of latent
// vectors, the final model on all items, and the label-permutation
// repetitions that show what chance alone reaches.
#ifndef VKB_LEARN_MODELS_MODELSEARCH_H
#define VKB_LEARN_MODELS_MODELSEARCH_H

#include <ctime>

#include "learn/data/setsplit.h"
#include "learn/models/predictionmodel.h"

namespace SVM {

class SVMCMachine;
class SVMRMachine;

class ModelSearch {
public:
  enum Mode : int { NoValidation = 0, CrossValidation = 1, HoldOut = 2 };

  int nofTrials = 0;
  URefPointer<PredictionMachine> machine;
  URefPointer<LabelSet> labels;
  SetSplit split;
  SubSet testSet;
  URefPointer<PredictionData> data;
  int mode = NoValidation;
  char mark[2] = {'.', 0};
  std::clock_t started;

  explicit ModelSearch(PredictionMachine* m);
  ModelSearch(const ModelSearch&) = delete;
  ModelSearch& operator=(const ModelSearch&) = delete;
  virtual ~ModelSearch() {}

  // Scores the trial just made: true when it improved on the best.
  virtual bool qualify() { return true; }
  // Sets up the next trial; false when the search is over.
  virtual bool init() { return nofTrials == 0; }
  // Puts the best trial back into the machine and the label set.
  virtual bool load() { return true; }
  virtual bool run();

  bool testAction(const URefPointer<PredictionData>& d, const URefPointer<LabelSet>& l);
  // Searches on the test items, then trains on all: null when the search
  // failed (an unsearched model is no result).
  URefPointer<PredictionModel> runTestSetSearch(const URefPointer<PredictionData>& d, const URefPointer<LabelSet>& l,
                                                const SubSet& test);
  // Searches by cross-validation over split; fast lets a machine with its
  // own cross-validation use it; weightStats, when given, receives its
  // per-group statistics (emptied otherwise).
  URefPointer<PredictionModel> runCVSearch(const URefPointer<PredictionData>& d, const URefPointer<LabelSet>& l,
                                           const SetSplit& s, bool fast, UMatrix<double>* weightStats = nullptr);
  // Validations with permuted labels, one label set per repetition made
  // (the true labels against predictions of models of permuted labels).
  GVector<URefPointer<LabelSet> > bootstrap(const URefPointer<PredictionModel>& unused,
                                            const URefPointer<PredictionData>& d, int repetitions);

protected:
  double seconds() const;
  void report(const char* line) const;
  // The machine's own cross-validation, when it has one: true with the
  // model in model; false to search trial by trial.
  virtual bool ownCrossValidation(URefPointer<PredictionModel>&, UMatrix<double>*) { return false; }
};

class SVMCSearch : public ModelSearch {
public:
  NumVector<int> bestPredicted;
  double bestCpos = 0, bestCneg = 0;
  double quality = 0;
  double bestQuality = -1;
  double tolerance = 0.001;
  int nofEvaluations = 0;
  int failures[4] = {0, 0, 0, 0};
  int evaluations[4] = {0, 0, 0, 0};
  int phase = 0;
  double baseCpos = 0, baseCneg = 0;

  // Without a machine, a two-class machine of the dot-product kernel.
  explicit SVMCSearch(SVMCMachine* m = nullptr);
  bool qualify() override;
  bool init() override;
  bool load() override;

private:
  SVMCMachine* svm() const;
  void setBoth(double cPos, double cNeg);
};

class SVMRSearch : public ModelSearch {
public:
  enum Fixed : int { FixedC = 1, FixedEpsilon = 2 };

  NumVector<double> bestPredicted;
  double bestC = 0, bestEpsilon = 0;
  double quality = 0;
  double bestQuality = -1;
  double tolerance = 0.001;
  int nofEvaluations = 0;
  int failures[5] = {0, 0, 0, 0, 0};
  int evaluations[5] = {0, 0, 0, 0, 0};
  int phase = 0;
  double baseC = 0;
  double fixedC = 0, fixedEpsilon = 0;
  int fixing = 0;

  // Without a machine, a regression machine of the dot-product kernel.
  explicit SVMRSearch(SVMRMachine* m = nullptr);
  void fixParams(int flags, double c, double epsilon);
  bool qualify() override;
  bool init() override;
  bool load() override;

private:
  SVMRMachine* svm() const;
  // The epsilon of the next stage: the fixed one (and no stage of its
  // own) when the user fixed it.
  void toEpsilonStage();
};

// The number of latent vectors of the PLS, kernel PLS and principal-
// component regression machines, stepped (doubling while the gains are
// small) or taken from a list. The machine is reached through the hooks
// below: a regression machine answers them, any other machine has no
// latent vectors, so its search makes no trial and gives no model.
class PLSRSearch : public ModelSearch {
public:
  NumVector<double> bestPredicted;
  NumVector<int> counts;  // null: stepped counts
  int next = 1;           // the next count, or the 1-based list position
  int step = 1;
  double doublingThreshold = 0.1;
  int bestCount = 0;
  double quality = 0;
  double bestQuality = -1;
  int failures = -1;
  double tolerance = 0.001;

  explicit PLSRSearch(PredictionMachine* m) : ModelSearch(m) {}
  bool qualify() override;
  bool init() override;
  bool load() override;

protected:
  // The latent vectors of the machine's last fit; -1 for a machine that
  // has none.
  virtual int latentCount() const;
  virtual int maxLatentCount() const;
  virtual void setMaxLatentCount(int n);
  virtual void startWeightStatistics();
  // The PLS machine's own one-pass cross-validated learning over the
  // counts (all of them when none are listed), at the trade-off 1e-4.
  bool ownCrossValidation(URefPointer<PredictionModel>& model, UMatrix<double>* weightStats) override;
};

}  // namespace SVM

#endif
