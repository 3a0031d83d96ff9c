// Least forms of what the learn commands take from the validation, fitting
// and fingerprint-option family (learnneeds.h) and of the VekPredModel
// members that family fills in: enough to validate by groups or a test
// set, fit, keep the fit's statistics and store the model. Label
// permutations ("merit") and the search's information printer are left to
// the owner's full forms, which replace this file.
#include <unistd.h>

#include <cmath>
#include <cstdint>

#include "base/values/kivvariant.h"
#include "chem/fingerprints/countfpset.h"  // kFpSelectedAtom
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "learn/models/labelset.h"
#include "learn/models/learncmd.h"
#include "learn/models/learnneeds.h"
#include "learn/models/modelsearch.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"

namespace learncmd_services {

// The option's integer array, constant or variable; null when absent.
NumVector<int> optionInts(int code) {
  // A constant written in the command wins over a variable; the second lookup runs only when the
  // first finds nothing. A word without a value counts as absent, so callers need just the isNull
  // test.
  S_CMWD* w = geopar(code, WD_IARRAYCONST);
  if (!w) w = geopar(code, WD_IARRAY);
  return w && w->value ? iarrayAsVec(static_cast<const S_VAIIAY*>(w->value)) : NumVector<int>();
}

// Text counterpart of optionInts, with the same order of constant before variable and the same
// null result.
KivStringVector optionTexts(int code) {
  S_CMWD* w = geopar(code, WD_SARRAYCONST);
  if (!w) w = geopar(code, WD_SARRAY);
  return w && w->value ? sarrayAsVec(static_cast<const S_VASTAY*>(w->value)) : KivStringVector();
}

// Sample mean and standard deviation as the fit statistics define them.
void meanAndRmsd(const NumVector<double>& x, double& mean, double& rmsd) {
  int n = x.size();
  mean = 0;
  rmsd = 0;
  if (n <= 0) return;
  double a = 1.0 / n, sq = 0;
  for (int i = 0; i < n; ++i) {
    mean += x[i] * a;
    sq += x[i] * x[i];
  }
  if (n <= 1) return;
  // Sample variance from the sums, so one pass is enough: for 1, 2, 3 the mean is 2, sq is 14 and
  // s = 14/2 - 4*3/2 = 1. Rounding can push s just below zero for nearly constant values, hence
  // the test before the root.
  double s = sq / (n - 1) - mean * mean * n / (n - 1);
  rmsd = s > 0 ? std::sqrt(s) : 0;
}

// Pearson correlation over the common length of the two vectors; the surplus of the longer one is
// ignored. The result is 0 when there are no values or the product of the variances vanishes,
// which avoids dividing by zero.
double correlation(const NumVector<double>& x, const NumVector<double>& y) {
  int n = x.size() < y.size() ? x.size() : y.size();
  if (n <= 0) return 0;
  double a = 1.0 / n, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
  for (int i = 0; i < n; ++i) {
    sx += a * x[i];
    sy += a * y[i];
    sxx += x[i] * x[i] * a;
    sxy += x[i] * y[i] * a;
    syy += y[i] * y[i] * a;
  }
  double v = (sxx - sx * sx) * (syy - sy * sy);
  return std::fabs(v) < 1e-100 ? 0 : (sxy - sx * sy) / std::sqrt(v);
}

// Adds the chains of every chemical (or of its marked atoms) to def.
void gatherChains(S_FP_STAT* def, S_VAPTAY* chemicals) {
  int n = chemicals && chemicals->pt ? chemicals->size : 0;
  for (int i = 0; i < n; ++i) {
    ChemicalData* c = static_cast<ChemicalData*>(chemicals->pt[i]);
    // Cleared before the null check, so that each entry of the array starts with fresh
    // per-molecule marks.
    def->clear_fpstat_molfreqflag();
    if (!c) continue;
    // Option 0x40 switches from one call per molecule (atom index -1) to one call per marked atom.
    // A molecule without marked atoms then adds nothing.
    if (!(def->options & 0x40)) {
      def->fp(c, nullptr, nullptr, -1, 0, 0);
      continue;
    }
    for (int a = 0; a < c->nAtoms(); ++a)
      if (c->atom(a).flags & kFpSelectedAtom) def->fp(c, nullptr, nullptr, a, 0, 0);
  }
  // Closes the statistics once the chains are in; n is the array's length, null entries included.
  def->process_fpstat(n, 1);
}

}  // namespace learncmd_services

