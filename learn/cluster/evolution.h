// Evolution: a tree whose edges carry branch lengths (neighbour-joining
// trees converted by the sequence code, or a UPGMA clustering turned into an
// ultrametric tree of half heights). Cuts measure path length from the root;
// the kind has no binary form.
#ifndef VKB_LEARN_CLUSTER_EVOLUTION_H
#define VKB_LEARN_CLUSTER_EVOLUTION_H

#include <vector>

#include "learn/cluster/cluster.h"

struct EvolSortLink {
  EvolTree* node = nullptr;
  double distance = 0.0;
  bool operator<(const EvolSortLink& o) const { return distance < o.distance; }
};

class Evolution : public DMatrixCluster {
public:
  enum : int { NJTree = 11 };
  Evolution();
  // The count and rows are ignored.
  Evolution(int n, const float* const* rows);

  // Installs a tree of n leaves (leaves 0 .. n-1, inner nodes n .. 2n-2),
  // computes the heights and renumbers the inner nodes by height.
  bool init(EvolTree* root, int n);
  // Heights bottom-up; the node's contribution to its parent.
  static double setClusterDistances(EvolTree* node, std::vector<EvolSortLink>& links, int n);
  // A copy of a clustering subtree with half heights as branch lengths.
  static EvolTree* copyUPGMA_h(const ClusterTree* node, double parentHeight);
  double distToRoot(const ClusterTree* node) const;
  bool buildTree(int mergeType, ProgressFn progress);
  bool writeBinaryBody(OBinStream*) const override { return false; }
  bool initFromBinary(IBinStream*, unsigned int, int64_t) override { return false; }
  // The older text form: " (index children):branch" per node.
  bool writeOldBody(UOStream* out) const;

  double sizeScale = 0.0;
};

#endif
