// Cutting, ordering and querying a clustered tree: split levels and their
// jump statistics, cuts by count and by bound, group numbers, centres,
// labels, colours, selections, branch sorting and the removal of subtrees.
// Positions are leaf-order positions; entryOrder converts them to entries.
#include <cmath>  // for sqrt
#include <set>
#include <utility>

#include "learn/cluster/cluster.h"

namespace clustercut {

// Absolute slack for both cut modes. In distance mode a node whose distance equals the bound
// counts as lying within it.
constexpr double kCutEpsilon = 1e-10;
// Deviations at or below this count as no spread at all, so no level is divided by mere rounding
// noise.
constexpr double kSmallestDeviation = 2.220446049250313e-15;

// Puts the highest index first. Where merges are numbered in sequence after the leaves, that is
// the latest merge, the next one to be opened.
struct ByDescendingIndex {
  bool operator()(const ClusterTree* a, const ClusterTree* b) const { return a->index > b->index; }
};

// The root's kind selects the node type used for destruction; a kind other than Evolution or Index
// is destroyed as ClusterTree. Child pointers that must survive have to be cleared before the
// call.
void destroyAs(unsigned int kind, ClusterTree* node) {
  if (kind == IndexTreeRoot::Evolution)
    destroyTree<EvolTree>(node);
  else if (kind == IndexTreeRoot::Index)
    destroyTree<IndexTree>(node);
  else
    destroyTree<ClusterTree>(node);
}

}  // namespace clustercut

// Tells whether the cut lies at or above this node, so that its subtree stays whole. The bound is
// in-out: with branch lengths on an Evolution tree it becomes what is left after this node's
// branch, and the caller must hand that remainder to the children. Without BranchLengthMode it is
// left untouched.
bool DMatrixCluster::isAfter(const ClusterTree* node, double& bound) const {
  if (flags & BranchLengthMode) {
    if (kind == Evolution) bound -= static_cast<const EvolTree*>(node)->branchLength;
    return bound - clustercut::kCutEpsilon < 0;
  }
  return bound + clustercut::kCutEpsilon > node->distance;
}

// ---- levels and statistics ----

void DMatrixCluster::getSplitLevels(double* out) const {
  // The caller provides room for nofLeaves - 1 values. Slot 0 belongs to node nofLeaves and the
  // last slot to node 2 * nofLeaves - 2; an index that has no node yields 0.
  if (nofLeaves < 2 || !out) return;
  for (int k = nofLeaves; k <= 2 * nofLeaves - 2; k++) {
    ClusterTree* t = nodeOf(k);
    out[k - nofLeaves] = t ? t->distance : 0.0;
  }
}

// Scores each level by how many sample deviations it lies above the mean of the levels before it.
// Levels 1, 2, 6 give mean 1.5 and variance 0.5 for the first two, so T[2] = 4.5 / 0.707, about
// 6.36. The first two scores stay 0, as does any score whose predecessors are all equal.
NumVector<double> DMatrixCluster::getSplitLevelsTStats() const {
  if (nofLeaves < 2) return NumVector<double>();
  int m = nofLeaves - 1;
  std::vector<double> L(static_cast<size_t>(m));
  getSplitLevels(L.data());
  NumVector<double> T(m, 0.0);
  double sum = 0.0, sumSq = 0.0;
  for (int k = 0; k < m; k++) {
    if (k >= 2) {
      double mean = sum / k;
      double meanSq = sumSq / (k - 1);
      // The sample variance from running sums: (sumSq - k * mean * mean) / (k - 1). Rounding can
      // push it slightly below zero, hence the test before the root.
      double var = meanSq - mean * mean * k / (k - 1);
      double sd = var > 0 ? std::sqrt(var) : 0.0;
      if (var > 0 && sd > clustercut::kSmallestDeviation) T.setAt(k, (L[static_cast<size_t>(k)] - mean) / sd);
    }
    // Added only after the score is taken, so a level never dampens its own jump.
    sum += L[static_cast<size_t>(k)];
    sumSq += L[static_cast<size_t>(k)] * L[static_cast<size_t>(k)];
  }
  return T;
}

