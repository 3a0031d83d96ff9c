// Breaking the internal-coordinate tree of a peptide between two residues
// (set separator) and restoring it (delete separator).
#ifndef VKB_ENGINE_OBJECTS_TREEBREAK_H
#define VKB_ENGINE_OBJECTS_TREEBREAK_H

struct S_RE_;

// Inserts a separator after residue (flags 0x100: removes it; bit 32
// leaves the new variables fixed; bit 50 with removal converts the current
// stack). 1, or 0 after an error.
int breakVEKtree(S_RE_* residue, unsigned long long flags);
// The command form: mode 1 breaks (set separator), 0 restores (delete
// separator); the atom selection and the word stack come from the command.
int vkBreakVEKtree(int mode);

#endif
