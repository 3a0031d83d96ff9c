// The delete command's sub-commands that remove parts other than whole
// variables or objects: sequences in bulk and by rule, secondary-structure
// texts, links, hydrogens, tethers, distance and variable restraints,
// conformations of a stack, whole stacks, and the history with all macros.
#ifndef VKB_ENGINE_SHELL_VARS_DELPARTS_H
#define VKB_ENGINE_SHELL_VARS_DELPARTS_H

struct S_AK;
struct S_AT_;
struct S_OB_;
struct S_VASE;

// ---- sequences (engine/shell/vars/delseq.cpp)
// Bulk sequence deletion by the command's words and options; the product
// of the single results.
int dtSequences(int withArguments);
// Frees one sequence and empties its name; 1, or 0 when freeing failed.
int dtSeqPre(int index);
// Tidies the name table and the store after n sequences were emptied.
void dtSeqPost(int n);
// Deletes every sequence whose flag word shares a bit with mask.
int dtSelSequences(unsigned mask);
int nof_x_in_seq(const S_VASE* sequence);
// Whether the name looks like a SwissProt entry name.
bool isSwiss(const char* name);
// Removes the secondary-structure texts of the selected sequences, of the
// sequence words, or with the class keyword sequence of every sequence;
// " Info> %d sstructure%c deleted" under l_info. Always 1.
int vkDtSstructure();

// ---- structure parts (engine/shell/vars/delstruct.cpp)
int vkDtLink(unsigned long long bits);
// Hydrogens of the current object (all: 4) or of a parray of chemicals.
int dtHydrogen(int all);
int dtHydrogenSel(int slot, S_OB_* object, int* count, unsigned long long bits);
void dtOneAtom(S_AT_* atom, int* counter);
int vkDtTether();
int vkDtDrestraint();
int dtDrestraint(int slot1, int slot2, unsigned long long bits);
int dtObDrestraint(S_OB_* object, unsigned long long bits);
int vkDtVrestraint();

// ---- stacks and history (engine/shell/vars/delstack.cpp)
// Conformations of the shell's stack or an object's stored stack.
int dtConf();
int vkDtStack();
// Empties a conformation stack: current index, count, reference number
// and records per conformation 0, its block freed. 1; a null stack is left
// alone.
int dtStack(S_AK* stack);
int dtSession();

#endif