int DMatrixCluster::autoCut() const {
  NumVector<double> T = getSplitLevelsTStats();
  // The strictest limit is tried over all levels before a looser one, so a strong late jump wins
  // over a weak early one. The result is 1 when no score exceeds 1.25.
  for (double limit : {2.75, 2.0, 1.25})
    for (int k = 2; k < T.size(); k++)
      if (T[k] > limit) return k + 2;
  return 1;
}

// Null nodes are skipped, and a null or empty list gives 0. The search starts at 0, so a negative
// distance is never returned.
double DMatrixCluster::findMaxDistance(const std::vector<ClusterTree*>* list) {
  double largest = 0.0;
  if (!list) return largest;
  for (ClusterTree* t : *list) {
    if (!t) continue;
    double d = t->findMaxDistance();
    if (d > largest) largest = d;
  }
  return largest;
}

// ---- cutting ----

std::vector<ClusterTree*> DMatrixCluster::splitInto(int count) const {
  std::vector<ClusterTree*> parts;
  if (!root || count <= 0 || count > nofLeaves) return parts;
  if (count == 1) return {root};
  int N = nofLeaves;
  // Cutting into count parts opens the count - 1 highest nodes, those with index 2N - count and
  // up; children below that threshold are the parts. With N = 5 and count = 3, nodes 8 and 7 are
  // opened and their children below 7 are collected. This relies on a parent having a higher index
  // than its children.
  for (int idx = 2 * N - 2; idx >= N && static_cast<int>(parts.size()) < count; idx--) {
    ClusterTree* t = nodeOf(idx);
    if (!t || t->isLeaf()) continue;
    if (t->leftC()->index < 2 * N - count) parts.push_back(t->leftC());
    if (static_cast<int>(parts.size()) < count && t->rightC()->index < 2 * N - count) parts.push_back(t->rightC());
  }
  return parts;
}

// Repeatedly replaces the highest-numbered part by its two children, so it works on any subtree.
// Parts come back in descending index order. Unlike the whole-tree form, a count beyond the number
// of leaves gives all the leaves instead of an empty list.
std::vector<ClusterTree*> DMatrixCluster::splitInto(ClusterTree* node, int count) const {
  std::vector<ClusterTree*> parts;
  if (!node || count <= 0) return parts;
  std::multiset<ClusterTree*, clustercut::ByDescendingIndex> set{node};
  for (int step = 1; step < count; step++) {
    ClusterTree* top = *set.begin();
    // Leaves are numbered below inner nodes, so a leaf at the front means that nothing is left to
    // open.
    if (top->isLeaf()) break;
    set.erase(set.begin());
    set.insert(top->leftC());
    set.insert(top->rightC());
  }
  parts.assign(set.begin(), set.end());
  return parts;
}

// One representative entry per part, in the order of splitInto. The result can be shorter than
// count when the subtree has fewer leaves.
NumVector<int> DMatrixCluster::taxonEntries(ClusterTree* node, int count) const {
  if (count <= 0) return NumVector<int>(0);
  if (count == 1) return NumVector<int>(1, taxonEntry(node));
  std::vector<ClusterTree*> parts = splitInto(node, count);
  NumVector<int> out(static_cast<int>(parts.size()));
  for (size_t p = 0; p < parts.size(); p++) out.setAt(static_cast<int>(p), taxonEntry(parts[p]));
  return out;
}

void DMatrixCluster::splitToBound_h(ClusterTree* node, double bound, std::vector<ClusterTree*>& list) const {
  if (!node) return;
  std::vector<std::pair<ClusterTree*, double> > stack{{node, bound}};
  while (!stack.empty()) {
    // A copy, because isAfter may reduce b. The reduced value is what both children inherit, so
    // each path uses up its own bound.
    auto [t, b] = stack.back();
    stack.pop_back();
    if (isAfter(t, b) || t->isLeaf()) {
      list.push_back(t);
      continue;
    }
    // Right goes on the stack first so that left is handled first and the parts come out in leaf
    // order.
    stack.push_back({t->rightC(), b});
    stack.push_back({t->leftC(), b});
  }
}

std::vector<ClusterTree*> DMatrixCluster::splitToBound(double bound) const {
  std::vector<ClusterTree*> list;
  splitToBound_h(root, bound, list);
  return list;
}

