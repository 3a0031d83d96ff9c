// Least form of the model's input vectors for chemicals: the prediction on
// chemicals is not part of this configuration yet.
#include "engine/functions/objects/chempredict_services.h"

#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "learn/data/vectorset.h"

URefPointer<VectorSet> vectorSetForChemarray(const S_VAPTAY*, const VekPredModel*, GVector<S_FP_UNKNOWN>*) {
  notSupported();
  return URefPointer<VectorSet>();
}
