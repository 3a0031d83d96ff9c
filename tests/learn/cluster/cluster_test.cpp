// Tests of the distance-matrix clustering: merge order and distances of the
// rules, size-weighted averages, ties, one and no entries, refusals,
// interruption, node records, merge-type names and the cuts into k groups.
#include "learn/cluster/cluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace cluster_test {

// Row pointers over a full n x n matrix given row after row.
struct Rows {
  std::vector<float> cells;
  std::vector<float*> rows;
  explicit Rows(std::vector<float> full) : cells(std::move(full)) {
    int n = 0;
    while (static_cast<size_t>(n * n) < cells.size()) n++;
    for (int i = 0; i < n; i++) rows.push_back(&cells[static_cast<size_t>(i * n)]);
  }
  float** data() { return rows.data(); }
  int n() const { return static_cast<int>(rows.size()); }
};

void leavesOf(const ClusterTree* t, std::vector<int>* out) {
  if (!t->left) {
    out->push_back(t->index);
    return;
  }
  leavesOf(t->leftC(), out);
  leavesOf(t->rightC(), out);
}

std::string shape(const ClusterTree* t) {
  if (!t->left) return std::to_string(t->index);
  return "(" + shape(t->leftC()) + "," + shape(t->rightC()) + ")";
}

TEST(DMatrixCluster, MergesByWeightedAverages) {
  struct {
    const char* what;
    std::vector<float> d;
    std::string shape;
    std::vector<double> levels;  // of inner nodes N .. 2N-2
  } cases[] = {
      {"three", {0, 1, 2, 1, 0, 2, 2, 2, 0}, "((0,1),2)", {1, 2}},
      // {0,1} then 2 at (3+5)/2; 3 to {0,1,2} by sizes 2:1 of 10 and 6, not
      // the plain mean 8.
      {"sizes weigh", {0, 1, 3, 10, 1, 0, 5, 10, 3, 5, 0, 6, 10, 10, 6, 0}, "(((0,1),2),3)", {1, 4, 26.0 / 3}},
      // Rows 0 and 2 both reach their nearest at 1: the first row's pair goes first.
      {"tie", {0, 5, 1, 9, 5, 0, 7, 7, 1, 7, 0, 1, 9, 7, 1, 0}, "(((0,2),3),1)", {1, 5, 19.0 / 3}},
      {"two", {0, 4, 4, 0}, "(0,1)", {4}},
  };
  for (auto& c : cases) {
    Rows m(c.d);
    DMatrixCluster dc(IndexTreeRoot::Cluster);
    ASSERT_TRUE(dc.setMatrix(m.n(), m.data())) << c.what;
    ASSERT_TRUE(dc.clusterize(DMatrixCluster::UPGMA, nullptr)) << c.what;
    ASSERT_NE(dc.root, nullptr);
    EXPECT_EQ(dc.nofLeaves, m.n());
    EXPECT_EQ(shape(dc.root), c.shape) << c.what;
    EXPECT_EQ(dc.root->index, 2 * m.n() - 2) << c.what;
    // Inner node n + s is the merge of step s; its record counts its leaves.
    std::vector<const ClusterTree*> byIndex(2 * m.n() - 1, nullptr);
    std::vector<const ClusterTree*> stack{dc.root};
    while (!stack.empty()) {
      const ClusterTree* t = stack.back();
      stack.pop_back();
      byIndex[t->index] = t;
      if (t->left) stack.insert(stack.end(), {t->leftC(), t->rightC()});
    }
    for (int i = 0; i < 2 * m.n() - 1; i++) {
      ASSERT_NE(byIndex[i], nullptr) << c.what << " node " << i;
      std::vector<int> leaves;
      leavesOf(byIndex[i], &leaves);
      EXPECT_EQ(dc.records[static_cast<size_t>(i)].size, static_cast<int>(leaves.size())) << c.what << " node " << i;
      if (i >= m.n()) {
        EXPECT_NEAR(byIndex[i]->distance, c.levels[i - m.n()], 1e-5) << c.what << " node " << i;
      }
    }
  }
}

TEST(DMatrixCluster, ReadsOnlyTheUpperTriangle) {
  Rows m({0, 1, 2, -50, 0, 2, -50, -50, 0});
  DMatrixCluster dc(IndexTreeRoot::Cluster);
  ASSERT_TRUE(dc.setMatrix(3, m.data()));
  ASSERT_TRUE(dc.clusterize(DMatrixCluster::UPGMA, nullptr));
  EXPECT_EQ(shape(dc.root), "((0,1),2)");
  EXPECT_DOUBLE_EQ(dc.root->distance, 2);
}

