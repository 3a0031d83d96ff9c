// The least form of the distance-matrix clustering the sequence code needs:
// a DMatrixCluster that takes n x n distances, agglomerates them by the
// UPGMA rule into a binary ClusterTree and cuts that tree into k groups.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_CLUSTER_SERVICES_H
#define VKB_ENGINE_SEQUENCE_ALIGN_CLUSTER_SERVICES_H

#include <vector>

// A node of a cluster tree; a leaf has no children. Leaves carry the entry
// numbers 0 to N-1, inner nodes N to 2N-2 in merge order (the root 2N-2).
// A node owns both subtrees.
struct ClusterTree {
  ClusterTree* left;
  ClusterTree* right;
  int index;
  double distance;  // merge distance; 0 at a leaf
};

class IndexTreeRoot {
 public:
  enum Type { Unknown = 0, Index = 1, Cluster = 2, Evolution = 3, KCluster = 4 };
};

class DMatrixCluster {
 public:
  enum MergeType { MergeUnknown = 0, UPGMA = 4 };
  // Nonzero answer interrupts the clustering.
  typedef int (*Progress)(const char* text, int value);
  // One per node index.
  struct ClusterRecord {
    int size;  // entries below the node
  };

  explicit DMatrixCluster(IndexTreeRoot::Type type);
  ~DMatrixCluster();
  DMatrixCluster(const DMatrixCluster&) = delete;
  DMatrixCluster& operator=(const DMatrixCluster&) = delete;

  // Copies the cells above the diagonal of n rows of n distances. False for
  // n < 0, or n > 1 without rows.
  bool setMatrix(int n, float** rows);
  // Builds the tree from the matrix set last and releases the matrix.
  // False, with no tree, for a rule other than UPGMA, no entries, a missing
  // matrix or an interruption.
  bool clusterize(MergeType mergeType, Progress progress);
  // k subtrees partitioning the entries: the root for k = 1, else the parts
  // left after undoing the k - 1 last merges, from the top of the tree
  // down. Empty without a tree or for k outside 1 to N.
  std::vector<ClusterTree*> splitInto(int k) const;

  ClusterTree* root() const { return root_; }
  int N() const { return nofLeaves_; }
  // The record of node index i (0 <= i < 2N - 1).
  const ClusterRecord& record(int i) const { return records_[i]; }
  IndexTreeRoot::Type type() const { return type_; }

 private:
  float cell(int i, int j) const;  // i != j
  float& cellRef(int i, int j);
  int nearestAfter(int k, const std::vector<int>& active, int pos) const;
  void release();

  IndexTreeRoot::Type type_;
  int nofLeaves_ = 0;
  int nEntries_ = 0;               // of the matrix held
  std::vector<float> matrix_;      // the upper triangle, row after row
  bool haveMatrix_ = false;
  ClusterTree* root_ = nullptr;
  std::vector<ClusterTree*> nodes_;  // by node index
  std::vector<ClusterRecord> records_;
};

#endif
