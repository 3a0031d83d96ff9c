// DMatrixCluster: hierarchical clustering of n entries given by a symmetric
// distance matrix (eight agglomerative merge rules with one nearest pointer
// per row, and the farthest-first construction over any vector set), the
// per-node records and the entry order of the tree, cutting, ordering and
// querying (clustercut.cpp), the text and binary forms (clusterforms.cpp)
// and the farthest-first construction (farthestfirst.cpp).
#ifndef VKB_LEARN_CLUSTER_CLUSTER_H
#define VKB_LEARN_CLUSTER_CLUSTER_H

#include <cstdint>  // for int64_t
#include <memory>   // for std::unique_ptr
#include <vector>

#include "base/eval/mapping.h"
#include "base/values/kivbitset.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "learn/cluster/indextree.h"
#include "learn/cluster/progress.h"

class VectorSet;
template <class T> class UMatrix;

// The n(n - 1)/2 distances d(i, j), i < j, row after row in one block.
// Rows are addressed by 64-bit offsets such that cell (i, j) is
// cells[offset[i] + j]; no pointer before the block is ever formed.
struct UpperMatrix {
  int n = 0;
  std::vector<float> cells;
  std::vector<int64_t> offset;

  float& at(int i, int j) { return cells[static_cast<size_t>(offset[static_cast<size_t>(i)] + j)]; }
  float at(int i, int j) const { return cells[static_cast<size_t>(offset[static_cast<size_t>(i)] + j)]; }
  // Either order; i != j.
  float sym(int i, int j) const { return i < j ? at(i, j) : at(j, i); }
  // False when the block cannot be had.
  bool alloc(int count);
  static int64_t cellCount(int count) { return count < 2 ? 1 : static_cast<int64_t>(count) * (count - 1) / 2; }
};

struct ClusterStyle {
  enum : unsigned int { HasLabel = 0x1, HasColor = 0x2, HasNumber = 0x4, HasValue = 0x80000000u };
  unsigned int value = 0;
  unsigned int flags = 0;
  KivString label;
  KivColor color;
  int number = 0;

  bool writeBinary(OBinStream* out) const;
  bool readBinary(IBinStream* in);
  unsigned int sizeBinary() const;
};

struct ClusterRecord {
  enum : short { LeftChild = 0x0001, Closed = 0x0040, Selected = 0x0200 };
  int size = 1;
  ClusterTree* parent = nullptr;
  short flags = 0;
  int order = -1;
  int reserved = -1;
  std::unique_ptr<ClusterStyle> style;
};

// Receiver of cophenetic distances; no implementation exists here.
class DMatrixExport {
public:
  virtual ~DMatrixExport() {}
  virtual void set(int i, int j, double value) = 0;
  virtual double diagonal(int i) = 0;
};

class DMatrixCluster : public IndexTreeRoot {
public:
  enum MergeType : int {
    Unknown = 0,
    Single = 1,
    Complete = 2,
    WPGMA = 3,
    UPGMA = 4,
    WPGMC = 5,
    UPGMC = 6,
    Ward = 7,
    Farthest = 8,
    UPGMCcorr = 9,
    NoType = 10
  };
  enum : unsigned int { BranchLengthMode = 0x20 };

  explicit DMatrixCluster(Type type = Cluster);
  ~DMatrixCluster() override;

  // ---- distances and clustering ----
  bool allocMatrix(int n);
  void freeMatrix();
  bool setMatrix(int n, const float* const* rows);
  bool setMatrix(int n, const double* const* rows);
  bool setMatrix(const UMatrix<float>* m);
  bool setMatrix(const UMatrix<double>* m);
  // Takes over a filled matrix (nearest pointers computed here).
  bool setUpperMatrix(UpperMatrix&& m);
  bool clusterize(int mergeType, ProgressFn progress);
  // squared: the cells hold squared distances (the farthest-first bound
  // then prunes with a quarter of the radius instead of a half).
  static ClusterTree* clusterize_h(int mergeType, int n, UpperMatrix* rows, NumVector<int>& nearest,
                                   ProgressFn progress, const NumVector<int>& leafIndices, bool squared = false);
  static const char* typeName(int mergeType);
  static int typeByName(const char* text);
  static const char* linkageTypeNameList();

  // ---- records ----
  bool setNewTree(ClusterTree* tree, int size, const NumVector<int>& sizes);
  void allocRecords(int n);
  int buildRecords(ClusterTree* node, int first);
  void rebuildRecords();
  void setOrder(ClusterTree* node, int first);
  void setOrderAndSize(ClusterTree* node, int first);
  void setOrderAndEntries();
  void setOrderNA(ClusterTree* node);
  void setEntriesByOrder();
  virtual void rebuildEntryOrder(ClusterTree* node = nullptr);
  virtual ClusterTree* firstTreeForEntry(int entry) const;
  virtual void deleteEntry(int entry);
  bool initMisc(int level);
  bool modifyDistance(double (*f)(double));
  bool testIntegrity() const;
  int forEachNode(ClusterTree* node, int (*f)(ClusterTree*, DMatrixCluster*, void*), int mode, void* data);

