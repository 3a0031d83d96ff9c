// What the shell shows of a model: the standard description (type, kernel
// or latent vectors, dimension, statistics of the experiments and their
// z-scores against the label permutations), its text, the term table and
// the merit table, and the model as a shell variable.
#include <cmath>

#include "base/values/kivstringrep.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/fpdefinition.h"
#include "learn/models/kernel.h"
#include "learn/models/labelset.h"
#include "learn/models/naivedensity.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace modellisting {

// The first experiment whose name begins with prefix, or -1.
int experiment(const VekPredModel& m, const char* prefix) {
  // Stopping at the shorter of the two lists keeps the returned index valid in both expNames and
  // expValues, so callers may use it on expValues without another check.
  for (int i = 0; i < m.expNames.size() && i < m.expValues.size(); ++i)
    if (m.expNames[i].startsWith(prefix)) return i;
  return -1;
}

// The value takes the place of %1: the pattern "self: %1" with the statistic name X becomes "self:
// X".
KivString filled(const char* pattern, const KivString& value) {
  return KivString(KivStringRep(KivString(pattern)).arg(value));
}

// Turns one experiment's variants into plain numbers, position by position, so that the z-score
// arithmetic can index them like the statistic names.
NumVector<double> reals(const KivVariantVector& v) {
  NumVector<double> out(v.size());
  for (int i = 0; i < v.size(); ++i) out.r(i) = v[i].toReal();
  return out;
}

// Collects the rows of a listing. Either target may be null, so a caller can ask for keys or
// values alone; when both are given they grow together and stay parallel. shortKeys picks the
// compact key instead of the readable label.
struct Lister {
  KivStringVector* keys;
  KivVariantVector* values;
  bool shortKeys;
  void add(const char* key, const char* label, const KivVariant& v) {
    if (keys) keys->append(KivString(shortKeys ? key : label));
    if (values) values->append(v);
  }
  void add(const KivString& key, const KivString& label, const KivVariant& v) {
    if (keys) keys->append(shortKeys ? key : label);
    if (values) values->append(v);
  }
};

// The modelType tag alone justifies the static_cast, so a type may be added to these cases only if
// its class derives from RegressionModel. Null and other types give null, which callers use as the
// test for "not a regression".
const SVM::RegressionModel* regression(const SVM::PredictionModel* p) {
  if (!p) return nullptr;
  switch (p->modelType) {
    case SVM::PlsRegression: case SVM::PcRegression: case SVM::LinearRegression:
      return static_cast<const SVM::RegressionModel*>(p);
    default:
      return nullptr;
  }
}

// Same pattern as regression(): the tag is checked before the cast, and null stands for no model
// or one without a kernel expansion.
const SVM::SVMPredictionModel* kernelModel(const SVM::PredictionModel* p) {
  if (!p || (p->modelType != SVM::KernelClassifier && p->modelType != SVM::KernelRegression)) return nullptr;
  return static_cast<const SVM::SVMPredictionModel*>(p);
}

}  // namespace modellisting

// makeShellParray1 reports failure as -1 in an unsigned result, hence the cast in the comparison.
bool VekPredModel::makeShellVariable(const KivString& name) {
  return makeShellParray1(this, PT_MODEL, name, 0) != static_cast<unsigned int>(-1);
}

void VekPredModel::setChemicalData(int minLen, int maxLen, int nbits, int, bool flag) {
  // The chain fingerprint of the learn defaults; the fourth parameter of
  // old files has no place in the definitions of this system.
  uint32_t options = 1024u | 4u;
  // The base options are 1024 + 4 = 1028; the flag raises them to 1036.
  if (flag) options |= 8u;
  // A bit count outside 1 to 2^20 is passed as 0. The new definition is complete before the old
  // one is deleted, so fpStat does not point at freed memory if the construction throws.
  S_FP_STAT* def = new S_FP_STAT(nbits > 0 && nbits <= (1 << 20) ? nbits : 0, minLen, maxLen, "cd", "bt", "", options);
  delete fpStat;
  fpStat = def;
}

