// Distance-matrix clustering: the upper-triangle matrix, the agglomerative
// merge loop with one nearest pointer per row, the merge-type names, and the
// upkeep of the per-node records and the entry order of a tree.
// Sums of two cells are formed in single precision and weights in double,
// and every new cell is rounded to single precision, so that results do not
// depend on how a compiler orders the arithmetic.
#include "learn/cluster/cluster.h"

#include <climits>  // for INT_MAX
#include <new>      // for std::bad_alloc
#include <strings.h>  // for strcasecmp

#include "base/values/umatrix.h"

namespace cluster {

// Turns a matrix of pairwise distances into a binary merge tree and maintains the tables that
// describe that tree. setMatrix or setUpperMatrix stores the upper triangle and each row's nearest
// later row; clusterize hands both to clusterize_h, which overwrites the matrix while merging, and
// then frees it. Records are found by node index, with leaves at 0 to n - 1 and merges from n on,
// so they must be rebuilt whenever indices change. walkRecords fills in parents, sizes and
// left-to-right orders, and rebuildEntryOrder derives the entry-to-position maps from those
// orders.
constexpr const char* kNames[10] = {"Unknown", "Single", "Complete", "WPGMA",      "UPGMA",
                                    "WPGMC",   "UPGMC",  "Ward",     "Farthest", "UPGMC-corr"};
constexpr const char* kOldNames[7] = {"unknown", "min", "max", "ave", "weighted", "median", "centroid"};

// Progress takes an int, while pair counts pass INT_MAX from 65537 entries on, so larger values
// are capped.
int clipped(int64_t v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// The first later active row of smallest distance to row k.
int nearestOf(const UpperMatrix& m, const std::vector<int>& act, int pos) {
  int k = act[static_cast<size_t>(pos)];
  // The row at pos must not be the last active one, because the next active row is read without a
  // check.
  int best = act[static_cast<size_t>(pos) + 1];
  float bestd = m.at(k, best);
  for (size_t p = static_cast<size_t>(pos) + 2; p < act.size(); p++) {
    int c = act[p];
    float d = m.at(k, c);
    // The strict comparison keeps the earliest row on equal distances, which makes ties
    // repeatable.
    if (d < bestd) {
      bestd = d;
      best = c;
    }
  }
  return best;
}

// The new distance of cluster k to i joined with j.
float mergedDistance(int type, float dki, float dkj, float dij, double ni, double nj, double nk) {
  switch (type) {
    case DMatrixCluster::Single: return dki < dkj ? dki : dkj;
    case DMatrixCluster::Complete: return dki > dkj ? dki : dkj;
    case DMatrixCluster::WPGMA: return static_cast<float>(static_cast<float>(dki + dkj) * 0.5);
    case DMatrixCluster::UPGMA: {
      // Each old distance weighs by its cluster's size: with ni 1, nj 3, dki 2 and dkj 4, w is
      // 0.25 and the result 3.5.
      double w = ni / (ni + nj);
      return static_cast<float>(w * dki + (1.0 - w) * dkj);
    }
    case DMatrixCluster::WPGMC: return static_cast<float>(static_cast<float>(dki + dkj) * 0.5 - dij * 0.25);
    case DMatrixCluster::UPGMC:
    case DMatrixCluster::UPGMCcorr: {
      double w = ni / (ni + nj);
      // The last term can push the result below both old distances: for two single entries with
      // all three distances 1 it gives 1 - 0.25 = 0.75. UPGMCcorr lifts such a value back to the
      // smaller old distance, here 1.
      float v = static_cast<float>(w * dki + (1.0 - w) * dkj - w * (1.0 - w) * dij);
      if (type == DMatrixCluster::UPGMCcorr) {
        float low = dki < dkj ? dki : dkj;
        if (v < low) v = low;
      }
      return v;
    }
    case DMatrixCluster::Ward:
      // With all sizes 1, dki 4, dkj 6 and dij 2 this is (8 + 12 - 2) / 3 = 6.
      return static_cast<float>(((ni + nk) * dki + (nj + nk) * dkj - nk * dij) / (ni + nj + nk));
    default: return dki;
  }
}

enum Upkeep { Redirect, Recompute, RecomputeAndLower };

// Chooses how much of the nearest list a merge can spoil. A single-linkage distance equals the
// smaller old one, so a pointer can often just move to the joined row. Complete and average
// distances do not drop below the smaller old one, so rows pointing elsewhere stay right. The
// centroid formulas can drop lower, so other rows must also be compared with the joined row.
Upkeep upkeepOf(int type) {
  if (type == DMatrixCluster::Single) return Redirect;
  if (type == DMatrixCluster::Complete || type == DMatrixCluster::WPGMA || type == DMatrixCluster::UPGMA)
    return Recompute;
  return RecomputeAndLower;
}

}  // namespace cluster

ClusterTree* farthestFirstOnMatrix(int n, UpperMatrix* rows, ProgressFn progress, bool squared);  // farthestfirst.cpp

bool UpperMatrix::alloc(int count) {
  n = 0;
  cells.clear();
  offset.clear();
  if (count <= 0) return false;
  try {
    cells.assign(static_cast<size_t>(cellCount(count)), 0.0f);
    offset.assign(static_cast<size_t>(count > 1 ? count - 1 : 1), -1);
  } catch (const std::bad_alloc&) {
    cells.clear();
    offset.clear();
    return false;
  }
  for (int i = 0; i + 1 < count; i++) {
    // start counts the cells of all earlier rows, and taking off i + 1 lets offset plus column
    // give the cell directly. For count 4, row 1 starts at 3 with offset 1, so column 2 lands on
    // cell 3.
    int64_t start = static_cast<int64_t>(i) * (count - 1) - static_cast<int64_t>(i) * (i - 1) / 2;
    offset[static_cast<size_t>(i)] = start - (i + 1);
  }
  // n is set last, so a failed allocation leaves an empty matrix with n 0.
  n = count;
  return true;
}

DMatrixCluster::DMatrixCluster(Type type) : IndexTreeRoot(type), texts(1) {
  version = 1;
}

DMatrixCluster::~DMatrixCluster() {}

bool DMatrixCluster::allocMatrix(int n) {
  freeMatrix();
  nofLeaves = n;
  if (n <= 0) return false;
  std::unique_ptr<UpperMatrix> m(new UpperMatrix);
  if (!m->alloc(n)) return false;
  matrix = std::move(m);
  return true;
}

void DMatrixCluster::freeMatrix() { matrix.reset(); }

namespace cluster {

// The first column of the smallest value of each row.
void computeNearest(const UpperMatrix& m, NumVector<int>& nearest) {
  int n = m.n;
  nearest = NumVector<int>(n > 1 ? n - 1 : 0);
  for (int i = 0; i + 1 < n; i++) {
    int best = i + 1;
    float bestd = m.at(i, best);
    for (int j = i + 2; j < n; j++)
      if (m.at(i, j) < bestd) {
        bestd = m.at(i, j);
        best = j;
      }
    nearest.setAt(i, best);
  }
}

template <class T>
bool copyRows(DMatrixCluster& c, int n, const T* const* rows) {
  c.allocMatrix(n);
  // An n of 0 also ends here and counts as a successful reset; a following clusterize then answers
  // false, as it has no leaves.
  if (!c.matrix) {
    c.nearest = NumVector<int>();
    return true;
  }
  // Values are read from above the diagonal alone, so the lower half of the input has no influence
  // and need not be filled.
  for (int i = 0; i + 1 < n; i++)
    for (int j = i + 1; j < n; j++) c.matrix->at(i, j) = static_cast<float>(rows[i][j]);
  computeNearest(*c.matrix, c.nearest);
  return true;
}

}  // namespace cluster

bool DMatrixCluster::setMatrix(int n, const float* const* rows) {
  if (n < 0 || (n > 1 && !rows)) return false;
  return cluster::copyRows(*this, n, rows);
}

bool DMatrixCluster::setMatrix(int n, const double* const* rows) {
  if (n < 0 || (n > 1 && !rows)) return false;
  return cluster::copyRows(*this, n, rows);
}

bool DMatrixCluster::setMatrix(const UMatrix<float>* m) {
  // A null matrix resets the object to no entries and answers true; a matrix that is not square is
  // refused before anything changes.
  if (!m || m->isNull()) return setMatrix(0, static_cast<const float* const*>(nullptr));
  if (!m->isSquare()) return false;
  return setMatrix(m->rows(), m->getVectors());
}

bool DMatrixCluster::setMatrix(const UMatrix<double>* m) {
  if (!m || m->isNull()) return setMatrix(0, static_cast<const double* const*>(nullptr));
  if (!m->isSquare()) return false;
  return setMatrix(m->rows(), m->getVectors());
}

bool DMatrixCluster::setUpperMatrix(UpperMatrix&& m) {
  freeMatrix();
  // The count has to be read before m is moved from.
  nofLeaves = m.n;
  if (m.n <= 0) return false;
  matrix.reset(new UpperMatrix(std::move(m)));
  cluster::computeNearest(*matrix, nearest);
  return true;
}

ClusterTree* DMatrixCluster::clusterize_h(int mergeType, int n, UpperMatrix* rows, NumVector<int>& nearest,
                                          ProgressFn progress, const NumVector<int>& leafIndices, bool squared) {
  using namespace cluster;
  if (n <= 0 || (!rows && n != 1)) return nullptr;
  if (mergeType == Farthest) return farthestFirstOnMatrix(n, rows, progress, squared);
  if (n > 1) {
    // A nearest list handed in is trusted as it is apart from its length, so it must belong to
    // exactly these distances.
    if (!nearest.isEmpty()) {
      if (nearest.size() != n - 1) return nullptr;
    } else {
      computeNearest(*rows, nearest);
    }
  }
  if (progress) progress("Clustering", clipped(static_cast<int64_t>(n) * (n - 1) / 2));
  if (mergeType < Single || mergeType > UPGMCcorr || mergeType == Farthest) return nullptr;

  // act lists the live rows in ascending order and pos gives each row's place in it. A cluster
  // lives in the row of its lowest entry, where tree and size are kept.
  std::vector<int> act(static_cast<size_t>(n)), pos(static_cast<size_t>(n));
  std::vector<ClusterTree*> tree(static_cast<size_t>(n));
  std::vector<double> size(static_cast<size_t>(n), 1.0);
  for (int r = 0; r < n; r++) {
    act[static_cast<size_t>(r)] = r;
    pos[static_cast<size_t>(r)] = r;
    tree[static_cast<size_t>(r)] = new ClusterTree(leafIndices.isEmpty() ? r : leafIndices[r], 0.0);
  }
  if (n == 1) return tree[0];

  UpperMatrix& m = *rows;
  int* near = nearest.refData();
  Upkeep upkeep = upkeepOf(mergeType);
  for (int s = 0; act.size() > 1; s++) {
    // The count is the pairs handled so far: for n 5 and s 2 it is (10 - 1 - 2) * 2 / 2 = 7, that
    // is 4 + 3 of 10. A nonzero answer cancels the run, and the live rows between them own every
    // node built so far.
    if (progress && progress(".", clipped((2 * static_cast<int64_t>(n) - 1 - s) * s / 2))) {
      for (int r : act) destroyTree<ClusterTree>(tree[static_cast<size_t>(r)]);
      return nullptr;
    }
    // The pair: the row of smallest distance to its nearest row.
    size_t count = act.size();
    int i = act[0];
    float best = m.at(i, near[i]);
    // The last active row is left out, as it has no later row to point to.
    for (size_t p = 1; p + 1 < count; p++) {
      int r = act[p];
      float d = m.at(r, near[r]);
      if (d < best) {
        best = d;
        i = r;
      }
    }
    // Nearest pointers look forward, so j is greater than i; the joined cluster can stay in row i
    // and row 0 survives to the end.
    int j = near[i];
    float dij = m.at(i, j);
    double ni = size[static_cast<size_t>(i)], nj = size[static_cast<size_t>(j)];
    for (size_t p = 0; p < count; p++) {
      int k = act[p];
      if (k == i || k == j) continue;
      // The distance to i is overwritten in place through the reference, while row j's cells are
      // left stale and not read again once j is inactive. dij and both sizes were taken beforehand
      // so that every k sees the values from before the merge.
      float& cki = k < i ? m.at(k, i) : m.at(i, k);
      float dkj = k < j ? m.at(k, j) : m.at(j, k);
      cki = mergedDistance(mergeType, cki, dkj, dij, ni, nj, size[static_cast<size_t>(k)]);
    }
    // Row j leaves the active list.
    size_t pj = static_cast<size_t>(pos[static_cast<size_t>(j)]);
    act.erase(act.begin() + static_cast<std::ptrdiff_t>(pj));
    // Rows behind j moved up one place, and pos must follow or the next erase would remove the
    // wrong row.
    for (size_t p = pj; p < act.size(); p++) pos[static_cast<size_t>(act[p])] = static_cast<int>(p);
    size[static_cast<size_t>(i)] = ni + nj;
    count = act.size();
    // Nearest pointers of the rows that can still look forward.
    for (size_t p = 0; p + 1 < count; p++) {
      int k = act[p];
      int was = near[k];
      if (k == i) {
        // Every distance in row i has just changed, so its old pointer says nothing and the row is
        // scanned again.
        near[k] = nearestOf(m, act, static_cast<int>(p));
      } else if (upkeep == Redirect) {
        // A row before i can take over i, which now holds the smaller distance. A row between i
        // and j has no cell for i in its own half of the matrix and must search its later rows.
        if (was == j) near[k] = k < i ? i : nearestOf(m, act, static_cast<int>(p));
      } else if (was == i || was == j) {
        near[k] = nearestOf(m, act, static_cast<int>(p));
      } else if (upkeep == RecomputeAndLower && k < i && m.at(k, was) > m.at(k, i)) {
        near[k] = i;
      }
    }
    // Merge s gets index n + s, so the root ends at 2n - 2 and the indices fit a record table of
    // 2n - 1.
    ClusterTree* node = new ClusterTree(n + s, dij);
    node->left = tree[static_cast<size_t>(i)];
    node->right = tree[static_cast<size_t>(j)];
    tree[static_cast<size_t>(i)] = node;
    tree[static_cast<size_t>(j)] = nullptr;
  }
  if (progress) progress("\n", -1);
  return tree[static_cast<size_t>(act[0])];
}

bool DMatrixCluster::clusterize(int type, ProgressFn progress) {
  mergeType = type;
  // A new run replaces what an earlier one left, whatever its outcome.
  killRoot();
  records.clear();
  NumVector<int> leafIndices;
  // The merge loop consumes the distances, so matrix and nearest list are dropped even on failure;
  // another run needs a new matrix.
  ClusterTree* tree = clusterize_h(type, nofLeaves, matrix.get(), nearest, progress, leafIndices, squaredDistances);
  freeMatrix();
  nearest = NumVector<int>();
  if (!tree) return false;
  // Records must have their full size before rec(root) is touched, since the root has the highest
  // index.
  records.resize(static_cast<size_t>(2 * nofLeaves - 1));
  root = tree;
  rec(root).parent = nullptr;
  rec(root).flags |= ClusterRecord::LeftChild;
  rebuildRecords();
  setOrder(root, 0);
  rebuildEntryOrder();
  name = typeName(type);
  initMisc(0);
  return true;
}

const char* DMatrixCluster::typeName(int type) { return type >= 0 && type < 10 ? cluster::kNames[type] : "unknown"; }

int DMatrixCluster::typeByName(const char* text) {
  if (!text) return NoType;
  KivString lower(text);
  lower.makeLower();
  for (int t = 0; t < 10; t++) {
    // Both name tables are searched at the same number, so "weighted" gives 4, the same as
    // "UPGMA", and "ave" gives 3, the same as "WPGMA".
    if (strcasecmp(text, cluster::kNames[t]) == 0) return t;
    if (t < 7 && lower == cluster::kOldNames[t]) return t;
  }
  return NoType;
}

const char* DMatrixCluster::linkageTypeNameList() {
  // The order differs from the type numbers, so a position in this list must be turned into a type
  // through its name.
  return "UPGMA|UPGMC-corr|Farthest|Ward|UPGMC|WPGMC|WPGMA|Complete|Single";
}

// ---- records ----

void DMatrixCluster::allocRecords(int n) {
  nofLeaves = n;
  records.resize(static_cast<size_t>(n > 0 ? 2 * n - 1 : 0));
}

bool DMatrixCluster::setNewTree(ClusterTree* tree, int size, const NumVector<int>& sizes) {
  // A tree already present is accepted again only as the same root, which leads to renumbering
  // below; a different one is refused.
  if (root && root != tree) return false;
  if (!tree) return false;
  if (size == -1) size = tree->calcSize();
  nofLeaves = size;
  if (!root) {
    allocRecords(size);
    root = tree;
    rec(root).parent = nullptr;
    rec(root).flags |= ClusterRecord::LeftChild;
    // Leaf sizes go in before the walk because inner sizes are summed from them; leaves of size 3
    // and 2 give their parent 5.
    for (int k = 0; k < sizes.size() && k < nofNodes(); k++) records[static_cast<size_t>(k)].size = sizes[k];
    rebuildRecords();
    setOrderAndEntries();
    initMisc(0);
    return true;
  }
  records.clear();
  records.resize(static_cast<size_t>(2 * size - 1));
  // Renumbering changes the key of every record, which is why the table was emptied first and is
  // refilled afterwards.
  ClusterTree::sortNodeIndicesByDistance(root, size, false);
  rec(root).parent = nullptr;
  rec(root).flags |= ClusterRecord::LeftChild;
  rebuildRecords();
  rebuildEntryOrder();
  return true;
}

namespace cluster {

// Orders from first, left to right; parents, flags and sizes as asked.
int walkRecords(DMatrixCluster& c, ClusterTree* node, int first, bool links, bool sizes) {
  if (!node) return 0;
  struct Frame {
    ClusterTree* t;
    int first;
    int state;
  };
  // An explicit stack replaces recursion, so a long chain of merges cannot exhaust the call stack.
  // State 0 enters a node, 1 follows its left subtree and 2 its right.
  std::vector<Frame> stack{{node, first, 0}};
  std::vector<ClusterRecord>& r = c.records;
  auto R = [&r](const ClusterTree* t) -> ClusterRecord& { return r[static_cast<size_t>(t->index)]; };
  while (!stack.empty()) {
    Frame& f = stack.back();
    ClusterTree* t = f.t;
    if (f.state == 0) {
      R(t).order = f.first;
      if (t->isLeaf()) {
        stack.pop_back();
        continue;
      }
      if (links) {
        R(t->leftC()).parent = t;
        R(t->leftC()).flags |= ClusterRecord::LeftChild;
        R(t->rightC()).parent = t;
        R(t->rightC()).flags &= static_cast<short>(~ClusterRecord::LeftChild);
      }
      // State and start are settled before the push, because push_back may move the frames and
      // leave f dangling.
      f.state = 1;
      int start = f.first;
      stack.push_back({t->leftC(), start, 0});
    } else if (f.state == 1) {
      f.state = 2;
      // The right subtree starts after all positions of the left: a node at 0 with a left size of
      // 3 puts its right child at 3. Without the sizes option the stored sizes must already be
      // right.
      int start = f.first + R(t->leftC()).size;
      stack.push_back({t->rightC(), start, 0});
    } else {
      if (sizes) R(t).size = R(t->leftC()).size + R(t->rightC()).size;
      stack.pop_back();
    }
  }
  return R(node).size;
}

}  // namespace cluster

int DMatrixCluster::buildRecords(ClusterTree* node, int first) { return cluster::walkRecords(*this, node, first, true, true); }

void DMatrixCluster::rebuildRecords() {
  buildRecords(root, 0);
  nodeCenters = NumVector<int>();
}

void DMatrixCluster::setOrderAndSize(ClusterTree* node, int first) { cluster::walkRecords(*this, node, first, false, true); }

void DMatrixCluster::setOrder(ClusterTree* node, int first) { cluster::walkRecords(*this, node, first, false, false); }

void DMatrixCluster::setOrderAndEntries() {
  setOrder(root, 0);
  rebuildEntryOrder();
}

void DMatrixCluster::rebuildEntryOrder(ClusterTree*) {
  int n = nofLeaves > 0 ? nofLeaves : 0;
  int positions = root ? rec(root).size : 0;
  // A leaf of size above 1 covers several positions but is entered at its first; the others stay
  // -1 in BtoA.
  NumVector<int> atob(n, -1), btoa(positions, -1);
  for (int e = 0; e < n && e < nofNodes(); e++) {
    int o = records[static_cast<size_t>(e)].order;
    if (o < 0 || o >= positions) continue;
    atob.setAt(e, o);
    btoa.setAt(o, e);
  }
  entryOrder.AtoB = atob;
  entryOrder.BtoA = btoa;
}

void DMatrixCluster::setOrderNA(ClusterTree* node) {
  if (!node) return;
  std::vector<ClusterTree*> stack{node};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (validIndex(t->index)) {
      ClusterRecord& r = rec(t);
      // With order -1 and no parent, nodeOf no longer finds the node, which is how a detached
      // subtree is marked.
      r.order = -1;
      r.reserved = -1;
      r.parent = nullptr;
      r.style.reset();
    }
    if (!t->isLeaf()) {
      stack.push_back(t->rightC());
      stack.push_back(t->leftC());
    }
  }
}

