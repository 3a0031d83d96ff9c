// Tree builders over distance matrices: neighbour joining rooted where the
// mean leaf distances of both sides balance (mknjtree), the pair-group
// guide tree (mkaltree, build_al_tree, merge_nodes), and the copying,
// counting and releasing of trees.
#include "engine/sequence/align/njtree.h"

#include <cfloat>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/shell/interp/scratch.h"
#include "engine/util/btree.h"
#include "engine/util/vkalloc.h"

namespace njtree {

// Smallest positive branch length: joins never give zero or negative ones.
const float kTiny = FLT_MIN;

float raised(float v) { return v < kTiny ? kTiny : v; }
float larger(float a, float b) { return a > b ? a : b; }

// The unrooted tree's middle while it is rooted: the central node, whose
// parent field holds its third neighbour.
S_NJTREE* central = nullptr;
S_NJTREE* third = nullptr;

// The best root found so far: the node K, the distance x from it along
// its branch and the height of the tree rooted there.
S_NJTREE* bestNode = nullptr;
float bestX = 0, bestHeight = FLT_MAX;

// The remainder of the tree across v's branch as seen from v's other end:
// leaves, height, distance sum.
struct Side {
  int leaves;
  float height, dsum;
};

Side across(const S_NJTREE* v) {
  if (v == central) return Side{third->leaves, third->height, third->dsum};
  if (v == third) return Side{central->leaves, central->height, central->dsum};
  const S_NJTREE* p = v->parent;
  if (p->left == v) return Side{p->lLeaves, p->lHeight, p->lDsum};
  return Side{p->rLeaves, p->rHeight, p->rDsum};
}

// The node at the other end of v's branch.
S_NJTREE* otherEnd(S_NJTREE* v) {
  if (v == central) return third;
  if (v == third) return central;
  return v->parent;
}

bool subtreeValues(void* node) {
  S_NJTREE* v = static_cast<S_NJTREE*>(node);
  if (!v->left) {
    v->leaves = 1;
    v->height = 0;
    v->dsum = 0;
    return true;
  }
  const S_NJTREE *l = v->left, *r = v->right;
  v->leaves = l->leaves + r->leaves;
  v->dsum = l->leaves * v->lLength + l->dsum + r->dsum + r->leaves * v->rLength;
  v->height = larger(r->height + v->rLength, l->height + v->lLength);
  return true;
}

bool remainderValues(void* node) {
  S_NJTREE* v = static_cast<S_NJTREE*>(node);
  if (!v->left) return true;
  const Side s = across(v);
  const float h = v->length;
  const S_NJTREE *l = v->left, *r = v->right;
  v->lLeaves = s.leaves + r->leaves;
  v->lHeight = larger(h + s.height, r->height + v->rLength);
  v->lDsum = r->dsum + s.leaves * h + s.dsum + r->leaves * v->rLength;
  v->rLeaves = s.leaves + l->leaves;
  v->rHeight = larger(h + s.height, l->height + v->lLength);
  v->rDsum = s.leaves * h + s.dsum + l->dsum + l->leaves * v->lLength;
  return true;
}

// The point on K's branch where the mean distances to the leaves on both
// sides agree; the lowest tree so rooted wins, the first on a tie.
bool rootCandidate(void* node) {
  S_NJTREE* k = static_cast<S_NJTREE*>(node);
  const Side s = across(k);
  const float len = k->length;
  const float x = (s.dsum / s.leaves - k->dsum / k->leaves + len) / 2;
  if (x >= 0 && x < len) {
    const float h = larger(len - x + s.height, k->height + x);
    if (h < bestHeight) {
      bestHeight = h;
      bestNode = k;
      bestX = x;
    }
  }
  return true;
}

void swapSides(S_NJTREE* v) {
  S_NJTREE* t = v->left;
  v->left = v->right;
  v->right = t;
  const int n = v->lLeaves;
  v->lLeaves = v->rLeaves;
  v->rLeaves = n;
  float f = v->lLength;
  v->lLength = v->rLength;
  v->rLength = f;
  f = v->lHeight;
  v->lHeight = v->rHeight;
  v->rHeight = f;
  f = v->lDsum;
  v->lDsum = v->rDsum;
  v->rDsum = f;
}

// The larger subtree goes left; equal ones keep their order.
bool largerLeft(void* node) {
  S_NJTREE* v = static_cast<S_NJTREE*>(node);
  if (v->left && v->right->leaves > v->left->leaves) swapSides(v);
  return true;
}

// Exchanges a node's own values with those of one side.
void takeSide(S_NJTREE* v, bool leftSide) {
  int* leaves = leftSide ? &v->lLeaves : &v->rLeaves;
  float* len = leftSide ? &v->lLength : &v->rLength;
  float* height = leftSide ? &v->lHeight : &v->rHeight;
  float* dsum = leftSide ? &v->lDsum : &v->rDsum;
  const int n = v->leaves;
  v->leaves = *leaves;
  *leaves = n;
  float f = v->length;
  v->length = *len;
  *len = f;
  f = v->height;
  v->height = *height;
  *height = f;
  f = v->dsum;
  v->dsum = *dsum;
  *dsum = f;
}

// Turns the nodes from `from`'s other end up to the central node so that
// they hang below the new root: each takes its former parent as the child
// in place of the neighbour the path came from.
void turnPath(S_NJTREE* from, S_NJTREE* first) {
  S_NJTREE *prev = from, *cur = first;
  for (;;) {
    if (cur == central && prev == third) return;  // came across the central branch
    S_NJTREE* next = cur->parent;
    const bool leftSide = cur->left == prev;
    if (leftSide) cur->left = next;
    else cur->right = next;
    takeSide(cur, leftSide);
    cur->parent = prev;
    if (cur == central) return;
    prev = cur;
    cur = next;
  }
}

// Joins rows k and l (l < k) of the c clusters in cl under a new node in
// row k, then removes row and column l.
void join(float** d, S_NJTREE** cl, const float* rowSum, int c, int k, int l, S_NJTREE* node) {
  const float u = (rowSum[k] - rowSum[l]) / (c - 2);
  const float left = raised((d[k][l] + u) / 2), right = raised((d[k][l] - u) / 2);
  node->left = cl[k];
  node->right = cl[l];
  node->lLength = left;
  node->rLength = right;
  node->length = 0;
  node->index = -1;
  cl[k]->length = left;
  cl[l]->length = right;
  cl[k]->parent = node;
  cl[l]->parent = node;
  for (int m = 0; m < c; m++) d[k][m] = d[m][k] = (d[k][m] + d[l][m]) / 2;
  d[k][k] = 0;
  cl[k] = node;
  // Rows and columns behind l move up and left by one, in place.
  for (int i = 0; i < c - 1; i++) {
    const int si = i < l ? i : i + 1;
    for (int j = 0; j < c - 1; j++) d[i][j] = d[si][j < l ? j : j + 1];
  }
  for (int i = l; i < c - 1; i++) cl[i] = cl[i + 1];
}

}  // namespace njtree

