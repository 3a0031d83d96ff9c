// Prediction on chemicals: input tables and fingerprint vectors of
// chemical arrays, one value per chemical (chemPredict) or per atom
// (atomBasePredict), the result columns of Predict (chem_predict), and the
// formal charges of two atom-level pKa models.
#include "learn/models/chempredict.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/eval/typedesc.h"
#include "base/values/kivbitset.h"
#include "base/values/kivmap.h"
#include "base/values/kivvariant.h"
#include "chem/fingerprints/countfpset.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/atomcodes.h"
#include "chem/model/bondorders3d.h"  // norm_rules
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/fingerprints.h"
#include "chem/shell/chemlabels.h"  // markAllAtomsForPrediction
#include "chem/shell/predmodel_services.h"
#include "engine/objects/model/objtree.h"  // S_AT_
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "learn/data/tablevectorset.h"
#include "learn/models/labelset.h"
#include "learn/models/kernel.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/svmmodels.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/vektable.h"

namespace chempredict_cpp {

// Runs stored models on chemicals and turns the answers into values, result columns or charges.
// Inputs come either from a table with a mol column, whose missing columns computeMissing fills,
// or straight from the model's fingerprint definition. chemPredict chooses by model type,
// atomBasePredict works per atom, and chem_predict spreads a list of models over result columns.
// The charge code sits on top of atomBasePredict: it predicts on a working copy, charges one site,
// predicts again, and writes to the target at the end. The model's progress field is shared state,
// so each run sets it before calling predict.
const unsigned kQuiet = 0x40000;
// Option bits of a fingerprint definition, whereas kQuiet is a bit of the caller's flags argument.
// kFixedSize selects the 2048-bit fingerprints, kEmptyIsZero makes predictRegression give 0 to a
// chemical without features, and kAtomLevel tells chem_predict that the model yields a vector per
// chemical.
const uint32_t kFixedSize = 0x4, kEmptyIsZero = 0x8, kAtomLevel = 0x40;

GVector<int> allRows(int n) {
  GVector<int> v(n > 0 ? n : 0);
  for (int i = 0; i < v.size(); ++i) v.r(i) = i;
  return v;
}

GVector<ChemicalData*> listOf(ChemicalData* const* chemicals, int n) {
  GVector<ChemicalData*> v(n > 0 ? n : 0);
  for (int i = 0; i < v.size(); ++i) v.r(i) = chemicals[i];
  return v;
}

// The table of step 1: one row per chemical in the column mol.
VekTable chemicalTable(ChemicalData* const* chemicals, int n) {
  VekTable t;
  t.make(n);
  // The column takes the records over: each gets a reference of its own.
  std::vector<Chemical> records;
  for (int i = 0; i < n; ++i) {
    if (chemicals[i]) ++chemicals[i]->refCount;
    records.push_back(Chemical(chemicals[i]));
  }
  // On failure the table is killed and returned null, so callers test isNull() before anything
  // else.
  if (!t.addParrayColumn(KivString("mol"), records, -1)) t.kill();
  return t;
}

// Missing inputs computed from their formulas. 1 done, 0 a formula that
// does not parse or store (*text and *name then say which), -1 an input
// without formula.
int computeMissing(VekTable& table, const VekPredModel* model, NumVector<int>& match, KivString* text,
                   KivString* name) {
  TableSignature need = model->requiredColumns();
  // match[k] is the table column that serves input k; a negative entry, or one past the end of
  // match, means the input still has to be computed.
  match = table.signature().matchNamesAndTypesIn(need);
  for (int k = 0; k < need.nofArgs(); ++k) {
    if (k < match.size() && match[k] >= 0) continue;
    KivString hex = model->getColEval(k);
    if (hex.isEmpty()) return -1;
    *name = k < need.argNames.size() ? need.argNames[k] : KivString();
    *text = KivString::fromHexPairs(hex, 0);
    VekTableEval eval(table);
    if (!eval.setExpression(text->c_str())) return 0;
    if (!table.addRarrayColumn(*name, -1)) return 0;
    // The new column is the last one, so its index is nCol - 1 and the indexes already in match
    // stay valid.
    int column = table.record()->nCol - 1;
    if (match.size() <= k) match.resize(k + 1);
    match.r(k) = column;
    if (!table.setVariantColumn(column, eval.evalEachRow(), 1)) return 0;
  }
  return 1;
}

void zeros(double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = 0.0;
}

// Counts as success: the caller gets 1 and a zero for each chemical, and the warning appears only
// when l_warn is on.
int cannotApply(double* out, int n) {
  zeros(out, n);
  if (settingOn("l_warn")) wrwarn(" Warning> chemical monitor does not support this type of model\n");
  return 1;
}

// Builds the table, completes it, turns it into vectors and copies the predictions to out. An
// inapplicable model gives zeros and 1; an input that cannot be computed gives an error message.
int predictRegression(const VekPredModel* model, ChemicalData* const* chemicals, int n, double* out) {
  VekTable table = chemicalTable(chemicals, n);
  if (table.isNull()) return 0;
  if (checkModelVsTable(table, model) == 2) {
    table.kill();
    return cannotApply(out, n);
  }
  NumVector<int> match;
  KivString text, name;
  if (computeMissing(table, model, match, &text, &name) != 1) {
    table.kill();
    return wrer("[3895] cannot evaluate '%s' for column %s\n", text.c_str(), name.c_str());
  }
  URefPointer<VectorSet> x(VekTableVectorSet::createVectorSet(table, nullptr, allRows(n), model->fpStat, match,
                                                              NumVector<double>(), KN_None));
  table.kill();
  if (!x) return 0;
  // labels owns the set; l is the same object under its concrete type, kept to read predicted, and
  // is valid only while labels lives.
  SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(n);
  URefPointer<SVM::LabelSet> labels(l);
  SVM::PredictionModel* m = model->model.get();
  m->progress = nullptr;
  if (!m->predict(x, labels) || l->predicted.size() != n) return 0;
  for (int i = 0; i < n; ++i) out[i] = l->predicted[i];
  // Applies only when the fingerprint is the model's single input. A regression gives its constant
  // term even for an all-zero vector, and this step replaces that with 0.
  if (model->columns.size() == 1 && model->fpStat && (model->fpStat->options & kEmptyIsZero)) {
    int dim = x->vectorDim();
    NumVector<double> v(dim > 0 ? dim : 0);
    for (int k = 0; k < n; ++k) {
      // A row that cannot be read keeps the value the model predicted.
      if (dim <= 0 || !x->asRVector(k, v.refData(), dim)) continue;
      double sum = 0;
      // The last 64 components are left out of the test: with dim 100 only components 0 to 35
      // count. ceil lifts a small fraction to a whole 1, so 0.2 is enough to keep the prediction.
      for (int j = 0; j < dim - 64; ++j) sum += std::ceil(v[j]);
      if (sum == 0) out[k] = 0.0;
    }
  }
  return 1;
}

// Hands out the raw decision values, not class labels. Vectors are made directly from the
// definition, so a model with other or further input columns gets the zeros of cannotApply.
int predictClassifier(const VekPredModel* model, ChemicalData* const* chemicals, int n, double* out,
                      unsigned flags) {
  if (!model->fpStat || model->columns.size() != 1) return cannotApply(out, n);
  SVM::PredictionModel* m = model->model.get();
  // The model dictates the representation it is fed, bit sets or counts; createVectorSetFpstat
  // returns null for a kind it does not build.
  int kind = m->patternType();
  URefPointer<VectorSet> x(createVectorSetFpstat(VectorSet::PatternType(kind), model->fpStat, chemicals, n));
  if (!x) return wrer("unsupported pattern type %d\n", kind);
  SVM::ClassifierLabelSet* l = new SVM::ClassifierLabelSet(n);
  URefPointer<SVM::LabelSet> labels(l);
  bool quiet = (flags & kQuiet) != 0;
  if (!quiet) rdots("Predicting", n);
  m->progress = quiet ? nullptr : rdots;
  bool done = m->predict(x, labels);
  // The model outlives this call, so the callback is taken out again before any return that
  // follows.
  m->progress = nullptr;
  if (!quiet) rdots("\n", -1);
  if (!done || l->decisionValues.size() != n) return 0;
  for (int i = 0; i < n; ++i) out[i] = l->decisionValues[i];
  return 1;
}

// ---- formal charges from the pKa models

struct ChargeState {
  // Predictions and trial charges happen on this copy; the target is written only after the last
  // pass.
  Chemical copy;
  // One flag per atom of the copy, set when a charge is reset or assigned here. Only flagged atoms
  // are written back, so charges altered by normalise alone stay in the copy.
  std::vector<char> changed;
};

// Charge in whole units, while common.charge is stored in twelfths: 12 reads as 1, -12 as -1.
// Without an explicit charge it is the bond order sum above V(), never below 0: a sum of 4 with
// V() of 3 gives 1, and for element 5 the same numbers give -1.
int excessCharge(const S_KIV_AT& a) {
  if (a.flags & AT_CHARGE_GIVEN) return a.common.charge / 12;
  int excess = int(a.bondOrderSum) - a.V();
  if (excess < 0) excess = 0;
  return a.element() == 5 ? -excess : excess;
}

void normalise(Chemical& c) {
  // The rule table ends at a null pattern. Rules run in table order, each on the result of the
  // earlier ones, and only those with the lowest flag bit set take part.
  for (int k = 0; norm_rules[k].pattern; ++k) {
    if (!(norm_rules[k].ruleFlags & 1)) continue;
    Chemical pattern(KivString(norm_rules[k].pattern), nullptr);
    Chemical replacement(KivString(norm_rules[k].replacement), nullptr);
    if (pattern.isNull() || replacement.isNull()) continue;
    // The derived data are rebuilt only after a rule has really replaced something, and before the
    // next rule is matched.
    if (c->replaceExact(pattern, replacement, 0, false)) c->processChemical_new(true);
  }
}

void setShellCharge(const std::vector<std::vector<S_AT_*>>* lists, const std::vector<std::vector<int>>* maps, int i,
                    int atom, int twelfths) {
  // The lists are optional, and an atom without an entry is skipped silently. Example: with
  // maps[0][3] equal to 7, a charge on atom 3 of chemical 0 goes to lists[0][7]; a negative map
  // entry means there is no such atom.
  if (!lists || !maps || size_t(i) >= lists->size() || size_t(i) >= maps->size()) return;
  const std::vector<int>& map = (*maps)[size_t(i)];
  if (size_t(atom) >= map.size()) return;
  int engine = map[size_t(atom)];
  const std::vector<S_AT_*>& list = (*lists)[size_t(i)];
  if (engine >= 0 && size_t(engine) < list.size() && list[size_t(engine)])
    list[size_t(engine)]->fcharge12 = static_cast<signed char>(twelfths);
}

// The per-atom values of the copy under the model, stored in the atoms'
// value slots; false unless one value per atom came back.
bool siteValues(ChemicalData* c, const VekPredModel* model, NumVector<double>& v) {
  ChemicalData* one[1] = {c};
  GVector<NumVector<double> >* values = atomBasePredict(1, one, model);
  // Anything but exactly one value per atom is refused, because the values are matched to atoms by
  // index alone.
  bool ok = values && values->size() == 1 && (*values)[0].size() == c->nAtoms();
  if (ok) v = (*values)[0];
  // atomBasePredict returns a heap object that belongs to its caller, so it is deleted on the
  // failing path as well.
  delete values;
  if (!ok) return false;
  for (int a = 0; a < c->nAtoms(); ++a) c->atom(a).partialCharge = float(v[a]);
  return true;
}

// One changed site: the charge (twelfths), the explicit mark, one
// hydrogen more or less when the count is stored.
void chargeSite(ChargeState& s, int atom, int sign) {
  // The charge is replaced, not added to: sign 1 stores 12, sign -1 stores -12. The explicit mark
  // makes excessCharge read this value from now on.
  S_KIV_AT& a = s.copy->atom(atom);
  a.common.charge = static_cast<int8_t>(12 * sign);
  a.flags |= AT_CHARGE_GIVEN;
  // A stored count of 2 becomes 3 with sign 1 and 1 with sign -1. A count of 0 is left alone,
  // which also keeps the unsigned field from wrapping below zero.
  if (a.hStored > 0) a.hStored = static_cast<uint8_t>(int(a.hStored) + sign);
  s.changed[size_t(atom)] = 1;
  // The next prediction reads this copy, so aromaticity has to be brought up to date first when
  // the atom lies in a ring.
  if (a.ringSize(0) > 0) s.copy->recalcAromaticity();
}

// The charges of one chemical; -1 when a prediction fails.
int chargeChemical(VekPredModel* acid, VekPredModel* base, ChemicalData* target, double pH, int i,
                   const std::vector<std::vector<S_AT_*>>* lists, const std::vector<std::vector<int>>* maps) {
  // Returns the number of charges placed, not counting the resets to zero. Atoms of the copy and
  // of the target are paired by index throughout.
  ChargeState s;
  ++target->refCount;  // the handle adopts a reference: give it one of its own
  s.copy = Chemical(target).makeCopy();
  if (s.copy.isNull()) return 0;
  normalise(s.copy);
  ChemicalData* c = s.copy.data();
  int n = c->nAtoms();
  s.changed.assign(size_t(n), 0);
  std::vector<char> paired(size_t(n), 0);
  for (int b = 0; b < c->nBonds(); ++b) {
    int x = c->bond(b).atomA, y = c->bond(b).atomB;
    if (x >= n || y >= n) continue;
    // Bonded neighbours with opposite charges of equal size, such as +1 next to -1, cancel each
    // other. They are marked here so that the reset below leaves them as drawn.
    int qx = excessCharge(c->atom(x)), qy = excessCharge(c->atom(y));
    if (qx != 0 && qx == -qy) paired[size_t(x)] = paired[size_t(y)] = 1;
  }
  for (int a = 0; a < n; ++a) {
    S_KIV_AT& at = c->atom(a);
    if (paired[size_t(a)] || excessCharge(at) == 0) continue;
    int computed = int(at.bondOrderSum) - at.V();
    if (computed < 0) computed = 0;
    if (at.element() == 5) computed = -computed;
    // Drops an explicit charge that the bonds do not account for, so that the models start from
    // the neutral form. With a bond order sum of 3, V() of 3 and charge 12 the computed charge is
    // 0 and the 12 goes; with a sum of 4 it is 1, which matches 12, and the charge stays.
    if (computed * 12 != at.common.charge && (at.flags & AT_CHARGE_GIVEN)) {
      at.common.charge = 0;
      at.flags &= ~AT_CHARGE_GIVEN;
      s.changed[size_t(a)] = 1;
      setShellCharge(lists, maps, i, a, 0);
    }
  }
  c->recalcAromaticity();
  int count = 0, pass = 0;
  // Both models run anew in each pass, because a charge placed on one site can shift the values of
  // the others. Ten passes is the limit; pass reaches 10 only when no break ended the loop, which
  // the warning at the end relies on.
  for (; pass < 10; ++pass) {
    NumVector<double> bv, av;
    // A failure returns before the target's atoms are written. The shell atoms in lists are
    // updated at once, so they already hold the charges of earlier passes.
    if (!siteValues(c, base, bv)) return -1;
    // Strongest base: the atom with the largest positive value, or -1 if there is none. On a tie
    // the lower index wins.
    int bs = -1;
    for (int a = 0; a < n; ++a)
      if (bv[a] > 0 && (bs < 0 || bv[a] > bv[bs])) bs = a;
    if (!siteValues(c, acid, av)) return -1;
    // Strongest acid: the smallest value below 100. Zero is skipped because atomBasePredict gives
    // 0 to atoms without features.
    int as = -1;
    for (int a = 0; a < n; ++a)
      if (av[a] != 0 && av[a] < 100 && (as < 0 || av[a] < av[as])) as = a;
    double B = bs >= 0 ? bv[bs] : 0, A = as >= 0 ? av[as] : 100;
    // Of the two candidates the one farther from the pH goes first: B - pH > pH - A is the same as
    // B + A > 2 * pH. At pH 7.4 with B 9.5 and A 4.2 the sum 13.7 is below 14.8, so the acid is
    // charged; with A 6.0 the sum is 15.5 and the base is.
    if (bs >= 0 && B > pH && (as < 0 || B + A > 2 * pH)) {
      chargeSite(s, bs, 1);
      setShellCharge(lists, maps, i, bs, 12);
      ++count;
      continue;
    }
    // Ends the loop once no acid lies below the pH or the base side is not outweighed. Reaching
    // the next line therefore means the acid loses its hydrogen.
    if (as < 0 || A >= pH || (bs >= 0 && B + A >= 2 * pH)) break;
    chargeSite(s, as, -1);
    setShellCharge(lists, maps, i, as, -12);
    ++count;
  }
  for (int a = 0; a < n && a < target->nAtoms(); ++a) {
    if (!s.changed[size_t(a)]) continue;
    S_KIV_AT& t = target->atom(a);
    // The old charge must be read before it is overwritten, since the hydrogen count changes by
    // the difference.
    int before = t.common.charge / 12;
    t.common.charge = c->atom(a).common.charge;
    // The mark is set for a charge reset to 0 too, so that the zero counts as given and is not
    // derived from the bonds again.
    t.flags |= AT_CHARGE_GIVEN;
    // From charge 0 to 12 a count of 2 becomes 3; from 12 back to 0 a count of 3 becomes 2.
    if (t.hStored > 0) t.hStored = static_cast<uint8_t>(int(t.hStored) + t.common.charge / 12 - before);
  }
  target->recalcAromaticity();
  target->autoAssignChirality(nullptr, nullptr, 0, 0);
  if (pass == 10 && settingOn("l_warn")) wrwarn(" Warning> too many iterations in formal charge assignment");
  return count;
}

}  // namespace chempredict_cpp

