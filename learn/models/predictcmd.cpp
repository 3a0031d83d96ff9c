// The predict command: a stored model applied to the rows of a table. The
// model's input columns are matched by name and kind (a missing one that
// carries its formula is computed first), or a matrix gives the inputs;
// regression, classifier (with decision values) and atom-level results
// become new columns.
#include <new>

#include "base/eval/typedesc.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "learn/data/tablevectorset.h"
#include "learn/models/labelset.h"
#include "learn/models/learncmd.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/vektable.h"

namespace predictcmd_cpp {

const char* const kSyntax =
    "Syntax:\n"
    "  predict <T_n> [ M_nm ] <model> [<options>]\n"
    "Options:\n"
    "  name= <s_colName>\n"
    "  key   # adds classifier decision values\n";

// The definition flag of atom-level models.
const unsigned kAtomLevel = 0x40;

// Decides which label set predict() creates: these three types give integer classes with decision
// values, and any other type takes the regression path.
bool isClassifier(int t) {
  return t == SVM::KernelClassifier || t == SVM::NuSvmClassifier || t == SVM::BayesianClassifier;
}

// Step 4b: the missing input columns computed from their formulas into
// new columns; false after the message.
bool computeMissing(VekTable& table, const VekPredModel* w, const TableSignature& need, NumVector<int>& match) {
  // match holds one table column index per model input, negative where none was found; after
  // success every input has one. Each failure path relies on wrer returning 0, which the
  // comparison turns into false.
  for (int k = 0; k < need.nofArgs(); ++k) {
    if (k < match.size() && match[k] >= 0) continue;
    KivString name = k < need.argNames.size() ? need.argNames[k] : KivString();
    KivString hex = w->getColEval(k);
    // An input without a stored formula cannot be made up for, so the command ends here.
    if (hex.isEmpty()) return wrer("[3895] column '%s' required by the model not found", name.c_str()) != 0;
    KivString text = KivString::fromHexPairs(hex, 0);
    VekTableEval eval(table);
    // The formula is parsed before the column is added, so one that does not parse adds no column
    // of its own.
    if (!eval.setExpression(text.c_str()))
      return wrer("[3895] cannot evaluate '%s' for column %s\n", text.c_str(), name.c_str()) != 0;
    if (!table.addRarrayColumn(name, -1))
      return wrer("[3895] cannot evaluate '%s' for column %s\n", text.c_str(), name.c_str()) != 0;
    // A new column is appended at the end, so its index is the last one.
    int column = table.record()->nCol - 1;
    // k only goes up and each index past the old end is set at once, so growing match leaves no
    // unset entry. From size 1 with three inputs it grows to 2 and then to 3.
    if (match.size() <= k) match.resize(k + 1);
    match.r(k) = column;
    if (!table.setVariantColumn(column, eval.evalEachRow(), 1))
      return wrer("[3895] cannot evaluate '%s' for column %s\n", text.c_str(), name.c_str()) != 0;
  }
  return true;
}

// Step 8c: one vector of per-atom values per row of the chemical column.
bool atomColumn(VekTable& table, const KivString& name, const VectorSet* x, const NumVector<double>& values) {
  // values is one flat list over the atoms of all rows, in row order, and is cut up by each
  // chemical's atom count. With 3 atoms in row 0, no chemical in row 1 and 2 atoms in row 2, the
  // rows get values 0 to 2, an empty vector, and values 3 to 4.
  S_VAPTAY* out = table.addParrayColumn(name, PT_RVECTOR, -1);
  if (!out) return false;
  S_VATB* t = table.record();
  int chem = findParrayColumn(t, PT_MOL);
  if (chem < 0) return false;
  const S_VAPTAY* chemicals = static_cast<const S_VAPTAY*>(t->tb[chem]);
  NumVector<double> v = values.makeCopy();
  // An atom whose descriptor cannot be read or sums to 0 gets 0 in place of the model's answer.
  // This works on a copy, so the label set keeps the raw predictions.
  for (int k = 0; k < v.size(); ++k) {
    double sum = 0;
    int dim = x->vectorDim();
    NumVector<double> buf(dim > 0 ? dim : 0);
    bool have = dim > 0 && k < x->nofVectors && x->asRVector(k, buf.refData(), dim);
    for (int j = 0; have && j < dim; ++j) sum += buf[j];
    if (!have || sum == 0.0) v.r(k) = 0.0;
  }
  int next = 0;
  for (int row = 0; row < t->nRow && row < out->size; ++row) {
    const ChemicalData* c =
        chemicals->pt && row < chemicals->size ? static_cast<const ChemicalData*>(chemicals->pt[row]) : nullptr;
    // A row without a chemical counts as zero atoms: it takes nothing from the list and gets an
    // empty vector.
    int n = c ? c->nAtoms() : 0;
    NumVector<double> item(0);
    // When the list runs out, the remaining atoms get 0 and next stays at the end.
    for (int a = 0; a < n; ++a) item.append(next < v.size() ? v[next++] : 0.0);
    // The cell owns its vector, so the old one is freed before the pointer is replaced.
    if (out->pt[row]) pitem_free(PT_RVECTOR, out->pt[row]);
    out->pt[row] = new NumVector<double>(item);
  }
  return true;
}

// Returns 1 on success and 0 on any failure. New columns for missing inputs are added before the
// prediction, so they remain in the table even if a later step fails.
int predict() {
  VekTable table(gecmtb(nullptr));
  if (table.isNull()) return wrer("[3882] table not found. %s", kSyntax);
  if (isbfcm(table.record()))
    return wrer("[3893] can not use a temporary table. Create a permanent one.%s", kSyntax);
  S_VAPTAY* models = gecmptay(PT_MODEL);
  // Only the first model given is used.
  VekPredModel* w = models && models->size > 0 && models->pt ? static_cast<VekPredModel*>(models->pt[0]) : nullptr;
  if (!w) return wrer("[3889] model not found. %s", kSyntax);
  if (!sarrayAsVec_gecmar(cm_transform).isEmpty()) return wrer("unsupported mode");
  S_VATB* t = table.record();
  S_CMWD* mw = gecmar(WD_MATRIXCONST);
  // A constant matrix takes precedence over a matrix variable when both are given.
  if (!mw) mw = gecmar(WD_MATRIX);
  S_VAMT* matrix = mw ? static_cast<S_VAMT*>(mw->value) : nullptr;
  URefPointer<VectorSet> x;
  KivBitSet nd;
  if (!matrix) {
    TableSignature need = w->requiredColumns();
    NumVector<int> match = table.signature().matchNamesAndTypesIn(need);
    // Must come before the vector set is created, because that reads its inputs through match.
    if (!computeMissing(table, w, need, match)) return 0;
    NumVector<int> all = NumVector<int>::arProgression(0, t->nRow, 1);
    x = VekTableVectorSet::createVectorSet(table, nullptr, all, w->fpStat, match, NumVector<double>(), KN_None);
    // A row lacking data in any one input column is marked, and its prediction is later masked as
    // well. In matrix mode the set stays empty.
    nd = KivBitSet(t->nRow);
    for (int k = 0; k < match.size(); ++k) {
      if (match[k] < 0) continue;
      KivBitSet m = table.columnNDMask(match[k]);
      for (int i = 0; i < m.size() && i < t->nRow; ++i)
        if (m[i]) nd.setBit(i);
    }
  } else {
    // The results go back into the table by position, so the matrix needs one row per table row.
    if (matrix->rows != t->nRow)
      return wrer("[3910] matrix and table sizes(%d vs %d) mismatch.%s", matrix->rows, t->nRow, kSyntax);
    x = createVamtRVectorSet(matrix);
  }
  if (!x) return 0;
  const char* given = geopst(cm_name);
  bool key = gecmop(cm_key) != 0;
  KivString name = table.validNewColumnName(KivString(given && *given ? given : models->name), 42, nullptr);
  SVM::PredictionModel* m = w->model.get();
  if (!m) return 0;
  // Starts the progress output. Every return from here on calls rdots with -1 first, and the comma
  // expression then yields 0.
  rdots("Predicting", x->nofVectors);
  int n = x->nofVectors;
  if (!isClassifier(m->modelType)) {
    SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(n);
    // labels owns the set; l is only a typed pointer to it and is valid as long as labels is.
    URefPointer<SVM::LabelSet> labels(l);
    // The callback is lent to the stored model for this one call and taken back right after it,
    // since the model outlives the command.
    m->progress = rdots;
    bool done = m->predict(x, labels);
    m->progress = nullptr;
    // A stopped or failed prediction adds no column.
    if (!done || l->predicted.size() != n) return rdots("\n", -1), 0;
    // An ordinary model gives one value per row. An atom-level model gives one per atom, so its n
    // is not the row count and the values have to be regrouped.
    if (!w->fpStat || !(w->fpStat->options & kAtomLevel)) {
      S_VADBAY* column = table.addRarrayColumn(name, l->predicted, -1, 0);
      if (!column) return rdots("\n", -1), 0;
      setNDMask(column, nd);
    } else if (!atomColumn(table, name, x.get(), l->predicted)) {
      return rdots("\n", -1), 0;
    }
  } else {
    // Classes are written one per row, so the number of vectors must equal the number of rows.
    if (n != t->nRow) return rdots("\n", -1), 0;
    SVM::ClassifierLabelSet* l = new SVM::ClassifierLabelSet(n);
    URefPointer<SVM::LabelSet> labels(l);
    m->progress = rdots;
    bool done = m->predict(x, labels);
    m->progress = nullptr;
    if (!done || l->predicted.size() != n) return rdots("\n", -1), 0;
    if (!table.addIarrayColumn(name, l->predicted, -1, 0)) return rdots("\n", -1), 0;
    if (key) {
      // The second name is made after the first column exists, so validNewColumnName sees that one
      // too. For a column 'act' it starts from 'actv'.
      KivString v(name);
      v += "v";
      KivString vName = table.validNewColumnName(v, 42, nullptr);
      if (!table.addRarrayColumn(vName, l->decisionValues, -1, 0)) return rdots("\n", -1), 0;
      if (settingOn("l_info"))
        wrou(" Info> Column '%s' (classifier decision values) has been appended to table %s\n", vName.c_str(),
             table.name().c_str());
    }
  }
  rdots("\n", -1);
  if (settingOn("l_info"))
    wrou(" Info> property '%s' predicted by '%s' model for %d objects.\n", name.c_str(),
         SVM::ModelTypeNameFull[m->modelType], t->nRow);
  return 1;
}

}  // namespace predictcmd_cpp

// Turns memory exhaustion in any step into an error message instead of letting the exception leave
// the command. The type and count in the text are fixed and do not describe the failed request.
int vkPredict() {
  try {
    return predictcmd_cpp::predict();
  } catch (const std::bad_alloc&) {
    return wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(%s,%d) in %s:%d", "double", 0, __FILE__,
                __LINE__);
  }
}