using namespace learncmd_services;

// Chooses one validation scheme: an array in test= comes first, then group=, then a number of
// groups. The first fills testRows, the other two cvSplit, and findModel decides between them by
// whether testRows holds rows. meritCount and latentSelection are written only when their options
// give a usable value, so the caller must initialise them.
bool vkParseTestArgs(SVM::LabelSet* labels, S_PREDARGS& args) {
  if (!labels) return false;
  int n = labels->size;
  args.testRows = KivBitSet();
  args.cvSplit = SetSplit();
  NumVector<int> rows = optionInts(cm_test);
  NumVector<int> groups;
  if (!rows.isNull()) {
    KivBitSet bits(n);
    int outside = 0;
    for (int k = 0; k < rows.size(); ++k) {
      // Rows are counted from 1 in the shell and from 0 in the bit set. With n=10, test={3,3,12}
      // sets bit 2 once and counts one index as outside.
      if (rows[k] >= 1 && rows[k] <= n)
        bits.setBit(rows[k] - 1);
      else
        ++outside;
    }
    if (bits.isEmptySet()) return wrer("[3978] empty test set specified") != 0;
    if (outside > 0 && settingOn("l_warn"))
      wrwarn(" Warning> %d indices excluded from the test set, as they were out of range\n", outside);
    args.testRows = bits;
  } else if (!(groups = optionInts(cm_group)).isNull()) {
    // A given split needs one group number per row, numbered from 1 without gaps.
    if (groups.size() != n)
      return wrer("[3935] split for cross-validation has a wrong size %d (instead of %d).\n", groups.size(), n) != 0;
    if (!SetSplit::isGoodSplit(n, groups.data(), 1))
      return wrer("[3936] split for cross-validation contains gaps.\n") != 0;
    args.cvSplit = SetSplit::fromSubsetIndexArray(n, groups.data(), 1, true);
  } else {
    int k = geopii1(cm_test, 5);
    gecmop(cm_test);
    // Zero or a negative number asks for as many groups as rows: test=0 with 20 rows leaves one
    // out, 20 times. A single group is refused, since nothing would remain to train on, and so are
    // more groups than rows.
    int g = k > 0 ? k : n;
    if (g == 1 || (k > 0 && n < k))
      return wrer("[3889] wrong number of groups. If you mean 'leave-one-out' use test=%d", n) != 0;
    if (g < 1) return wrer(" [3890] wrong number of object groups (test=%d) for cross-validation. %s", g, learnSyntax()) != 0;
    SetSplit strata;
    if (gecmop(cm_plane)) {
      strata = labels->strata();
      if (strata.nItems() == 0 && settingOn("l_warn"))
        wrwarn(" Warning> selected prediction type does not support stratified cross-validation.\n");
    }
    // Empty strata, whether plane was not given or the labels have none, lead to the plain split.
    args.cvSplit = strata.nItems() > 0 ? SetSplit::kStratifiedGroups(strata, g, true) : SetSplit::kGroups(n, g, true);
  }
  S_CMWD* merit = geopar(cm_merit, WD_INTCONST);
  // Both merit=0 and a bare merit mean 10 repetitions.
  if (merit)
    args.meritCount = merit->code != 0 ? int(merit->code) : 10;
  else if (gecmop(cm_merit))
    args.meritCount = 10;
  NumVector<int> select = optionInts(cm_select);
  if (!select.isNull()) {
    NumVector<int> sorted = select.sorted(0);
    sorted.unique();  // a count listed twice is tried once
    if (sorted.isEmpty() || sorted[0] <= 0) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> recommended latent vector selection is empty or contains non-positive numbers.\n");
    } else {
      args.latentSelection = sorted;
    }
  }
  return true;
}

