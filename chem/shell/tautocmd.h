// The build tautomer command: the tautomer set of one small molecule or
// one histidine residue of a molecular object, stored with its molecule.
#ifndef VKB_CHEM_SHELL_TAUTOCMD_H
#define VKB_CHEM_SHELL_TAUTOCMD_H

// build tautomer <ms_sel>|<rs_sel> [all] [charge] [<r_window>]: i_out
// holds the number of forms kept. 1, or 0 after an error.
int vkBuildTautomer();

#endif
