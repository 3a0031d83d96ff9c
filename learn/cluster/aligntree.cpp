// The trees of alignments and conformation stacks: the guide tree of an
// alignment and the reordering of its sequences along it, the
// neighbour-joining tree of an alignment kept with a table, and the
// representatives kept when a conformation stack is compressed.
#include "learn/cluster/aligntree.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/align/msamerge.h"    // pairdimt
#include "engine/sequence/align/njtree.h"      // mknjtree, freeNJTree
#include "engine/sequence/align/seqdistance.h" // dueDistances
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/cluster/evolution.h"
#include "learn/cluster/vkcluster.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace aligntree {

constexpr unsigned int kMadeByTree = 0x100;  // column flag of tree columns

bool validOrder(int count, const int* order) {
  std::vector<unsigned char> seen(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; i++)
    if (order[i] < 0 || order[i] >= count || seen[static_cast<size_t>(order[i])]++) return false;
  return true;
}

// Rows and columns of a square pair matrix move alike.
void reorderMatrix(float** m, int count, const int* order) {
  std::vector<float> cells(static_cast<size_t>(count) * count);
  for (int i = 0; i < count; i++)
    for (int k = 0; k < count; k++) cells[static_cast<size_t>(i) * count + k] = m[order[i]][order[k]];
  for (int i = 0; i < count; i++)
    std::memcpy(m[i], &cells[static_cast<size_t>(i) * count], sizeof(float) * static_cast<size_t>(count));
}

// The alignment's distances: the kept matrix unless recomputing, else the
// one pairdimt makes. Null after the message.
float** distancesOf(S_VAAL* a, unsigned long long flags, bool recompute) {
  if (!recompute) {
    dueDistances(a);
    if (a->m1) return a->m1;
  }
  if (!settingOn("l_info")) flags |= PD_QUIET;
  if (!pairdimt(a, flags) || !a->m2) {
    wrer("[3779] can not calculate distance matrix");
    return nullptr;
  }
  return a->m2;
}

float** scratchCopy(float** from, int n) {
  float** m = reinterpret_cast<float**>(bmnew(n, n, sizeof(float)));
  if (!m) return nullptr;
  for (int i = 0; i < n; i++) std::memcpy(m[i], from[i], sizeof(float) * static_cast<size_t>(n));
  return m;
}

}  // namespace aligntree

DMatrixCluster* make_cluster_f(int n, float** rows, const char* mergeName, ProgressFn progress) {
  if (n < 1 || !rows) return nullptr;
  std::string lower(mergeName ? mergeName : "");
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  DMatrixCluster* c = new DMatrixCluster(IndexTreeRoot::Cluster);
  if (!c->setMatrix(n, rows) || !c->clusterize(DMatrixCluster::typeByName(lower.c_str()), progress)) {
    delete c;
    return nullptr;
  }
  c->refCount++;
  return c;
}

bool alignment_reorder(S_VAAL* a, int count, const int* order, void*, int keepTree) {
  using namespace aligntree;
  if (!a || !order || !a->se || count != a->nseq || count < 0 || !validOrder(count, order)) return false;
  for (int i = 0; a->al && i < count; i++)
    if (!a->al[i]) return false;
  std::vector<S_VASE*> se(a->se, a->se + count);
  for (int i = 0; i < count; i++) a->se[i] = se[static_cast<size_t>(order[i])];
  // The residue rows are one block behind their row pointers (freed through
  // the first): the cells move, the pointers stay.
  if (a->al && a->length > 0) {
    const size_t n = static_cast<size_t>(a->length);
    std::vector<int> cells(static_cast<size_t>(count) * n);
    for (int i = 0; i < count; i++) std::memcpy(&cells[i * n], a->al[order[i]], n * sizeof(int));
    for (int i = 0; i < count; i++) std::memcpy(a->al[i], &cells[i * n], n * sizeof(int));
  }
  for (float** m : {a->m1, a->m2})
    if (m) reorderMatrix(m, count, order);
  // The record's tree is the sequence layer's neighbour-joining tree,
  // whose leaves number the old places: it goes whatever keepTree says
  // (the guide tree a sort renumbers is the caller's, not kept here).
  (void)keepTree;
  freeNJTree(static_cast<S_NJTREE*>(a->tree));
  a->tree = nullptr;
  a->flags |= VA_MODIFIED;
  return true;
}

