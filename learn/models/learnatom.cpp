// learn atom: a PLS model of an atomic property. The atoms the values
// belong to are marked (attachment points, the selection, or every atom),
// described by the fingerprints of their surroundings and fitted; with a
// threshold, correction iterations add further atoms of the same
// molecules whose predictions pass their measured value, and the final fit
// is written into table columns.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/values/kivbitset.h"
#include "chem/fingerprints/countfpset.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/data/setsplit.h"
#include "learn/models/chempredict.h"
#include "learn/models/labelset.h"
#include "learn/models/learncmd.h"
#include "learn/models/learnoptions.h"
#include "learn/models/modelsearch.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace learnatom_cpp {

// Carries one run of the command in an AtomRun, where marks on the atoms choose the items, rows
// chooses the molecules and y holds one value per item, ordered by row and then by atom. These
// three must change together, because buildItems joins them by position only. learnAtom marks the
// atoms, builds the fingerprint definition and fits a first model; if each molecule has a single
// marked atom, correct may then predict, mark again and refit. The finished wrapper is handed to
// the shell, while an earlier exit leaves it to AtomRun to free.
const char* const kSyntax =
    "Syntax:\n"
    "learn atom <chemArray> {<R_learnData>|<RR_learnData>} [print=<I_fingerprintParams>] "
    "[map=<S_atomMapping>] [exclude=<r_threshold>] [number=<i_numberOfCorrectionIter>] \n";

// The mark sits in the molecules' own atom flags, which outlive a run, so markAtoms and correct
// clear it before setting it again; a leftover bit would add an item without a value.
const uint32_t kPredict = kFpSelectedAtom;
const uint32_t kSelected = 0x2;

bool info() { return settingOn("l_info"); }

struct AtomRun {
  S_VAPTAY* chemicals = nullptr;
  int n = 0;
  // Once the arguments are read, exactly one of values and vectors is set, and the rest of the
  // code tests these pointers to tell the modes apart.
  S_VADBAY* values = nullptr;     // single-value mode
  S_VAPTAY* vectors = nullptr;    // vector mode
  KivString learnName;
  // Grows during correction: an added atom counts as a training atom in the next iteration.
  std::vector<std::vector<int> > atoms;  // training atoms per molecule
  // True while each molecule present has exactly one marked atom. It decides whether corrections
  // may start and whether results become a real column or a column of vectors.
  bool oneAtom = true;
  S_FP_STAT* fp = nullptr;
  // Indexes of the molecules in the fit, each listed once even when several of its atoms are
  // marked.
  NumVector<int> rows;
  NumVector<double> y;
  URefPointer<VectorSet> set;
  URefPointer<SVM::LabelSet> labels, validation;
  VekPredModel* wrapper = nullptr;
  // Frees both on any exit, including an exception. Whoever hands the wrapper on must null the
  // pointer first, as learnAtom does.
  ~AtomRun() {
    delete fp;
    delete wrapper;
  }
  ChemicalData* chem(int i) const { return static_cast<ChemicalData*>(chemicals->pt[i]); }
  int qualifier(int i) const { return values && values->spec ? values->spec[i] : int(DB_PLAIN); }
  const NumVector<double>* vectorOf(int i) const {
    return vectors && vectors->pt && i < vectors->size ? static_cast<const NumVector<double>*>(vectors->pt[i]) : nullptr;
  }
};

GVector<ChemicalData*> chemList(const AtomRun& r) {
  GVector<ChemicalData*> v(r.n);
  for (int i = 0; i < r.n; ++i) v.r(i) = r.chem(i);
  return v;
}

// The atom pattern set and the label set of the marked atoms of the rows.
void buildItems(AtomRun& r) {
  GVector<ChemicalData*> chems = chemList(r);
  // The count fixes the size of the set and init then fills it, both from the marks and rows, so
  // neither may change between the two calls.
  CountAtomChemFP_PS* set = new CountAtomChemFP_PS(CountAtomChemFP_PS::countSelected(chems, r.rows));
  r.set = set;
  set->init(r.fp, chems, r.rows);
  SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(set->nofVectors);
  // A copy gives the labels their own values. Its length must equal nofVectors, which holds only
  // if y was gathered for the same marks and rows.
  l->observed = r.y.makeCopy();
  r.labels = l;
}

