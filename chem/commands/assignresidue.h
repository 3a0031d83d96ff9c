// assign residue ms_1: residues, standard names and residue tags for a
// molecule without residue records, written as the new object xxx.
#ifndef VKB_CHEM_COMMANDS_ASSIGNRESIDUE_H
#define VKB_CHEM_COMMANDS_ASSIGNRESIDUE_H

// 1 when the object xxx was made, 0 after the reported error.
int vkAssignResidue();

#endif
