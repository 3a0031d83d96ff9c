// Single-linkage clustering of float rows through the minimum spanning
// tree (Prim's walk over the squared distances, computed as needed rather
// than held as a matrix): cutting the tree's longest edges gives the
// clusters of a hierarchical single-linkage clustering at any level.
#include "engine/forcefield/energy/clustering_services.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace clusterwork {

double squaredDistance(const float* a, const float* b, int dimension) {
  double s = 0;
  for (int i = 0; i < dimension; i++) {
    double d = static_cast<double>(a[i]) - b[i];
    s += d * d;
  }
  return s;
}

struct Edge {
  double d2;
  int a, b;
};

// The count-1 edges of the minimum spanning tree.
std::vector<Edge> spanningTree(const float* rows, int dimension, int count) {
  std::vector<Edge> tree;
  std::vector<double> best(static_cast<size_t>(count), HUGE_VAL);
  std::vector<int> from(static_cast<size_t>(count), 0);
  std::vector<unsigned char> in(static_cast<size_t>(count), 0);
  int at = 0;
  in[0] = 1;
  for (int step = 1; step < count; step++) {
    const float* r = rows + static_cast<size_t>(at) * dimension;
    int next = -1;
    for (int k = 0; k < count; k++) {
      if (in[k]) continue;
      double d2 = squaredDistance(r, rows + static_cast<size_t>(k) * dimension, dimension);
      if (d2 < best[k]) best[k] = d2, from[k] = at;
      if (next < 0 || best[k] < best[next]) next = k;
    }
    in[next] = 1;
    tree.push_back({best[next], from[next], next});
    at = next;
  }
  return tree;
}

int root(std::vector<int>& up, int k) {
  while (up[k] != k) k = up[k] = up[up[k]];
  return k;
}

bool clusterVectors(const float* rows, int dimension, int count, int mode, const float* energies, unsigned char* keep,
                    double threshold) {
  if (!rows || !energies || !keep || dimension < 1 || count < 1) return false;
  long long wanted = (mode & CLUSTER_NUMBER) ? std::llround(threshold) : 0;
  if ((mode & CLUSTER_NUMBER) && wanted < 1) return false;
  std::vector<Edge> tree = spanningTree(rows, dimension, count);
  std::stable_sort(tree.begin(), tree.end(), [](const Edge& x, const Edge& y) { return x.d2 < y.d2; });
  // Join along the shortest edges: up to count - wanted joins, or every
  // edge shorter than the bound.
  std::vector<int> up(static_cast<size_t>(count));
  std::iota(up.begin(), up.end(), 0);
  double bound2 = threshold * threshold;
  long long joins = 0, most = (mode & CLUSTER_NUMBER) ? count - wanted : count;
  for (const Edge& e : tree) {
    if (joins >= most || (!(mode & CLUSTER_NUMBER) && e.d2 >= bound2)) break;
    up[root(up, e.a)] = root(up, e.b);
    joins++;
  }
  std::vector<int> lowest(static_cast<size_t>(count), -1);
  for (int k = 0; k < count; k++) {
    int r = root(up, k);
    if (lowest[r] < 0 || energies[k] < energies[lowest[r]]) lowest[r] = k;
  }
  for (int k = 0; k < count; k++) keep[k] = 0;
  for (int k = 0; k < count; k++)
    if (lowest[k] >= 0) keep[lowest[k]] = 1;
  return true;
}

}  // namespace clusterwork

// The entry points, over the family's own namespace (the unity build joins
// source files, so working names stay apart).
bool clusterVectors(const float* rows, int dimension, int count, int mode, const float* energies, unsigned char* keep,
                    double threshold) {
  return clusterwork::clusterVectors(rows, dimension, count, mode, energies, keep, threshold);
}
