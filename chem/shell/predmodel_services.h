// Least form of what the formal-charge entry points need of the prediction
// models: the standard model by name and the charge worker. No model kind
// is built yet, so no model loads and the worker is never reached.
#ifndef VKB_CHEM_SHELL_PREDMODEL_SERVICES_H
#define VKB_CHEM_SHELL_PREDMODEL_SERVICES_H

#include <vector>

class ChemicalData;
struct S_AT_;
struct VekPredModel;

// The installation's model of that name ("MolpKaAcid", "MolpKaBase",
// "MoldHf"), or null. The least form finds none.
VekPredModel* loadStandardPredictionModel(const char* name);

// Formal charges of the n chemicals at pH from the acid and base models,
// written back into the engine atoms through lists and maps when given
// (lists[k][maps[k][i]] is the engine atom of chemical atom i of chemical
// k). Flag 0x40000 silences the progress line. The number of charges set.
int setFChargePkaChemArray_h2(VekPredModel* acid, VekPredModel* base, int n, ChemicalData* const* chemicals,
                              double pH, const std::vector<std::vector<S_AT_*>>* lists,
                              const std::vector<std::vector<int>>* maps, unsigned flags);

#endif
