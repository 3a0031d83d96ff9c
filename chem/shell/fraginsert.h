// Fragment insertion into molecular objects in 3D (a linker laid between
// two target atoms through two terminal attachment atoms), the merging of
// molecules of one object, the heavy-neighbour count they rest on, and
// the modify add command that inserts.
#ifndef VKB_CHEM_SHELL_FRAGINSERT_H
#define VKB_CHEM_SHELL_FRAGINSERT_H

struct S_AT_;
struct S_ML_;

// insertFragment flags.
enum : unsigned long long {
  FI_HYDROGEN = 0x8000000ULL,           // hydrogens of the targets deleted, all rebuilt after
  FI_TYPE = 0x4000000000ULL,            // MMFF types assigned after
  FI_CHARGE = 0x800000000000000ULL      // MMFF types and charges assigned after
};

// The number of heavy neighbours of atom (bonded real atoms whose name does
// not begin with h); the last one found goes to *last when last is given.
int nHeavyNeib(S_AT_* atom, S_AT_** last);
// Moves molecule m2, which follows m1 in their object's list, into m1: its
// residues, residue types and run of atoms. m2's record is freed. True,
// false when m2 does not follow m1.
bool mergeTwoMol(S_ML_* m1, S_ML_* m2);
// Merges the molecules selected in slot of the first object selected there
// into the first of them; with fewer than two, the warning. 1.
int mergeMol(int slot);
// Lays the fragment of a1 and a2 (terminal atoms of one molecule) onto the
// targets t1 and t2 by superposing a1, a2 onto t1, t2, copies the
// fragment atoms between them into the targets' residue and bonds the
// copies to the targets. 1, or 0 after the error message.
int insertFragment(S_AT_* t1, S_AT_* t2, S_AT_* a1, S_AT_* a2, unsigned long long flags);
// modify add <as1_target1> <as1_target2> <as1_attach1> <as1_attach2>
// [hydrogen] [type] [charge]: insertFragment of the four single atoms.
// 1, or 0 after an error.
int vkInsertLinker();

#endif
