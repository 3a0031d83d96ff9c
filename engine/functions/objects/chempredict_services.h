// What the Table forms on prediction models need of the prediction on
// chemicals that is not built yet: the model's input vectors for an array
// of chemicals, in a least form that reports "not supported".
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_CHEMPREDICT_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_CHEMPREDICT_SERVICES_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"

class VectorSet;
struct S_VAPTAY;
struct VekPredModel;
template <class K, class V>
class KivMap;
typedef KivMap<GVector<uint16_t>, int> S_FP_UNKNOWN;

// The model's input vectors for the chemicals and, with chainMaps, one map
// per chemical from fingerprint chain to count; null after the message.
URefPointer<VectorSet> vectorSetForChemarray(const S_VAPTAY* chemicals, const VekPredModel* model,
                                             GVector<S_FP_UNKNOWN>* chainMaps);

#endif