// Both outputs are emptied first, so nothing from an earlier call remains. Rows come in a fixed
// order: type, type-specific parameters, dimension, fingerprint length, plain statistics, then
// z-scores. A model without a body still gets type and dimension rows.
bool VekPredModel::listStdStats(KivStringVector* keys, KivVariantVector* values, bool shortKeys) const {
  if (keys) *keys = KivStringVector(0);
  if (values) *values = KivVariantVector(0);
  modellisting::Lister out{keys, values, shortKeys};
  const SVM::PredictionModel* p = model.get();
  int type = p ? int(p->modelType) : 0;
  // The name table is read for 0 to 16 only; a type outside that range is shown under the name at
  // index 0.
  out.add("type", "Type", KivVariant(SVM::ModelTypeNameFull[type >= 0 && type < 17 ? type : 0]));
  if (const SVM::SVMPredictionModel* k = modellisting::kernelModel(p))
    out.add("kernel", "Kernel", KivVariant(k->kernel.get() ? k->kernel->asString(KivString(",")) : KivString("")));
  if (const SVM::RegressionModel* r = modellisting::regression(p)) {
    // A linear regression also passes the cast above but gets no count row, because neither type
    // test matches it.
    if (type == SVM::PlsRegression) out.add("nofLatVec", "Nof latent vectors", KivVariant(r->nofLatVecs));
    if (type == SVM::PcRegression) out.add("nofPC", "Nof principal components", KivVariant(r->nofLatVecs));
  }
  if (type == SVM::KernelDensity) {
    const SVM::NaiveDensity* d = static_cast<const SVM::NaiveDensity*>(p);
    // Only the first bandwidth is shown, or 0 when there is none. A kernel kind outside 0 to 6
    // falls back to index 2, so the name lookup stays within its seven entries.
    out.add("bandw", "Bandwidth", KivVariant(d->bandWidths.size() > 0 ? d->bandWidths[0] : 0.0));
    int kind = d->kernelKind >= 0 && d->kernelKind < 7 ? d->kernelKind : 2;
    out.add("kernel", "Kernel", KivVariant(SVM::kernel_names[kind]));
  }
  out.add("dim", "Dimensionality", KivVariant(p ? p->vectorDim() : 0));
  if (fpStat && fpStat->nbits() > 0) out.add("fpLen", "Fingerprint max chain length", KivVariant(int(fpStat->maxLen)));
  int self = modellisting::experiment(*this, "self:");
  int test = modellisting::experiment(*this, "test:");
  const struct {
    int at;
    const char* key;
    const char* label;
  } plain[2] = {{self, "self%1", "self: %1"}, {test, "test%1", "test: %1"}};
  // An absent experiment has index -1 and is skipped. The values pair with statNames by position,
  // and the shorter list ends the rows, so surplus values without a name are dropped.
  for (const auto& e : plain) {
    if (e.at < 0) continue;
    const KivVariantVector& v = expValues[e.at];
    for (int k = 0; k < v.size() && k < statNames.size(); ++k)
      out.add(modellisting::filled(e.key, statNames[k]), modellisting::filled(e.label, statNames[k]), v[k]);
  }
  int bm = modellisting::experiment(*this, "boots:mean");
  int br = modellisting::experiment(*this, "boots:rmsd");
  // The z-scores need both the mean and the spread of the permutation runs. Without them the
  // listing ends here and still counts as a success.
  if (bm < 0 || br < 0) return true;
  NumVector<double> mean = modellisting::reals(expValues[bm]), rmsd = modellisting::reals(expValues[br]);
  const struct {
    int at;
    const char* key;
    const char* label;
  } z[2] = {{self, "zself%1", "zself: %1"}, {test, "ztest%1", "ztest: %1"}};
  for (const auto& e : z) {
    if (e.at < 0) continue;
    NumVector<double> v = modellisting::reals(expValues[e.at]);
    for (int k = 0; k < rmsd.size() && k < mean.size() && k < v.size() && k < statNames.size(); ++k) {
      // A zero spread would divide by zero. The pair mean 0 and rmsd 1 is left out too, since it
      // would just repeat the plain value. Otherwise a value of 0.8 with mean 0.2 and rmsd 0.1
      // gives a z-score of 6.
      if (rmsd[k] == 0 || (mean[k] == 0 && rmsd[k] == 1)) continue;
      out.add(modellisting::filled(e.key, statNames[k]), modellisting::filled(e.label, statNames[k]),
              KivVariant((v[k] - mean[k]) / rmsd[k]));
    }
  }
  return true;
}

// Lays out the long-label listing as "label=value" lines. Labels are padded to the longest one so
// that the equals signs line up: if "Dimensionality" (14 characters) is the longest, "Type" gets
// ten spaces.
KivString VekPredModel::showModel() const {
  KivStringVector labels;
  KivVariantVector values;
  listStdStats(&labels, &values, false);
  int width = 0;
  for (int i = 0; i < labels.size(); ++i)
    if (labels[i].length() > width) width = labels[i].length();
  KivString text("");
  for (int i = 0; i < labels.size() && i < values.size(); ++i) {
    text += labels[i];
    for (int k = labels[i].length(); k < width; ++k) text += " ";
    text += "=";
    text += values[i].toDressedString();
    text += "\n";
  }
  return text;
}

