// Newick texts of neighbour-joining trees into s_out (the guide tree of a
// group, the tree of an alignment, the tree of a named distance matrix)
// and the atoms and bonds of a tree object laid along a tree (njmkat).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_NEWICK_H
#define VKB_ENGINE_SEQUENCE_ALIGN_NEWICK_H

struct S_NJTREE;
struct S_VAAL;
struct S_VAMT;
struct S_VASTAY;
struct S_AT_;

// The Newick text of the tree into s_out: a leaf is its name as it stands
// (not quoted), an inner node "(" left "," right ")", every node the root
// included followed by ":%4.2f" of its branch length, the text ended by
// ";". mkNewick names leaf i by member i of group (the alignment being
// built), mkNewick_mat by element i of names; a missing name is empty.
// s_out's buffer is sized from the texts written. 1, or 0 after the
// out-of-memory message (s_out unchanged).
int mkNewick(const S_NJTREE* tree, const S_VAAL* group);
int mkNewick_mat(const S_NJTREE* tree, const S_VASTAY* names);
// The writers behind them: the text of node appended at the output
// position of the text being written (set up by mkNewick, mkNewick_mat).
void njwrnewick(const S_NJTREE* node);
void njwrnewick_mat(const S_NJTREE* node, const S_VASTAY* names);

// The Newick text of the alignment's neighbour-joining tree of Dayhoff
// distances: the distance matrix m1 (made when absent) is computed, the
// tree built from it (consuming it), the text written and m1 computed
// again. 1, or 0 with s_out unchanged when the tree cannot be built (fewer
// than three members) or memory runs out.
int mkNewickA(S_VAAL* alignment);
// The Newick text of the neighbour-joining tree of a square distance
// matrix whose rows are named by names; the tree is built from a copy, so
// the matrix is left unchanged. 1, or 0 after " Non-matching dimensions
// of matrix [%dx%d] and/or name array [%d] " or when the tree cannot be
// built.
int mkNewickMatrix(const S_VAMT* matrix, const S_VASTAY* names);

// Option of njmkat: torsions of the simple layout (pi and 0).
enum { NJ_SIMPLE_LAYOUT = 0x40000000 };

// Lays the subtree of node onto atoms prepared by the caller: *counter is
// raised by one and the node takes atoms[*counter], bonded to
// atoms[parentIndex] (each appended to the other's null-terminated bonded
// list, which must have room), in pre-order (node, left, right). The atom
// is named "n" (inner node) or "c" (leaf; its leaf index as a real in
// uVal) and its internal-coordinate record hangs on the parent atom with
// the branch length as bond length (above 0 or not a number; else the
// left child's branch length, else 1), variable letters 'b' and 'a' and
// the three variable masks 1. The children's records get the torsion
// letter 'f' (left, own 0) and 't' (right, own 1), torsion values pi and 0
// with NJ_SIMPLE_LAYOUT, else 118.8 degrees, and the right child's atom
// as their torsion master. With l_bug every atom is listed. The node's
// atom; the caller's root goes first with *counter at parentIndex.
S_AT_* njmkat(const S_NJTREE* node, S_AT_* atoms, int* counter, int parentIndex, unsigned long long flags);

#endif
