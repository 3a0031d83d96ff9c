// Prediction on chemicals: a model's inputs built from a chemical array
// (a table whose missing descriptor columns are computed, or fingerprint
// vectors directly), one value per chemical, one value per atom, the
// result table of the Predict function for a list of models, and formal
// charges from two atom-level pKa models. chemPredict and the charge
// worker are declared where the chemistry shell asks for them
// (chem/shell/predmodel_services.h).
#ifndef VKB_LEARN_MODELS_CHEMPREDICT_H
#define VKB_LEARN_MODELS_CHEMPREDICT_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivpointer.h"
#include "base/values/numvector.h"
#include "learn/data/vectorset.h"

class ChemicalData;
class S_FP_STAT;
class VekTable;
struct S_VAPTAY;
struct S_VATB;
template <class K, class V>
class KivMap;
typedef KivMap<GVector<uint16_t>, int> S_FP_UNKNOWN;
struct VekPredModel;

// A new set (the caller's) of the kind over the n chemicals: bit sets
// (2048-bit path fingerprints for a fixed-size definition) or count
// vectors; null for other kinds.
VectorSet* createVectorSetFpstat(VectorSet::PatternType kind, S_FP_STAT* def, ChemicalData* const* chemicals, int n);
// A table of the chemicals (column "mol") with the model's missing input
// columns computed from their formulas; null table when some input cannot
// be had. columns (may be null) receives the table column of each input.
VekTable tableForModel(const S_VAPTAY* chemicals, const VekPredModel* model, NumVector<int>* columns);
// The model's input vectors for the chemicals; null after the message.
URefPointer<VectorSet> vectorSetForChemarray(const S_VAPTAY* chemicals, const VekPredModel* model,
                                             GVector<S_FP_UNKNOWN>* chainMaps);
// Fills the result columns of Predict from the models of the list, in
// order; atom-level models only with atomLevel. 0 when an atom-level
// prediction fails.
int chem_predict(const S_VAPTAY* chemicals, const S_VAPTAY* models, S_VATB* result, bool atomLevel);
// One vector of per-atom values per chemical (marking every atom for
// prediction); null when the prediction fails.
GVector<NumVector<double> >* atomBasePredict(int n, ChemicalData* const* chemicals, const VekPredModel* model);

#endif
