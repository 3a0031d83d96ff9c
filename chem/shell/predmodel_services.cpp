// Weak least form of the prediction models (see predmodel_services.h): no
// model loads, so the worker reports nothing and sets no charge.
#include "chem/shell/predmodel_services.h"

__attribute__((weak)) VekPredModel* loadStandardPredictionModel(const char*) { return nullptr; }

__attribute__((weak)) int setFChargePkaChemArray_h2(VekPredModel*, VekPredModel*, int, ChemicalData* const*, double,
                                                    const std::vector<std::vector<S_AT_*>>*,
                                                    const std::vector<std::vector<int>>*, unsigned) {
  return 0;
}
