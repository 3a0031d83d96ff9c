// The build tautomer command, the tautomer set of one small molecule or
// one histidine residue of a molecular object stored with its molecule,
// and the set tautomer form that applies a stored form.
#ifndef VKB_CHEM_SHELL_TAUTOCMD_H
#define VKB_CHEM_SHELL_TAUTOCMD_H

// build tautomer <ms_sel>|<rs_sel> [all] [charge] [<r_window>]: i_out
// holds the number of forms kept. 1, or 0 after an error.
int vkBuildTautomer();
// set tautomer <ms_sel>|<rs_sel> {<i_tau>|hydrogen}: form i_tau (from 1)
// of the stored set, or the one the present hydrogens match. 1, or 0
// after an error.
int vkSetTautomer();

#endif
