// The editing commands on chemical arrays: delete chemical, delete
// hydrogen on an array, build hydrogen chemical, modify (normalising,
// salts, find and replace, also on 3D atoms), make flat and clear pattern;
// and set edit, which names the ligand under edit.
#ifndef VKB_CHEM_COMMANDS_CHEMEDIT_H
#define VKB_CHEM_COMMANDS_CHEMEDIT_H

struct S_VAPTAY;

// set edit [<ms_ligand>|off]: LIGAND.selection names the first selected
// molecule of the last object holding one (off: empty, undo stacks
// emptied). 1, or 0 after the syntax text.
int vkSetEditLigand();
// delete chemical <array> [hydrogen|bond [link]]: marked atoms (or marked
// bonds, or hydrogens) removed. 1, or 0 after the syntax text.
int vkDeleteChemical();
// delete hydrogen on a chemical array; all carries the delete command's
// flag word (bit 4: hydrogens on stereo centres go too). 1.
int dtHydrogenChemical(S_VAPTAY* chemicals, int all);
// build hydrogen chemical <array>: explicit hydrogens everywhere. 1, or 0.
int vkMkHydrogenChemical();
// modify on a chemical array (chemicals), or with the word chemical on 3D
// atoms (chemicals null). 1, or 0 after an error.
int vkModifyChemical(S_VAPTAY* chemicals);
// make flat <array|table> [rotate] [hydrogen] [window=r] [index=I]. 1, or 0.
int vkMakeFlat();
// clear pattern <array>: the search attributes of every chemical. 1, or 0.
int vkClearPatternChemical();

#endif
