// Name and Nof of prediction-model parrays: the sub-column names of a
// model's inputs, its statistics names, and the count of latent vectors of
// a PLS regression model (shared with Vector, which copies one of them).
#include "engine/functions/objects/fnmodel.h"

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/regressionmachine.h"
#include "learn/models/vekpredmodel.h"
#include "tables/shell/pitem.h"

// The Name forms of the dispatcher's list.
int nameWrongArguments();

namespace fnmodel {

const S_VAPTAY* parrayOf(long long* slot) { return fnSlotPointer<const S_VAPTAY*>(slot[0]); }

int noModels(const S_VAPTAY* p) { return wrer("[3993] %s does not contain models", p ? p->name : ""); }

// The texts as a new scratch string array in the function word.
int textsResult(S_CMWD* w, const KivStringVector& texts) {
  S_VASTAY* r = mkbfstay(texts.size());
  if (!r) return 0;
  for (int i = 0; i < texts.size(); i++)
    if (!(r->pt[i] = bstrdup(texts[i].isNull() ? "" : texts[i].c_str()))) return 0;
  w->type = WD_SARRAYCONST;
  w->value = r;
  return 1;
}

}  // namespace fnmodel

VekPredModel* firstModelOf(const S_VAPTAY* p) {
  if (!p || p->itemKind != PT_MODEL || !p->pt || p->size < 1) return nullptr;
  return static_cast<VekPredModel*>(p->pt[0]);
}

const GVector<NumVector<double> >* plsLatentVectors(const S_VAPTAY* p) {
  const VekPredModel* m = firstModelOf(p);
  if (!m) {
    fnmodel::noModels(p);
    return nullptr;
  }
  const SVM::PredictionModel* learnt = m->model.get();
  if (!learnt || learnt->modelType != SVM::PlsRegression) {
    int type = learnt ? learnt->modelType : SVM::UnknownModel;
    if (type < 0 || type > SVM::LinearRegression) type = SVM::UnknownModel;
    wrer("Bad model type '%s'. PLS regression is expeced\n", SVM::ModelTypeNameFull[type]);
    return nullptr;
  }
  // A PLS regression model is always a regression model with its scores.
  return &static_cast<const SVM::RegressionModel*>(learnt)->scores;
}

int nameModelColumns(S_CMWD* w, long long* slot) {
  const S_VAPTAY* p = fnmodel::parrayOf(slot);
  // Only a single model names its columns; no later form takes a model
  // with "column".
  if (!p || p->size != 1 || !firstModelOf(p)) return nameWrongArguments();
  const VekPredModel* m = firstModelOf(p);
  KivStringVector names(0);
  for (int i = 0; i < m->columns.size(); i++) {
    KivStringVector sub = m->getColSubnames(i);
    for (int k = 0; k < sub.size(); k++) names.append(sub[k]);
  }
  return fnmodel::textsResult(w, names);
}

int nameModelStatistics(S_CMWD* w, long long* slot) {
  const S_VAPTAY* p = fnmodel::parrayOf(slot);
  const VekPredModel* m = firstModelOf(p);
  if (!m) return fnmodel::noModels(p);
  if (m->statNames.isNull()) return wrer("[3995] no statistics saved in model %s", p->name);
  return fnmodel::textsResult(w, m->statNames);
}

int nofLatentVectors(S_CMWD* w, long long* slot) {
  const GVector<NumVector<double> >* v = plsLatentVectors(fnmodel::parrayOf(slot));
  if (!v) return 0;
  w->code = v->size();
  w->real = static_cast<double>(v->size());
  return 1;
}