bool markAtoms(AtomRun& r, bool selection, bool all) {
  r.atoms.assign(size_t(r.n), std::vector<int>());
  for (int i = 0; i < r.n; ++i) {
    ChemicalData* c = r.chem(i);
    if (!c) continue;
    for (int a = 0; a < c->nAtoms(); ++a) c->atom(a).flags &= ~kPredict;
    // The selection takes precedence, then all, which counts only in vector mode; otherwise the
    // attachment points are used, skipping indexes outside the molecule.
    if (selection) {
      for (int a = 0; a < c->nAtoms(); ++a)
        if (c->atom(a).flags & kSelected) c->atom(a).flags |= kPredict;
    } else if (r.vectors && all) {
      for (int a = 0; a < c->nAtoms(); ++a) c->atom(a).flags |= kPredict;
    } else {
      GVector<int> apos = c->get_apos();
      for (int k = 0; k < apos.size(); ++k)
        if (apos[k] >= 0 && apos[k] < c->nAtoms()) c->atom(apos[k]).flags |= kPredict;
    }
    for (int a = 0; a < c->nAtoms(); ++a)
      if (c->atom(a).flags & kPredict) r.atoms[size_t(i)].push_back(a);
    int marked = int(r.atoms[size_t(i)].size());
    if (marked != 1) r.oneAtom = false;
    const NumVector<double>* v = r.vectorOf(i);
    // One value per molecule demands one marked atom; a vector demands as many as its length, and
    // a missing vector demands none. Three marks against a vector of two values stop the command,
    // since values are later paired with atoms by position.
    int expected = r.values ? 1 : (v ? v->size() : 0);
    if (marked != expected)
      return wrer("number of atoms marked for prediction vs train data mismatch [%d vs %d] for row %d\n", marked,
                  expected, i + 1) != 0;
  }
  return true;
}

void learnValues(AtomRun& r) {
  r.y = NumVector<double>(0);
  for (int k = 0; k < r.rows.size(); ++k) {
    int i = r.rows[k];
    // An absent molecule has no marked atoms, so its value must be left out too, or all later
    // values would shift by one item.
    if (!r.chem(i)) continue;
    if (r.values) {
      r.y.append(r.values->pt[i]);
    } else if (const NumVector<double>* v = r.vectorOf(i)) {
      for (int j = 0; j < v->size(); ++j) r.y.append((*v)[j]);
    }
  }
}

bool inRows(const NumVector<int>& rows, int i) {
  for (int k = 0; k < rows.size(); ++k)
    if (rows[k] == i) return true;
  return false;
}

// A fresh definition of the same shape: the statistics of the marked
// atoms are gathered again.
void rebuildDefinition(AtomRun& r) {
  S_FP_STAT* fresh = new S_FP_STAT(r.fp->nbits(), r.fp->minLen, r.fp->maxLen, "", "", "", r.fp->options);
  fresh->kind = r.fp->kind;
  for (int k = 0; k < 8; ++k) {
    fresh->atomMasks[k] = r.fp->atomMasks[k];
    fresh->bondMasks[k] = r.fp->bondMasks[k];
  }
  fresh->tripletMask = r.fp->tripletMask;
  delete r.fp;
  r.fp = fresh;
  // Reads the marks, so it must run after they are final for this iteration.
  buildFPStat(r.fp, r.chemicals, true);
}