void DMatrixCluster::setEntriesByOrder() {
  if (kind != Cluster || !root) return;
  std::vector<std::pair<ClusterTree*, int> > leaves;
  std::vector<ClusterTree*> stack{root};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      leaves.push_back({t, rec(t).order});
    } else {
      stack.push_back(t->rightC());
      stack.push_back(t->leftC());
    }
  }
  // Leaves take their left-to-right place as index: leaves read as 2, 0, 1 become 0, 1, 2. Parent
  // links and orders are stored by index, so both are rebuilt next.
  for (auto& l : leaves) l.first->index = l.second;
  rebuildRecords();
  setOrder(root, 0);
  rebuildEntryOrder();
}

ClusterTree* DMatrixCluster::firstTreeForEntry(int entry) const { return nodeOf(entry); }

ClusterTree* DMatrixCluster::nodeOf(int index) const {
  if (!validIndex(index)) return nullptr;
  const ClusterRecord& r = records[static_cast<size_t>(index)];
  // Records hold no pointer to their own node, so it is reached through the parent and the left
  // flag. A record without a parent but with an order stands for the root.
  if (r.parent) return static_cast<ClusterTree*>((r.flags & ClusterRecord::LeftChild) ? r.parent->left : r.parent->right);
  if (r.order != -1) return root;
  return nullptr;
}