int alignment_sort_by_tree(S_VAAL* a, DMatrixCluster* tree, float** scratch) {
  if (!a) return 0;
  if (!tree || !tree->root) return 1;
  NumVector<int> order = tree->entryOrder.BtoA;
  if (order.size() != a->nseq) return 0;
  tree->setEntriesByOrder();
  return alignment_reorder(a, a->nseq, order.data(), scratch, 1) ? 1 : 0;
}

int alignmentGuideTree(S_VAAL* a, const char* mergeName, unsigned long long distanceFlags, bool recompute) {
  using namespace aligntree;
  if (!a || a->nseq < 1) return 0;
  const int n = a->nseq;
  void* mark = banew(1);
  if (!mark) return 0;
  float** d = distancesOf(a, distanceFlags, recompute);
  float** scratch = d ? scratchCopy(d, n) : nullptr;
  int r = 0;
  if (scratch) {
    DMatrixCluster* tree = make_cluster_f(n, scratch, mergeName && *mergeName ? mergeName : "upgma", nullptr);
    // The record's tree field belongs to the sequence layer (its
    // neighbour-joining tree), so the guide tree lives for the sort only.
    r = tree ? alignment_sort_by_tree(a, tree, scratch) : 0;
    cluster_free(tree);
  }
  bfree(mark);
  return r;
}

EvolTree* evolTreeFromNJTREE(const S_NJTREE* node, int* counter) {
  if (!node || !counter) return nullptr;
  EvolTree* t = new EvolTree;
  t->distance = 0.0;
  t->branchLength = node->length;
  if (node->left && node->right) {
    t->left = evolTreeFromNJTREE(node->left, counter);
    t->right = evolTreeFromNJTREE(node->right, counter);
    t->index = (*counter)++;
  } else {
    t->index = node->index;
    t->leafMark = -1.0;
  }
  return t;
}

namespace aligntree {

// The tree as a new item of the table's tree column and a new order column
// (tree position + 1 of each row's entry). 1, or 0 after the message.
int keepTreeWithTable(S_VATB* t, IndexTreeRoot* tree, const char* column, int n) {
  VekIndexTree* item = new VekIndexTree(tree);
  if (VekEnv::appendToParrayHeader(t, column, PT_TREE, item, 0, false) < 0) {
    tree_free(item);
    return wrer(" [3915] problems with appending to table header \"%s\" or it has a wrong type", column);
  }
  KivString name = item->uniqueName(t, "ord", VekIndexTree::OrderColumn, true, 0);
  S_VAIIAY* order = static_cast<S_VAIIAY*>(addNewColumn(t, WD_IARRAY, name, -1, nullptr));
  if (!order) return wrer(" [3916] cannot append cluster order column (%s).", name.c_str());
  order->flags |= kMadeByTree;
  item->setName(VekIndexTree::OrderColumn, name);
  // A table with fewer rows than entries gets its own rows only.
  const int rows = n < order->size ? n : order->size;
  if (rows != n && settingOn("l_warn"))
    wrwarn(" Warning> the table %s has %d rows for %d tree entries\n", t->name, order->size, n);
  const DMatrixCluster* c = static_cast<const DMatrixCluster*>(tree);
  for (int i = 0; i < rows; i++) {
    int p = i < c->entryOrder.sizeA() ? c->entryOrder.AtoB[i] : -1;
    order->pt[i] = p >= 0 ? p + 1 : 0;
  }
  return 1;
}

}  // namespace aligntree

