// Trees over sequences or table rows built from a distance matrix:
// neighbour joining rooted at the balance of mean leaf distances
// (mknjtree), the weighted pair-group guide tree (mkaltree) and the
// Encapsulated PostScript drawing of a rooted tree (drnjtree).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_NJTREE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_NJTREE_H

#include <cstdio>

// One node of a tree, leaves and inner nodes alike. While the progressive
// alignment merges along a guide tree, height holds the node weight,
// dsum the leaf weight and profile the node's profile.
struct S_NJTREE {
  S_NJTREE* left;
  S_NJTREE* right;      // both null for a leaf
  int leaves;           // number of leaves below
  float length;         // branch length to the parent
  float height;         // greatest distance down to a leaf
  float dsum;           // sum of the distances to the leaves; drawing: x of the branch start
  S_NJTREE* parent;     // null at the root; the central node of the unrooted tree: third neighbour
  // The remainder on the left child's side as seen from the node: leaves
  // not below the left child, branch length, height, distance sum; while
  // drawing: the left child's vertical offset, the space above, the y position.
  int lLeaves;
  float lLength, lHeight, lDsum;
  // The same for the right child's side; drawing: the right child's
  // vertical offset and the space below.
  int rLeaves;
  float rLength, rHeight, rDsum;
  int index;            // leaf number (matrix row, label); -1 for guide-tree inner nodes
  float mergeDistance;  // copied by dupNode
  int extra;            // copied by dupNode
  void* profile;        // cleared by dupNode
};

// Neighbour joining over n rows of n floats (symmetric, zero diagonal,
// overwritten). Nodes live in the command's scratch space. 1 and *root,
// or 0 with *root null when n <= 2 or memory runs out.
int mknjtree(float** matrix, int n, S_NJTREE** root);
// The weighted pair-group guide tree of the lower triangle (overwritten);
// the caller releases it with freeNJTree.
S_NJTREE* mkaltree(float** matrix, int n);
int build_al_tree(float** matrix, S_NJTREE** nodes, int n);
int merge_nodes(S_NJTREE** nodes, float** matrix, int k, int l, int size);
// Writes the tree (at least 3 leaves) as EPS into path with labels by leaf
// number; flag 0x200000 prints branch lengths. 1 after writing (and 1 with
// nothing written for a null path), 0 when the file cannot be opened. The
// tree's records come back as they were.
int drnjtree(S_NJTREE* root, char** labels, const char* path, unsigned long long flags);
// Releases a tree that outlives its command; null is ignored.
void freeNJTree(S_NJTREE* tree);
int dupNode(const S_NJTREE* node, S_NJTREE* pool, int* next, int* leafCounter, int* leafOrder);
int nofTreeNodes(const S_NJTREE* node);
void ps_title(FILE* file, const char* text, float size, float x, float y);
void ps_veklogo(FILE* file, float size, float x, float y);

#endif
