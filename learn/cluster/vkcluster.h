// The shell side of cluster trees: VekIndexTree, a tree kept with a table
// as one item of an index-tree column (a shared root plus the names of its
// tree-order, split, sort and distance-matrix companions), its wrapper
// record, the plain tree item functions the table columns and built-in
// functions call, and the make tree command on tables.
#ifndef VKB_LEARN_CLUSTER_VKCLUSTER_H
#define VKB_LEARN_CLUSTER_VKCLUSTER_H

#include <vector>

#include "base/eval/mapping.h"
#include "base/values/kivstringvector.h"

class IndexTreeRoot;
class OBinStream;
class IBinStream;
class UOStream;
struct ClusterTree;
struct S_VATB;
struct S_VAIIAY;

class VekIndexTree {
public:
  enum Name {
    OrderColumn = 0,
    LabelFormat = 1,
    SortColumn = 2,
    DistanceMatrix = 3,
    SplitColumn = 5,
    RainbowColumns = 11,
    NoName = 12
  };
  enum { NofNames = 12 };

  // Takes a reference on the root; a null root becomes a new empty one.
  explicit VekIndexTree(IndexTreeRoot* root);
  VekIndexTree(const VekIndexTree& other);
  VekIndexTree& operator=(const VekIndexTree&) = delete;
  ~VekIndexTree();

  KivString uniqueName(const S_VATB* table, const char* base, int kind, bool strip, int rootNameCount);
  static S_VAIIAY* getOrderColumn(const S_VATB* table, const VekIndexTree* tree, int* index = nullptr);
  S_VAIIAY* getSplitColumn(const S_VATB* table, int* index = nullptr);
  static Mapping mapTabCluIndex(S_VATB* table, const VekIndexTree* tree, const Mapping* start = nullptr);
  bool fillSplitArray(S_VATB* table, const std::vector<ClusterTree*>& parts, int* values, int base) const;
  bool splitAt(S_VATB* table, double level);
  // A root shared with other items is copied for this one first; false
  // (the shared root kept) when no root exists or the copy fails.
  bool makePrivate();
  // The colour ramp text kept for a column; fallback while no ramps are
  // kept or their text does not read as a map.
  KivString rainbowForColumn(const char* column, const KivString& fallback) const;
  void setRainbowForColumn(const char* column, const KivString& ramp);
  void setName(int kind, const KivString& text);
  void setTableColName(int kind, const char* table, const char* column);
  // The stored name after its first "." (the whole text without one).
  KivString nameOf(int kind) const;

  bool writeBinary(OBinStream* out) const;
  static VekIndexTree* createFromBinary(IBinStream* in);
  void write(UOStream* out) const;

  // Kind 2 or 4 with records: the clustering behind the root, else null.
  class DMatrixCluster* clustering() const;

  IndexTreeRoot* root;
  KivStringVector names;
  int spare = -1;
};

// ---- tree item functions ----
extern "C" {
VekIndexTree* tree_create();
void tree_free(VekIndexTree* item);
VekIndexTree* tree_make_copy(const VekIndexTree* item);
char* tree_as_bin(const VekIndexTree* item, int* length);
VekIndexTree* tree_from_bin(const char* bytes, int length, int* consumed);
char* tree_as_string(const VekIndexTree* item);
double tree_get_min(const VekIndexTree* item);
double tree_get_max(const VekIndexTree* item);
int tree_get_nof_entries(const VekIndexTree* item);
double tree_get_split_level(const VekIndexTree* item);
int tree_split_at(const VekIndexTree* item, int* out, int base, double level);
int tree_centers_at(const VekIndexTree* item, int* counts, double level);
int tree_set_split_level(S_VATB* table, void* item, double level);
void cluster_free(IndexTreeRoot* root);
}
int treeAssignTaxonsToBound(const class DMatrixCluster* root, ClusterTree* node, int* counts, double bound);

// The owner of the index-tree item kind of table columns; installed at load.
bool installTreeItems();

// ---- the make tree command on tables (vkmaketree.cpp) ----
// Clusters the rows of the table (or of the next table argument) and keeps
// the tree with it. 1, or 0 after the message.
int vkMakeClustering(S_VATB* table);
// make tree: on a table argument the clustering above, else not supported.
int vkMakeTree();
// Selected-row index to table row and back, from 1-based row numbers (all
// rows without them).
Mapping mapSelectColumns(const struct S_VAIIAY* rows, const S_VATB* table);
class VectorSet;
// The part above the diagonal of a distance matrix from a vector set (the
// rows of index when given); false when interrupted.
bool fillDissMatrixUpper(VectorSet* vectors, float** rows, const NumVector<int>& index);
// The whole matrix of every vector: the part above the diagonal, mirrored
// below it, zeros on it; false when interrupted.
bool fillDissMatrixFull(VectorSet* vectors, float** rows);
struct UpperMatrix;
bool fillDissMatrixUpper(VectorSet* vectors, UpperMatrix& m);
// make pca: principal-component score columns of a table (vkmakepca.cpp).
int vkMakePCA();
// make weight: a density or score weight per table row from a square matrix
// over the rows, given or computed from columns.
int vkMakeWeights();
// Full clustering's memory in megabytes for n rows, without overflow.
long long clusteringMemoryMB(long long n);

#endif