int mknjtree(float** matrix, int n, S_NJTREE** root) {
  *root = nullptr;
  if (n <= 2 || !matrix) return 0;
  const void* mark = nullptr;
  S_NJTREE* pool = static_cast<S_NJTREE*>(banew0(sizeof(S_NJTREE) * (2 * static_cast<size_t>(n))));
  if (!pool) return 0;
  mark = pool;
  S_NJTREE** cl = static_cast<S_NJTREE**>(banew(sizeof(S_NJTREE*) * static_cast<size_t>(n)));
  float* rowSum = static_cast<float*>(banew(sizeof(float) * static_cast<size_t>(n)));
  if (!cl || !rowSum) {
    bfree(mark);
    return 0;
  }
  int used = 0;
  for (int i = 0; i < n; i++) {
    S_NJTREE* leaf = &pool[used++];
    leaf->index = i;
    leaf->leaves = 1;
    cl[i] = leaf;
  }
  for (int c = n; c > 3; c--) {
    float total = 0;
    for (int k = 0; k < c; k++) {
      float r = 0;
      for (int m = 0; m < c; m++) r += matrix[k][m];
      rowSum[k] = r;
      total += r;
    }
    int bk = 1, bl = 0;
    float best = FLT_MAX;
    for (int k = 1; k < c; k++)
      for (int l = 0; l < k; l++) {
        const float s = matrix[k][l] / 2 + (total - rowSum[k] - rowSum[l]) / (2 * (c - 2));
        if (s < best) {
          best = s;
          bk = k;
          bl = l;
        }
      }
    njtree::join(matrix, cl, rowSum, c, bk, bl, &pool[used++]);
  }
  // The last three clusters meet in the central node.
  const float a = matrix[0][1], b = matrix[0][2], e = matrix[1][2], s = (a + b + e) / 2;
  njtree::central = &pool[used++];
  njtree::third = cl[2];
  njtree::central->index = -1;
  njtree::central->left = cl[0];
  njtree::central->right = cl[1];
  njtree::central->parent = njtree::third;
  njtree::central->lLength = cl[0]->length = njtree::raised(s - e);
  njtree::central->rLength = cl[1]->length = njtree::raised(s - b);
  njtree::central->length = njtree::third->length = njtree::raised(s - a);
  cl[0]->parent = njtree::central;
  cl[1]->parent = njtree::central;
  njtree::third->parent = njtree::central;
  // Values of each subtree, then of the remainders, then the rooting, on
  // both halves of the central branch.
  njtree::bestNode = nullptr;
  njtree::bestX = 0;
  njtree::bestHeight = FLT_MAX;
  S_NJTREE *mid = njtree::central, *far = njtree::third;
  if (!btree_to_root(mid, njtree::subtreeValues) || !btree_to_root(far, njtree::subtreeValues) ||
      !btree_from_root(mid, njtree::remainderValues) || !btree_from_root(far, njtree::remainderValues) ||
      !btree_from_root(mid, njtree::rootCandidate) || !btree_from_root(far, njtree::rootCandidate)) {
    njtree::central = njtree::third = nullptr;
    bfree(mark);
    return 0;
  }
  if (!njtree::bestNode) {
    njtree::bestNode = njtree::central;
    njtree::bestX = 0;
  }
  S_NJTREE* k = njtree::bestNode;
  S_NJTREE* other = njtree::otherEnd(k);
  const njtree::Side side = njtree::across(k);
  const float len = k->length, x = njtree::bestX;
  S_NJTREE* top = &pool[used++];
  top->index = -1;
  top->left = k;
  top->right = other;
  top->lLength = x;
  top->rLength = len - x;
  top->leaves = k->leaves + side.leaves;
  top->height = njtree::larger(x + k->height, len - x + side.height);
  top->dsum = k->leaves * x + k->dsum + side.leaves * (len - x) + side.dsum;
  top->lLeaves = side.leaves;
  top->rLeaves = k->leaves;
  top->lHeight = len - x + side.height;
  top->rHeight = x + k->height;
  top->lDsum = side.leaves * (len - x) + side.dsum;
  top->rDsum = k->leaves * x + k->dsum;
  if (k != njtree::central && k != njtree::third) njtree::turnPath(k, other);
  k->length = x;
  other->length = len - x;
  k->parent = top;
  other->parent = top;
  njtree::central = njtree::third = nullptr;
  if (!btree_to_root(top, njtree::largerLeft)) {
    bfree(mark);
    return 0;
  }
  *root = top;
  return 1;
}

