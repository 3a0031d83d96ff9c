// K-centre clustering: the farthest-first tree cut after k centres, its
// leaves renumbered as clusters by ascending centre entry, the membership of
// the entries, their positions, the removal of members and whole clusters,
// and the k-centre binary body (the position list before the common body).
#include "learn/cluster/kcluster.h"

#include "base/io/ubinstream.h"

// Keeps three views of who belongs where: membership (entry to leaf index), entryOrder (entry to
// position and back) and the order and size in each leaf's record. rebuildEntryOrder derives
// positions from membership and the records; rebuildMembership goes the other way.
// clusterizeFarthestFirst fills membership before it sets the tree, while deleteEntry and
// initFromBinary work on the position list and then derive the reverse map from it. With m
// clusters, leaves are numbered 0 to m - 1 and inner nodes m to 2m - 2.
KCluster::KCluster() : DMatrixCluster(IndexTreeRoot::KCluster) {}

// Shifts inner nodes alone: a leaf's index is its cluster number and is set separately.
void KCluster::correctNodeIndices(ClusterTree* node, int delta) {
  if (!node) return;
  std::vector<ClusterTree*> stack{node};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (t->isLeaf()) continue;
    t->index += delta;
    stack.push_back(t->rightC());
    stack.push_back(t->leftC());
  }
}

bool KCluster::clusterizeFarthestFirst(VectorSet* vectors, int k, double cutoff, ProgressFn progress,
                                       MessageFn second, MessageFn message) {
  if (root || !vectors) return false;
  std::vector<ClusterTree*> leaves;
  NumVector<int> assign;
  ClusterTree* tree = DMatrixCluster::clusterizeFarthestFirst(vectors, progress, second, message, k, cutoff, &leaves,
                                                              &assign, squaredDistances);
  // Without a tree no node owns the leaves made so far, so they are freed one by one here.
  if (!tree) {
    for (ClusterTree* l : leaves) delete l;
    return false;
  }
  int E = vectors->nofVectors;
  std::vector<int> number(static_cast<size_t>(E), -1);
  std::vector<int> centreOf;
  // leaves is indexed by entry and non-null just at centres, so the ascending scan numbers the
  // clusters: centres 2, 5 and 9 become clusters 0, 1 and 2.
  for (int e = 0; e < E; e++)
    if (leaves[static_cast<size_t>(e)]) {
      number[static_cast<size_t>(e)] = static_cast<int>(centreOf.size());
      leaves[static_cast<size_t>(e)]->index = static_cast<int>(centreOf.size());
      centreOf.push_back(e);
    }
  int m = static_cast<int>(centreOf.size());
  membership = NumVector<int>(E, -1);
  NumVector<int> counts(m, 0);
  for (int e = 0; e < E; e++) {
    // assign names the centre's entry, not its cluster; with the centres 2, 5 and 9 an entry
    // assigned to 5 gets membership 1.
    int c = assign[e] >= 0 && assign[e] < E ? number[static_cast<size_t>(assign[e])] : -1;
    membership.setAt(e, c);
    if (c >= 0) counts.setAt(c, counts[c] + 1);
  }
  // Moves inner indices from the numbering for E leaves to the one for m: with E = 10 and m = 3
  // the shift is -14, so 18 (2E - 2) becomes 4 (2m - 2).
  correctNodeIndices(tree, 2 * m - 2 * E);
  name = KivString("kcenters");
  // A refused tree still belongs to this method and is destroyed with its leaves.
  if (!setNewTree(tree, m, counts)) {
    destroyTree<ClusterTree>(tree);
    return false;
  }
  NumVector<int> centres(2 * m - 1, -1);
  for (int i = 0; i < m; i++) centres.setAt(i, centreOf[static_cast<size_t>(i)]);
  // An inner node takes the centre of its leftmost leaf, so the leaf slots 0 to m - 1 must be
  // filled first.
  for (int idx = m; idx < 2 * m - 1; idx++) {
    ClusterTree* t = nodeOf(idx);
    if (t) centres.setAt(idx, centres[IndexTree::leftMost(t) ? static_cast<ClusterTree*>(IndexTree::leftMost(t))->index : 0]);
  }
  nodeCenters = centres;
  return true;
}

ClusterTree* KCluster::firstTreeForEntry(int entry) const {
  if (entry < 0 || entry >= membership.size() || membership[entry] < 0) return nullptr;
  return nodeOf(membership[entry]);
}

// Ignores its argument and rebuilds the whole order; does nothing while membership is null.
void KCluster::rebuildEntryOrder(ClusterTree*) {
  if (membership.isNull()) return;
  int E = membership.size();
  std::vector<int> count(static_cast<size_t>(nofNodes()), 0);
  NumVector<int> atob(E, -1);
  int positions = root ? rec(root).size : 0;
  NumVector<int> btoa(positions, -1);
  for (int e = 0; e < E; e++) {
    int L = membership[e];
    if (L < 0 || L >= nofNodes() || !nodeOf(L)) continue;
    // The leaf's first position plus the members placed so far: a leaf with order 4 and members 1,
    // 7 and 9 puts them at 4, 5 and 6. Entries without a cluster keep -1 in AtoB.
    int p = records[static_cast<size_t>(L)].order + count[static_cast<size_t>(L)]++;
    if (p < 0 || p >= positions) continue;
    atob.setAt(e, p);
    btoa.setAt(p, e);
  }
  entryOrder.AtoB = atob;
  entryOrder.BtoA = btoa;
}

