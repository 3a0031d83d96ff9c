// What the progressive alignment needs of model building: the weighting
// pass over its guide tree (sewt_zepf) with the counts of merge kinds.
#ifndef VKB_ENGINE_SEQUENCE_MODELBUILD_SERVICES_H
#define VKB_ENGINE_SEQUENCE_MODELBUILD_SERVICES_H

struct S_NJTREE;

// Merges of the guide tree counted by sewt_zepf since the caller zeroed
// them: two leaves, an inner left child with a leaf on the right, and two
// inner children.
struct S_MERGECOUNT {
  int seqSeq;
  int profSeq;
  int profProf;
};
extern S_MERGECOUNT mergeCount;

// One node of the weighting pass, called from the root down (the caller
// sets the root's leaf weight, dsum, first): each child's leaf weight
// becomes its branch length / its number of leaves + the node's leaf
// weight + its own previous value; the node's merge kind is counted and
// its profile cleared. Following the child links, the pass needs no
// parent links. Returns 1.
int sewt_zepf(S_NJTREE* node);
// sewt_zepf as a visitor of btree_from_root (engine/util/btree.h).
bool sewtVisit(void* node);

#endif
