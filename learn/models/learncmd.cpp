// The learn command: the model type and kernel words, the density form on
// a real array, and the table form: the response and its table, the rows
// in use, the names of the result columns, the inputs from table columns
// or a matrix, the label set, the machine and its search for the type,
// the fit with its reports, the self-prediction and validation columns,
// R_out and I_out, and the stored model variable.
#include "learn/models/learncmd.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "base/eval/typedesc.h"
#include "base/values/kivbitset.h"
#include "base/values/kivctools.h"  // iirnnu_
#include "base/values/kivvariant.h"
#include "base/values/umatrix.h"
#include "chem/fingerprints/fpdefinition.h"
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "learn/data/tablevectorset.h"
#include "learn/models/bayesmodel.h"
#include "learn/models/kernel.h"
#include "learn/models/labelset.h"
#include "learn/models/learnoptions.h"
#include "learn/models/modelsearch.h"
#include "learn/models/naivedensity.h"
#include "learn/models/pcrmachine.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/svmmachines.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/shellarrays.h"
#include "tables/shell/vektable.h"

namespace learncmd_cpp {

// Appended through %s to many of the error messages below and returned by learnSyntax, so a change
// here shows up in all of them. As it is passed as an argument and not as the format, a percent
// sign in it would need no doubling.
const char* const kSyntax =
    "Syntax:\n"
    "  learn t.Y | { Y t } | {Y t M} [all] [ <options> ]\n"
    "  Options: type=\"pls|pcr|kpls|kernel|kernelr\"\n"
    "           test [=nCrossValidationGroups]\n"
    "           test=I_testRows\n"
    "           merit=[i_nBootstrapping(10)]\n"
    "           group=I_crossValidationGroups\n"
    "           plane # Stratified cross-validation (classifier only)\n"
    "           column=S_columns\n"
    "           select=I_LatentVectorSet(pls|pcr)|{r_C r_eps}(kernelr)|{r_Cpos [r_Cneg]}(kernelc)\n"
    "           key #classifier only, add columns with decision values\n"
    "           center #PLSR/PCR only, force free coefficient=0\n"
    "           name=s_modelName\n"
    "           kernel=\"dot\"|\"polynomial [iOrder C0]\"|\"radial [exp]\"|\"tanimoto\"|\"sigmoid [r_K r_C]\"\n"
    "           print={LenMin LenMax nOfDescriptors iType (1:6)}  # chemical fingerprint params\n"
    "           map=S_chemfp_descr\n"
    "           randomize # scramble Y (to check performance on a random set) \n"
    "           unfix # range-normalize the input\n"
    "           memory=<i_limitMB(400)> #limit for switching to the file-dump mode\n"
    "  # R_out with {A2,Q2} accuracy for classifiers and {R2,Q2,RmsError,QrmsError} for regression . Q for "
    "cross validation\n"
    "  Example: learn t.pK test=4 select={2,10,20,30} type=\"pls\"\n"
    " ";

// The column mark of prediction results written by learn.
const unsigned kPredictionMark = 0x200;

// Gates the informational output alone. The assignments to R_out and I_out and the result columns
// do not depend on it, so switching l_info off changes what is printed and not what is computed.
bool info() { return settingOn("l_info"); }
bool warn() { return settingOn("l_warn"); }

// Trimmed and lower-cased.
std::string normalised(const char* text) {
  // A null pointer counts as empty text, so callers can pass an option that was not given straight
  // in.
  std::string s = text ? text : "";
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  // Text of blanks alone has no first non-blank, and substr with npos would throw, hence the
  // separate case. " PLS \n" gives "pls".
  s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  // The cast matters: tolower is undefined for negative values, which a signed char holds for
  // bytes above 127.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// compare clamps the length to what s has, so text shorter than the prefix is simply unequal: "pl"
// does not begin with "pls".
bool begins(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Decides which label set makeLabels builds and which report results writes. Being listed here
// does not mean learn can train the type: makeSearch has no case for NuSvmClassifier.
bool isClassifier(int t) {
  return t == SVM::KernelClassifier || t == SVM::BayesianClassifier || t == SVM::NuSvmClassifier;
}

// Used on the type of the finished model to pick the four-value form of R_out. The list is wider
// than the regression types makeSearch can build, which are PLS, PCR and kernel regression.
bool isRegression(int t) {
  return t == SVM::PlsRegression || t == SVM::PcRegression || t == SVM::KernelRegression ||
         t == SVM::KernelPlsRegression || t == SVM::LinearRegression || t == SVM::NuSvmRegression ||
         t == SVM::AnnetRegression;
}

// Called from the bad_alloc handler in vkLearn; the result of wrer is passed on as the command's
// result, as in the other error returns.
int outOfMemory() {
  return wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(%s,%d) in %s:%d", "double", 0, __FILE__, __LINE__);
}

// The system array name of that word type with the values; false after
// the out-of-memory message.
bool setSystemReals(const char* name, const NumVector<double>& v) {
  // The lookup reports the word type through the second argument, and the cast result is used only
  // once that type is known to be a real array.
  int type = 0;
  S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue(name, &type));
  if (!r || type != WD_RARRAY) return false;
  int n = v.size();
  if (r->size != n) {
    // At least one element is requested even for an empty vector, as a reallocation to zero bytes
    // may free the block or return null and would then look like a failure. The size is changed
    // only after the reallocation has succeeded.
    if (!NREALLOC(r->pt, double, n > 0 ? n : 1)) return false;
    r->size = n;
  }
  for (int i = 0; i < n; ++i) r->pt[i] = v[i];
  if (r->spec) std::memset(r->spec, 0, size_t(n));
  return true;
}

// Integer counterpart of setSystemReals, with the same resizing rule; there is no spec array to
// reset here.
bool setSystemInts(const char* name, const NumVector<int>& v) {
  int type = 0;
  S_VAIIAY* r = static_cast<S_VAIIAY*>(fnimnaValue(name, &type));
  if (!r || type != WD_IARRAY) return false;
  int n = v.size();
  if (r->size != n) {
    if (!NREALLOC(r->pt, int, n > 0 ? n : 1)) return false;
    r->size = n;
  }
  for (int i = 0; i < n; ++i) r->pt[i] = v[i];
  return true;
}

// "pred" becomes "prex" in the column part (letter case kept, found
// without regard to it); otherwise the last letter becomes x, or X after x.
KivString validationName(const KivString& prediction) {
  // The search runs on a lower-cased copy while the edit goes to the original, which is how the
  // letter case survives. "pKpred" becomes "pKprex" and "pKPRED" becomes "pKPREX"; without "pred",
  // "fit" becomes "fix" and "max" becomes "maX".
  std::string s = prediction.c_str();
  std::string lower = normalised(s.c_str());
  bool found = false;
  // The loop replaces each "pred" it meets, not just the first; stepping by four resumes the
  // search behind the one just changed.
  for (size_t p = lower.find("pred"); p != std::string::npos; p = lower.find("pred", p + 4)) {
    found = true;
    s[p + 3] = s[p + 3] == 'D' ? 'X' : 'x';
  }
  if (!found && !s.empty()) s.back() = s.back() == 'x' ? 'X' : 'x';
  return KivString(s.c_str());
}

// The table column name (the column part) free for an array of that kind.
KivString uniqueColumnName(const KivString& tableName, const KivString& column, int type) {
  // The name is made unique in its full "table.column" form, since that is how the array is known
  // to the shell, and then cut back to the column part that the table functions take.
  KivString full(tableName);
  full += ".";
  full += column;
  KivString free = getUniqueVekName(full, type, nullptr);
  return KivString(truncateColumnName(free.c_str()));
}

// Everything one run builds; released when the handler returns.
struct LearnRun {
  SVM::ModelType type = SVM::UnknownModel;
  URefPointer<SVM::Kernel> kernel;
  VekTable table;
  // Once findTableAndY has succeeded, exactly one of realY and intY is set, and later steps choose
  // between them by testing intY or realY for null. The destructor does not free either.
  S_VADBAY* realY = nullptr;
  S_VAIIAY* intY = nullptr;
  // Item k of the labels and of column-based vectors belongs to table row rows[k]. The result
  // columns are written back through the same mapping, so rows must not change after the labels
  // and vectors are built.
  NumVector<int> rows;  // rows in use
  // Kept equal to rows.size(); both have to be updated together when rows are dropped.
  int nY = 0;
  KivString predName, yName, validName;
  KivBitSet ndMask;
  KivStringVector descriptors;
  URefPointer<VectorSet> vectors;
  // Owned by the run and deleted in the destructor, whether or not a model came out of it.
  S_FP_STAT* fp = nullptr;
  S_VAPTAY* chemicals = nullptr;
  // labels holds the training outcome and its self-prediction. validation is handed to findModel
  // to be filled and may still be null afterwards, so its users test for that.
  URefPointer<SVM::LabelSet> labels, validation;
  S_PREDARGS args;
  // Owned here until makeShellVariable succeeds. learnTable then sets it to null, which keeps the
  // destructor from deleting a model the shell holds; on an earlier return the destructor cleans
  // up.
  VekPredModel* wrapper = nullptr;
  ~LearnRun() {
    delete fp;
    delete wrapper;
  }
};

// The density form: one value per element of the next real array.
int learnDensity() {
  S_VADBAY* data = gecmdbay();
  if (!data) return wrer("[3970] supported type not found for density estimation.%s", kSyntax);
  URefPointer<VectorSet> set(createVadbayRVectorSet1D(data));
  // The plain pointer is kept beside the counted one to reach the members of the concrete class;
  // the counted reference on the next line is what owns the object.
  SVM::NaiveDensity* density = new SVM::NaiveDensity;
  URefPointer<SVM::PredictionModel> model(density);
  density->kernelKind = 2;
  // Density estimation has no outcome to fit, so the label vector passed is empty.
  if (!density->learn(set.get(), NumVector<double>())) return 0;
  VekPredModel* w = new VekPredModel(model, KivString(""));
  KivStringVector descriptors(0);
  descriptors.append(makeNumColName(KivString(truncateColumnName(data->name))));
  w->setColumnStats(KivString("dens"), descriptors, set.get(), NumVector<double>());
  const char* name = geopst(cm_name);
  KivString shellName(makeVekName(name && *name ? name : "dens", -1, MKNAME_VALID));
  // The shell takes the wrapper over only on success, so on failure it is still ours to delete.
  // Unlike the table form, this wrapper is not held by LearnRun.
  if (!w->makeShellVariable(shellName)) {
    delete w;
    return 0;
  }
  return 1;
}

// Step 4: table, Y and the rows whose Y is determined.
bool findTableAndY(LearnRun& r) {
  r.table = VekTable(gecmtb(nullptr));
  r.realY = gecmdbay();
  r.intY = gecmiiay();
  if (r.realY) {
    // A real Y without a spec array has no undetermined elements, so all its rows count. With a
    // spec array, the rows marked DB_ND are left out here, before any input is looked at.
    for (int i = 0; i < r.realY->size; ++i)
      if (!r.realY->spec || r.realY->spec[i] != DB_ND) r.rows.append(i);
    // With no type given, the kind of Y decides: a real array leads to PLS regression, an integer
    // array to the kernel classifier. An explicit type is left alone.
    if (r.type == SVM::UnknownModel) r.type = SVM::PlsRegression;
  }
  if (r.intY) {
    if (r.realY) return wrer("[3894] more than one candidate for Y. %s", kSyntax) != 0;
    // Integer arrays are not checked for undetermined values: a size of 5 gives rows 0 to 4.
    r.rows = NumVector<int>::arProgression(0, r.intY->size, 1);
    if (r.type == SVM::UnknownModel) r.type = SVM::KernelClassifier;
  }
  if (!r.realY && !r.intY) return wrer("[3883] Y array not found. %s", kSyntax) != 0;
  if (r.table.isNull()) {
    // No table among the arguments, as in "learn t.pK": the table is found from the full name of
    // the Y array. The index is checked against the table count before it is used.
    int column = -1;
    int index = vkfntbel(r.intY ? r.intY->name : r.realY->name, &column);
    if (index >= 0 && index < sh->nTables) r.table = VekTable(&sh->vatb[index]);
  }
  if (r.table.isNull()) return wrer("[3882] table not found. %s", kSyntax) != 0;
  if (isbfcm(r.table.record()))
    return wrer("[3893] can not use a temporary table. Create a permanent one.%s", kSyntax) != 0;
  return true;
}

// Step 5: the prediction, Y and validation column names.
void makeNames(LearnRun& r) {
  // Without a name option, Y "t.pK" gives the candidate "pKpred" and, if that is free, the
  // validation name "pKprex". A name option replaces the candidate as a whole, with no "pred"
  // added. This has to run before inputsFromColumns, which compares the input columns with these
  // names.
  KivString t = r.table.name();
  const char* y = truncateColumnName(r.intY ? r.intY->name : r.realY->name);
  const char* name = geopst(cm_name);
  KivString candidate(name && *name ? truncateColumnName(name) : y);
  if (!(name && *name)) candidate += "pred";
  int kind = r.intY ? WD_IARRAY : WD_RARRAY;
  r.predName = uniqueColumnName(t, candidate, kind);
  r.yName = KivString(y);
  r.validName = uniqueColumnName(t, validationName(r.predName), kind);
  // Two distinct candidates can still end up as one name after being made unique or truncated; the
  // table is then asked for a new one, so that the validation column does not overwrite the
  // prediction.
  if (r.validName == r.predName) r.validName = r.table.validNewColumnName(validationName(r.predName), 42, nullptr);
}

// The slot of a column can be null, hence the first test. The flag tells columns that learn wrote
// from columns of the same name that came from elsewhere.
bool marked(const S_VATB* t, int c) {
  return t->tb[c] && (static_cast<const S_VAANY*>(t->tb[c])->flags & kPredictionMark);
}

// Step 9: the input columns, the not-determined rows, the fingerprint
// definition and the vector set.
bool inputsFromColumns(LearnRun& r) {
  S_VATB* t = r.table.record();
  KivStringVector names = sarrayAsVec_gecmar(cm_column);
  bool all = gecmop(cm_all) != 0;
  TypeSignature sig;
  NumVector<int> columns;
  // With neither a column list nor the all option, a table that has a molecule column is learned
  // from its chemistry alone, and only from the first such column, even if numeric columns are
  // present. Either option leads to the general branch, which accepts the numeric, vector and
  // chemical kinds.
  if (names.isNull() && !all && findParrayColumn(t, PT_MOL) >= 0) {
    TypeDesc chem;
    chem.setBit(KV_Chemical);
    chem.setBit(TypeDesc::ArrayBit);
    columns = VekTableVectorSet::parseColumnList(r.table, chem, KivStringVector(), &sig, nullptr);
    if (columns.size() > 1) {
      KivBitSet first(columns.size());
      first.setBit(0);
      sig = sig.subset(first);
      columns = NumVector<int>(1, columns[0]);
    }
  } else {
    TypeDesc kinds;
    for (int k : {KV_Int, KV_Real, KV_LVector, KV_Chemical, KV_IVector, KV_RVector, KV_SparseIVector,
                  KV_SparseRVector})
      kinds.setBit(k);
    columns = VekTableVectorSet::parseColumnList(r.table, kinds, names, &sig, nullptr);
  }
  KivBitSet keep(columns.size());
  NumVector<int> kept(0);
  for (int k = 0; k < columns.size(); ++k) {
    KivString shortName(truncateColumnName(r.table.getColumnName(columns[k], false)));
    // Both the mark and the name must match. A marked column from another run under a different
    // name stays an input, as does an unmarked column that happens to have this name.
    if (marked(t, columns[k]) && (shortName == r.predName || shortName == r.validName)) {
      if (warn())
        wrwarn(" Warning> excluding '%s' column from learning source -- suspecting previous prediction results\n",
               shortName.c_str());
      continue;
    }
    // Y must not be among its own inputs, or the model would simply read the answer back.
    if (shortName == r.yName) {
      if (warn())
        wrwarn(" Warning> excluding '%s' column from learning source -- column which is being predicted\n",
               shortName.c_str());
      continue;
    }
    keep.setBit(k);
    kept.append(columns[k]);
  }
  sig = sig.subset(keep);
  if (kept.isEmpty()) return wrer("[3886] data not found. %s", kSyntax) != 0;
  // One mask for all the inputs: a row is dropped as soon as a single kept column is undetermined
  // there. With row 2 undetermined in one column and row 5 in another, both rows go.
  r.ndMask = KivBitSet(t->nRow);
  for (int k = 0; k < kept.size(); ++k) {
    KivBitSet m = r.table.columnNDMask(kept[k]);
    for (int i = 0; i < m.size() && i < t->nRow; ++i)
      if (m[i]) r.ndMask.setBit(i);
  }
  // Rows whose inputs are not determined are no training items either.
  NumVector<int> rows(0);
  for (int k = 0; k < r.rows.size(); ++k)
    if (r.rows[k] >= t->nRow || !r.ndMask[r.rows[k]]) rows.append(r.rows[k]);
  // rows and nY are replaced before the vector set is built, because createVectorSet takes the row
  // list and the labels are later picked with the same one. Filtering later would pair vectors
  // with the wrong Y.
  r.rows = rows;
  r.nY = rows.size();
  // The first chemical column among the kept ones supplies the fingerprint definition; the loop
  // stops there even if no molecule array is found for it.
  for (int k = 0; k < kept.size(); ++k) {
    if (r.table.columnElementVariantType(kept[k]) != KV_Chemical) continue;
    r.chemicals = r.table.findParrayColumnByName(r.table.getColumnName(kept[k], true), PT_MOL, nullptr);
    if (r.chemicals) r.fp = buildFPStatFromArgs(r.chemicals, 0);
    break;
  }
  // The input is range-normalized only on request through the unfix option; otherwise the values
  // go in unscaled.
  KivNormType norm = gecmop(cm_unfix) ? KN_Range : KN_None;
  r.vectors = VekTableVectorSet::createVectorSet(r.table, &r.descriptors, r.rows, r.fp, kept, NumVector<double>(), norm);
  return r.vectors.get() != nullptr;
}

// Step 10: the label set of the rows in use.
bool makeLabels(LearnRun& r) {
  if (isClassifier(r.type)) {
    NumVector<int> y(r.nY);
    // A classifier needs an integer Y. With a real one ok is false from the start, nothing is
    // copied, and the same message is given as for values other than -1 and 1, with an empty
    // column name.
    bool ok = r.intY != nullptr;
    for (int k = 0; ok && k < r.nY; ++k) y.r(k) = r.intY->pt[r.rows[k]];
    if (!ok || !SVM::ClassifierLabelSet::validateValues(r.nY, y.data()))
      return wrer("[3904] predicted data column '%s' should contain only -1,1 values.\n",
                  r.intY ? truncateColumnName(r.intY->name) : "") != 0;
    SVM::ClassifierLabelSet* l = new SVM::ClassifierLabelSet(r.nY);
    l->observed = y;
    r.labels = l;
    return true;
  }
  if (!r.realY && !r.intY) return wrer("[3902] incorrect Y") != 0;
  SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(r.nY);
  NumVector<double> y(r.nY);
  // Regression accepts either kind of Y; integers are converted to double.
  for (int k = 0; k < r.nY; ++k)
    y.r(k) = r.realY ? r.realY->pt[r.rows[k]] : double(r.intY->pt[r.rows[k]]);
  l->observed = y;
  r.labels = l;
  return true;
}

// Only the labels are permuted. The vectors and rows keep their order, which breaks the link
// between input and outcome while the set of Y values stays the same. It has to come after
// makeLabels and before the labels are given to PredictionData.
void scramble(LearnRun& r) {
  if (info()) wrou(" Info> Y-scrambling enabled.\n");
  NumVector<int> p = NumVector<int>::arProgression(0, r.nY, 1);
  for (int i = 0; i < r.nY; ++i) {
    int j = int(iirnnu_(0, r.nY));
    if (j != i) {
      int s = p[i];
      p.r(i) = p[j];
      p.r(j) = s;
    }
  }
  r.labels = r.labels->copyElements(p);
}

// Step 13: the machine and its search for the type; null for a type
// learn does not train (*said false) or after a message (*said true).
SVM::ModelSearch* makeSearch(LearnRun& r, bool* said) {
  *said = false;
  NumVector<double> c = rarrayAsVec_gecmar(cm_select);
  switch (r.type) {
    case SVM::KernelClassifier: {
      SVM::SVMCMachine* m = new SVM::SVMCMachine(r.kernel, SVM::KernelClassifier);
      SVM::SVMCSearch* s = new SVM::SVMCSearch(m);
      // A missing select option is null and leaves the machine's own setting for C, whereas an
      // option given without values is an error.
      if (!c.isNull()) {
        if (c.isEmpty()) {
          delete s;
          *said = true;
          wrer("SVMC 'C' parameter not specified.\n");
          return nullptr;
        }
        // One value goes through setC. Two values set the costs of the positive and negative class
        // apart and switch the automatic choice off: select={10,1} gives C=10 and Cneg=1. Further
        // values are ignored.
        if (c.size() == 1) {
          m->setC(c[0]);
        } else {
          m->C = c[0];
          m->Cneg = c[1];
          m->autoC = false;
        }
      }
      return s;
    }
    case SVM::KernelRegression: {
      SVM::SVMRMachine* m = new SVM::SVMRMachine(r.kernel, SVM::KernelRegression);
      SVM::SVMRSearch* s = new SVM::SVMRSearch(m);
      // The first argument tells the search which values are fixed: 3 for C and eps together, 1
      // for C alone, 0 for neither. The zeros that go with 1 and 0 are fillers.
      if (c.size() >= 2)
        s->fixParams(3, c[0], c[1]);
      else if (c.size() == 1)
        s->fixParams(1, c[0], 0);
      else
        s->fixParams(0, 0, 0);
      return s;
    }
    case SVM::PlsRegression:
    case SVM::PcRegression: {
      SVM::RegressionMachine* m;
      if (r.type == SVM::PlsRegression)
        m = new SVM::PLSRMachine;
      else
        m = new SVM::PCRMachine;
      if (gecmop(cm_center)) m->learnFlags &= ~6;
      return new SVM::PLSRSearch(m);
    }
    case SVM::BayesianClassifier: {
      SVM::SimpleMachine* m = new SVM::SimpleMachine(SVM::BayesianClassifier, SVM::BayesCModel::makeModel);
      m->cacheMegabytes = 400;
      return new SVM::ModelSearch(m);
    }
    default:
      // Types without a case here, such as NuSvmRegression, end the command in learnTable before
      // any fitting.
      return nullptr;
  }
}

// Step 15: what the kernel machines report, and I_out.
bool reportKernelMachine(LearnRun& r, SVM::ModelSearch* search, int items) {
  // A search whose machine is not a support vector machine has nothing to report, which is not a
  // failure: true is returned and I_out keeps its earlier content.
  SVM::SVMachine* m = dynamic_cast<SVM::SVMachine*>(search->machine.get());
  if (!m) return true;
  SVM::SVMStats none;
  // Default statistics take the place of missing ones, so the printing and I_out below need no
  // null tests.
  const SVM::SVMStats& st = m->stats ? *m->stats : none;
  if (info()) {
    if (r.type == SVM::KernelClassifier) {
      const SVM::ClassifierLabelSet* l = static_cast<const SVM::ClassifierLabelSet*>(r.labels.get());
      int pos = 0, neg = 0;
      for (int k = 0; k < l->observed.size(); ++k) (l->observed[k] > 0 ? pos : neg) += 1;
      wrou(" Info> Training label balance: %d positives, %d negatives.\n", pos, neg);
    }
    wrou(" Info> %s statistics:\n", SVM::ModelTypeNameFull[r.type]);
    wrou("     > cache size = %d lines (<= %d MB)\n", st.cacheRows, st.cacheMegabytes);
    // The casts in both branches rest on the caller, which comes here only for KernelClassifier
    // and KernelRegression; a third type would be cast to the wrong class.
    if (r.type == SVM::KernelClassifier)
      wrou("     > Cpos = %g, Cneg = %g\n", m->C, static_cast<SVM::SVMCMachine*>(m)->Cneg);
    else
      wrou("     > C = %g, eps = %g\n", m->C, static_cast<SVM::SVMRMachine*>(m)->epsilon);
    wrou("     > violation = %g (termination error = %g)\n", m->maxViolation, m->terminationError);
    wrou("     > nof SV = %d (nof BSV = %d) of %d vectors\n", st.nofSupportVectors, st.nofBoundSupportVectors,
         items);
  }
  // I_out holds, in this order, the number of items, of support vectors and of bound support
  // vectors. It is set regardless of the information setting.
  NumVector<int> out(0);
  out.append(items);
  out.append(st.nofSupportVectors);
  out.append(st.nofBoundSupportVectors);
  if (!setSystemInts("I_out", out)) return false;
  return true;
}

// Step 16: per-dimension outcome counts of the Bayes classifier.
void bayesDimensions(LearnRun& r) {
  const SVM::BayesCModel* m = dynamic_cast<const SVM::BayesCModel*>(r.wrapper->model.get());
  if (!m) return;
  int d = m->vectorDim();
  // One column per input dimension; the rows are true positives, false negatives, false positives
  // and true negatives. Each dimension predicts alone into a fresh copy of the observed labels, so
  // its counts do not mix with the others or with the self-prediction in r.labels.
  UMatrix<double> counts(4, d);
  for (int k = 0; k < d; ++k) {
    URefPointer<SVM::LabelSet> one = r.labels->makeCopyObserved();
    m->predictSingleDimension(k, r.vectors, one);
    SVM::ClassifierLabelSet* c = static_cast<SVM::ClassifierLabelSet*>(one.get());
    c->calcStatistics();
    counts.q(0, k) = c->truePos;
    counts.q(1, k) = c->falseNeg;
    counts.q(2, k) = c->falsePos;
    counts.q(3, k) = c->trueNeg;
  }
  if (r.wrapper->params.isNull()) r.wrapper->params = KivVariantVector(0);
  // The matrix goes into element 0 of the model's parameters, which are created first if the model
  // has none, and so it is stored along with the model.
  r.wrapper->params.resizeSetAt(0, KivVariant(counts));
}

// Step 18: one result column at the rows in use; rows not in use are not
// determined in a real column. Nothing for no values.
template <class T>
void writeColumn(LearnRun& r, const KivString& name, const NumVector<T>& x, const char* kind) {
  // The values are matched to rows by position, so a vector of another length cannot be placed and
  // is skipped without a message.
  if (x.isNull() || x.size() != r.rows.size()) return;
  S_VATB* t = r.table.record();
  const bool real = std::is_same<T, double>::value;
  int index = -1;
  void* column = real ? static_cast<void*>(r.table.findRarrayColumnByName(name.c_str(), &index))
                      : static_cast<void*>(r.table.findIarrayColumnByName(name.c_str(), &index));
  // A column is overwritten only if it carries the prediction mark. An unmarked column of that
  // name is left untouched, and the results go to a new column under a free name, which is then
  // marked for the next run.
  bool reused = column && (static_cast<S_VAANY*>(column)->flags & kPredictionMark);
  if (!reused) {
    KivString free = r.table.validNewColumnName(name, 42, nullptr);
    column = real ? static_cast<void*>(r.table.addRarrayColumn(free, -1))
                  : static_cast<void*>(r.table.addIarrayColumn(free, -1));
    if (!column) return;
    static_cast<S_VAANY*>(column)->flags |= kPredictionMark;
  }
  // Starts with every row set, and each row that gets a value is cleared. With four table rows and
  // rows {0,2} in use, rows 1 and 3 remain and are made undetermined below. An integer column has
  // no such state, so its other rows are left as they are.
  KivBitSet unused(t->nRow, 1);
  for (int k = 0; k < r.rows.size(); ++k) {
    int row = r.rows[k];
    if (row < 0 || row >= t->nRow) continue;
    unused.setBit(row, false);
    if (real) {
      S_VADBAY* a = static_cast<S_VADBAY*>(column);
      // Adding 0.0 turns a negative zero into a plain zero, so it does not show up as "-0"; other
      // values are unchanged.
      a->pt[row] = double(x[k]) + 0.0;
      // A reused column may have this row marked undetermined from an earlier run, so the mark is
      // reset along with the value.
      if (a->spec) a->spec[row] = DB_PLAIN;
    } else {
      static_cast<S_VAIIAY*>(column)->pt[row] = int(x[k]);
    }
  }
  if (real) setNDMask(static_cast<S_VADBAY*>(column), unused);
  if (!reused && info())
    wrou(" Info> Column '%s' (%s) has been appended to table %s\n",
         truncateColumnName(static_cast<S_VAANY*>(column)->name), kind, r.table.name().c_str());
}

// Gives 0 when there is no label set or it is not a regression one. A run without validation thus
// reports 0.00 for Q2 and still fills all four places of R_out.
double r2Of(const SVM::LabelSet* l, bool rmse) {
  const SVM::RegressionLabelSet* g = l && l->type == SVM::LabelSet::Regression
                                         ? static_cast<const SVM::RegressionLabelSet*>(l)
                                         : nullptr;
  return g ? (rmse ? g->rmse : g->r2) : 0.0;
}

// Step 17: the reports, the result columns and R_out.
bool results(LearnRun& r, bool key) {
  SVM::LabelSet* l = r.labels.get();
  SVM::LabelSet* v = r.validation.get();
  // The accuracy, r2 and rmse values read below come from these calls, so they must precede the
  // reports and R_out.
  if (l) l->calcStatistics();
  if (v) v->calcStatistics();
  // Given test rows change the caption from "CV" to "Test" and suppress the validation columns;
  // the validation figures still go into the report and R_out.
  bool testSet = !r.args.testRows.isNull() && !r.args.testRows.isEmptySet();
  const char* q = testSet ? "Test" : "CV";
  const char* full = SVM::ModelTypeNameFull[r.wrapper->model->modelType];
  int type = r.wrapper->model->modelType;
  if (isRegression(type)) {
    if (info())
      wrou(" Info> %s model for property '%s' built for %d records. Corr_R2=%.2f (%s=%.2f),  rmsError=%.2f "
           "(%s=%.2f)\n",
           full, r.yName.c_str(), r.nY, r2Of(l, false), q, r2Of(v, false), r2Of(l, true), q, r2Of(v, true));
    const SVM::RegressionLabelSet* gl = dynamic_cast<const SVM::RegressionLabelSet*>(l);
    const SVM::RegressionLabelSet* gv = dynamic_cast<const SVM::RegressionLabelSet*>(v);
    if (gl) writeColumn<double>(r, r.predName, gl->predicted, "self-prediction");
    if (gv && !testSet) writeColumn<double>(r, r.validName, gv->predicted, "test values");
    NumVector<double> out(0);
    out.append(r2Of(l, false));
    out.append(r2Of(v, false));
    out.append(r2Of(l, true));
    out.append(r2Of(v, true));
    return setSystemReals("R_out", out);
  }
  if (isClassifier(type)) {
    const SVM::ClassifierLabelSet* cl = dynamic_cast<const SVM::ClassifierLabelSet*>(l);
    const SVM::ClassifierLabelSet* cv = dynamic_cast<const SVM::ClassifierLabelSet*>(v);
    double a = cl ? cl->accuracy() : 0, b = cv ? cv->accuracy() : 0;
    if (info()) {
      auto rates = [](const SVM::ClassifierLabelSet* c, double& sens, double& spec) {
        // An empty class gives 0/0, which is reported as 0 and not as NaN. With 8 true positives
        // and 2 false negatives the sensitivity is 8/10 = 0.80.
        auto ratio = [](double x, double y) { return y != 0 ? x / y : (x == 0 ? 0.0 : HUGE_VAL); };
        sens = c ? ratio(c->truePos, c->truePos + c->falseNeg) : 0;
        spec = c ? ratio(c->trueNeg, c->falsePos + c->trueNeg) : 0;
      };
      double s1, p1, s2, p2;
      rates(cl, s1, p1);
      rates(cv, s2, p2);
      wrou(" Info> %s model for property '%s' built for %d records. Acc=%.2f (%s=%.2f)\n", full, r.yName.c_str(), r.nY,
           a, q, b);
      wrou("     > Sensitivity(PosAcc)=%.2f, Specificity(NegAcc)=%.2f, Average=%.2f (%s: %.2f, %.2f, %.2f)\n", s1, p1,
           (s1 + p1) / 2, q, s2, p2, (s2 + p2) / 2);
      wrou("     > MatthewsCorr=%.2f (%s: %.2f)\n", cl ? cl->matthewsCorr() : 0, q, cv ? cv->matthewsCorr() : 0);
    }
    if (cl) writeColumn<int>(r, r.predName, cl->predicted, "self-prediction");
    if (cv && !testSet) writeColumn<int>(r, r.validName, cv->predicted, "test values");
    // The key option adds the decision values behind the predicted classes as real columns, named
    // by a further "v": "pKpred" gets "pKpredv" beside it.
    if (key) {
      KivString pv(r.predName), vv(r.validName);
      pv += "v";
      vv += "v";
      if (cl) writeColumn<double>(r, pv, cl->decisionValues, "classifier decision values - self");
      if (cv && !testSet) writeColumn<double>(r, vv, cv->decisionValues, "classifier decision values - test");
    }
    NumVector<double> out(0);
    out.append(a);
    out.append(b);
    return setSystemReals("R_out", out);
  }
  return false;
}

// Tells whether the model can be written as one weight per input. A kernel machine qualifies only
// with the dot kernel; with the others the weights are not available in input space.
bool linearModel(const LearnRun& r) {
  int t = r.wrapper->model->modelType;
  if (t == SVM::PcRegression || t == SVM::PlsRegression || t == SVM::LinearRegression || t == SVM::BayesianClassifier)
    return true;
  return (t == SVM::KernelClassifier || t == SVM::KernelRegression) && r.kernel &&
         r.kernel->kernelType == SVM::DotKernel;
}

// Step 19: the definition and its atom-weight range go with the model.
void keepFingerprint(LearnRun& r) {
  if (!r.fp) return;
  // This must come first, since the range below is computed on the wrapper's own fpStat and not on
  // r.fp.
  r.wrapper->setChemicalData(r.fp);
  if (!linearModel(r) || !r.wrapper->fpStat || !r.chemicals) return;
  NumVector<double> w = r.wrapper->linearWeights();
  int n = r.nY < r.chemicals->size ? r.nY : r.chemicals->size;
  // Missing linear weights are passed as null; the range is then computed without them.
  r.wrapper->fpStat->calc_weight_range(reinterpret_cast<ChemicalData* const*>(r.chemicals->pt), n,
                                       w.isNull() ? nullptr : w.refData(), true);
  if (info())
    wrou(" Info> FP statistics: maxatw=%f minatw=%f\n", r.wrapper->fpStat->weightMax, r.wrapper->fpStat->weightMin);
}

// Runs the numbered steps in an order they depend on: names before inputs, inputs before labels
// (they may drop rows), labels before the test arguments, and fitting last. Each failing step
// returns 0, and the LearnRun destructor releases what was built so far.
int learnTable(LearnRun& r) {
  if (!findTableAndY(r)) return 0;
  makeNames(r);
  int yCount = r.intY ? r.intY->size : r.realY->size;
  int dropped = yCount - r.rows.size();
  r.nY = r.rows.size();
  S_VATB* t = r.table.record();
  if (r.nY > t->nRow) return 0;
  if (!sarrayAsVec_gecmar(cm_transform).isEmpty()) return wrer("unsupported mode");
  // A matrix constant is preferred to a matrix variable; if either is present, the table columns
  // are not used as inputs at all.
  S_CMWD* mw = gecmar(WD_MATRIXCONST);
  if (!mw) mw = gecmar(WD_MATRIX);
  S_VAMT* matrix = mw ? static_cast<S_VAMT*>(mw->value) : nullptr;
  if (matrix) {
    // The matrix needs one row per determined Y, not per table row: a table of 10 rows with 2
    // undetermined Y values takes a matrix of 8 rows, matched in order.
    if (matrix->rows != r.nY)
      return wrer("[3910] matrix and table sizes(%d vs %d) mismatch.%s", matrix->rows, t->nRow, kSyntax);
    r.vectors = createVamtRVectorSet(matrix);
    KivString d(truncateColumnName(matrix->name));
    // The whole matrix counts as a single vector descriptor: a matrix x with 5 columns gives
    // "x,RVector,5".
    d += ",RVector,";
    d += KivString::number(matrix->cols, "%d");
    r.descriptors = KivStringVector(0);
    r.descriptors.append(d);
  } else {
    if (!inputsFromColumns(r)) return 0;
    // Counted again because undetermined inputs may have removed more rows. With 10 Y values, 1 of
    // them undetermined, and 2 further rows lacking an input, nY is 7 and 3 rows are reported.
    dropped = yCount - r.nY;
  }
  if (dropped > 0 && info())
    wrou(" Info> excluding %d row%s with ND values from prediction\n", dropped, dropped == 1 ? "" : "s");
  if (!makeLabels(r)) return 0;
  if (gecmop(cm_randomize)) scramble(r);
  if (!vkParseTestArgs(r.labels.get(), r.args, kSyntax)) return 0;
  bool said = false;
  SVM::ModelSearch* search = makeSearch(r, &said);
  if (!search) return 0;
  // Holds the search to the end of the function, since reportKernelMachine reads the machine from
  // it after the fit.
  std::unique_ptr<SVM::ModelSearch> own(search);
  URefPointer<SVM::PredictionData> data(new SVM::PredictionData(r.vectors, r.labels, nullptr));
  bool key = gecmop(cm_key) != 0;
  r.wrapper = findModel(data, search, r.validation, &r.args);
  if (r.type == SVM::KernelClassifier || r.type == SVM::KernelRegression)
    if (r.wrapper && !reportKernelMachine(r, search, data->size)) return 0;
  if (!r.wrapper || !r.wrapper->model) return 0;
  if (r.type == SVM::BayesianClassifier) bayesDimensions(r);
  if (!results(r, key)) return 0;
  keepFingerprint(r);
  // Stays null for a classifier, so the column statistics are then stored without outcome values.
  NumVector<double> y;
  if (const SVM::RegressionLabelSet* g = dynamic_cast<const SVM::RegressionLabelSet*>(r.labels.get()))
    y = g->observed;
  r.wrapper->setColumnStats(r.yName, r.descriptors, r.vectors.get(), y);
  if (!r.wrapper->makeShellVariable(r.predName)) return 0;
  r.wrapper = nullptr;  // the shell's now
  return 1;
}

}  // namespace learncmd_cpp

using namespace learncmd_cpp;

const char* learnSyntax() { return kSyntax; }

// Reads the type and kernel options. An unknown type with ok still true means that none was given,
// and findTableAndY picks one from the kind of Y. Callers have to test ok and not the returned
// pointer, as PLS and PCR rightly return a null kernel.
URefPointer<SVM::Kernel> vkParseLearnType(SVM::ModelType& type, bool* ok) {
  *ok = true;
  type = SVM::UnknownModel;
  const char* option = geopst(cm_type);
  std::string raw = option ? option : "";
  // If the type option is absent or blank, the type word is taken from the string arguments. raw
  // keeps the user's spelling for the error message, while the comparison uses the normalised
  // text.
  if (normalised(raw.c_str()).empty()) raw = gecmst("");
  std::string text = normalised(raw.c_str());
  // Only beginnings are compared, so the order matters: "kernelr" has to be tested before
  // "kernel", or kernel regression would be taken for the classifier. "kernelc" falls through to
  // the "kernel" test and gives the classifier.
  if (begins(text, "pls"))
    type = SVM::PlsRegression;
  else if (begins(text, "kernelr"))
    type = SVM::KernelRegression;
  else if (begins(text, "pcr"))
    type = SVM::PcRegression;
  else if (begins(text, "kernel"))
    type = SVM::KernelClassifier;
  else if (begins(text, "kde"))
    type = SVM::KernelDensity;
  else if (begins(text, "bayesianc") || begins(text, "bayesc"))
    type = SVM::BayesianClassifier;
  else if (!text.empty()) {
    wrer("[3897] unrecognized type=\"%s\"", raw.c_str());
    *ok = false;
    return URefPointer<SVM::Kernel>();
  }
  const char* kernelOption = geopst(cm_kernel);
  std::string kernelText = normalised(kernelOption);
  URefPointer<SVM::Kernel> kernel;
  if (type == SVM::PcRegression || type == SVM::PlsRegression) {
    // A kernel named together with PLS or PCR is refused and not silently ignored.
    if (!kernelText.empty()) {
      wrer("[3890] model type=\"%s\" does not need a kernel", SVM::ModelTypeNameShort[type]);
      *ok = false;
    }
    return kernel;
  }
  if (!kernelText.empty()) {
    kernel = SVM::Kernel::createFromString(KivString(kernelText.c_str()));
    if (!kernel) {
      wrer("[3891] unrecognizied kernel=\"%s\"", kernelOption);
      *ok = false;
      return kernel;
    }
  } else {
    // The dot kernel is the default, also while the type is still unknown, because an integer Y
    // may yet turn it into a kernel classifier.
    kernel = new SVM::Kernel_Dot;
  }
  if (info()) wrou(" Info> using '%s' kernel.\n", kernel->asString(KivString(",")).c_str());
  return kernel;
}

int vkLearn() {
  if (gecmop(cm_atom)) return vkLearnAtom();
  try {
    // The run lives inside the try block, so its destructor frees the partial results before the
    // out-of-memory message is written.
    LearnRun r;
    bool ok = true;
    r.kernel = vkParseLearnType(r.type, &ok);
    if (!ok) return 0;
    // The density form needs neither a table nor a Y, so it branches off before either is looked
    // for.
    if (r.type == SVM::KernelDensity) return learnDensity();
    return learnTable(r);
  } catch (const std::bad_alloc&) {
    return outOfMemory();
  }
}
