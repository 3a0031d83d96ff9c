// Fragment search by C-alpha distances (find pdb): a template of residues
// is matched against sliding windows of C-alpha atoms of a search object
// by their internal distances, optionally constrained by sequence and
// secondary-structure patterns; hits go to s_out and i_out.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_FRAGSEARCH_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_FRAGSEARCH_H

// find pdb <rs_template> [<os_search>] [s_mask [s_sequence [s_sstruct]]]
// [r_tolerance], on the current command: 1 after the search (also with no
// hit), 0 after an error (argument errors are followed by the usage and
// leave s_out and i_out cleared).
int vkFindFragment();
// The sequence and secondary-structure form on the molecules of the slot:
// under l_bug their sequences and codes are listed; then "[1222] ... is
// under construction" and 0.
int vkFindFragmentSeSs(int slot);

#endif
