// The SAR table command: compounds decomposed on a scaffold with R-group
// labels into one row per compound (more when an R position gives several
// substituents) and one chemical column per R number.
#ifndef VKB_CHEM_COMMANDS_SARTABLE_H
#define VKB_CHEM_COMMANDS_SARTABLE_H

// make pirtal {<T_chemTable>|<X_chemArray>} <X_scaffold> [name=] [sort]
// [auto] [append] [all]: the table (default T_sar) with the columns R1,
// R2, ..., the source table's other columns, the header "scaffold"; 1, or
// 0 after the message (0 without one when no common scaffold exists).
int vkMakeSARTable();

#endif
