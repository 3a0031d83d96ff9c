// DMatrixCluster, least form: the upper triangle of the distances, the
// UPGMA agglomeration with one nearest-neighbour pointer per row, the node
// records and the cut into k groups.
#include "engine/sequence/align/cluster_services.h"

#include <climits>
#include <cstddef>

namespace cluster_services {

// Frees a tree without recursion: chains of merges can be as deep as the
// number of entries.
void freeTree(ClusterTree* root) {
  std::vector<ClusterTree*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    ClusterTree* node = stack.back();
    stack.pop_back();
    if (node->left) stack.push_back(node->left);
    if (node->right) stack.push_back(node->right);
    delete node;
  }
}

// A pair count for the progress display, which takes an int: past its
// range the display only shows that work goes on.
int clipped(long long pairs) { return pairs > INT_MAX ? INT_MAX : static_cast<int>(pairs); }

}  // namespace cluster_services

DMatrixCluster::DMatrixCluster(IndexTreeRoot::Type type) : type_(type) {}

DMatrixCluster::~DMatrixCluster() { release(); }

void DMatrixCluster::release() {
  cluster_services::freeTree(root_);
  root_ = nullptr;
  nodes_.clear();
  records_.clear();
  matrix_.clear();
  haveMatrix_ = false;
}

// Row i of the triangle holds d(i, i+1) .. d(i, n-1).
float DMatrixCluster::cell(int i, int j) const {
  if (i > j) {
    const int t = i;
    i = j;
    j = t;
  }
  const size_t n = static_cast<size_t>(nEntries_), a = static_cast<size_t>(i);
  return matrix_[a * n - a * (a + 1) / 2 + static_cast<size_t>(j - i - 1)];
}

float& DMatrixCluster::cellRef(int i, int j) {
  if (i > j) {
    const int t = i;
    i = j;
    j = t;
  }
  const size_t n = static_cast<size_t>(nEntries_), a = static_cast<size_t>(i);
  return matrix_[a * n - a * (a + 1) / 2 + static_cast<size_t>(j - i - 1)];
}

bool DMatrixCluster::setMatrix(int n, float** rows) {
  if (n < 0 || (n > 1 && !rows)) return false;
  matrix_.assign(n > 1 ? static_cast<size_t>(n) * static_cast<size_t>(n - 1) / 2 : 0, 0.0f);
  nEntries_ = n;
  nofLeaves_ = n;
  for (int i = 0; i + 1 < n; i++)
    for (int j = i + 1; j < n; j++) cellRef(i, j) = rows[i][j];
  haveMatrix_ = true;
  return true;
}

// The nearest row of active[pos] among the active rows after it: the first
// of the smallest distance.
int DMatrixCluster::nearestAfter(int k, const std::vector<int>& active, int pos) const {
  int best = active[pos + 1];
  float d = cell(k, best);
  for (size_t q = static_cast<size_t>(pos) + 2; q < active.size(); q++)
    if (cell(k, active[q]) < d) {
      best = active[q];
      d = cell(k, best);
    }
  return best;
}

bool DMatrixCluster::clusterize(MergeType mergeType, Progress progress) {
  const int n = nEntries_;
  const bool had = haveMatrix_;
  cluster_services::freeTree(root_);
  root_ = nullptr;
  nodes_.clear();
  records_.clear();
  if (!had || n <= 0 || mergeType != UPGMA) {
    matrix_.clear();
    haveMatrix_ = false;
    return false;
  }
  if (progress) progress("Clustering", cluster_services::clipped(static_cast<long long>(n) * (n - 1) / 2));
  std::vector<ClusterTree*> tree(n);
  std::vector<int> size(n, 1), active(n), nearest(n, -1);
  nodes_.assign(2 * static_cast<size_t>(n) - 1, nullptr);
  records_.assign(2 * static_cast<size_t>(n) - 1, ClusterRecord{1});
  for (int r = 0; r < n; r++) {
    tree[r] = new ClusterTree{nullptr, nullptr, r, 0.0};
    nodes_[r] = tree[r];
    active[r] = r;
  }
  for (int p = 0; p + 1 < n; p++) nearest[p] = nearestAfter(p, active, p);
  for (int s = 0; active.size() > 1; s++) {
    if (progress && progress(".", cluster_services::clipped((2LL * n - 1 - s) * s / 2))) {
      for (int r : active) cluster_services::freeTree(tree[r]);
      nodes_.clear();
      records_.clear();
      matrix_.clear();
      haveMatrix_ = false;
      return false;
    }
    // The closest pair: the first row of the smallest nearest distance.
    int pi = 0;
    for (size_t q = 1; q + 1 < active.size(); q++)
      if (cell(active[q], nearest[active[q]]) < cell(active[pi], nearest[active[pi]])) pi = static_cast<int>(q);
    const int i = active[pi], j = nearest[i];
    const float dij = cell(i, j);
    const double w = static_cast<double>(size[i]) / (size[i] + size[j]);
    for (int k : active)
      if (k != i && k != j) cellRef(k, i) = static_cast<float>(w * cell(k, i) + (1 - w) * cell(k, j));
    for (size_t q = 0; q < active.size(); q++)
      if (active[q] == j) {
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(q));
        break;
      }
    size[i] += size[j];
    for (size_t q = 0; q + 1 < active.size(); q++) {
      const int k = active[q];
      if (k == i || nearest[k] == i || nearest[k] == j) nearest[k] = nearestAfter(k, active, static_cast<int>(q));
    }
    ClusterTree* node = new ClusterTree{tree[i], tree[j], n + s, dij};
    tree[i] = node;
    nodes_[n + s] = node;
    records_[n + s].size = size[i];
  }
  root_ = tree[active[0]];
  if (progress) progress("\n", -1);
  matrix_.clear();
  haveMatrix_ = false;
  return true;
}

std::vector<ClusterTree*> DMatrixCluster::splitInto(int k) const {
  std::vector<ClusterTree*> parts;
  if (!root_ || k < 1 || k > nofLeaves_) return parts;
  if (k == 1) {
    parts.push_back(root_);
    return parts;
  }
  // The k - 1 highest inner nodes are undone; their children below that
  // range are the parts.
  const int limit = 2 * nofLeaves_ - k;
  for (int idx = 2 * nofLeaves_ - 2; idx >= limit && static_cast<int>(parts.size()) < k; idx--) {
    const ClusterTree* node = nodes_[idx];
    if (node->left->index < limit) parts.push_back(node->left);
    if (node->right->index < limit) parts.push_back(node->right);
  }
  return parts;
}
