// Trees over alignments, distance matrices and conformation vectors: the
// guide tree of an alignment and the reordering of its sequences along it,
// the neighbour-joining tree of an alignment kept with a table, the
// neighbour-joining tree of a distance matrix (drawing or tree object), and
// the choice of representatives when a conformation stack is compressed.
#ifndef VKB_LEARN_CLUSTER_ALIGNTREE_H
#define VKB_LEARN_CLUSTER_ALIGNTREE_H

#include "learn/cluster/progress.h"

class DMatrixCluster;
struct EvolTree;
struct S_NJTREE;
struct S_VAAL;
struct S_VAMT;
struct S_VATB;

// Clusters n entries of the n x n float distance rows with the merge rule
// named (any case). The new tree holding one reference, or null.
DMatrixCluster* make_cluster_f(int n, float** rows, const char* mergeName, ProgressFn progress);

// Puts the sequences of the alignment in the leaf order of its guide tree
// and renumbers the tree's entries by their new places. Without a tree 1
// and nothing changes; scratch is an n x n float matrix or null.
int alignment_sort_by_tree(S_VAAL* alignment, DMatrixCluster* tree, float** scratch);

// New place i of the sequences takes old place order[i]: the sequence
// list, the residue rows and both pair matrices move together. order must
// be a permutation of 0 .. count - 1 with count the number of sequences;
// otherwise nothing changes and the answer is false. The sequence layer's
// neighbour-joining tree numbers the old places and is released.
bool alignment_reorder(S_VAAL* alignment, int count, const int* order, void* scratch, int keepTree);

// The guide tree of the alignment under the merge rule (default "upgma"),
// from its distance matrix (computed with the distance options when absent
// or when recompute is set); the sequences follow the tree. 1, or 0 after
// the message.
int alignmentGuideTree(S_VAAL* alignment, const char* mergeName, unsigned long long distanceFlags, bool recompute);

// The same for the project reader (merge type "weighted"): recompute
// forces new distances. 1 or 0.
int mk_tree_ali(S_VAAL* alignment, const char* mergeType, int recompute, int option);
// The "weighted" guide tree of table t from the square distance matrix m,
// one row per table row, kept in the table's tree column "cluster" with a new
// order column. 1, or 0 after the message.
int mk_tree_tab(S_VATB* t, S_VAMT* m);

// The neighbour-joining tree of the alignment as an item "njtree" of the
// table's tree column "evolution", with a new order column. 1, or 0.
int vkMakeNJTree(S_VAAL* alignment, S_VATB* table);

// The neighbour-joining subtree as branch-length tree nodes; inner nodes
// are numbered from *counter on in post-order.
EvolTree* evolTreeFromNJTREE(const S_NJTREE* node, int* counter);

// Compression of conformation stacks: mode flag that cuts the tree into
// round(threshold) clusters instead of at the distance threshold.
enum { CLUSTER_NUMBER = 0x200000 };

// Marks in keep (one byte per vector) the lowest-energy member of each
// cluster of the UPGMA tree over squared distances of the count vectors of
// the given dimension (row after row). False for no vectors or dimension.
bool clusterVectors(const float* rows, int dimension, int count, int mode, const float* energies, unsigned char* keep,
                    double threshold);

#endif
