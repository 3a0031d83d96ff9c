// Cluster tree model: the plain node records of every binary tree the
// clustering layer builds (IndexTree, ClusterTree, EvolTree), the sort
// element ClusterTreeElement, and the polymorphic root IndexTreeRoot with
// its kinds, its text and binary frames and its deep copy.
// Trees may be as deep as they have leaves (single-linkage chains), so every
// walk over a whole tree here keeps its own stack instead of recursing.
#ifndef VKB_LEARN_CLUSTER_INDEXTREE_H
#define VKB_LEARN_CLUSTER_INDEXTREE_H

#include <cstdint>  // for int64_t

#include "base/values/kivstring.h"

class OBinStream;
class IBinStream;
class UOStream;
template <class T> class GVector;

// A node owns its two children; a leaf has no left child, an inner node
// always both.
struct IndexTree {
  IndexTree* left = nullptr;
  IndexTree* right = nullptr;

  bool isLeaf() const { return left == nullptr; }
  static IndexTree* leftMost(IndexTree* node);
  int calcSize() const;
  int calcMaxDepth() const;
};

struct ClusterTree : IndexTree {
  int index = 0;
  double distance = 0.0;

  ClusterTree() = default;
  ClusterTree(int idx, double dist) : index(idx), distance(dist) {}
  ClusterTree* leftC() const { return static_cast<ClusterTree*>(left); }
  ClusterTree* rightC() const { return static_cast<ClusterTree*>(right); }

  double findMaxDistance() const;
  void modifyDistance(double (*f)(double));
  static ClusterTree* makeCompleteTree(int count, int first, double step);
  static void sortNodeIndicesByDistance(ClusterTree* root, int size, bool descending);
};

struct EvolTree : ClusterTree {
  double branchLength = 0.0;  // length of the edge to the parent
  double leafMark = 0.0;      // -1 on leaves of the tree conversions
};

struct ClusterTreeElement {
  ClusterTree* node = nullptr;
  int slot = 0;

  bool operator<(const ClusterTreeElement& o) const { return node->distance < o.node->distance; }
  // The inner nodes of the subtree in pre-order from position start; their
  // count.
  static int listNodes(ClusterTree* node, GVector<ClusterTreeElement>& list, int start);
};

inline unsigned int setBit_f(unsigned int word, unsigned int mask) { return word | mask; }
inline unsigned int clearBit_f(unsigned int word, unsigned int mask) { return word & ~mask; }
inline unsigned int invertBit_f(unsigned int word, unsigned int mask) { return word ^ mask; }

// Destroys a subtree whose nodes were made as T, children before parents.
template <class T>
void destroyTree(IndexTree* node);
extern template void destroyTree<IndexTree>(IndexTree*);
extern template void destroyTree<ClusterTree>(IndexTree*);
extern template void destroyTree<EvolTree>(IndexTree*);

class IndexTreeRoot {
public:
  enum Type : unsigned int { Unknown = 0, Index = 1, Cluster = 2, Evolution = 3, KCluster = 4 };
  enum WriteFormat { FormatNative = 0, FormatNewick = 1 };

  explicit IndexTreeRoot(Type type = Unknown);
  virtual ~IndexTreeRoot();
  IndexTreeRoot(const IndexTreeRoot&) = delete;
  IndexTreeRoot& operator=(const IndexTreeRoot&) = delete;

  // Deep copy through the binary form; null when either direction fails.
  virtual IndexTreeRoot* makeCopy() const;
  virtual bool writeBody(UOStream* out, WriteFormat format) const;
  virtual bool writeBinaryBody(OBinStream* out) const;
  virtual bool initFromBinary(IBinStream* in, unsigned int version, int64_t size);

  bool write(UOStream* out, WriteFormat format) const;
  KivString toText(WriteFormat format) const;
  bool writeBinary(OBinStream* out) const;
  // A root of the class the record names, or null.
  static IndexTreeRoot* createFromBinary(IBinStream* in);
  void killRoot();

  unsigned int kind;
  int refCount = 0;
  KivString name;
  ClusterTree* root = nullptr;
  unsigned int version = 0;
};

// Indexed by IndexTreeRoot::Type.
extern const char* const IndexTreeTypeName[5];
const char* indexTreeTypeName(unsigned int kind);

#endif