// Runs the search on a test set if args holds one, otherwise by cross-validation, and wraps the
// winning model with its statistics. validation is an output: it is replaced by a copy of the
// labels concerned, which the search receives along with the data. The caller owns the returned
// object; null means missing input or no model found.
VekPredModel* findModel(URefPointer<SVM::PredictionData>& data, SVM::ModelSearch* search,
                        URefPointer<SVM::LabelSet>& validation, S_PREDARGS* args) {
  if (!search || !search->machine || !data) return nullptr;
  SVM::PredictionMachine* machine = search->machine.get();
  machine->progress = rdots;
  bool linear = machine->modelType == SVM::PlsRegression || machine->modelType == SVM::PcRegression;
  SVM::PLSRSearch* latent = dynamic_cast<SVM::PLSRSearch*>(search);
  // The list of counts applies to pls and pcr alone, and only if the search really is a
  // PLSRSearch; otherwise it is ignored.
  if (args && !args->latentSelection.isNull() && linear && latent) latent->counts = args->latentSelection;
  // The budget never exceeds the machine's memory: a page asks for anything.
  int asked = geopii1(cm_memory, 400);
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // Widened to 64 bits before multiplying, so that the byte count cannot overflow a 32-bit long.
  // 4,000,000 pages of 4096 bytes give 15625 megabytes, and memory=20000 is then cut to that. 400
  // stands in when the system reports no figures.
  uint64_t physical = pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / (1024 * 1024) : 400;
  machine->cacheMegabytes = asked > 0 ? (uint64_t(asked) < physical ? uint64_t(asked) : physical) : 400;
  bool fast = !gecmop(cm_bw);
  URefPointer<SVM::PredictionModel> model;
  int n = data->labels ? data->labels->size : 0;
  if (!args || args->testRows.isNull() || args->testRows.isEmptySet()) {
    validation = data->labels->copyElements(NumVector<int>::arProgression(0, n, 1));
    if (fast && machine->modelType == SVM::PlsRegression && args && !args->latentSelection.isNull()) {
      // The last selected count becomes the machine's limit on latent vectors, at least 1. The
      // check of modelType above is what makes the static_cast valid.
      int last = args->latentSelection[args->latentSelection.size() - 1];
      static_cast<SVM::RegressionMachine*>(machine)->setMaxNofLatVecs(last > 1 ? last : 1);
    }
    // Other model types take the slow path even when bw was not given.
    fast = fast && (machine->modelType == SVM::PlsRegression || machine->modelType == SVM::KernelClassifier);
    SetSplit split = args ? args->cvSplit : SetSplit::kGroups(n, 5, true);
    model = search->runCVSearch(data, validation, split, fast);
  } else {
    SubSet test(args->testRows);
    validation = data->labels->copyElements(NumVector<int>(test.indexes));
    model = search->runTestSetSearch(data, validation, test);
  }
  // Reset before the null check, so the machine does not keep the callback after a failed search
  // either.
  machine->progress = nullptr;
  if (!model) return nullptr;
  VekPredModel* w = new VekPredModel(model, KivString(""));
  w->setStats(data->labels, validation);
  return w;
}

// Reads print= as shortest chain, longest chain, size and two switches, and map= as three texts;
// missing elements keep their defaults. A negative size requests automatic sizing: print={2,6,-1}
// gives chains of 2 to 6, sets *autoSize and starts with 1024 positions. The caller owns the
// result.
S_FP_STAT* vkParseFPArgs(bool* autoSize) {
  NumVector<int> p = optionInts(cm_print);
  KivStringVector m = optionTexts(cm_map);
  int minLen = p.size() > 0 ? p[0] : 1, maxLen = p.size() > 1 ? p[1] : 4, size = p.size() > 2 ? p[2] : 1024;
  unsigned flags = p.size() > 3 && p[3] != 0 ? 2u : 1024u;
  if (p.size() > 4 && p[4] != 0) flags |= 2048u;
  KivString atoms(m.size() > 0 ? m[0] : KivString("cd")), bonds(m.size() > 1 ? m[1] : KivString("bt"));
  KivString triplets(m.size() > 2 ? m[2] : KivString(""));
  if (autoSize) *autoSize = size < 0;
  if (size < 0) size = 1024;
  return new S_FP_STAT(size, minLen, maxLen, atoms.c_str(), bonds.c_str(), triplets.c_str(), flags);
}

