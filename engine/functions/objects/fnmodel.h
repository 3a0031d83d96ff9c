// The forms of Name, Nof and Vector on prediction-model parrays: the input
// column names and statistics names of a model, and the latent vectors of
// a PLS regression model. slot holds the out-arguments of the matched
// prototype line, the parray first.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNMODEL_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNMODEL_H

#include "base/values/gvector.h"
#include "base/values/numvector.h"

struct S_CMWD;
struct S_VAPTAY;
struct VekPredModel;

// The first model of a model parray; null (nothing reported) when the
// parray is of another kind, empty or its first item absent.
VekPredModel* firstModelOf(const S_VAPTAY* models);

// The latent vectors of the first model, which must be a PLS regression
// model; null after "[3993] ..." or "Bad model type ...". An empty list for
// a model that keeps none.
const GVector<NumVector<double> >* plsLatentVectors(const S_VAPTAY* models);

// "S(F{column})": the sub-column names of the input columns of a parray
// holding exactly one model; "S(Fc)" with "test": the statistics names of
// the first model.
int nameModelColumns(S_CMWD* w, long long* slot);
int nameModelStatistics(S_CMWD* w, long long* slot);

// "i(F{vector})": the number of latent vectors of the first model.
int nofLatentVectors(S_CMWD* w, long long* slot);

#endif