bool DMatrixCluster::initMisc(int level) {
  if (level <= 1) {
    static const int defaults[5] = {0, 20, 20, 0, 10};
    for (int k = 0; k < 5; k++) displayInts[k] = defaults[k];
    pen = KivPen();
    // The default cut lies at 63 percent of the root's height, so a root at 10 is cut at 6.3.
    splitLevel = root ? 0.63 * root->distance : 0.0;
  }
  return true;
}

bool DMatrixCluster::modifyDistance(double (*f)(double)) {
  // The cut level goes through the same function as the node distances, so it stays on their
  // scale.
  splitLevel = f(splitLevel);
  if (root) root->modifyDistance(f);
  return true;
}

bool DMatrixCluster::testIntegrity() const {
  if (!root) return true;
  if (nofLeaves < 1 || nofNodes() != 2 * nofLeaves - 1) return false;
  std::vector<char> seen(static_cast<size_t>(nofNodes()), 0);
  std::vector<ClusterTree*> stack{root};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    int k = t->index;
    // An index met twice means two nodes share a record, which also stops a walk around a loop.
    if (!validIndex(k) || seen[static_cast<size_t>(k)]) return false;
    seen[static_cast<size_t>(k)] = 1;
    if (nodeOf(k) != t) return false;
    const ClusterRecord& r = rec(t);
    if (t->isLeaf()) {
      if (k >= nofLeaves) return false;
      if (kind == Cluster && (r.size != 1 || k >= entryOrder.sizeA() || r.order != entryOrder.AtoB[k])) return false;
      continue;
    }
    if (k < nofLeaves || !t->right) return false;
    const ClusterRecord& lr = rec(t->leftC());
    const ClusterRecord& rr = rec(t->rightC());
    if (!validIndex(t->leftC()->index) || !validIndex(t->rightC()->index)) return false;
    // Sizes must add up, a node must start where its left child starts, and the right child must
    // follow directly after the left.
    if (r.size != lr.size + rr.size || r.order != lr.order || rr.order != r.order + lr.size) return false;
    stack.push_back(t->rightC());
    stack.push_back(t->leftC());
  }
  return true;
}