NumVector<int> DMatrixCluster::findTaxonEntriesToBound(double bound) const {
  std::vector<ClusterTree*> parts = splitToBound(bound);
  NumVector<int> out(static_cast<int>(parts.size()));
  for (size_t p = 0; p < parts.size(); p++) out.setAt(static_cast<int>(p), taxonEntry(parts[p]));
  return out;
}

// Numbers the groups in leaf order, the first one getting counter + 1; counter returns the last
// number given. The groups array is indexed by leaf-order position, not by entry.
void DMatrixCluster::assignGroupsToBound_h(ClusterTree* node, double bound, int& counter, int* groups,
                                           bool inGroup) const {
  if (!node) return;
  struct Frame {
    ClusterTree* t;
    double bound;
    bool inGroup;
  };
  std::vector<Frame> stack{{node, bound, inGroup}};
  while (!stack.empty()) {
    Frame f = stack.back();
    stack.pop_back();
    // Only the topmost node within the bound opens a group. Its descendants inherit inGroup and so
    // share the number.
    if (!f.inGroup && isAfter(f.t, f.bound)) {
      counter++;
      f.inGroup = true;
    }
    if (!f.t->isLeaf()) {
      stack.push_back({f.t->rightC(), f.bound, f.inGroup});
      stack.push_back({f.t->leftC(), f.bound, f.inGroup});
      continue;
    }
    // A leaf may stand for several entries, so its whole range of positions is filled. A leaf
    // without an order is skipped.
    const ClusterRecord& r = rec(f.t);
    if (groups && r.order >= 0)
      for (int p = r.order; p < r.order + r.size; p++) groups[p] = counter;
  }
}

// ---- representatives and labels ----

ClusterTree* DMatrixCluster::findCenter(ClusterTree* node) const {
  if (!node) return nullptr;
  // A farthest-first tree has its centre in the leftmost leaf. Other trees are descended through
  // the larger child, ties going left, to reach a leaf in the bulk of the cluster.
  if (mergeType == Farthest) return static_cast<ClusterTree*>(IndexTree::leftMost(node));
  while (!node->isLeaf()) node = rec(node->rightC()).size > rec(node->leftC()).size ? node->rightC() : node->leftC();
  return node;
}

// An explicit centre in nodeCenters wins, -1 there meaning none. Otherwise the index of the centre
// leaf serves as the entry number. A null node gives -1.
int DMatrixCluster::taxonEntry(ClusterTree* node) const {
  if (!node) return -1;
  if (!nodeCenters.isNull() && node->index >= 0 && node->index < nodeCenters.size() && nodeCenters[node->index] != -1)
    return nodeCenters[node->index];
  return findCenter(node)->index;
}

KivString DMatrixCluster::labelByEntry(int entry) const {
  if (!entryLabels.isNull() && entry >= 0 && entry < entryLabels.size()) return entryLabels[entry];
  // Without a stored label the text is the leaf-order position of the entry, or -1 for an entry
  // out of range.
  int position = entry >= 0 && entry < entryOrder.sizeA() ? entryOrder.AtoB[entry] : -1;
  return KivString::printf("%d", position);
}

// The node's own style label comes first, then nodeLabels, then the label of its representative
// entry. In the last case a cluster is prefixed with its size, as in "[5]name".
KivString DMatrixCluster::label(ClusterTree* node) const {
  if (!node) return KivString();
  const ClusterRecord& r = rec(node);
  if (r.style && (r.style->flags & ClusterStyle::HasLabel)) return r.style->label;
  if (!nodeLabels.isNull() && node->index < nodeLabels.size()) return nodeLabels[node->index];
  KivString entry = labelByEntry(taxonEntry(node));
  if (r.size == 1) return entry;
  KivString out = KivString::printf("[%d]", r.size);
  out += entry;
  return out;
}

// ---- colours ----

GVector<KivColor> DMatrixCluster::blendColorVectors(const GVector<KivColor>& a, const GVector<KivColor>& b) {
  // The result is as long as a, and slots beyond the end of b keep their default colour, so
  // averageColor passes the shorter vector first.
  GVector<KivColor> out(a.size());
  for (int k = 0; k < a.size() && k < b.size(); k++) {
    unsigned int x = a[k].rgba(), y = b[k].rgba();
    // Averages the four bytes at once, rounding down. The mask drops the lowest bit of each byte
    // so that the shift cannot leak into its neighbour: bytes 3 and 6 give 2 + (4 >> 1) = 4.
    out.setAt(k, KivColor((x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1)));
  }
  return out;
}