TEST(DMatrixCluster, OneEntryAndRefusals) {
  DMatrixCluster one(IndexTreeRoot::Cluster);
  ASSERT_TRUE(one.setMatrix(1, static_cast<const float* const*>(nullptr)));
  ASSERT_TRUE(one.clusterize(DMatrixCluster::UPGMA, nullptr));
  ASSERT_NE(one.root, nullptr);
  EXPECT_EQ(one.root->index, 0);
  EXPECT_EQ(one.root->left, nullptr);
  EXPECT_EQ(one.records[static_cast<size_t>(0)].size, 1);
  ASSERT_EQ(one.splitInto(1).size(), 1u);

  DMatrixCluster none(IndexTreeRoot::Cluster);
  EXPECT_FALSE(none.clusterize(DMatrixCluster::UPGMA, nullptr));  // no matrix
  EXPECT_TRUE(none.setMatrix(0, static_cast<const float* const*>(nullptr)));
  EXPECT_FALSE(none.clusterize(DMatrixCluster::UPGMA, nullptr));
  EXPECT_EQ(none.root, nullptr);
  EXPECT_TRUE(none.splitInto(1).empty());
  EXPECT_FALSE(none.setMatrix(3, static_cast<const float* const*>(nullptr)));
  EXPECT_FALSE(none.setMatrix(-1, static_cast<const float* const*>(nullptr)));

  Rows m({0, 1, 1, 0});
  DMatrixCluster other(IndexTreeRoot::Cluster);
  ASSERT_TRUE(other.setMatrix(2, m.data()));
  EXPECT_FALSE(other.clusterize(DMatrixCluster::Unknown, nullptr));
  EXPECT_EQ(other.root, nullptr);
  // The matrix is released by the failed run as by a good one.
  EXPECT_FALSE(other.clusterize(DMatrixCluster::UPGMA, nullptr));
}

std::vector<std::string> calls;
int answer = 0;
int record(const char* text, int value) {
  calls.push_back(std::string(text) + ":" + std::to_string(value));
  return answer;
}

TEST(DMatrixCluster, ProgressAndInterruption) {
  Rows m({0, 1, 2, 1, 0, 2, 2, 2, 0});
  DMatrixCluster dc(IndexTreeRoot::Cluster);
  calls.clear();
  answer = 0;
  ASSERT_TRUE(dc.setMatrix(3, m.data()));
  ASSERT_TRUE(dc.clusterize(DMatrixCluster::UPGMA, record));
  EXPECT_EQ(calls, (std::vector<std::string>{"Clustering:3", ".:0", ".:2", "\n:-1"}));

  calls.clear();
  answer = 1;
  ASSERT_TRUE(dc.setMatrix(3, m.data()));
  EXPECT_FALSE(dc.clusterize(DMatrixCluster::UPGMA, record));
  EXPECT_EQ(dc.root, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"Clustering:3", ".:0"}));
  answer = 0;
}

// Every cut partitions the entries; each one more group splits exactly one
// group of the cut before into two.
TEST(DMatrixCluster, SplitIntoEveryK) {
  const int n = 7;
  std::vector<float> d(n * n);
  const float pos[n] = {0, 1, 3, 7, 15, 15.5f, 40};
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) d[i * n + j] = pos[i] > pos[j] ? pos[i] - pos[j] : pos[j] - pos[i];
  Rows m(d);
  DMatrixCluster dc(IndexTreeRoot::Cluster);
  ASSERT_TRUE(dc.setMatrix(n, m.data()));
  ASSERT_TRUE(dc.clusterize(DMatrixCluster::UPGMA, nullptr));
  EXPECT_TRUE(dc.splitInto(0).empty());
  EXPECT_TRUE(dc.splitInto(n + 1).empty());
  std::set<std::set<int>> before;
  for (int k = 1; k <= n; k++) {
    std::vector<ClusterTree*> parts = dc.splitInto(k);
    ASSERT_EQ(static_cast<int>(parts.size()), k);
    std::set<std::set<int>> groups;
    std::vector<int> all;
    for (const ClusterTree* p : parts) {
      std::vector<int> leaves;
      leavesOf(p, &leaves);
      EXPECT_EQ(dc.records[static_cast<size_t>(p->index)].size, static_cast<int>(leaves.size()));
      all.insert(all.end(), leaves.begin(), leaves.end());
      groups.insert(std::set<int>(leaves.begin(), leaves.end()));
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << "k=" << k;
    if (k == 1) {
      EXPECT_EQ(parts[0], dc.root);
    }
    if (k > 1) {
      int kept = 0;
      for (const auto& g : groups) kept += before.count(g) ? 1 : 0;
      EXPECT_EQ(kept, k - 2) << "k=" << k;
    }
    before = groups;
  }
  // The loosest entry is the last to join: two groups set it apart.
  std::vector<ClusterTree*> two = dc.splitInto(2);
  std::vector<int> a, b;
  leavesOf(two[0], &a);
  leavesOf(two[1], &b);
  EXPECT_TRUE((a.size() == 1 && a[0] == 6) || (b.size() == 1 && b[0] == 6));
}

}  // namespace cluster_test