using namespace chempredict_cpp;

VectorSet* createVectorSetFpstat(VectorSet::PatternType kind, S_FP_STAT* def, ChemicalData* const* chemicals, int n) {
  if (!def || n < 0) return nullptr;
  if (kind == VectorSet::BitVector) {
    CArrayPatternSet<KivBitSet>* set = new CArrayPatternSet<KivBitSet>(n);
    for (int i = 0; i < n; ++i) {
      ChemicalData* c = chemicals[i];
      if (def->options & kFixedSize) {
        // One zeroed 32-bit word per 32 bits, 64 in all. A null chemical leaves them untouched and
        // so yields an empty bit set, keeping item i in step with chemical i.
        std::vector<int32_t> words(2048 / 32, 0);
        if (c) fingerprints_range(0, atom_sim_map2, bond_sim_map, c, words.data(), 1, 6, 2048, false, nullptr, -1);
        set->refVector(i) = KivBitSet(2048, 2048 / 32, reinterpret_cast<const uint32_t*>(words.data()));
      } else {
        int bits = def->nbits();
        // Only presence survives in a bit set: a feature counted three times sets its bit just as
        // one counted once.
        std::vector<float> counts(size_t(bits > 0 ? bits : 0), 0.0f);
        if (c && bits > 0) def->fp(c, counts.data(), nullptr, -1, 0, 0);
        KivBitSet b(bits);
        for (int k = 0; k < bits; ++k)
          if (counts[size_t(k)] != 0) b.setBit(k);
        set->refVector(i) = b;
      }
    }
    return set;
  }
  if (kind == VectorSet::RVector || kind == VectorSet::IVector || kind == VectorSet::FloatVector) {
    CountChemFP_PS* set = new CountChemFP_PS(n);
    // The three numeric kinds share one count set, built from the definition over all the
    // chemicals in order.
    set->init(def, listOf(chemicals, n), allRows(n), nullptr);
    return set;
  }
  return nullptr;
}