GVector<KivColor> DMatrixCluster::color(ClusterTree* node) const {
  // Colours are used only when there is one vector per entry; otherwise the result is null.
  if (entryColors.isNull() || entryColors.size() != nofEntries()) return GVector<KivColor>();
  return averageColor(node);
}

// Each merge weighs its two sides equally whatever their sizes, so a leaf d levels down counts for
// about 1 / 2^d.
GVector<KivColor> DMatrixCluster::averageColor(ClusterTree* node) const {
  if (!node) return GVector<KivColor>();
  // Post-order with a stack of results: a chain can be as deep as the tree
  // has leaves.
  std::vector<std::pair<ClusterTree*, bool> > stack{{node, false}};
  std::vector<GVector<KivColor> > results;
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      int e = taxonEntry(t);
      results.push_back(e >= 0 && e < entryColors.size() ? entryColors[e] : GVector<KivColor>());
    } else if (!expanded) {
      stack.push_back({t, true});
      stack.push_back({t->rightC(), false});
      stack.push_back({t->leftC(), false});
    } else {
      // The left subtree is finished first, so the right result lies on top. A side without
      // colours passes the other through unchanged.
      GVector<KivColor> right = results.back();
      results.pop_back();
      GVector<KivColor> left = results.back();
      results.pop_back();
      if (left.isNull())
        results.push_back(right);
      else if (right.isNull())
        results.push_back(left);
      else
        results.push_back(left.size() <= right.size() ? blendColorVectors(left, right) : blendColorVectors(right, left));
    }
  }
  return results.back();
}

// ---- selections ----

KivBitSet DMatrixCluster::getSelectedEntries() const {
  KivBitSet bits(nofEntries());
  for (int e = 0; e < nofEntries(); e++) {
    ClusterTree* t = firstTreeForEntry(e);
    if (t && (rec(t).flags & ClusterRecord::Selected)) bits.setBit(e);
  }
  return bits;
}

// Bit k is node index k, leaves and inner nodes alike, 2n - 1 bits for n leaves.
KivBitSet DMatrixCluster::getSelectedTrees() const {
  int n = nofLeaves > 0 ? 2 * nofLeaves - 1 : 0;
  KivBitSet bits(n);
  for (int k = 0; k < n && k < nofNodes(); k++)
    if (records[static_cast<size_t>(k)].flags & ClusterRecord::Selected) bits.setBit(k);
  return bits;
}

// Bits cover inner nodes only: with 5 leaves there are 4 bits, and bit 0 is node 5.
KivBitSet DMatrixCluster::getClosedNodes() const {
  int n = nofLeaves > 1 ? nofLeaves - 1 : 0;
  KivBitSet bits(n);
  for (int k = 0; k < n && nofLeaves + k < nofNodes(); k++)
    if (records[static_cast<size_t>(nofLeaves + k)].flags & ClusterRecord::Closed) bits.setBit(k);
  return bits;
}

// ---- ordering and editing ----

void DMatrixCluster::swapBranches_h(ClusterTree* node) {
  if (!node || node->isLeaf()) return;
  ClusterTree* l = node->leftC();
  ClusterTree* r = node->rightC();
  node->left = r;
  node->right = l;
  // nodeOf finds a node by the side its record names, so both flags must flip together with the
  // pointers.
  rec(l).flags ^= ClusterRecord::LeftChild;
  rec(r).flags ^= ClusterRecord::LeftChild;
  int pl = rec(l).order, pr = rec(r).order;
  NumVector<int>& btoa = entryOrder.BtoA;
  NumVector<int>& atob = entryOrder.AtoB;
  // Both directions of the mapping change together to stay inverse. Positions 2 and 3 holding
  // entries 7 and 4 become 4 and 7, with AtoB[4] = 2 and AtoB[7] = 3. An order of -1 skips the
  // exchange.
  if (pl >= 0 && pr >= 0 && pl < btoa.size() && pr < btoa.size()) {
    int el = btoa[pl], er = btoa[pr];
    btoa.setAt(pl, er);
    btoa.setAt(pr, el);
    if (el >= 0 && el < atob.size()) atob.setAt(el, pr);
    if (er >= 0 && er < atob.size()) atob.setAt(er, pl);
  }
  // Two leaves: their positions are exchanged as well, so the records agree
  // with the entry order without a later rebuild.
  if (l->isLeaf() && r->isLeaf()) {
    rec(l).order = pr;
    rec(r).order = pl;
  }
}

