// VekPredModel: the shell's model object, its input column definitions
// and their match against tables, relative weights, and the plain
// functions of model items.
#include "learn/models/vekpredmodel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/eval/typedesc.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/fpdefinition.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // demandArraySpec
#include "learn/data/tablevectorset.h"
#include "learn/models/labelset.h"
#include "learn/models/predictionmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace vekpredmodel_cpp {

// The pattern kind named by a column's kind field; Unknown when none is.
VectorSet::PatternType patternByName(const KivString& kind) {
  // The position in PatternTypeName is cast straight to the enum, so the names must stay in the
  // order of VectorSet::PatternType.
  for (int k = 0; k < 8; ++k)
    if (kind == KivString(PatternTypeName[k])) return VectorSet::PatternType(k);
  return VectorSet::Unknown;
}

}  // namespace vekpredmodel_cpp

using namespace vekpredmodel_cpp;

VekPredModel::VekPredModel(const URefPointer<SVM::PredictionModel>& m, const KivString& name) : model(m) {
  names = KivStringVector(0);
  names.append(name);
  names.append(KivString());
}

VekPredModel::~VekPredModel() { delete fpStat; }

NumVector<double> VekPredModel::linearWeights() const {
  return model.get() ? model->linearWeights() : NumVector<double>();
}

void VekPredModel::setName(const KivString& name) {
  // A vector that is too short is replaced by two fresh entries; otherwise names[1] keeps its
  // value.
  if (names.size() < 2) names = KivStringVector(2);
  names.r(0) = name;
}

void VekPredModel::setChemicalData(const S_FP_STAT* definition) {
  S_FP_STAT* copy = nullptr;
  if (definition) {
    copy = new S_FP_STAT(0, 0, 0, "", "", "", definition->options);
    copy->fromBinString(definition->asBinString(), true);
  }
  // The old definition is deleted only after the copy is made, so passing the model's own fpStat
  // works. A null argument simply clears it.
  delete fpStat;
  fpStat = copy;
}

int VekPredModel::getColDim(int i) const {
  KivString spec = i >= 0 && i < columns.size() ? columns[i] : KivString();
  KivString kind = spec.field(1, ',');
  if (kind.isEmpty() || kind == KivString("num")) return 1;
  if (kind == KivString("chem")) return fpStat ? fpStat->nbits() : 0;
  KivString dim = spec.field(2, ',');
  char* end = nullptr;
  long v = dim.isEmpty() ? 0 : std::strtol(dim.c_str(), &end, 10);
  // The whole field must be a number from 1 to 2^30 - 1: "12" gives 12, while "12x", "-3", an
  // empty field or an overflowing number gives 0.
  return end && *end == '\0' && v > 0 && v < (1L << 30) ? int(v) : 0;
}

KivStringVector VekPredModel::getColSubnames(int i) const {
  KivString spec = i >= 0 && i < columns.size() ? columns[i] : KivString();
  KivString name = spec.field(0, ',');
  KivString kind = spec.field(1, ',');
  KivStringVector out(0);
  if (kind.isEmpty() || kind == KivString("num")) {
    out.append(name);
    return out;
  }
  if (kind == KivString("chem") && fpStat) return fpStat->build_fpstr();
  int n = getColDim(i);
  if (!(kind == KivString("chem"))) {
    KivStringVector pieces(spec.field(3, ',').split(':'));
    // The listed subnames count only when there is exactly one per dimension. With dimension 3,
    // "a:b:c" is used as it stands, but "a:b" falls through to names numbered from 1.
    if (pieces.size() == n) return pieces;
  }
  out.enumerate(name.isEmpty() ? KivString("C") : name, n, 1);
  return out;
}

KivString VekPredModel::getColEval(int i) const {
  if (i < 0 || i >= columns.size()) return KivString();
  return columns[i].field(2, ',');
}

// Adds one signature entry per column, in the order of columns, so that an index into the
// signature is also a column index; checkModelVsTable relies on this when it calls getColEval.
TableSignature VekPredModel::requiredColumns() const {
  TableSignature sig;
  for (int i = 0; i < columns.size(); ++i) {
    KivString kind = columns[i].field(1, ',');
    TypeDesc type;
    if (kind == KivString("num")) {
      // Integer and real table columns are both accepted for a numeric input.
      type.setBit(KV_Int);
      type.setBit(KV_Real);
    } else if (kind == KivString("chem")) {
      type.setBit(KV_Chemical);
    } else {
      int v = patternToVariantType(patternByName(kind));
      if (v > 0) type.setBit(v);
    }
    type.setBit(TypeDesc::ArrayBit);
    sig.addType(type, columns[i].field(0, ','), 1);
  }
  return sig;
}

// Works in place and returns the same vector. Weights [2, -1] with rmsd [1, 3] become 2 and -3,
// their absolute sum is 5, the scale is 20, and the shares are 40 and 60. Signs are lost. Without
// rmsd statistics the weights come back unchanged.
NumVector<double>& VekPredModel::relativeWeights(NumVector<double>& w) const {
  if (colStats.size() < 2 || colStats[1].isNull()) return w;
  const NumVector<double>& rmsd = colStats[1];
  int n = w.size() < rmsd.size() ? w.size() : rmsd.size();
  double s = 0;
  for (int k = 0; k < n; ++k) {
    w.r(k) *= rmsd[k];
    s += std::fabs(w[k]);
  }
  // A sum of almost zero is not divided by; the weights are multiplied by it instead, so all-zero
  // weights stay zero.
  double scale = s > 1e-10 ? 100.0 / s : s;
  for (int k = 0; k < n; ++k) w.r(k) = std::fabs(w[k]) * scale;
  return w;
}