VekTable tableForModel(const S_VAPTAY* chemicals, const VekPredModel* model, NumVector<int>* columns) {
  int n = chemicals && chemicals->pt ? chemicals->size : 0;
  VekTable table = chemicalTable(reinterpret_cast<ChemicalData* const*>(chemicals ? chemicals->pt : nullptr), n);
  // A null list has already become n = 0. Without a model there is nothing to complete, so the
  // table is released and a null one returned.
  if (table.isNull() || !model) return table.kill(), VekTable();
  if (checkModelVsTable(table, model) == 2) {
    table.kill();
    return VekTable();
  }
  NumVector<int> match;
  KivString text, name;
  if (computeMissing(table, model, match, &text, &name) != 1) {
    table.kill();
    return VekTable();
  }
  // Written only on success; after a null table the caller's vector is unchanged.
  if (columns) *columns = match;
  return table;
}

URefPointer<VectorSet> vectorSetForChemarray(const S_VAPTAY* chemicals, const VekPredModel* model,
                                             GVector<S_FP_UNKNOWN>* chainMaps) {
  int n = chemicals && chemicals->pt ? chemicals->size : 0;
  ChemicalData* const* chems = reinterpret_cast<ChemicalData* const*>(chemicals ? chemicals->pt : nullptr);
  if (!model) return URefPointer<VectorSet>();
  // With a fingerprint as the only input the table is bypassed. chainMaps is passed on only here;
  // the table route below does not use it.
  if (model->fpStat && model->columns.size() == 1) {
    CountChemFP_PS* set = new CountChemFP_PS(n);
    set->init(model->fpStat, listOf(chems, n), allRows(n), chainMaps);
    return URefPointer<VectorSet>(set);
  }
  NumVector<int> match;
  VekTable table = tableForModel(chemicals, model, &match);
  if (table.isNull()) {
    wrer("cannot callculate descriptors for the model '%s'. Maybe external column has been used?\n",
         predictor_get_name(model));
    return URefPointer<VectorSet>();
  }
  URefPointer<VectorSet> x(VekTableVectorSet::createVectorSet(table, nullptr, allRows(n), model->fpStat, match,
                                                              NumVector<double>(), KN_None));
  table.kill();
  return x;
}

