// split group bond: every chemical of an array cut at the matches of a
// bond pattern into pairs of fragments, gathered in a result table.
#ifndef VKB_CHEM_COMMANDS_PAIRSPLIT_H
#define VKB_CHEM_COMMANDS_PAIRSPLIT_H

// split group bond <X_chemarray> [s_smarts] [name=s]: the table T_pairs
// (mol1, mol2), one row per cut. 1, or 0 after an error.
int vkSplitChemicalPair();

#endif