int merge_nodes(S_NJTREE** nodes, float** matrix, int k, int l, int size) {
  // Row l takes the plain averages of rows l and k; the lower triangle
  // holds d(i, j) at matrix[max][min].
  const int a = l, b = k;
  S_NJTREE* node = NEW0(S_NJTREE);
  if (!node) return 0;
  const float d = matrix[b][a];
  for (int m = 0; m < a; m++) matrix[a][m] = (matrix[a][m] + matrix[b][m]) / 2;
  for (int m = a + 1; m < b; m++) matrix[m][a] = (matrix[m][a] + matrix[b][m]) / 2;
  for (int m = b + 1; m < size; m++) matrix[m][a] = (matrix[m][a] + matrix[m][b]) / 2;
  node->left = nodes[a];
  node->right = nodes[b];
  node->leaves = nodes[a]->leaves + nodes[b]->leaves;
  node->lLength = node->rLength = d;
  node->mergeDistance = d;
  node->index = -1;
  nodes[a]->length = nodes[b]->length = d;
  nodes[a]->parent = nodes[b]->parent = node;
  nodes[a] = node;
  // Row and column b go; the rows behind move up.
  for (int i = b; i < size - 1; i++) {
    for (int j = 0; j < b; j++) matrix[i][j] = matrix[i + 1][j];
    for (int j = b; j < i; j++) matrix[i][j] = matrix[i + 1][j + 1];
    nodes[i] = nodes[i + 1];
  }
  return 1;
}

