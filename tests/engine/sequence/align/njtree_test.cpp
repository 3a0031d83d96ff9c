// Tests of the tree builders: neighbour joining with its tie rule, rooting
// and larger-left order on hand matrices and on random ones checked for the
// consistency of every node's values; the pair-group guide tree with plain
// averages, ties, row removal, out-of-memory and deep trees released whole;
// copying and counting nodes.
#include "engine/sequence/align/njtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/util/vkalloc.h"
#include "tests/engine/testscript.h"

namespace njtree_test {

// A full n x n matrix with row pointers, filled from a symmetric rule.
struct Matrix {
  int n;
  std::vector<float> cells;
  std::vector<float*> rows;
  explicit Matrix(int size) : n(size), cells(static_cast<size_t>(size * size), 0.0f) {
    for (int i = 0; i < n; i++) rows.push_back(&cells[static_cast<size_t>(i * n)]);
  }
  void set(int i, int j, float d) { rows[i][j] = rows[j][i] = d; }
  float** data() { return rows.data(); }
};

// Shape with leaf numbers and branch lengths to two decimals.
std::string shape(const S_NJTREE* t) {
  char len[32];
  snprintf(len, sizeof len, ":%.2f", t->length);
  if (!t->left) return std::to_string(t->index) + len;
  return "(" + shape(t->left) + "," + shape(t->right) + ")" + len;
}

void leavesOf(const S_NJTREE* t, std::vector<int>* out) {
  if (!t->left) {
    out->push_back(t->index);
    return;
  }
  leavesOf(t->left, out);
  leavesOf(t->right, out);
}

// Every node's own values describe its subtree under the root, children
// point back at their parent and the larger subtree is on the left.
void expectConsistent(const S_NJTREE* t, const std::string& what) {
  if (!t->left) {
    EXPECT_EQ(t->right, nullptr) << what;
    EXPECT_EQ(t->leaves, 1) << what;
    EXPECT_EQ(t->height, 0) << what;
    EXPECT_EQ(t->dsum, 0) << what;
    return;
  }
  const S_NJTREE *l = t->left, *r = t->right;
  ASSERT_NE(r, nullptr) << what;
  EXPECT_EQ(l->parent, t) << what;
  EXPECT_EQ(r->parent, t) << what;
  EXPECT_EQ(t->leaves, l->leaves + r->leaves) << what;
  EXPECT_GE(l->leaves, r->leaves) << what;
  EXPECT_NEAR(t->height, std::max(l->height + l->length, r->height + r->length), 1e-3) << what;
  EXPECT_NEAR(t->dsum, l->dsum + l->leaves * l->length + r->dsum + r->leaves * r->length, 1e-2) << what;
  EXPECT_FLOAT_EQ(t->lLength, l->length) << what;
  EXPECT_FLOAT_EQ(t->rLength, r->length) << what;
  EXPECT_GT(l->length, 0) << what;
  EXPECT_GT(r->length, 0) << what;
  expectConsistent(l, what);
  expectConsistent(r, what);
}

// The mean distance from the root to the leaves of each side.
double meanDown(const S_NJTREE* child) { return child->dsum / child->leaves + child->length; }

class NJTreeTest : public testscript::ScriptTest {};

TEST_F(NJTreeTest, FourLeavesRootInTheMiddleOfTheLongBranch) {
  Matrix m(4);
  m.set(0, 1, 2);
  m.set(2, 3, 2);
  for (int i : {0, 1})
    for (int j : {2, 3}) m.set(i, j, 6);
  S_NJTREE* root = nullptr;
  ASSERT_EQ(mknjtree(m.data(), 4, &root), 1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_EQ(root->leaves, 4);
  EXPECT_FLOAT_EQ(root->height, 3.5f);
  // A and B (rows 1 then 0) joined first; the central node's long branch
  // of 5 halved; C and D turned below the root.
  EXPECT_EQ(shape(root), "((1:1.00,0:1.00):2.50,(3:1.00,2:1.00):2.50):0.00");
  expectConsistent(root, "four");
}

TEST_F(NJTreeTest, ThreeLeavesRootOnTheBalancingBranch) {
  Matrix m(3);
  m.set(0, 1, 3);
  m.set(0, 2, 4);
  m.set(1, 2, 5);
  S_NJTREE* root = nullptr;
  ASSERT_EQ(mknjtree(m.data(), 3, &root), 1);
  // Branches 1, 2, 3 from the central node; the central branch and leaf
  // 2's branch balance at the same height 2.75: the first found wins.
  EXPECT_EQ(shape(root), "((0:1.00,1:2.00):0.75,2:2.25):0.00");
  EXPECT_FLOAT_EQ(root->height, 2.75f);
  EXPECT_NEAR(meanDown(root->left), meanDown(root->right), 1e-5);
  expectConsistent(root, "three");
}

TEST_F(NJTreeTest, TooFewObjectsGiveNoTree) {
  for (int n : {0, 1, 2}) {
    Matrix m(n > 0 ? n : 1);
    if (n == 2) m.set(0, 1, 1);
    S_NJTREE* root = reinterpret_cast<S_NJTREE*>(&m);
    EXPECT_EQ(mknjtree(m.data(), n, &root), 0) << n;
    EXPECT_EQ(root, nullptr) << n;
  }
}

// All distances equal: every S ties, so the pair of rows 1 and 0 is joined
// at every step (the joined node takes row 1, the next leaf row 0).
TEST_F(NJTreeTest, EqualSJoinsTheFirstPair) {
  Matrix m(5);
  for (int i = 0; i < 5; i++)
    for (int j = i + 1; j < 5; j++) m.set(i, j, 1);
  S_NJTREE* root = nullptr;
  ASSERT_EQ(mknjtree(m.data(), 5, &root), 1);
  expectConsistent(root, "equal");
  // Find each leaf's parent.
  std::vector<const S_NJTREE*> parent(5, nullptr);
  std::vector<const S_NJTREE*> stack{root};
  while (!stack.empty()) {
    const S_NJTREE* t = stack.back();
    stack.pop_back();
    if (!t->left) {
      parent[t->index] = t->parent;
      continue;
    }
    stack.push_back(t->left);
    stack.push_back(t->right);
  }
  EXPECT_EQ(parent[0], parent[1]);
  EXPECT_EQ(parent[2], parent[0]->parent);
  EXPECT_NE(parent[3], parent[0]);
}

// Random distances: every leaf once, all node values consistent and the
// root where the mean leaf distances of its two sides agree.
TEST_F(NJTreeTest, RandomMatricesGiveConsistentBalancedTrees) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> u(0.1f, 10.0f);
  for (int n = 3; n <= 40; n++) {
    Matrix m(n);
    for (int i = 0; i < n; i++)
      for (int j = i + 1; j < n; j++) m.set(i, j, u(rng));
    S_NJTREE* root = nullptr;
    ASSERT_EQ(mknjtree(m.data(), n, &root), 1) << n;
    const std::string what = "n=" + std::to_string(n);
    expectConsistent(root, what);
    std::vector<int> leaves;
    leavesOf(root, &leaves);
    std::sort(leaves.begin(), leaves.end());
    ASSERT_EQ(static_cast<int>(leaves.size()), n) << what;
    for (int i = 0; i < n; i++) EXPECT_EQ(leaves[i], i) << what;
    EXPECT_NEAR(meanDown(root->left), meanDown(root->right), 1e-3 * (1 + meanDown(root->left))) << what;
  }
}

// Guide trees: (shape, merge distance of the root) from lower triangles.
TEST_F(NJTreeTest, GuideTreesMergeByPlainAverages) {
  struct {
    const char* what;
    int n;
    std::vector<float> lower;  // d(1,0), d(2,0), d(2,1), d(3,0), ...
    const char* shape;
    float top;
  } cases[] = {
      {"three", 3, {1, 4, 6}, "((0:1.00,1:1.00):5.00,2:5.00)", 5},
      // Not weighted by cluster size: 3 to {0,1,2} is (10 + 6) / 2.
      {"plain", 4, {1, 3, 5, 10, 10, 6}, "(((0:1.00,1:1.00):4.00,2:4.00):8.00,3:8.00)", 8},
      // d(2,0) = d(3,2) = 1: the first minimum (row 2) is merged first.
      {"tie", 4, {5, 1, 9, 9, 7, 1}, "(((0:1.00,2:1.00):5.00,3:5.00):7.00,1:7.00)", 7},
      // Rows removed from the middle: points 0, 10, 1, 30, 11 on a line.
      {"rows", 5, {10, 1, 9, 30, 20, 29, 11, 1, 10, 19},
       "(((0:1.00,2:1.00):10.00,(1:1.00,4:1.00):10.00):24.50,3:24.50)", 24.5f},
      {"two", 2, {3}, "(0:3.00,1:3.00)", 3},
  };
  for (const auto& c : cases) {
    Matrix m(c.n);
    size_t k = 0;
    for (int i = 1; i < c.n; i++)
      for (int j = 0; j < i; j++) m.rows[i][j] = c.lower[k++];
    S_NJTREE* root = mkaltree(m.data(), c.n);
    ASSERT_NE(root, nullptr) << c.what;
    std::string s = shape(root);
    EXPECT_EQ(s.substr(0, s.rfind(':')), c.shape) << c.what;
    EXPECT_FLOAT_EQ(root->mergeDistance, c.top) << c.what;
    EXPECT_EQ(root->index, -1) << c.what;
    EXPECT_EQ(root->leaves, c.n) << c.what;
    freeNJTree(root);
  }
  Matrix one(1);
  S_NJTREE* leaf = mkaltree(one.data(), 1);
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->index, 0);
  EXPECT_EQ(leaf->left, nullptr);
  freeNJTree(leaf);
  EXPECT_EQ(mkaltree(one.data(), 0), nullptr);
  freeNJTree(nullptr);
}