// Arranges the branches by ascending mean, children before parents, and returns the mean of the
// subtree. The values are indexed by the leaf-order positions held before the sort, so each leaf
// needs a valid order.
double DMatrixCluster::sortBy_h(ClusterTree* node, const double* values) {
  if (!node || !values) return 0.0;
  std::vector<std::pair<ClusterTree*, bool> > stack{{node, false}};
  std::vector<double> means;
  while (!stack.empty()) {
    auto [t, expanded] = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      means.push_back(values[rec(t).order]);
    } else if (!expanded) {
      stack.push_back({t, true});
      stack.push_back({t->rightC(), false});
      stack.push_back({t->leftC(), false});
    } else {
      double c = means.back();
      means.pop_back();
      double b = means.back();
      means.pop_back();
      // Read before the swap, after which leftC() would be the other child. A left mean of 6 with
      // size 1 and a right mean of 3 with size 2 are swapped and give (6 + 6) / 3 = 4.
      double sb = rec(t->leftC()).size, sc = rec(t->rightC()).size;
      if (b > c) swapBranches_h(t);
      means.push_back((sb * b + sc * c) / rec(t).size);
    }
  }
  return means.back();
}

void DMatrixCluster::deleteEntry(int entry) {
  ClusterTree* leaf = firstTreeForEntry(entry);
  if (leaf) deleteTree(leaf);
}

// Removes a whole subtree: its entries leave the order, its sibling moves into the parent's place,
// and both the parent and the subtree are destroyed.
void DMatrixCluster::deleteTree(ClusterTree* node) {
  if (!node) return;
  const ClusterRecord& nr = rec(node);
  int entries = entryOrder.sizeA();
  // The entries go first, while the record still holds the subtree's range of positions.
  NumVector<int> list = entryOrder.BtoA;
  if (nr.order >= 0 && nr.order < list.size()) {
    int count = nr.size < list.size() - nr.order ? nr.size : list.size() - nr.order;
    list.remove(nr.order, count);
  }
  // Remaining entries keep their numbers and removed ones map to -1. Taking positions 1 and 2 out
  // of {2, 0, 3, 1} leaves {2, 1}, so AtoB becomes {-1, 1, 0, -1}.
  NumVector<int> atob(entries, -1);
  for (int p = 0; p < list.size(); p++)
    if (list[p] >= 0 && list[p] < entries) atob.setAt(list[p], p);
  entryOrder.AtoB = atob;
  entryOrder.BtoA = list;

  if (node == root) {
    root = nullptr;
    // Needs the nodes to reach their records, so it must run before they are destroyed.
    setOrderNA(node);
    clustercut::destroyAs(kind, node);
    return;
  }
  ClusterTree* parent = rec(node).parent;
  ClusterTree* sibling = parent->left == node ? parent->rightC() : parent->leftC();
  ClusterTree* grand = rec(parent).parent;
  if (grand) {
    // The sibling inherits the parent's side, not its own former one, because that is the pointer
    // it now hangs from.
    bool parentLeft = (rec(parent).flags & ClusterRecord::LeftChild) != 0;
    if (parentLeft) {
      grand->left = sibling;
      rec(sibling).flags |= ClusterRecord::LeftChild;
    } else {
      grand->right = sibling;
      rec(sibling).flags &= static_cast<short>(~ClusterRecord::LeftChild);
    }
    rec(sibling).parent = grand;
  } else {
    root = sibling;
    rec(sibling).parent = nullptr;
    // A root is marked as a left child too.
    rec(sibling).flags |= ClusterRecord::LeftChild;
  }
  // Detaches both children first; otherwise destroying the parent would take the sibling along,
  // which is still in use.
  parent->left = parent->right = nullptr;
  ClusterRecord& pr = rec(parent);
  pr.order = -1;
  pr.parent = nullptr;
  pr.style.reset();
  clustercut::destroyAs(kind, parent);
  setOrderNA(node);
  clustercut::destroyAs(kind, node);
  // The remaining leaves close the gap in positions, and the ancestors' sizes have to shrink.
  setOrderAndSize(root, 0);
}