int chemPredict(VekPredModel* model, ChemicalData* const* chemicals, int n, double* out, unsigned flags) {
  if (!model || !model->model || n < 0) return 0;
  // Other model types return 0 without touching out.
  switch (model->model->modelType) {
    case SVM::PlsRegression: return predictRegression(model, chemicals, n, out);
    case SVM::KernelClassifier: return predictClassifier(model, chemicals, n, out, flags);
    default: return 0;
  }
}

GVector<NumVector<double> >* atomBasePredict(int n, ChemicalData* const* chemicals, const VekPredModel* model) {
  if (!model || !model->model || !model->fpStat || n < 0) return nullptr;
  std::vector<int> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) rows[size_t(i)] = i;
  // Comes first because its result, the total number of marked atoms, sizes both the vector set
  // and the labels.
  int m = markAllAtomsForPrediction(chemicals, n, rows);
  GVector<ChemicalData*> chems = listOf(chemicals, n);
  CountAtomChemFP_PS* set = new CountAtomChemFP_PS(m);
  URefPointer<VectorSet> x(set);
  set->init(model->fpStat, chems, allRows(n));
  SVM::RegressionLabelSet* l = new SVM::RegressionLabelSet(m);
  URefPointer<SVM::LabelSet> labels(l);
  SVM::PredictionModel* pm = model->model.get();
  pm->progress = rdots;
  bool done = pm->predict(x, labels);
  pm->progress = nullptr;
  if (!done || l->predicted.size() != m) return nullptr;
  // A separate copy, so that zeroing entries below does not alter the label set.
  NumVector<double> v = l->predicted.makeCopy();
  int dim = x->vectorDim();
  NumVector<double> buf(dim > 0 ? dim : 0);
  for (int k = 0; k < m; ++k) {
    double sum = 0;
    if (dim > 0 && x->asRVector(k, buf.refData(), dim))
      for (int j = 0; j < dim; ++j) sum += buf[j];
    // An atom whose features sum to 0 gets 0 instead of the model's constant term. An unreadable
    // vector also leaves sum at 0, unlike in predictRegression, where such a row keeps its
    // prediction.
    if (sum == 0) v.r(k) = 0.0;
  }
  GVector<NumVector<double> >* out = new GVector<NumVector<double> >(n > 0 ? n : 0);
  int next = 0;
  for (int i = 0; i < n; ++i) {
    int atoms = chemicals[i] ? chemicals[i]->nAtoms() : 0;
    NumVector<double> one(atoms);
    // Cuts the flat result into pieces in chemical order: with 3 and 2 atoms the first takes v[0]
    // to v[2], the second v[3] and v[4]. A null chemical gets an empty vector and uses up nothing.
    for (int a = 0; a < atoms; ++a) one.r(a) = next < m ? v[next++] : 0.0;
    out->r(i) = one;
  }
  return out;
}

