// What the chemistry shell needs of the prediction models: the standard
// model by name from the model folder, the charge worker, the shell's list
// of loaded models with their names, and the prediction of one value per
// chemical, and the feature weights that spread a prediction over atoms.
// All are defined with the models (learn/models).
#ifndef VKB_CHEM_SHELL_PREDMODEL_SERVICES_H
#define VKB_CHEM_SHELL_PREDMODEL_SERVICES_H

#include <vector>

class ChemicalData;
class S_FP_STAT;
struct S_AT_;
struct VekPredModel;

// The installation's model of that name ("MolpKaAcid", "MolpKaBase",
// "MoldHf") from the model folder (learn/models/modelfolder.cpp), or null
// after the message.
VekPredModel* loadStandardPredictionModel(const char* name);

// Formal charges of the n chemicals at pH from the acid and base models,
// written back into the engine atoms through lists and maps when given
// (lists[k][maps[k][i]] is the engine atom of chemical atom i of chemical
// k). Flag 0x40000 silences the progress line. The number of charges set.
int setFChargePkaChemArray_h2(VekPredModel* acid, VekPredModel* base, int n, ChemicalData* const* chemicals,
                              double pH, const std::vector<std::vector<S_AT_*>>* lists,
                              const std::vector<std::vector<int>>* maps, unsigned flags);

// The shell's loaded models in load order (rdPredictionModels fills it),
// shared by every user; the entries are not owned by the list's users.
std::vector<VekPredModel*>& chemmodels();

// The model's name; "" for null.
const char* predictor_get_name(const VekPredModel* model);

// One value per chemical into values; option 0x40000 silences the
// "Predicting" progress line. The number of values written. A model kind
// the layer cannot apply gives " Warning> chemical monitor does not
// support this type of model\n" and no value.
int chemPredict(VekPredModel* model, ChemicalData* const* chemicals, int n, double* values, unsigned options);

// The fingerprint definition and per-feature weights (one per feature,
// 1.0 each with occupancy, else the model's linear weights) by which the
// model's prediction spreads over the atoms of a chemical; null when the
// model's kind or definition cannot give fragment contributions.
S_FP_STAT* modelFragmentWeights(const VekPredModel* model, bool occupancy, std::vector<double>* weights);

#endif
