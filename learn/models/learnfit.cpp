// The validation words of the learn commands (test, group, plane, merit,
// select) and the fitting driver: the model search by cross-validation or
// on a test set, the wrapped model with its statistics, and the summary of
// label-permutation repetitions.
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagebudget.h"  // pageMemoryLeft
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/rdots.h"
#include "learn/models/learnoptions.h"
#include "learn/models/modelsearch.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/shellarrays.h"

namespace learnfit {

// The integer array value of the option, from a constant or a variable;
// null when the option has no array value.
NumVector<int> intArrayOption(int code) {
  const S_CMWD* w = geopar(code, WD_IARRAYCONST);
  if (!w) w = geopar(code, WD_IARRAY);
  return w ? iarrayAsVec(static_cast<const S_VAIIAY*>(w->value)) : NumVector<int>();
}

// Mean and sample standard deviation as the statistics of learning define
// them (the deviation from the sums of squares, 0 when it turns negative).
void meanAndDeviation(const NumVector<double>& x, double& mean, double& dev) {
  int n = x.size();
  mean = 0;
  dev = 0;
  if (n == 0) return;
  double a = 1.0 / n, sq = 0;
  for (int i = 0; i < n; ++i) {
    mean += x[i] * a;
    sq += x[i] * x[i];
  }
  if (n <= 1) return;
  double s = sq / (n - 1) - mean * mean * n / (n - 1);
  dev = s < 0 ? 0 : std::sqrt(s);
}

// Whether the statistic name contains s, letter case ignored.
bool containsNoCase(const KivString& name, const char* s) {
  const char* t = name.c_str();
  if (!t || !s) return false;
  for (; *t; ++t) {
    int k = 0;
    while (s[k] && t[k] && std::tolower(static_cast<unsigned char>(t[k])) == std::tolower(static_cast<unsigned char>(s[k])))
      ++k;
    if (!s[k]) return true;
  }
  return false;
}

void infoLine(const char* text) { wrou_info_strz(text); }

// The memory= budget in megabytes, at most the machine's physical memory
// and, for a web page's script, half of what its values may still take
// (the other half is the record's and the model's): beyond it the kernel
// rows are computed again and the cross-validation folds go to a file.
uint64_t cacheBudget() {
  long long mb = geopii1(cm_memory, 400);
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  long long physical = pages > 0 && size > 0 ? (static_cast<long long>(pages) / 1024) * size / 1024 : 0;
  if (physical > 0 && mb > physical) mb = physical;
  const size_t pageRoom = (pageMemoryLeft() / 2) >> 20;
  if (mb > 0 && static_cast<unsigned long long>(mb) > pageRoom) mb = static_cast<long long>(pageRoom);
  return mb < 1 ? 1 : static_cast<uint64_t>(mb);
}

// Summarises the permutation repetitions as two experiments.
void addPermutationExperiments(VekPredModel* m, const GVector<URefPointer<SVM::LabelSet> >& reps,
                               const SVM::LabelSet* validation, int count) {
  const char* classifier[2] = {"Matthews", "Accuracy"};
  const char* regression[2] = {"R2", "RMSE"};
  const char* const* names = nullptr;
  if (validation && validation->type == SVM::LabelSet::Classifier) names = classifier;
  if (validation && validation->type == SVM::LabelSet::Regression) names = regression;
  int k = m->statNames.size();
  KivVariantVector M(k, KivVariant(0.0)), S(k, KivVariant(1.0));
  for (int s = 0; names && s < 2; ++s) {
    NumVector<double> values(0);
    for (int i = 0; i < reps.size(); ++i) {
      double v = 0;
      if (reps[i].get() && reps[i]->getStatByName(KivString(names[s]), &v)) values.append(v);
    }
    double mean = 0, dev = 0;
    meanAndDeviation(values, mean, dev);
    wrou(" Info> random %s: mean=%.4f rmsd=%.4f\n", names[s], mean, dev);
    for (int j = 0; j < k; ++j)
      if (containsNoCase(m->statNames[j], names[s])) {
        M.r(j) = KivVariant(mean);
        S.r(j) = KivVariant(dev);
        break;
      }
  }
  KivString mean, rmsd;
  mean.sprintf("boots:mean-%d", count);
  rmsd.sprintf("boots:rmsd-%d", count);
  m->addExperiment(mean, M);
  m->addExperiment(rmsd, S);
}

}  // namespace learnfit

