// The kd-tree of the closest-distance search: median splits by quickselect
// on the axis of the depth, nodes handed out from blocks of 1024 that are
// freed together, and a search in which only leaves are candidates and no
// bound is carried from one query to the next.
#include "engine/functions/text/kdtree.h"

#include <cmath>
#include <utility>
#include <vector>

namespace kdtree {

const double kLargest = 3.4028234663852886e38;  // the largest float

template <class T>
struct S_KDNODE_POOL;

template <class T>
struct S_KDTREE_NODE {
  S_KDTREE_NODE *left, *right, *parent;
  const T* point;
  static S_KDTREE_NODE* build_kd_tree(S_KDTREE_NODE* parent, S_KDNODE_POOL<T>* pool, int n, const T** points,
                                      int depth);
};

// A node never moves once handed out: every block is an array of its own.
template <class T>
struct S_KDNODE_POOL {
  int blockSize = 1024;
  int used = 0;
  std::vector<std::vector<S_KDTREE_NODE<T>>> blocks;
  S_KDTREE_NODE<T>* alloc() {
    if (blocks.empty() || used == blockSize) {
      blocks.emplace_back(static_cast<size_t>(blockSize), S_KDTREE_NODE<T>{nullptr, nullptr, nullptr, nullptr});
      used = 0;
    }
    return &blocks.back()[used++];
  }
};

// Point pointers ordered by one coordinate (0 x, 1 y, 2 z).
template <class T, int axis>
struct S_COORD {
  static bool less(const T* a, const T* b) { return a[axis] < b[axis]; }
};

// Quickselect with a median-of-three pivot over the point pointers:
// afterwards element k has rank k, none before it is greater and none
// after it smaller on the coordinate of C.
template <class C, class T>
const T* kivSelectKth(int k, int n, const T** e) {
  auto lt = [](const T* a, const T* b) { return C::less(a, b); };
  int lo = 0, hi = n - 1;
  for (;;) {
    if (hi <= lo + 1) {
      if (hi == lo + 1 && lt(e[hi], e[lo])) std::swap(e[lo], e[hi]);
      return e[k];
    }
    int mid = (lo + hi) / 2;
    std::swap(e[mid], e[lo + 1]);
    if (lt(e[hi], e[lo + 1])) std::swap(e[lo + 1], e[hi]);
    if (lt(e[hi], e[lo])) std::swap(e[lo], e[hi]);
    if (lt(e[lo], e[lo + 1])) std::swap(e[lo], e[lo + 1]);
    const T* pivot = e[lo];
    int i = lo + 1, j = hi;
    for (;;) {
      do i++;
      while (lt(e[i], pivot));
      do j--;
      while (lt(pivot, e[j]));
      if (j < i) break;
      std::swap(e[i], e[j]);
    }
    e[lo] = e[j];
    e[j] = pivot;
    if (j >= k) hi = j - 1;
    if (j <= k) lo = i;
  }
}

template <class T, int axis>
void selectOn(int k, int n, const T** points) {
  kivSelectKth<S_COORD<T, axis>, T>(k, n, points);
}

template <class T>
S_KDTREE_NODE<T>* S_KDTREE_NODE<T>::build_kd_tree(S_KDTREE_NODE* parent, S_KDNODE_POOL<T>* pool, int n,
                                                  const T** points, int depth) {
  S_KDTREE_NODE* node = pool->alloc();
  node->parent = parent;
  if (n == 1) {
    node->point = points[0];
    return node;
  }
  const int k = n / 2;
  switch (depth % 3) {
    case 0: selectOn<T, 0>(k, n, points); break;
    case 1: selectOn<T, 1>(k, n, points); break;
    default: selectOn<T, 2>(k, n, points); break;
  }
  node->point = points[k];
  std::vector<const T*> left(points, points + k), right(points + k, points + n);
  node->left = build_kd_tree(node, pool, k, left.data(), depth + 1);
  node->right = build_kd_tree(node, pool, n - k, right.data(), depth + 1);
  return node;
}

template <class T>
T squared(const T* a, const T* b) {
  T dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

template <class T>
S_KDTREE_NODE<T>* search_kd_tree(S_KDTREE_NODE<T>* node, const T* q, S_KDTREE_NODE<T>* best, T* bestSq,
                                 int depth) {
  if (!node) return best;
  if (!node->left && !node->right) {
    T s = squared(q, node->point);
    if (best && *bestSq <= s) return best;
    *bestSq = s;
    return node;
  }
  const int axis = depth % 3;
  const T diff = node->point[axis] - q[axis];
  const bool leftNear = node->point[axis] >= q[axis];
  best = search_kd_tree(leftNear ? node->left : node->right, q, best, bestSq, depth + 1);
  if (*bestSq > diff * diff) best = search_kd_tree(leftNear ? node->right : node->left, q, best, bestSq, depth + 1);
  return best;
}

template <class T>
T kd_find_closest_distance(int n1, const T* const* set1, int n2, const T* const* set2) {
  const bool firstLarger = n1 >= n2;
  const int nTree = firstLarger ? n1 : n2, nQuery = firstLarger ? n2 : n1;
  const T* const* tree = firstLarger ? set1 : set2;
  const T* const* query = firstLarger ? set2 : set1;
  if (nQuery <= 0 || nTree <= 0) return static_cast<T>(std::sqrt(kLargest));
  S_KDNODE_POOL<T> pool;
  std::vector<const T*> list(tree, tree + nTree);
  S_KDTREE_NODE<T>* root = S_KDTREE_NODE<T>::build_kd_tree(nullptr, &pool, nTree, list.data(), 0);
  double minimum = kLargest;
  for (int i = 0; i < nQuery; i++) {
    T bestSq = static_cast<T>(kLargest);
    S_KDTREE_NODE<T>* best = search_kd_tree<T>(root, query[i], nullptr, &bestSq, 0);
    if (!best) continue;
    T s = squared(query[i], best->point);
    if (s < minimum) minimum = s;
  }
  return static_cast<T>(std::sqrt(static_cast<T>(minimum)));
}

}  // namespace kdtree

float kd_find_closest_distance_f(int n1, const float* const* set1, int n2, const float* const* set2) {
  return kdtree::kd_find_closest_distance<float>(n1, set1, n2, set2);
}

double kd_find_closest_distance_d(int n1, const double* const* set1, int n2, const double* const* set2) {
  return kdtree::kd_find_closest_distance<double>(n1, set1, n2, set2);
}