int vkMakeNJTree(S_VAAL* a, S_VATB* t) {
  using namespace aligntree;
  if (!a || !t || a->nseq < 3) return 0;
  const int n = a->nseq;
  float** d = distancesOf(a, 0, false);
  float** scratch = d ? scratchCopy(d, n) : nullptr;
  if (!scratch) return 0;
  S_NJTREE* nj = nullptr;
  if (!mknjtree(scratch, n, &nj) || !nj) return 0;
  int counter = n;
  EvolTree* root = evolTreeFromNJTREE(nj, &counter);
  Evolution* e = new Evolution;
  if (!e->init(root, n)) {
    delete e;
    return 0;
  }
  e->setOrder(e->root, 0);
  e->rebuildEntryOrder();
  e->name = KivString("njtree");
  return aligntree::keepTreeWithTable(t, e, "evolution", n);
}

int mk_tree_tab(S_VATB* t, S_VAMT* m) {
  if (!t || !m) return 0;
  if (m->rows != m->cols) return wrer("Non-square matrix for clustering");
  if (m->rows != t->nRow) return wrer("Non matching table vs matrix dimensions [%d vs %d]", t->nRow, m->rows);
  if (m->rows < 1 || !m->mt) return 0;
  DMatrixCluster* c = make_cluster_f(m->rows, m->mt, "weighted", nullptr);
  if (!c) return 0;
  // The tree's reference goes to the table's item.
  c->refCount--;
  return aligntree::keepTreeWithTable(t, c, "cluster", m->rows);
}

int mk_tree_ali(S_VAAL* a, const char* mergeType, int recompute, int) {
  return alignmentGuideTree(a, mergeType, 0, recompute != 0);
}

namespace aligntree {

// The lowest-energy leaf of the subtree, the first in tree order among equals.
int lowestEnergy(ClusterTree* node, const float* energies) {
  int best = -1;
  std::vector<ClusterTree*> stack{node};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      if (best < 0 || energies[t->index] < energies[best]) best = t->index;
      continue;
    }
    stack.push_back(t->rightC());
    stack.push_back(t->leftC());
  }
  return best;
}

}  // namespace aligntree

bool clusterVectors(const float* rows, int dimension, int count, int mode, const float* energies, unsigned char* keep,
                    double threshold) {
  if (!rows || !energies || !keep || dimension < 1 || count < 1) return false;
  UpperMatrix m;
  if (!m.alloc(count)) return false;
  const bool bug = settingOn("l_bug");
  for (int i = 0; i < count; i++) {
    const float* a = rows + static_cast<size_t>(i) * dimension;
    for (int j = i + 1; j < count; j++) {
      const float* b = rows + static_cast<size_t>(j) * dimension;
      double s = 0;
      for (int k = 0; k < dimension; k++) {
        double x = static_cast<double>(a[k]) - b[k];
        s += x * x;
      }
      m.at(i, j) = static_cast<float>(s);
      if (bug) wrou(" %f ", s);
    }
  }
  DMatrixCluster c(IndexTreeRoot::Cluster);
  if (count == 1) {
    keep[0] = 1;
    return true;
  }
  if (!c.setUpperMatrix(std::move(m)) || !c.clusterize(DMatrixCluster::UPGMA, nullptr)) return false;
  std::vector<ClusterTree*> parts;
  if (mode & CLUSTER_NUMBER) {
    // No cluster at all would keep no member of the stack.
    const double asked = std::floor(threshold + 0.5);
    if (!(asked >= 1)) return false;
    const int wanted = asked > count ? count : static_cast<int>(asked);
    parts = c.splitInto(wanted);
  } else {
    c.splitToBound_h(c.root, threshold * threshold, parts);
  }
  for (int k = 0; k < count; k++) keep[k] = 0;
  for (ClusterTree* p : parts) {
    int best = aligntree::lowestEnergy(p, energies);
    if (best >= 0 && best < count) keep[best] = 1;
  }
  return true;
}
