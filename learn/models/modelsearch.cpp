// Model searches: the trial loop, one validation per trial, the final
// model, the label-permutation repetitions, and the parameter steps and
// scores of the kernel-machine and latent-vector searches.
#include "learn/models/modelsearch.h"

#include <cstdio>

#include "learn/models/regressionmachine.h"
#include "learn/models/svmmachines.h"

namespace SVM {

// ---- the loop ----

namespace {

// The observed labels of from put back into into, statistics anew: a
// cross-validation writes the training record's (here permuted) observed
// labels into its result along with the predictions.
template <class T>
bool restoreObserved(LabelSet* into, const LabelSet* from) {
  // The casts test whether both sets hold labels of type T. A mismatch returns false and changes
  // nothing, so the caller can try one type after another.
  OPELabelSet<T>* a = dynamic_cast<OPELabelSet<T>*>(into);
  const OPELabelSet<T>* b = dynamic_cast<const OPELabelSet<T>*>(from);
  if (!a || !b) return false;
  a->observed = b->observed;
  into->calcStatistics();
  return true;
}

}  // namespace

ModelSearch::ModelSearch(PredictionMachine* m) : machine(m), started(std::clock()) {}

// This is processor time, not elapsed time. The divisor is the value POSIX fixes for
// CLOCKS_PER_SEC, so 2,500,000 ticks give 2.5.
double ModelSearch::seconds() const { return static_cast<double>(std::clock() - started) / 1e6; }

void ModelSearch::report(const char* line) const {
  if (machine && machine->report) machine->report(line);
}

// Drives a search through the steps a subclass supplies: init sets the next parameters or ends the
// loop, testAction validates them into labels, qualify scores the outcome and sets the mark, and
// load puts the best trial back. data, labels and mode must be set before the call. A failed
// validation returns false without reaching load.
bool ModelSearch::run() {
  if (!machine) return false;
  ProgressCallback progress = machine->progress;
  started = std::clock();
  if (progress) progress("Learning", -2);
  nofTrials = 0;
  while (init()) {
    if (!testAction(data, labels)) return false;
    qualify();
    // Restarting the clock after qualify makes the seconds reported for the next trial cover that
    // trial alone.
    started = std::clock();
    // A nonzero answer from the callback stops the search early. The trial just scored is still
    // counted, and load still runs, so the best result so far is kept.
    if (progress && progress(mark, 1)) {
      ++nofTrials;
      break;
    }
    ++nofTrials;
  }
  if (progress) progress("\n", -1);
  return load();
}

// Runs the validation that mode selects and writes its predictions into l. NoValidation counts as
// a failure, which ends run and bootstrap alike.
bool ModelSearch::testAction(const URefPointer<PredictionData>& d, const URefPointer<LabelSet>& l) {
  switch (mode) {
    case CrossValidation: return machine->crossValidation(d, l, split, false);
    case HoldOut: return machine->holdOut(d, l, testSet);
    case NoValidation: return false;
    default: return true;
  }
}

// On success l holds the predictions of the best trial, restored by load, and the result is a
// model trained with those parameters. Unlike runCVSearch, this path calls neither prepareLearn
// nor finishedLearn itself, and it passes true to bareLearn.
URefPointer<PredictionModel> ModelSearch::runTestSetSearch(const URefPointer<PredictionData>& d,
                                                           const URefPointer<LabelSet>& l, const SubSet& test) {
  URefPointer<PredictionModel> none;
  if (!machine || !d || !l) return none;
  data = d;
  labels = l;
  testSet = test;
  mode = HoldOut;
  if (!run()) return none;
  return machine->bareLearn(data, true);
}

URefPointer<PredictionModel> ModelSearch::runCVSearch(const URefPointer<PredictionData>& d,
                                                      const URefPointer<LabelSet>& l, const SetSplit& s, bool fast,
                                                      UMatrix<double>* weightStats) {
  URefPointer<PredictionModel> none;
  if (!machine || !d || !l) return none;
  data = d;
  labels = l;
  split = s;
  mode = CrossValidation;
  if (!machine->prepareLearn(data.get())) return none;
  URefPointer<PredictionModel> model;
  // The machine's own cross-validation is tried only for PLS and only when fast is set. If it
  // gives no model, the ordinary trial loop runs instead, and the caller's weight statistics are
  // emptied so that none remain from the attempt.
  bool own = fast && machine->modelType == PlsRegression && ownCrossValidation(model, weightStats);
  if (!own) {
    if (weightStats) *weightStats = UMatrix<double>();
    // A failed search leaves the machine unprepared for nothing: clean up,
    // and give no model rather than one of untried parameters.
    if (run()) model = machine->bareLearn(data, false);
  }
  // finishedLearn stands first in the condition so that it runs even when there is no model;
  // otherwise the earlier prepareLearn would stay unmatched.
  if (!machine->finishedLearn(data.get()) || !model) return none;
  return model;
}

// Measures what the validation scores by chance: the machine learns from shuffled labels, and its
// predictions are compared with the true ones. It reuses mode, split and testSet as the preceding
// search left them, along with the machine's current parameters. The result has one place per
// repetition, but those after a stop or failure are not filled, so callers must check for null.
GVector<URefPointer<LabelSet> > ModelSearch::bootstrap(const URefPointer<PredictionModel>&,
                                                       const URefPointer<PredictionData>& d, int repetitions) {
  int reps = repetitions > 0 ? repetitions : 0;
  GVector<URefPointer<LabelSet> > out(reps);
  if (!machine || !d || !d->labels || reps == 0) return out;
  ProgressCallback progress = machine->progress;
  if (!machine->prepareLearn(d.get())) return out;
  // This reference keeps the real labels alive while d->labels points at shuffled copies. After
  // this line the loop is left by break and not by return, so that the labels are put back below.
  URefPointer<LabelSet> saved = d->labels;
  int n = saved->size;
  NumVector<int> perm = NumVector<int>::arProgression(0, n, 1);
  // A hold-out compares the test items only.
  NumVector<int> scored = mode == HoldOut ? NumVector<int>(testSet.indexes) : perm.makeCopy();
  if (progress) progress("Bootstrapping", reps);
  for (int i = 0; i < reps; ++i) {
    perm.shuffle();
    d->labels = saved->copyElements(perm);
    // truth stays untouched, while out[i] starts as the same copy and is then overwritten by the
    // validation. Both cover the scored items in the same order, which restoreObserved relies on.
    URefPointer<LabelSet> truth = saved->copyElements(scored);
    out.r(i) = saved->copyElements(scored);
    if (!d->labels || !out[i] || !testAction(d, out[i])) {
      out.r(i) = nullptr;  // a failed repetition is none
      break;
    }
    // Integer labels are tried first, then real ones; if neither type fits, the repetition is
    // dropped and the loop ends.
    if (!restoreObserved<int>(out[i], truth) && !restoreObserved<double>(out[i], truth)) {
      out.r(i) = nullptr;
      break;
    }
    if (progress && progress(".", i)) break;
  }
  if (progress) progress("\n", -1);
  // The real labels must be back before finishedLearn sees the data, and before the caller uses it
  // again.
  d->labels = saved;
  machine->finishedLearn(d.get());
  return out;
}

// ---- two-class penalties ----

namespace {

// Phase marks: the letter C, the slash, the backslash, then none.
const char kClassMarks[4] = {'C', '/', '\\', 0};
// Indexed by phase. Phase 4 has a zero character, so an improvement there leaves the mark empty.
const char kRegressionMarks[5] = {'C', '/', '\\', '+', 0};

}  // namespace

// Without a machine the search makes one with the dot kernel. autoC stays on for the first trial;
// init then reads the penalties the machine holds as the base of its steps.
SVMCSearch::SVMCSearch(SVMCMachine* m)
    : ModelSearch(m ? m : new SVMCMachine(Kernel::createFromString(KivString("dot")))) {
  SVMCMachine* s = svm();
  s->setTerminationError(0.05);
  s->setMaxNofIterations(1000000);
  s->autoC = true;
}

// The unchecked cast relies on machine still being the SVMCMachine that the constructor installed.
SVMCMachine* SVMCSearch::svm() const { return static_cast<SVMCMachine*>(machine.get()); }

// autoC must go off here, so that the machine keeps the penalties given instead of choosing its
// own.
void SVMCSearch::setBoth(double cPos, double cNeg) {
  SVMCMachine* s = svm();
  s->C = cPos;
  s->Cneg = cNeg;
  s->autoC = false;
}

bool SVMCSearch::qualify() {
  ClassifierLabelSet* l = static_cast<ClassifierLabelSet*>(labels.get());
  SVMCMachine* s = svm();
  // The mean of both class rates keeps a large class from hiding a small one: rates of 90 and 70
  // give 80 whatever the class sizes.
  quality = (l->recall() + l->specificity()) / 2;
  if (s->report) {
    char line[300];
    std::snprintf(line, sizeof line,
                  "SVMC(Cpos=%.4g,Cneg=%.4g) : test Acc=%.2f MattCorr=%.4f posAcc=%.2f negAcc=%.2f quality=%.4f in "
                  "%.2f sec (%d iter)",
                  s->C, s->Cneg, l->accuracy(), l->matthewsCorr(), l->recall(), l->specificity(), quality, seconds(),
                  s->iteration);
    report(line);
  }
  ++nofEvaluations;
  ++evaluations[phase];
  // A gain must exceed the tolerance to count. Success clears the failure count, so
  // failures[phase] measures misses in a row. The predictions are copied because the next trial
  // writes into the same label set.
  if (quality > bestQuality + tolerance) {
    bestQuality = quality;
    bestCpos = s->C;
    bestCneg = s->Cneg;
    bestPredicted = l->predicted.makeCopy();
    failures[phase] = 0;
    mark[0] = kClassMarks[phase];
    return true;
  }
  ++failures[phase];
  mark[0] = '.';
  return false;
}

// Phase 0 tries the starting penalties, phase 1 multiplies them by 4, phase 2 divides the base by
// 4, and phase 3 validates the best pair once more before the search ends. The ratio between the
// two penalties is kept throughout.
bool SVMCSearch::init() {
  SVMCMachine* s = svm();
  switch (phase) {
    case 0:
      if (nofEvaluations == 0) return true;
      baseCpos = s->C;
      baseCneg = s->Cneg;
      setBoth(s->C * 4, s->Cneg * 4);
      phase = 1;
      return true;
    case 1:
      if (failures[1] <= 1) {
        setBoth(s->C * 4, s->Cneg * 4);
      } else if (evaluations[1] > failures[1] + 1) {
        setBoth(bestCpos, bestCneg);
        phase = 3;
      } else {
        setBoth(baseCpos * 0.25, baseCneg * 0.25);
        phase = 2;
      }
      return true;
    case 2:
      if (failures[2] <= 1) {
        setBoth(s->C * 0.25, s->Cneg * 0.25);
      } else {
        setBoth(bestCpos, bestCneg);
        phase = 3;
      }
      return true;
    default: return false;
  }
}

// The last trial is usually not the best, so both the machine and the label set are taken back to
// the best one. The type is checked before the cast, and the statistics are recomputed because
// they still describe the last trial.
bool SVMCSearch::load() {
  setBoth(bestCpos, bestCneg);
  if (!labels || labels->type != LabelSet::Classifier || bestPredicted.isNull()) return false;
  static_cast<ClassifierLabelSet*>(labels.get())->predicted = bestPredicted;
  return labels->calcStatistics();
}

// ---- regression penalty and tube width ----

SVMRSearch::SVMRSearch(SVMRMachine* m)
    : ModelSearch(m ? m : new SVMRMachine(Kernel::createFromString(KivString("dot")))) {
  SVMRMachine* s = svm();
  s->setTerminationError(0.05);
  s->setMaxNofIterations(1000000);
  s->setEpsilon(0.4);
  s->autoC = true;
}

SVMRMachine* SVMRSearch::svm() const { return static_cast<SVMRMachine*>(machine.get()); }

// Only stores the wishes; init applies them. flags combines FixedC and FixedEpsilon, and a value
// whose bit is not set is ignored.
void SVMRSearch::fixParams(int flags, double c, double epsilon) {
  fixing = flags;
  fixedC = c;
  fixedEpsilon = epsilon;
}

bool SVMRSearch::qualify() {
  RegressionLabelSet* l = static_cast<RegressionLabelSet*>(labels.get());
  SVMRMachine* s = svm();
  // Trials are ranked by expAvg, not by the R^2 printed beside it.
  quality = l->expAvg;
  if (s->report) {
    char line[300];
    std::snprintf(line, sizeof line,
                  "SVMR(C=%.4g,eps=%.4g) : test R^2=%.4f rmse=%.4f quality=%.4f in %.2f sec (%d iter)", s->C,
                  s->epsilon, l->r2, l->rmse, quality, seconds(), s->iteration);
    report(line);
  }
  ++nofEvaluations;
  ++evaluations[phase];
  if (quality > bestQuality + tolerance) {
    bestQuality = quality;
    bestC = s->C;
    bestEpsilon = s->epsilon;
    bestPredicted = l->predicted.makeCopy();
    failures[phase] = 0;
    mark[0] = kRegressionMarks[phase];
    return true;
  }
  ++failures[phase];
  mark[0] = '.';
  return false;
}

// Leaves the search of C. A fixed tube width leads to phase 4, which allows one more trial;
// otherwise phase 3 starts at the current width.
void SVMRSearch::toEpsilonStage() {
  if (fixing & FixedEpsilon) {
    svm()->setEpsilon(fixedEpsilon);
    phase = 4;
  } else {
    phase = 3;
  }
}

bool SVMRSearch::init() {
  SVMRMachine* s = svm();
  switch (phase) {
    case 0:
      // A fixed C skips phases 1 and 2. With the width fixed as well, a single trial is run; with
      // the width free, 0.4, 0.04, 0.004 and so on follow until two misses in a row.
      if (fixing & FixedC) {
        s->setC(fixedC);
        toEpsilonStage();
        return true;
      }
      if (nofEvaluations == 0) {
        // A fixed tube width holds while C is searched, not only after.
        if (fixing & FixedEpsilon) s->setEpsilon(fixedEpsilon);
        return true;
      }
      baseC = s->C;
      s->setC(s->C * 4);
      phase = 1;
      return true;
    case 1:
      if (failures[1] <= 1) {
        s->setC(s->C * 4);
      } else if (evaluations[1] > failures[1] + 1) {
        s->setC(bestC);
        if (fixing & FixedEpsilon) {
          toEpsilonStage();
        } else {
          // The best C has already been scored at the current width, so the next trial goes
          // straight to a tenth of it.
          s->setEpsilon(s->epsilon / 10);
          phase = 3;
        }
      } else {
        s->setC(baseC * 0.25);
        phase = 2;
      }
      return true;
    case 2:
      if (failures[2] <= 1) {
        s->setC(s->C * 0.25);
      } else {
        s->setC(bestC);
        toEpsilonStage();
      }
      return true;
    case 3:
      if (failures[3] > 1) return false;
      s->setEpsilon(s->epsilon / 10);
      return true;
    default: return false;
  }
}

bool SVMRSearch::load() {
  SVMRMachine* s = svm();
  s->setEpsilon(bestEpsilon);
  s->setC(bestC);
  if (!labels || labels->type != LabelSet::Regression || bestPredicted.isNull()) return false;
  static_cast<RegressionLabelSet*>(labels.get())->predicted = bestPredicted;
  return labels->calcStatistics();
}

// ---- latent vectors ----

int PLSRSearch::latentCount() const {
  // A machine that is no RegressionMachine gives -1, which init takes as the end of the search.
  const RegressionMachine* r = dynamic_cast<const RegressionMachine*>(machine.get());
  return r ? r->nofLatentVectors() : -1;
}

int PLSRSearch::maxLatentCount() const {
  const RegressionMachine* r = dynamic_cast<const RegressionMachine*>(machine.get());
  return r ? r->maxNofLatVecs : 0;
}

void PLSRSearch::setMaxLatentCount(int n) {
  if (RegressionMachine* r = dynamic_cast<RegressionMachine*>(machine.get())) r->setMaxNofLatVecs(n);
}

void PLSRSearch::startWeightStatistics() {
  if (RegressionMachine* r = dynamic_cast<RegressionMachine*>(machine.get())) r->startWeightStats();
}

// Hands the whole search to PLSRMachine::learnCV. False, for another machine, missing labels or no
// model, sends runCVSearch back to the trial loop.
bool PLSRSearch::ownCrossValidation(URefPointer<PredictionModel>& model, UMatrix<double>* weightStats) {
  PLSRMachine* pls = dynamic_cast<PLSRMachine*>(machine.get());
  if (!pls || !labels) return false;
  pls->setTradeoff(1e-4);
  model = pls->learnCV(data, labels, split, counts, weightStats);
  return static_cast<bool>(model);
}

bool PLSRSearch::init() {
  // After a fit that extracted fewer latent vectors than allowed, more
  // cannot help.
  if (latentCount() < 0 || (nofTrials > 0 && latentCount() < maxLatentCount())) return false;
  // With a given list, all counts are tried whatever their scores, unless the check above stops
  // early. That check relies on ascending order: with 2, 4, 8, a fit that extracts 3 under the
  // limit 4 makes 8 pointless. next is one-based here.
  if (!counts.isNull()) {
    if (next > counts.size()) return false;
    setMaxLatentCount(counts[next - 1]);
    ++next;
    startWeightStatistics();
    return true;
  }
  setMaxLatentCount(next);
  next += step;
  startWeightStatistics();
  // Two misses in a row end the stepping. The limit has already moved on by then, which does no
  // harm because load sets it again.
  return failures <= 1;
}

bool PLSRSearch::qualify() {
  RegressionLabelSet* l = static_cast<RegressionLabelSet*>(labels.get());
  quality = l->expAvg;
  if (machine->report) {
    char line[200];
    std::snprintf(line, sizeof line, "PLSR(nLatVec=%2d) : test R^2=%.4f rmse=%.4f quality=%.4f in %.2f sec",
                  latentCount(), l->r2, l->rmse, quality, seconds());
    report(line);
  }
  if (quality > bestQuality + tolerance) {
    // Small gains lengthen the stride: from step 1 and threshold 0.05, a gain of 0.03 gives step 2
    // and threshold 0.025. init has already advanced next by the old step, so the new one shows
    // one trial later. A miss returns to single steps.
    if (quality - bestQuality < doublingThreshold) {
      step *= 2;
      doublingThreshold /= 2;
    }
    bestQuality = quality;
    // Records the number of vectors actually extracted, which can be below the limit that was set.
    bestCount = latentCount();
    bestPredicted = l->predicted.makeCopy();
    failures = 0;
    mark[0] = '+';
    return true;
  }
  step = 1;
  ++failures;
  doublingThreshold = 0.05;
  mark[0] = '.';
  return false;
}

bool PLSRSearch::load() {
  // The limit is set before the checks, so that the final bareLearn fits the best count rather
  // than the last one tried.
  setMaxLatentCount(bestCount);
  if (!labels || labels->type != LabelSet::Regression || bestPredicted.isNull()) return false;
  RegressionLabelSet* l = static_cast<RegressionLabelSet*>(labels.get());
  l->predicted = bestPredicted;
  bool ok = l->calcStatistics();
  if (machine->report) {
    char line[200];
    std::snprintf(line, sizeof line, "Best PLSR model (nLatVec=%2d) : test R^2=%.4f rmse=%.4f quality=%.4f", bestCount,
                  l->r2, l->rmse, bestQuality);
    report(line);
  }
  return ok;
}

}  // namespace SVM