int chem_predict(const S_VAPTAY* chemicals, const S_VAPTAY* models, S_VATB* result, bool atomLevel) {
  int n = chemicals && chemicals->pt ? chemicals->size : 0;
  ChemicalData* const* chems = reinterpret_cast<ChemicalData* const*>(chemicals ? chemicals->pt : nullptr);
  // c counts result columns and k counts models. They drift apart when atom-level models are
  // skipped: per-chemical, atom-level, per-chemical without atomLevel fill columns 0 and 1.
  int c = 0;
  for (int k = 0; models && models->pt && k < models->size; ++k) {
    VekPredModel* m = static_cast<VekPredModel*>(models->pt[k]);
    // A missing model keeps its column (of initial values) in the table.
    if (!m) {
      ++c;
      continue;
    }
    bool atom = m->fpStat && (m->fpStat->options & kAtomLevel);
    if (!atom) {
      // Setting the lowest bit makes the comparison ignore it in the column's type word.
      if (result && c < result->nCol && (result->tbty[c] | 1) == WD_RARRAY) {
        S_VADBAY* column = static_cast<S_VADBAY*>(result->tb[c]);
        // A column shorter than n is passed over, since chemPredict writes n values. Its result is
        // not examined, so a failing per-chemical model does not stop the ones after it.
        if (column->size >= n) chemPredict(m, chems, n, column->pt, 0);
      }
      ++c;
      continue;
    }
    if (!atomLevel) continue;
    GVector<NumVector<double> >* values = atomBasePredict(n, chems, m);
    if (!values) return 0;
    if (result && c < result->nCol && (result->tbty[c] | 1) == WD_PARRAY) {
      S_VAPTAY* column = static_cast<S_VAPTAY*>(result->tb[c]);
      for (int i = 0; i < n && i < column->size; ++i) {
        // The column owns its vectors: the old one is freed before a newly allocated one takes the
        // slot.
        if (column->pt[i]) pitem_free(PT_RVECTOR, column->pt[i]);
        column->pt[i] = new NumVector<double>((*values)[i]);
      }
    }
    delete values;
    ++c;
  }
  return 1;
}