  // ---- cutting and querying (clustercut.cpp) ----
  bool isAfter(const ClusterTree* node, double& bound) const;
  void getSplitLevels(double* out) const;
  NumVector<double> getSplitLevelsTStats() const;
  int autoCut() const;
  static double findMaxDistance(const std::vector<ClusterTree*>* list);
  std::vector<ClusterTree*> splitInto(int count) const;
  std::vector<ClusterTree*> splitInto(ClusterTree* node, int count) const;
  NumVector<int> taxonEntries(ClusterTree* node, int count) const;
  void splitToBound_h(ClusterTree* node, double bound, std::vector<ClusterTree*>& list) const;
  std::vector<ClusterTree*> splitToBound(double bound) const;
  NumVector<int> findTaxonEntriesToBound(double bound) const;
  void assignGroupsToBound_h(ClusterTree* node, double bound, int& counter, int* groups, bool inGroup) const;
  ClusterTree* findCenter(ClusterTree* node) const;
  int taxonEntry(ClusterTree* node) const;
  KivString labelByEntry(int entry) const;
  KivString label(ClusterTree* node) const;
  GVector<KivColor> color(ClusterTree* node) const;
  GVector<KivColor> averageColor(ClusterTree* node) const;
  static GVector<KivColor> blendColorVectors(const GVector<KivColor>& a, const GVector<KivColor>& b);
  KivBitSet getSelectedEntries() const;
  KivBitSet getSelectedTrees() const;
  KivBitSet getClosedNodes() const;
  void swapBranches_h(ClusterTree* node);
  double sortBy_h(ClusterTree* node, const double* values);
  void deleteTree(ClusterTree* node);
  ClusterTree* first(ClusterTree* node) const;
  ClusterTree* last(ClusterTree* node) const;
  ClusterTree* next(ClusterTree* leaf) const;
  ClusterTree* prev(ClusterTree* leaf) const;
  void leafDepths_h(ClusterTree* node, int* depths, int start) const;
  bool copheneticMatrix_h(ClusterTree* node, DMatrixExport* sink) const;

  // ---- text and binary forms (clusterforms.cpp) ----
  bool writeBody(UOStream* out, WriteFormat format) const override;
  bool writeTextTree(UOStream* out, ClusterTree* node, WriteFormat format) const;
  bool writeBinaryBody(OBinStream* out) const override;
  bool initFromBinary(IBinStream* in, unsigned int version, int64_t size) override;
  virtual bool writeBinaryRoot(OBinStream* out) const;
  virtual bool readBinaryRoot(IBinStream* in, unsigned int leafSize, unsigned int innerSize);

  // ---- farthest-first (farthestfirst.cpp) ----
  static ClusterTree* clusterizeFarthestFirst(VectorSet* vectors, ProgressFn progress, MessageFn second,
                                              MessageFn message, int k, double cutoff,
                                              std::vector<ClusterTree*>* leavesOut, NumVector<int>* assignOut,
                                              bool squared = false);
  bool clusterizeVS(VectorSet* vectors, ProgressFn progress, MessageFn second);
  bool growRandomCluster(int newCount);

  // The node carrying an index, through its record: the parent's child on
  // the side the record names, or the root; null when not in the tree.
  ClusterTree* nodeOf(int index) const;
  int nofNodes() const { return static_cast<int>(records.size()); }
  int nofEntries() const { return entryOrder.sizeA(); }

  int mergeType = Unknown;
  // The matrix or vector set measures squared distances (not stored).
  bool squaredDistances = false;
  double splitLevel = 0.0;
  unsigned int flags = 0;
  unsigned int options = 1;
  KivPen pen;
  int displayInts[5] = {0, 20, 20, 0, 10};
  KivStringVector texts;
  KivStringVector entryLabels;
  GVector<GVector<KivColor> > entryColors;
  KivStringVector nodeLabels;
  NumVector<int> nodeCenters;
  int nofLeaves = 0;
  std::unique_ptr<UpperMatrix> matrix;
  NumVector<int> nearest;
  std::unique_ptr<DMatrixExport> exportSink;
  Mapping entryOrder;
  std::vector<ClusterRecord> records;

protected:
  // The field a leaf writes after its flags (its index here; k-centre
  // leaves write their member count) and its reader.
  virtual int leafFieldOf(const ClusterTree* leaf) const;
  virtual bool readLeafField(IBinStream* in, int& index, int& size, int& leafCounter);
  ClusterRecord& rec(const ClusterTree* node) { return records[static_cast<size_t>(node->index)]; }
  const ClusterRecord& rec(const ClusterTree* node) const { return records[static_cast<size_t>(node->index)]; }
  bool validIndex(int index) const { return index >= 0 && index < nofNodes(); }
};

#endif
