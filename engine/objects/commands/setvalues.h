// The set forms that give atoms, residues, molecules, objects, sequences and
// alignments a plain value: areas, b-factors and weights, occupancies,
// resolutions, stick radii, chirality flags, chain symbols, headers and
// comments. A single number sets every target; a real array gives one value
// per target in tree order and must match the target count.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SETVALUES_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SETVALUES_H

struct S_OB_;
struct S_VADBAY;

// Accessible areas (or tether radii and pharmacophore tolerances with the
// flags 0x2000000000 and 0x200000000000) of the slot's atoms or residues
// from the array, or value when values is null. 1, or 0 after [2573].
int vkSetResArea(int slot, const S_VADBAY* values, unsigned long long flags, double value);
// The dispatcher's collection for set area: the slot, an array or none, the
// flags and a real; [2570] without an atom selection.
int vkSetAreaForm();

// b-factors of the selection's atoms (slot 0 without one); flags: the
// pharmacophore bit and the tether-weight bit 0x2000000000.
int vkSetBfactor(unsigned long long flags);
int vkSetOccupancy();
int vkSetResolution(int unused);
int vkSetXstick();
int vkSetChiral();

// The header text of the current object (slot -1) or of the slot's objects.
int vkSetHeader2Object(int slot, const char* text);
int vkSetHeaderForm();
// The first character of text becomes the chain symbol of the slot's
// molecules.
int vkSetChain(int slot, const char* text);
int vkSetChainForm();
int vkSetComment();
// Appends text to the object's remark; 0 when no memory is left.
int appendObjRemark(S_OB_* pob, const char* text);

#endif
