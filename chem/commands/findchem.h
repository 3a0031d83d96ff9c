// find chemical: a SMARTS text or the chemicals of an array looked for in
// the atoms of a molecular-object selection, the matched atoms put into
// as_out (and optionally named after the pattern atoms, or tagged with
// residue names and numbered).
#ifndef VKB_CHEM_COMMANDS_FINDCHEM_H
#define VKB_CHEM_COMMANDS_FINDCHEM_H

// find chemical ms_1 [s_smarts|X_chem] [all] [name] [residue=S_val]
// [append]: 1, or 0 after the message.
int vkFindChemical();

#endif
