// The common part of the chemicals of an array as a result table (find
// sstructure); the distinct chemicals of an array by their canonical
// SMILES are defined beside it.
#ifndef VKB_CHEM_COMMANDS_COMMONCHEM_H
#define VKB_CHEM_COMMANDS_COMMONCHEM_H

// ChemContainer<Chemical>::unique is declared with the other container
// algorithms (chem/shell/saltnorm.h).

// find sstructure <chem> [heavy|fast|ring] [name=s]: the common parts in
// the table T_common (column mol). 1, or 0 after an error.
int vkFindMCS();

#endif
