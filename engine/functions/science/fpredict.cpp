// The built-in function Predict: models applied to chemicals (a table of
// the standard or the user's models, or one named standard model), to a
// numeric vector, and to the atoms of selected molecules, whose user
// fields carry the per-atom values during the call.
#include "engine/functions/science/fpredict.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"  // chemical_from_as_li
#include "chem/shell/chemlabels.h"     // assignAtomContribByModel
#include "chem/shell/predmodel_services.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/io/read/rdmatrix.h"         // rdPredictionModels
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // n_slat, slotBit
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingText
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"  // sh
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/pagegate.h"  // pageShownInstallPath
#include "learn/models/chempredict.h"  // chem_predict, atomBasePredict
#include "learn/models/vekpredmodel.h"  // predictor_num_predict
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace fpredict {

const char kSyntax[] =
    "Syntax:\n Predict( <chem> ) => T_drug_hDf_logP_logS_PSA_vol\n Predict( <chem> <s_propName>|<P_model> ) => R #  "
    "\"DrugLikeness\",\"MoldHf\",\"MolLogP\",\"MolLogS\",\"MolPSA\",\"Volume\"\n Predict( <P_model> <R_vec> ) => "
    "r\n Predict( <as> <s_modelName>|<P_model> ) => R\n";

int wrongArguments() { return wrer("[3941] wrong arguments. %s", kSyntax); }

int count(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

ChemicalData* const* itemsOf(const S_VAPTAY* p) { return reinterpret_cast<ChemicalData* const*>(p->pt); }

bool atomBased(const VekPredModel* m) { return m && m->fpStat && (m->fpStat->options & 0x40u); }

// The standard models, read from s_vekhome when none are loaded.
bool standardModels() {
  if (!chemmodels().empty()) return true;
  const char* home = settingText("s_vekhome");
  int n = 0;
  rdPredictionModels(home ? home : "", &n);
  if (!chemmodels().empty()) return true;
  wrer("No models found in '%s'\n", pageShownInstallPath(home));
  return false;
}

KivString columnName(const VekPredModel* m, const S_VAPTAY* models, int i, int n) {
  const char* name = predictor_get_name(m);
  if (name && *name) return KivString(name);
  std::string s = models->name;
  if (n > 1) s += std::to_string(i);
  return KivString(s.c_str());
}

// The table form: one row per chemical, one column per model.
int table(S_CMWD* w, const S_VAPTAY* chemicals, const S_VAPTAY* models, bool userModels) {
  S_VATB* t = mkbftb_from_pred(count(chemicals), models, userModels);
  if (!t) return wrongArguments();
  w->value = t;
  w->code = 0;  // every row
  if (!chem_predict(chemicals, models, t, userModels)) return wrongArguments();
  return 1;
}

int ofStandardModels(S_CMWD* w, const S_VAPTAY* chemicals) {
  if (!standardModels()) return 0;
  std::vector<VekPredModel*>& all = chemmodels();
  S_VAPTAY list{};
  // A standard model without a name is still given a column name.
  snprintf(list.name, sizeof list.name, "%s", "model");
  list.pt = reinterpret_cast<void**>(all.data());
  list.size = static_cast<int>(all.size());
  list.itemKind = PT_MODEL;
  return table(w, chemicals, &list, false);
}

// One real vector of per-atom values per chemical.
int atomVectors(S_CMWD* w, const S_VAPTAY* chemicals, const VekPredModel* model) {
  const int n = count(chemicals);
  GVector<NumVector<double> >* values = atomBasePredict(n, n ? itemsOf(chemicals) : nullptr, model);
  if (!values) return 0;
  S_VAPTAY* p = mkbfptay(n, PT_RVECTOR);
  if (!p) {
    delete values;
    return wrongArguments();
  }
  for (int i = 0; i < n; i++) p->pt[i] = new NumVector<double>((*values)[i]);
  delete values;
  w->type = WD_PARRAYCONST;
  w->code = PT_RVECTOR;
  w->value = p;
  return 1;
}

int byName(S_CMWD* w, const S_VAPTAY* chemicals, const char* name) {
  VekPredModel* model = loadStandardPredictionModel(name ? name : "");
  if (!model) return wrer("cannot find '%s' model\n", name ? name : "");
  if (atomBased(model)) return atomVectors(w, chemicals, model);
  const int n = count(chemicals);
  S_VADBAY* r = mkbfdbay1(n, 0, nullptr);
  if (!r) return wrongArguments();
  if (n) chemPredict(model, itemsOf(chemicals), n, r->pt, 0);
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

int ofVector(S_CMWD* w, const S_VAPTAY* models, const S_VADBAY* v) {
  unsigned char ok = 0;
  const double value = predictor_num_predict(models, v->pt ? v->size : 0, v->pt, &ok);
  if (!ok) return wrer("data don't match the model.\n");
  w->type = WD_REALCONST;
  w->real = value;
  w->code = static_cast<long>(value);
  return 1;
}

// The chemicals of the selected molecules, with the way back from each
// chemical atom to its engine atom.
struct AtomChemicals {
  std::vector<Chemical> owned;
  std::vector<ChemicalData*> items;
  std::vector<S_ATLI> atoms;
  std::vector<std::vector<int> > maps;
};

// Builds the chemicals of the slot and zeroes the user field of every
// selected atom, keeping the old values in atom order.
void gather(uint32_t bit, AtomChemicals* c, std::vector<float>* saved) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      c->atoms.emplace_back();
      c->maps.emplace_back();
      c->owned.push_back(chemical_from_as_li(bit, nullptr, ml, &c->maps.back(), true, HM_REMOVE, &c->atoms.back(),
                                             CF_ALTLOC, nullptr, nullptr));
      c->items.push_back(c->owned.back().data());
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      saved->push_back(a->uVal);
      a->uVal = 0;
    }
  }
}

