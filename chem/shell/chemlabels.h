// Labels, colours and per-atom contributions of the chemicals of a chemical
// array: the set-label and delete-label forms for chemical arrays, the
// color-chemical command, and the atom-value fillers it shares with
// prediction (model fragment weights, fragment frequency across the array).
#ifndef VKB_CHEM_SHELL_CHEMLABELS_H
#define VKB_CHEM_SHELL_CHEMLABELS_H

#include <vector>

class ChemicalData;
struct S_VAPTAY;
struct VekPredModel;

// Atom flag of the chemical atoms picked for per-atom prediction.
const unsigned AT_PREDICT = 0x400;
// Flag of assignAtomContribByModel: every feature weighs 1 (occupancy).
const unsigned long long CONTRIB_OCCUPANCY = 1ull << 21;

// set label <chemarray> ...: the rest of the command is read here. 1, or 0
// after the message.
int vkSetLabelChemical(S_VAPTAY* chemicals);
// delete label <chemarray> [all]: mode 4 deletes every text entry of the
// rows, else the sites at their selected atoms. 1.
int vkDeleteLabelChemical(S_VAPTAY* chemicals, int mode);
// color chemical {<chemarray>|<ms_>} {<s_model>|<P_model>} ...: 1 on
// success.
int vkColorChemical();

// The atom values (0..65533) of the n chemicals from a model's fragment
// weights; a null model clears them. False when the model cannot give
// fragment contributions.
bool assignAtomContribByModel(VekPredModel* model, ChemicalData* const* chemicals, int n,
                              unsigned long long flags);
// The atom values of the n chemicals from how many of them hold each
// fragment. scheme is not used. True.
bool assignAtomContribByFragmentFreq(ChemicalData* const* chemicals, int n, const char* scheme);
// Sets AT_PREDICT on every atom of the listed chemicals (0-based, absent
// ones skipped); their total atom count.
int markAllAtomsForPrediction(ChemicalData* const* chemicals, int n, const std::vector<int>& rows);

#endif