// Needs the records and entryOrder.BtoA in place and both target arrays already sized, since
// indices beyond their ends are skipped.
void KCluster::rebuildMembership(ClusterTree* node) {
  if (!node) return;
  std::vector<ClusterTree*> stack{node};
  while (!stack.empty()) {
    ClusterTree* t = stack.back();
    stack.pop_back();
    if (!t->isLeaf()) {
      stack.push_back(t->rightC());
      stack.push_back(t->leftC());
      continue;
    }
    const ClusterRecord& r = rec(t);
    auto entryAt = [this](int p) { return p >= 0 && p < entryOrder.sizeB() ? entryOrder.BtoA[p] : -1; };
    if (t->index < nodeCenters.size()) nodeCenters.setAt(t->index, entryAt(r.order));
    for (int p = r.order; p < r.order + r.size; p++) {
      int e = entryAt(p);
      if (e >= 0 && e < membership.size()) membership.setAt(e, t->index);
    }
  }
}

void KCluster::deleteEntry(int entry) {
  if (entry < 0 || entry >= entryOrder.sizeA() || entryOrder.AtoB[entry] < 0) return;
  int L = entry < membership.size() ? membership[entry] : -1;
  if (entry < membership.size()) membership.setAt(entry, -1);
  ClusterTree* leaf = nodeOf(L);
  if (!leaf) return;
  // A cluster does not outlive its centre: deleting that entry removes the whole leaf.
  if (taxonEntry(leaf) == entry) {
    deleteTree(leaf);
    return;
  }
  rec(leaf).size--;
  NumVector<int> list = entryOrder.BtoA;
  // Later positions move down by one, so AtoB is rebuilt: from BtoA {4, 0, 2}, deleting entry 0
  // leaves {4, 2} and entry 2 moves from position 2 to 1.
  list.remove(entryOrder.AtoB[entry], 1);
  int E = entryOrder.sizeA();
  NumVector<int> atob(E, -1);
  for (int p = 0; p < list.size(); p++)
    if (list[p] >= 0 && list[p] < E) atob.setAt(list[p], p);
  entryOrder.AtoB = atob;
  entryOrder.BtoA = list;
  // Leaves behind the removed position now start one earlier, so their records must follow.
  setOrderAndSize(root, 0);
}

int KCluster::leafFieldOf(const ClusterTree* leaf) const { return rec(leaf).size; }

// Counterpart of leafFieldOf: the record holds a member count where the index would be, so the
// index comes from leafCounter, which is not advanced here.
bool KCluster::readLeafField(IBinStream* in, int& index, int& size, int& leafCounter) {
  unsigned int members = 0;
  if (!in->read4(members)) return false;
  // A member count beyond the bytes of the record's position list cannot
  // be honest.
  if (members > static_cast<unsigned int>(entryOrder.sizeB())) return false;
  index = leafCounter;
  size = static_cast<int>(members);
  return true;
}

bool KCluster::writeBinaryBody(OBinStream* out) const {
  int E = entryOrder.sizeA(), P = entryOrder.sizeB();
  if (!out->write4(static_cast<unsigned int>(E)) || !out->write4(static_cast<unsigned int>(P))) return false;
  for (int p = 0; p < P; p++)
    if (!out->write4(entryOrder.BtoA[p])) return false;
  return DMatrixCluster::writeBinaryBody(out);
}

bool KCluster::initFromBinary(IBinStream* in, unsigned int ver, int64_t size) {
  int64_t start = in->position();
  unsigned int E = 0, P = 0;
  if (!in->read4(E) || !in->read4(P)) return false;
  // The entries need no bytes of their own (deleted ones have no place in
  // the list), so their count is bounded by what a tree may hold, not by
  // the bytes left; the places are four bytes each.
  const unsigned int kMostEntries = 1u << 24;
  // With 40 bytes left at most 10 places pass; E is refused only when it exceeds both 2^24 and the
  // bytes left.
  if ((E > kMostEntries && E > static_cast<unsigned int>(in->bytesLeft())) ||
      P > static_cast<unsigned int>(in->bytesLeft() / 4))
    return false;
  NumVector<int> list(static_cast<int>(P));
  for (unsigned int p = 0; p < P; p++) {
    int e = 0;
    if (!in->read4(e)) return false;
    if (e < -1 || e >= static_cast<int>(E)) return false;
    list.setAt(static_cast<int>(p), e);
  }
  // The leaves' member counts are checked against the list while reading.
  entryOrder.BtoA = list;
  // The two counts and the list took 8 + 4P bytes; the common body gets what remains of size.
  int64_t used = in->position() - start;
  if (used > size || !DMatrixCluster::initFromBinary(in, ver, size - used)) return false;
  if (root && rec(root).size != static_cast<int>(P)) return false;
  NumVector<int> atob(static_cast<int>(E), -1);
  for (int p = 0; p < list.size(); p++) {
    if (list[p] < 0) continue;
    // An entry may hold one position only, so a second occurrence rejects the record.
    if (atob[list[p]] != -1) return false;
    atob.setAt(list[p], p);
  }
  entryOrder.AtoB = atob;
  entryOrder.BtoA = list;
  nodeCenters = NumVector<int>(nofLeaves > 0 ? 2 * nofLeaves - 1 : 0, -1);
  // Entries missing from the list, such as deleted ones, keep this -1 after rebuildMembership.
  membership = NumVector<int>(static_cast<int>(E), -1);
  rebuildMembership(root);
  return true;
}