// Builds the term table: one name per column subname, then statistics and weights as further
// columns, and the scalar facts as headers. The numeric columns must follow the same subname
// order, because rows are matched by position alone.
bool VekPredModel::toTable(VekTable& table) const {
  KivStringVector names(0);
  for (int i = 0; i < columns.size(); ++i) {
    KivStringVector sub = getColSubnames(i);
    for (int k = 0; k < sub.size(); ++k) names.append(sub[k]);
  }
  table.addSarrayColumn(KivString("name"), names, -1, 0);
  const char* statColumns[3] = {"mean", "rmsd", "corrY"};
  // colStats is read by position as mean, rmsd and corrY; a null entry leaves its column out
  // without shifting the names of the others.
  for (int i = 0; i < 3 && i < colStats.size(); ++i)
    if (!colStats[i].isNull()) table.addRarrayColumn(KivString(statColumns[i]), colStats[i], -1, 0);
  NumVector<double> w = linearWeights();
  if (!w.isNull()) {
    table.addRarrayColumn(KivString("w"), w, -1, 0);
    // relativeWeights gets a copy, so whatever it does to its argument cannot alter the values of
    // column w.
    NumVector<double> rel = w.makeCopy();
    table.addRarrayColumn(KivString("wRel"), relativeWeights(rel), -1, 0);
  }
  const SVM::PredictionModel* p = model.get();
  // Each model family has its own source for the header b. The kernel branch adds the number of
  // support vectors, with 0 when the model holds none.
  if (modellisting::regression(p)) {
    table.addRHeader(KivString("b"), p->linearBias(), -1, 0);
  } else if (const SVM::SVMPredictionModel* k = modellisting::kernelModel(p)) {
    table.addRHeader(KivString("b"), k->bias, -1, 0);
    table.addIHeader(KivString("nofSV"), k->supportVectors.get() ? k->supportVectors->nofVectors : 0, -1, 0);
  } else if (p && p->modelType == SVM::BayesianClassifier && params.size() > 0) {
    // The first parameter is read as a matrix with one column per term and four counts in rows 0
    // to 3. With fewer than four rows no columns are added.
    UMatrix<double> M = params[0].toRMatrix();
    if (!M.isNull() && M.rows() >= 4) {
      int d = M.cols();
      NumVector<double> acc(d), matthews(d);
      for (int k = 0; k < d; ++k) {
        SVM::ClassifierLabelSet* l = new SVM::ClassifierLabelSet(0);
        // The reference pointer owns the temporary label set, so it is released at the end of each
        // pass; l stays valid only as long as keep does.
        URefPointer<SVM::LabelSet> keep(l);
        l->initPosAndNeg(M.q(0, k), M.q(1, k), M.q(2, k), M.q(3, k), false);
        acc.r(k) = l->accuracy();
        matthews.r(k) = l->matthewsCorr();
      }
      table.addRarrayColumn(KivString("w"), acc, -1, 0);
      table.addRarrayColumn(KivString("matthews"), matthews, -1, 0);
    }
  }
  KivStringVector keys;
  KivVariantVector values;
  // Short keys are used because these become header names; the same listing feeds showModel with
  // the long labels.
  listStdStats(&keys, &values, true);
  table.addVariantHeaders(keys, values, -1);
  return true;
}

// Transposes the stored results: expValues holds a vector per experiment, while the table gets a
// row per experiment and a column per statistic. An experiment with fewer values than statNames is
// filled up with 0.0, which keeps the columns equally long.
bool VekPredModel::statsToTable(VekTable& table) const {
  KivStringVector names(0);
  KivVariantVector values(0);
  names.append(KivString("stat"));
  values.append(KivVariant(expNames.isNull() ? KivStringVector(0) : expNames));
  for (int s = 0; s < statNames.size(); ++s) {
    NumVector<double> column(expValues.size());
    for (int e = 0; e < expValues.size(); ++e)
      column.r(e) = s < expValues[e].size() ? expValues[e][s].toReal() : 0.0;
    names.append(statNames[s]);
    values.append(KivVariant(column));
  }
  return table.addVariantColumns(names, values, -1);
}
