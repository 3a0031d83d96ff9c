// Breaking the internal-coordinate tree of a peptide inside one residue
// (set separator) and restoring it (delete separator): the separator of
// three virtual atoms that lets the carbonyl carbon hang from the frame,
// the conversion of the shell's stack when a separator goes, and the break
// at every residue of the current object.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_TREEBREAK_H
#define VKB_ENGINE_OBJECTS_COMMANDS_TREEBREAK_H

struct S_RE_;
struct S_CNTY;

// Option bits of breakVEKtree (the keyword values of delete, static and
// stack).
enum : unsigned long long {
  TB_RESTORE = 0x100ULL,        // remove the separator instead of inserting one
  TB_KEEP_FIXED = 1ULL << 32,   // the new variables stay fixed
  TB_STACK = 1ULL << 50         // with TB_RESTORE: convert the shell's stack
};

// Inserts a separator into the residue, or removes it with TB_RESTORE.
// The caller rebuilds the tree (vkge) afterwards. 1, or 0 after an error
// with the object unchanged.
int breakVEKtree(S_RE_* residue, unsigned long long flags);
// The command form: mode 1 breaks (set separator), 0 restores (delete
// separator); the atom selection and the word stack come from the command.
// 1, or 0 after an error.
int vkBreakVEKtree(int mode);
// Breaks the tree at every amino-acid residue of the current object that
// is followed by another one; failures only print their messages. 1.
int fumiLocal();
// The distance-restraint type that holds separator atoms on their real
// atoms (a zero-length quadratic tether, like numbered type 1 of the
// built-in types).
const S_CNTY* breakRepairType();

#endif