// The learning models whose prediction is a sum over fingerprint
// features: the linear ones, and kernel machines with the dot kernel.
bool spreadsOverFeatures(const SVM::PredictionModel* m) {
  switch (m->modelType) {
    case SVM::PlsRegression:
    case SVM::PcRegression:
    case SVM::BayesianClassifier:
    case SVM::LinearRegression: return true;
    case SVM::KernelClassifier:
    case SVM::KernelRegression: {
      // With the dot kernel the sum over support vectors folds into one weight per feature; other
      // kernels do not allow that. The cast also turns away an object whose class does not fit its
      // type tag.
      const SVM::SVMPredictionModel* k = dynamic_cast<const SVM::SVMPredictionModel*>(m);
      return k && k->kernel.get() && k->kernel->kernelType == SVM::DotKernel;
    }
    default: return false;
  }
}

// Relative to b, but never tighter than 2.2e-15 absolute. Near 3.4e38 the tolerance is about
// 7.6e23.
bool same(double a, double b) { return std::fabs(a - b) <= 2.220446049250313e-15 * std::fmax(1.0, std::fabs(b)); }

S_FP_STAT* modelFragmentWeights(const VekPredModel* model, bool occupancy, std::vector<double>* weights) {
  if (!model || !model->model || !spreadsOverFeatures(model->model.get())) return nullptr;
  // The returned definition is the model's own, not a copy. weights is filled only when the result
  // is not null.
  S_FP_STAT* def = model->fpStat;
  if (!def || (def->options & kFixedSize)) return nullptr;
  // A definition that never saw weights has its range still inverted.
  if (same(def->weightMin, 3.4028234663852886e38) && same(def->weightMax, -3.4028234663852886e38)) return nullptr;
  const int bits = def->nbits();
  weights->assign(size_t(bits > 0 ? bits : 0), 0.0);
  if (occupancy) {
    // For occupancy each feature weighs 1, whatever the model learned.
    std::fill(weights->begin(), weights->end(), 1.0);
    return def;
  }
  // Features beyond the model's weights weigh nothing.
  const NumVector<double> w = model->model->linearWeights();
  for (int k = 0; k < bits && k < w.size(); ++k) (*weights)[size_t(k)] = w[k];
  return def;
}

// Weak: test programs of the charge command put recorders in its place.
__attribute__((weak)) int setFChargePkaChemArray_h2(VekPredModel* acid, VekPredModel* base, int n,
                                                    ChemicalData* const* chemicals, double pH,
                                                    const std::vector<std::vector<S_AT_*>>* lists,
                                                    const std::vector<std::vector<int>>* maps, unsigned flags) {
  if (!acid || !base || n <= 0) return 0;
  bool quiet = (flags & kQuiet) != 0;
  if (!quiet) rdots("Assigning formal charges", n);
  int total = 0;
  for (int i = 0; i < n; ++i) {
    if (chemicals[i]) {
      int set = chargeChemical(acid, base, chemicals[i], pH, i, lists, maps);
      // A failure ends the whole run with 0, though chemicals handled earlier keep their new
      // charges.
      if (set < 0) {
        if (!quiet) rdots("\n", -1);
        return 0;
      }
      total += set;
    }
    // A nonzero answer from rdots stops the run, and the count so far is returned. A quiet run
    // never asks.
    if (!quiet && rdots(".", i)) {
      rdots("\n", -1);
      return total;
    }
  }
  if (!quiet) rdots("\n", -1);
  return total;
}
