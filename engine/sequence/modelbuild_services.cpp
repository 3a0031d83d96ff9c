// The weighting pass over the guide tree of the progressive alignment and
// its counts of merge kinds.
#include "engine/sequence/modelbuild_services.h"

#include "engine/sequence/njtree.h"

S_MERGECOUNT mergeCount = {0, 0, 0};

namespace modelbuild_services {

bool isLeaf(const S_NJTREE* v) { return !v->left && !v->right; }

// A child's leaf weight from the weight of the node above it; a count
// below one (a hand-made or broken node) is taken as one leaf.
void weigh(S_NJTREE* child, float above) {
  const int leaves = child->leaves > 0 ? child->leaves : 1;
  child->dsum = child->length / static_cast<float>(leaves) + above + child->dsum;
}

}  // namespace modelbuild_services

int sewt_zepf(S_NJTREE* node) {
  using namespace modelbuild_services;
  if (!node) return 1;
  node->profile = nullptr;
  if (node->left) weigh(node->left, node->dsum);
  if (node->right) weigh(node->right, node->dsum);
  if (node->left && node->right) {
    if (isLeaf(node->left))
      mergeCount.seqSeq++;
    else if (isLeaf(node->right))
      mergeCount.profSeq++;
    else
      mergeCount.profProf++;
  }
  return 1;
}

bool sewtVisit(void* node) { return sewt_zepf(static_cast<S_NJTREE*>(node)) == 1; }
