// select chemical: marks atoms inside the chemicals of a chemical array.
// Built: the symmetry mode (the largest symmetric fragment), removing every
// mark, and inverting the atom marks; the pattern, filter and colour modes
// answer "not supported" until they are built.
#ifndef VKB_CHEM_SHELL_CHEMSELECT_H
#define VKB_CHEM_SHELL_CHEMSELECT_H

// The rest of the current select command after the word chemical: 1, or
// 0 after the message.
int vkSelectChemical();

#endif
