// Formal charges at a pH predicted by the standard acid and base pKa
// models, for a chemical array or for the molecules of 3D objects: the
// entry points that find the models, gather the chemicals and hand them
// to the charge worker of the prediction models.
#ifndef VKB_CHEM_SHELL_PKACHARGE_H
#define VKB_CHEM_SHELL_PKACHARGE_H

#include <vector>

class ChemicalData;
struct S_AT_;

// Both models are found before anything is touched: "Cannot find
// MolpKaAcid model" or "Cannot find MolpKaBase model" and 0 when one is
// missing. Otherwise the worker runs (silent for more than five chemicals
// under l_info), " Info> %d formal charges are set" follows, and 1.
// lists and maps (may be null) lead the charges back to engine atoms.
int setFChargePkaChemArray_h(int n, ChemicalData* const* chemicals, double pH,
                             const std::vector<std::vector<S_AT_*>>* lists,
                             const std::vector<std::vector<int>>* maps);
int setFChargePkaChemArray(int n, ChemicalData* const* chemicals, double pH);

// The molecules marked in slot (every object; slot 0: all molecules of the
// current object) get charges from chemicals of their atoms in the slot;
// their old formal charges are cleared only once both models are found,
// and the aromatic-ring fix-up runs over them afterwards. "Empty
// selection" and 0 when no molecule is marked.
int setFChargePka(int slot, double pH);

// set charge formal auto [<chem_array>|<as>] [pH]: reads the rest of the
// command (pH 7.0 by default). 1, or 0 after the message.
int vkSetChargeFormalAuto();

#endif