bool vkParseTestArgs(SVM::LabelSet* labels, S_PREDARGS& args, const char* syntax) {
  args.testRows = KivBitSet();
  args.cvSplit = SetSplit();
  if (!labels) return false;
  int n = labels->size > 0 ? labels->size : 0;
  NumVector<int> test = learnfit::intArrayOption(cm_test);
  NumVector<int> group = test.isNull() ? learnfit::intArrayOption(cm_group) : NumVector<int>();
  if (!test.isNull()) {
    KivBitSet rows(n);
    int outside = 0, inside = 0;
    for (int i = 0; i < test.size(); ++i) {
      int v = test[i];
      if (v >= 1 && v <= n) {
        if (!rows[v - 1]) ++inside;
        rows.setBit(v - 1);
      } else {
        ++outside;
      }
    }
    if (inside == 0) return wrer("[3978] empty test set specified") != 0;
    if (outside && settingOn("l_warn"))
      wrwarn(" Warning> %d indices excluded from the test set, as they were out of range\n", outside);
    args.testRows = rows;
  } else if (!group.isNull()) {
    if (group.size() != n)
      return wrer("[3935] split for cross-validation has a wrong size %d (instead of %d).\n", group.size(), n) != 0;
    if (!SetSplit::isGoodSplit(n, group.data(), 1)) return wrer("[3936] split for cross-validation contains gaps.\n") != 0;
    args.cvSplit = SetSplit::fromSubsetIndexArray(n, group.data(), 1, true);
  } else {
    int k = geopii1(cm_test, -1000000007);
    if (k == -1000000007) {
      gecmop(cm_test);  // a bare test: the default
      k = 5;
    }
    int g = k > 0 ? k : n;
    if (g == 1 || (k > 0 && n < k))
      return wrer("[3889] wrong number of groups. If you mean 'leave-one-out' use test=%d", n) != 0;
    if (g < 1)
      return wrer(" [3890] wrong number of object groups (test=%d) for cross-validation. %s", g, syntax ? syntax : "") !=
             0;
    SetSplit strata;
    if (gecmop(cm_plane)) {
      strata = labels->strata();
      if (strata.nGroups() == 0 && settingOn("l_warn"))
        wrwarn(" Warning> selected prediction type does not support stratified cross-validation.\n");
    }
    args.cvSplit = strata.nGroups() > 0 ? SetSplit::kStratifiedGroups(strata, g, true) : SetSplit::kGroups(n, g, true);
  }
  gecmop(cm_plane);  // plane means nothing beside a test set or given groups
  int merit = geopii1(cm_merit, -1);
  if (merit == -1) merit = gecmop(cm_merit) ? 10 : 0;
  else if (merit == 0) merit = 10;
  args.meritCount = merit < 0 ? 0 : merit;
  NumVector<int> select = learnfit::intArrayOption(cm_select);
  args.latentSelection = NumVector<int>();
  if (!select.isNull()) {
    // Each count is tried once: a repeated one would end the search.
    NumVector<int> sorted = select.sorted(1);
    sorted.unique();
    if (sorted.size() == 0 || sorted[0] <= 0) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> recommended latent vector selection is empty or contains non-positive numbers.\n");
    } else {
      args.latentSelection = sorted;
    }
  }
  return true;
}

VekPredModel* findModel(URefPointer<SVM::PredictionData>& data, SVM::ModelSearch* search,
                        URefPointer<SVM::LabelSet>& validation, S_PREDARGS* args) {
  if (!search || !search->machine.get() || !data.get() || !data->labels.get()) return nullptr;
  SVM::PredictionMachine* machine = search->machine.get();
  machine->progress = rdots;
  if (settingOn("l_info")) machine->report = learnfit::infoLine;
  bool latentType = machine->modelType == SVM::PlsRegression || machine->modelType == SVM::PcRegression;
  NumVector<int> selection = args ? args->latentSelection : NumVector<int>();
  if (!selection.isNull() && latentType)
    if (SVM::PLSRSearch* pls = dynamic_cast<SVM::PLSRSearch*>(search)) pls->counts = selection;
  machine->cacheMegabytes = learnfit::cacheBudget();
  int n = data->labels->size;
  URefPointer<SVM::PredictionModel> model;
  bool haveTest = args && !args->testRows.isNull() && !args->testRows.isEmptySet();
  if (!haveTest) {
    validation = data->labels->copyElements(NumVector<int>::arProgression(0, n, 1));
    bool fast = !gecmop(cm_bw);
    if (fast && machine->modelType == SVM::PlsRegression && !selection.isNull() && selection.size() > 0) {
      int last = selection[selection.size() - 1];
      static_cast<SVM::RegressionMachine*>(machine)->setMaxNofLatVecs(last < 1 ? 1 : last);
    }
    fast = fast && (machine->modelType == SVM::PlsRegression || machine->modelType == SVM::KernelClassifier);
    SetSplit split = args ? args->cvSplit : SetSplit();
    if (split.isNull()) split = SetSplit::kGroups(n, n < 5 ? (n > 1 ? n : 1) : 5, true);
    model = search->runCVSearch(data, validation, split, fast, nullptr);
  } else {
    SubSet test(args->testRows);
    validation = data->labels->copyElements(NumVector<int>(test.indexes));
    model = search->runTestSetSearch(data, validation, test);
  }
  if (!model.get()) return nullptr;
  VekPredModel* m = new VekPredModel(model, KivString(""));
  m->setStats(data->labels, validation);
  if (args && args->meritCount != 0) {
    GVector<URefPointer<SVM::LabelSet> > reps = search->bootstrap(model, data, args->meritCount);
    if (settingOn("l_info")) learnfit::addPermutationExperiments(m, reps, validation.get(), args->meritCount);
  }
  return m;
}