// One correction iteration (steps c to h); false when a prediction fails.
bool correct(AtomRun& r, double t, int latent) {
  // The sign gives the direction of the correction. With zero or NaN it is 0: no plain row gains
  // atoms, but qualified rows can still enter and the model is refitted.
  int s = t > 0 ? 1 : (t < 0 ? -1 : 0);
  r.wrapper->setChemicalData(r.fp);
  // One vector per molecule, indexed by atom. A failure returns here, before marks or y are
  // touched.
  GVector<NumVector<double> >* predicted =
      atomBasePredict(r.n, reinterpret_cast<ChemicalData* const*>(r.chemicals->pt), r.wrapper);
  if (!predicted) return false;
  r.y = NumVector<double>(0);
  for (int i = 0; i < predicted->size() && i < r.n; ++i) {
    ChemicalData* c = r.chem(i);
    if (!c) continue;
    // Marks and y are rebuilt from nothing in the same pass, so below each mark set goes with one
    // value appended. Ascending loops over molecules and atoms give y its order.
    for (int a = 0; a < c->nAtoms(); ++a) c->atom(a).flags &= ~kPredict;
    double y = r.values ? r.values->pt[i] : 0.0;
    double target = t + y;
    int q = r.qualifier(i);
    const NumVector<double>& p = (*predicted)[i];
    std::vector<int>& own = r.atoms[size_t(i)];
    for (int j = 0; j < p.size() && j < c->nAtoms(); ++j) {
      // Skipped before any marking, so such an atom adds neither a mark nor a value.
      if (p[j] == 0.0) continue;
      bool training = std::find(own.begin(), own.end(), j) != own.end();
      if (training) {
        if (q == DB_PLAIN) {
          c->atom(j).flags |= kPredict;
          r.y.append(y);
        } else if (q == DB_BELOW || q == DB_ABOVE) {
          // A qualified row that entered in an earlier iteration stays in, whatever its prediction
          // is now.
          if (inRows(r.rows, i)) {
            c->atom(j).flags |= kPredict;
            r.y.append(y);
          } else if (q == DB_BELOW ? y <= p[j] : p[j] <= y) {
            if (info())
              wrou(q == DB_BELOW ? " Info> adding (< %.2f) to training set for (mol %d, atom #%d)\n"
                                 : " Info> adding (> %.2f) to training set for (mol %d, atom #%d)\n",
                   y, i + 1, j + 1);
            r.y.append(y);
            r.rows.append(i);
            c->atom(j).flags |= kPredict;
          }
        }
      } else if (q == DB_PLAIN && ((s == 1 && target < p[j]) || (s == -1 && p[j] < target))) {
        own.push_back(j);
        c->atom(j).flags |= kPredict;
        r.y.append(y);
        // The molecule now has two or more training atoms, so the results need a vector per row.
        r.oneAtom = false;
        if (info())
          wrou(s == 1 ? " Info> adding correction to training set for (mol #%d, atom #%d) learn value=%.2f\n"
                      : " Info> adding correction to training set for (mol %d, atom #%d) learn value=%.2f\n",
               i + 1, j + 1, y);
      }
    }
  }
  delete predicted;
  rebuildDefinition(r);
  // New rows were appended at the end, whereas y was gathered in molecule order. Rows {0, 2}
  // joined by 1 become {0, 2, 1} and must be sorted to {0, 1, 2}, or vectors and values would be
  // mismatched.
  NumVector<int> sorted = r.rows.sorted(0);
  r.rows = sorted;
  buildItems(r);
  SVM::PLSRMachine* m = new SVM::PLSRMachine;
  m->setMaxNofLatVecs(latent);
  if (info()) wrou(" Info> using %d latent vectors\n", latent);
  URefPointer<SVM::PredictionData> data(new SVM::PredictionData(r.set, r.labels, nullptr));
  int items = r.labels->size;
  // A copy of all items, kept apart from r.labels so that cross-validated predictions do not
  // overwrite those of the fit; the two later feed predx and pred.
  r.validation = r.labels->copyElements(NumVector<int>::arProgression(0, items, 1));
  SVM::PLSRSearch search(m);
  // A single candidate: the number of latent vectors stays fixed over the corrections, and the
  // five groups serve for validation only.
  search.counts = NumVector<int>(1, latent);
  URefPointer<SVM::PredictionModel> model =
      search.runCVSearch(data, r.validation, SetSplit::kGroups(items, 5, true), true);
  if (!model) return false;
  // The old wrapper is kept until the new model exists, so a failed search leaves r.wrapper valid
  // for the destructor.
  delete r.wrapper;
  r.wrapper = new VekPredModel(model, KivString(""));
  r.wrapper->setChemicalData(r.fp);
  r.wrapper->setStats(r.labels, r.validation);
  return true;
}