// d(i, j) = max(i, j) merges each entry into one growing cluster: a chain
// far deeper than the tree walks go, which freeNJTree still releases whole
// (the leak check sees any rest).
TEST_F(NJTreeTest, DeepGuideTreeIsReleasedWhole) {
  const int n = 700;
  Matrix m(n);
  for (int i = 1; i < n; i++)
    for (int j = 0; j < i; j++) m.rows[i][j] = static_cast<float>(i);
  S_NJTREE* root = mkaltree(m.data(), n);
  ASSERT_NE(root, nullptr);
  int depth = 0;
  for (const S_NJTREE* t = root; t->left; t = t->left) depth++;
  EXPECT_EQ(depth, n - 1);
  EXPECT_EQ(nofTreeNodes(root), 2 * n - 1);
  freeNJTree(root);
}

TEST_F(NJTreeTest, GuideTreeOutOfMemoryReleasesWhatWasMade) {
  for (int failing : {3, 6, 8}) {  // a leaf, the first merge, a later merge
    Matrix m(5);
    for (int i = 1; i < 5; i++)
      for (int j = 0; j < i; j++) m.rows[i][j] = static_cast<float>(i + j);
    testshell::drain(err);
    vkAllocFailAfter(failing);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mkaltree(m.data(), 5), nullptr) << failing;
    std::string reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    vkAllocFailAfter(0);
    EXPECT_NE(reported.find("*** NO MORE MEMORY, COMMAND FAILED *** while NEW0(S_NJTREE)"), std::string::npos)
        << failing << ": " << reported;
  }
}