// def is a reference because automatic sizing deletes the definition and puts another in its
// place; copies of the old pointer held elsewhere become invalid.
void buildFPStat(S_FP_STAT*& def, S_VAPTAY* chemicals, bool autoSize) {
  if (!def) return;
  gatherChains(def, chemicals);
  if (autoSize) {
    int u = def->used_sz();
    // Rounds down to a multiple of 32 and adds 64, leaving 33 to 64 positions spare below the cap:
    // 100 used gives 96 + 64 = 160, while 5000 gives 5056, cut to 4096.
    int size = (u / 32) * 32 + 64;
    if (size > 4096) size = 4096;
    S_FP_STAT* sized = new S_FP_STAT(size, def->minLen, def->maxLen, "", "", "", def->options);
    sized->kind = def->kind;
    // The new definition is built from empty texts, so the atom and bond settings must be carried
    // over before the old one is deleted.
    for (int k = 0; k < 8; ++k) {
      sized->atomMasks[k] = def->atomMasks[k];
      sized->bondMasks[k] = def->bondMasks[k];
    }
    sized->tripletMask = def->tripletMask;
    delete def;
    def = sized;
    // Counts gathered at the old size do not carry over, so the chemicals are run through again.
    gatherChains(def, chemicals);
  }
  if (settingOn("l_info")) {
    if (def->collisions > 0)
      wrou(" Info> %sFP statistics: size=%d %s=%d\n", autoSize ? "Auto " : "", def->nbits(), "collisions",
           int(def->collisions));
    else
      wrou(" Info> %sFP statistics: size=%d %s=%d\n", autoSize ? "Auto " : "", def->nbits(), "empty",
           int(def->emptyBits));
  }
}

S_FP_STAT* buildFPStatFromArgs(S_VAPTAY* chemicals, int extraFlags) {
  bool autoSize = false;
  S_FP_STAT* def = vkParseFPArgs(&autoSize);
  // Must precede buildFPStat: the 0x40 flag decides there whether molecules or marked atoms are
  // gathered, and a resized definition inherits the options.
  def->options |= uint32_t(extraFlags);
  buildFPStat(def, chemicals, autoSize);
  return def;
}

// Stores the training statistics as "self:" and the validation ones as "test:". statNames comes
// from the training labels and must be set first, because addExperiment compares lengths with it.
void VekPredModel::setStats(const URefPointer<SVM::LabelSet>& training,
                            const URefPointer<SVM::LabelSet>& validation) {
  KivStringVector names(0);
  KivVariantVector self;
  if (training) {
    training->calcStatistics();
    self = training->getStatsVector(&names);
  }
  statNames = names;
  addExperiment(KivString("self:"), self);
  KivVariantVector test;
  if (validation) {
    validation->calcStatistics();
    test = validation->getStatsVector();
  }
  addExperiment(KivString("test:"), test);
}

void VekPredModel::addExperiment(const KivString& name, const KivVariantVector& values) {
  // A vector that does not match the statistic names is dropped silently, which keeps every stored
  // row aligned with statNames. Names and values are appended together, so equal indexes belong
  // together.
  if (values.size() != statNames.size()) return;
  if (expNames.isNull()) expNames = KivStringVector(0);
  expNames.append(name);
  expValues.append(values);
}

// Records the column names and, given vectors, the statistics of each column. The names are
// replaced even when false follows for a missing model or a differing dimension; colStats then
// keeps its former content.
bool VekPredModel::setColumnStats(const KivString& yName, const KivStringVector& descriptors, VectorSet* vectors,
                                  const NumVector<double>& y) {
  yNames = KivStringVector(0);
  yNames.append(yName);
  columns = descriptors;
  if (!vectors) return true;
  int d = vectors->vectorDim();
  if (!model || d != model->vectorDim()) return false;
  NumVector<double> means(d, 0.0), rmsd(d, 1.0), corr(d, 0.0);
  rdots("Calculating weight statistics", d);
  for (int k = 0; k < d; ++k) {
    NumVector<double> x = vectors->colAsRVector(k);
    rdots(".", k);
    meanAndRmsd(x, means.r(k), rmsd.r(k));
    if (y.size() > 0) corr.r(k) = correlation(x, y);
  }
  // The position carries the meaning: 0 holds the means, 1 the deviations and 2 the correlations
  // with y, present only if y has values.
  colStats = GVector<NumVector<double> >(0);
  colStats.append(means);
  colStats.append(rmsd);
  if (y.size() > 0) colStats.append(corr);
  rdots("\n", -1);
  return true;
}

bool VekPredModel::makeShellVariable(const KivString& name) {
  // The failure value is -1 in an unsigned result, hence the cast in the comparison.
  return makeShellParray1(this, PT_MODEL, name, 0) != static_cast<unsigned int>(-1);
}
