// split group: the chemicals of an array cut into pieces kept in shell
// tables, by R-group decomposition on a scaffold (one table per R number)
// or by a chain of one-reactant fragmenter reactions (one table of the
// distinct final pieces).
#ifndef VKB_CHEM_COMMANDS_SPLITGROUP_H
#define VKB_CHEM_COMMANDS_SPLITGROUP_H

// split group <X_chemarray> {<X_scaffold>|<R_reactions>} [all] [simple]
// [auto] [name=s]: 1, or 0 after the message.
int vkSplitRgroups();

#endif
