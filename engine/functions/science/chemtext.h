// The count of a chemical's atoms that match an element or SMARTS text
// (Nof of chemicals and an atom text).
#ifndef VKB_ENGINE_FUNCTIONS_SCIENCE_CHEMTEXT_H
#define VKB_ENGINE_FUNCTIONS_SCIENCE_CHEMTEXT_H

class ChemicalData;

// 0 for a null chemical or a null text.
int chemical_nof_atom_str(ChemicalData* chemical, const char* text);

#endif