int DMatrixCluster::forEachNode(ClusterTree* node, int (*f)(ClusterTree*, DMatrixCluster*, void*), int mode,
                                void* data) {
  if (!node || !f) return (mode & 0x4) ? 1 : 0;
  // Bit 0x2 calls f on a node after its children, 0x8 visits right before left, and 0x4 ends the
  // walk at the first 0 answer. With 0x4 the result is 1 or 0, otherwise the sum of the answers.
  bool after = (mode & 0x2) != 0, rightFirst = (mode & 0x8) != 0, stop = (mode & 0x4) != 0;
  int sum = 0;
  std::vector<std::pair<ClusterTree*, bool> > stack{{node, false}};
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    bool callNow = t->isLeaf() || (after ? expanded : true);
    if (!expanded && !t->isLeaf()) {
      if (after) stack.push_back({t, true});
      ClusterTree* firstChild = rightFirst ? t->rightC() : t->leftC();
      ClusterTree* secondChild = rightFirst ? t->leftC() : t->rightC();
      // The second child is pushed first so that the first one is popped and finished before it.
      stack.push_back({secondChild, false});
      stack.push_back({firstChild, false});
      if (after) continue;
    }
    if (!callNow) continue;
    int answer = f(t, this, data);
    if (stop && answer == 0) return 0;
    sum += answer;
  }
  return stop ? 1 : sum;
}
