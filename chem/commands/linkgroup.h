// The link group command: substituent arrays stored inside a scaffold
// chemical, one list per R-group number, cleared or exported to tables,
// and the scaffold's default product filter.
#ifndef VKB_CHEM_COMMANDS_LINKGROUP_H
#define VKB_CHEM_COMMANDS_LINKGROUP_H

// link group scaffold i_rnum [filter=s] {chemarray|delete|table} i_rnum ...
// 1, or 0 after an error (R groups handled before it keep their change).
int vkLinkChemicalGroup();

#endif