int build_al_tree(float** matrix, S_NJTREE** nodes, int n) {
  for (int i = n; i >= 2; i--) {
    int bb = 1, ba = 0;
    for (int b = 1; b < i; b++)
      for (int a = 0; a < b; a++)
        if (matrix[b][a] < matrix[bb][ba]) {
          bb = b;
          ba = a;
        }
    if (!merge_nodes(nodes, matrix, bb, ba, i)) return 0;
  }
  return 1;
}

S_NJTREE* mkaltree(float** matrix, int n) {
  if (n <= 0 || !matrix) return nullptr;
  std::vector<S_NJTREE*> nodes(static_cast<size_t>(n), nullptr);
  for (int i = 0; i < n; i++) {
    nodes[i] = NEW0(S_NJTREE);
    if (!nodes[i]) {
      for (int j = 0; j < i; j++) free(nodes[j]);
      return nullptr;
    }
    nodes[i]->index = i;
    nodes[i]->leaves = 1;
  }
  if (!build_al_tree(matrix, nodes.data(), n)) {
    // Rows behind the clusters left still point into them: each node
    // reachable from the array is freed once.
    std::set<S_NJTREE*> seen;
    std::vector<S_NJTREE*> stack(nodes.begin(), nodes.end());
    while (!stack.empty()) {
      S_NJTREE* node = stack.back();
      stack.pop_back();
      if (!seen.insert(node).second) continue;
      if (node->left) stack.push_back(node->left);
      if (node->right) stack.push_back(node->right);
    }
    for (S_NJTREE* node : seen) free(node);
    return nullptr;
  }
  return nodes[0];
}

void freeNJTree(S_NJTREE* tree) {
  // No depth limit: a guide tree may be one chain of all its leaves.
  std::vector<S_NJTREE*> stack;
  if (tree) stack.push_back(tree);
  while (!stack.empty()) {
    S_NJTREE* node = stack.back();
    stack.pop_back();
    if (node->left) stack.push_back(node->left);
    if (node->right) stack.push_back(node->right);
    free(node);
  }
}

int dupNode(const S_NJTREE* node, S_NJTREE* pool, int* next, int* leafCounter, int* leafOrder) {
  const int at = (*next)++;
  S_NJTREE* copy = &pool[at];
  *copy = *node;
  copy->profile = nullptr;
  copy->parent = nullptr;
  if (!node->left || !node->right) {
    copy->left = copy->right = nullptr;
    leafOrder[*leafCounter] = node->index;
    copy->index = (*leafCounter)++;
    return at;
  }
  const int l = dupNode(node->left, pool, next, leafCounter, leafOrder);
  const int r = dupNode(node->right, pool, next, leafCounter, leafOrder);
  copy->left = &pool[l];
  copy->right = &pool[r];
  pool[l].parent = pool[r].parent = copy;
  return at;
}

int nofTreeNodes(const S_NJTREE* node) {
  if (!node) return 0;
  if (!node->left || !node->right) return 1;
  return 1 + nofTreeNodes(node->left) + nofTreeNodes(node->right);
}
