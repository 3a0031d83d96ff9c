// The set bond forms that carry chemistry into molecular objects and
// chemical arrays: bond types, charges and atom names from a template
// (topology), wedges of 2D stereo centres (chiral) and the cut directions
// of a scaffold object (vector).
#ifndef VKB_CHEM_COMMANDS_BONDTOPO_H
#define VKB_CHEM_COMMANDS_BONDTOPO_H

struct S_AT_;

// set bond topology <as> [<s_smiles>|<chem> [label]] | <as> auto. 1, or 0.
int vkSetBondTopology();
// set bond chiral <chemarray>. 1, or 0 after the syntax text.
int vkSetBondChiral();
// set bond vector <os>. 1, or 0 after the syntax text.
int vkSetBondVector();
// True when an atom bonded to atom has a name beginning with h.
bool hasNeibHydrogens(const S_AT_* atom);

#endif
