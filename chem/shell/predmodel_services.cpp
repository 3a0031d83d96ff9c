// Weak least form of what the chemistry shell asks of the prediction
// models beyond the model folder (learn/models/modelfolder.cpp) and the
// chemical prediction (learn/models/chempredict.cpp): named models of no
// kind for the users of the shell's model list.
#include "chem/shell/predmodel_services.h"

#include "base/values/kivpointer.h"
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"

__attribute__((weak)) VekPredModel* newNamedPredictionModel(const char* name) {
  return new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString(name ? name : ""));
}

__attribute__((weak)) void freeNamedPredictionModel(VekPredModel* model) { delete model; }
