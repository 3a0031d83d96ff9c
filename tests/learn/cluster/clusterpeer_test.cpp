// The merge heights of every agglomerative rule and a flat cut, on a seeded
// point set, against the scipy peer. The values below are what
//   /usr/bin/python3 tools/learn/cluster_peer.py
// prints (scipy 1.10): the matrix holds squared distances, so the square
// roots of the heights are compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "learn/cluster/cluster.h"

namespace clusterpeer_test {

// Three well separated groups of five, entries 0-4, 5-9 and 10-14, so under every rule the last
// two merge heights stand far above the rest: for single linkage 7.68 is followed by 15.69 and
// 21.13.
const double points[][3] = {
    {-0.32, 2.96, 0.92}, {-3.28, 2.09, -3.34}, {2.26, -2.33, -0.21}, {-2.41, -3.65, -2.26}, {-0.28, 1.12, 2.37},
    {18.96, 5.43, 3.10}, {13.58, 9.37, -2.52}, {22.97, 1.94, -3.31}, {18.64, 0.64, 5.24},  {20.45, 7.55, 0.39},
    {5.97, 27.13, 12.31}, {10.08, 26.25, 9.69}, {4.35, 23.49, 11.22}, {4.91, 26.95, 10.38}, {1.65, 23.91, 13.52},
};
const int kN = 15;

struct Peer {
  int type;
  const char* method;
  // Ascending and already square-rooted, one per merge, so kN - 1 = 14 values.
  std::vector<double> heights;
};

// The first height is the same in every row because the first merge joins the closest pair
// whatever the rule: entries 10 and 13, at sqrt(4.8809) = 2.209276.
const Peer kPeer[] = {
    {DMatrixCluster::Single, "single", {2.209276, 2.343011, 3.571610, 3.604275, 3.749480, 4.952868, 5.001050, 5.256054, 5.259857, 5.268188, 7.177221, 7.679674, 15.688585, 21.125068}},
    {DMatrixCluster::Complete, "complete", {2.209276, 2.343011, 3.571610, 3.749480, 5.262604, 5.268188, 6.522653, 7.747574, 8.327563, 9.550361, 9.671680, 12.729262, 26.250446, 35.070182}},
    {DMatrixCluster::WPGMA, "weighted", {2.209276, 2.343011, 3.571610, 3.749480, 4.750700, 5.268188, 5.924994, 6.685982, 6.823245, 7.147475, 8.774161, 11.374876, 20.715941, 28.392687}},
    {DMatrixCluster::UPGMA, "average", {2.209276, 2.343011, 3.571610, 3.749480, 4.750700, 5.268188, 5.924994, 6.617187, 6.823245, 7.147475, 8.453839, 10.500774, 21.454321, 28.493065}},
    {DMatrixCluster::Ward, "ward", {2.209276, 2.343011, 3.571610, 3.749480, 5.268188, 5.761102, 6.706527, 7.964233, 8.174879, 8.261358, 9.371723, 11.973414, 45.539699, 67.014346}},
    {DMatrixCluster::UPGMC, "centroid", {2.209276, 2.343011, 3.571610, 3.749480, 4.261435, 5.268188, 5.358153, 5.800511, 6.309680, 6.897228, 7.651980, 9.465815, 20.365973, 25.954544}},
    {DMatrixCluster::WPGMC, "median", {2.209276, 2.343011, 3.571610, 3.749480, 4.261435, 5.268188, 5.358153, 5.800511, 6.309680, 6.897228, 7.958369, 10.330961, 19.773375, 25.476763}},
};

// fcluster(Z, 10.0, 'distance') of the average rule.
const int kAverageCut[kN] = {2, 2, 2, 2, 2, 3, 4, 3, 3, 3, 1, 1, 1, 1, 1};

std::vector<std::vector<double> > squaredDistances() {
  std::vector<std::vector<double> > d(kN, std::vector<double>(kN, 0.0));
  for (int i = 0; i < kN; i++)
    for (int j = 0; j < kN; j++)
      for (int k = 0; k < 3; k++) d[i][j] += (points[i][k] - points[j][k]) * (points[i][k] - points[j][k]);
  return d;
}

// Fills dc through a reference because the ASSERT macros need a function that returns void.
void cluster(DMatrixCluster& dc, int type) {
  std::vector<std::vector<double> > d = squaredDistances();
  // These pointers lead into d, which must keep its size and outlive both calls below.
  std::vector<const double*> rows;
  for (auto& r : d) rows.push_back(r.data());
  ASSERT_TRUE(dc.setMatrix(kN, rows.data()));
  ASSERT_TRUE(dc.clusterize(type, nullptr));
}

TEST(ClusterPeer, MergeHeightsOfEveryRule) {
  for (const Peer& p : kPeer) {
    DMatrixCluster dc;
    cluster(dc, p.type);
    std::vector<double> levels(kN - 1);
    dc.getSplitLevels(levels.data());
    for (double& h : levels) h = std::sqrt(h);
    // The peer lists its heights in ascending order, so the k-th values match only after sorting.
    std::sort(levels.begin(), levels.end());
    for (int k = 0; k < kN - 1; k++)
      EXPECT_NEAR(levels[k], p.heights[k], 2e-5 * p.heights[k]) << p.method << " merge " << k;
    EXPECT_TRUE(dc.testIntegrity()) << p.method;
    EXPECT_EQ(dc.name, DMatrixCluster::typeName(p.type));
  }
}

// The groups below the bound are the peer's flat clusters, numbered left
// to right, each one a run of positions.
TEST(ClusterPeer, GroupsBelowABoundAreThePeersFlatClusters) {
  DMatrixCluster dc;
  cluster(dc, DMatrixCluster::UPGMA);
  std::vector<int> groups(kN, 0);
  int counter = 0;
  // The tree's heights are squared, hence 10 * 10 for the peer's cut at 10. Eleven of the fourteen
  // average heights lie below 10, which leaves 15 - 11 = 4 groups.
  dc.assignGroupsToBound_h(dc.root, 10.0 * 10.0, counter, groups.data(), false);
  EXPECT_EQ(counter, 4);
  std::set<std::pair<int, int> > pairs;
  // groups is indexed by leaf position and kAverageCut by entry, so AtoB translates. The labels
  // may be numbered differently; with four on each side, exactly four distinct pairs prove a
  // one-to-one match, and a misplaced entry would add a fifth.
  for (int e = 0; e < kN; e++) pairs.insert({groups[static_cast<size_t>(dc.entryOrder.AtoB[e])], kAverageCut[e]});
  EXPECT_EQ(pairs.size(), 4u);  // one to one
  // Numbers that never fall from left to right mean that no group is split into separate runs.
  for (int p = 1; p < kN; p++) EXPECT_GE(groups[static_cast<size_t>(p)], groups[static_cast<size_t>(p - 1)]);
  EXPECT_EQ(dc.splitToBound(100.0).size(), 4u);
}

}  // namespace clusterpeer_test
