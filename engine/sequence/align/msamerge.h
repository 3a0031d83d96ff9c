// The distance matrix of a group of sequences (pairdimt) and the merge of
// one guide-tree node (align_nodes) of the progressive alignment, with the
// per-member codes and opening penalties that both share.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_MSAMERGE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_MSAMERGE_H

struct S_VAAL;
struct S_NJTREE;
struct S_VASE;

// Option bits of pairdimt (the keyword flag words); other bits are ignored.
enum : unsigned long long {
  PD_FAST = 0x800ULL,
  PD_QUIET = 0x40000ULL,
  PD_NEW = 0x80000ULL,
  PD_NUMBER = 0x200000ULL,
  PD_REVERSE = 0x10000000ULL,
  PD_IDENTITY = 0x80000000000ULL,
  PD_EVOLUTION = 0x200000000000ULL,
};

// Fills the alignment's second matrix (m2, made when absent) with the
// pairwise distances of its members under the flags, and makes the group
// the one align_nodes merges. 1, or 0 when interrupted, without score
// statistics for PD_NEW, or when memory runs out.
int pairdimt(S_VAAL* alignment, unsigned long long flags);

// Merges the node's children (leaves index the members of the group of the
// last pairdimt; height holds the node weight, dsum the leaf weight) into
// the node's profile. 1 for a leaf or a merge done, else 0.
int align_nodes(S_NJTREE* node);
// align_nodes as a tree-walk visitor.
bool alignNodeVisit(void* node);

// The number of merges the progress marks of align_nodes count up to.
void setMergeTotal(int n);
// The alignment held by a merged node's profile, or null.
S_VAAL* nodeAlignment(const S_NJTREE* node);
// Aligns the sequence to the node's profile (fresh codes and opening
// penalties): 1 with the new width in *width and the sequence's row in
// *row (valid until the next call or releaseMembers), or 0.
int alignMemberToNode(const S_NJTREE* root, const S_VASE* sequence, int* width, const int** row);
// Drops the per-member arrays and the group link.
void releaseMembers();

#endif
