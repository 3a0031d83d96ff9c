// find chemical ring: the distinct fused ring systems of the chemicals of
// an array, one row each, in a result table.
#ifndef VKB_CHEM_COMMANDS_RINGSYSTEMS_H
#define VKB_CHEM_COMMANDS_RINGSYSTEMS_H

// find chemical ring chemarray [index=I_rows] [name=s_table]: the table
// T_rings (column mol). 1, or 0 after the message.
int vkFindRingSystem();

#endif
