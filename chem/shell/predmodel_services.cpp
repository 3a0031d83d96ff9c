// Weak least form of what the chemistry shell asks of the prediction
// models beyond the model folder (learn/models/modelfolder.cpp) and the
// chemical prediction (learn/models/chempredict.cpp): the charge standard
// models are not looked up.
#include "chem/shell/predmodel_services.h"

#include "base/values/kivpointer.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"

__attribute__((weak)) VekPredModel* loadStandardPredictionModel(const char*) { return nullptr; }

__attribute__((weak)) VekPredModel* newNamedPredictionModel(const char* name) {
  return new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString(name ? name : ""));
}

__attribute__((weak)) void freeNamedPredictionModel(VekPredModel* model) { delete model; }
