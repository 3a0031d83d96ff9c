// Tests of the farthest-first construction and of k-centre clustering: two
// entries, refused counts, a cutoff above every radius, identical entries,
// the quarter bound of squared distances, interruption and messages, the
// k-centre leaves, memberships and removals.
#include <gtest/gtest.h>

#include <stdlib.h>  // for srand48, lrand48

#include <cmath>
#include <string>
#include <vector>

#include "learn/cluster/cluster.h"
#include "learn/cluster/kcluster.h"
#include "learn/cluster/upperdimtvectorset.h"
#include "base/values/kivctools.h"  // for iirnnu_
#include "learn/data/vectorset.h"

namespace farthestfirst_test {

// Points on a line; dissimilarities squared or plain.
struct Line : VectorSet {
  std::vector<double> x;
  bool squared;
  Line(std::vector<double> v, bool sq) : x(std::move(v)), squared(sq) { nofVectors = static_cast<int>(x.size()); }
  double diss(int i, int j) const override {
    double d = x[static_cast<size_t>(i)] - x[static_cast<size_t>(j)];
    return squared ? d * d : std::fabs(d);
  }
};

TEST(FarthestFirst, TwoEntriesAndRefusedCounts) {
  Line two({0, 3}, false);
  ClusterTree* t = DMatrixCluster::clusterizeFarthestFirst(&two, nullptr, nullptr, nullptr, 0, -1, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->distance, 3.0);
  EXPECT_EQ(t->index, 2);
  EXPECT_EQ(t->leftC()->index + t->rightC()->index, 1);
  destroyTree<ClusterTree>(t);
  for (int k : {3, -1})
    EXPECT_EQ(DMatrixCluster::clusterizeFarthestFirst(&two, nullptr, nullptr, nullptr, k, -1, nullptr, nullptr), nullptr)
        << k;
  EXPECT_EQ(DMatrixCluster::clusterizeFarthestFirst(nullptr, nullptr, nullptr, nullptr, 0, -1, nullptr, nullptr), nullptr);
}

TEST(FarthestFirst, CutoffAboveEveryRadiusGivesOnlyTheFirstCentre) {
  Line line({0, 1, 2, 10}, false);
  std::vector<ClusterTree*> leaves;
  NumVector<int> assign;
  EXPECT_EQ(DMatrixCluster::clusterizeFarthestFirst(&line, nullptr, nullptr, nullptr, 0, 10.0, &leaves, &assign), nullptr);
  int centres = 0, first = -1;
  for (size_t e = 0; e < leaves.size(); e++)
    if (leaves[e]) {
      centres++;
      first = static_cast<int>(e);
      delete leaves[e];
    }
  EXPECT_EQ(centres, 1);
  ASSERT_EQ(assign.size(), 4);
  for (int e = 0; e < 4; e++) EXPECT_EQ(assign[e], first);
}

TEST(FarthestFirst, IdenticalEntriesAllBecomeCentres) {
  Line same({5, 5, 5, 5}, false);
  std::vector<ClusterTree*> leaves;
  ClusterTree* t = DMatrixCluster::clusterizeFarthestFirst(&same, nullptr, nullptr, nullptr, 0, -1, &leaves, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->calcSize(), 4);
  EXPECT_DOUBLE_EQ(t->findMaxDistance(), 0.0);
  EXPECT_EQ(t->leftC()->calcSize() + t->rightC()->calcSize(), 4);
  // Entry 0 is the first centre and entry 1 the first split.
  EXPECT_EQ(IndexTree::leftMost(t), leaves[0]);
  EXPECT_EQ(t->rightC(), leaves[1]);
  destroyTree<ClusterTree>(t);
}

// With squared distances the triangle bound is a quarter of the radius: a
// half would leave entries with a centre that is not their nearest.
TEST(FarthestFirst, SquaredDistancesKeepEveryEntryWithItsNearestCentre) {
  std::vector<double> x;
  for (int k = 0; k < 40; k++) x.push_back(std::fmod(k * 37.0, 101.0) + 0.001 * k);
  Line line(x, true);
  for (int k : {3, 5, 8}) {
    std::vector<ClusterTree*> leaves;
    NumVector<int> assign;
    ClusterTree* t =
        DMatrixCluster::clusterizeFarthestFirst(&line, nullptr, nullptr, nullptr, k, -1, &leaves, &assign, true);
    ASSERT_NE(t, nullptr);
    std::vector<int> centres;
    for (size_t e = 0; e < leaves.size(); e++)
      if (leaves[e]) centres.push_back(static_cast<int>(e));
    ASSERT_EQ(static_cast<int>(centres.size()), k);
    for (int e = 0; e < line.nofVectors; e++) {
      double best = 1e300;
      for (int c : centres) best = std::min(best, line.diss(e, c));
      EXPECT_DOUBLE_EQ(line.diss(e, assign[e]), best) << "k=" << k << " entry " << e;
    }
    destroyTree<ClusterTree>(t);
  }
}

std::vector<std::string> said;
int answer = 0;
int progress(const char* text, int n) {
  said.push_back(std::string(text) + ":" + std::to_string(n));
  return answer;
}
int message(const char* text) {
  said.push_back(text);
  return 1;
}

TEST(FarthestFirst, ProgressMessagesAndInterruption) {
  Line line({0, 4}, false);
  said.clear();
  answer = 0;
  ClusterTree* t = DMatrixCluster::clusterizeFarthestFirst(&line, progress, nullptr, message, 0, -1, nullptr, nullptr);
  ASSERT_NE(t, nullptr);
  destroyTree<ClusterTree>(t);
  EXPECT_EQ(said, (std::vector<std::string>{"Clustering:2", ".:2",
                                            " clusterizeFarthestFirst> iter=1 (of 2) maxdist=4.00 (cutoff=-1.00)",
                                            "\n:-1"}));
  said.clear();
  answer = 1;
  EXPECT_EQ(DMatrixCluster::clusterizeFarthestFirst(&line, progress, nullptr, message, 0, -1, nullptr, nullptr), nullptr);
  EXPECT_EQ(said, (std::vector<std::string>{"Clustering:2", ".:2"}));
  answer = 0;
}

TEST(FarthestFirst, MatrixAdapterIsSymmetric) {
  UpperMatrix m;
  ASSERT_TRUE(m.alloc(4));
  for (int i = 0; i < 4; i++)
    for (int j = i + 1; j < 4; j++) m.at(i, j) = static_cast<float>(10 * i + j);
  UpperDimtVectorSet<float> set(4, &m);
  EXPECT_DOUBLE_EQ(set.diss(3, 1), set.diss(1, 3));
  EXPECT_DOUBLE_EQ(set.diss(1, 3), 13.0);
  EXPECT_DOUBLE_EQ(set.diss(2, 2), 0.0);
  double row[4] = {-1, -1, -1, -1};
  set.fillDissRow(2, row, 1, 3);
  EXPECT_DOUBLE_EQ(row[0], -1);
  EXPECT_DOUBLE_EQ(row[1], 12);
  EXPECT_DOUBLE_EQ(row[2], 0);
  EXPECT_DOUBLE_EQ(row[3], 23);
}

TEST(FarthestFirst, ClusterizeVSInstallsTheTree) {
  Line line({0, 1, 5, 6, 20}, false);
  DMatrixCluster dc;
  ASSERT_TRUE(dc.clusterizeVS(&line, nullptr, nullptr));
  EXPECT_EQ(dc.mergeType, DMatrixCluster::Farthest);
  EXPECT_TRUE(dc.name.isEmpty());
  EXPECT_TRUE(dc.testIntegrity());
  EXPECT_FALSE(dc.clusterizeVS(&line, nullptr, nullptr));  // a different tree is installed
  ASSERT_TRUE(dc.growRandomCluster(8));
  EXPECT_EQ(dc.nofLeaves, 8);
  EXPECT_EQ(dc.root->calcSize(), 8);
  EXPECT_TRUE(dc.testIntegrity());
  EXPECT_FALSE(dc.growRandomCluster(3));
}

// Centres made in the order 4, 1, 3: entry 4 is farthest from every other
// start, so only a start at 4 itself (kept out through the generator's
// seed) would change the order.
TEST(KCentres, CentresFourOneThree) {
  Line line({10, 0, 20, 60, 1000, 30}, false);
  iirnnu_(0, 2);  // the generator seeds itself at its first use
  long seed = 1;
  for (;; seed++) {
    srand48(seed);
    if (lrand48() % 6 != 4) break;
  }
  srand48(seed);
  KCluster kc;
  ASSERT_TRUE(kc.clusterizeFarthestFirst(&line, 3, -1, nullptr, nullptr, nullptr));
  // Leaves by ascending centre entry: 0 for centre 1, 1 for 3, 2 for 4.
  EXPECT_EQ(kc.nodeCenters[0], 1);
  EXPECT_EQ(kc.nodeCenters[1], 3);
  EXPECT_EQ(kc.nodeCenters[2], 4);
  // The root (4) split centre 4's cluster by centre 1, node 3 centre 1's
  // by centre 3.
  ASSERT_EQ(kc.root->index, 4);
  EXPECT_EQ(kc.root->leftC()->index, 2);
  const ClusterTree* node3 = kc.root->rightC();
  EXPECT_EQ(node3->index, 3);
  EXPECT_DOUBLE_EQ(kc.root->distance, 1000.0);
  EXPECT_EQ(node3->leftC()->index, 0);
  EXPECT_EQ(node3->rightC()->index, 1);
  EXPECT_DOUBLE_EQ(node3->distance, 60.0);
  EXPECT_EQ(kc.records[0].size, 4);
  for (int e : {0, 1, 2, 5}) EXPECT_EQ(kc.membership[e], 0) << e;
}

// Three far pairs: three clusters of two members each.
TEST(KCentres, LeavesMembershipsAndRemovals) {
  Line pairs({0, 100, 200, 1, 101, 201}, false);
  KCluster one;
  EXPECT_FALSE(one.clusterizeFarthestFirst(&pairs, 1, -1, nullptr, nullptr, nullptr));
  EXPECT_EQ(one.root, nullptr);

  KCluster kc;
  ASSERT_TRUE(kc.clusterizeFarthestFirst(&pairs, 3, -1, nullptr, nullptr, nullptr));
  EXPECT_EQ(kc.nofLeaves, 3);
  EXPECT_STREQ(kc.name.c_str(), "kcenters");
  EXPECT_EQ(kc.root->index, 4);
  EXPECT_TRUE(kc.testIntegrity());
  for (int e = 0; e < 3; e++) EXPECT_EQ(kc.membership[e], kc.membership[e + 3]) << e;
  for (int L = 0; L < 3; L++) EXPECT_EQ(kc.records[static_cast<size_t>(L)].size, 2);
  // Leaves are numbered by ascending centre entry.
  for (int L = 1; L < 3; L++) EXPECT_LT(kc.nodeCenters[L - 1], kc.nodeCenters[L]);
  EXPECT_EQ(kc.records[static_cast<size_t>(kc.root->index)].size, 6);

  int centre = kc.nodeCenters[0];
  int other = centre < 3 ? centre + 3 : centre - 3;
  kc.deleteEntry(other);
  EXPECT_EQ(kc.records[0].size, 1);
  EXPECT_EQ(kc.records[static_cast<size_t>(kc.root->index)].size, 5);
  EXPECT_EQ(kc.firstTreeForEntry(other), nullptr);
  EXPECT_EQ(kc.entryOrder.AtoB[other], -1);
  int centre2 = kc.nodeCenters[2];
  kc.deleteEntry(centre2);
  EXPECT_EQ(kc.records[static_cast<size_t>(kc.root->index)].size, 3);
  EXPECT_EQ(kc.firstTreeForEntry(centre2), nullptr);
}

}  // namespace farthestfirst_test
