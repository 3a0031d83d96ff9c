// Farthest-first construction of cluster trees over any vector set: the
// entry farthest from all centres so far becomes a new centre and splits the
// cluster of the centre it was nearest to. The triangle bound keeps each
// iteration to the entries the new centre can capture; for squared
// distances that bound is a quarter of the new radius, not a half.
#include <climits>  // for INT_MAX
#include <cstdio>   // for snprintf
#include <limits>
#include <cmath>    // for log2

#include "base/values/kivctools.h"  // for iirnnu_
#include "learn/cluster/cluster.h"
#include "learn/cluster/upperdimtvectorset.h"

namespace farthestfirst {

// From 1000 centres on the numbers are divided by 256, so 999 * 1000 becomes 3902. Total and steps
// must pass the same centre count to stay comparable.
int scaled(int64_t v, int centres) {
  if (centres >= 1000) v >>= 8;
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// The first entry of largest value, skipping one entry.
int firstLargest(const std::vector<double>& d, int skip, double& value) {
  int best = -1;
  value = -std::numeric_limits<double>::infinity();
  for (size_t e = 0; e < d.size(); e++)
    if (static_cast<int>(e) != skip && (best < 0 || d[e] > value)) {
      best = static_cast<int>(e);
      value = d[e];
    }
  return best;
}

}  // namespace farthestfirst

ClusterTree* farthestFirstOnMatrix(int n, UpperMatrix* rows, ProgressFn progress, bool squared) {
  if (n > 1 && !rows) return nullptr;
  UpperDimtVectorSet<float> set(n, rows);
  // No limit on centres and a cutoff of -1, which distances of zero or more never fall to, so the
  // tree is split down to single entries.
  return DMatrixCluster::clusterizeFarthestFirst(&set, progress, nullptr, nullptr, 0, -1.0, nullptr, nullptr, squared);
}

ClusterTree* DMatrixCluster::clusterizeFarthestFirst(VectorSet* vectors, ProgressFn progress, MessageFn,
                                                     MessageFn message, int k, double cutoff,
                                                     std::vector<ClusterTree*>* leavesOut, NumVector<int>* assignOut,
                                                     bool squared) {
  using namespace farthestfirst;
  if (!vectors || vectors->nofVectors <= 0) return nullptr;
  int n = vectors->nofVectors;
  if (k != 0 && (k < 1 || k > n)) return nullptr;
  int K = k == 0 ? n : k;
  if (n == 1) {
    ClusterTree* leaf = new ClusterTree(0, 0.0);
    if (leavesOut) *leavesOut = std::vector<ClusterTree*>{leaf};
    if (assignOut) *assignOut = NumVector<int>(1, 0);
    return leaf;
  }
  vectors->accelerateDiss(true);
  std::vector<double> dist(static_cast<size_t>(n));
  std::vector<int> assign(static_cast<size_t>(n));
  std::vector<char> isFree(static_cast<size_t>(n), 1);
  std::vector<ClusterTree*> leaf(static_cast<size_t>(n), nullptr), top(static_cast<size_t>(n), nullptr);
  // r serves just to find c, the entry farthest from it, which becomes the first centre. The
  // second row overwrites the first, so dist holds distances to c from then on.
  int r = static_cast<int>(iirnnu_(0, n));
  vectors->fillDissRow(r, dist.data(), 0, n);
  double maxdist;
  int c = firstLargest(dist, -1, maxdist);
  vectors->fillDissRow(c, dist.data(), 0, n);
  int u = firstLargest(dist, c, maxdist);
  isFree[static_cast<size_t>(c)] = 0;
  for (int e = 0; e < n; e++) assign[static_cast<size_t>(e)] = c;
  leaf[static_cast<size_t>(c)] = new ClusterTree(c, 0.0);
  if (progress) progress("Clustering", scaled(static_cast<int64_t>(K - 1) * K, K));

  ClusterTree* root = nullptr;
  if (K > 1 && maxdist > cutoff) {
    // Inner nodes are numbered downwards from the root: n = 4 gives 6, 5, 4. Leaves use their
    // entry, 0 to n - 1.
    int counter = 2 * n - 2;
    for (int i = 1;; i++) {
      // The step value i * (2K - 1 - i) reaches the total (K - 1) * K at i = K - 1; K = 4 gives 6,
      // 10, 12. A non-zero answer cancels, and before the first split there is no root yet, so the
      // lone leaf c has to be freed.
      if (progress && progress(".", scaled(static_cast<int64_t>(i) * (2 * K - 1 - i), K))) {
        if (root)
          destroyTree<ClusterTree>(root);
        else
          delete leaf[static_cast<size_t>(c)];
        vectors->accelerateDiss(false);
        return nullptr;
      }
      if (message) {
        char line[160];
        snprintf(line, sizeof line, " clusterizeFarthestFirst> iter=%d (of %d) maxdist=%.2f (cutoff=%.2f)", i, K,
                 maxdist, cutoff);
        message(line);
      }
      ClusterTree* lu = new ClusterTree(u, 0.0);
      leaf[static_cast<size_t>(u)] = lu;
      ClusterTree* lc = leaf[static_cast<size_t>(c)];
      ClusterTree* t = new ClusterTree(counter, maxdist);
      t->left = lc;
      t->right = lu;
      // The new node takes the place of c's leaf below the node above it. Both leaves then hang
      // under t, so top is updated for c and u alike.
      ClusterTree* above = top[static_cast<size_t>(c)];
      if (!above)
        root = t;
      else if (above->left == lc)
        above->left = t;
      else
        above->right = t;
      top[static_cast<size_t>(c)] = t;
      top[static_cast<size_t>(u)] = t;
      isFree[static_cast<size_t>(u)] = 0;
      // u lies at least maxdist from the older centres. With maxdist 8, an entry 4 or nearer to
      // its centre is at least 8 - 4 = 4 from u and cannot gain. Squared, 64 / 4 = 16 is the same
      // limit, while 64 / 2 would skip entries that u can capture.
      double bound = squared ? maxdist / 4 : maxdist / 2;
      int centre = u;
      maxdist = -std::numeric_limits<double>::infinity();
      int next = -1;
      for (int e = 0; e < n; e++) {
        if (!isFree[static_cast<size_t>(e)]) continue;
        double& de = dist[static_cast<size_t>(e)];
        if (de > bound) {
          double d = vectors->diss(centre, e);
          if (d < de) {
            assign[static_cast<size_t>(e)] = centre;
            de = d;
          }
        }
        if (de > maxdist) {
          maxdist = de;
          next = e;
        }
      }
      if (next >= 0) {
        u = next;
        // The cluster to split is looked up after the pass, which may just have reassigned this
        // entry.
        c = assign[static_cast<size_t>(u)];
      }
      if (i + 1 >= K || next < 0 || maxdist <= cutoff) break;
      counter--;
    }
  }
  if (progress) progress("\n", -1);
  vectors->accelerateDiss(false);
  // A later centre still carries the centre it was split from; from here on it is its own.
  for (int e = 0; e < n; e++)
    if (leaf[static_cast<size_t>(e)]) assign[static_cast<size_t>(e)] = e;
  if (leavesOut) *leavesOut = leaf;
  if (assignOut) {
    NumVector<int> a(n);
    for (int e = 0; e < n; e++) a.setAt(e, assign[static_cast<size_t>(e)]);
    *assignOut = a;
  }
  if (!root && !leavesOut) delete leaf[static_cast<size_t>(c)];
  return root;
}

bool DMatrixCluster::clusterizeVS(VectorSet* vectors, ProgressFn progress, MessageFn second) {
  mergeType = Farthest;
  ClusterTree* tree =
      clusterizeFarthestFirst(vectors, progress, second, nullptr, 0, -1.0, nullptr, nullptr, squaredDistances);
  name = KivString("");
  if (!tree) return false;
  if (!setNewTree(tree, -1, NumVector<int>())) {
    destroyTree<ClusterTree>(tree);
    return false;
  }
  return true;
}

bool DMatrixCluster::growRandomCluster(int newCount) {
  int n = nofLeaves;
  if (newCount == n) return true;
  if (newCount < n || n < 1 || !root) return false;
  // The leaf of the last entry is replaced by a balanced subtree over entries n - 1 to newCount -
  // 1, so the rest of the tree keeps its shape.
  ClusterTree* old = firstTreeForEntry(n - 1);
  if (!old) return false;
  ClusterTree* parent = rec(old).parent;
  double p = parent ? parent->distance : 1.0;
  int64_t extra = static_cast<int64_t>(newCount) - n;
  // Keeps the new subtree below its parent. extra = 4 gives a step of p / 4; its five leaves are
  // three levels deep, so the subtree's top lies at 3/4 of p.
  double step = extra >= 1 && extra <= INT_MAX - 1 ? p / (std::floor(std::log2(static_cast<double>(extra))) + 2) : p;
  ClusterTree* sub = ClusterTree::makeCompleteTree(static_cast<int>(extra) + 1, n - 1, step);
  if (!parent)
    root = sub;
  else if (parent->left == old)
    parent->left = sub;
  else
    parent->right = sub;
  delete old;
  return setNewTree(root, newCount, NumVector<int>());
}
