// The built-in function Predict: models applied to chemicals (a table of
// the standard models, or one named standard model), to a numeric vector,
// and to the atoms of selected molecules. The table and per-atom forms
// need the model item and the atom-based predictors, which this
// configuration lacks; they answer "not supported" once their models are
// found.
#include <string>

#include "chem/model/chemdata.h"
#include "chem/shell/predmodel_services.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/io/read/rdmatrix.h"  // rdPredictionModels
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingText
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/vekpredmodel.h"  // predictor_num_predict

namespace fpredict {

const char kSyntax[] =
    "Syntax:\n Predict( <chem> ) => T_drug_hDf_logP_logS_PSA_vol\n Predict( <chem> <s_propName>|<P_model> ) => R #  "
    "\"DrugLikeness\",\"MoldHf\",\"MolLogP\",\"MolLogS\",\"MolPSA\",\"Volume\"\n Predict( <P_model> <R_vec> ) => "
    "r\n Predict( <as> <s_modelName>|<P_model> ) => R\n";

int wrongArguments() { return wrer("[3941] wrong arguments. %s", kSyntax); }

int count(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

// The standard models, read from s_vekhome when none are loaded.
bool standardModels() {
  if (!chemmodels().empty()) return true;
  const char* home = settingText("s_vekhome");
  int n = 0;
  rdPredictionModels(home ? home : "", &n);
  if (!chemmodels().empty()) return true;
  wrer("No models found in '%s'\n", home ? home : "");
  return false;
}

int byName(S_CMWD* w, const S_VAPTAY* chemicals, const char* name) {
  VekPredModel* model = loadStandardPredictionModel(name ? name : "");
  if (!model) return wrer("cannot find '%s' model\n", name ? name : "");
  const int n = count(chemicals);
  S_VADBAY* r = mkbfdbay1(n, 0, nullptr);
  if (!r) return wrongArguments();
  if (n) chemPredict(model, reinterpret_cast<ChemicalData* const*>(chemicals->pt), n, r->pt, 0);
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

}  // namespace fpredict

int f_pREDICT(S_CMWD* w) {
  using namespace fpredict;
  void* p = nullptr;
  void* q = nullptr;
  const char* text = nullptr;
  S_VASLAT* sel = nullptr;
  if (gefuar(0, "T(X)", &p)) return standardModels() ? notSupported() : 0;
  if (gefuar(0, "T(XF)", &p, &q)) return notSupported();
  if (gefuar(0, "D(Xs)", &p, &text)) return byName(w, static_cast<S_VAPTAY*>(p), text);
  if (gefuar(0, "d(FD)", &p, &q)) {
    if (count(static_cast<S_VAPTAY*>(p)) > 0) return ofVector(w, static_cast<S_VAPTAY*>(p), static_cast<S_VADBAY*>(q));
    return wrongArguments();
  }
  if (gefuar(0, "D(as)", &sel, &text)) {
    if (!loadStandardPredictionModel(text ? text : "")) return wrer("cannot find model %s\n", text ? text : "");
    return notSupported();
  }
  if (gefuar(0, "D(aF)", &sel, &p)) {
    if (!count(static_cast<S_VAPTAY*>(p))) return wrer("cannot find model %s\n", "");
    return notSupported();
  }
  return wrongArguments();
}
