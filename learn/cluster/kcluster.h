// KCluster: k-centre clustering of a vector set by farthest-first
// traversal, stopping after k centres or below a radius. Its leaves are the
// clusters (one per centre, sized by their members), its inner nodes record
// which centre split which; the binary body adds the position list.
#ifndef VKB_LEARN_CLUSTER_KCLUSTER_H
#define VKB_LEARN_CLUSTER_KCLUSTER_H

#include "learn/cluster/cluster.h"

class KCluster : public DMatrixCluster {
public:
  KCluster();

  // At most k centres; stops once no entry is farther than cutoff from its
  // centre. False without a tree (k = 1, k outside 1 .. E, a cutoff at or
  // above the first radius, an interruption).
  bool clusterizeFarthestFirst(VectorSet* vectors, int k, double cutoff, ProgressFn progress, MessageFn second,
                               MessageFn message);
  ClusterTree* firstTreeForEntry(int entry) const override;
  void rebuildEntryOrder(ClusterTree* node = nullptr) override;
  void rebuildMembership(ClusterTree* node);
  void deleteEntry(int entry) override;
  static void correctNodeIndices(ClusterTree* node, int delta);
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in, unsigned int version, int64_t size) override;

  // The cluster (leaf index) of each entry, -1 for none.
  NumVector<int> membership;

protected:
  int leafFieldOf(const ClusterTree* leaf) const override;
  bool readLeafField(IBinStream* in, int& index, int& size, int& leafCounter) override;
};

#endif