// ---- navigation and exports ----

ClusterTree* DMatrixCluster::first(ClusterTree* node) const {
  // A null node stands for the whole tree; an empty tree gives null.
  if (!node) node = root;
  return node ? static_cast<ClusterTree*>(IndexTree::leftMost(node)) : nullptr;
}

ClusterTree* DMatrixCluster::last(ClusterTree* node) const {
  if (!node) node = root;
  while (node && !node->isLeaf()) node = node->rightC();
  return node;
}

// Climbs until it leaves a left branch, then takes the first leaf of the right one. Reaching the
// root from the right means that the leaf was the last, which gives null.
ClusterTree* DMatrixCluster::next(ClusterTree* leaf) const {
  for (ClusterTree* t = leaf; t;) {
    ClusterTree* parent = rec(t).parent;
    if (!parent) return nullptr;
    if (parent->left == t) return first(parent->rightC());
    t = parent;
  }
  return nullptr;
}

// The mirror image of next: climbs out of a right branch and takes the last leaf of the left one.
ClusterTree* DMatrixCluster::prev(ClusterTree* leaf) const {
  for (ClusterTree* t = leaf; t;) {
    ClusterTree* parent = rec(t).parent;
    if (!parent) return nullptr;
    if (parent->right == t) return last(parent->leftC());
    t = parent;
  }
  return nullptr;
}

// Counts edges down from node, which itself has depth start. The depths array is indexed by entry,
// and entries sharing a leaf get the same depth.
void DMatrixCluster::leafDepths_h(ClusterTree* node, int* depths, int start) const {
  if (!node || !depths) return;
  std::vector<std::pair<ClusterTree*, int> > stack{{node, start}};
  while (!stack.empty()) {
    auto [t, depth] = stack.back();
    stack.pop_back();
    if (!t->isLeaf()) {
      stack.push_back({t->rightC(), depth + 1});
      stack.push_back({t->leftC(), depth + 1});
      continue;
    }
    const ClusterRecord& r = rec(t);
    for (int p = r.order; p >= 0 && p < r.order + r.size && p < entryOrder.sizeB(); p++) {
      int e = entryOrder.BtoA[p];
      if (e >= 0) depths[e] = depth;
    }
  }
}

// Reports each pair of entries once, at the lowest node that joins them, with that node's
// distance. It relies on every record's order and size describing one contiguous range of
// positions. Indices arrive in leaf order, so the first may be greater than the second.
bool DMatrixCluster::copheneticMatrix_h(ClusterTree* node, DMatrixExport* sink) const {
  if (!node || !sink) return true;
  auto entryAt = [this](int p) { return p >= 0 && p < entryOrder.sizeB() ? entryOrder.BtoA[p] : -1; };
  std::vector<ClusterTree*> stack{node};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (t->isLeaf()) {
      const ClusterRecord& r = rec(t);
      for (int p = r.order; p < r.order + r.size; p++) {
        int e = entryAt(p);
        if (e < 0) continue;
        // Entries within one leaf have no joining node, so the sink's own diagonal value for the
        // earlier entry stands in for their distance.
        double v = sink->diagonal(e);
        for (int q = p + 1; q < r.order + r.size; q++)
          if (entryAt(q) >= 0) sink->set(e, entryAt(q), v);
      }
      continue;
    }
    const ClusterRecord& lr = rec(t->leftC());
    const ClusterRecord& rr = rec(t->rightC());
    for (int p = lr.order; p < lr.order + lr.size; p++)
      for (int q = rr.order; q < rr.order + rr.size; q++)
        if (entryAt(p) >= 0 && entryAt(q) >= 0) sink->set(entryAt(p), entryAt(q), t->distance);
    stack.push_back(t->rightC());
    stack.push_back(t->leftC());
  }
  return true;
}