void writeBack(const AtomChemicals& c, size_t k, int i, double value) {
  const std::vector<int>& map = c.maps[k];
  if (i >= static_cast<int>(map.size())) return;
  const int j = map[size_t(i)];
  if (j >= 0 && j < static_cast<int>(c.atoms[k].size()) && c.atoms[k][size_t(j)])
    c.atoms[k][size_t(j)]->uVal = static_cast<float>(value);
}

// Per-atom values into the user fields of the engine atoms; false when
// the model gives none.
bool predictAtoms(VekPredModel* model, const AtomChemicals& c) {
  const int n = static_cast<int>(c.items.size());
  if (atomBased(model)) {
    GVector<NumVector<double> >* values = atomBasePredict(n, c.items.data(), model);
    if (!values) return false;
    for (int k = 0; k < n; k++)
      for (int i = 0; i < (*values)[k].size(); i++) writeBack(c, size_t(k), i, (*values)[k][i]);
    delete values;
    return true;
  }
  if (!assignAtomContribByModel(model, c.items.data(), n, 0)) return false;
  for (int k = 0; k < n; k++) {
    ChemicalData* chem = c.items[size_t(k)];
    // Contributions are levels of 0..65533; the fields get them as color
    // chemical leaves them, as fractions.
    for (int i = 0; chem && i < chem->nAtoms(); i++) writeBack(c, size_t(k), i, chem->atom(i).tolerance / 65533.0);
  }
  return true;
}

// Reads the user fields of the selected atoms into the result and gives
// each its saved value back, in the order gather saved them.
S_VADBAY* collect(uint32_t bit, int slot, const std::vector<float>& saved) {
  S_VADBAY* r = mkbfdbay1(n_slat(4, slot), 0, nullptr);
  size_t k = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & bit) || k >= saved.size()) continue;
      if (r && static_cast<int>(k) < r->size) r->pt[k] = a->uVal;
      a->uVal = saved[k++];
    }
  }
  return r;
}

int ofAtoms(S_CMWD* w, int slot, VekPredModel* model) {
  const uint32_t bit = slotBit(slot);
  AtomChemicals c;
  std::vector<float> saved;
  gather(bit, &c, &saved);
  const bool ok = predictAtoms(model, c);
  // The user fields are restored on failure as well.
  S_VADBAY* r = collect(bit, slot, saved);
  if (!ok) return wrer("cannot calculate atom-based values\n");
  if (!r) return wrongArguments();
  w->type = WD_RARRAYCONST;
  w->value = r;
  return 1;
}

}  // namespace fpredict

S_VATB* mkbftb_from_pred(int n, const S_VAPTAY* models, bool userModels) {
  using namespace fpredict;
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull()) return nullptr;
  const int m = count(models);
  for (int i = 0; i < m; i++) {
    const VekPredModel* model = static_cast<const VekPredModel*>(models->pt[i]);
    const bool atom = atomBased(model);
    if (atom && !userModels) continue;
    const KivString name = columnName(model, models, i + 1, m);
    const bool made = atom ? t.addParrayColumn(name, PT_RVECTOR, -1) != nullptr : t.addRarrayColumn(name, -1) != nullptr;
    if (!made) return nullptr;
  }
  return t.record();
}

int f_pREDICT(S_CMWD* w) {
  using namespace fpredict;
  void* p = nullptr;
  void* q = nullptr;
  const char* text = nullptr;
  S_VASLAT* sel = nullptr;
  if (gefuar(0, "T(X)", &p)) return ofStandardModels(w, static_cast<S_VAPTAY*>(p));
  if (gefuar(0, "T(XF)", &p, &q)) return table(w, static_cast<S_VAPTAY*>(p), static_cast<S_VAPTAY*>(q), true);
  if (gefuar(0, "D(Xs)", &p, &text)) return byName(w, static_cast<S_VAPTAY*>(p), text);
  if (gefuar(0, "d(FD)", &p, &q)) {
    if (count(static_cast<S_VAPTAY*>(p)) > 0) return ofVector(w, static_cast<S_VAPTAY*>(p), static_cast<S_VADBAY*>(q));
    return wrongArguments();
  }
  if (gefuar(0, "D(as)", &sel, &text)) {
    VekPredModel* model = loadStandardPredictionModel(text ? text : "");
    if (!model) return wrer("cannot find model %s\n", text ? text : "");
    return ofAtoms(w, fnSlotOf(sel), model);
  }
  if (gefuar(0, "D(aF)", &sel, &p)) {
    const S_VAPTAY* models = static_cast<S_VAPTAY*>(p);
    if (!count(models)) return wrer("cannot find model %s\n", "");
    return ofAtoms(w, fnSlotOf(sel), static_cast<VekPredModel*>(models->pt[0]));
  }
  return wrongArguments();
}