// Steps 9 and 10: the table of the chemicals and the columns pred, predx.
bool resultColumns(AtomRun& r) {
  VekTable table;
  int column = -1;
  int index = vkfntbel(r.chemicals->name, &column);
  // If the chemicals are a column of a shell table, the results go into that table; otherwise a
  // new one is made with copies of the molecules.
  if (index >= 0 && index < sh->nTables && column >= 0) {
    table = VekTable(&sh->vatb[index]);
  } else {
    table.makeInShell(KivString(makeVekName("pred", -1, MKNAME_VALID)), r.n, false);
    if (table.isNull()) return wrer("cannot create result table\n") != 0;
    std::vector<Chemical> copies;
    for (int i = 0; i < r.n; ++i) {
      ChemicalData* c = r.chem(i);
      // Without this extra count, the temporary handle would give up a reference held by the
      // shell's array when it is destroyed.
      if (c) ++c->refCount;  // the handle adopts one reference
      copies.push_back(Chemical(c).makeCopy());
    }
    table.addParrayColumn(KivString("mol"), copies, -1);
  }
  const SVM::RegressionLabelSet* l = static_cast<const SVM::RegressionLabelSet*>(r.labels.get());
  const SVM::RegressionLabelSet* v = dynamic_cast<const SVM::RegressionLabelSet*>(r.validation.get());
  // A missing label set gives an empty vector, which the loops below read as no predictions.
  const NumVector<double> lp = l ? l->predicted : NumVector<double>();
  const NumVector<double> vp = v ? v->predicted : NumVector<double>();
  const char* names[2] = {"pred", "predx"};
  const NumVector<double>* sources[2] = {&lp, &vp};
  S_VATB* t = table.record();
  for (int c = 0; c < 2; ++c) {
    const NumVector<double>& x = *sources[c];
    if (r.oneAtom) {
      NumVector<double> column(t->nRow, 0.0);
      // Every row starts as having no data and is cleared when it receives a prediction. With rows
      // {0, 2} in a table of three, row 1 stays undefined instead of showing the filler 0.
      KivBitSet nd(t->nRow, 1);
      for (int k = 0; k < r.rows.size() && k < x.size(); ++k) {
        if (r.rows[k] >= t->nRow) continue;
        column.r(r.rows[k]) = x[k];
        nd.setBit(r.rows[k], false);
      }
      S_VADBAY* a = table.addRarrayColumn(KivString(names[c]), column, -1, 0);
      if (a) setNDMask(a, nd);
      continue;
    }
    S_VAPTAY* a = table.addParrayColumn(KivString(names[c]), PT_RVECTOR, -1);
    if (!a) continue;
    // Runs on across molecules, because predictions lie end to end in row and atom order. If the
    // first row has two marked atoms and the second one, they take x[0], x[1] and then x[2].
    int next = 0;
    for (int k = 0; k < r.rows.size(); ++k) {
      int i = r.rows[k];
      ChemicalData* chem = r.chem(i);
      if (!chem || i >= a->size) continue;
      NumVector<double> item(0);
      for (int at = 0; at < chem->nAtoms(); ++at)
        if (chem->atom(at).flags & kPredict) item.append(next < x.size() ? x[next++] : 0.0);
      // The cell owns its item, so an existing one is freed before the pointer is replaced.
      if (a->pt[i]) pitem_free(PT_RVECTOR, a->pt[i]);
      a->pt[i] = new NumVector<double>(item);
    }
  }
  return true;
}

