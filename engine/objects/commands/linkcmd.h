// The link command and its parts: molecules linked to sequences and
// alignments, variables linked into equal-variable groups, dependence
// groups and the crystal-cell group.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_LINKCMD_H
#define VKB_ENGINE_OBJECTS_COMMANDS_LINKCMD_H

struct S_AT_;
struct S_ML_;
struct S_OB_;
struct S_VASE;
struct S_VAAL;

// link: the command handler. 1, or 0 after an error.
int vkLink();
// Links the molecules selected in slot (below 1 without object: bit 0) of
// object (null: every object marked in it) to the first fitting sequence
// of the list (with several, a later one whose name holds the molecule's
// "object_molecule" name wins) and to alignment when given; the counters
// grow. 0 when count < 1.
int linkMs2AliSeq(int slot, S_OB_* object, S_VAAL* alignment, S_VASE** sequences, int count, int* seqLinks,
                  int* aliLinks, unsigned long long flags);
// True when the sequence's name holds "object_molecule" of the molecule.
bool MolSeqNamesMatch(const S_ML_* molecule, const S_VASE* sequence);
// One plain group of the current object's variables selected in slot;
// kind -1: the first selected variable decides. Flag 0x40000: an empty
// selection is no error.
int linkChain(int slot, unsigned long long flags, int kind);
// The printable name of the atom's torsion (0), angle (1) or bond (2).
const char* varst(const S_AT_* atom, int kind);
// The crystal-cell group of the 80 molecules placed after the first.
int linkXrayCell();

#endif