TEST_F(NJTreeTest, DupNodeRenumbersLeavesInPreOrder) {
  Matrix m(4);
  m.set(0, 1, 2);
  m.set(2, 3, 2);
  for (int i : {0, 1})
    for (int j : {2, 3}) m.set(i, j, 6);
  S_NJTREE* root = nullptr;
  ASSERT_EQ(mknjtree(m.data(), 4, &root), 1);
  root->mergeDistance = 1.5f;
  root->extra = 7;
  int marker = 0;
  root->profile = &marker;
  ASSERT_EQ(nofTreeNodes(root), 7);
  S_NJTREE pool[7];
  int next = 0, leaves = 0, order[4] = {-1, -1, -1, -1};
  EXPECT_EQ(dupNode(root, pool, &next, &leaves, order), 0);
  EXPECT_EQ(next, 7);
  EXPECT_EQ(leaves, 4);
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{1, 0, 3, 2}));
  EXPECT_EQ(shape(&pool[0]), "((0:1.00,1:1.00):2.50,(2:1.00,3:1.00):2.50):0.00");
  EXPECT_EQ(pool[0].left, &pool[1]);  // pre-order: node, left subtree, right subtree
  EXPECT_EQ(pool[1].left, &pool[2]);
  EXPECT_EQ(pool[0].right, &pool[4]);
  EXPECT_FLOAT_EQ(pool[0].mergeDistance, 1.5f);
  EXPECT_EQ(pool[0].extra, 7);
  EXPECT_EQ(pool[0].profile, nullptr);
  // A node missing one child counts as a leaf.
  S_NJTREE half = pool[0];
  half.right = nullptr;
  EXPECT_EQ(nofTreeNodes(&half), 1);
  EXPECT_EQ(nofTreeNodes(nullptr), 0);
}

}  // namespace njtree_test
