// find pharmacophore: a chemical array screened against a pharmacophore
// pattern (selected 3D atoms, or a SMARTS text searched in 2D or 3D), the
// hits in a result table; and the listing of the pharmacophore point types.
#ifndef VKB_CHEM_COMMANDS_PH4SEARCH_H
#define VKB_CHEM_COMMANDS_PH4SEARCH_H

// find pharmacophore a_pattern. chemarray3D [r_rmsdThreshold] [all]
// [frame] [sort] [name=s_resName], or with a SMARTS pattern: the table
// ph4_res. 1, or 0 after the message.
int vkFindPharmacophore();

// show pharmacophore type: one line per point type under a header; 1.
int vkShowPh4Types();

#endif
