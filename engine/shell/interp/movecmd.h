// The move command (alignment sequences, parray items, table rows and
// columns, molecules), the display order of strings, alignments and tables
// (set index), and the cluster-tree forms of set and split.
#ifndef VKB_ENGINE_SHELL_INTERP_MOVECMD_H
#define VKB_ENGINE_SHELL_INTERP_MOVECMD_H

struct S_VAAL;
struct S_VASE;
struct S_VAPTAY;

// The move verb. 1, or 0 after a reported error.
int vkMove();
// Moves the sequence of the alignment to the 0-based place newIndex.
// 1, or 0 after the message.
int vkMove1SeqInAli(S_VAAL* alignment, const S_VASE* sequence, int newIndex);
// The set index command. 1, or 0 after a reported error.
int vkSetOrderIndex();
// Gives variable `index` of the kind (11 strings, 25 alignments, 33
// tables) the 0-based place `position` in the display order of the kind's
// variables that take part, which are then numbered 1, 2, ...; a negative
// place or another kind does nothing.
void setOrder(int kind, int index, int position);
// The order number at the 0-based rank position (clamped) among the kind's
// variables that take part, 0 when there are none.
int orderByPos(int kind, int position);
// split of a tree column and set tree: cluster trees are not built here.
int vkSplitTree(S_VAPTAY* parray, const char* syntax);
int vkSetTreeProperty();

#endif