int learnAtom() {
  AtomRun r;
  r.chemicals = gecmptay(PT_MOL);
  if (!r.chemicals) return wrer("%s", kSyntax);
  r.n = r.chemicals->pt ? r.chemicals->size : 0;
  bool selection = gecmop(cm_selection) != 0;
  bool all = gecmop(cm_all) != 0;
  // The integer reading of the option is the default for the real one, and without the option the
  // threshold is 0.
  double t = geopdb1(cm_exclude, double(geopii1(cm_exclude, 0)));
  int iterations = geopii1(cm_number, 1);
  r.values = gecmdbay();
  if (r.values) {
    if (r.values->size != r.n)
      return wrer("Traindata vs molecules size mismatch [%d vs %d]\n", r.values->size, r.n);
    r.learnName = KivString(truncateColumnName(r.values->name));
  } else {
    r.vectors = gecmptay(PT_RVECTOR);
    if (!r.vectors) return wrer("%s", kSyntax);
    if (r.vectors->size != r.n) return wrer("Traindata vs molecules size mismatch [%d vs %d]\n", r.vectors->size, r.n);
    r.learnName = KivString(truncateColumnName(r.vectors->name));
  }
  // Must precede the fingerprint definition, whose statistics are gathered from the marked atoms.
  if (!markAtoms(r, selection, all)) return 0;
  r.fp = buildFPStatFromArgs(r.chemicals, 0x40);
  if (!r.fp) return 0;
  r.rows = NumVector<int>(0);
  // Values with a qualifier are only bounds, so they stay out of the first fit; correct may bring
  // them in later. Vector mode takes every row.
  for (int i = 0; i < r.n; ++i)
    if (!r.values || !r.values->spec || r.values->spec[i] == DB_PLAIN) r.rows.append(i);
  learnValues(r);
  buildItems(r);
  S_PREDARGS args;
  if (!vkParseTestArgs(r.labels.get(), args, learnSyntax())) return 0;
  SVM::PLSRMachine* first = new SVM::PLSRMachine;
  SVM::PLSRSearch search(first);
  URefPointer<SVM::PredictionData> data(new SVM::PredictionData(r.set, r.labels, nullptr));
  r.wrapper = findModel(data, &search, r.validation, &args);
  if (!r.wrapper) return 0;
  bool everyRow = r.rows.size() == r.n;
  // Corrections need one atom per molecule and something to correct: a nonzero threshold or rows
  // left out for their qualifier. The result columns are written in this branch only.
  if (r.oneAtom && (t != 0 || std::isnan(t) || !everyRow)) {
    // Takes the limit set on the first machine or, without one, the number it used, and at least
    // 1, so that every refit has the same complexity.
    int latent = first->maxNofLatVecs > 0 ? first->maxNofLatVecs : first->nofLatentVectors();
    if (latent < 1) latent = 1;
    // With number=0 no correction runs, but the columns of the first fit are still written.
    for (int k = 1; k <= iterations; ++k) {
      if (info()) wrou(" Info> performing correction iteration #%d of %d \n", k, iterations);
      if (!correct(r, t, latent)) return 0;
    }
    if (!resultColumns(r)) return 0;
  }
  r.wrapper->setStats(r.labels, r.validation);
  KivString property(makeVekName(r.learnName.c_str(), -1, MKNAME_VALID));
  const char* given = geopst(cm_name);
  KivString modelName;
  if (given && *given) {
    modelName = KivString(given);
  } else {
    KivString m(r.learnName);
    m += "_mod";
    modelName = KivString(makeVekName(m.c_str(), -1, MKNAME_VALID));
  }
  if (info()) {
    const SVM::RegressionLabelSet* l = dynamic_cast<const SVM::RegressionLabelSet*>(r.labels.get());
    const SVM::RegressionLabelSet* v = dynamic_cast<const SVM::RegressionLabelSet*>(r.validation.get());
    wrou(" Info> %s model for property '%s' built for %d records. R2=%.2f Rmse=%.2f, Q2=%.2f Qmse=%.2f\n",
         SVM::ModelTypeNameFull[r.wrapper->model->modelType], property.c_str(), r.labels->size, l ? l->r2 : 0,
         l ? l->rmse : 0, v ? v->r2 : 0, v ? v->rmse : 0);
  }
  // Corrections replace r.fp, so the wrapper is given the current definition before it is stored.
  r.wrapper->setChemicalData(r.fp);
  KivStringVector descriptors(0);
  descriptors.append(makeColName(r.chemicals));
  r.wrapper->setColumnStats(property, descriptors, r.set.get(), r.y);
  // On failure the wrapper is still owned by r and is freed on return.
  if (!r.wrapper->makeShellVariable(modelName)) return 0;
  // The shell variable has the wrapper now; without this the destructor would delete it.
  r.wrapper = nullptr;
  return 1;
}

}  // namespace learnatom_cpp

// Turns running out of memory into a command error. Unwinding has already destroyed the AtomRun by
// then, but marks set on the molecules remain.
int vkLearnAtom() {
  try {
    return learnatom_cpp::learnAtom();
  } catch (const std::bad_alloc&) {
    return wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NNEW(%s,%d) in %s:%d", "double", 0, __FILE__,
                __LINE__);
  }
}
