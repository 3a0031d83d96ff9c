// Weak least form of what the chemistry shell asks of the prediction
// models beyond the model folder (learn/models/modelfolder.cpp): the charge
// worker sets no charge, and a chemical prediction writes no value.
#include "chem/shell/predmodel_services.h"

#include "base/values/kivpointer.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "learn/models/predictionmodel.h"
#include "learn/models/vekpredmodel.h"

__attribute__((weak)) int setFChargePkaChemArray_h2(VekPredModel*, VekPredModel*, int, ChemicalData* const*, double,
                                                    const std::vector<std::vector<S_AT_*>>*,
                                                    const std::vector<std::vector<int>>*, unsigned) {
  return 0;
}

__attribute__((weak)) int chemPredict(VekPredModel*, ChemicalData* const*, int, double*, unsigned) {
  if (settingOn("l_warn")) wrwarn(" Warning> chemical monitor does not support this type of model\n");
  return 0;
}

__attribute__((weak)) VekPredModel* newNamedPredictionModel(const char* name) {
  return new VekPredModel(URefPointer<SVM::PredictionModel>(), KivString(name ? name : ""));
}

__attribute__((weak)) void freeNamedPredictionModel(VekPredModel* model) { delete model; }