int checkModelVsTable(const VekTable& table, const VekPredModel* model) {
  if (!model) return 2;
  TableSignature have = table.signature();
  TableSignature need = model->requiredColumns();
  NumVector<int> match = have.matchNamesAndTypesIn(need);
  int result = 0;
  for (int i = 0; i < need.nofArgs(); ++i) {
    if (i < match.size() && match[i] >= 0) continue;
    // Result 2 is final: a later column that has an expression cannot lower it to 1.
    if (model->getColEval(i).isEmpty())
      result = 2;
    else if (result != 2)
      result = 1;
  }
  return result;
}

KivString makeNumColName(const KivString& name) {
  KivString s(name);
  s += ",num";
  return s;
}

// Cuts the name at its first point, so an array "t.x" gives "x,chem" for molecules and "x,"
// otherwise. getColDim reads the empty kind of the second form as one number.
KivString makeColName(const S_VAPTAY* array) {
  if (!array) return KivString();
  KivString s(truncateColumnName(array->name));
  s += ",";
  if (array->itemKind == PT_MOL) s += "chem";
  return s;
}

// Returns a pointer into the given text, not a copy, so it lives only as long as that text.
// "t.a.b" gives "a.b".
const char* truncateColumnName(const char* name) {
  if (!name) return nullptr;
  const char* dot = std::strchr(name, '.');
  return dot ? dot + 1 : name;
}

void setNDMask(S_VADBAY* array, const KivBitSet& mask) {
  // An empty mask returns before demandArraySpec is called, as there is nothing to mark.
  if (!array || mask.isEmptySet()) return;
  unsigned char* spec = demandArraySpec(array, false);
  if (!spec) return;
  for (int i = 0; i < array->size && i < mask.size(); ++i)
    if (mask[i]) spec[i] = DB_ND;
}

// Integer arrays are left untouched; the overload lets callers use the same call for both array
// types.
void setNDMask(S_VAIIAY*, const KivBitSet&) {}

// Gives an empty string, not null, for a null model or one without names.
const char* predictor_get_name(const VekPredModel* model) {
  return model && model->names.size() > 0 ? model->names[0].c_str() : "";
}

void predictor_free(VekPredModel* model) { delete model; }

// The new model has no learnt part yet, so predictor_num_predict reports failure for it.
VekPredModel* predictor_create() { return new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString("")); }

double predictor_num_predict(const S_VAPTAY* models, int n, const double* values, unsigned char* ok) {
  if (!models || models->itemKind != PT_MODEL || models->size <= 0 || !models->pt) return 0.0;
  const VekPredModel* m = static_cast<const VekPredModel*>(models->pt[0]);
  // Success is assumed from here on, and each later failure path sets the flag back to 0.
  if (ok) *ok = 1;
  const SVM::PredictionModel* pm = m ? m->model.get() : nullptr;
  bool classifier = false, regression = false;
  if (pm) {
    // The model type decides which label set is built below. A type not listed, such as
    // KnnClassifier, is refused before any data is built.
    switch (pm->modelType) {
      case SVM::KernelClassifier: case SVM::NuSvmClassifier: case SVM::BayesianClassifier:
        classifier = true;
        break;
      case SVM::KernelRegression: case SVM::PlsRegression: case SVM::KernelPlsRegression:
      case SVM::PcRegression: case SVM::AnnetRegression: case SVM::NuSvmRegression: case SVM::LinearRegression:
        regression = true;
        break;
      default:
        break;
    }
  }
  if (!classifier && !regression) {
    if (ok) *ok = 0;
    return 0.0;
  }
  CArrayPatternSet<NumVector<double> >* set = new CArrayPatternSet<NumVector<double> >(1);
  NumVector<double> v(n > 0 ? n : 0);
  for (int k = 0; k < n; ++k) v.r(k) = values[k];
  set->refVector(0) = v;
  // x takes over the one-row pattern set, so set is not deleted by hand.
  URefPointer<VectorSet> x(set);
  double result = 0.0;
  bool done = false;
  if (classifier) {
    SVM::ClassifierLabelSet* l = new SVM::ClassifierLabelSet(1);
    URefPointer<SVM::LabelSet> labels(l);
    // l is a plain pointer into the object that labels holds, so the value must be read before
    // this block ends. The size check covers a predict that succeeds without storing a value.
    done = pm->predict(x, labels) && l->predicted.size() > 0;
    if (done) result = double(l->predicted[0]);
  } else {
    SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(1);
    URefPointer<SVM::LabelSet> labels(l);
    done = pm->predict(x, labels) && l->predicted.size() > 0;
    if (done) result = l->predicted[0];
  }
  if (!done) {
    if (ok) *ok = 0;
    return 0.0;
  }
  return result;
}
